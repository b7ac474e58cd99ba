/*
 * Tests PatchPanel on its own, against a SignalTable bound to eight zeroed voice blocks.
 * ConnectJacks routes an output into an input for every block and records which outputs carry
 * cables. When initial gain is patched, it sets or clears the all-lanes bit of laneMask for the
 * blocks counted by its last argument. PanelRig.SourceOf takes the panel's view of an input's
 * source and checks it against the pointer the signal table actually holds. Every query therefore
 * also checks that panel and table agree.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/PatchPanel.h"

namespace pelm::synth {
namespace {

// The routing of all eight voice blocks, with the panel over it.
struct PanelRig {
    // blocks, signals and panel are declared in that order, so the panel is built after the other
    // two exist; the body then zeroes every block and binds the table to them.
    PanelRig()
    {
        std::memset(blocks.get(), 0, sizeof(VoiceBlock) * kVoiceBlockCount);
        signals.Bind(blocks.get());
    }

    // Which output an input of block b reads now (-1: its normal source),
    // checked against the lanes the input actually points at.
    int32_t SourceOf(int32_t b, int32_t input) const
    {
        // InputSource gives 0 for an input on its normal source.
        const int32_t out = panel.InputSource(input);
        if (out == 0) {
            // This compares pointers: the input must read the very array of its normal source or
            // of the output.
            EXPECT_EQ(signals.Input(b, input), signals.Normal(b, input)) << input;
            return -1;
        }
        EXPECT_EQ(signals.Input(b, input), signals.Output(b, out)) << input;
        return out;
    }

    std::unique_ptr<VoiceBlock[]> blocks{new VoiceBlock[kVoiceBlockCount]};
    SignalTable signals;
    PatchPanel panel{signals, blocks.get()};
};

TEST(PatchPanelTest, CableEitherWayRoundReachesEveryBlock)
{
    for (const bool reversed : {false, true}) {
        PanelRig rig;
        // The last argument is 2, yet the routing is checked in all eight blocks.
        EXPECT_TRUE(reversed ? rig.panel.ConnectJacks(kJackVcaControlIn, kJackEg1Out, 1, 2)
                             : rig.panel.ConnectJacks(kJackEg1Out, kJackVcaControlIn, 1, 2));
        for (int32_t b = 0; b < kVoiceBlockCount; ++b) {
            EXPECT_EQ(rig.SourceOf(b, kJackVcaControlIn), kJackEg1Out) << b;
            // Same lanes of the same block.
            EXPECT_EQ(rig.signals.Input(b, kJackVcaControlIn), rig.blocks[b].eg1Out);
        }
        EXPECT_TRUE(rig.panel.OutputConnected(kJackEg1Out));
    }
}

TEST(PatchPanelTest, InvalidPairsChangeNothing)
{
    struct Case {
        int32_t a, b, connect;
    };
    // The cases are unknown jacks 99, 135 and −100, two outputs, two inputs, connect −1, and an
    // unplug naming an unknown jack.
    for (const Case c : {Case{99, kJackVcaIn, 1}, Case{kJackVcaOut, 135, 1}, Case{kJackMgTriOut, kJackEg1Out, 1},
                         Case{kJackVcaIn, kJackEspSignalIn, 1}, Case{kJackVcaOut, kJackVcaIn, -1},
                         Case{kJackSignalOut, 99, 0}, Case{-100, kJackTotalIn, 1}}) {
        PanelRig rig;
        // A valid cable goes in first, so each case also shows that a rejected call leaves
        // existing cables in place.
        ASSERT_TRUE(rig.panel.ConnectJacks(kJackSampleHoldOut, kJackSampleHoldIn, 1, 1));
        EXPECT_FALSE(rig.panel.ConnectJacks(c.a, c.b, c.connect, 8)) << c.a << "-" << c.b;
        for (int32_t in = kFirstInputJack; in <= kLastInputJack; ++in)
            EXPECT_EQ(rig.SourceOf(0, in), in == kJackSampleHoldIn ? kJackSampleHoldOut : -1) << in;
        for (int32_t out = kFirstOutputJack; out <= kLastOutputJack; ++out)
            EXPECT_EQ(rig.panel.OutputConnected(out), out == kJackSampleHoldOut) << out;
        EXPECT_FALSE(rig.panel.InitialGain());
    }
}

TEST(PatchPanelTest, SecondCableReplacesTheFirstAndEitherUnplugRestoresTheNormal)
{
    for (const int32_t unplug : {kJackWheelOut, kJackPinkNoiseOut}) {
        PanelRig rig;
        rig.panel.ConnectJacks(kJackWheelOut, kJackTotalIn, 1, 1);
        rig.panel.ConnectJacks(kJackPinkNoiseOut, kJackTotalIn, 1, 1);
        // Block 3 stands for any block; the later cable wins.
        EXPECT_EQ(rig.SourceOf(3, kJackTotalIn), kJackPinkNoiseOut);
        rig.panel.ConnectJacks(unplug, kJackTotalIn, 0, 1);
        EXPECT_EQ(rig.SourceOf(3, kJackTotalIn), -1);
        // mgTriOut is TOTAL IN's normal source.
        EXPECT_EQ(rig.signals.Input(3, kJackTotalIn), rig.blocks[3].mgTriOut);
        EXPECT_FALSE(rig.panel.OutputConnected(unplug));
    }
}

TEST(PatchPanelTest, NormalSources)
{
    PanelRig rig;
    const VoiceBlock& b = rig.blocks[5];
    const SignalTable& s = rig.signals;
    EXPECT_EQ(s.Input(5, kJackTotalIn), b.mgTriOut);
    EXPECT_EQ(s.Input(5, kJackVcoFreqIn), b.eg1FreqOut);
    EXPECT_EQ(s.Input(5, kJackHpfCutoffIn), b.eg2CutoffOut);
    EXPECT_EQ(s.Input(5, kJackLpfCutoffIn), b.eg2CutoffOut);
    EXPECT_EQ(s.Input(5, kJackVcoCvIn), b.glidePitch);
    EXPECT_EQ(s.Input(5, kJackVcaControlIn), b.eg1Out);
    EXPECT_EQ(s.Input(5, kJackKbdTrigIn), b.kbdTrig);
    // These inputs have a normal that reads zero; those in the next loop have none and hold a null
    // pointer.
    for (const int32_t zero : {kJackExtSignalIn, kJackVcaIniGainIn, kJackSampleHoldIn})
        EXPECT_EQ(s.Input(5, zero)[0], 0.0f) << zero;
    for (const int32_t none : {kJackVco2CvIn, kJackSampleHoldClockIn, kJackEg1TrigIn, kJackVcaIn, kJackEspSignalIn})
        EXPECT_EQ(s.Input(5, none), nullptr) << none;
}

TEST(PatchPanelTest, InitialGainSetsTheAllLanesBitOfBlocksInUse)
{
    PanelRig rig;
    // Lane bits set beforehand must survive the all-lanes bit being set and cleared.
    rig.blocks[0].laneMask = 0x3;
    // The last argument 3 marks blocks 0 to 2 as in use.
    rig.panel.ConnectJacks(kJackWheelOut, kJackVcaIniGainIn, 1, 3);
    EXPECT_TRUE(rig.panel.InitialGain());
    for (int32_t b = 0; b < kVoiceBlockCount; ++b)
        EXPECT_EQ((rig.blocks[b].laneMask & kMaskAllLanes) != 0, b < 3) << b;
    EXPECT_EQ(rig.blocks[0].laneMask & kMaskLaneBits, 0x3u);

    rig.panel.ConnectJacks(kJackWheelOut, kJackVcaIniGainIn, 0, 3);
    EXPECT_FALSE(rig.panel.InitialGain());
    for (int32_t b = 0; b < kVoiceBlockCount; ++b)
        EXPECT_EQ(rig.blocks[b].laneMask & kMaskAllLanes, 0u) << b;
    EXPECT_EQ(rig.blocks[0].laneMask, 0x3u);
}

TEST(PatchPanelTest, ResetPatchRestoresEverything)
{
    PanelRig rig;
    // ResetPatch must leave lane bits alone, so this 0x4 has to remain.
    rig.blocks[1].laneMask = 0x4;
    rig.panel.ConnectJacks(kJackWheelOut, kJackVcaIniGainIn, 1, 8);
    rig.panel.ConnectJacks(kJackSampleHoldOut, kJackVcaIn, 1, 8);
    rig.panel.ConnectJacks(kJackEspFvConvCvOut, kJackTotalIn, 1, 8);
    rig.panel.ConnectJacks(kJackSignalOut, kJackEspSignalIn, 1, 8);
    // The reset has to undo cables on voice inputs, on the ESP input and on the initial gain.
    rig.panel.ResetPatch();
    for (int32_t b = 0; b < kVoiceBlockCount; ++b) {
        for (int32_t in = kFirstInputJack; in <= kLastInputJack; ++in)
            EXPECT_EQ(rig.SourceOf(b, in), -1) << b << " " << in;
        EXPECT_EQ(rig.blocks[b].laneMask & kMaskAllLanes, 0u);
    }
    EXPECT_EQ(rig.blocks[1].laneMask, 0x4u);
    for (int32_t out = kFirstOutputJack; out <= kLastOutputJack; ++out)
        EXPECT_FALSE(rig.panel.OutputConnected(out)) << out;
    EXPECT_FALSE(rig.panel.InitialGain());
}

TEST(PatchPanelTest, CableFromTheNormalSourceStillCountsAsPatched)
{
    // "KBD TRIG IN" reads the keyboard trigger either way, but a cable in it
    // changes how notes start, so the panel must see the cable.
    PanelRig rig;
    rig.panel.ConnectJacks(kJackKbdTrigOut, kJackKbdTrigIn, 1, 1);
    EXPECT_TRUE(rig.panel.InputPatched(kJackKbdTrigIn));
    EXPECT_EQ(rig.SourceOf(0, kJackKbdTrigIn), kJackKbdTrigOut);
    rig.panel.ConnectJacks(kJackKbdTrigOut, kJackKbdTrigIn, 0, 1);
    EXPECT_FALSE(rig.panel.InputPatched(kJackKbdTrigIn));
}

TEST(PatchPanelTest, MomentarySwitchIsRecognisedByItsInputs)
{
    PanelRig rig;
    rig.panel.ConnectJacks(kJackMomentarySwOut, kJackKbdTrigIn, 1, 1);
    rig.panel.ConnectJacks(kJackMomentarySwOut, kJackTotalIn, 1, 1);
    // The switch is recognised through KBD TRIG IN, which it feeds; EG1 TRIG IN has no cable.
    EXPECT_TRUE(rig.signals.FromMomentarySwitch(0, kJackKbdTrigIn));
    EXPECT_FALSE(rig.signals.FromMomentarySwitch(0, kJackEg1TrigIn));
    // Any other input fed from the switch reads 0.
    EXPECT_EQ(rig.signals.Input(0, kJackTotalIn)[2], 0.0f);
}

}  // namespace
}  // namespace pelm::synth
