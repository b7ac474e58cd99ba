// The host's audio road on a real JACK server (dummy back-end): JUCE's player
// runs the graph with the real Halvo.so from the JACK device callback, MIDI
// enters where a device's MIDI callback delivers it, and the test's own JACK
// client records the program's output ports.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <juce_audio_utils/juce_audio_utils.h>

#include "support/AudioMeasure.h"
#include "HostRig.h"
#include "JackRig.h"
#include "MessageWait.h"
#include "support/TestEnvironment.h"

namespace {

using halvo::test::HostRig;
using halvo::test::JackRecorder;
using halvo::test::JackServer;
using halvo::test::RunMessagesUntil;

constexpr size_t kRate = JackServer::kSampleRate;

struct ChangeCounter final : juce::ChangeListener {
  int count = 0;
  void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
};

double Now() { return juce::Time::getMillisecondCounterHiRes() * 0.001; }

bool AllFinite(const std::vector<float>& x) {
  return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
}

TEST(JackTest, HalvoPlaysANoteFromTheCollectorThroughJackAndSurvivesTheServerStopping) {
  ScopedEnvironment environment;
  environment.UseFoldersInside(environment.root / "common", environment.root / "documents");
  JackServer server;
  START_JACK_OR_SKIP(server);

  HostRig rig;
  std::string error;
  ASSERT_TRUE(rig.Load(HALVO_MODULE_PATH, kRate, JackServer::kPeriod, &error)) << error;
  juce::AudioDeviceManager devices;
  devices.setCurrentAudioDeviceType("JACK", true);
  ASSERT_EQ(devices.initialiseWithDefaultDevices(0, 2), juce::String());
  auto* device = devices.getCurrentAudioDevice();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->getCurrentBufferSizeSamples(), JackServer::kPeriod);
  EXPECT_EQ(device->getCurrentSampleRate(), static_cast<double>(kRate));

  juce::AudioProcessorPlayer player;
  player.setProcessor(rig.graph.get());
  devices.addAudioCallback(&player);
  {
    JackRecorder recorder(2, 15.0);
    ASSERT_TRUE(recorder.Open(&error)) << error;
    ASSERT_TRUE(recorder.Connect("Halvo:out_1", 0));
    ASSERT_TRUE(recorder.Connect("Halvo:out_2", 1));
    // JUCE's JACK device recounts its active outputs on every connection change, on the
    // message thread (an async update), so the wait runs the message loop, bounded by time.
    EXPECT_TRUE(RunMessagesUntil([&] { return device->getActiveOutputChannels().toInteger() == 0b11; },
                                 "the device to count both outputs connected"));
    EXPECT_EQ(device->getActiveOutputChannels().toInteger(), 0b11);
    // Each wait for audio allows 30 s beyond the audio's own length: a loaded machine runs
    // JACK's cycles late, not never.
    ASSERT_TRUE(recorder.WaitFrames(kRate / 10, 30.0)) << "no audio recorded";

    const size_t noteOnAt = recorder.frames();
    player.getMidiMessageCollector().addMessageToQueue(
        juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)).withTimeStamp(Now()));
    ASSERT_TRUE(recorder.WaitFrames(kRate, 31.0)) << "the held note was not recorded";
    const size_t noteOffAt = recorder.frames();
    player.getMidiMessageCollector().addMessageToQueue(juce::MidiMessage::noteOff(1, 60).withTimeStamp(Now()));
    ASSERT_TRUE(recorder.WaitFrames(6 * kRate, 36.0)) << "the release was not recorded";
    const size_t end = recorder.frames();

    for (int channel = 0; channel < 2; ++channel) {
      SCOPED_TRACE(channel);
      const auto held = recorder.Take(channel, noteOnAt, noteOffAt);
      const auto all = recorder.Take(channel, noteOnAt, end);
      EXPECT_TRUE(AllFinite(all));
      EXPECT_GT(halvo::test::Rms(held), 1e-3);
      EXPECT_LT(halvo::test::Rms(recorder.Take(channel, end - kRate / 2, end)), 1e-5);
    }
  }

  // The server goes away under the running device: the device manager says so.
  ChangeCounter changes;
  devices.addChangeListener(&changes);
  server.Stop();
  EXPECT_TRUE(RunMessagesUntil([&] { return changes.count > 0 && !device->isPlaying(); },
                               "the device to stop and the device manager to report it"));
  EXPECT_GT(changes.count, 0);
  EXPECT_FALSE(device->isPlaying());
  devices.removeChangeListener(&changes);
  devices.removeAudioCallback(&player);
  player.setProcessor(nullptr);
  devices.closeAudioDevice();
}

}  // namespace
