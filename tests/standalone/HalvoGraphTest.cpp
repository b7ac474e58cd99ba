// The real Halvo.so inside the host's graph, rendered block by block with no
// audio device.

#include <gtest/gtest.h>

#include <cmath>

#include "support/AudioMeasure.h"
#include "HostRig.h"
#include "support/TestEnvironment.h"

namespace {

using halvo::test::HostRig;

// The same rate and block size go to `Load`, to `prepareToPlay` and to `Render`.
constexpr double kRate = 48000.0;
constexpr int kBlock = 128;

struct Rendered {
  std::vector<float> left, right;
};

// Renders `seconds` through the graph, with `midi` given to the first block.
void Render(juce::AudioProcessorGraph& graph, double seconds, juce::MidiBuffer midi, Rendered& out) {
  juce::AudioBuffer<float> buffer(2, kBlock);
  // Truncates to whole blocks: 1.0 s gives 48000 / 128 = 375 blocks, and 6.0 s gives 2250 blocks,
  // or 288000 samples.
  const int blocks = static_cast<int>(seconds * kRate / kBlock);
  for (int b = 0; b < blocks; ++b) {
    // The graph works in place and has no audio inputs, so each block must start from silence.
    buffer.clear();
    graph.processBlock(buffer, midi);
    // Cleared after the first block so the note event is delivered once, not repeated in every
    // block.
    midi.clear();
    out.left.insert(out.left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + kBlock);
    out.right.insert(out.right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + kBlock);
  }
}

bool AllFinite(const std::vector<float>& x) {
  return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
}

TEST(HalvoGraphTest, ANoteSoundsOnBothChannelsAndItsTailEndsInSilence) {
  ScopedEnvironment environment;
  environment.UseFoldersInside(environment.root / "common", environment.root / "documents");
  HostRig rig;
  std::string error;
  ASSERT_TRUE(rig.Load(HALVO_MODULE_PATH, kRate, kBlock, &error)) << error;
  EXPECT_EQ(rig.plugin->getName(), "Halvo");
  // The rig already prepared the graph inside `Load`; preparing again resets it to the state
  // rendering starts from.
  rig.graph->prepareToPlay(kRate, kBlock);

  Rendered held, released;
  juce::MidiBuffer noteOn;
  noteOn.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
  Render(*rig.graph, 1.0, noteOn, held);
  juce::MidiBuffer noteOff;
  noteOff.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
  Render(*rig.graph, 6.0, noteOff, released);
  rig.graph->releaseResources();

  EXPECT_TRUE(AllFinite(held.left) && AllFinite(held.right) && AllFinite(released.left) &&
              AllFinite(released.right));
  EXPECT_GT(halvo::test::Rms(held.left), 1e-3);
  EXPECT_GT(halvo::test::Rms(held.right), 1e-3);
  // The last half second after the release tail is silent.
  const size_t tail = released.left.size() - static_cast<size_t>(kRate / 2);
  EXPECT_LT(halvo::test::Rms(released.left, tail), 1e-5);
  EXPECT_LT(halvo::test::Rms(released.right, tail), 1e-5);
}

}  // namespace
