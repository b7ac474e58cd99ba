// Outside data of every kind the plug-in reads, malformed on purpose: host
// chunks, program and bank files, controller maps and the global settings
// file. Each input gets its fixed answer, a refused one leaves the whole state
// (the bank chunk) byte for byte as it was, and an accepted one feeds the
// engine only finite values in [0, 1]. Run under AddressSanitizer and UBSan in CI.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "HostChunksRig.h"
#include "LibraryRig.h"
#include "platform/BufferedFile.h"
#include "plugin/PluginMutex.h"

namespace halvo::test {
namespace {

// Sizes and offsets within the chunks: the bank chunk length, the program chunk length, the first
// float field of a program (field i lies at kFields + 4 * i), and the program's cable table.
constexpr size_t kBank = 95394;
constexpr size_t kProgram = 2745;
constexpr size_t kFields = 48;
constexpr size_t kCables = 384;

using Bytes = std::vector<uint8_t>;

class BadInputTest : public SandboxedTest {};

// Returns the first n bytes. Asking for more than the length gives the whole input.
Bytes Head(const Bytes& bytes, size_t n) { return Bytes(bytes.begin(), bytes.begin() + std::min(n, bytes.size())); }

// Takes the bytes by value and returns a copy with a little-endian 32-bit value written at the
// offset.
Bytes WithLe32(Bytes bytes, size_t at, uint32_t value) {
  PutLe32(bytes, at, value);
  return bytes;
}

// Copies each float's raw bytes, so NaN and Inf land in the chunk exactly. For example, field 3
// goes to 48 + 12 = 60.
Bytes WithFloats(Bytes bytes, std::initializer_list<std::pair<int, float>> fields) {
  for (const auto& [field, value] : fields) std::memcpy(&bytes[kFields + 4 * field], &value, 4);
  return bytes;
}

// Overwrites consecutive bytes starting at the cable table. The tests pass them in groups of four.
Bytes WithCables(Bytes bytes, std::initializer_list<uint8_t> entries) {
  size_t at = kCables;
  for (uint8_t b : entries) bytes[at++] = b;
  return bytes;
}

// Fills width bytes from at with c and writes no terminator, which makes unterminated texts.
Bytes Filled(Bytes bytes, size_t at, size_t width, char c) {
  std::memset(&bytes[at], c, width);
  return bytes;
}

using Check = std::function<void(StateInstance&)>;

// result is what SetChunk must return. The check, if any, runs afterwards on the target.
struct Case {
  const char* name;
  Bytes bytes;
  bool isProgram;
  VstIntPtr result;
  Check check = nullptr;
};

// Every one of the 224 host parameters must read as a finite value in [0, 1].
void ExpectEngineFedInRange(StateInstance& s) {
  for (VstInt32 i = 0; i < 224; ++i) {
    const float v = s.host.GetParameter(i);
    EXPECT_TRUE(std::isfinite(v) && v >= 0.0f && v <= 1.0f) << "parameter " << i;
  }
}

// Checks the cable count first, then each cable's two jacks in order.
void ExpectCables(StateInstance& s, std::vector<std::pair<int32_t, int32_t>> expected) {
  ASSERT_EQ(s.plugin->GetCableCount(), static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    int32_t a = -1, b = -1;
    s.plugin->GetCableJacks(static_cast<int32_t>(i), &a, &b);
    EXPECT_EQ(std::make_pair(a, b), expected[i]) << "cable " << i;
  }
}

TEST_F(BadInputTest, EveryChunkGetsItsAnswerAndARefusalChangesNothing) {
  StateInstance source;
  source.host.SetParameter(3, 0.7f);
  source.host.SetParameter(97, 0.4f);
  const Bytes bank = source.Bank();
  const Bytes program = source.Program();
  ASSERT_EQ(bank.size(), kBank);
  ASSERT_EQ(program.size(), kProgram);
  const Bytes packed = Compressed(bank);
  // The compressed bank is smaller than 2048 bytes, so a chunk below the plain minimum is still
  // read through inflation.
  ASSERT_LT(packed.size(), 2048u);  // a small bank is read through the inflation too
  Bytes corrupt = packed;
  // XORs every 97th byte from offset 40 with 0x5A. The header stays intact and the stream body is
  // damaged.
  for (size_t i = 40; i < corrupt.size(); i += 97) corrupt[i] ^= 0x5A;
  Bytes bomb(10 * 1024 * 1024, 0);
  // 10 MB of zeros behind the bank's 16-byte head. It compresses small but inflates far beyond a
  // bank.
  std::memcpy(bomb.data(), bank.data(), 16);
  Bytes noise(4000);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
  // A real 16-byte bank head with the compressed flag (bit 2 of byte 12) set, followed by 4000
  // deterministic noise bytes.
  Bytes noiseBank = Head(bank, 16);
  noiseBank[12] |= 2;
  noiseBank.insert(noiseBank.end(), noise.begin(), noise.end());
  Bytes brokenProgram = Compressed(program);
  // Dropping the last 8 bytes of the compressed program breaks the stream's end.
  brokenProgram.resize(brokenProgram.size() - 8);
  const Bytes globalOnly = Head(bank, 2048);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();

  const Check sameAsSource = [&](StateInstance& s) { EXPECT_EQ(s.Bank(), bank); };
  const Check migratedProgram = [](StateInstance& s) {
    EXPECT_EQ(pelm::synth::FieldText(s.plugin->GetEditBuffer().soundName), "Init Program");
  };
  const Check migratedBank = [](StateInstance& s) {
    EXPECT_EQ(s.Bank().size(), kBank);
    EXPECT_EQ(pelm::synth::FieldText(s.plugin->GetEditBuffer().name), "Init Program");
  };
  const Check sourceProgram = [&](StateInstance& s) { EXPECT_EQ(s.Program(), program); };

  const Case cases[] = {
      // Bank chunks.
      {"bank of 1 byte", {0x62}, false, 0},
      {"bank of 15 bytes", Head(bank, 15), false, 0},
      {"bank of 16 bytes", Head(bank, 16), false, 0},
      {"bank of 2047 bytes", Head(bank, 2047), false, 0},
      {"a valid global block alone", globalOnly, false, 0},
      {"current bank one byte short", Head(bank, kBank - 1), false, 0},
      {"bank with a wrong magic", WithLe32(bank, 0, 0x12345678), false, 1},
      {"bank of version 0 in the first layout", WithLe32(Head(bank, 71696), 8, 0), false, 1, migratedBank},
      {"bank of version 0xFFFFFFFF", WithLe32(bank, 8, 0xFFFFFFFFu), false, 1},
      {"compressed bank below 2048 bytes", packed, false, 1, sameAsSource},
      {"stream inflating to 10 MB", Compressed(bomb), false, 0},
      {"truncated stream", Head(packed, packed.size() / 2), false, 0},
      {"corrupted stream", corrupt, false, 0},
      {"random bytes flagged compressed", noiseBank, false, 0},
      {"stream of an image below the minimum", Compressed(globalOnly), false, 0},
      {"compressed flag on 16 bytes", Head(packed, 16), false, 0},
      {"bank whose edit buffer is flagged compressed", [&] { Bytes b = bank; b[89904 + 12] |= 2; return b; }(), false,
       1,
       [](StateInstance& s) {
         StateInstance fresh;
         EXPECT_EQ(fresh.host.SetChunk(s.Program(), true), 1) << "the saved program no longer restores";
       }},
      // Program chunks.
      {"program of 1 byte", {1}, true, 0},
      {"program of 2047 bytes", Head(program, 2047), true, 0},
      {"program of 2048 bytes", Head(program, 2048), true, 1, migratedProgram},
      {"program of 2640 bytes", Head(program, 2640), true, 1, migratedProgram},
      {"program of 5000 bytes", [&] { Bytes b = program; b.resize(5000, 0xEE); return b; }(), true, 1, sourceProgram},
      {"program with NaN, Inf, -1 and 7",
       WithFloats(program, {{1, nan}, {2, inf}, {3, -1.0f}, {4, 7.0f}, {5, -inf}}), true, 1},
      {"program with bad cables and no end",
       WithCables(program, {50, 3, 0, 0, 3, 3, 0, 0, 0xFE, 1, 0, 0, 4, 9, 1, 0, 5, 6, 0, 0, 1, 2, 0, 0, 7, 8, 0, 0,
                            10, 11, 0, 0, 12, 13, 0, 0, 14, 15, 0, 0, 16, 17, 0, 0, 18, 19, 0, 0, 20, 21, 0, 0,
                            22, 23, 0, 0, 24, 25, 0, 0, 26, 27, 0, 0, 28, 29, 0, 0}),
       true, 1,
       [](StateInstance& s) {
         ExpectCables(s, {{4, 9}, {5, 6}, {1, 2}, {7, 8}, {10, 11}, {12, 13}, {14, 15}, {16, 17}, {18, 19},
                          {20, 21}, {22, 23}, {24, 25}, {26, 27}, {28, 29}});
       }},
      {"program with unterminated texts",
       Filled(Filled(Filled(Filled(program, 16, 32, 'N'), 2680, 17, 'S'), 2697, 24, 'I'), 2721, 24, 'T'), true, 1,
       [](StateInstance& s) {
         const auto& edit = s.plugin->GetEditBuffer();
         EXPECT_LE(pelm::synth::FieldText(edit.soundName).size(), 17u);
         EXPECT_LE(pelm::synth::FieldText(edit.infoName).size(), 24u);
         EXPECT_LE(pelm::synth::FieldText(edit.infoText).size(), 24u);
         EXPECT_LE(s.host.GetString(effGetProgramName).size(), 24u);
       }},
      {"compressed program", Compressed(program), true, 1, sourceProgram},
      {"compressed program with a broken stream", brokenProgram, true, 0},
  };

  // Each case gets a fresh target whose parameter 10 differs from the source. A refusal is held
  // against the target's own bank from before the call.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateInstance target;
    target.host.SetParameter(10, 0.3f);
    const Bytes before = target.Bank();
    EXPECT_EQ(target.host.SetChunk(c.bytes, c.isProgram), c.result);
    if (c.result == 0) {
      EXPECT_EQ(target.Bank(), before);
    }
    ExpectEngineFedInRange(target);
    if (c.check) c.check(target);
    // The instance stays usable: a good bank still restores afterwards.
    EXPECT_EQ(target.host.SetChunk(bank, false), 1);
  }
}

// A size of zero or below is refused for banks and programs alike, and so is a null pointer with a
// full size. In each case the bank stays byte for byte unchanged.
TEST_F(BadInputTest, ASetChunkOfNoBytesIsRefused) {
  StateInstance target;
  const Bytes bank = target.Bank();
  const Bytes before = target.Bank();
  for (VstIntPtr size : {VstIntPtr{0}, VstIntPtr{-1}, VstIntPtr{-95394}}) {
    SCOPED_TRACE(size);
    for (VstInt32 isProgram : {0, 1}) {
      EXPECT_EQ(target.host.Dispatch(effSetChunk, isProgram, size, const_cast<uint8_t*>(bank.data())), 0);
      EXPECT_EQ(target.Bank(), before);
    }
  }
  EXPECT_EQ(target.host.Dispatch(effSetChunk, 0, kBank, nullptr), 0);
  EXPECT_EQ(target.Bank(), before);
}

// ---- Files -------------------------------------------------------------------

using pelm::synth::ControllerMap;
using pelm::synth::FourCharCode;
using pelm::synth::GlobalBlock;
namespace fs = std::filesystem;

// Header lengths of the program (fxp) and bank (fxb) files, and the largest chunk a file may
// carry, 1 MiB.
constexpr size_t kFxpHeader = 60;
constexpr size_t kFxbHeader = 160;
constexpr uint32_t kMiB = 1024 * 1024;
constexpr char kSourceName[] = "Filed Sound";

// File headers are big-endian, unlike the chunk's own fields.
Bytes WithBe32(Bytes bytes, size_t at, uint32_t value) {
  pelm::synth::WriteBe32(&bytes[at], value);
  return bytes;
}

Bytes Tail(const Bytes& bytes, size_t from) { return Bytes(bytes.begin() + from, bytes.end()); }

// Wraps a chunk in a file header under the source's name. The count argument is 224 for a program
// and 1 for a bank.
Bytes FxFile(bool isProgram, const Bytes& chunk, uint32_t fxId = pelm::synth::kHalvoFileId) {
  return pelm::synth::BuildFxFile(isProgram, fxId, isProgram ? 224 : 1, kSourceName, chunk.data(),
                                  static_cast<uint32_t>(chunk.size()));
}

Bytes Padded(Bytes bytes, size_t size, uint8_t fill) {
  bytes.resize(size, fill);
  return bytes;
}

Bytes GlobalBytes(const GlobalBlock& block) { return pelm::synth::BuildGlobalFile(block); }

// The live global block seen as raw bytes, so a test can check byte ranges inside it.
const uint8_t* RawGlobal(LibraryHalvo& plugin) { return reinterpret_cast<const uint8_t*>(&plugin.GetGlobalBlock()); }

using FileCheck = std::function<void(LibraryHalvo&)>;

struct FileCase {
  const char* name;
  Bytes bytes;
  bool accepted;
  FileCheck check = nullptr;
  bool isProgram = true;  // program and bank files only
};

// One reader of outside bytes, as the editor or start-up calls it.
struct Road {
  const char* name;
  std::function<bool(LibraryHalvo&, const Bytes&, bool isProgram)> read;
};

// Builds one target per read. Each read is checked for its answer and for a state that stays in
// range and restorable.
class BadFileTest : public LibrarySandboxTest {
 protected:
  void SetUp() override {
    LibrarySandboxTest::SetUp();
    files = Home() / "files";
    fs::create_directories(files);
  }

  // A fresh instance whose state differs from the files' source, so that an
  // applied file shows and a refused one has something to keep.
  LibraryHalvo* Target() {
    std::error_code gone;
    // No global file is left behind, so a target starts with the global settings of a first start.
    fs::remove(UserSettings() / "Halvo.global", gone);  // start-up reads it
    LibraryHalvo* plugin = OpenIn(other);
    EXPECT_NE(plugin, nullptr);
    // Changes parameter 10 so that the target differs from the source files.
    if (plugin) other->SetParameter(10, 0.3f);
    return plugin;
  }

  fs::path Put(const Bytes& bytes, const char* name = "input.bin") {
    const fs::path path = files / name;
    WriteBytes(path, bytes);
    return path;
  }

  bool ReadThroughFile(const Bytes& bytes, const std::function<bool(BufferedFile&)>& read) {
    const fs::path path = Put(bytes);
    BufferedFile file;
    // If the file does not open, read is not called and the answer is false.
    return file.Open(path.c_str(), BufferedFile::kRead | BufferedFile::kBinary) && read(file);
  }

  // Runs one read on the target and holds it to its row: the answer; a refusal
  // keeps the bank byte for byte; whatever the answer, every host and global
  // parameter stays a finite value in [0, 1] and the state a host saves next
  // restores into a fresh instance.
  void ExpectAnswer(LibraryHalvo& plugin, const FileCase& c, const std::function<bool()>& read) {
    // The whole bank before the read, compared byte for byte after a refusal.
    const Bytes before = other->GetChunk(false);
    const bool answer = read();
    EXPECT_EQ(answer, c.accepted);
    if (!answer) {
      EXPECT_EQ(other->GetChunk(false), before);
    }
    for (VstInt32 i = 0; i < 224; ++i) {
      const float v = other->GetParameter(i);
      EXPECT_TRUE(std::isfinite(v) && v >= 0.0f && v <= 1.0f) << "parameter " << i << " is " << v;
    }
    for (int32_t i = 0; i < plugin.GetGlobalParamCount(); ++i) {
      const float v = plugin.GetGlobalParam(i);
      EXPECT_TRUE(std::isfinite(v) && v >= 0.0f && v <= 1.0f) << "global parameter " << i << " is " << v;
    }
    // Only an accepted read runs the row's check. Its bank and program must then restore into a
    // fresh instance.
    if (answer) {
      if (c.check) c.check(plugin);
      StateInstance fresh;
      EXPECT_EQ(fresh.host.SetChunk(other->GetChunk(false), false), 1) << "the saved bank no longer restores";
      EXPECT_EQ(fresh.host.SetChunk(other->GetChunk(true), true), 1) << "the saved program no longer restores";
    }
  }

  fs::path files;
};

TEST_F(BadFileTest, EveryProgramAndBankFileGetsItsAnswerOnEveryRoad) {
  LibraryHalvo* source = Open();
  ASSERT_NE(source, nullptr);
  source->SetProgramName(kSourceName);
  host->SetParameter(3, 0.7f);
  ASSERT_TRUE(source->SaveFxFile((files / "source.fxp").c_str(), true, -1, false));
  ASSERT_TRUE(source->SaveFxFile((files / "source.fxb").c_str(), false, -1, false));
  const Bytes program = ReadBytes(files / "source.fxp");
  const Bytes bank = ReadBytes(files / "source.fxb");
  // 60 + 2745 = 2805 bytes for the program file and 160 + 95394 = 95554 for the bank file. These
  // sizes show that each file is one header and one plain chunk.
  ASSERT_EQ(program.size(), kFxpHeader + kProgram);
  ASSERT_EQ(bank.size(), kFxbHeader + kBank);
  const Bytes programChunk = Tail(program, kFxpHeader);
  const Bytes bankChunk = Tail(bank, kFxbHeader);
  Bytes bomb(10 * 1024 * 1024, 0);
  std::memcpy(bomb.data(), bankChunk.data(), 16);
  Bytes brokenProgram = Compressed(programChunk);
  brokenProgram.resize(brokenProgram.size() - 8);
  // The compressed flag on plain bytes: whatever the record magic, the flag
  // means a stream.
  Bytes flaggedPlainBank = WithLe32(bankChunk, 0, 0x12345678);
  flaggedPlainBank[12] |= 2;
  // The same flag on records inside a plain bank, which nothing inflates.
  Bytes flaggedRecords = bankChunk;
  for (size_t record : {size_t{2048}, size_t{89904}, size_t{92649}}) flaggedRecords[record + 12] |= 2;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();

  const FileCheck fromSource = [](LibraryHalvo& p) {
    EXPECT_EQ(pelm::synth::FieldText(p.GetEditBuffer().name), kSourceName);
  };

  // In a program header, offset 0 holds the container magic, 8 the chunk magic, 16 the plug-in id
  // and 56 the chunk size. In a bank header the size is at 156. A chunk of exactly 1 MiB is
  // accepted and one byte more is refused.
  const FileCase cases[] = {
      // Program files.
      {"program file", program, true, fromSource},
      {"program file of id HLVE", WithBe32(program, 16, FourCharCode("HLVE")), true, fromSource},
      {"empty file", {}, false},
      {"header cut at 59 bytes", Head(program, kFxpHeader - 1), false},
      {"header alone", Head(program, kFxpHeader), false},
      {"chunk cut short", Head(program, kFxpHeader + 1000), false},
      {"not a container", WithBe32(program, 0, FourCharCode("CcnX")), false},
      {"parameter list, not a chunk", WithBe32(program, 8, FourCharCode("FxCk")), false},
      {"bank magic in a program file", WithBe32(program, 8, FourCharCode("FBCh")), false},
      {"effect unit id", WithBe32(program, 16, FourCharCode("QXFV")), false},
      {"byte-swapped id", WithBe32(program, 16, FourCharCode("SDWZ")), false},
      {"chunk size 0", WithBe32(program, 56, 0), false},
      {"chunk size -1", WithBe32(program, 56, 0xFFFFFFFFu), false},
      {"chunk size 0x7FFFFFFF", WithBe32(program, 56, 0x7FFFFFFFu), false},
      {"chunk size past the end", WithBe32(program, 56, kProgram + 1), false},
      {"chunk of 1 MiB and a byte, all present", FxFile(true, Padded(programChunk, kMiB + 1, 0)), false},
      {"chunk of 1 MiB", FxFile(true, Padded(programChunk, kMiB, 0)), true, fromSource},
      {"bytes after the chunk", Padded(program, program.size() + 300, 0xAB), true, fromSource},
      {"chunk the reader refuses", FxFile(true, Bytes(100, 0x11)), false},
      {"chunk of the first layout", FxFile(true, Head(programChunk, 2048)), true, fromSource},
      {"chunk with NaN, Inf, -1 and 7",
       FxFile(true, WithFloats(programChunk, {{1, nan}, {2, inf}, {3, -1.0f}, {4, 7.0f}, {5, -inf}})), true},
      {"compressed chunk", FxFile(true, Compressed(programChunk)), true, fromSource},
      {"compressed chunk with a broken stream", FxFile(true, brokenProgram), false},
      // Bank files.
      {"bank file", bank, true, fromSource, false},
      {"bank file of id ZWDE", WithBe32(bank, 16, FourCharCode("ZWDE")), true, fromSource, false},
      {"bank header cut at 159 bytes", Head(bank, kFxbHeader - 1), false, nullptr, false},
      {"program magic in a bank file", WithBe32(bank, 8, FourCharCode("FPCh")), false, nullptr, false},
      {"bank of a foreign id", WithBe32(bank, 16, FourCharCode("QXFX")), false, nullptr, false},
      {"bank chunk size past the end", WithBe32(bank, 156, kBank + 1), false, nullptr, false},
      {"bank chunk size 0", WithBe32(bank, 156, 0), false, nullptr, false},
      {"bank chunk cut short", Head(bank, kFxbHeader + kBank / 2), false, nullptr, false},
      {"bank chunk of a global block alone", FxFile(false, Head(bankChunk, 2048)), false, nullptr, false},
      {"compressed bank chunk", FxFile(false, Compressed(bankChunk)), true, fromSource, false},
      {"compressed bank inflating to 10 MB", FxFile(false, Compressed(bomb)), false, nullptr, false},
      {"plain bank flagged compressed, with a foreign record magic", FxFile(false, flaggedPlainBank), false, nullptr,
       false},
      {"bank whose slot and edit buffers are flagged compressed", FxFile(false, flaggedRecords), true, fromSource,
       false},
  };

  // The four readers that take an fx file: through an open file, from memory, and by path with the
  // lock taken in the test or inside the call.
  const Road roads[] = {
      {"ReadFxFile",
       [this](LibraryHalvo& p, const Bytes& b, bool isProgram) {
         return ReadThroughFile(b, [&](BufferedFile& f) { return p.ReadFxFile(f, isProgram, false); });
       }},
      {"ReadFxData",
       [](LibraryHalvo& p, const Bytes& b, bool isProgram) {
         return p.ReadFxData(b.data(), b.size(), isProgram, false);
       }},
      {"LoadFxFile",
       [this](LibraryHalvo& p, const Bytes& b, bool isProgram) {
         const fs::path path = Put(b, isProgram ? "input.fxp" : "input.fxb");
         // Held here as the caller of LoadFxFile holds it.
         pelm::synth::PluginLock lock(p.GetMutex());  // program selection's caller holds it
         return p.LoadFxFile(path.c_str(), isProgram);
       }},
      {"LoadFxFileLocked",
       [this](LibraryHalvo& p, const Bytes& b, bool isProgram) {
         return p.LoadFxFileLocked(Put(b, isProgram ? "input.fxp" : "input.fxb").c_str(), isProgram);
       }},
  };

  // One target serves all four roads of a case, so a later road starts from what an earlier
  // accepted read left. Each refusal is still compared with the bank as that road found it.
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    LibraryHalvo* target = Target();
    ASSERT_NE(target, nullptr);
    for (const Road& road : roads) {
      SCOPED_TRACE(road.name);
      ExpectAnswer(*target, c, [&] { return road.read(*target, c.bytes, c.isProgram); });
    }
  }
}

TEST_F(BadFileTest, EveryControllerMapGetsItsAnswer) {
  ControllerMap map;
  map.fill(255);
  map[1] = 12;
  map[64] = 95;
  map[95] = 223;
  const auto built = pelm::synth::BuildControllerMapFile(map, FourCharCode("ZWDS"));
  const Bytes good(built.begin(), built.end());
  ControllerMap stray = map;
  stray[3] = 7;
  // Controllers 3 and 5 both point at parameter 7. Entries 224, 254 and 230 name no parameter, and
  // all three come back as 255.
  stray[5] = 7;  // the same parameter twice: the later controller keeps it
  stray[10] = 224;
  stray[11] = 254;
  stray[12] = 230;
  const auto strayBuilt = pelm::synth::BuildControllerMapFile(stray, FourCharCode("ZWDS"));

  const FileCheck loadsMap = [map](LibraryHalvo& p) { EXPECT_EQ(LiveMap(p), map); };
  // The expected map is the good map plus controller 5 on parameter 7. Controller 3 loses it, and
  // controllers 10 to 12 are cleared.
  const FileCheck strayResolved = [map](LibraryHalvo& p) {
    ControllerMap expected = map;
    expected[5] = 7;
    EXPECT_EQ(LiveMap(p), expected);
  };

  const FileCase cases[] = {
      {"big-endian map", good, true, loadsMap},
      {"little-endian map of version 0x01020100", LittleEndianMap(good, 0x01020100), true, loadsMap},
      {"little-endian map of version 0x01010900", LittleEndianMap(good, 0x01010900), true, loadsMap},
      {"little-endian map known by its id", LittleEndianMap(good, 0x02030000), true, loadsMap},
      {"empty file", {}, false},
      {"159 bytes", Head(good, 159), false},
      {"wrong magic", WithBe32(good, 0, FourCharCode("cmaq")), false},
      {"little-endian map with a wrong magic", WithBe32(LittleEndianMap(good, 0x01020100), 0, FourCharCode("camp")),
       false},
      {"byteSize 160", WithBe32(good, 4, 160), false},
      {"foreign id", WithBe32(good, 16, FourCharCode("QXFV")), false},
      {"entries 224-254 and a parameter twice", Bytes(strayBuilt.begin(), strayBuilt.end()), true, strayResolved},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    LibraryHalvo* target = Target();
    ASSERT_NE(target, nullptr);
    ExpectAnswer(*target, c, [&] {
      return ReadThroughFile(c.bytes, [&](BufferedFile& f) { return target->ReadControllerMap(f, false); });
    });
  }
}

TEST_F(BadFileTest, EveryGlobalSettingsFileGetsItsAnswerOnBothRoads) {
  const GlobalBlock defaults = pelm::synth::GlobalBlockTemplate();
  GlobalBlock tuned = defaults;
  tuned.masterTune = 0.25f;
  const Bytes good = GlobalBytes(tuned);

  // Version 7 with '%' written over the controller map and the reserved bytes. After loading,
  // bytes 256 to 383 hold no '%', and entry 2 keeps 30.
  GlobalBlock marked = tuned;
  marked.header.version = 7;
  std::memset(marked.controllerMap, '%', sizeof marked.controllerMap);
  marked.controllerMap[2] = 30;
  std::memset(marked.reserved352, '%', sizeof marked.reserved352);
  GlobalBlock ownOffsets = tuned;
  for (auto& scale : ownOffsets.scaleOffsets)
    for (int8_t& cents : scale) cents = 50;
  GlobalBlock beforeOffsets = ownOffsets;
  // A block of version 20 gets the default scale offsets in place of its own 50-cent ones.
  beforeOffsets.header.version = 20;
  GlobalBlock future = ownOffsets;
  // The highest version is taken as current, so its offsets and its '%' bytes stay as written.
  future.header.version = 0xFFFFFFFFu;
  std::memset(future.controllerMap, '%', sizeof future.controllerMap);
  GlobalBlock wild = tuned;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  wild.masterTune = nan;
  wild.scale = inf;
  wild.scaleKey = -1.0f;
  wild.switches[0] = 7.0f;
  wild.switches[1] = -inf;
  GlobalBlock outOfRange = tuned;
  outOfRange.scale = 1.0f;  // the last user scale, whose offsets the global parameters show
  for (auto& scale : outOfRange.scaleOffsets)
    for (int8_t& cents : scale) cents = 127;
  // Offsets of 127 and -128, and controller slots holding 200, 96 and a bipolar byte of 0xEE, all
  // read back within their ranges.
  outOfRange.scaleOffsets[1][0] = -128;
  outOfRange.modControllers[0].controller = 200;
  outOfRange.modControllers[1].controller = 96;
  outOfRange.modControllers[2].bipolar = 0xEE;
  GlobalBlock foreignMagic = tuned;
  foreignMagic.header.magic = 0x12345678;
  GlobalBlock flagged = tuned;
  flagged.header.flags |= 2;

  const FileCheck tunedApplied = [](LibraryHalvo& p) { EXPECT_FLOAT_EQ(p.GetGlobalBlock().masterTune, 0.25f); };
  const auto offsetsOf = [](const GlobalBlock& expected) {
    return [expected](LibraryHalvo& p) {
      EXPECT_EQ(std::memcmp(p.GetGlobalBlock().scaleOffsets, expected.scaleOffsets, sizeof expected.scaleOffsets), 0);
    };
  };

  const FileCase cases[] = {
      {"current block", good, true, tunedApplied},
      {"empty file", {}, false},
      {"1,000 bytes", Head(good, 1000), false},
      {"2,047 bytes", Head(good, 2047), false},
      {"4,096 bytes", Padded(good, 4096, 0x5A), true, tunedApplied},
      {"version 7 with '%' in 256-383", GlobalBytes(marked), true,
       [](LibraryHalvo& p) {
         const uint8_t* bytes = RawGlobal(p);
         EXPECT_EQ(std::count(bytes + 256, bytes + 384, uint8_t('%')), 0);
         EXPECT_EQ(p.GetGlobalBlock().controllerMap[0], 0xFF);
         EXPECT_EQ(p.GetGlobalBlock().controllerMap[2], 30);
       }},
      {"version 20", GlobalBytes(beforeOffsets), true, offsetsOf(defaults)},
      {"version 0xFFFFFFFF", GlobalBytes(future), true,
       [&](LibraryHalvo& p) {
         offsetsOf(ownOffsets)(p);
         EXPECT_EQ(p.GetGlobalBlock().controllerMap[0], '%');  // no migration of a current block
       }},
      {"NaN, Inf, -1 and 7 in the settings", GlobalBytes(wild), true},
      {"scale offsets and controller slots out of range", GlobalBytes(outOfRange), true,
       [](LibraryHalvo& p) {
         // Controller numbers as the slot setter would store them: above 95 is none.
         const int expected[4] = {127, 127, 16, 17};
         for (int slot = 0; slot < 4; ++slot) {
           EXPECT_EQ(p.GetGlobalBlock().modControllers[slot].controller, expected[slot]) << slot;
           EXPECT_LE(p.GetGlobalBlock().modControllers[slot].bipolar, 1) << slot;
           EXPECT_EQ(p.GetModControllerNumbers()[slot], expected[slot]) << slot;
         }
         char text[32] = {};
         p.FormatGlobalParam(22, text, sizeof text);
         EXPECT_STREQ(text, "No Assign");
       }},
      {"a foreign record magic", GlobalBytes(foreignMagic), true, tunedApplied},
      {"the compressed flag on a plain block", GlobalBytes(flagged), true, tunedApplied},
  };

  // A target is made per road, and Target deletes this file first. LoadGlobalFile therefore reads
  // only what its road has just written.
  const fs::path globalFile = UserSettings() / "Halvo.global";
  const Road roads[] = {
      {"LoadGlobalFile",
       [&](LibraryHalvo& p, const Bytes& b, bool) {
         WriteBytes(globalFile, b);
         return p.LoadGlobalFile();
       }},
      {"ApplyGlobalData",
       [](LibraryHalvo& p, const Bytes& b, bool) {
         pelm::synth::PluginLock lock(p.GetMutex());
         return p.ApplyGlobalData(b.data(), b.size());
       }},
      {"ApplyGlobalDataLocked",
       [](LibraryHalvo& p, const Bytes& b, bool) { return p.ApplyGlobalDataLocked(b.data(), b.size()); }},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Road& road : roads) {
      SCOPED_TRACE(road.name);
      LibraryHalvo* target = Target();
      ASSERT_NE(target, nullptr);
      ExpectAnswer(*target, c, [&] { return road.read(*target, c.bytes, false); });
    }
  }

  // Target removed the global file, so LoadGlobalFile finds none. It must answer false and leave
  // the bank as it was.
  SCOPED_TRACE("no global file");
  LibraryHalvo* target = Target();
  ASSERT_NE(target, nullptr);
  ExpectAnswer(*target, FileCase{"missing", {}, false}, [&] { return target->LoadGlobalFile(); });
}

}  // namespace
}  // namespace halvo::test
