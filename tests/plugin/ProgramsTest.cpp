// Programs: selection from the library, the 32 slots, storing, names for the
// host, the program-information fields, the start-up template and the
// program files of the current sound.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "HostChunksRig.h"
#include "plugin/PresetFiles.h"

namespace halvo::test {
namespace {

namespace fs = std::filesystem;
using pelm::synth::FieldText;

// Fixture for program handling; it adds helpers to build program records and to read and write
// real files in the sandbox.
class ProgramsTest : public SandboxedTest {
 protected:
  // A program record whose parameter 3 (and so the file it came from) is recognisable.
  static std::vector<uint8_t> ProgramWith(float portamento, const char* name) {
    // A separate instance, so building the record leaves the test's own instance untouched.
    StateInstance source;
    source.host.SetParameter(3, portamento);
    source.plugin->SetProgramName(name);
    // Serialises the edited program, which carries parameter 3 and the name given.
    return source.Program();
  }
  static void WriteFile(const std::string& path, const std::string& text) {
    // Creates missing parent folders first, so the stream can open a path deep inside the sandbox.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the file as raw bytes, so the test sees the exact length and any embedded zeros.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(ProgramsTest, SelectingASoundLoadsItsFileAndMakesItTheUneditedCurrentProgram) {
  g_rigConfig.sounds = 8;
  StateInstance a;
  // Sound 2 gets a file, and the rig's file map gives that path the bytes it reads, so loading it
  // is observable through loads.
  a.plugin->Gappy().sounds[2].path = "/presets/two.fxp";
  a.plugin->files["/presets/two.fxp"] = ProgramWith(0.7f, "Two");
  // Editing parameter 5 first makes the instance modified, so the assertions below show that the
  // selection clears that state.
  a.host.SetParameter(5, 0.3f);
  // Recorders are cleared so that only events caused by the selection are counted.
  a.plugin->Recorder().events.clear();
  a.host.ClearRecords();

  a.host.Dispatch(effSetProgram, 0, 2);
  EXPECT_EQ(a.host.Dispatch(effGetProgram), 2);
  EXPECT_EQ(a.plugin->loads, std::vector<std::string>{"/presets/two.fxp"});
  EXPECT_FLOAT_EQ(a.host.GetParameter(3), 0.7f);
  EXPECT_EQ(FieldText(a.plugin->GetEditBuffer().name), "Two");
  EXPECT_FALSE(a.plugin->IsModified());
  EXPECT_EQ(a.plugin->BankCurrentProgram(), 2);
  // The saved copy equals the edit buffer after the load, which is why IsModified reads false.
  EXPECT_TRUE(SameBytes(a.plugin->GetSavedEditBuffer(), a.plugin->GetEditBuffer()));
  EXPECT_EQ(a.plugin->Recorder().Count("current 2"), 1u);
  EXPECT_EQ(a.host.CountCalls(audioMasterUpdateDisplay), 1u);

  // Out of the library's range: nothing at all.
  for (VstInt32 program : {-1, 8, 100}) {
    // With 8 sounds the valid range is 0..7, so -1, 8 and 100 each leave the program at 2 and load
    // nothing.
    a.plugin->SelectProgram(program, false);
    EXPECT_EQ(a.host.Dispatch(effGetProgram), 2);
  }
  EXPECT_EQ(a.plugin->loads.size(), 1u);
}

TEST_F(ProgramsTest, SelectingTheImagesCurrentProgramOnlyRecordsIt) {
  g_rigConfig.sounds = 8;
  StateInstance a;
  a.host.Dispatch(effSetProgram, 0, 3);
  // Storing into slot 5 makes the host report 5 while the image still records 3 as its current
  // program.
  ASSERT_TRUE(a.plugin->StoreProgram(5));  // the host's number moves, the image's stays
  ASSERT_EQ(a.host.Dispatch(effGetProgram), 5);
  ASSERT_EQ(a.plugin->BankCurrentProgram(), 3);
  const size_t loads = a.plugin->loads.size();
  const size_t mutes = a.plugin->Mutes();

  // Selecting 3 now only brings the host's number back to the image's current program; no file is
  // loaded and nothing is muted.
  a.host.Dispatch(effSetProgram, 0, 3);
  EXPECT_EQ(a.host.Dispatch(effGetProgram), 3);
  EXPECT_EQ(a.plugin->loads.size(), loads);
  EXPECT_EQ(a.plugin->Mutes(), mutes);  // no patch reload
}

TEST_F(ProgramsTest, WhileTheBrowserOwnsTheSelectionOtherProgramsChangeNothing) {
  g_rigConfig.sounds = 8;
  StateInstance a;
  a.host.Dispatch(effSetProgram, 0, 3);
  // While the browser page is open, selections other than the current program are ignored.
  a.plugin->SetBrowserPage(true);
  const size_t mutes = a.plugin->Mutes();
  a.host.Dispatch(effSetProgram, 0, 4);
  EXPECT_EQ(a.host.Dispatch(effGetProgram), 3);
  EXPECT_EQ(a.plugin->loads.size(), 1u);
  EXPECT_EQ(a.plugin->Mutes(), mutes);
  a.host.Dispatch(effSetProgram, 0, 3);  // the current one is still recorded
  EXPECT_EQ(a.host.Dispatch(effGetProgram), 3);
  a.plugin->SetBrowserPage(false);
  // After the page closes, the same request goes through.
  a.host.Dispatch(effSetProgram, 0, 4);
  EXPECT_EQ(a.host.Dispatch(effGetProgram), 4);
}

TEST_F(ProgramsTest, AMissingRecordStillAppliesTheEditBuffer) {
  g_rigConfig.sounds = 8;
  StateInstance a;
  // Sound 2 has no record; the expectations below show the edit buffer is applied with a reload,
  // marked unmodified, and no file is read.
  a.plugin->Gappy().missing.insert(2);
  a.host.SetParameter(3, 0.6f);
  ASSERT_TRUE(a.plugin->IsModified());
  const float edited = a.host.GetParameter(3);

  const size_t mutes = a.plugin->Mutes();
  a.host.Dispatch(effSetProgram, 0, 2);
  EXPECT_EQ(a.host.Dispatch(effGetProgram), 2);
  EXPECT_EQ(a.plugin->BankCurrentProgram(), 2);
  EXPECT_GT(a.plugin->Mutes(), mutes);  // applied with a patch reload
  EXPECT_FLOAT_EQ(a.host.GetParameter(3), edited);  // the edit buffer as it was
  EXPECT_FALSE(a.plugin->IsModified());
  EXPECT_TRUE(a.plugin->loads.empty());
}

// A sound whose file cannot be read, or whose chunk is refused, is not
// selected by any road: otherwise a later save would write the sound shown
// before over that file.
TEST_F(ProgramsTest, ASoundWhoseFileFailsIsNotSelectedByAnyRoad) {
  g_rigConfig.sounds = 8;
  // The bytes are read in full, so this case reaches the chunk reader rather than failing on the
  // file read.
  const std::vector<uint8_t> refused(1024, 0x5A);  // read whole, refused by the chunk reader
  const struct {
    const char* what;
    const std::vector<uint8_t>* file;  // null: the file cannot be read
  } files[] = {{"unreadable", nullptr}, {"refused", &refused}};
  // A road that answers must say the sound did not load; the others are
  // judged by what they leave alone.
  const struct {
    const char* what;
    std::function<bool(StateInstance&)> answering;
    std::function<void(StateInstance&)> silent;
  } roads[] = {
      {"host effSetProgram", nullptr, [](StateInstance& a) { a.host.Dispatch(effSetProgram, 0, 4); }},
      {"SelectProgramLocked", [](StateInstance& a) { return a.plugin->SelectProgramLocked(4); }, nullptr},
      {"SelectSound", [](StateInstance& a) { return a.plugin->SelectSound(4); }, nullptr},
      {"SelectProgramAsSavedLocked", nullptr, [](StateInstance& a) { a.plugin->SelectProgramAsSavedLocked(4); }},
      {"SelectProgramAsSaved", nullptr, [](StateInstance& a) { a.plugin->SelectProgramAsSaved(4); }},
      {"MIDI program change", nullptr, [](StateInstance& a) { a.host.SendMidi({{{0xC0, 9, 0}, 0}}); }},
  };
  // Each of the 2 file cases runs through each of the 6 roads, with a fresh instance each time, 12
  // in all.
  for (const auto& file : files)
    for (const auto& road : roads) {
      SCOPED_TRACE(std::string(file.what) + ", " + road.what);
      StateInstance a;
      // Program change 9 is mapped to sound 4, so the MIDI road's 0xC0 message with data byte 9
      // aims at the same sound as the others.
      a.plugin->Gappy().programChange[9] = 4;
      a.plugin->Gappy().sounds[4].path = "/presets/four.fxp";
      if (file.file) a.plugin->files["/presets/four.fxp"] = *file.file;
      // The instance starts on sound 2 with an edit, so a failed switch must leave a modified
      // program 2 in place.
      a.host.Dispatch(effSetProgram, 0, 2);
      a.host.SetParameter(3, 0.6f);
      const std::vector<uint8_t> edited = a.Program();
      const ProgramRecord saved = a.plugin->GetSavedEditBuffer();
      const size_t mutes = a.plugin->Mutes();
      const size_t loads = a.plugin->loads.size();
      a.plugin->Recorder().events.clear();

      if (road.answering)
        EXPECT_FALSE(road.answering(a)) << "the road says the sound loaded";
      else
        road.silent(a);
      // Every road must try the file exactly once; the state checks that follow mean nothing if
      // the file was never reached.
      ASSERT_EQ(a.plugin->loads.size(), loads + 1) << "the road did not try the sound's file once";
      EXPECT_EQ(a.plugin->loads.back(), "/presets/four.fxp");
      EXPECT_EQ(a.host.Dispatch(effGetProgram), 2);
      EXPECT_EQ(a.plugin->BankCurrentProgram(), 2);
      EXPECT_EQ(a.Program(), edited);
      EXPECT_TRUE(SameBytes(a.plugin->GetSavedEditBuffer(), saved));
      EXPECT_TRUE(a.plugin->IsModified());
      EXPECT_EQ(a.plugin->Mutes(), mutes);  // no patch reload
      EXPECT_EQ(a.plugin->Recorder().Count("current 4"), 0u);
      EXPECT_EQ(a.plugin->Recorder().Count("unmodified"), 0u);
    }
}

TEST_F(ProgramsTest, CopyingIntoSlotsStopsAtThe32SlotsAndTheLibrary) {
  g_rigConfig.sounds = 100;
  StateInstance a;
  a.plugin->SetProgramName("Copied");
  const std::vector<uint8_t> before = a.Bank();
  // Slots run 0..31: 40, 32 and -1 are refused and the bank bytes stay as they were.
  EXPECT_EQ(a.host.Dispatch(effCopyProgram, 40), 0);
  EXPECT_EQ(a.host.Dispatch(effCopyProgram, 32), 0);
  EXPECT_EQ(a.host.Dispatch(effCopyProgram, -1), 0);
  EXPECT_EQ(a.Bank(), before);
  EXPECT_EQ(a.host.Dispatch(effCopyProgram, 5), 1);
  EXPECT_TRUE(SameBytes(a.plugin->GetProgramSlot(5), a.plugin->GetEditBuffer()));

  // A 4-sound library caps copying further, so the limit is the smaller of 32 and the sound count.
  g_rigConfig.sounds = 4;
  StateInstance small;
  EXPECT_EQ(small.host.Dispatch(effCopyProgram, 4), 0);  // only 4 sounds
  EXPECT_EQ(small.host.Dispatch(effCopyProgram, 3), 1);
}

TEST_F(ProgramsTest, StoringMakesTheSlotTheUneditedCurrentProgram) {
  g_rigConfig.sounds = 8;
  StateInstance a;
  a.host.SetParameter(3, 0.7f);
  auto& recorder = a.plugin->Recorder();
  recorder.events.clear();
  // With 8 sounds, 8 and -1 are out of range and are refused before any event is recorded.
  EXPECT_FALSE(a.plugin->StoreProgram(8));
  EXPECT_FALSE(a.plugin->StoreProgram(-1));
  EXPECT_TRUE(recorder.events.empty());

  ASSERT_TRUE(a.plugin->WriteProgram(6));
  EXPECT_EQ(a.host.Dispatch(effGetProgram), 6);
  EXPECT_TRUE(SameBytes(a.plugin->GetProgramSlot(6), a.plugin->GetEditBuffer()));
  EXPECT_TRUE(SameBytes(a.plugin->GetSavedEditBuffer(), a.plugin->GetEditBuffer()));
  EXPECT_FALSE(a.plugin->IsModified());
  // The event order matters: the current program changes, then it is marked unmodified, then the
  // store is reported.
  const std::vector<std::string> expected = {"current 6", "unmodified", "stored 6"};
  EXPECT_EQ(recorder.events, expected);
}

TEST_F(ProgramsTest, ASlotEntersTheEditBufferCleanedAndWithoutItsPerformanceControls) {
  g_rigConfig.sounds = 8;
  StateInstance a;
  ASSERT_EQ(a.host.Dispatch(effCopyProgram, 2), 1);  // wheel and switch at rest
  // Fields 36 and 37 are set in the edit buffer after the copy; the expectations below show they
  // keep these values when slot 2 is loaded.
  a.plugin->SetSynthParam(36, 0.5f, 0);
  a.plugin->SetSynthParam(37, 1.0f, 0);
  a.host.SetParameter(3, 0.9f);

  // A bank may bring slots with anything in them.
  std::vector<uint8_t> bank = a.Bank();
  // The expression places slot 2 at byte 2048 + 2 * 2745 = 7538; the NaN goes 48 + 20 = 68 bytes
  // into that slot, and fields[5] is expected to read 0 once loaded.
  const size_t slot2 = 2048 + 2 * 2745;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::memcpy(&bank[slot2 + 48 + 4 * 5], &nan, 4);
  // Bytes 384 and 385 of the slot are the first cable entry, as the jackA check below confirms.
  bank[slot2 + 384] = 50;  // a cable from a jack that does not exist
  bank[slot2 + 385] = 3;
  ASSERT_EQ(a.host.SetChunk(bank, false), 1);

  a.plugin->CopyProgramToEditBuffer(2);
  const ProgramRecord& edit = a.plugin->GetEditBuffer();
  EXPECT_FLOAT_EQ(edit.fields[36], 0.5f);
  EXPECT_FLOAT_EQ(edit.fields[37], 1.0f);
  EXPECT_FLOAT_EQ(edit.fields[5], 0.0f);
  // The bad cable is dropped from the edit buffer while the stored slot keeps it unchanged.
  EXPECT_EQ(a.plugin->GetCableCount(), 0);
  EXPECT_FLOAT_EQ(edit.fields[3], a.plugin->GetProgramSlot(2).fields[3]);
  EXPECT_EQ(a.plugin->GetProgramSlot(2).cables[0].jackA, 50);  // the slot itself is kept
}

TEST_F(ProgramsTest, RenamingTheEditBuffer) {
  StateInstance a;
  auto& recorder = a.plugin->Recorder();
  recorder.events.clear();
  // Setting the name it already has is not an edit, so nothing is recorded and the program stays
  // unmodified.
  a.plugin->SetProgramName("Init Program");  // the name it has
  EXPECT_FALSE(a.plugin->IsModified());
  EXPECT_TRUE(recorder.events.empty());

  // 24 characters are given; only the first 16 are kept, and the rest of the 32-byte field is
  // zero-filled.
  char name[] = "A name of twenty-four ch";
  a.host.Dispatch(effSetProgramName, 0, 0, name);
  EXPECT_TRUE(a.plugin->IsModified());
  const ProgramRecord& edit = a.plugin->GetEditBuffer();
  EXPECT_EQ(std::string(edit.name, 32), std::string("A name of twenty") + std::string(16, '\0'));
  EXPECT_EQ(recorder.Count("name A name of twenty"), 1u);

  a.plugin->StoreEditBufferAsSaved();
  // Setting the same 16 characters after saving the edit buffer is again not an edit.
  a.plugin->SetEditBufferName("A name of twenty");  // the same 16 characters
  EXPECT_FALSE(a.plugin->IsModified());
}

TEST_F(ProgramsTest, HostProgramNamesComeFromTheLibrary) {
  g_rigConfig.sounds = 3;
  StateInstance a;
  a.plugin->Gappy().sounds[1].name = std::string(40, 'n');
  // A 40-character library name is cut to 24 for the host.
  EXPECT_EQ(a.host.GetString(effGetProgramNameIndexed, 1), std::string(24, 'n'));
  EXPECT_EQ(a.host.GetString(effGetProgramNameIndexed, 0), "Sound 0");
  EXPECT_EQ(a.host.GetString(effGetProgramNameIndexed, 3), "Init Program");  // no such sound
  EXPECT_EQ(a.host.GetString(effGetProgramName), "Init Program");             // no current sound
  a.host.Dispatch(effSetProgram, 0, 1);
  EXPECT_EQ(a.host.GetString(effGetProgramName), std::string(24, 'n'));
  char text[32] = "unchanged";
  // A buffer size of 6 leaves room for 5 characters and the terminator.
  a.plugin->GetCurrentProgramName(text, 6, false);
  EXPECT_STREQ(text, "nnnnn");
}

TEST_F(ProgramsTest, MidiProgramNamesComeFromTheSlots) {
  g_rigConfig.sounds = 100;
  StateInstance a;
  // The name is 16 characters, so it survives the cut seen in the renaming test.
  a.plugin->SetProgramName("Third Slot Name!");
  ASSERT_EQ(a.host.Dispatch(effCopyProgram, 3), 1);

  const struct {
    VstInt32 index;
    const char* name;
  } cases[] = {{3, "Third Slot Name!"}, {0, "Init Program"}, {40, ""}, {-5, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    MidiProgramName entry;
    // Filling the entry with 0x55 first makes any field the plug-in leaves unwritten fail its
    // check.
    std::memset(&entry, 0x55, sizeof entry);
    entry.thisProgramIndex = c.index;
    EXPECT_EQ(a.host.Dispatch(effGetMidiProgramName, 0, 0, &entry), 1);
    EXPECT_STREQ(entry.name, c.name);
    // midiProgram is the low byte of the index, so -5 gives 0xFB as a char; 40 and -5 still answer
    // 1, but with an empty name.
    EXPECT_EQ(entry.midiProgram, static_cast<char>(c.index & 0xFF));
    EXPECT_EQ(entry.midiBankMsb, -1);
    EXPECT_EQ(entry.midiBankLsb, -1);
    EXPECT_EQ(entry.reserved, 0);
    EXPECT_EQ(entry.parentCategoryIndex, -1);
    EXPECT_EQ(entry.flags, 1);
  }
}

TEST_F(ProgramsTest, ProgramInformationFieldsAreBoundedAndLeaveTheFlagAlone) {
  StateInstance a;
  // Info names are cut to 24 characters and type text to 16, and none of these setters marks the
  // program modified.
  a.plugin->SetProgramInfoName(std::string(30, 'i'));
  a.plugin->SetProgramTypeText("A type text too long");
  a.plugin->SetProgramType(7);
  const ProgramRecord& edit = a.plugin->GetEditBuffer();
  EXPECT_EQ(std::string(edit.infoName, 24), std::string(24, 'i'));
  EXPECT_EQ(a.plugin->GetProgramInfoName(), std::string(24, 'i'));
  EXPECT_EQ(a.plugin->GetProgramTypeText(), "A type text too ");
  EXPECT_EQ(a.plugin->GetProgramType(), 7);
  EXPECT_FALSE(a.plugin->IsModified());
  a.plugin->SetProgramInfoTypeName("Bass");
  EXPECT_EQ(std::string(edit.infoTypeName, 16), std::string("Bass") + std::string(12, '\0'));
  EXPECT_EQ(a.plugin->GetEditBufferTitle(), "Init Program");
}

TEST_F(ProgramsTest, TheStartUpTemplateReplacesTheInitProgram) {
  const std::string path = m_home + "/common/PELM/Halvo/Presets/Template/Init Program.fxp";
  // The content does not matter: the check is only that start-up reads this path.
  WriteFile(path, "any");
  StateInstance a;
  EXPECT_EQ(a.plugin->loads, std::vector<std::string>{path});
}

TEST_F(ProgramsTest, FactoryProgramsAreThoseInsideTheCommonPresetFolder) {
  g_rigConfig.sounds = 3;
  StateInstance a;
  // With no current sound, the program counts as factory.
  EXPECT_TRUE(a.plugin->IsFactoryProgram());  // no current sound
  const std::string factory = m_home + "/common/PELM/Halvo/Presets";
  const struct {
    std::string path;
    bool factory;
  } cases[] = {
      {factory + "/Bank 1/Lead.fxp", true},
      {factory + "/Lead.fxp", true},
      {"", true},
      {m_home + "/documents/PELM/Halvo/Presets/User/Lead.fxp", false},
      {factory + "/../../Halvo/Presets/Bank/Lead.fxp", true},
      {factory + "/../../../../documents/Lead.fxp", false},
      {factory + "Extra/Lead.fxp", false},  // a sibling whose name starts the same
      {factory, false},
      {"relative/Presets/Lead.fxp", false},
  };
  // Sound 1 is selected once, and each case changes only its path, so IsFactoryProgram is judged
  // on the path alone.
  a.host.Dispatch(effSetProgram, 0, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    a.plugin->Gappy().sounds[1].path = c.path;
    EXPECT_EQ(a.plugin->IsFactoryProgram(), c.factory);
  }
}

TEST_F(ProgramsTest, OverwritingTheCurrentSoundsFileReplacesItWhole) {
  g_rigConfig.sounds = 3;
  StateInstance a;
  EXPECT_FALSE(a.plugin->OverwriteProgramFile());  // no current sound

  const std::string path = m_home + "/documents/PELM/Halvo/Presets/User/Mine.fxp";
  WriteFile(path, std::string(5000, 'o'));
  // The sandbox file holds 5000 bytes, while the rig's own read of that path gives the "Mine"
  // record, so the overwrite must shrink the real file.
  a.plugin->files[path] = ProgramWith(0.2f, "Mine");  // what the rig reads for it
  a.plugin->Gappy().sounds[1].path = path;
  a.plugin->Gappy().sounds[1].name = "Mine";
  a.host.Dispatch(effSetProgram, 0, 1);
  a.host.SetParameter(3, 0.7f);
  ASSERT_TRUE(a.plugin->OverwriteProgramFile());
  // Only the overwritten sound, entry 1, is refreshed in the library.
  EXPECT_EQ(a.plugin->Gappy().refreshed, std::vector<int32_t>{1});

  const std::string file = ReadFile(path);
  // 2805 bytes is the 2745-byte program chunk plus 60 bytes before it, so none of the old 5000
  // bytes remain.
  ASSERT_EQ(file.size(), 2805u);
  pelm::synth::FxFileHeader header;
  const uint8_t* chunk = nullptr;
  ASSERT_TRUE(pelm::synth::ParseFxImage(file.data(), file.size(), true, nullptr, header, chunk));
  EXPECT_EQ(header.fxId, pelm::synth::kHalvoFileId);
  EXPECT_EQ(header.chunkSize, 2745u);
  // The name sits at byte 28, zero-terminated.
  EXPECT_EQ(file.substr(28, 5), std::string("Mine\0", 5));
  EXPECT_EQ(std::memcmp(chunk, &a.plugin->GetEditBuffer(), 2745), 0);
  for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
    EXPECT_EQ(entry.path(), fs::path(path));  // no temporary left behind

  // A path in a folder that does not exist fails and leaves the refresh list at one entry.
  a.plugin->Gappy().sounds[1].path = m_home + "/missing folder/Mine.fxp";
  EXPECT_FALSE(a.plugin->OverwriteProgramFile());
  EXPECT_EQ(a.plugin->Gappy().refreshed.size(), 1u);
}

}  // namespace
}  // namespace halvo::test
