#pragma once
// A VST 2.4 plug-in as a JUCE plug-in instance, driven through the project's
// own interface declarations: set-up, resume and suspend, MIDI as one
// pre-allocated event block per call, processReplacing, the bank chunk as the
// state, and the host callback with the graph's play head as host time.

#include <memory>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "standalone/Vst2Plugin.h"

namespace pelm::standalone {

class Vst2PluginEditor;

class Vst2PluginInstance final : public juce::AudioPluginInstance {
 public:
  // Room of the event block handed to the plug-in per call; further events of
  // the same block are dropped, since the audio thread allocates nothing.
  static constexpr int kMaxMidiEvents = 1024;
  static constexpr int kMaxSysexEvents = 64;
  static constexpr double kDefaultSampleRate = 44100.0;
  static constexpr int kDefaultBlockSize = 512;

  // Opens the plug-in of the library at `path`; null with the reason in `error`.
  // `reason`, when given, receives why the library could not be opened (naming its path).
  static std::unique_ptr<Vst2PluginInstance> Create(const juce::String& path, juce::String& error,
                                                    juce::String* reason = nullptr);
  ~Vst2PluginInstance() override;

  const Vst2Description& description() const { return m_description; }
  AEffect* effect() const { return m_plugin->effect(); }
  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f) const {
    return m_plugin->Dispatch(opcode, index, value, ptr, opt);
  }
  // The host name a plug-in sees as vendor and product: the JUCE application's name.
  static juce::String HostName();

  // AudioPluginInstance
  void fillInPluginDescription(juce::PluginDescription&) const override;
  const juce::String getName() const override { return m_description.name; }
  void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
  void releaseResources() override;
  void reset() override;
  void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
  using juce::AudioPluginInstance::processBlock;
  bool isBusesLayoutSupported(const BusesLayout&) const override;
  double getTailLengthSeconds() const override { return 0.0; }
  bool acceptsMidi() const override { return true; }
  bool producesMidi() const override { return false; }
  juce::AudioProcessorEditor* createEditor() override;
  bool hasEditor() const override;
  int getNumPrograms() override { return juce::jmax(1, effect()->numPrograms); }
  int getCurrentProgram() override { return static_cast<int>(Dispatch(effGetProgram)); }
  void setCurrentProgram(int index) override { Dispatch(effSetProgram, 0, index); }
  const juce::String getProgramName(int index) override;
  void changeProgramName(int, const juce::String&) override {}
  void getStateInformation(juce::MemoryBlock&) override;
  void setStateInformation(const void* data, int sizeInBytes) override;

 private:
  class CallbackHost;

  Vst2PluginInstance(std::unique_ptr<CallbackHost> host, std::unique_ptr<Vst2Plugin> plugin,
                     const juce::String& path);
  static BusesProperties BusesOf(const AEffect& effect);
  void SetActive(bool active);
  void UpdateTimeInfo();
  // Fills the event block with the messages of [start, start + frames).
  void FillEvents(const juce::MidiBuffer& midi, int start, int frames);
  VstIntPtr OnHostCallback(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

  std::unique_ptr<CallbackHost> m_host;
  std::unique_ptr<Vst2Plugin> m_plugin;
  Vst2Description m_description;
  juce::String m_path;
  bool m_active = false;
  int m_maxBlock = 0;

  // Read by the plug-in through audioMasterGetTime on the audio thread, which
  // also fills it: no lock.
  VstTimeInfo m_time{};

  // Pre-allocated buffers of the audio thread.
  juce::AudioBuffer<float> m_inputs;
  juce::AudioBuffer<float> m_outputs;
  std::vector<float*> m_inputPointers;
  std::vector<float*> m_outputPointers;
  std::vector<VstMidiEvent> m_midiEvents;
  std::vector<VstMidiSysexEvent> m_sysexEvents;
  juce::HeapBlock<char> m_eventBlock;  // VstEvents with room for every pointer
  VstEvents* m_events = nullptr;
};

}  // namespace pelm::standalone
