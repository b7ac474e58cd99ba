#pragma once
// The play head of the standalone host: a fixed tempo and no transport.

#include <juce_audio_processors/juce_audio_processors.h>

namespace pelm::standalone {

class PluginHostAudioPlayHead final : public juce::AudioPlayHead {
 public:
  static constexpr double kTempo = 120.0;

  // 120 beats per minute; every other field as JUCE leaves it.
  juce::Optional<PositionInfo> getPosition() const override;
  bool canControlTransport() override { return false; }
  void transportPlay(bool) override {}
  void transportRecord(bool) override {}
  void transportRewind() override {}
};

}  // namespace pelm::standalone
