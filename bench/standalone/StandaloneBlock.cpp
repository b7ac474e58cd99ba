// Cost of the standalone host's audio road: the player's device callback
// (player, graph, the host's own VST 2.4 instance and Halvo.so) for 128-frame
// blocks at 48 kHz with 8 held notes, against Halvo.so's processReplacing
// alone with the same notes, in the same run. Counters: both real-time
// factors, their ratio, and the frames from a note put into the player's MIDI
// collector to its first non-zero output sample.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <juce_audio_utils/juce_audio_utils.h>

#include "standalone/GraphWiring.h"
#include "standalone/InternalPluginFormat.h"
#include "standalone/PluginGraph.h"
#include "standalone/PluginHostAudioPlayHead.h"
#include "standalone/Vst2Plugin.h"
#include "standalone/Vst2PluginFormat.h"

namespace {

constexpr double kRate = 48000.0;
constexpr int kFrames = 128;
// Both roads hold these eight notes at velocity 100; the first one also serves as the note whose
// latency is measured.
constexpr int kNotes[8] = {48, 52, 55, 60, 64, 67, 72, 76};

using Clock = std::chrono::steady_clock;

// A device that never runs: it only tells the player its rate, block and channels.
class BenchDevice final : public juce::AudioIODevice {
 public:
  BenchDevice() : juce::AudioIODevice("bench", "bench") {}
  juce::StringArray getOutputChannelNames() override { return {"L", "R"}; }
  juce::StringArray getInputChannelNames() override { return {}; }
  juce::Array<double> getAvailableSampleRates() override { return {kRate}; }
  juce::Array<int> getAvailableBufferSizes() override { return {kFrames}; }
  int getDefaultBufferSize() override { return kFrames; }
  juce::String open(const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
  void close() override {}
  bool isOpen() override { return true; }
  void start(juce::AudioIODeviceCallback*) override {}
  void stop() override {}
  bool isPlaying() override { return true; }
  juce::String getLastError() override { return {}; }
  int getCurrentBufferSizeSamples() override { return kFrames; }
  double getCurrentSampleRate() override { return kRate; }
  int getCurrentBitDepth() override { return 32; }
  // Bit mask 3 is binary 11, channels 0 and 1: the two outputs named above, matching the two
  // buffers PlayerBlock passes.
  juce::BigInteger getActiveOutputChannels() const override { return 3; }
  juce::BigInteger getActiveInputChannels() const override { return 0; }
  int getOutputLatencyInSamples() override { return 0; }
  int getInputLatencyInSamples() override { return 0; }
};

// The plug-in alone, driven as a plain host drives it.
class DirectHost final : public pelm::standalone::Vst2Host {
 public:
  // Handed to the plug-in on audioMasterGetTime; Rig fills in rate, tempo 120 and the tempo-valid
  // flag before switching mains on.
  VstTimeInfo time{};
  VstIntPtr OnHostCallback(VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) override {
    switch (opcode) {
      case audioMasterVersion:
        return kVstVersion;
      case audioMasterGetTime:
        return reinterpret_cast<VstIntPtr>(&time);
      case audioMasterGetProductString:
      case audioMasterGetVendorString:
        std::strcpy(static_cast<char*>(ptr), "bench");
        return 1;
      // Every other request gets 0.
      default:
        return 0;
    }
  }
};

// Two roads to the same library side by side: the JUCE player driving the graph with its plug-in
// node, and a second instance opened directly. Both write into the same left and right buffers, so
// after a DirectBlock the buffers hold the direct road's output.
struct Rig {
  Rig() {
    // The folder name carries the process id, and the variables are set before either plug-in is
    // loaded, so both instances start from empty settings folders.
    const auto dir = std::filesystem::temp_directory_path() / ("halvo_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "home");
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "home" / ".config").c_str(), 1);
    setenv("HALVO_COMMON_DATA_DIR", (dir / "common").c_str(), 1);
    setenv("HALVO_DOCUMENTS_DIR", (dir / "documents").c_str(), 1);
    formats.addFormat(new pelm::standalone::Vst2PluginFormat());
    formats.addFormat(new pelm::standalone::InternalPluginFormat());
    graph = std::make_unique<pelm::standalone::PluginGraph>(formats);
    graph->setPlayHead(&playHead);
    juce::OwnedArray<juce::PluginDescription> found;
    pelm::standalone::Vst2PluginFormat().findAllTypesForFile(found, HALVO_MODULE_PATH);
    player.setProcessor(graph.get());
    player.audioDeviceAboutToStart(&device);  // prepares the graph: its output node takes 2 channels
    // ok needs a description found in the module, a node added from it, and the wiring to succeed;
    // the direct instance is checked next.
    ok = !found.isEmpty() && graph->addPluginNode(*found[0]) != nullptr &&
         pelm::standalone::WirePluginByPosition(*graph);

    std::string error;
    direct = pelm::standalone::Vst2Plugin::Open(HALVO_MODULE_PATH, directHost, &error);
    ok = ok && direct != nullptr;
    // On failure nothing is dispatched to the direct instance; the destructor tests it for null.
    if (!ok)
      return;
    directHost.time.sampleRate = kRate;
    directHost.time.tempo = 120.0;
    directHost.time.flags = kVstTempoValid;
    // Rate, then block size, then mains on, so the instance is resumed with the rate and block it
    // will be run at.
    direct->Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    direct->Dispatch(effSetBlockSize, 0, kFrames);
    direct->Dispatch(effMainsChanged, 0, 1);
  }
  // The player is stopped and detached from the graph before the members go, since the graph
  // member is destroyed after the player.
  ~Rig() {
    player.audioDeviceStopped();
    player.setProcessor(nullptr);
    if (direct != nullptr)
      direct->Dispatch(effMainsChanged, 0, 0);
  }

  void PlayerBlock() {
    float* outputs[] = {left.data(), right.data()};
    // No inputs, two outputs: the player takes whatever sits in its MIDI collector and renders the
    // graph into left and right.
    player.audioDeviceIOCallbackWithContext(nullptr, 0, outputs, 2, kFrames, {});
  }
  void DirectBlock() {
    float* outputs[] = {left.data(), right.data()};
    direct->effect()->processReplacing(direct->effect(), nullptr, outputs, kFrames);
  }
  // Seconds on the same high-resolution counter the collector stamps against; 1 ms reads as 0.001.
  static double Now() { return juce::Time::getMillisecondCounterHiRes() * 0.001; }

  // Frames from a note given to the collector to the first non-zero sample of the player's output.
  int NoteLatency(int note) {
    player.getMidiMessageCollector().addMessageToQueue(
        juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)).withTimeStamp(Now()));
    // Example: a first non-zero sample at index 5 of block 2 gives 2 * 128 + 5 = 261 frames. After
    // 400 blocks (51,200 frames, about 1.07 s at 48 kHz) it gives up with -1.
    for (int block = 0; block < 400; ++block) {
      PlayerBlock();
      for (int i = 0; i < kFrames; ++i)
        if (left[static_cast<size_t>(i)] != 0.0f || right[static_cast<size_t>(i)] != 0.0f)
          return block * kFrames + i;
    }
    return -1;
  }
  void HoldNotes() {
    for (int note : kNotes) {
      player.getMidiMessageCollector().addMessageToQueue(
          juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)).withTimeStamp(Now()));
      VstMidiEvent event{};
      event.type = kVstMidiType;
      event.byteSize = sizeof event;
      event.midiData[0] = static_cast<char>(0x90);
      event.midiData[1] = static_cast<char>(note);
      event.midiData[2] = 100;
      VstEvents list{1, 0, {reinterpret_cast<VstEvent*>(&event), nullptr}};
      // One event per effProcessEvents call, each through a list whose single entry points at the
      // event built above.
      direct->Dispatch(effProcessEvents, 0, 0, &list);
    }
    // One block on each road, so the queued notes are taken in before timing starts.
    PlayerBlock();
    DirectBlock();
  }

  // First member, so JUCE is initialised before every other member and shut down after them all.
  juce::ScopedJuceInitialiser_GUI juce;
  juce::AudioPluginFormatManager formats;
  pelm::standalone::PluginHostAudioPlayHead playHead;
  std::unique_ptr<pelm::standalone::PluginGraph> graph;
  juce::AudioProcessorPlayer player;
  BenchDevice device;
  DirectHost directHost;
  std::unique_ptr<pelm::standalone::Vst2Plugin> direct;
  std::vector<float> left = std::vector<float>(kFrames), right = std::vector<float>(kFrames);
  bool ok = false;
};

void BM_StandaloneBlock(benchmark::State& state) {
  Rig rig;
  if (!rig.ok) {
    state.SkipWithError("Halvo.so could not be loaded");
    return;
  }
  // Let the plug-in's resume and patch load settle, then measure the note latency.
  for (int i = 0; i < static_cast<int>(kRate) / kFrames; ++i)
    rig.PlayerBlock();
  // Measured before HoldNotes, so the eight held notes cannot already have made the output
  // non-zero.
  const int latency = rig.NoteLatency(kNotes[0]);
  rig.HoldNotes();

  double playerSeconds = 0.0;
  double directSeconds = 0.0;
  int64_t blocks = 0;
  // Each iteration times one player block, then one direct block, back to back on the steady
  // clock.
  for (auto _ : state) {
    const auto t0 = Clock::now();
    rig.PlayerBlock();
    const auto t1 = Clock::now();
    rig.DirectBlock();
    const auto t2 = Clock::now();
    playerSeconds += std::chrono::duration<double>(t1 - t0).count();
    directSeconds += std::chrono::duration<double>(t2 - t1).count();
    ++blocks;
    benchmark::DoNotOptimize(rig.left.data());
  }
  // Example: 375 blocks give 375 * 128 / 48000 = 1 s of audio.
  const double audioSeconds = static_cast<double>(blocks) * kFrames / kRate;
  state.counters["rtf_standalone"] = audioSeconds / playerSeconds;
  state.counters["rtf_plugin"] = audioSeconds / directSeconds;
  // Above 1 when the player road takes longer than the plug-in alone.
  state.counters["overhead_ratio"] = playerSeconds / directSeconds;
  // -1 when no sound came within 400 blocks.
  state.counters["note_to_sound_frames"] = latency;
}
BENCHMARK(BM_StandaloneBlock)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
