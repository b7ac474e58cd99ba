// The host's own VST 2.4 instance seen from the probe library: what the
// host callback answers, and what the host calls in which order.

#include <gtest/gtest.h>

#include <algorithm>

#include "ProbeRig.h"
#include "support/TestEnvironment.h"
#include "standalone/PluginHostAudioPlayHead.h"
#include "standalone/Vst2PluginFormat.h"
#include "standalone/Vst2PluginInstance.h"

namespace {

using halvo::test::ProbeLibrary;
using pelm::standalone::Vst2PluginFormat;
using pelm::standalone::Vst2PluginInstance;

// Scans `path` with the host's own VST 2 format and instantiates the first description found at
// 44.1 kHz and 512 frames; an empty scan returns null with `error` set, so the caller's assertion
// can report why.
std::unique_ptr<juce::AudioPluginInstance> CreateThroughFormat(const juce::String& path, juce::String& error) {
  Vst2PluginFormat format;
  juce::OwnedArray<juce::PluginDescription> found;
  format.findAllTypesForFile(found, path);
  if (found.isEmpty()) {
    error = "the scan found nothing";
    return nullptr;
  }
  return format.createInstanceFromDescription(*found[0], 44100.0, 512, error);
}

std::vector<std::string> After(const std::vector<std::string>& lines, size_t from) {
  return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())), lines.end()};
}

TEST(ProbeInstanceTest, TheProbeSeesTheHostCallsAndAnswersItExpects) {
  ScopedEnvironment environment;
  // Removed so the probe sees none of these variables, whatever the calling environment holds.
  environment.Unset("HALVO_PROBE_ENTRY");
  environment.Unset("HALVO_PROBE_EDITOR");
  environment.Unset("HALVO_PROBE_TONE");
  const ProbeLibrary probe(HALVO_PROBE_PATH);

  juce::String error;
  auto instance = CreateThroughFormat(HALVO_PROBE_PATH, error);
  ASSERT_NE(instance, nullptr) << error;
  // The step table needs the raw AEffect, which only Vst2PluginInstance exposes; any other
  // instance type stops the test here.
  auto* vst2 = dynamic_cast<Vst2PluginInstance*>(instance.get());
  ASSERT_NE(vst2, nullptr);
  AEffect* effect = vst2->effect();
  pelm::standalone::PluginHostAudioPlayHead playHead;
  instance->setPlayHead(&playHead);

  const auto entry = probe.Log(effect);
  const juce::String name = Vst2PluginInstance::HostName();
  // Four events at offsets 0, 5, 5 and 127 of a 128-frame block, so both block edges and two
  // events sharing one offset are covered; "events 4" then checks that none was lost.
  auto midiBlock = [] {
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
    midi.addEvent(juce::MidiMessage::controllerEvent(2, 7, 99), 5);
    const juce::uint8 sysex[] = {0x7D, 0x01, 0x02, 0x03};
    midi.addEvent(juce::MidiMessage::createSysExMessage(sysex, sizeof sysex), 5);
    midi.addEvent(juce::MidiMessage::noteOff(1, 60), 127);
    return midi;
  };

  // Each step and the lines the probe writes for it, in order.
  struct Step {
    const char* name;
    std::function<void()> run;
    std::vector<std::string> lines;
  };
  juce::MemoryBlock state;
  // The first step runs nothing: with `seen` still 0, its expected lines are the ones logged while
  // the instance was being created.
  const std::vector<Step> steps = {
      {"entry", [] {},
       {"entry", "host 1 0 0 = 2400", "host 2 0 0 = 0", "host 33 0 0 = 1 \"" + name.toStdString() + "\"",
        "host 32 0 0 = 1 \"" + name.toStdString() + "\"", "host 37 0 0 \"sizeWindow\" = 1",
        "host 7 0 1024 = 0", "disp 0 0 0 0"}},
      {"prepareToPlay at 48 kHz and 128 frames", [&] { instance->prepareToPlay(48000.0, 128); },
       {"disp 10 0 0 48000", "disp 11 0 128 0", "disp 12 0 1 0"}},
      {"MIDI at 0, 5 and 127 with a system-exclusive message",
       [&] {
         // 128 frames to match the block size given to prepareToPlay, so offset 127 is the block's
         // last frame.
         juce::AudioBuffer<float> buffer(2, 128);
         auto midi = midiBlock();
         instance->processBlock(buffer, midi);
         // processBlock must hand the MIDI buffer back empty: none of the events passed in comes
         // back out.
         EXPECT_TRUE(midi.isEmpty());
       },
       {"events 4", "midi 0 90 3c 64 00", "midi 5 b1 07 63 00", "sysex 5 6 f07d010203f7", "midi 127 80 3c 00 00",
        "process 128"}},
      {"GetTime after processing", [&] { probe.CallHost(effect, audioMasterGetTime, 0, kVstTempoValid); },
       {"host 7 0 1024 = record time 1280 120 0 48000"}},
      {"reset while active", [&] { instance->reset(); }, {"disp 12 0 0 0", "disp 12 0 1 0"}},
      {"state out", [&] { instance->getStateInformation(state); }, {"disp 23 0 0 0"}},
      {"state back in", [&] { instance->setStateInformation(state.getData(), static_cast<int>(state.getSize())); },
       {"disp 24 0 64 0"}},
      {"release", [&] { instance->releaseResources(); }, {"disp 12 0 0 0"}},
  };
  // Number of log lines already matched, so each step is compared only with what its own call
  // added.
  size_t seen = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.run();
    const auto lines = probe.Log(effect);
    const auto fresh = After(lines, seen);
    seen = lines.size();
    // Lines of a step may carry trailing details (sums, hashes) after what the table fixes.
    std::string seenText;
    for (const auto& line : fresh)
      seenText += line + "\n";
    // A step may log more lines than its table row holds; only the first step.lines.size() new
    // lines are compared, each by prefix.
    ASSERT_GE(fresh.size(), step.lines.size()) << seenText;
    for (size_t i = 0; i < step.lines.size(); ++i)
      EXPECT_EQ(fresh[i].substr(0, step.lines[i].size()), step.lines[i]) << "line " << i << " of\n" << seenText;
  }
  // The block written by the "state out" step must be 64 bytes starting with "PRB1", and the probe
  // must have logged exactly one line starting "chunk 64".
  ASSERT_EQ(state.getSize(), 64u);
  EXPECT_EQ(std::string(static_cast<const char*>(state.getData()), 4), "PRB1");
  EXPECT_EQ(halvo::test::CountPrefix(probe.Log(effect), "chunk 64"), 1u);

  // Destroying the instance must lower the probe's own instance count by exactly one.
  const int before = probe.InstanceCount();
  instance.reset();
  EXPECT_EQ(probe.InstanceCount(), before - 1);  // effClose deleted the plug-in
}

}  // namespace
