#pragma once
// The host's VST 2.4 plug-in format, named as JUCE's own: a scan opens the
// library, reads its plug-in's description and closes it again; instances are
// Vst2PluginInstance.

#include <juce_audio_processors/juce_audio_processors.h>

namespace pelm::standalone {

class Vst2PluginFormat final : public juce::AudioPluginFormat {
 public:
  static constexpr const char* kFormatName = "VST";

  juce::String getName() const override { return kFormatName; }
  void findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>& results,
                           const juce::String& fileOrIdentifier) override;
  bool fileMightContainThisPluginType(const juce::String& fileOrIdentifier) override;
  juce::String getNameOfPluginFromIdentifier(const juce::String& fileOrIdentifier) override;
  bool pluginNeedsRescanning(const juce::PluginDescription&) override;
  bool doesPluginStillExist(const juce::PluginDescription&) override;
  bool canScanForPlugins() const override { return true; }
  bool isTrivialToScan() const override { return false; }
  juce::StringArray searchPathsForPlugins(const juce::FileSearchPath&, bool recursive,
                                          bool allowPluginsWhichRequireAsynchronousInstantiation) override;
  juce::FileSearchPath getDefaultLocationsToSearch() override;

  // Why the last file scanned gave no plug-in (naming the file); empty after a found one.
  const juce::String& LastScanFailure() const { return m_lastScanFailure; }

 private:
  void createPluginInstance(const juce::PluginDescription&, double initialSampleRate, int initialBufferSize,
                            PluginCreationCallback) override;
  bool requiresUnblockedMessageThreadDuringCreation(const juce::PluginDescription&) const override {
    return false;
  }

  juce::String m_lastScanFailure;
};

}  // namespace pelm::standalone
