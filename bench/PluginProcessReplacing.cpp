// Cost of the plug-in's audio road around the engine: processReplacing of the
// whole plug-in (lock, refresh bracket, tempo query, reload step, units
// bypassed) against the engine's ProcessReplacing alone, same notes. The
// benchmark's own time covers both calls of an iteration; the counters split it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/HalvoDsp.h"
#include "plugin/Entry.h"
#include "plugin/HalvoVst.h"

namespace {

constexpr float kRate = 44100.0f;
constexpr int kFrames = 256;
constexpr uint8_t kNotes[8] = {48, 52, 55, 60, 64, 67, 72, 76};

VstTimeInfo g_time{};

VstIntPtr Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
  switch (opcode) {
    case audioMasterVersion:
      return kVstVersion;
    case audioMasterGetTime:
      return reinterpret_cast<VstIntPtr>(&g_time);
    case audioMasterGetProductString:
      std::strcpy(static_cast<char*>(ptr), "bench");
      return 1;
    default:
      return 0;
  }
}

void SendNotes(AEffect* fx) {
  VstMidiEvent events[8] = {};
  struct {
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[8];
  } list{8, 0, {}};
  for (int i = 0; i < 8; ++i) {
    events[i].type = kVstMidiType;
    events[i].byteSize = sizeof(VstMidiEvent);
    events[i].midiData[0] = char(0x90);
    events[i].midiData[1] = char(kNotes[i]);
    events[i].midiData[2] = 100;
    list.events[i] = reinterpret_cast<VstEvent*>(&events[i]);
  }
  fx->dispatcher(fx, effProcessEvents, 0, 0, &list, 0.0f);
}

// The plug-in reads its settings folders at creation: give it empty ones of
// its own, so the figures do not depend on the user's files.
// Returns the folder, which the caller removes.
std::string UsePrivateFolders() {
  char pattern[] = "/tmp/halvo-bench-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (!made) return {};
  const std::string dir = made;
  setenv("HOME", dir.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
  setenv("HALVO_COMMON_DATA_DIR", (dir + "/common").c_str(), 1);
  setenv("HALVO_DOCUMENTS_DIR", (dir + "/documents").c_str(), 1);
  return dir;
}

void BM_PluginProcessReplacing(benchmark::State& state) {
  const std::string folders = UsePrivateFolders();
  g_time.tempo = 120.0;
  g_time.sampleRate = kRate;
  g_time.flags = kVstTempoValid;
  AEffect* fx = pelm::z4410::halvo::CreateHalvoPlugin(&Host);
  if (!fx) {
    state.SkipWithError("the plug-in could not be created");
    return;
  }
  fx->dispatcher(fx, effSetSampleRate, 0, 0, nullptr, kRate);
  fx->dispatcher(fx, effSetBlockSize, 0, kFrames, nullptr, 0.0f);
  fx->dispatcher(fx, effMainsChanged, 0, 1, nullptr, 0.0f);
  fx->setParameter(fx, 96, 1.0f);   // both effect units bypassed
  fx->setParameter(fx, 160, 1.0f);
  SendNotes(fx);

  std::vector<float> in(2 * kFrames, 0.0f), out(2 * kFrames, 0.0f);
  float* inputs[2] = {in.data(), in.data() + kFrames};
  float* outputs[2] = {out.data(), out.data() + kFrames};
  for (int i = 0; i < 200; ++i) fx->processReplacing(fx, inputs, outputs, kFrames);  // past the unit reset

  // The baseline is the plug-in's own engine called directly, so both see the
  // same parameters and notes; the two are timed block by block, interleaved.
  auto* engine = static_cast<pelm::z4410::halvo::CHalvoVst*>(static_cast<AudioEffect*>(fx->object))->GetEngine();
  using Clock = std::chrono::steady_clock;
  Clock::duration pluginTime{}, engineTime{};
  int64_t blocks = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    fx->processReplacing(fx, inputs, outputs, kFrames);
    auto middle = Clock::now();
    engine->ProcessReplacing(inputs, outputs, kFrames);
    engineTime += Clock::now() - middle;
    pluginTime += middle - start;
    benchmark::DoNotOptimize(out.data());
    ++blocks;
  }
  fx->dispatcher(fx, effClose, 0, 0, nullptr, 0.0f);
  std::error_code error;
  if (!folders.empty()) std::filesystem::remove_all(folders, error);

  const double audioSeconds = double(blocks) * kFrames / kRate;
  const double pluginSeconds = std::chrono::duration<double>(pluginTime).count();
  const double engineSeconds = std::chrono::duration<double>(engineTime).count();
  state.counters["realtime_factor"] = pluginSeconds > 0 ? audioSeconds / pluginSeconds : 0.0;
  state.counters["engine_realtime_factor"] = engineSeconds > 0 ? audioSeconds / engineSeconds : 0.0;
  state.counters["overhead_ratio"] = engineSeconds > 0 ? pluginSeconds / engineSeconds : 0.0;
}
BENCHMARK(BM_PluginProcessReplacing)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
