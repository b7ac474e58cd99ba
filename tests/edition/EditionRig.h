#pragma once
// Both editions' modules as installed (or as built, when no stage was set up),
// in a folder sandbox, and the effect-input edition's plug-in object linked
// into the test.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "plugin/Entry.h"
#include "plugin/HalvoPlugin.h"
#include "support/MiniHost.h"
#include "support/TestEnvironment.h"

namespace halvo::test {

namespace fs = std::filesystem;

enum class Edition { Instrument, EffectInput };

inline fs::path StageDir() {
  const char* stage = std::getenv("HALVO_INSTALL_STAGE");
  return stage && *stage ? fs::path(stage) : fs::path();
}

inline fs::path ModulePath(Edition edition) {
  const char* name = edition == Edition::Instrument ? "Halvo.so" : "HalvoFX.so";
  if (const fs::path stage = StageDir(); !stage.empty()) return stage / HALVO_INSTALLED_MODULE_DIR / name;
  return edition == Edition::Instrument ? HALVO_MODULE_PATH : HALVO_FX_MODULE_PATH;
}

// The common data folder holding the installed factory content.
inline fs::path InstalledCommonData() {
  if (const fs::path stage = StageDir(); !stage.empty()) return stage / HALVO_INSTALLED_DATA_DIR;
  return HALVO_BUILD_DATA_DIR;
}

inline std::vector<uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class EditionTest : public ::testing::Test {
 protected:
  void SetUp() override { environment.UseFoldersInside(common, documents); }

  // A module's plug-in, started, under a host with the given product string.
  std::unique_ptr<MiniHost> Load(Edition edition, const std::string& hostProduct = "MiniHost") {
    std::string error;
    auto host = MiniHost::Load(ModulePath(edition).string(), &error);
    EXPECT_TRUE(host) << error;
    if (!host) return host;
    host->productString = hostProduct;
    EXPECT_NE(host->Open(), nullptr);
    host->Start();
    return host;
  }

  // The effect-input edition's plug-in object linked into this test.
  std::unique_ptr<MiniHost> LinkedEffectInput(const std::string& hostProduct = "MiniHost") {
    auto host = std::make_unique<MiniHost>(&pelm::synth::halvo::CreateHalvoPlugin);
    host->productString = hostProduct;
    EXPECT_NE(host->Open(), nullptr);
    host->Start();
    return host;
  }
  static pelm::synth::halvo::HalvoPlugin& Object(MiniHost& host) {
    return *static_cast<pelm::synth::halvo::HalvoPlugin*>(static_cast<AudioEffect*>(host.effect()->object));
  }

  // Index of the host program with the given name; -1 when none.
  static VstInt32 ProgramNamed(MiniHost& host, const std::string& name) {
    for (VstInt32 i = 0; i < host.effect()->numPrograms; ++i)
      if (host.GetString(effGetProgramNameIndexed, i) == name) return i;
    return -1;
  }

  // Renders long enough for a program load's reload to finish.
  static void Settle(MiniHost& host, int blocks = 40) {
    std::vector<float> left, right;
    for (int i = 0; i < blocks; ++i) host.ProcessReplacing(host.blockSize, left, right);
  }

  ScopedEnvironment environment;
  const fs::path common = environment.root / "common";
  const fs::path documents = environment.root / "documents";
};

// A sine of the given amplitude on both channels, from sample `start` on.
inline void SineBlock(std::vector<float>& left, std::vector<float>& right, size_t frames, int64_t start, double hz,
                      float amplitude, double rate = 44100.0) {
  left.resize(frames);
  right.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(start + static_cast<int64_t>(i)) / rate;
    left[i] = right[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * t));
  }
}

}  // namespace halvo::test
