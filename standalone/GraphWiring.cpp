/*
 * Connects the plug-in node to the stereo output and the MIDI input by fixed node positions, and
 * reports whether every connection was accepted.
 */
#include "standalone/GraphWiring.h"

namespace pelm::standalone {

bool WirePluginByPosition(juce::AudioProcessorGraph& graph) {
  // Fewer than three nodes means there is no node at the plug-in's position, so nothing is
  // connected.
  if (graph.getNumNodes() <= kPluginNodeIndex)
    return false;
  using Connection = juce::AudioProcessorGraph::Connection;
  const auto midiIn = graph.getNode(kMidiInputNodeIndex)->nodeID;
  const auto audioOut = graph.getNode(kAudioOutputNodeIndex)->nodeID;
  const auto plugin = graph.getNode(kPluginNodeIndex)->nodeID;
  const int midi = juce::AudioProcessorGraph::midiChannelIndex;
  bool wired = graph.addConnection(Connection{{plugin, 0}, {audioOut, 0}});
  // The call sits left of &&, so it still runs after an earlier refusal.
  wired = graph.addConnection(Connection{{plugin, 1}, {audioOut, 1}}) && wired;
  wired = graph.addConnection(Connection{{midiIn, midi}, {plugin, midi}}) && wired;
  return wired;
}

}  // namespace pelm::standalone
