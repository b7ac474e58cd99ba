/*
 * Reports only the fixed tempo; no time, position or playing state is set.
 */
#include "standalone/PluginHostAudioPlayHead.h"

namespace pelm::standalone {

juce::Optional<juce::AudioPlayHead::PositionInfo> PluginHostAudioPlayHead::getPosition() const {
  PositionInfo position;
  position.setBpm(kTempo);
  return position;
}

}  // namespace pelm::standalone
