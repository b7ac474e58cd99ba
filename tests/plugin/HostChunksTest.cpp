// Host chunks: bank and program round trips between two instances, compressed
// chunks, refused chunks that change nothing, the program selection that
// follows a restore, the Tandrel compare copy and what getChunk hands out.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <thread>

#include "HostChunksRig.h"
#include "platform/Locks.h"
#include "plugin/ProcessWide.h"

namespace halvo::test {
namespace {

// Sizes and byte offsets of the two chunk layouts: kBank and kProgram are the whole bank and
// program chunks, matching GetChunkSize(false) and GetChunkData below. kSlots is where the bank's
// program slots start after its 2048-byte global block. kTrailer holds the current program number,
// with further 32-bit fields at +4 and +12. kEditBuffer is where the edit-buffer record sits in
// the bank. kSoundName is the 17-byte sound name inside that record.
constexpr size_t kBank = 95394;
constexpr size_t kProgram = 2745;
constexpr size_t kSlots = 2048;
constexpr size_t kTrailer = 89888;
constexpr size_t kEditBuffer = 89904;
constexpr size_t kSoundName = 2680;

class HostChunksTest : public SandboxedTest {};

std::vector<float> AllParameters(MiniHost& host) {
  std::vector<float> values;
  // Reads all 224 host parameters, so two instances can be compared value by value.
  for (VstInt32 i = 0; i < 224; ++i) values.push_back(host.GetParameter(i));
  return values;
}

TEST_F(HostChunksTest, ABankRestoresParametersAndSlotsInAnotherInstance) {
  g_rigConfig.sounds = 8;
  StateInstance a, b;
  a.host.SetParameter(3, 0.7f);
  a.host.SetParameter(97, 0.4f);
  a.plugin->SetProgramName("Slot Five");
  // Copies the edit buffer, with its name "Slot Five", into slot 5, which the restored bank must
  // carry.
  ASSERT_EQ(a.host.Dispatch(effCopyProgram, 5), 1);
  a.host.SetParameter(10, 0.25f);  // the edit buffer moves on after the copy

  const std::vector<uint8_t> bank = a.Bank();
  ASSERT_EQ(bank.size(), kBank);
  EXPECT_EQ(b.host.SetChunk(bank, false), 1);
  EXPECT_EQ(AllParameters(b.host), AllParameters(a.host));
  const std::vector<uint8_t> restored = b.Bank();
  // Only the range from kSlots up to kTrailer is compared byte for byte. The global block before
  // it, and the trailer and edit buffer after it, are checked through the parameters, the slot
  // name and the modified flag instead.
  EXPECT_TRUE(std::equal(bank.begin() + kSlots, bank.begin() + kTrailer, restored.begin() + kSlots));
  EXPECT_EQ(pelm::synth::FieldText(b.plugin->GetProgramSlot(5).name), "Slot Five");
  EXPECT_TRUE(b.plugin->IsModified());  // a's edit buffer was edited
}

TEST_F(HostChunksTest, AProgramRestoresTheEditBufferInAnotherInstance) {
  StateInstance a, b;
  a.host.SetParameter(3, 0.7f);
  a.host.SetParameter(97, 0.4f);
  a.host.SetParameter(170, 0.6f);
  const std::vector<uint8_t> program = a.Program();
  ASSERT_EQ(program.size(), kProgram);
  EXPECT_EQ(b.host.SetChunk(program, true), 1);
  EXPECT_EQ(AllParameters(b.host), AllParameters(a.host));
  // A program chunk survives the round trip byte for byte, not just value for value.
  EXPECT_EQ(b.Program(), program);
}

TEST_F(HostChunksTest, ACompressedBankRestoresLikeThePlainOne) {
  StateInstance a, plain, packed;
  a.host.SetParameter(3, 0.7f);
  a.host.SetParameter(97, 0.4f);
  const std::vector<uint8_t> bank = a.Bank();
  ASSERT_EQ(plain.host.SetChunk(bank, false), 1);
  ASSERT_EQ(packed.host.SetChunk(Compressed(bank), false), 1);
  // Restoring the compressed bank leaves the same state as the plain one, so both instances hand
  // out identical banks.
  EXPECT_EQ(packed.Bank(), plain.Bank());
  EXPECT_EQ(AllParameters(packed.host), AllParameters(a.host));
}

TEST_F(HostChunksTest, ACompressedProgramIsInflatedToo) {
  StateInstance a, b;
  a.host.SetParameter(3, 0.7f);
  const std::vector<uint8_t> program = a.Program();
  ASSERT_EQ(b.host.SetChunk(Compressed(program), true), 1);
  EXPECT_EQ(b.Program(), program);

  std::vector<uint8_t> broken = Compressed(program);
  // Cutting 8 bytes off the compressed stream must make the restore fail with 0 and leave b's bank
  // exactly as it was.
  broken.resize(broken.size() - 8);
  const std::vector<uint8_t> before = b.Bank();
  EXPECT_EQ(b.host.SetChunk(broken, true), 0);
  EXPECT_EQ(b.Bank(), before);
}

TEST_F(HostChunksTest, RefusedChunksChangeNothing) {
  StateInstance a, b;
  a.host.SetParameter(3, 0.7f);
  const std::vector<uint8_t> bank = a.Bank();
  const std::vector<uint8_t> packed = Compressed(bank);
  std::vector<uint8_t> corrupt = packed;
  // Flips every 97th byte from offset 40 on, so the stream is damaged throughout, not only at its
  // head.
  for (size_t i = 40; i < corrupt.size(); i += 97) corrupt[i] ^= 0x5A;
  // 200000 bytes is more than twice kBank. Its first 16 bytes come from a real bank and the rest
  // are zeros, so the compressed form inflates past any bank-sized buffer.
  std::vector<uint8_t> bomb(200000, 0);
  std::memcpy(bomb.data(), bank.data(), 16);
  std::vector<uint8_t> validGlobal(bank.begin(), bank.begin() + 2048);

  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    bool isProgram;
  } cases[] = {
      {"bank of one byte", {0x62}, false},
      {"bank of 15 bytes", std::vector<uint8_t>(bank.begin(), bank.begin() + 15), false},
      {"bank of 2047 bytes", std::vector<uint8_t>(bank.begin(), bank.begin() + 2047), false},
      {"a valid global block alone", validGlobal, false},
      {"current bank one byte short", std::vector<uint8_t>(bank.begin(), bank.end() - 1), false},
      {"truncated stream", std::vector<uint8_t>(packed.begin(), packed.begin() + packed.size() / 2), false},
      {"corrupted stream", corrupt, false},
      {"stream inflating past the buffer", Compressed(bomb), false},
      {"stream of a short image", Compressed(validGlobal), false},
      {"program of one byte", {1}, true},
      {"program of 2047 bytes", std::vector<uint8_t>(2047, 0), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Snapshots before each case, so every refusal is checked against the state the previous case
    // left behind.
    const std::vector<uint8_t> before = b.Bank();
    EXPECT_EQ(b.host.SetChunk(c.bytes, c.isProgram), 0);
    EXPECT_EQ(b.Bank(), before);
  }
  // A size of 0 is refused even though the pointer addresses a valid bank.
  EXPECT_EQ(b.host.Dispatch(effSetChunk, 0, 0, const_cast<uint8_t*>(bank.data())), 0);  // size 0
}

TEST_F(HostChunksTest, OlderAndOddProgramBlocksAreMigratedAndCleaned) {
  StateInstance a, b;
  a.host.SetParameter(3, 0.7f);
  const std::vector<uint8_t> program = a.Program();

  // A program of only its first 2048 bytes is still accepted. The fields missing from it come back
  // as defaults: infoTypeId -1 and the sound name "Init Program". Parameter 3 keeps its value.
  std::vector<uint8_t> first(program.begin(), program.begin() + 2048);
  ASSERT_EQ(b.host.SetChunk(first, true), 1);
  const ProgramRecord& edit = b.plugin->GetEditBuffer();
  EXPECT_EQ(int32_t{edit.infoTypeId}, -1);
  EXPECT_EQ(pelm::synth::FieldText(edit.soundName), "Init Program");
  EXPECT_FLOAT_EQ(b.host.GetParameter(3), a.host.GetParameter(3));

  std::vector<uint8_t> longer = program;
  // 5000 bytes padded with 0xEE: the bytes past kProgram are ignored, so the program read back
  // equals the original.
  longer.resize(5000, 0xEE);
  EXPECT_EQ(b.host.SetChunk(longer, true), 1);
  EXPECT_EQ(b.Program(), program);

  // Stored data may hold anything: the engine is fed only finite values in
  // [0, 1] and valid cables.
  std::vector<uint8_t> bad = program;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Writes NaN into float 1 and 7.0 into float 2 of the value array at offset 48. Both must come
  // back clamped into [0, 1].
  std::memcpy(&bad[48 + 4 * 1], &nan, 4);
  const float seven = 7.0f;
  std::memcpy(&bad[48 + 4 * 2], &seven, 4);
  const uint8_t cables[] = {50, 3, 0, 0, 3, 3, 0, 0, 4, 9, 1, 0, 0xFF, 0xFF, 0, 0};
  // Overwrites the cable records at offset 384. The asserts below show that only the cable from
  // jack 4 to jack 9 is kept.
  std::memcpy(&bad[384], cables, sizeof cables);
  ASSERT_EQ(b.host.SetChunk(bad, true), 1);
  for (VstInt32 i = 0; i < 96; ++i) {
    const float v = b.host.GetParameter(i);
    EXPECT_TRUE(std::isfinite(v) && v >= 0.0f && v <= 1.0f) << i;
  }
  ASSERT_EQ(b.plugin->GetCableCount(), 1);
  int32_t jackA, jackB;
  b.plugin->GetCableJacks(0, &jackA, &jackB);
  EXPECT_EQ(jackA, 4);
  EXPECT_EQ(jackB, 9);
}

TEST_F(HostChunksTest, TheEditorHearsOfEveryParseAndOfEachSuccess) {
  StateInstance a;
  const std::vector<uint8_t> program = a.Program();
  auto& events = a.plugin->Recorder().events;
  events.clear();
  ASSERT_EQ(a.host.SetChunk(program, true), 1);
  ASSERT_EQ(a.host.SetChunk(std::vector<uint8_t>(100, 0), false), 0);
  // A successful program parse reports begin, modified and end. The refused 100-byte bank reports
  // only its begin, with no end and no modified.
  const std::vector<std::string> expected = {"begin program", "modified", "end program", "begin bank"};
  EXPECT_EQ(events, expected);
}

TEST_F(HostChunksTest, BankFieldsGoOutFreshAndComeBackBounded) {
  g_rigConfig.sounds = 8;
  StateInstance a;
  std::vector<uint8_t> bank = a.Bank();
  // A fresh instance writes 0xFFFFFFFF as the current program, and zero in the fields at +4 and
  // +12.
  EXPECT_EQ(GetLe32(bank, kTrailer), 0xFFFFFFFFu);  // no current program yet
  EXPECT_EQ(GetLe32(bank, kTrailer + 4), 0u);
  EXPECT_EQ(GetLe32(bank, kTrailer + 12), 0u);

  const struct {
    uint32_t stored;
    int32_t restored;
  } cases[] = {{3, 3}, {7, 7}, {8, -1}, {40, -1}, {0xFFFFFFFFu, -1}, {0xFFFFFFFEu, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    PutLe32(bank, kTrailer, c.stored);
    PutLe32(bank, kTrailer + 4, 0);
    ASSERT_EQ(a.host.SetChunk(bank, false), 1);
    EXPECT_EQ(a.plugin->getProgram(), c.restored);
    // The host is never handed -1: max(-1, 0) reports 0, while the plug-in keeps -1 internally.
    EXPECT_EQ(a.host.Dispatch(effGetProgram), std::max(c.restored, 0));  // the host sees its list
    EXPECT_EQ(a.plugin->BankCurrentProgram(), c.restored);
    EXPECT_FALSE(a.plugin->IsModified());
    // The next bank writes the bounded value back, so a stored 40 goes out as 0xFFFFFFFF.
    EXPECT_EQ(GetLe32(a.Bank(), kTrailer), static_cast<uint32_t>(c.restored));
  }
  // A nonzero field at +4 (here 5) restores the modified flag and goes out as exactly 1. The 1 at
  // +12 goes out as 0.
  PutLe32(bank, kTrailer + 4, 5);
  PutLe32(bank, kTrailer + 12, 1);
  ASSERT_EQ(a.host.SetChunk(bank, false), 1);
  EXPECT_TRUE(a.plugin->IsModified());
  const std::vector<uint8_t> out = a.Bank();
  EXPECT_EQ(GetLe32(out, kTrailer + 4), 1u);
  EXPECT_EQ(GetLe32(out, kTrailer + 12), 0u);
}

TEST_F(HostChunksTest, ARestoredBanksGlobalSettingsReachTheUnits) {
  StateInstance a, b;
  // Sets controller assignment 1 and the master tune on a only, so b can get them only through the
  // bank's global block.
  a.plugin->GetGlobalBlock().modControllers[1] = {7, 1, {0, 0}};
  a.plugin->GetGlobalBlock().masterTune = 0.75f;
  ASSERT_EQ(b.host.SetChunk(a.Bank(), false), 1);
  EXPECT_FLOAT_EQ(b.plugin->GetGlobalParam(0), 0.75f);
  // Both effect units must receive controller setting 1 as 0x80 | 7 from the restored global
  // block.
  for (int k = 0; k < 2; ++k) EXPECT_EQ(b.plugin->GetFxUnit(k)->GetGlobalSetting(1), 0x80 | 7);
}

TEST_F(HostChunksTest, TheBankCarriesTheCurrentSoundsNameBoundedTo17) {
  g_rigConfig.sounds = 3;
  StateInstance a;
  auto soundName = [&] {
    const std::vector<uint8_t> bank = a.Bank();
    // Reads the 17 raw bytes of the edit buffer's sound name from a fresh bank, zero padding
    // included.
    return std::string(reinterpret_cast<const char*>(&bank[kEditBuffer + kSoundName]), 17);
  };
  EXPECT_EQ(soundName(), std::string("Init Program\0\0\0\0\0", 17));  // no current sound

  a.plugin->Gappy().sounds[1].name = "A name far longer than seventeen";
  a.plugin->now += 1000;
  a.host.Dispatch(effSetProgram, 0, 1);
  ASSERT_EQ(a.host.Dispatch(effGetProgram), 1);
  // The 33-character name is cut to its first 17 characters, "A name far longer", with no
  // terminator inside the field.
  EXPECT_EQ(soundName(), "A name far longer");
  a.plugin->Gappy().sounds[1].name = "Short";
  // Each Bank() call takes the name from the current sound at that moment. Renaming it without
  // selecting again changes the next bank, padded with zeros.
  EXPECT_EQ(soundName(), std::string("Short\0\0\0\0\0\0\0\0\0\0\0\0", 17));
  // The live edit buffer keeps its own.
  EXPECT_EQ(pelm::synth::FieldText(a.plugin->GetEditBuffer().soundName), "Init Program");
}

TEST_F(HostChunksTest, ChunksCarryTheUnitsCurrentPrograms) {
  StateInstance a;
  // Changes the units' values directly, bypassing the edit buffer. The chunks must still copy each
  // unit's current 296-byte record.
  a.plugin->GetFxUnit(0)->SetParameterAt(33, 0.25f, 0);  // behind the edit buffer's back
  a.plugin->GetFxUnit(1)->SetParameterAt(40, 0.75f, 0);
  uint8_t unit1[296], unit2[296];
  a.plugin->GetFxUnit(0)->GetProgramRecord(unit1);
  a.plugin->GetFxUnit(1)->GetProgramRecord(unit2);

  const std::vector<uint8_t> program = a.Program();
  // Unit 1's record sits at 2048 and unit 2's at 2344, the same offsets inside the bank's
  // edit-buffer record.
  EXPECT_EQ(std::memcmp(&program[2048], unit1, 296), 0);
  EXPECT_EQ(std::memcmp(&program[2344], unit2, 296), 0);
  const std::vector<uint8_t> bank = a.Bank();
  EXPECT_EQ(std::memcmp(&bank[kEditBuffer + 2048], unit1, 296), 0);
  EXPECT_EQ(std::memcmp(&bank[kEditBuffer + 2344], unit2, 296), 0);
}

TEST_F(HostChunksTest, ProgramChunksOfSlotsAndUnknownNumbers) {
  g_rigConfig.sounds = 8;
  StateInstance a;
  a.plugin->SetProgramName("Kept");
  a.host.Dispatch(effCopyProgram, 2);
  a.plugin->SetProgramName("Edit");
  void* data = nullptr;
  ASSERT_EQ(a.plugin->GetChunkData(&data, true, 2), 2745);
  EXPECT_STREQ(static_cast<const ProgramRecord*>(data)->name, "Kept");
  // 32 is no slot when there are 8 sounds. The call still returns the size, and the area keeps the
  // record of the previous call, slot 2's "Kept".
  ASSERT_EQ(a.plugin->GetChunkData(&data, true, 32), 2745);  // no slot: the area stays
  EXPECT_STREQ(static_cast<const ProgramRecord*>(data)->name, "Kept");
  // -1 selects the edit buffer, whose name is "Edit".
  ASSERT_EQ(a.plugin->GetChunkData(&data, true, -1), 2745);
  EXPECT_STREQ(static_cast<const ProgramRecord*>(data)->name, "Edit");
  EXPECT_EQ(HalvoPlugin::GetChunkSize(false), 95394);
}

TEST_F(HostChunksTest, HostProgramSelectionRightAfterARestoreIsIgnored) {
  g_rigConfig.sounds = 8;
  StateInstance a;
  const std::vector<uint8_t> bank = a.Bank();
  a.plugin->now = 5000;
  // With no restore since start, the host's selection goes through.
  a.host.Dispatch(effSetProgram, 0, 1);  // no restore yet: the guard is open
  ASSERT_EQ(a.host.Dispatch(effGetProgram), 1);

  const struct {
    uint32_t restoredAt;
    uint32_t after;
    bool selected;
  } cases[] = {
      {10000, 150, false}, {10000, 199, false}, {10000, 200, true}, {10000, 250, true},
      {0xFFFFFF80u, 150, false},  // the counter wraps in between
      {0xFFFFFF80u, 250, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    a.plugin->now = c.restoredAt;
    ASSERT_EQ(a.host.SetChunk(bank, false), 1);
    const VstIntPtr before = a.host.Dispatch(effGetProgram);
    a.plugin->now = c.restoredAt + c.after;
    // Clearing the recorded loads lets each case check that an accepted selection loads exactly
    // one sound and an ignored one loads none.
    a.plugin->loads.clear();
    a.host.Dispatch(effSetProgram, 0, 4);
    EXPECT_EQ(a.host.Dispatch(effGetProgram), c.selected ? 4 : before);
    EXPECT_EQ(a.plugin->loads.size(), c.selected ? 1u : 0u);
  }
  // A refused chunk stamps the time as well.
  a.plugin->now = 20000;
  // Even a refused chunk restarts the window: 100 ticks later, selecting program 6 is ignored.
  EXPECT_EQ(a.host.SetChunk({1, 2, 3}, false), 0);
  a.plugin->now = 20100;
  a.host.Dispatch(effSetProgram, 0, 6);
  EXPECT_NE(a.host.Dispatch(effGetProgram), 6);
}

TEST_F(HostChunksTest, UnderTandrelARestoredProgramBecomesTheUneditedCompareCopy) {
  const struct {
    const char* product;
    bool modified;
  } cases[] = {{"Tandrel", false}, {"MiniHost", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.product);
    StateInstance source;
    source.host.SetParameter(3, 0.7f);
    StateInstance a(c.product);
    ASSERT_EQ(a.host.SetChunk(source.Program(), true), 1);
    EXPECT_EQ(a.plugin->IsModified(), c.modified);
    EXPECT_EQ(SameBytes(a.plugin->GetSavedEditBuffer(), a.plugin->GetEditBuffer()), !c.modified);
  }
}

TEST_F(HostChunksTest, UnderTandrelARefusedChunkKeepsTheCompareCopyAndTheFlag) {
  StateInstance a("Tandrel");
  a.host.SetParameter(3, 0.7f);
  ASSERT_TRUE(a.plugin->IsModified());
  const ProgramRecord saved = a.plugin->GetSavedEditBuffer();
  // The refused 1000-byte program leaves both the modified flag and the compare copy exactly as
  // the edit made them.
  EXPECT_EQ(a.host.SetChunk(std::vector<uint8_t>(1000, 0), true), 0);
  EXPECT_TRUE(a.plugin->IsModified());
  EXPECT_TRUE(SameBytes(a.plugin->GetSavedEditBuffer(), saved));

  // A bank under Tandrel: the compare copy follows the restored edit buffer.
  StateInstance other;
  other.host.SetParameter(5, 0.3f);
  ASSERT_EQ(a.host.SetChunk(other.Bank(), false), 1);
  EXPECT_FALSE(a.plugin->IsModified());
  EXPECT_TRUE(SameBytes(a.plugin->GetSavedEditBuffer(), a.plugin->GetEditBuffer()));
}

TEST_F(HostChunksTest, TheSharedInflateBufferStaysLockedUntilTheChunkIsRead) {
  StateInstance a, b;
  a.host.SetParameter(3, 0.7f);
  const std::vector<uint8_t> packed = Compressed(a.Bank());
  // ChunkMutex is one lock for the whole process around the shared inflate buffer. Holding it here
  // stands for another instance that is inflating.
  RecursiveMutex* shared = pelm::synth::ProcessWide::ChunkMutex();
  ASSERT_NE(shared, nullptr);
  ASSERT_TRUE(shared->Lock());  // another instance is inflating
  auto restore = std::async(std::launch::async, [&] { return b.host.SetChunk(packed, false); });
  // b's restore of a compressed bank must still be waiting 100 ms later, since it cannot take the
  // lock the test thread holds.
  EXPECT_EQ(restore.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  ASSERT_TRUE(shared->Unlock());
  // Once the lock is released the waiting restore completes and succeeds.
  EXPECT_EQ(restore.get(), 1);
  EXPECT_FLOAT_EQ(b.host.GetParameter(3), a.host.GetParameter(3));
}

}  // namespace
}  // namespace halvo::test
