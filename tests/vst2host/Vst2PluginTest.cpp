// Opening VST 2.4 libraries for the standalone host: what a usable library
// gives, and that every kind of broken library gives no plug-in, a reason and
// no crash.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TestEnvironment.h"
#include "standalone/Vst2Plugin.h"

namespace {

using pelm::standalone::Vst2Host;
using pelm::standalone::Vst2Plugin;
namespace fs = std::filesystem;

// Records every callback opcode in order and answers only the version and product-name queries;
// every other opcode gets 0.
struct RecordingHost final : Vst2Host {
  std::vector<VstInt32> opcodes;
  VstIntPtr OnHostCallback(VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) override {
    opcodes.push_back(opcode);
    if (opcode == audioMasterVersion)
      return kVstVersion;
    if (opcode == audioMasterGetProductString && ptr != nullptr) {
      // Copies the product name into the plug-in's buffer and answers 1.
      std::strcpy(static_cast<char*>(ptr), "Recording host");
      return 1;
    }
    return 0;
  }
  size_t Count(VstInt32 opcode) const { return static_cast<size_t>(std::count(opcodes.begin(), opcodes.end(), opcode)); }
};

class Vst2PluginTest : public ::testing::Test {
 protected:
  // Points home, settings, common data and documents into the test's temporary root before any
  // library is opened.
  void SetUp() override { environment.UseFoldersInside(environment.root / "common", environment.root / "documents"); }
  ScopedEnvironment environment;
};

TEST_F(Vst2PluginTest, HalvoOpensWithItsDescriptionAndCallsBackThroughItsHost) {
  RecordingHost host;
  std::string error;
  auto plugin = Vst2Plugin::Open(HALVO_MODULE_PATH, host, &error);
  ASSERT_NE(plugin, nullptr) << error;
  // The entry asked for the version before the AEffect existed.
  EXPECT_GE(host.Count(audioMasterVersion), 1u);
  // Open stores the host's address in resvd2.
  EXPECT_EQ(plugin->effect()->resvd2, reinterpret_cast<VstIntPtr>(&host));

  const auto d = plugin->Describe(HALVO_MODULE_PATH);
  EXPECT_EQ(d.name, "Halvo");
  EXPECT_EQ(d.vendor, "PELM");
  EXPECT_EQ(d.uniqueId, Vst2FourCC('Z', 'W', 'D', 'S'));
  EXPECT_EQ(d.numInputs, 0);
  EXPECT_EQ(d.numOutputs, 2);
  EXPECT_TRUE(d.IsSynth());
  EXPECT_TRUE(d.HasEditor());

  // Later callbacks reach the same host through the AEffect.
  host.opcodes.clear();
  // Prepares the plug-in the way a host does before processing: sample rate, block size, then
  // mains on.
  plugin->Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
  plugin->Dispatch(effSetBlockSize, 0, 128);
  plugin->Dispatch(effMainsChanged, 0, 1);
  std::vector<float> left(128), right(128);
  float* outputs[] = {left.data(), right.data()};
  // No inputs are passed, which matches numInputs 0; one 128-frame block is rendered into the two
  // output buffers.
  plugin->effect()->processReplacing(plugin->effect(), nullptr, outputs, 128);
  EXPECT_GE(host.Count(audioMasterGetTime), 1u);
  // Mains off ends processing before the plug-in is destroyed.
  plugin->Dispatch(effMainsChanged, 0, 0);
}

TEST_F(Vst2PluginTest, BrokenLibrariesGiveNoPluginAndAReason) {
  const fs::path dir = environment.root;
  const fs::path text = dir / "text.so";
  std::ofstream(text) << "not a library\n";
  const fs::path folder = dir / "folder.so";
  fs::create_directories(folder);
  const fs::path empty = dir / "empty.so";
  // A zero-byte file; the temporary stream closes it at once.
  std::ofstream{empty};

  const struct {
    const char* name;
    std::string path;
    const char* probeEntry = "";  // the probe library's failure mode
  } cases[] = {
      {"missing file", (dir / "missing.so").string()},
      {"folder in its place", folder.string()},
      {"empty file", empty.string()},
      {"text file", text.string()},
      {"library without an entry", HALVO_LIBRARY_WITHOUT_ENTRY},
      {"entry answers no plug-in", HALVO_PROBE_PATH, "null"},
      {"entry answers a foreign AEffect", HALVO_PROBE_PATH, "foreign-magic"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set on every pass, so a case with an empty mode also clears the previous case's value.
    environment.Set("HALVO_PROBE_ENTRY", c.probeEntry);
    RecordingHost host;
    std::string error;
    EXPECT_EQ(Vst2Plugin::Open(c.path, host, &error), nullptr);
    EXPECT_FALSE(error.empty());
    // Only a library whose entry ran may have asked its host anything.
    if (*c.probeEntry == '\0') {
      EXPECT_TRUE(host.opcodes.empty());
    }
  }
}

}  // namespace
