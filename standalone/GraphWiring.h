#pragma once
// The standalone host's wiring by node position: 0 = MIDI input, 1 = audio
// output, 2 = the plug-in.

#include <juce_audio_processors/juce_audio_processors.h>

namespace pelm::standalone {

constexpr int kMidiInputNodeIndex = 0;
constexpr int kAudioOutputNodeIndex = 1;
constexpr int kPluginNodeIndex = 2;

// Plug-in output channels 0 and 1 to audio-output channels 0 and 1, the MIDI
// input's MIDI channel to the plug-in's. False when the graph holds no plug-in
// node or a connection is refused.
bool WirePluginByPosition(juce::AudioProcessorGraph& graph);

}  // namespace pelm::standalone
