// The plug-in through its VST 2.4 interface.
//
// BM_PluginProcessReplacing: cost of the audio road around the engine:
// processReplacing of the whole plug-in (lock, refresh bracket, tempo query,
// reload step, units bypassed) against the engine's ProcessReplacing alone,
// same notes. The benchmark's own time covers both calls of an iteration; the
// counters split it.
//
// BM_PluginPoly32: the start-up sound switched to Poly with 32 voices through
// the program chunk, as a host loads a program, with 0, 1, 8 or 32 notes held.
// With HALVO_BENCH_BASELINE naming another VST 2.4 plug-in module (for example
// a synthesizer of another project, installed by hand), that plug-in gets the
// same notes in the same process and the two are timed block by block,
// alternately; "ratio" is Halvo's real-time factor over the baseline's.
//
// BM_PluginGetParameter: all 224 host parameters read through the interface,
// as a host's report of parameter values does on its processing thread.
// BM_PluginSetParameter: one automatable parameter set through the interface
// (the plug-in mutex taken and released, one setter), as host automation does.

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/VoiceEngine.h"
#include "plugin/Entry.h"
#include "plugin/HalvoPlugin.h"
#include "plugin/StateRecords.h"
#include "plugin/SynthParamTable.h"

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

// Note-ons for the given notes, velocity 100, all at the start of the next block.
void SendNotes(AEffect* fx, const uint8_t* notes, int count) {
  constexpr int kMax = 32;
  VstMidiEvent events[kMax] = {};
  struct {
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[kMax];
  } list{count, 0, {}};
  for (int i = 0; i < count && i < kMax; ++i) {
    events[i].type = kVstMidiType;
    events[i].byteSize = sizeof(VstMidiEvent);
    events[i].midiData[0] = char(0x90);
    events[i].midiData[1] = char(notes[i]);
    events[i].midiData[2] = 100;
    list.events[i] = reinterpret_cast<VstEvent*>(&events[i]);
  }
  fx->dispatcher(fx, effProcessEvents, 0, 0, &list, 0.0f);
}

void SendNotes(AEffect* fx) { SendNotes(fx, kNotes, 8); }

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

void StartPlugin(AEffect* fx) {
  fx->dispatcher(fx, effOpen, 0, 0, nullptr, 0.0f);
  fx->dispatcher(fx, effSetSampleRate, 0, 0, nullptr, kRate);
  fx->dispatcher(fx, effSetBlockSize, 0, kFrames, nullptr, 0.0f);
  fx->dispatcher(fx, effMainsChanged, 0, 1, nullptr, 0.0f);
}

// Halvo at 120 bpm, started, both effect units bypassed; nullptr (and the
// benchmark marked as failed) if it cannot be created.
AEffect* CreateStartedHalvo(benchmark::State& state) {
  g_time.tempo = 120.0;
  g_time.sampleRate = kRate;
  g_time.flags = kVstTempoValid;
  AEffect* fx = pelm::synth::halvo::CreateHalvoPlugin(&Host);
  if (!fx) {
    state.SkipWithError("the plug-in could not be created");
    return nullptr;
  }
  StartPlugin(fx);
  fx->setParameter(fx, 96, 1.0f);
  fx->setParameter(fx, 160, 1.0f);
  return fx;
}

void BM_PluginProcessReplacing(benchmark::State& state) {
  const std::string folders = UsePrivateFolders();
  AEffect* fx = CreateStartedHalvo(state);
  if (!fx) return;
  SendNotes(fx);

  std::vector<float> in(2 * kFrames, 0.0f), out(2 * kFrames, 0.0f);
  float* inputs[2] = {in.data(), in.data() + kFrames};
  float* outputs[2] = {out.data(), out.data() + kFrames};
  for (int i = 0; i < 200; ++i) fx->processReplacing(fx, inputs, outputs, kFrames);  // past the unit reset

  // The baseline is the plug-in's own engine called directly, so both see the
  // same parameters and notes; the two are timed block by block, interleaved.
  auto* engine = static_cast<pelm::synth::halvo::HalvoPlugin*>(static_cast<AudioEffect*>(fx->object))->GetEngine();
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

void BM_PluginGetParameter(benchmark::State& state) {
  const std::string folders = UsePrivateFolders();
  AEffect* fx = CreateStartedHalvo(state);
  if (!fx) return;
  for (auto _ : state) {
    float sum = 0.0f;
    for (VstInt32 i = 0; i < fx->numParams; ++i) sum += fx->getParameter(fx, i);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["per_parameter_ns"] =
      benchmark::Counter(double(state.iterations()) * fx->numParams,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  fx->dispatcher(fx, effClose, 0, 0, nullptr, 0.0f);
  std::error_code error;
  if (!folders.empty()) std::filesystem::remove_all(folders, error);
}
BENCHMARK(BM_PluginGetParameter)->Unit(benchmark::kNanosecond);

void BM_PluginSetParameter(benchmark::State& state) {
  const std::string folders = UsePrivateFolders();
  AEffect* fx = CreateStartedHalvo(state);
  if (!fx) return;
  int64_t n = 0;
  for (auto _ : state) fx->setParameter(fx, 8, (n++ & 1) ? 0.25f : 0.75f);  // VCO 1 level
  fx->dispatcher(fx, effClose, 0, 0, nullptr, 0.0f);
  std::error_code error;
  if (!folders.empty()) std::filesystem::remove_all(folders, error);
}
BENCHMARK(BM_PluginSetParameter)->Unit(benchmark::kNanosecond);

// The program record field a synthesizer parameter of the engine is stored in.
int FieldOfEngineParam(int engineId) {
  for (const auto& row : pelm::synth::SynthParamTable)
    if (row.engineId == engineId && row.field != pelm::synth::kNoField) return row.field;
  return -1;
}

// Loads the current program back through the program chunk with Poly mode and 32 voices.
bool LoadPoly32Program(AEffect* fx) {
  using pelm::synth::ProgramRecord;
  void* data = nullptr;
  const VstIntPtr size = fx->dispatcher(fx, effGetChunk, 1, 0, &data, 0.0f);
  if (size != static_cast<VstIntPtr>(sizeof(ProgramRecord)) || data == nullptr) return false;
  ProgramRecord record;
  std::memcpy(&record, data, sizeof record);
  const int modeField = FieldOfEngineParam(pelm::synth::kParamVoiceMode);
  const int voicesField = FieldOfEngineParam(pelm::synth::kParamPolyVoices);
  if (modeField < 0 || voicesField < 0) return false;
  record.fields[modeField] = 1.0f;
  record.fields[voicesField] = 1.0f;
  return fx->dispatcher(fx, effSetChunk, 1, sizeof record, &record, 0.0f) != 0;
}

// Another plug-in module, for comparison in the same process.
struct Baseline {
  void* module = nullptr;
  AEffect* fx = nullptr;

  bool Open(const char* path) {
    module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module) return false;
    using Main = AEffect* (*)(audioMasterCallback);
    auto main = reinterpret_cast<Main>(dlsym(module, "VSTPluginMain"));
    if (!main) main = reinterpret_cast<Main>(dlsym(module, "main"));
    fx = main ? main(&Host) : nullptr;
    return fx != nullptr && fx->magic == kEffectMagic;
  }
  ~Baseline() {
    if (fx) fx->dispatcher(fx, effClose, 0, 0, nullptr, 0.0f);
    if (module) dlclose(module);
  }
};

// Arg: notes held.
void BM_PluginPoly32(benchmark::State& state) {
  const std::string folders = UsePrivateFolders();
  AEffect* fx = CreateStartedHalvo(state);
  if (!fx) return;
  auto* engine = static_cast<pelm::synth::halvo::HalvoPlugin*>(static_cast<AudioEffect*>(fx->object))->GetEngine();
  const bool loaded = LoadPoly32Program(fx);

  Baseline baseline;
  const char* baselinePath = std::getenv("HALVO_BENCH_BASELINE");
  const bool withBaseline = baselinePath != nullptr && *baselinePath != '\0';
  if (withBaseline) {
    // Its settings folder, under the private home.
    std::error_code made;
    std::filesystem::create_directories(folders + "/.local/share", made);
    if (baseline.Open(baselinePath)) StartPlugin(baseline.fx);
  }

  const int notes = static_cast<int>(state.range(0));
  uint8_t keys[32];
  for (int n = 0; n < 32; ++n) keys[n] = static_cast<uint8_t>(36 + n * 7 % 48);
  std::vector<float> in(2 * kFrames, 0.0f), out(2 * kFrames, 0.0f);
  float* inputs[2] = {in.data(), in.data() + kFrames};
  float* outputs[2] = {out.data(), out.data() + kFrames};
  // Past the unit reset and the program reload, then the notes and a settling second.
  for (int i = 0; i < 20; ++i) fx->processReplacing(fx, inputs, outputs, kFrames);
  SendNotes(fx, keys, notes);
  if (baseline.fx) SendNotes(baseline.fx, keys, notes);
  for (int i = 0; i < static_cast<int>(kRate) / kFrames; ++i) {
    fx->processReplacing(fx, inputs, outputs, kFrames);
    if (baseline.fx) baseline.fx->processReplacing(baseline.fx, inputs, outputs, kFrames);
  }
  const bool poly32 = loaded && engine->Layout().totalLanes == 32;

  using Clock = std::chrono::steady_clock;
  Clock::duration halvoTime{}, baselineTime{};
  int64_t blocks = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    fx->processReplacing(fx, inputs, outputs, kFrames);
    const auto middle = Clock::now();
    halvoTime += middle - start;
    if (baseline.fx) {
      baseline.fx->processReplacing(baseline.fx, inputs, outputs, kFrames);
      baselineTime += Clock::now() - middle;
    }
    benchmark::DoNotOptimize(out.data());
    ++blocks;
  }
  fx->dispatcher(fx, effClose, 0, 0, nullptr, 0.0f);
  std::error_code error;
  if (!folders.empty()) std::filesystem::remove_all(folders, error);
  if (!poly32) {
    state.SkipWithError("the program chunk did not give 32 Poly voices");
    return;
  }
  if (withBaseline && !baseline.fx) {
    state.SkipWithError("HALVO_BENCH_BASELINE is not a VST 2.4 plug-in module");
    return;
  }

  const double audioSeconds = double(blocks) * kFrames / kRate;
  const double halvoSeconds = std::chrono::duration<double>(halvoTime).count();
  const double baselineSeconds = std::chrono::duration<double>(baselineTime).count();
  state.counters["realtime_factor"] = halvoSeconds > 0 ? audioSeconds / halvoSeconds : 0.0;
  if (baseline.fx) {
    state.counters["baseline_realtime_factor"] = baselineSeconds > 0 ? audioSeconds / baselineSeconds : 0.0;
    state.counters["ratio"] = halvoSeconds > 0 ? baselineSeconds / halvoSeconds : 0.0;
  }
}
BENCHMARK(BM_PluginPoly32)->ArgName("notes")->Arg(0)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
