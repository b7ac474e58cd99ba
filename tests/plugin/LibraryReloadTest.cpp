// Library reloads that the plug-in's UI entries start: sounds are positions
// in the sorted list, so the current program and the bank's current program
// follow their files into the new list, a program whose file is gone names no
// sound, and the scan runs while the plug-in mutex is free.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PluginRig.h"
#include "StubFxUnit.h"
#include "library/SoundDatasource.h"

namespace halvo::test {
namespace {

using pelm::synth::SoundDatasource;

// A library whose every scan lists the next set of names; "N" stands for the
// file /lib/N.fxp, which the plug-in below reads as the init program.
class ScriptedLibrary : public SoundDatasource {
 public:
  static std::string PathOf(const std::string& name) { return "/lib/" + name + ".fxp"; }
  void Show(const std::vector<std::string>& names) {
    Content content = Make(names);
    SwapContent(content);
  }
  void ReloadWith(const SwapRunner& runSwap) override {
    if (duringScan) duringScan();
    Content content = Make(next);
    const ContentSwap swapIn = [&] {
      if (duringSwap) duringSwap();
      SwapContent(content);
    };
    if (runSwap)
      runSwap(swapIn);
    else
      swapIn();
  }

  std::vector<std::string> next;
  std::function<void()> duringScan, duringSwap;

 private:
  static Content Make(const std::vector<std::string>& names) {
    Content content;
    for (size_t i = 0; i < names.size(); ++i) {
      pelm::synth::SoundInfoRecord record;
      record.id = static_cast<uint32_t>(i);
      record.name = names[i];
      record.path = PathOf(names[i]);
      content.sounds.push_back(record);
      content.idLists[0].push_back(static_cast<int32_t>(i));
    }
    content.idLists[2].assign(128, -1);
    return content;
  }
};

class ReloadRecordingEditor : public AEffEditor, public pelm::synth::EditorPort {
 public:
  explicit ReloadRecordingEditor(AudioEffect* effect) : AEffEditor(effect) {}
  AEffEditor* GetVstEditor() override { return this; }
  void SetCurrentProgram(int32_t program, bool) override { programs.push_back(program); }
  void OnSoundLibraryReloaded() override { ++reloads; }
  std::vector<int32_t> programs;
  int reloads = 0;
};

class ScriptedHalvo : public HalvoPlugin {
 public:
  explicit ScriptedHalvo(audioMasterCallback master) : HalvoPlugin(master, std::make_unique<SpyDsp>()) {}
  ScriptedLibrary& Library() { return static_cast<ScriptedLibrary&>(*GetSoundDatasource()); }
  ReloadRecordingEditor& Editor() { return static_cast<ReloadRecordingEditor&>(*GetEditorPort()); }
  std::string CurrentName() {
    char text[64] = {};
    GetCurrentProgramName(text, sizeof text, true);
    return text;
  }

 protected:
  std::unique_ptr<pelm::synth::FxUnitPort> CreateFxUnit(int32_t) override {
    return std::make_unique<pelm::synth::StubFxUnit>();
  }
  std::unique_ptr<pelm::synth::SoundLibraryPort> CreateSoundDatasource() override {
    return std::make_unique<pelm::synth::DatasourceLibraryPort>(std::make_unique<ScriptedLibrary>());
  }
  pelm::synth::EditorPort* CreateEditor() override { return new ReloadRecordingEditor(this); }
  bool ReadProgramFile(const char*, std::vector<uint8_t>& chunk) override {
    const pelm::synth::ProgramRecord record = pelm::synth::InitProgramTemplate();
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    chunk.assign(bytes, bytes + sizeof record);
    return true;
  }
};

AEffect* ScriptedEntry(audioMasterCallback master) {
  if (master(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  return pelm::synth::halvo::FinishPluginCreation(new ScriptedHalvo(master));
}

class LibraryReloadTest : public SandboxedTest {
 protected:
  void SetUp() override {
    SandboxedTest::SetUp();
    host = std::make_unique<MiniHost>(&ScriptedEntry);
    AEffect* effect = host->Open();
    ASSERT_NE(effect, nullptr);
    plugin = static_cast<ScriptedHalvo*>(static_cast<AudioEffect*>(effect->object));
    host->Start();
    plugin->Library().Show({"B", "C", "D"});
  }
  void TearDown() override {
    host.reset();
    SandboxedTest::TearDown();
  }
  std::string CurrentPath() {
    pelm::synth::SoundInfoRecord record;
    return plugin->GetSoundDatasource()->GetSoundInfo(plugin->getProgram(), record) ? record.path : "";
  }

  std::unique_ptr<MiniHost> host;
  ScriptedHalvo* plugin = nullptr;
};

TEST_F(LibraryReloadTest, TheCurrentProgramFollowsItsFileAndAVanishedOneNamesNoSound) {
  const struct {
    const char* why;
    std::vector<std::string> next;
    const char* naming;  // null: keep the current sound
    int32_t program;
    const char* name;
  } rows[] = {
      {"a sound sorting first moves C along", {"A", "B", "C", "D"}, nullptr, 2, "C"},
      {"a sound before C gone", {"C", "D"}, nullptr, 0, "C"},
      {"C itself gone: no sound and no name", {"B", "D"}, nullptr, -1, ""},
      {"a file written from the edit buffer", {"A", "B", "C", "D"}, "A", 0, "A"},
      {"a bank replaced the program", {"A", "B", "C", "D"}, "", -1, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    plugin->Library().Show({"B", "C", "D"});
    plugin->SelectProgramLocked(1);
    ASSERT_EQ(plugin->getProgram(), 1);
    plugin->SetSynthParamLocked(3, 0.625f);  // an edit: the edit buffer stays as it is
    const std::vector<uint8_t> edited = host->GetChunk(true);
    plugin->Editor().programs.clear();
    plugin->Editor().reloads = 0;

    plugin->Library().next = row.next;
    if (row.naming)
      plugin->ReloadSoundLibraryNaming(row.naming[0] ? ScriptedLibrary::PathOf(row.naming) : "");
    else
      plugin->ReloadSoundLibrary();

    EXPECT_EQ(plugin->getProgram(), row.program);
    EXPECT_EQ(plugin->CurrentName(), row.name);
    EXPECT_EQ(plugin->IsFactoryProgram(), row.program < 0) << "no save without a sound";
    EXPECT_EQ(host->GetChunk(true), edited);
    EXPECT_EQ(plugin->Editor().programs, std::vector<int32_t>{row.program});
    EXPECT_EQ(plugin->Editor().reloads, 1);
    // The saved copy moved too: the sound now at C's old place is loaded, not taken as current.
    const int32_t old = 1;
    if (old < plugin->GetSoundCount() && old != row.program) {
      plugin->Editor().programs.clear();
      plugin->SelectProgramLocked(old);
      EXPECT_EQ(plugin->Editor().programs, std::vector<int32_t>{old});
      EXPECT_FALSE(plugin->IsCurrentSoundLost());
    }
  }
}

TEST_F(LibraryReloadTest, AProgramLeftNamelessByAReloadStaysSoUntilASoundIsChosen) {
  plugin->SelectProgramLocked(1);
  plugin->Library().next = {"B", "D"};
  plugin->ReloadSoundLibrary();
  ASSERT_EQ(plugin->getProgram(), -1);
  // Another reload does not make the edit buffer's title its name.
  plugin->Library().next = {"A", "B", "D"};
  plugin->ReloadSoundLibrary();
  EXPECT_EQ(plugin->getProgram(), -1);
  EXPECT_EQ(plugin->CurrentName(), "");
  plugin->SelectProgramLocked(2);
  EXPECT_EQ(CurrentPath(), ScriptedLibrary::PathOf("D"));
  EXPECT_EQ(plugin->CurrentName(), "D");
}

// The scan reads every program file: the audio thread must not wait on it.
// The swap, and the positions moved with it, happen under the mutex.
TEST_F(LibraryReloadTest, TheScanRunsWithTheMutexFreeAndTheSwapUnderIt) {
  const auto freeElsewhere = [&] {
    bool taken = false;
    std::thread other([&] {
      if (plugin->GetMutex().try_lock()) {
        taken = true;
        plugin->GetMutex().unlock();
      }
    });
    other.join();
    return taken;
  };
  bool freeDuringScan = false, freeDuringSwap = true;
  plugin->Library().duringScan = [&] { freeDuringScan = freeElsewhere(); };
  plugin->Library().duringSwap = [&] { freeDuringSwap = freeElsewhere(); };
  plugin->SelectProgramLocked(1);
  plugin->Library().next = {"A", "B", "C", "D"};
  plugin->ReloadSoundLibrary();
  EXPECT_TRUE(freeDuringScan);
  EXPECT_FALSE(freeDuringSwap);
  EXPECT_EQ(CurrentPath(), ScriptedLibrary::PathOf("C"));
}

}  // namespace
}  // namespace halvo::test
