// The whole plug-in raced from three threads, as a host and an open editor
// drive it: the audio thread renders blocks of varying size with MIDI (notes,
// controllers, NRPN cable patching, program changes that load program files)
// and host automation; the editor's UI thread loads program, bank,
// controller-map and global files, pastes, changes global settings,
// controller assignments, cables and synthesizer knobs, and turns the effect
// units' knobs and types; the editor's refresh tick takes the notices.
// Under ThreadSanitizer this is the race detector's workload; with the lock
// checks on, any entry that takes the plug-in mutex twice or out of order
// aborts.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../plugin/FxHostingUnitAccess.h"
#include "PluginStressRig.h"
#include "StressSupport.h"
#include "UnitSettling.h"
#include "platform/BufferedFile.h"
#include "plugin/PresetFiles.h"

namespace halvo::test {
namespace {

namespace fs = std::filesystem;

constexpr int kTypes[] = {0, 5, 12, 14, 16, 21};
constexpr int kGoodSounds = 4;    // sounds 0-3: valid program files
constexpr int kRefusedSound = 4;  // a truncated program file
constexpr int kMissingSound = 5;  // no file at all
constexpr int kJacks = 35;
constexpr int kAssignedCcFirst = 20;  // controllers 20-27 are mapped by the map files

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Prefix(const std::vector<uint8_t>& bytes, size_t count) {
  return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(count, bytes.size())));
}

// What the editor reads from disk: a file it can and one it must refuse.
struct FilePair {
  std::string good, bad;
};

class PluginStressTest : public SandboxedTest {
 protected:
  void SetUp() override {
    SandboxedTest::SetUp();
    g_stressLibrary = StressLibraryConfig{};
    for (int i = 0; i < kGoodSounds; ++i) g_stressLibrary.soundPaths.push_back(Path("sounds/sound" + std::to_string(i) + ".fxp"));
    g_stressLibrary.soundPaths.push_back(Path("sounds/refused.fxp"));
    g_stressLibrary.soundPaths.push_back(Path("sounds/missing.fxp"));
    g_stressLibrary.programChange.fill(-1);
    for (int program = 0; program <= kMissingSound; ++program) g_stressLibrary.programChange[program] = program;

    host = std::make_unique<MiniHost>(&StressEntry);
    host->timeInfo = VstTimeInfo{};
    host->timeInfo->tempo = 120.0;
    host->timeInfo->flags = kVstTempoValid;
    AEffect* effect = host->Open();
    ASSERT_NE(effect, nullptr);
    plugin = static_cast<StressHalvo*>(static_cast<AudioEffect*>(effect->object));
    host->Start();
  }
  void TearDown() override {
    host.reset();
    SandboxedTest::TearDown();
  }
  std::string Path(const std::string& name) const { return m_home + "/" + name; }

  void Render(int blocks, VstInt32 frames = 256) {
    for (int b = 0; b < blocks; ++b) host->ProcessReplacing(frames, left, right);
  }

  // Program files that differ in knobs, cables and the units' types; a bank
  // of slots taken from them; two controller maps; the global file; images
  // for pasting and for the global block; and a refused twin of each.
  void PrepareFiles() {
    fs::create_directories(Path("sounds"));
    fs::create_directories(Path("files"));
    for (int i = 0; i < kGoodSounds; ++i) {
      host->SetParameter(3, 0.2f * static_cast<float>(i + 1));
      host->SetParameter(10 + i, 0.9f - 0.1f * static_cast<float>(i));
      for (int unit = 0; unit < 2; ++unit) {
        plugin->Unit(unit).setParameterAutomated(15, static_cast<float>(kTypes[(i + unit * 3) % 6]) / 21.0f);
        plugin->Unit(unit).setParameterAutomated(0, i % 2 == 0 ? 0.0f : 1.0f);
      }
      plugin->ConnectCableLocked(i, 10 + i, 0, 0);
      Render(40);
      ASSERT_TRUE(plugin->SaveFxFile(g_stressLibrary.soundPaths[static_cast<size_t>(i)].c_str(), true, -1, false));
      ASSERT_TRUE(plugin->CopyEditBufferToProgram(i));
    }
    const std::vector<uint8_t> program = ReadAll(g_stressLibrary.soundPaths[0]);
    programImage = program;
    WriteAll(g_stressLibrary.soundPaths[kRefusedSound], Prefix(program, 60));
    programFile = {g_stressLibrary.soundPaths[1], g_stressLibrary.soundPaths[kRefusedSound]};

    bankFile = {Path("files/bank.fxb"), Path("files/refused.fxb")};
    ASSERT_TRUE(plugin->SaveFxFile(bankFile.good.c_str(), false, -1, false));
    bankImage = ReadAll(bankFile.good);
    std::vector<uint8_t> wrongMagic = bankImage;
    wrongMagic[0] ^= 0x20;
    WriteAll(bankFile.bad, wrongMagic);

    for (int map = 0; map < 2; ++map) {
      for (int cc = 0; cc < 8; ++cc)  // synthesizer knobs in one map, unit knobs in the other
        plugin->SetParamOfController(kAssignedCcFirst + cc, map == 0 ? 3 + cc : 96 + 32 + cc + 64 * (cc % 2));
      mapFiles[map] = Path("files/map" + std::to_string(map) + ".cmap");
      ASSERT_TRUE(plugin->SaveControllerMapFile(mapFiles[map].c_str(), false));
    }
    refusedMap = Path("files/refused.cmap");
    WriteAll(refusedMap, Prefix(ReadAll(mapFiles[0]), 7));

    plugin->SetGlobalParam(0, 0.55f);
    ASSERT_TRUE(plugin->SaveGlobalFile());
    globalImage = pelm::synth::BuildGlobalFile(plugin->GetGlobalBlock());
    refusedGlobalImage = Prefix(globalImage, 16);

    pasteChunk = host->GetChunk(true);
    refusedPasteChunk = Prefix(pasteChunk, pasteChunk.size() / 2);
  }

  // Every file above, applied once with nothing racing: the good ones apply,
  // the refused ones change nothing.
  void CheckFilesAlone() {
    const std::vector<uint8_t> bank = host->GetChunk(false);
    EXPECT_FALSE(plugin->LoadFxFileLocked(programFile.bad.c_str(), true));
    EXPECT_FALSE(plugin->LoadFxFileLocked(bankFile.bad.c_str(), false));
    EXPECT_FALSE(ReadMap(refusedMap));
    EXPECT_FALSE(plugin->ApplyGlobalDataLocked(refusedGlobalImage.data(), refusedGlobalImage.size()));
    EXPECT_EQ(plugin->SetChunkDataLocked(refusedPasteChunk.data(), static_cast<int32_t>(refusedPasteChunk.size()), true), 0);
    EXPECT_EQ(host->GetChunk(false), bank);

    EXPECT_TRUE(plugin->LoadFxFileLocked(programFile.good.c_str(), true));
    EXPECT_TRUE(plugin->LoadFxFileLocked(bankFile.good.c_str(), false));
    EXPECT_TRUE(ReadMap(mapFiles[1]));
    EXPECT_TRUE(plugin->LoadGlobalFile());
    EXPECT_TRUE(plugin->ApplyGlobalDataLocked(globalImage.data(), globalImage.size()));
    EXPECT_EQ(plugin->SetChunkDataLocked(pasteChunk.data(), static_cast<int32_t>(pasteChunk.size()), true), 1);
  }

  bool ReadFx(const std::string& path, bool isProgram) {
    BufferedFile file;
    return file.Open(path.c_str(), BufferedFile::kRead | BufferedFile::kBinary) && plugin->ReadFxFile(file, isProgram, false);
  }
  bool ReadMap(const std::string& path) {
    BufferedFile file;
    return file.Open(path.c_str(), BufferedFile::kRead | BufferedFile::kBinary) && plugin->ReadControllerMap(file, false);
  }

  std::unique_ptr<MiniHost> host;
  StressHalvo* plugin = nullptr;
  std::vector<float> left, right;

  FilePair programFile, bankFile;
  std::vector<uint8_t> programImage, bankImage;
  std::string mapFiles[2];
  std::string refusedMap;
  std::vector<uint8_t> globalImage, refusedGlobalImage;
  std::vector<uint8_t> pasteChunk, refusedPasteChunk;
};

// What the audio thread sends with one block: a few messages at offsets inside it.
std::vector<MidiMessage> BlockMidi(Sequence& sequence, VstInt32 frames, int& programChanges) {
  std::vector<MidiMessage> messages;
  const auto at = [&] { return static_cast<VstInt32>(sequence.Below(static_cast<uint32_t>(frames))); };
  const auto add = [&](uint8_t status, uint32_t a, uint32_t b) {
    messages.push_back({{status, static_cast<uint8_t>(a & 127), static_cast<uint8_t>(b & 127)}, at()});
  };
  const uint32_t count = sequence.Below(5);
  for (uint32_t m = 0; m < count; ++m) {
    switch (sequence.Below(12)) {
      case 0:
      case 1:
        add(0x90, 36 + sequence.Below(48), 1 + sequence.Below(127));
        break;
      case 2:
      case 3:
        add(0x80, 36 + sequence.Below(48), 64);
        break;
      case 4:  // the mod wheel and the fixed volume controller
        add(0xB0, sequence.OneIn(2) ? 1 : 7, sequence.Below(128));
        break;
      case 5:
      case 6:  // controllers the map files assign
        add(0xB0, kAssignedCcFirst + sequence.Below(8), sequence.Below(128));
        break;
      case 7:  // patch a cable: NRPN 4, jack a, then jack b (127 frees jack a)
        add(0xB0, 99, 4);
        add(0xB0, 98, sequence.Below(kJacks));
        add(0xB0, 6, sequence.OneIn(4) ? 127 : sequence.Below(kJacks));
        break;
      case 8:  // NRPN 5: disconnect jack a and jack b
        add(0xB0, 99, 5);
        add(0xB0, 98, sequence.Below(kJacks));
        add(0xB0, 6, sequence.Below(kJacks));
        break;
      case 9:
        add(0xE0, sequence.Below(128), sequence.Below(128));
        add(0xD0, sequence.Below(128), 0);
        break;
      case 10:
        add(0xB0, 64, sequence.OneIn(2) ? 127 : 0);
        break;
      default:
        if (sequence.OneIn(6)) {  // programs 6 and 7 have no sound in the list
          add(0xC0, sequence.Below(8), 0);
          ++programChanges;
        } else {
          add(0xB0, 123, 0);
        }
        break;
    }
  }
  return messages;
}

TEST_F(PluginStressTest, AudioMidiEditorEntriesAndTheRefreshTickKeepOneConsistentState) {
  PrepareFiles();
  if (HasFatalFailure()) return;
  CheckFilesAlone();
  plugin->Board().Take();
  host->ClearRecords();

  std::atomic<bool> stop{false};
  std::atomic<bool> finite{true};
  std::atomic<int64_t> blocks{0}, frames{0}, midiMessages{0}, programChanges{0}, takes{0};
  std::atomic<bool> noticesInRange{true};

  std::thread audio([&] {
    Sequence sequence(777u);
    std::vector<float> l, r;
    int changes = 0;
    while (!stop.load()) {
      const VstInt32 size = static_cast<VstInt32>(1 + sequence.Below(sequence.OneIn(8) ? 32 : 1024));
      const std::vector<MidiMessage> midi = BlockMidi(sequence, size, changes);
      if (!midi.empty()) host->SendMidi(midi);
      host->ProcessReplacing(size, l, r);
      for (size_t i = 0; i < l.size(); ++i)
        if (!std::isfinite(l[i]) || !std::isfinite(r[i])) finite.store(false);
      if (sequence.OneIn(4)) {  // host automation: synthesizer knobs and both units' own parameters
        const VstInt32 index = sequence.OneIn(2) ? static_cast<VstInt32>(sequence.Below(96))
                                                 : (sequence.OneIn(2) ? 96 : 160) + 32 + sequence.Below(8);
        host->SetParameter(index, sequence.Unit());
      }
      midiMessages.fetch_add(static_cast<int64_t>(midi.size()));
      frames.fetch_add(size);
      blocks.fetch_add(1);
    }
    programChanges.store(changes);
  });

  // The editor's refresh tick.
  std::thread tick([&] {
    pelm::synth::EditorNoticeBoard& board = plugin->Board();
    while (!stop.load()) {
      const pelm::synth::EditorNotices notices = board.Take();
      if (notices.programChanged && (notices.currentProgram < -1 || notices.currentProgram > kMissingSound))
        noticesInRange.store(false);
      if (notices.showParameter && (notices.shownParameter < -1 || notices.shownParameter >= 224))
        noticesInRange.store(false);
      takes.fetch_add(1);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  });

  Sequence sequence(4242u);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(StressSeconds());
  int64_t edits = 0, loads = 0, refusals = 0, goodRefused = 0, badAccepted = 0;
  const auto expectLoad = [&](bool good, bool applied) {
    ++loads;
    if (!good) ++refusals;
    if (good && !applied) ++goodRefused;
    if (!good && applied) ++badAccepted;
  };
  while (std::chrono::steady_clock::now() < deadline) {
    const bool good = !sequence.OneIn(6);
    switch (sequence.Below(24)) {
      case 0:
        expectLoad(good, plugin->LoadFxFileLocked((good ? programFile.good : programFile.bad).c_str(), true));
        break;
      case 1:
        expectLoad(good, ReadFx(good ? programFile.good : programFile.bad, true));
        break;
      case 2:
        if (sequence.OneIn(2))
          expectLoad(good, plugin->LoadFxFileLocked((good ? bankFile.good : bankFile.bad).c_str(), false));
        else
          expectLoad(good, ReadFx(good ? bankFile.good : bankFile.bad, false));
        break;
      case 3: {  // file images handed over by drag and drop
        const bool isProgram = sequence.OneIn(2);
        const std::vector<uint8_t>& image = isProgram ? programImage : bankImage;
        const size_t size = good ? image.size() : image.size() / 3;
        expectLoad(good, plugin->ReadFxData(image.data(), size, isProgram, false));
        break;
      }
      case 4:
        expectLoad(good, ReadMap(good ? mapFiles[sequence.Below(2)] : refusedMap));
        break;
      case 5:
        if (good)
          expectLoad(true, plugin->LoadGlobalFile());
        else
          expectLoad(false, plugin->ApplyGlobalDataLocked(refusedGlobalImage.data(), refusedGlobalImage.size()));
        break;
      case 6:
        expectLoad(true, plugin->ApplyGlobalDataLocked(globalImage.data(), globalImage.size()));
        break;
      case 7: {  // paste
        const std::vector<uint8_t>& chunk = good ? pasteChunk : refusedPasteChunk;
        expectLoad(good, plugin->SetChunkDataLocked(chunk.data(), static_cast<int32_t>(chunk.size()), true) == 1);
        break;
      }
      case 8:
        plugin->SetGlobalParamLocked(static_cast<int32_t>(sequence.Below(32)), sequence.Unit());
        break;
      case 9:
        plugin->AssignControllerLocked(static_cast<int32_t>(sequence.Below(224)),
                                       sequence.OneIn(5) ? 255 : static_cast<int32_t>(sequence.Below(96)));
        break;
      case 10:
        plugin->SetParamOfControllerLocked(static_cast<int32_t>(sequence.Below(96)),
                                           static_cast<int32_t>(sequence.Below(240)));
        break;
      case 11:
        if (sequence.OneIn(3))
          plugin->DisconnectJackLocked(static_cast<int32_t>(sequence.Below(kJacks)), 0);
        else
          plugin->ConnectCableLocked(static_cast<int32_t>(sequence.Below(kJacks)),
                                     static_cast<int32_t>(sequence.Below(kJacks)), 0, 0);
        break;
      case 12:
      case 13:
        plugin->SetSynthParamLocked(static_cast<int32_t>(sequence.Below(96)), sequence.Unit());
        break;
      case 14: {  // a unit's effect-type menu
        const int unit = static_cast<int>(sequence.Below(2));
        MarkEffectChosenByUser(plugin->UnitEffect(unit));
        plugin->Unit(unit).setParameterAutomated(15, static_cast<float>(kTypes[sequence.Below(6)]) / 21.0f);
        break;
      }
      case 16:  // the editor's program entries: store, rename and the information pop-up
        if (sequence.OneIn(2))
          plugin->StoreProgramLocked(static_cast<int32_t>(sequence.Below(kGoodSounds + 2)));
        else
          plugin->CopyEditBufferToProgramLocked(static_cast<int32_t>(sequence.Below(kGoodSounds + 2)));
        break;
      case 17:
        plugin->SetProgramNameLocked(sequence.OneIn(2) ? "Stress A" : "Stress B");
        plugin->SetProgramInfoNameLocked(sequence.OneIn(2) ? "Info" : "Other info");
        plugin->SetProgramTypeLocked(static_cast<int32_t>(sequence.Below(14)) - 1);
        plugin->SetProgramTypeTextLocked(sequence.OneIn(2) ? "Bass" : "Lead");
        break;
      case 18:  // the browser's selection: sounds with good, refused and missing files
        if (sequence.OneIn(2))
          plugin->SelectProgramLocked(static_cast<int32_t>(sequence.Below(kMissingSound + 2)));
        else
          plugin->SelectProgramAsSavedLocked(static_cast<int32_t>(sequence.Below(kMissingSound + 2)));
        break;
      case 15:  // a unit's ON/OFF switch
        plugin->Unit(static_cast<int>(sequence.Below(2))).setParameterAutomated(0, sequence.OneIn(3) ? 1.0f : 0.0f);
        break;
      default: {  // a unit knob gesture: the common gains and the type's own parameters
        AudioEffectX& unit = plugin->Unit(static_cast<int>(sequence.Below(2)));
        const VstInt32 index = static_cast<VstInt32>(sequence.OneIn(3) ? 1 + sequence.Below(3) : 32 + sequence.Below(32));
        unit.beginEdit(index);
        unit.setParameterAutomated(index, sequence.Unit());
        unit.endEdit(index);
        break;
      }
    }
    if (++edits % 1024 == 0) host->ClearRecords();
  }
  stop.store(true);
  audio.join();
  tick.join();

  std::printf("[ stress   ] %.1f s: %lld blocks (%lld frames), %lld MIDI messages (%lld program changes), "
              "%lld editor edits (%lld file loads, %lld meant to be refused), %lld refresh takes\n",
              StressSeconds(), static_cast<long long>(blocks.load()), static_cast<long long>(frames.load()),
              static_cast<long long>(midiMessages.load()), static_cast<long long>(programChanges.load()),
              static_cast<long long>(edits), static_cast<long long>(loads), static_cast<long long>(refusals),
              static_cast<long long>(takes.load()));
  EXPECT_TRUE(finite.load());
  EXPECT_TRUE(noticesInRange.load());
  EXPECT_GT(blocks.load(), 0);
  EXPECT_GT(programChanges.load(), 0);
  EXPECT_GT(refusals, 0);
  EXPECT_EQ(goodRefused, 0) << "a valid file was refused while the audio thread ran";
  EXPECT_EQ(badAccepted, 0) << "a refused file was applied";

  // Every parameter the host and the editor read is in range.
  for (VstInt32 index = 0; index < 224; ++index) {
    const float value = host->GetParameter(index);
    EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << "host parameter " << index << ": " << value;
  }
  for (int32_t index = 0; index < 32; ++index) {
    const float value = plugin->GetGlobalParam(index);
    EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << "global parameter " << index << ": " << value;
  }

  ExpectUnitsSettleOnTheirRecordedTypes(*plugin, [this](int blocks) { Render(blocks); });

  // The state after the race saves and restores whole, here and in a new instance.
  const std::vector<uint8_t> bank = host->GetChunk(false);
  ASSERT_EQ(bank.size(), static_cast<size_t>(HalvoPlugin::GetChunkSize(false)));
  EXPECT_EQ(host->SetChunk(bank, false), 1);
  EXPECT_EQ(host->GetChunk(false), bank);
  {
    MiniHost fresh(&StressEntry);
    ASSERT_NE(fresh.Open(), nullptr);
    fresh.Start();
    EXPECT_EQ(fresh.SetChunk(bank, false), 1);
    EXPECT_EQ(fresh.GetChunk(false), bank);
  }

  host->SendMidi({{{0x90, 60, 100}, 0}});
  Render(16);
  for (size_t i = 0; i < left.size(); ++i) ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i]));
  plugin->Board().Take();
}

}  // namespace
}  // namespace halvo::test
