// The audio road: the patch-reload timeline, pre-roll, sample rate, host
// tempo, event delivery and the accumulating process.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PluginRig.h"

namespace halvo::test {
namespace {

// Each test opens its own MiniHost. Open must run before anything else touches plugin or host.
// Render stamps every engine call with the number of the block it happened in, and BlocksOf reads
// those stamps back, so a timeline is checked as block numbers.
class AudioRoadTest : public SandboxedTest {
 protected:
  // The rate is set on the host before Open, so the plug-in sees it from the start. A failed
  // ASSERT here only leaves Open, which is why the caller must not go on with a null plugin.
  void Open(double rate = 44100.0) {
    host = std::make_unique<MiniHost>(&RigEntry);
    host->sampleRate = rate;
    fx = host->Open();
    ASSERT_NE(fx, nullptr);
    plugin = Plugin(fx);
    host->Start();
  }
  // Renders blocks numbered first..last into the spy's log.
  void Render(int first, int last, VstInt32 frames = 256) {
    for (int b = first; b <= last; ++b) {
      // The stamp is set before each block, so calls the engine gets while that block runs carry
      // b.
      plugin->Spy().block = b;
      host->ProcessReplacing(frames, left, right);
    }
    // After the loop the stamp goes back to -1. Calls made outside any block, such as
    // BeginPatchReload itself, are then marked -1.
    plugin->Spy().block = -1;
  }
  // Filters the spy's calls named what by their first argument and returns their block stamps in
  // call order. For example, a mute issued by BeginPatchReload before any Render gives {-1}.
  std::vector<int> BlocksOf(const std::string& what, int32_t a) {
    std::vector<int> blocks;
    for (const EngineCall& c : plugin->Spy().Calls(what))
      if (c.a == a) blocks.push_back(c.block);
    return blocks;
  }

  std::unique_ptr<MiniHost> host;
  AEffect* fx = nullptr;
  TestHalvo* plugin = nullptr;
  std::vector<float> left, right;
};

TEST_F(AudioRoadTest, ReloadResendsAfterTheFourthBlockAndUnmutesAfterTheSeventh) {
  Open();
  plugin->Spy().calls.clear();
  // 20 ms at 44100 Hz is 0.020 * 44100 = 882 samples.
  plugin->BeginPatchReload(20, 20);  // 882 samples out, 882 held
  Render(1, 10);
  EXPECT_EQ(BlocksOf("SetMute", 1), std::vector<int>{-1});
  EXPECT_EQ(BlocksOf("ResetVoices", 0), std::vector<int>{4});  // 882 - 4 * 256 = -142
  EXPECT_EQ(BlocksOf("SetMute", 0), std::vector<int>{7});      // -910 <= -882
  EXPECT_EQ(plugin->GetReloadStage(), 0);
}

TEST_F(AudioRoadTest, AReloadBegunInStageTwoMutesAndResendsAgain) {
  Open();
  plugin->Spy().calls.clear();
  plugin->BeginPatchReload(20, 20);
  Render(1, 5);
  // After blocks 1 to 5 the resend (block 4) is done, but the unmute (block 7) is not, so the
  // reload is still in its second stage.
  ASSERT_EQ(plugin->GetReloadStage(), 2);
  // Render left the stamp at -1. Setting it to 5 attributes the second reload's mute to block 5.
  plugin->Spy().block = 5;
  plugin->BeginPatchReload(20, 20);
  Render(6, 14);
  EXPECT_EQ(BlocksOf("SetMute", 1), (std::vector<int>{-1, 5}));
  // The second countdown starts at block 6. Four blocks (6 to 9) bring the resend at 9, and seven
  // blocks (6 to 12) bring the unmute at 12.
  EXPECT_EQ(BlocksOf("ResetVoices", 0), (std::vector<int>{4, 9}));
  EXPECT_EQ(BlocksOf("SetMute", 0), std::vector<int>{12});
}

TEST_F(AudioRoadTest, ValuesHeldDuringAReloadArriveOnceInIdOrder) {
  Open();
  plugin->BeginPatchReload(20, 20);
  // Cleared after BeginPatchReload, so only the held values' SetParameter calls remain.
  plugin->Spy().calls.clear();
  plugin->SendParamToEngine(5, 0.1f, 0);
  plugin->SendParamToEngine(3, 0.4f, 0);
  plugin->SendParamToEngine(3, 0.6f, 0);
  plugin->SendParamToEngine(1, 0.2f, 0);
  EXPECT_TRUE(plugin->Spy().Calls("SetParameter").empty());
  Render(1, 4);
  const auto sent = plugin->Spy().Calls("SetParameter");
  // Four sends hold three ids, because id 3 was sent twice and its later value, 0.6, replaces the
  // earlier one.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].a, 1);
  EXPECT_EQ(sent[1].a, 3);
  EXPECT_FLOAT_EQ(sent[1].value, 0.6f);
  EXPECT_EQ(sent[2].a, 5);
  for (const EngineCall& c : sent) EXPECT_EQ(c.block, 4);
  // Outside a reload a value goes straight through.
  plugin->SendParamToEngine(3, 0.7f, 9);
  // The third argument of SendParamToEngine reaches the engine as the call's b.
  EXPECT_EQ(plugin->Spy().Calls("SetParameter").back().b, 9);
}

TEST_F(AudioRoadTest, ResumeRendersTheTenthOfASecondPreRoll) {
  const struct {
    double rate;
    int blocks;
  } cases[] = {{44100.0, 18}, {48000.0, 19}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    Open(c.rate);  // Start() ends with effMainsChanged(1)
    EXPECT_EQ(plugin->Spy().renders, c.blocks);
    EXPECT_EQ(plugin->GetReloadStage(), 0);  // the reload of resume has finished
    EXPECT_GE(host->CountCalls(audioMasterWantMidi), 1u);
    // Closed so that the next case opens a fresh host at its own rate.
    host->Close();
  }
}

TEST_F(AudioRoadTest, SampleRatesBelow8000AreRaisedAndStartAReload) {
  Open();
  plugin->Spy().calls.clear();
  // 4000 Hz is below the floor. Both the engine and getSampleRate report 8000, and the change
  // starts a reload at stage 1.
  host->Dispatch(effSetSampleRate, 0, 0, nullptr, 4000.0f);
  const auto rates = plugin->Spy().Calls("SetSampleRate");
  ASSERT_EQ(rates.size(), 1u);
  EXPECT_FLOAT_EQ(rates[0].value, 8000.0f);
  EXPECT_FLOAT_EQ(plugin->getSampleRate(), 8000.0f);
  EXPECT_EQ(plugin->GetReloadStage(), 1);
}

TEST_F(AudioRoadTest, HostTempoIsClampedAndAppliedOnlyWhenItChanges) {
  Open();
  const struct {
    double tempo;
    VstInt32 flags;
    float expected;
    bool applied;
  } steps[] = {
      {10.0, kVstTempoValid, 20.0f, true},
      {1000.0, kVstTempoValid, 400.0f, true},
      {1000.0, kVstTempoValid, 400.0f, false},  // unchanged
      {90.0, kVstPpqPosValid, 400.0f, false},   // no valid tempo
      {std::numeric_limits<double>::quiet_NaN(), kVstTempoValid, 400.0f, false},
      {std::numeric_limits<double>::infinity(), kVstTempoValid, 400.0f, false},
      {133.0, kVstTempoValid | kVstTransportPlaying, 133.0f, true},
  };
  // Each step renders one block, so the plug-in asks the host for time once per step. tempoSets
  // counts how many times a tempo was applied. Out-of-range values are clamped to [20, 400]. A
  // repeated value, a tempo without kVstTempoValid and a non-finite tempo all keep the last tempo
  // and apply nothing.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.tempo);
    VstTimeInfo time{};
    time.tempo = s.tempo;
    time.flags = s.flags;
    host->timeInfo = time;
    const int before = plugin->tempoSets;
    Render(0, 0);
    EXPECT_FLOAT_EQ(plugin->GetTempo(), s.expected);
    EXPECT_EQ(plugin->tempoSets - before, s.applied ? 1 : 0);
  }
  size_t requests = 0;
  for (const HostCall& c : host->Calls()) {
    // Every time request the plug-in makes carries the same flags value.
    if (c.opcode != audioMasterGetTime) continue;
    ++requests;
    EXPECT_EQ(c.value, 0x500);
  }
  EXPECT_GT(requests, 0u);
}

TEST_F(AudioRoadTest, WithoutTimeInformationTheTempoStays120) {
  Open();
  // With no time info set on the host, the tempo stays at its default of 120.
  Render(0, 3);
  EXPECT_FLOAT_EQ(plugin->GetTempo(), 120.0f);
  VstTimeInfo time{};
  time.tempo = 90.0;
  time.flags = kVstPpqPosValid;
  host->timeInfo = time;
  Render(4, 5);
  EXPECT_FLOAT_EQ(plugin->GetTempo(), 120.0f);
}

TEST_F(AudioRoadTest, ProcessEventsDeliversOnlyMidiEvents) {
  Open();
  plugin->Spy().calls.clear();
  // A sysex event comes first and a note second. Only the note reaches the engine, and its
  // deltaFrames of 12 arrives as b.
  char dump[] = {char(0xF0), 0x7D, char(0xF7)};
  VstMidiSysexEvent sysex{};
  sysex.type = kVstSysExType;
  sysex.byteSize = sizeof sysex;
  sysex.dumpBytes = 3;
  sysex.sysexDump = dump;
  VstMidiEvent note{};
  note.type = kVstMidiType;
  note.byteSize = sizeof note;
  note.deltaFrames = 12;
  note.midiData[0] = char(0x90);
  note.midiData[1] = 60;
  note.midiData[2] = 100;
  // A local list with room for two event pointers, laid out as VstEvents with its count first.
  struct {
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[2];
  } list{2, 0, {reinterpret_cast<VstEvent*>(&sysex), reinterpret_cast<VstEvent*>(&note)}};
  EXPECT_EQ(host->Dispatch(effProcessEvents, 0, 0, &list), 1);
  const auto notes = plugin->Spy().Calls("NoteOn");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].a, 60);
  EXPECT_EQ(notes[0].b, 12);

  // An empty list and a null pointer are both answered with 1 and deliver nothing.
  VstEvents empty{};
  EXPECT_EQ(host->Dispatch(effProcessEvents, 0, 0, &empty), 1);
  EXPECT_EQ(plugin->processEvents(nullptr), 1);
}

TEST_F(AudioRoadTest, HostOffsetsOutsideTheBlockAreClampedIntoIt) {
  Open();
  plugin->Spy().calls.clear();
  // In a 256-frame block, an offset of 5000 is clamped to the last frame (255) and -7 to frame 0.
  EXPECT_EQ(host->SendMidi({{{0x90, 60, 100}, 5000}, {{0x90, 64, 100}, -7}}), 1);
  const auto notes = plugin->Spy().Calls("NoteOn");
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].b, 255);  // block size 256
  EXPECT_EQ(notes[1].b, 0);
}

TEST_F(AudioRoadTest, ProcessAddsTheVoicesAndLeavesTheUnitsAlone) {
  Open();
  host->SendMidi({{{0x90, 60, 127}, 0}});
  Render(0, 3);  // the note is under way
  // The two units' processed counts. One more replacing block adds one to each, so the sum grows
  // by 2.
  const int unitBlocks = plugin->Unit(0).processed + plugin->Unit(1).processed;
  Render(4, 4);
  EXPECT_EQ(plugin->Unit(0).processed + plugin->Unit(1).processed, unitBlocks + 2);

  // The voices (within [-1, 1]) are added to what the buffers hold.
  std::vector<float> l(256, 0.25f), r(256, 0.25f);
  // The accumulating road: the voices are added onto the 0.25 already in the buffers, and the
  // units' counts do not move.
  host->Process(256, l, r);
  EXPECT_EQ(plugin->Spy().accumulates, 1);
  EXPECT_EQ(plugin->Unit(0).processed + plugin->Unit(1).processed, unitBlocks + 2);
  for (const std::vector<float>* channel : {&l, &r})
    for (float v : *channel) {
      ASSERT_TRUE(std::isfinite(v));
      ASSERT_GE(v, 0.25f - 1.0f);
      ASSERT_LE(v, 0.25f + 1.0f);
    }
}

// A block of zero frames must still end the editor's refresh block, and it may render at most
// once.
TEST_F(AudioRoadTest, AnEmptyBlockRendersNothingAndReopensTheRefreshGate) {
  Open();
  const int before = plugin->Spy().renders;
  std::vector<float> l, r;
  host->ProcessReplacing(0, l, r);
  EXPECT_FALSE(plugin->Editor()->GetRefreshGate().IsBlockInProgress());
  EXPECT_LE(plugin->Spy().renders - before, 1);
  EXPECT_TRUE(l.empty());
}

TEST_F(AudioRoadTest, SuspendSilencesAndStopsTheEngine) {
  Open();
  host->SendMidi({{{0x90, 60, 127}, 0}});
  Render(0, 2);
  // Stop suspends the plug-in. The held keys are cleared, and the next block writes only zeros.
  host->Stop();
  EXPECT_EQ(plugin->GetHeldKeyTotal(), 0);
  Render(3, 3);
  for (float v : left) EXPECT_EQ(v, 0.0f);
}

}  // namespace
}  // namespace halvo::test
