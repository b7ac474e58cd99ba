// The entries the editor calls on its UI thread change what the audio thread
// renders, so each takes the plug-in mutex: while another thread holds it, an
// entry waits, and it finishes its change once the mutex is free.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PluginRig.h"
#include "gui/QelFile.h"
#include "plugin/PluginMutex.h"

namespace halvo::test {
namespace {

using pelm::z4410::PluginLock;

class UiEntriesLockTest : public SandboxedTest {
 protected:
  void SetUp() override {
    SandboxedTest::SetUp();
    host = std::make_unique<MiniHost>(&RigEntry);
    ASSERT_NE(host->Open(), nullptr);
    plugin = Plugin(host->effect());
    host->Start();
  }
  std::string File(const char* name) { return m_home + "/" + name; }

  std::unique_ptr<MiniHost> host;
  TestHalvo* plugin = nullptr;
};

struct Entry {
  const char* name;
  std::function<void(TestHalvo&)> run;
  std::function<bool(TestHalvo&)> done;
};

TEST_F(UiEntriesLockTest, EachEntryWaitsForThePluginMutexAndThenApplies) {
  // Files and images made from a changed state, then the state put back.
  const std::string program = File("edited.fxp");
  const std::string map = File("edited.cmap");
  plugin->SetSynthParam(3, 0.75f, 0);
  plugin->SetGlobalParam(0, 0.8f);
  plugin->SetParamOfController(30, 7);
  ASSERT_TRUE(plugin->SaveFxFile(program.c_str(), true, -1, false));
  ASSERT_TRUE(plugin->SaveControllerMapFile(map.c_str(), false));
  ASSERT_TRUE(plugin->SaveGlobalFile());
  void* chunk = nullptr;
  const int32_t chunkSize = plugin->GetChunkData(&chunk, true, -1);
  const std::vector<uint8_t> programChunk(static_cast<uint8_t*>(chunk), static_cast<uint8_t*>(chunk) + chunkSize);
  const std::vector<uint8_t> globalImage = pelm::z4410::BuildGlobalFile(plugin->GetGlobalBlock());
  plugin->SetSynthParam(3, 0.0f, 0);
  plugin->SetGlobalParam(0, 0.5f);
  plugin->SetParamOfController(30, 255);
  plugin->ConnectCable(12, 13, 0, 0);

  const auto synth3 = [](TestHalvo& p) { return p.GetSynthParamValue(-1, 3) == 0.75f; };
  const auto tune = [](TestHalvo& p) { return p.GetGlobalParam(0) == 0.8f; };
  const Entry entries[] = {
      {"SetSynthParamLocked", [](TestHalvo& p) { p.SetSynthParamLocked(3, 0.75f); }, synth3},
      {"SetGlobalParamLocked", [](TestHalvo& p) { p.SetGlobalParamLocked(0, 0.8f); }, tune},
      {"AssignControllerLocked", [](TestHalvo& p) { p.AssignControllerLocked(9, 40); },
       [](TestHalvo& p) { return p.GetParamOfController(40) == 9; }},
      {"SetParamOfControllerLocked", [](TestHalvo& p) { p.SetParamOfControllerLocked(41, 10); },
       [](TestHalvo& p) { return p.GetParamOfController(41) == 10; }},
      {"ConnectCableLocked", [](TestHalvo& p) { p.ConnectCableLocked(4, 9, 0, 0); },
       [](TestHalvo& p) { return p.FindCableOfJack(4) >= 0; }},
      {"DisconnectJackLocked", [](TestHalvo& p) { p.DisconnectJackLocked(12, 0); },
       [](TestHalvo& p) { return p.FindCableOfJack(12) < 0; }},
      {"SetChunkDataLocked (paste)",
       [&](TestHalvo& p) { p.SetChunkDataLocked(programChunk.data(), chunkSize, true); }, synth3},
      {"LoadFxFileLocked", [&](TestHalvo& p) { p.LoadFxFileLocked(program.c_str(), true); }, synth3},
      {"ReadFxFile",
       [&](TestHalvo& p) {
         CQelFile file;
         if (file.Open(program.c_str(), CQelFile::kRead | CQelFile::kBinary)) p.ReadFxFile(file, true, false);
       },
       synth3},
      {"ReadControllerMap",
       [&](TestHalvo& p) {
         CQelFile file;
         if (file.Open(map.c_str(), CQelFile::kRead | CQelFile::kBinary)) p.ReadControllerMap(file, false);
       },
       [](TestHalvo& p) { return p.GetParamOfController(30) == 7; }},
      {"LoadGlobalFile", [](TestHalvo& p) { p.LoadGlobalFile(); }, tune},
      {"ApplyGlobalDataLocked",
       [&](TestHalvo& p) { p.ApplyGlobalDataLocked(globalImage.data(), globalImage.size()); }, tune},
  };

  void* saved = nullptr;
  const int32_t bankSize = plugin->GetChunkData(&saved, false, -1);
  const std::vector<uint8_t> start(static_cast<uint8_t*>(saved), static_cast<uint8_t*>(saved) + bankSize);
  for (const Entry& entry : entries) {
    SCOPED_TRACE(entry.name);
    ASSERT_EQ(plugin->SetChunkData(start.data(), bankSize, false), 1);
    ASSERT_FALSE(entry.done(*plugin));
    std::atomic<bool> finished{false};
    std::thread ui;
    {
      PluginLock held(plugin->GetMutex());
      ui = std::thread([&] {
        entry.run(*plugin);
        finished = true;
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      EXPECT_FALSE(finished) << "ran without the plug-in mutex";
    }
    ui.join();
    EXPECT_TRUE(entry.done(*plugin));
  }
}

}  // namespace
}  // namespace halvo::test
