// The built module end to end through MiniHost, as a host sees it: creation,
// identity, every parameter's name and display, a chunk round trip between two
// instances, MIDI in and audio out.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/AudioMeasure.h"
#include "tests/support/MiniHost.h"
#include "tests/support/TestEnvironment.h"

namespace halvo::test {
namespace {

namespace fs = std::filesystem;

// The parameter count the module must report; the parameter loops below visit every index up to
// it.
constexpr VstInt32 kParams = 224;

// The installed layout when ctest staged one, else the build tree.
struct Layout {
  fs::path module;
  fs::path commonData;  // what HALVO_COMMON_DATA_DIR names for the factory content
};

// A set, non-empty HALVO_INSTALL_STAGE points the tests at the staged install's module and data
// folder; otherwise the build-tree paths compiled into the test are used.
Layout ModuleLayout() {
  if (const char* stage = std::getenv("HALVO_INSTALL_STAGE"); stage && *stage)
    return {fs::path(stage) / HALVO_INSTALLED_MODULE, fs::path(stage) / HALVO_INSTALLED_DATA_DIR};
  return {HALVO_MODULE_PATH, HALVO_BUILD_DATA_DIR};
}

class AbiSmokeTest : public ::testing::Test {
 protected:
  // Gives every test its own common and documents folders under the scoped environment's root.
  void SetUp() override { environment.UseFoldersInside(dir / "common", dir / "documents"); }
  // Loads the module, opens the effect and starts it. A failed load is recorded as a test failure
  // and returns null, so each caller asserts on the result before using it.
  std::unique_ptr<MiniHost> Started() {
    std::string error;
    auto host = MiniHost::Load(ModuleLayout().module.string(), &error);
    EXPECT_TRUE(host) << error;
    if (!host) return host;
    EXPECT_NE(host->Open(), nullptr);
    host->Start();
    return host;
  }
  ScopedEnvironment environment;
  const fs::path dir = environment.root;
};

TEST_F(AbiSmokeTest, CreationAndIdentity) {
  auto host = Started();
  ASSERT_TRUE(host && host->effect());
  const AEffect* fx = host->effect();
  // The VST 2 magic number that every AEffect carries.
  EXPECT_EQ(fx->magic, 0x56737450);
  EXPECT_EQ(fx->uniqueID, 0x5A574453);
  EXPECT_EQ(fx->numParams, kParams);
  EXPECT_EQ(fx->numOutputs, 2);
  EXPECT_NE(fx->flags & effFlagsIsSynth, 0);
  EXPECT_NE(fx->flags & effFlagsProgramChunks, 0);
  EXPECT_EQ(host->GetString(effGetEffectName), "Halvo");
  EXPECT_EQ(host->GetString(effGetVendorString), "PELM");
  // 2400 is the VST 2.4 interface version.
  EXPECT_EQ(host->Dispatch(effGetVstVersion), 2400);
  host->Stop();
  host->Close();
  // Close must leave the host holding no effect.
  EXPECT_EQ(host->effect(), nullptr);
}

// Hidden parameters answer an empty name; every name and display stays
// within the interface's buffers at every value.
TEST_F(AbiSmokeTest, EveryParameterAnswersABoundedNameAndDisplay) {
  auto host = Started();
  ASSERT_TRUE(host && host->effect());
  int named = 0;
  for (VstInt32 i = 0; i < kParams; ++i) {
    SCOPED_TRACE(i);
    const std::string name = host->GetString(effGetParamName, i);
    // Counts the parameters with a non-empty name; hidden ones answer an empty one.
    named += !name.empty();
    EXPECT_LE(name.size(), 24u);
    const float value = host->GetParameter(i);
    EXPECT_TRUE(std::isfinite(value) && value >= 0.0f && value <= 1.0f);
    for (float probe : {0.0f, 0.5f, 1.0f}) {
      host->SetParameter(i, probe);
      const std::string display = host->GetString(effGetParamDisplay, i);
      EXPECT_LT(display.size(), 64u);
    }
    // Puts back the value read before probing, so the probes leave the instance's parameters as
    // they found them.
    host->SetParameter(i, value);
  }
  // More than half of the 224 parameters, at least 113, must be named, and parameter 0 must be
  // among them.
  EXPECT_GT(named, kParams / 2);
  EXPECT_FALSE(host->GetString(effGetParamName, 0).empty());
}

TEST_F(AbiSmokeTest, ChunksRoundTripBetweenInstances) {
  auto a = Started();
  auto b = Started();
  ASSERT_TRUE(a && a->effect() && b && b->effect());
  a->SetParameter(3, 0.7f);
  a->SetParameter(97, 0.4f);
  // false asks for the whole bank's chunk; true, further down, asks for the current program's.
  const std::vector<uint8_t> bank = a->GetChunk(false);
  ASSERT_FALSE(bank.empty());
  EXPECT_EQ(b->SetChunk(bank, false), 1);
  // Reading b's bank back byte for byte, and every parameter matching a's, shows the chunk
  // restored the whole state rather than only being accepted.
  EXPECT_EQ(b->GetChunk(false), bank);
  for (VstInt32 i = 0; i < kParams; ++i) EXPECT_EQ(b->GetParameter(i), a->GetParameter(i)) << i;

  // Changed after the bank was copied, so the program chunk carries a value b does not have yet.
  a->SetParameter(10, 0.25f);
  const std::vector<uint8_t> program = a->GetChunk(true);
  EXPECT_EQ(b->SetChunk(program, true), 1);
  EXPECT_EQ(b->GetChunk(true), program);
}

TEST_F(AbiSmokeTest, ANoteSoundsAndStopsWithinTheBlocks) {
  auto host = Started();
  ASSERT_TRUE(host && host->effect());
  std::vector<float> left, right;
  host->ProcessReplacing(host->blockSize, left, right);
  // Before any note the output must be silent to within 1e-6 RMS.
  EXPECT_LT(Rms(left) + Rms(right), 1e-6);

  // Note-on on channel 1 for note 60 at velocity 100, at frame offset 0 of the next block.
  ASSERT_EQ(host->SendMidi({{{0x90, 60, 100}, 0}}), 1);
  double loud = 0.0;
  for (int block = 0; block < 40; ++block) {
    host->ProcessReplacing(host->blockSize, left, right);
    for (float v : left) ASSERT_TRUE(std::isfinite(v));
    loud = std::max(loud, Rms(left) + Rms(right));
  }
  EXPECT_GT(loud, 1e-3);

  // Note-off for the same note, then controller 123, all notes off.
  host->SendMidi({{{0x80, 60, 0}, 0}, {{0xB0, 123, 0}, 0}});
  // 800 blocks give the release time to fall below 1% of the loudest block heard.
  for (int block = 0; block < 800; ++block) host->ProcessReplacing(host->blockSize, left, right);
  EXPECT_LT(Rms(left) + Rms(right), loud * 0.01);
}

// With the common data folder at the installed factory content, both effect
// units open and read the start-up bank installed there, and the factory
// sounds are the plug-in's programs.
TEST_F(AbiSmokeTest, FindsTheInstalledFactoryContent) {
  const Layout layout = ModuleLayout();
  const fs::path product = layout.commonData / "PELM" / "Halvo";
  const fs::path bank = product / "Effects" / "Ostrel.fxb";
  ASSERT_TRUE(fs::is_regular_file(bank)) << bank;
  // An exact size, so a truncated or different bank fails here rather than in the module.
  EXPECT_EQ(fs::file_size(bank), 160u + 39520u);
  // Set before Started, so the module sees the installed data folder when it opens.
  setenv("HALVO_COMMON_DATA_DIR", layout.commonData.c_str(), 1);

  // Non-blocking, so the read loop below ends once the queued events are drained instead of
  // waiting for more.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // Closes between the reads keep the two units' events from merging.
  ASSERT_GE(inotify_add_watch(watch, bank.c_str(), IN_OPEN | IN_ACCESS | IN_CLOSE_NOWRITE), 0);
  auto host = Started();
  ASSERT_TRUE(host && host->effect());
  int opens = 0, reads = 0;
  alignas(inotify_event) char events[4096];
  // Each record is an inotify_event followed by len bytes of name, which the offset step skips to
  // reach the next record.
  for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      opens += (event->mask & IN_OPEN) != 0;
      reads += (event->mask & IN_ACCESS) != 0;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  close(watch);
  // At least two opens and two reads: one of each for every effect unit.
  EXPECT_GE(opens, 2);
  EXPECT_GE(reads, 2);

  std::set<std::string> sounds;
  for (const auto& entry : fs::recursive_directory_iterator(product / "Presets"))
    if (entry.path().extension() == ".fxp") sounds.insert(entry.path().stem().string());
  ASSERT_FALSE(sounds.empty());
  EXPECT_GT(host->effect()->numPrograms, 1);
  // The first program's name must be the stem of one of the installed .fxp files.
  EXPECT_TRUE(sounds.count(host->GetString(effGetProgramNameIndexed, 0)))
      << host->GetString(effGetProgramNameIndexed, 0);
}

TEST_F(AbiSmokeTest, InstallLinksTheModuleWhereTheBridgeLooks) {
  const char* stage = std::getenv("HALVO_INSTALL_STAGE");
  if (!stage || !*stage) GTEST_SKIP() << "runs on the staged install only";
  const fs::path link = fs::path(stage) / HALVO_INSTALLED_LIBDIR / "Common Files/PELM/Tessary/Halvo.so";
  ASSERT_TRUE(fs::is_symlink(link)) << link;
  // Relative, so a moved prefix keeps working.
  EXPECT_TRUE(fs::read_symlink(link).is_relative()) << fs::read_symlink(link);
  // The link must resolve to the same file the staged layout loads.
  EXPECT_TRUE(fs::equivalent(link, ModuleLayout().module));
}

}  // namespace
}  // namespace halvo::test
