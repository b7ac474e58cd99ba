/*
 * Keeps one process-wide warning hook and builds the graph with its MIDI-input and audio-output
 * nodes. Further plug-ins are added through the format manager, which must outlive the graph.
 */
#include "standalone/PluginGraph.h"

#include <iostream>

#include "standalone/InternalPluginFormat.h"

namespace pelm::standalone {

namespace {

void ShowWarningBox(const juce::String& title, const juce::String& message) {
  juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, message);
}

// As a function-local static, the hook starts as the warning box and is shared by every graph.
PluginGraph::AlertHook& Alert() {
  static PluginGraph::AlertHook hook = ShowWarningBox;
  return hook;
}

}  // namespace

// An empty hook restores the warning box, so Alert() is never left empty.
void PluginGraph::SetAlertHook(AlertHook hook) { Alert() = hook ? std::move(hook) : ShowWarningBox; }

PluginGraph::PluginGraph(juce::AudioPluginFormatManager& formatManager) : m_formatManager(formatManager) {
  clear();
  // This temporary supplies only descriptions; creation goes through m_formatManager, which must
  // already hold the internal format.
  InternalPluginFormat internalFormat;
  addPluginNode(internalFormat.midiInDesc());
  addPluginNode(internalFormat.audioOutDesc());
  addChangeListener(this);
}

PluginGraph::~PluginGraph() {
  removeChangeListener(this);
  clear();
  m_ownedObjects.clear();
}

juce::AudioProcessorGraph::Node::Ptr PluginGraph::addPluginNode(const juce::PluginDescription& description) {
  juce::String error;
  auto instance = m_formatManager.createPluginInstance(description, getSampleRate(), getBlockSize(), error);
  if (instance == nullptr) {
    // A failure is printed, then shown through the hook; nothing is added.
    std::cerr << kCreateFailedTitle << ": " << error << std::endl;
    Alert()(kCreateFailedTitle, error);
    return nullptr;
  }
  instance->enableAllBuses();
  return addNode(std::move(instance));
}

}  // namespace pelm::standalone
