/*
 * Exposes the three I/O descriptions so PluginGraph can add its MIDI-input and audio-output nodes
 * by description. The format is never scanned, and its file and scan queries are answered without
 * touching the disk. Instances come only from createPluginInstance.
 */
#pragma once
// The plug-in format of the graph's own I/O nodes: audio output, audio input
// and MIDI input, created by description.

#include <juce_audio_processors/juce_audio_processors.h>

namespace pelm::standalone {

class InternalPluginFormat final : public juce::AudioPluginFormat {
 public:
  // Passed to the creation callback when no description name matches.
  static constexpr const char* kInvalidNameError = "Invalid internal plugin name";

  InternalPluginFormat();

  // Built in the constructor and never changed afterwards.
  const juce::PluginDescription& audioOutDesc() const { return m_audioOutDesc; }
  const juce::PluginDescription& audioInDesc() const { return m_audioInDesc; }
  const juce::PluginDescription& midiInDesc() const { return m_midiInDesc; }

  juce::String getName() const override { return "Internal"; }
  // Claims every identifier, yet findAllTypesForFile adds nothing, so a scan through this format
  // yields no types.
  bool fileMightContainThisPluginType(const juce::String&) override { return true; }
  juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }
  bool canScanForPlugins() const override { return false; }
  bool isTrivialToScan() const override { return false; }
  void findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
  bool doesPluginStillExist(const juce::PluginDescription&) override { return true; }
  juce::String getNameOfPluginFromIdentifier(const juce::String& fileOrIdentifier) override {
    return fileOrIdentifier;
  }
  bool pluginNeedsRescanning(const juce::PluginDescription&) override { return false; }
  juce::StringArray searchPathsForPlugins(const juce::FileSearchPath&, bool, bool) override { return {}; }

 private:
  void createPluginInstance(const juce::PluginDescription&, double initialSampleRate, int initialBufferSize,
                            PluginCreationCallback) override;
  // Creation builds the processor directly and calls back before returning, so it needs no free
  // message thread.
  bool requiresUnblockedMessageThreadDuringCreation(const juce::PluginDescription&) const override {
    return false;
  }

  juce::PluginDescription m_audioOutDesc;
  juce::PluginDescription m_audioInDesc;
  juce::PluginDescription m_midiInDesc;
};

}  // namespace pelm::standalone
