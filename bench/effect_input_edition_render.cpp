// The effect-input edition against the instrument: both modules loaded in one
// process through their VST 2.4 entry, the same program with 32 voices
// sounding, 512-sample blocks at 44.1 kHz, a stereo input for the edition. The
// two are timed block by block, interleaved; the counters give both real-time
// factors and the edition's time over the instrument's.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "InterleavedTiming.h"
#include "support/MiniHost.h"

namespace {

using halvo::test::MidiMessage;
using halvo::test::MiniHost;

constexpr double kRate = 44100.0;
constexpr int kFrames = 512;
constexpr int kVoices = 32;

std::unique_ptr<MiniHost> Start(const char* path) {
  std::string error;
  auto host = MiniHost::Load(path, &error);
  if (!host || !host->Open()) return nullptr;
  host->sampleRate = kRate;
  host->blockSize = kFrames;
  host->Start();
  host->SetParameter(62, 1.0f);  // 32 poly voices
  host->SetParameter(96, 1.0f);  // both effect units bypassed: the voices are measured
  host->SetParameter(160, 1.0f);
  std::vector<MidiMessage> notes;
  for (int i = 0; i < kVoices; ++i) notes.push_back({{0x90, static_cast<uint8_t>(36 + i), 100}, 0});
  host->SendMidi(notes);
  return host;
}

void BM_EffectInputEditionRender(benchmark::State& state) {
  // Empty folders of its own, so the figures do not depend on the user's files.
  char pattern[] = "/tmp/halvo-bench-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (!made) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string folders = made;
  setenv("HOME", folders.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folders + "/config").c_str(), 1);
  setenv("HALVO_COMMON_DATA_DIR", (folders + "/common").c_str(), 1);
  setenv("HALVO_DOCUMENTS_DIR", (folders + "/documents").c_str(), 1);

  auto synth = Start(HALVO_MODULE_PATH);
  auto fx = Start(HALVO_FX_MODULE_PATH);
  if (!synth || !fx) {
    state.SkipWithError("a module could not be loaded");
    return;
  }
  std::vector<float> inLeft(kFrames), inRight(kFrames), silence, left, right;
  for (int i = 0; i < kFrames; ++i) {
    inLeft[i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 440.0 * i / kRate));
    inRight[i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 660.0 * i / kRate));
  }
  for (int i = 0; i < 100; ++i) {  // past the reload and the voices' attack
    synth->ProcessReplacing(kFrames, silence, silence, left, right);
    fx->ProcessReplacing(kFrames, inLeft, inRight, left, right);
  }

  TimeInterleaved(
      state, kFrames, kRate, {"fx_realtime_factor", "synth_realtime_factor", "fx_over_synth"},
      [&] { fx->ProcessReplacing(kFrames, inLeft, inRight, left, right); },
      [&] {
        synth->ProcessReplacing(kFrames, silence, silence, left, right);
        benchmark::DoNotOptimize(left.data());
      });
  synth.reset();
  fx.reset();
  std::error_code error;
  std::filesystem::remove_all(folders, error);
}
BENCHMARK(BM_EffectInputEditionRender)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
