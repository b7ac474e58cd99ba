/*
 * Checks the dynamic compressor against its closed-form gain law and its parameter rows. Each test
 * builds a unit with MakeReady, which mirrors a type change, then feeds DC or an impulse through
 * FxRenderer and reads the last sample, the impulse peak or the gain meter. The expected numbers
 * follow from the law in the test comments: a floor k = (110 - sensitivity) x 0.001, a settled
 * gain k / (k + a - k a) for detector level a, and a make-up gain tied to sensitivity, all scaled
 * by the output level.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "FxTestFixture.h"
#include "effects/DynamicCompressorDsp.h"
#include "effects/FxDspFactory.h"
#include "engine/DspMath.h"
#include "engine/ParamQuantise.h"
#include "support/AudioMeasure.h"

using namespace pelm::synth;
using namespace halvo::test;

namespace {

// Own parameter indices, consecutive from 32 in this order.
enum : int { kLink = 32, kSensitivity, kAttack, kTrim, kLowGain, kHighGain, kOutputLevel };

// What the unit does on a change to this type: fresh state, rate, the program's values, reset.
std::unique_ptr<DynamicCompressorDsp> MakeReady(float rate) {
    auto dsp = MakeDsp<DynamicCompressorDsp>();
    dsp->InitState();
    dsp->SetSampleRate(rate);
    for (int i = kFxParamOwnFirst; i < kFxParamCount; ++i) dsp->SetParameter(i, dsp->GetParameterDefault(i), 0);
    PrepareDsp(*dsp, rate);
    return dsp;
}

// Turns a value in min..max into a 0..1 knob position; for example, sensitivity 60 in 1..100 gives
// 59/99.
float Knob(float x, float min, float max) { return InvLerp(x, min, max); }

// Last output sample of a DC input (both channels) held for the given time.
StereoBuffer RenderDc(EffectDsp& dsp, float rate, float left, float right, double seconds) {
    FxRenderer r(DspBlock(dsp), rate);
    StereoBuffer in = Dc(left, r.Frames(seconds));
    // The right channel is overwritten with its own level, so the channels can differ, as the link
    // test needs.
    std::fill(in.right.begin(), in.right.end(), right);
    // Each call builds a new renderer, but the unit keeps its detector and meter state, so
    // successive calls continue from the previous one.
    return r.Render(in);
}

}  // namespace

TEST(DynamicCompressor, IsBuiltByTheFactory) {
    std::unique_ptr<EffectDsp> dsp(CreateEffectDsp(1, nullptr, 4));
    ASSERT_NE(dynamic_cast<DynamicCompressorDsp*>(dsp.get()), nullptr);
}

// Floor k = 0.06 and make-up 11.52 at Sensitivity 50; the gain settles at k / (k + a - k a).
TEST(DynamicCompressor, DefaultsSettleOnTheGainLaw) {
    // Worked for a = 1: g = 0.06 / (0.06 + 1 - 0.06) = 0.06, and 0.06 x 11.52 x output level 0.35
    // = 0.24192; a = 0.1 gives g about 0.3896 and 0.15709.
    const struct { float dc, expected; } cases[] = {{1.0f, 0.24192f}, {0.1f, 0.15709f}};
    for (const auto& c : cases) {
        auto dsp = MakeReady(48000.0f);
        const StereoBuffer out = RenderDc(*dsp, 48000.0f, c.dc, c.dc, 0.5);
        // The tolerance is 0.5 % of the expected value.
        EXPECT_NEAR(out.left.back(), c.expected, 0.005 * c.expected) << c.dc;
        EXPECT_NEAR(out.right.back(), c.expected, 0.005 * c.expected) << c.dc;
    }
}

TEST(DynamicCompressor, WetPathLagsTheDetectorByTheRingDelayPlusOne) {
    // The peak index roughly doubles with the rate, so the lag is a fixed time rather than a fixed
    // sample count.
    const struct { float rate; size_t peak; } cases[] = {{48000.0f, 29}, {44100.0f, 26}, {96000.0f, 57}};
    for (const auto& c : cases) {
        auto dsp = MakeReady(c.rate);
        FxRenderer r(DspBlock(*dsp), c.rate);
        r.Settle(0.1);
        // Settling first puts the gain and smoothing at rest before the impulse.
        const StereoBuffer out = r.ImpulseResponse(256);
        // Compared by magnitude, so a negative peak would also be found.
        const auto peak = std::max_element(out.left.begin(), out.left.end(),
                                           [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        EXPECT_EQ(static_cast<size_t>(peak - out.left.begin()), c.peak) << c.rate;
        EXPECT_GT(*peak, 0.1f);
    }
}

// A quiet DC at full output level shows the make-up directly: out = g * dc * make-up.
TEST(DynamicCompressor, MakeUpFollowsSensitivity) {
    const struct { float sensitivity, makeUp; } cases[] = {{60.0f, 12.8f}, {90.0f, 32.0f}, {100.0f, 64.0f}, {1.0f, 5.248f}};
    const float dc = 0.01f;
    for (const auto& c : cases) {
        auto dsp = MakeReady(48000.0f);
        dsp->SetParameter(kSensitivity, Knob(c.sensitivity, 1.0f, 100.0f), 0);
        // Output level 1 leaves the output as gain times input times make-up alone.
        dsp->SetParameter(kOutputLevel, 1.0f, 0);
        const StereoBuffer out = RenderDc(*dsp, 48000.0f, dc, dc, 0.5);
        // Floor from the law: sensitivity 50 gives 0.06, sensitivity 100 gives 0.01.
        const double k = (110.0 - c.sensitivity) * 0.001;
        // Worked for sensitivity 60: k = 0.05, g = 0.05 / (0.05 + 0.01 - 0.0005), about 0.840.
        const double g = k / (k + dc - k * dc);
        EXPECT_NEAR(out.left.back() / (g * dc), c.makeUp, 0.005 * c.makeUp) << c.sensitivity;
    }
}

TEST(DynamicCompressor, MeterHoldsTheSmallestGainUntilReadThenRestarts) {
    auto dsp = MakeReady(48000.0f);
    // 0.2 s of full-scale DC drives the gain down to the floor.
    RenderDc(*dsp, 48000.0f, 1.0f, 1.0f, 0.2);
    RenderDc(*dsp, 48000.0f, 0.0f, 0.0f, 0.01);  // unread: the meter keeps the loud passage's gain
    const float loud = dsp->GetMeter(0);
    EXPECT_LT(loud, 0.07f);  // the gain settles on the floor 0.06 at full scale
    EXPECT_GT(loud, 0.05f);
    EXPECT_EQ(dsp->GetMeter(0), loud);  // a second reading before processing sees the same value

    // A zero-frame block with null buffers is enough to run the per-block meter restart between
    // BeginBlock and EndBlock.
    float* in[2] = {nullptr, nullptr};
    dsp->BeginBlock();
    dsp->ProcessReplacing(in, in, 0);
    dsp->EndBlock();
    // The earlier read armed the restart, so the meter now shows gain 1.
    EXPECT_EQ(dsp->GetMeter(0), 1.0f);
    // Indices outside the two channels read 0.
    EXPECT_EQ(dsp->GetMeter(2), 0.0f);
    EXPECT_EQ(dsp->GetMeter(-1), 0.0f);
}

TEST(DynamicCompressor, LinkMakesBothDetectorsFollowTheAverage) {
    for (const bool linked : {false, true}) {
        auto dsp = MakeReady(48000.0f);
        // Link snaps to 1 at 0.5 and to 0 at 0.49, and SetParameter returns the snapped value.
        EXPECT_EQ(dsp->SetParameter(kLink, linked ? 0.5f : 0.49f, 0), linked ? 1.0f : 0.0f);
        const StereoBuffer out = RenderDc(*dsp, 48000.0f, 1.0f, 0.0f, 0.3);
        // A zero right input stays exactly zero whatever the gain.
        EXPECT_EQ(out.right.back(), 0.0f);
        // This read arms the meter so the next render restarts it and measures only the following
        // 10 ms.
        dsp->GetMeter(1);
        RenderDc(*dsp, 48000.0f, 1.0f, 0.0f, 0.01);
        const float rightGain = dsp->GetMeter(1);
        if (linked) {
            // Both detectors see 0.5: gain k / (k + 0.5 - 0.5 k) = 0.113.
            EXPECT_NEAR(rightGain, 0.06f / (0.06f + 0.5f - 0.03f), 0.002f);
        } else {
            EXPECT_NEAR(rightGain, 1.0f, 1e-6f);  // the right detector hears silence
        }
    }
    auto dsp = MakeReady(48000.0f);
    EXPECT_EQ(ParamDisplay(*dsp, kLink, 0.5f), "L+R");
    EXPECT_EQ(ParamDisplay(*dsp, kLink, 0.0f), "L R");
}

// The trim scales the signal path only: the detector, and so the gain, stay as they were.
TEST(DynamicCompressor, TrimLowersTheSignalPathOnly) {
    auto plain = MakeReady(48000.0f);
    auto trimmed = MakeReady(48000.0f);
    trimmed->SetParameter(kTrim, 0.0f, 0);  // -24 dB
    const float a = RenderDc(*plain, 48000.0f, 0.1f, 0.1f, 0.5).left.back();
    const float b = RenderDc(*trimmed, 48000.0f, 0.1f, 0.1f, 0.5).left.back();
    // Both units have the same detector and so the same gain; the ratio of outputs is the trim
    // alone.
    EXPECT_NEAR(ToDb(b / a), -24.0, 0.01);
}

TEST(DynamicCompressor, PreEqShelvesShapeTheSignalPath) {
    const float rate = 48000.0f;
    // Each shelf is probed at one frequency inside its band and one far outside.
    const struct { int index; bool highShelf; double frequency; } cases[] = {
        {kLowGain, false, 40.0}, {kLowGain, false, 5000.0}, {kHighGain, true, 15000.0}, {kHighGain, true, 100.0}};
    for (const auto& c : cases) {
        auto flat = MakeReady(rate);
        auto boosted = MakeReady(rate);
        boosted->SetParameter(c.index, 1.0f, 0);  // +15 dB
        // Boosted minus flat cancels the compressor's own gain, leaving only the shelf response.
        const double flatDb = FxRenderer(DspBlock(*flat), rate).ToneGainDb(c.frequency, 0.01f);
        const double boostDb = FxRenderer(DspBlock(*boosted), rate).ToneGainDb(c.frequency, 0.01f);
        FilterCoefficients shelf;
        // Low shelf corner at 500 Hz, high shelf at 1500 Hz.
        const float k = c.highShelf ? HighPassPrewarp(1500.0f, rate) : LowPassPrewarp(500.0f, rate);
        // 10^0.75 is the amplitude ratio for +15 dB.
        ShelvingCoefficients(std::pow(10.0f, 0.75f), k, c.highShelf, shelf);
        EXPECT_NEAR(boostDb - flatDb, ToDb(Magnitude(shelf, c.frequency, rate)), 0.05) << c.index << " " << c.frequency;
    }
}

TEST(DynamicCompressor, DModSlot0RaisesTheOutputLevelUpToFull) {
    auto dsp = MakeReady(48000.0f);
    // Amount and value are full, but the source is still Off, so the output stays at its default.
    dsp->SetParameter(DModAmountParam(0), 1.0f, 0);
    dsp->SetParameter(DModValueParam(0), 1.0f, 0);
    EXPECT_NEAR(RenderDc(*dsp, 48000.0f, 1.0f, 1.0f, 0.5).left.back(), 0.24192f, 0.005f * 0.24192f);  // source Off

    dsp->SetParameter(DModSourceParam(0), StepToNorm(9, 13, 0), 0);  // CC1 at its maximum: +1.0
    // The output level reaches 1, so the output is floor times make-up: 0.06 x 11.52 = 0.6912.
    EXPECT_NEAR(RenderDc(*dsp, 48000.0f, 1.0f, 1.0f, 0.5).left.back(), 0.06f * 11.52f, 0.005f * 0.6912f);
}

TEST(DynamicCompressor, ParameterRows) {
    auto dsp = MakeReady(48000.0f);
    char text[64];
    dsp->GetParameterName(DModValueParam(0), text);
    EXPECT_STREQ(text, "DMod:Output Level");
    dsp->GetParameterName(kSensitivity, text);
    EXPECT_STREQ(text, "Sensitivity");
    dsp->GetParameterLabel(kAttack, text);
    EXPECT_STREQ(text, "ms");
    dsp->GetParameterName(39, text);
    EXPECT_STREQ(text, "");
    // Default 49/99 displays as 50.0 because knob 0 is 1 and knob 1 is 100.
    EXPECT_EQ(ParamDisplay(*dsp, kSensitivity, dsp->GetParameterDefault(kSensitivity)), " 50.0");
    EXPECT_EQ(ParamDisplay(*dsp, kAttack, dsp->GetParameterDefault(kAttack)), "2.100");
    // Trim at 0 is -24 dB, matching TrimLowersTheSignalPathOnly.
    EXPECT_EQ(ParamDisplay(*dsp, kTrim, 0.0f), "-24.00");
    EXPECT_EQ(ParamDisplay(*dsp, kOutputLevel, dsp->GetParameterDefault(kOutputLevel)), " 35.0");
    EXPECT_EQ(ParamDisplay(*dsp, 39, 0.5f), "");
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kSensitivity), 49.0f / 99.0f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kOutputLevel), 0.35f);
    dsp->SetParameter(kTrim, 0.25f, 0);
    // GetParameter returns the knob value as set, not a converted one.
    EXPECT_EQ(dsp->GetParameter(kTrim), 0.25f);
}
