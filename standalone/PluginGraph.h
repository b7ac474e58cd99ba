#pragma once
// The host's processor graph: node 0 brings in MIDI, node 1 sends audio to the
// output device, and plug-ins are added after them by description.

#include <functional>

#include <juce_audio_processors/juce_audio_processors.h>

namespace pelm::standalone {

class PluginGraph final : public juce::AudioProcessorGraph, public juce::ChangeListener {
 public:
  static constexpr const char* kCreateFailedTitle = "Couldn't create plugin";

  // Shows a warning to the user; tests replace it to see what would be shown.
  using AlertHook = std::function<void(const juce::String& title, const juce::String& message)>;
  static void SetAlertHook(AlertHook hook);

  // Adds the MIDI-input node, then the audio-output node.
  explicit PluginGraph(juce::AudioPluginFormatManager& formatManager);
  ~PluginGraph() override;

  // Creates the plug-in of `description` at the graph's current rate and block
  // size with all its buses enabled and adds it as a new node; on failure shows
  // the warning with the creation's error text and adds nothing.
  Node::Ptr addPluginNode(const juce::PluginDescription& description);

  void changeListenerCallback(juce::ChangeBroadcaster*) override {}

 private:
  juce::AudioPluginFormatManager& m_formatManager;
  // A list the program never fills; emptied with the graph.
  juce::OwnedArray<juce::PluginDescription> m_ownedObjects;
};

}  // namespace pelm::standalone
