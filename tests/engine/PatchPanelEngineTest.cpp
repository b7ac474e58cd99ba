/*
 * Drives the whole voice engine through its patch panel and checks what cables do to voice state
 * and to rendered audio. Per-lane state is read through Block(lane / 4) at index lane % 4, four
 * lanes to a block, with Skip run between checks. RenderWith builds a fresh engine for each cable
 * list, and SameRender compares two renders bit for bit. Two renders therefore match only when the
 * cables change nothing.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "EngineTestSupport.h"
#include "engine/EngineParams.h"
#include "engine/VoiceEngine.h"
#include "support/AudioMeasure.h"
#include "engine/JackIds.h"
#include "engine/VoiceBlock.h"

namespace {

using halvo::test::Skip;
using pelm::synth::halvo::VoiceEngine;
namespace z = pelm::synth;

TEST(PatchPanelEngine, MomentarySwitchIntoKeyboardTriggerGatesEveryLaneInUse)
{
    VoiceEngine dsp(44100.0f, 1);
    dsp.SetParameter(0, z::kParamVoiceMode, 1.0f);
    dsp.SetParameter(0, z::kParamPolyVoices, 5.0f / 32.0f);  // six voices: lanes 0-5
    dsp.SetParameter(0, z::kParamEg2Hold, 0.0f);
    dsp.SetParameter(0, z::kParamEg2Release, 0.5f);  // about 3 s
    // The last argument 1 plugs the cable; 0 unplugs it.
    dsp.ConnectJacks(0, z::kJackMomentarySwOut, z::kJackKbdTrigIn, 1);
    Skip(dsp, 100);
    // Before the switch is pressed no lane has started, since no key has been played.
    for (int32_t lane = 0; lane < 6; ++lane)
        ASSERT_EQ(dsp.Block(lane / 4).eg2State[lane % 4], z::kEnvIdle) << lane;

    dsp.SetParameter(0, z::kParamMomentarySwitch, 1.0f);
    Skip(dsp, 1000);
    // Pressing the switch gates all six lanes at once: each gets its lane bit in laneMask, and
    // envelope 2 is past half level after 1000 samples.
    for (int32_t lane = 0; lane < 6; ++lane) {
        const auto& b = dsp.Block(lane / 4);
        EXPECT_TRUE(b.laneMask & (1u << (lane % 4))) << lane;
        EXPECT_TRUE(b.eg2State[lane % 4] == z::kEnvAttack || b.eg2State[lane % 4] == z::kEnvDecay) << lane;
        EXPECT_GT(b.eg2Level[lane % 4], 0.5f) << lane;
    }
    // Lanes 6 and 7 are not in use.
    EXPECT_EQ(dsp.Block(1).eg2State[2], z::kEnvIdle);

    // Releasing: the hold runs out, then every lane releases to idle.
    dsp.SetParameter(0, z::kParamMomentarySwitch, 0.0f);
    Skip(dsp, 1);
    // One sample after release the envelope is still not in release, and its hold counter is above
    // zero even with the hold parameter at 0.
    EXPECT_NE(dsp.Block(0).eg2State[0], z::kEnvRelease);
    EXPECT_GT(dsp.Block(0).eg2Hold[0], 0.0f);
    // 4410 samples, 0.1 s at 44.1 kHz, are enough for the hold to end on every lane.
    Skip(dsp, 4410);
    for (int32_t lane = 0; lane < 6; ++lane)
        EXPECT_EQ(dsp.Block(lane / 4).eg2State[lane % 4], z::kEnvRelease) << lane;
    // Ten seconds, well past the release time.
    Skip(dsp, 441000);
    for (int32_t lane = 0; lane < 6; ++lane)
        EXPECT_EQ(dsp.Block(lane / 4).eg2State[lane % 4], z::kEnvIdle) << lane;
}

TEST(PatchPanelEngine, SampleHoldAdvancesOnlyWithACableOnItsOutput)
{
    VoiceEngine dsp(44100.0f, 1);
    dsp.ConnectJacks(0, z::kJackWhiteNoiseOut, z::kJackSampleHoldIn, 1);
    // The wheel at 1 gives a value clearly above 0.2 for the held sample to follow.
    dsp.SetParameter(0, z::kParamWheel, 1.0f);
    dsp.ConnectJacks(0, z::kJackWheelOut, z::kJackSampleHoldIn, 1);  // replaces the noise
    Skip(dsp, 4410);
    // With no cable on its output the sample and hold does not run, so it stays at 0.
    EXPECT_EQ(dsp.Block(0).sampleHoldOut[0], 0.0f);

    // TOTAL IN only gives the output cable somewhere to go.
    dsp.ConnectJacks(0, z::kJackSampleHoldOut, z::kJackTotalIn, 1);
    Skip(dsp, 4410);
    const float wheel = dsp.Block(0).wheelOut[0];
    EXPECT_GT(wheel, 0.2f);
    EXPECT_NEAR(dsp.Block(0).sampleHoldOut[0], wheel, 1e-3f);

    // Unplugged again: the output keeps its last value while the wheel moves.
    dsp.ConnectJacks(0, z::kJackSampleHoldOut, z::kJackTotalIn, 0);
    const float held = dsp.Block(0).sampleHoldOut[0];
    dsp.SetParameter(0, z::kParamWheel, 0.0f);
    Skip(dsp, 4410);
    EXPECT_EQ(dsp.Block(0).sampleHoldOut[0], held);
}

TEST(PatchPanelEngine, SampleHoldHoldsWhileItsClockIsLow)
{
    // Clock from the generator's pulse: 0 while the triangle rises, 0.3333
    // while it falls. The input is the triangle itself.
    VoiceEngine dsp(44100.0f, 1);
    // At this low generator rate each half of the triangle is long enough to give thousands of
    // held and tracked samples in one second.
    dsp.SetParameter(0, z::kParamMgFrequency, 0.1f);
    dsp.ConnectJacks(0, z::kJackMgTriOut, z::kJackSampleHoldIn, 1);
    dsp.ConnectJacks(0, z::kJackMgPwOut, z::kJackSampleHoldClockIn, 1);
    // The cable on the output is what makes the sample and hold run.
    dsp.ConnectJacks(0, z::kJackSampleHoldOut, z::kJackVcaIn, 1);
    int heldSamples = 0, trackedSamples = 0, sinceClockHigh = 0;
    float previous = dsp.Block(0).sampleHoldOut[0];
    for (int i = 0; i < 44100; ++i) {
        Skip(dsp, 1);
        const auto& b = dsp.Block(0);
        // 0.087 lies between the two clock levels, 0 and 0.3333.
        if (b.mgPwOut[0] < 0.087f) {
            ASSERT_EQ(b.sampleHoldOut[0], previous) << i;
            ++heldSamples;
            sinceClockHigh = 0;
        } else if (++sinceClockHigh > 40) {
            // Past the short glide from the held value.
            ASSERT_NEAR(b.sampleHoldOut[0], b.mgTriOut[0], 0.002f) << i;
            ++trackedSamples;
        }
        previous = b.sampleHoldOut[0];
    }
    // Both branches must have run for a large share of the 44100 samples.
    EXPECT_GT(heldSamples, 10000);
    EXPECT_GT(trackedSamples, 10000);
}

TEST(PatchPanelEngine, InvalidConnectionsLeaveThePanelAlone)
{
    VoiceEngine dsp(44100.0f, 1);
    // Each call is rejected: 99 and 135 are not jacks, output to output and input to input are not
    // pairs, and −1 is neither plug nor unplug.
    dsp.ConnectJacks(0, 99, z::kJackVcaIn, 1);
    dsp.ConnectJacks(0, z::kJackVcaOut, 135, 1);
    dsp.ConnectJacks(0, z::kJackVcaOut, z::kJackSignalOut, 1);
    dsp.ConnectJacks(0, z::kJackVcaIn, z::kJackTotalIn, 1);
    dsp.ConnectJacks(0, z::kJackWheelOut, z::kJackVcaIniGainIn, -1);
    for (int32_t out = z::kFirstOutputJack; out <= z::kLastOutputJack; ++out)
        EXPECT_FALSE(dsp.Patch().OutputConnected(out)) << out;
    for (int32_t in = z::kFirstInputJack; in <= z::kLastInputJack; ++in)
        EXPECT_FALSE(dsp.Patch().InputPatched(in)) << in;
    // The rejected initial-gain cable must not set the all-lanes bit either.
    EXPECT_EQ(dsp.Block(0).laneMask & z::kMaskAllLanes, 0u);
}

TEST(PatchPanelEngine, InitialGainBitSurvivesALayoutChange)
{
    VoiceEngine dsp(44100.0f, 1);
    dsp.ConnectJacks(0, z::kJackWheelOut, z::kJackVcaIniGainIn, 1);
    // Twelve voices fill three blocks of four lanes, so only blocks 0 to 2 get the all-lanes bit.
    dsp.SetParameter(0, z::kParamPolyVoices, 11.0f / 32.0f);  // 12 voices: three blocks
    for (int32_t b = 0; b < 8; ++b)
        EXPECT_EQ((dsp.Block(b).laneMask & z::kMaskAllLanes) != 0, b < 3) << b;
    // ResetPatch pulls the cable and clears the bit in every block.
    dsp.ResetPatch();
    for (int32_t b = 0; b < 8; ++b)
        EXPECT_EQ(dsp.Block(b).laneMask & z::kMaskAllLanes, 0u) << b;
}

}  // namespace

namespace {

// A cable between jacks a and b, in either order; connect 1 plugs and 0 unplugs.
struct Cable {
    int32_t a, b, connect;
};

// One second of a held note with the given cables plugged in order.
halvo::test::Stereo RenderWith(std::initializer_list<Cable> cables)
{
    // Every render starts from a new engine, so the same cables in the same order must give the
    // same bits, noise included.
    VoiceEngine dsp(44100.0f, 1);
    dsp.SetParameter(0, z::kParamLpfCutoff, 0.8f);
    for (const Cable& c : cables)
        dsp.ConnectJacks(0, c.a, c.b, c.connect);
    // The cables go in before the note, which is then held for the whole 44100-sample render.
    dsp.NoteOn(0, 57, 100);
    return halvo::test::RenderEngine(dsp, 44100);
}

bool SameRender(const halvo::test::Stereo& x, const halvo::test::Stereo& y)
{
    // Exact equality, with no tolerance.
    return x.left == y.left && x.right == y.right;
}

TEST(PatchPanelEngine, CableEitherWayRoundSoundsTheSameAndInvalidOnesChangeNothing)
{
    const auto plain = RenderWith({});
    // White noise into the mixer's external input is plainly audible.
    const auto noise = RenderWith({{z::kJackWhiteNoiseOut, z::kJackExtSignalIn, 1}});
    EXPECT_FALSE(SameRender(noise, plain));
    // The same cable with its jacks named in reverse order.
    EXPECT_TRUE(SameRender(RenderWith({{z::kJackExtSignalIn, z::kJackWhiteNoiseOut, 1}}), noise));
    // The same three-cable chain, plugged once as written and once with every cable reversed.
    EXPECT_TRUE(SameRender(RenderWith({{z::kJackEg1Out, z::kJackVcaControlIn, 1}, {z::kJackVcaOut, z::kJackExtSignalIn, 1},
                                       {z::kJackPinkNoiseOut, z::kJackVcaIn, 1}}),
                           RenderWith({{z::kJackVcaControlIn, z::kJackEg1Out, 1}, {z::kJackExtSignalIn, z::kJackVcaOut, 1},
                                       {z::kJackVcaIn, z::kJackPinkNoiseOut, 1}})));

    // Each rejected cable must leave the render bit-identical to having no cables at all.
    for (const Cable bad : {Cable{99, z::kJackExtSignalIn, 1}, Cable{z::kJackWhiteNoiseOut, 135, 1},
                            Cable{z::kJackWhiteNoiseOut, z::kJackPinkNoiseOut, 1},
                            Cable{z::kJackExtSignalIn, z::kJackTotalIn, 1},
                            Cable{z::kJackWhiteNoiseOut, z::kJackExtSignalIn, -1}}) {
        EXPECT_TRUE(SameRender(RenderWith({bad}), plain)) << bad.a << "-" << bad.b;
    }
}

TEST(PatchPanelEngine, SecondCableReplacesTheFirstAndEitherUnplugRestoresTheNormal)
{
    const auto plain = RenderWith({});
    const auto pinkOnly = RenderWith({{z::kJackPinkNoiseOut, z::kJackExtSignalIn, 1}});
    // With two cables into one input, only the later source is heard.
    EXPECT_TRUE(SameRender(RenderWith({{z::kJackWhiteNoiseOut, z::kJackExtSignalIn, 1},
                                       {z::kJackPinkNoiseOut, z::kJackExtSignalIn, 1}}),
                           pinkOnly));
    // Unplugging either cable, even the white-noise one already replaced, returns the input to its
    // normal source.
    for (const int32_t unplug : {z::kJackWhiteNoiseOut, z::kJackPinkNoiseOut}) {
        EXPECT_TRUE(SameRender(RenderWith({{z::kJackWhiteNoiseOut, z::kJackExtSignalIn, 1},
                                           {z::kJackPinkNoiseOut, z::kJackExtSignalIn, 1},
                                           {unplug, z::kJackExtSignalIn, 0}}),
                               plain))
            << unplug;
    }
}

TEST(PatchPanelEngine, WheelIntoInitialGainDronesWithoutAKeyUntilResetPatch)
{
    for (const float polyMode : {0.0f, 1.0f}) {
        VoiceEngine dsp(44100.0f, 1);
        dsp.SetParameter(0, z::kParamVoiceMode, polyMode);
        dsp.SetParameter(0, z::kParamPolyVoices, 3.0f / 32.0f);  // four voices
        dsp.SetParameter(0, z::kParamVco1Scale, 0.5f);
        dsp.SetParameter(0, z::kParamLpfCutoff, 1.0f);
        dsp.SetParameter(0, z::kParamWheel, 1.0f);
        // With the wheel up but nothing patched and no key down, the output is silent.
        EXPECT_LT(halvo::test::Rms(halvo::test::RenderEngine(dsp, 4410).left), 1e-6);

        dsp.ConnectJacks(0, z::kJackWheelOut, z::kJackVcaIniGainIn, 1);
        // Half a second lets the drone settle before it is measured.
        Skip(dsp, 22050);
        const auto drone = halvo::test::RenderEngine(dsp, 22050).left;
        // The drone lanes keep their reset note, 60.
        EXPECT_GT(halvo::test::Rms(drone), 0.01) << polyMode;
        // The zero-crossing pitch is compared with 261.6256 Hz and must lie within 3 cents either
        // side of −1 cent.
        EXPECT_NEAR(halvo::test::Cents(halvo::test::ZeroCrossingFrequency(drone, 44100.0), 261.6256), -1.0, 3.0)
            << polyMode;

        dsp.ResetPatch();
        // ResetPatch ends the drone; after 441 samples, 10 ms, the next render must be silent.
        Skip(dsp, 441);
        EXPECT_LT(halvo::test::Rms(halvo::test::RenderEngine(dsp, 4410).left), 1e-6) << polyMode;
    }
}

TEST(PatchPanelEngine, PatchAmplifierRunsOnlyWithACableOnItsOutput)
{
    VoiceEngine dsp(44100.0f, 1);
    dsp.ConnectJacks(0, z::kJackWhiteNoiseOut, z::kJackVcaIn, 1);
    dsp.NoteOn(0, 60, 100);
    Skip(dsp, 4410);
    // Without a cable on VCA OUT the amplifier and its lag stay at zero, although noise is on its
    // input and a key is held.
    EXPECT_EQ(dsp.Block(0).vcaOut[0], 0.0f);
    EXPECT_EQ(dsp.Block(0).vcaLag[0], 0.0f);
    dsp.ConnectJacks(0, z::kJackVcaOut, z::kJackExtSignalIn, 1);
    Skip(dsp, 4410);
    EXPECT_NE(dsp.Block(0).vcaOut[0], 0.0f);
    // ResetPatch pulls the output cable, so the amplifier freezes at its last value rather than
    // returning to zero.
    dsp.ResetPatch();
    const float last = dsp.Block(0).vcaOut[0];
    Skip(dsp, 4410);
    EXPECT_EQ(dsp.Block(0).vcaOut[0], last);
}

}  // namespace

namespace {

TEST(PatchPanelEngine, MomentarySwitchClocksTheSampleHold)
{
    // Released the sample and hold tracks, pressed it holds.
    VoiceEngine dsp(44100.0f, 1);
    // A fast generator makes the triangle move well away from the held value within 1000 samples.
    dsp.SetParameter(0, z::kParamMgFrequency, 1.0f);
    dsp.ConnectJacks(0, z::kJackMgTriOut, z::kJackSampleHoldIn, 1);
    dsp.ConnectJacks(0, z::kJackMomentarySwOut, z::kJackSampleHoldClockIn, 1);
    // The cable on the output makes the sample and hold run.
    dsp.ConnectJacks(0, z::kJackSampleHoldOut, z::kJackVcaIn, 1);
    Skip(dsp, 1000);
    EXPECT_NEAR(dsp.Block(0).sampleHoldOut[0], dsp.Block(0).mgTriOut[0], 0.002f);
    dsp.SetParameter(0, z::kParamMomentarySwitch, 1.0f);
    // One sample after the press, the output is taken as the held value.
    Skip(dsp, 1);
    const float held = dsp.Block(0).sampleHoldOut[0];
    Skip(dsp, 1000);
    EXPECT_EQ(dsp.Block(0).sampleHoldOut[0], held);
    // The triangle has moved, so the hold is shown by a real difference.
    EXPECT_NE(dsp.Block(0).mgTriOut[0], held);
    dsp.SetParameter(0, z::kParamMomentarySwitch, 0.0f);
    Skip(dsp, 1000);
    EXPECT_NEAR(dsp.Block(0).sampleHoldOut[0], dsp.Block(0).mgTriOut[0], 0.002f);
}

TEST(PatchPanelEngine, MomentarySwitchIntoEnvelopeOneTrigger)
{
    // With the switch in "EG1 TRIG IN" a held key opens envelope 1 only while
    // the switch is pressed.
    VoiceEngine dsp(44100.0f, 1);
    dsp.ConnectJacks(0, z::kJackMomentarySwOut, z::kJackEg1TrigIn, 1);
    dsp.NoteOn(0, 60, 100);
    // The key is down but envelope 1 stays shut, because its trigger now comes only from the
    // switch.
    Skip(dsp, 2000);
    EXPECT_EQ(dsp.Block(0).eg1Level[0], 0.0f);
    dsp.SetParameter(0, z::kParamMomentarySwitch, 1.0f);
    Skip(dsp, 2000);
    EXPECT_GT(dsp.Block(0).eg1Level[0], 0.9f);
    dsp.SetParameter(0, z::kParamMomentarySwitch, 0.0f);
    // After release, one second lets the envelope fall below 0.01.
    Skip(dsp, 44100);
    EXPECT_LT(dsp.Block(0).eg1Level[0], 0.01f);
}

}  // namespace
