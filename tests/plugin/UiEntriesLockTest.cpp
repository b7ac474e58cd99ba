// The entries the editor calls on its UI thread change what the audio thread
// renders, so each takes the plug-in mutex: while another thread holds it, an
// entry waits, and it finishes its change once the mutex is free.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "PluginRig.h"
#include "platform/BufferedFile.h"
#include "plugin/PluginMutex.h"

namespace halvo::test {
namespace {

using pelm::synth::PluginLock;

// Each test gets a sandboxed home, a MiniHost opened on RigEntry, the TestHalvo behind its
// AEffect, and a started host.
class UiEntriesLockTest : public SandboxedTest {
 protected:
  void SetUp() override {
    SandboxedTest::SetUp();
    g_rigConfig.sounds = 8;  // sounds without files: a selection applies the edit buffer as it is
    host = std::make_unique<MiniHost>(&RigEntry);
    // A failed open ends SetUp here, and the test body then does not run.
    ASSERT_NE(host->Open(), nullptr);
    plugin = Plugin(host->effect());
    host->Start();
  }
  // Every file the tests write lies inside the sandboxed home m_home.
  std::string File(const char* name) { return m_home + "/" + name; }

  std::unique_ptr<MiniHost> host;
  TestHalvo* plugin = nullptr;
};

// One UI entry: name labels failures, run performs the entry, and done tells whether its change is
// visible in the plug-in.
struct Entry {
  const char* name;
  std::function<void(TestHalvo&)> run;
  std::function<bool(TestHalvo&)> done;
};

TEST_F(UiEntriesLockTest, EachEntryWaitsForThePluginMutexAndThenApplies) {
  // Files and images made from a changed state, then the state put back.
  const std::string program = File("edited.fxp");
  // The target state is built next: synth parameter 3 at 0.75, global 0 at 0.8 and controller 30
  // on parameter 7. It is then saved as a program file, a controller map, the global file, a
  // program chunk and a global image.
  const std::string map = File("edited.cmap");
  plugin->SetSynthParam(3, 0.75f, 0);
  plugin->SetGlobalParam(0, 0.8f);
  plugin->SetParamOfController(30, 7);
  ASSERT_TRUE(plugin->SaveFxFile(program.c_str(), true, -1, false));
  ASSERT_TRUE(plugin->SaveControllerMapFile(map.c_str(), false));
  ASSERT_TRUE(plugin->SaveGlobalFile());
  void* chunk = nullptr;
  const int32_t chunkSize = plugin->GetChunkData(&chunk, true, -1);
  // The chunk's bytes are copied into a vector the paste entry uses for the whole loop.
  const std::vector<uint8_t> programChunk(static_cast<uint8_t*>(chunk), static_cast<uint8_t*>(chunk) + chunkSize);
  const std::vector<uint8_t> globalImage = pelm::synth::BuildGlobalFile(plugin->GetGlobalBlock());
  // The state is put back, and cable 12-13 is added, so every done check below starts false. Jack
  // 12 has a cable for the disconnect entry, and only a copy of the edit buffer gives slot 4 a
  // cable whose jackA is 12.
  plugin->SetSynthParam(3, 0.0f, 0);
  plugin->SetGlobalParam(0, 0.5f);
  plugin->SetParamOfController(30, 255);
  plugin->ConnectCable(12, 13, 0, 0);

  // Exact float comparisons: these pass only when the stored value is the very 0.75 or 0.8 written
  // above.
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
         BufferedFile file;
         // If the file cannot be opened, nothing is read and the done check fails under this
         // entry's name.
         if (file.Open(program.c_str(), BufferedFile::kRead | BufferedFile::kBinary)) p.ReadFxFile(file, true, false);
       },
       synth3},
      {"ReadControllerMap",
       [&](TestHalvo& p) {
         BufferedFile file;
         if (file.Open(map.c_str(), BufferedFile::kRead | BufferedFile::kBinary)) p.ReadControllerMap(file, false);
       },
       [](TestHalvo& p) { return p.GetParamOfController(30) == 7; }},
      {"LoadGlobalFile", [](TestHalvo& p) { p.LoadGlobalFile(); }, tune},
      {"ApplyGlobalDataLocked",
       [&](TestHalvo& p) { p.ApplyGlobalDataLocked(globalImage.data(), globalImage.size()); }, tune},
      {"StoreProgramLocked", [](TestHalvo& p) { p.StoreProgramLocked(2); },
       [](TestHalvo& p) { return p.getProgram() == 2; }},
      {"CopyEditBufferToProgramLocked", [](TestHalvo& p) { p.CopyEditBufferToProgramLocked(4); },
       [](TestHalvo& p) { return p.GetProgramSlot(4).cables[0].jackA == 12; }},
      {"SelectProgramLocked", [](TestHalvo& p) { p.SelectProgramLocked(5); },
       [](TestHalvo& p) { return p.getProgram() == 5; }},
      {"SelectProgramAsSavedLocked", [](TestHalvo& p) { p.SelectProgramAsSavedLocked(6); },
       [](TestHalvo& p) { return p.getProgram() == 6; }},
      {"SetProgramNameLocked", [](TestHalvo& p) { p.SetProgramNameLocked("Renamed"); },
       [](TestHalvo& p) { return pelm::synth::FieldText(p.GetEditBuffer().name) == "Renamed"; }},
      {"SetProgramInfoNameLocked", [](TestHalvo& p) { p.SetProgramInfoNameLocked("Info"); },
       [](TestHalvo& p) { return p.GetProgramInfoName() == "Info"; }},
      {"SetProgramTypeLocked", [](TestHalvo& p) { p.SetProgramTypeLocked(7); },
       [](TestHalvo& p) { return p.GetProgramType() == 7; }},
      {"SetProgramTypeTextLocked", [](TestHalvo& p) { p.SetProgramTypeTextLocked("Bass"); },
       [](TestHalvo& p) { return p.GetProgramTypeText() == "Bass"; }},
  };

  void* saved = nullptr;
  // A bank snapshot of the reverted state is restored before every entry, so no entry's change
  // carries into the next.
  const int32_t bankSize = plugin->GetChunkData(&saved, false, -1);
  const std::vector<uint8_t> start(static_cast<uint8_t*>(saved), static_cast<uint8_t*>(saved) + bankSize);
  for (const Entry& entry : entries) {
    SCOPED_TRACE(entry.name);
    ASSERT_EQ(plugin->SetChunkData(start.data(), bankSize, false), 1);
    // The check must be false beforehand, or its passing afterwards would prove nothing.
    ASSERT_FALSE(entry.done(*plugin));
    std::atomic<bool> finished{false};
    std::thread ui;
    {
      // The test thread holds the plug-in mutex while the UI thread starts, acting as the audio
      // thread.
      PluginLock held(plugin->GetMutex());
      ui = std::thread([&] {
        entry.run(*plugin);
        finished = true;
      });
      // A 30 ms window: an entry that ignored the mutex would normally have finished by now.
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      EXPECT_FALSE(finished) << "ran without the plug-in mutex";
    }
    // Joined only after the scope has released the lock; joining while holding it would leave the
    // entry waiting forever.
    ui.join();
    // The entry's change must be visible once it has run with the mutex free.
    EXPECT_TRUE(entry.done(*plugin));
  }
}

}  // namespace
}  // namespace halvo::test

namespace halvo::test {
namespace {

// A selection on a UI thread reads the sound's file before it takes the
// plug-in mutex: a file that cannot be read yet (a named pipe no one writes)
// holds the selection, never the audio thread.
TEST_F(UiEntriesLockTest, ProgramSelectionReadsTheFileWithoutThePluginMutex) {
  const std::string saved = File("sound.fxp");
  // The file holds parameter 3 at 0.75, and the live value goes back to 0, so a selection that
  // read the file shows 0.75.
  plugin->SetSynthParam(3, 0.75f, 0);
  ASSERT_TRUE(plugin->SaveFxFile(saved.c_str(), true, -1, false));
  std::ifstream in(saved, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  plugin->SetSynthParam(3, 0.0f, 0);

  const std::string pipe = File("pipe.fxp");
  // Opening a FIFO for reading blocks until some process opens it for writing.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    const char* name;
    std::function<void(TestHalvo&, MiniHost&)> select;
    int32_t program;
  } roads[] = {
      {"host effSetProgram", [](TestHalvo&, MiniHost& h) { h.Dispatch(effSetProgram, 0, 1); }, 1},
      {"SelectProgramLocked", [](TestHalvo& p, MiniHost&) { p.SelectProgramLocked(2); }, 2},
      {"SelectProgramAsSavedLocked", [](TestHalvo& p, MiniHost&) { p.SelectProgramAsSavedLocked(3); }, 3},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    // The target sound's path becomes the FIFO, so the selection's file read blocks there.
    plugin->Library()->sounds[static_cast<size_t>(road.program)].path = pipe;
    std::atomic<bool> finished{false};
    std::thread ui([&] {
      road.select(*plugin, *host);
      finished = true;
    });
    // While the reader waits for the pipe, the mutex stays free: blocks render.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the reader is waiting by now
    bool rendered = false;
    // For up to 2 s, a free mutex proves the blocked read does not hold it; one 64-frame render
    // then follows.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!rendered && std::chrono::steady_clock::now() < until) {
      if (plugin->GetMutex().try_lock()) {
        // try_lock only probes the mutex; it is released before the host renders.
        plugin->GetMutex().unlock();
        std::vector<float> l, r;
        host->ProcessReplacing(64, l, r);
        rendered = true;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    EXPECT_TRUE(rendered) << "the plug-in mutex was held while the file was read";
    // The selection must still be waiting on the FIFO.
    EXPECT_FALSE(finished);
    {
      // Opening for writing wakes the reader; closing at the end of this scope gives it end of
      // file after the bytes.
      std::ofstream writer(pipe, std::ios::binary);  // opens once the reader waits
      writer.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ui.join();
    EXPECT_EQ(plugin->getProgram(), road.program);
    // The program chosen by this road and the value from the file show the selection finished.
    EXPECT_EQ(plugin->GetSynthParamValue(-1, 3), 0.75f);
    // The value is reset so the next road's check again starts from 0.
    plugin->SetSynthParam(3, 0.0f, 0);
  }
}

}  // namespace
}  // namespace halvo::test
