/*
 * Tests for the multi-band limiter effect, from factory construction through level behaviour,
 * metering and parameter text. Each test builds a fresh unit with MakeReady and renders through an
 * FxRenderer; the steady-state checks rely on a read of a meter restarting it, so SettledMeter and
 * MetersRestAfterSilence read once, render on, and then read the value they test. Levels are
 * checked with quiet tones that stay under the threshold and full-scale tones that the limiter
 * holds at it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "FxTestFixture.h"
#include "effects/MultiBandLimiterDsp.h"
#include "effects/FxDspFactory.h"
#include "engine/ParamQuantise.h"
#include "support/AudioMeasure.h"

using namespace pelm::synth;
using namespace halvo::test;

namespace {

// The effect's own parameters in table order from 32, so kGainAdjust is 39 and index 40 has no row
// and displays as empty text.
enum : int { kRatio = 32, kThreshold, kAttack, kRelease, kLowOffset, kMidOffset, kHighOffset, kGainAdjust };

// Meter indexes of the left channel.
constexpr int kLeftGain = 0;
// Each meter group spans six entries, left bands then right, so the right detector of band 1 is 9
// + 1 and the gains run 0 to 5.
constexpr int kLeftDetector = 6;
constexpr int kLeftOutput = 12;

// 0 dB on the -39 to +24 dB range is 39 / 63, about 0.619; the default shows +5 dB, so tests that
// compare levels set unity first.
const float kGainAdjust0dB = InvLerp(0.0f, -39.0f, 24.0f);

// Same start-up order as the unit: fresh state, rate, every own default, then PrepareDsp.
std::unique_ptr<MultiBandLimiterDsp> MakeReady(float rate) {
    auto dsp = MakeDsp<MultiBandLimiterDsp>();
    dsp->InitState();
    dsp->SetSampleRate(rate);
    for (int i = kFxParamOwnFirst; i < kFxParamCount; ++i) dsp->SetParameter(i, dsp->GetParameterDefault(i), 0);
    PrepareDsp(*dsp, rate);
    return dsp;
}

// Meter after a settled sine: read once to restart it, run on, read again.
float SettledMeter(MultiBandLimiterDsp& dsp, float rate, double frequency, float amplitude, int meter) {
    FxRenderer r(DspBlock(dsp), rate);
    r.Render(Sine(frequency, amplitude, rate, r.Frames(1.0)));
    // Discards the onset, so the second read covers only the 0.2 s steady tail.
    dsp.GetMeter(meter);
    r.Render(Sine(frequency, amplitude, rate, r.Frames(0.2)));
    return dsp.GetMeter(meter);
}

}  // namespace

TEST(MultiBandLimiter, IsBuiltByTheFactory) {
    std::unique_ptr<EffectDsp> dsp(CreateEffectDsp(3, nullptr, 4));
    ASSERT_NE(dynamic_cast<MultiBandLimiterDsp*>(dsp.get()), nullptr);
}

// Below the threshold every band passes at unity; the three unpre-warped band-passes do not
// sum flat (band 1's centre lies at 1118 Hz at 48 kHz).
TEST(MultiBandLimiter, QuietSignalsSeeTheSumOfTheThreeBands) {
    const struct { float rate; double frequency, expectedDb; } cases[] = {
        {48000.0f, 1118.0, 0.99}, {48000.0f, 3000.0, -1.87}};
    for (const auto& c : cases) {
        auto dsp = MakeReady(c.rate);
        dsp->SetParameter(kGainAdjust, kGainAdjust0dB, 0);
        FxRenderer r(DspBlock(*dsp), c.rate);
        EXPECT_NEAR(r.ToneGainDb(c.frequency, 0.01f), c.expectedDb, 0.05) << c.frequency;
        // A 0.01 sine is -40 dBFS, well under the default -25 dB threshold, so band 1's gain meter
        // stays at 1.
        EXPECT_NEAR(SettledMeter(*dsp, c.rate, c.frequency, 0.01f, kLeftGain + 1), 1.0f, 1e-6f);  // not limited
    }
}

TEST(MultiBandLimiter, InfiniteRatioHoldsEachBandAtTheThreshold) {
    auto dsp = MakeReady(48000.0f);
    EXPECT_EQ(ParamDisplay(*dsp, kRatio, 1.0f), "oo  :1");
    // Normalised 1.0 is the infinite ratio shown as "oo  :1".
    dsp->SetParameter(kRatio, 1.0f, 0);
    dsp->SetParameter(kGainAdjust, kGainAdjust0dB, 0);
    // A full-scale tone at band 1's centre is held near the default -25 dB threshold at band 1's
    // output meter.
    const float level = SettledMeter(*dsp, 48000.0f, 1118.0, 1.0f, kLeftOutput + 1);
    EXPECT_NEAR(ToDb(level), -25.0, 1.0);
    EXPECT_NEAR(ToDb(dsp->GetMeter(9 + 1)), 0.0, 0.5);  // the right detector of band 1 hears the full sine
}

// With a -40 dB offset band 1's detector hears the sine 40 dB down, below the threshold.
TEST(MultiBandLimiter, OffsetScalesWhatTheBandDetectorSees) {
    for (const bool offset : {false, true}) {
        auto dsp = MakeReady(48000.0f);
        dsp->SetParameter(kRatio, 1.0f, 0);
        // Normalised 0 is a -40 dB offset, so the detector sees the 0 dB sine at -40 dB, under the
        // threshold.
        if (offset) dsp->SetParameter(kMidOffset, 0.0f, 0);
        const float gain = SettledMeter(*dsp, 48000.0f, 1118.0, 1.0f, kLeftGain + 1);
        if (offset)
            EXPECT_NEAR(gain, 1.0f, 1e-6f);
        else
            EXPECT_NEAR(ToDb(gain), -25.0, 1.0);
    }
}

TEST(MultiBandLimiter, GainAdjustAtTheBottomMutesTheWetPath) {
    auto dsp = MakeReady(48000.0f);
    EXPECT_EQ(ParamDisplay(*dsp, kGainAdjust, 0.0f), "-oo  ");
    EXPECT_EQ(ParamDisplay(*dsp, kGainAdjust, InvLerp(-38.9f, -39.0f, 24.0f)), "-38.900");
    EXPECT_EQ(ParamDisplay(*dsp, kGainAdjust, dsp->GetParameterDefault(kGainAdjust)), "+ 5.000");
    // Normalised 0 reads as minus infinity rather than -39 dB, so the wet path carries nothing.
    dsp->SetParameter(kGainAdjust, 0.0f, 0);
    FxRenderer r(DspBlock(*dsp), 48000.0);
    r.Settle(0.1);
    const StereoBuffer out = r.Render(Sine(1118.0, 0.5f, 48000.0, r.Frames(0.1)));
    // Only the dry share the dry/wet lane leaves in single precision (a few 1e-6) is heard.
    for (size_t i = 0; i < out.size(); ++i) ASSERT_LT(std::fabs(out.left[i]), 1e-5f * 0.5f) << i;
}

// DMod slot 0 adds up to +-63 dB to the gain adjust before the clamp to 24 dB.
TEST(MultiBandLimiter, DModSlot0MovesTheGainAdjust) {
    auto plain = MakeReady(48000.0f);
    auto modulated = MakeReady(48000.0f);
    for (auto* dsp : {plain.get(), modulated.get()}) dsp->SetParameter(kGainAdjust, kGainAdjust0dB, 0);
    modulated->SetParameter(DModSourceParam(0), StepToNorm(9, 13, 0), 0);
    // With the value at 1.0 the whole amount, +10 dB on the -63 to +63 range, is added.
    modulated->SetParameter(DModAmountParam(0), InvLerp(10.0f, -63.0f, 63.0f), 0);  // +10 dB at the top
    modulated->SetParameter(DModValueParam(0), 1.0f, 0);
    const double a = FxRenderer(DspBlock(*plain), 48000.0).ToneGainDb(1118.0, 0.001f);
    const double b = FxRenderer(DspBlock(*modulated), 48000.0).ToneGainDb(1118.0, 0.001f);
    // At 0.001 amplitude neither unit limits, so the difference comes only from the gain adjust.
    EXPECT_NEAR(b - a, 10.0, 0.05);

    char text[64];
    modulated->GetParameterLabel(DModAmountParam(0), text);
    EXPECT_STREQ(text, "dB");
    EXPECT_EQ(ParamDisplay(*modulated, DModAmountParam(0), 1.0f), "63.000");
    EXPECT_EQ(ParamDisplay(*modulated, DModAmountParam(0), 0.0f), "-63.000");
    modulated->GetParameterName(DModValueParam(0), text);
    EXPECT_STREQ(text, "DMod:Gain Adjust");
}

TEST(MultiBandLimiter, MetersRestAfterSilence) {
    auto dsp = MakeReady(48000.0f);
    FxRenderer r(DspBlock(*dsp), 48000.0);
    r.Settle(0.05);
    // Restarts all 18 meters, so only the second stretch of silence shows.
    for (int i = 0; i < 18; ++i) dsp->GetMeter(i);
    r.Settle(0.05);
    EXPECT_EQ(dsp->GetMeter(kLeftDetector), 0.0f);
    EXPECT_EQ(dsp->GetMeter(kLeftOutput + 2), 0.0f);
    EXPECT_EQ(dsp->GetMeter(kLeftGain), 1.0f);
    EXPECT_EQ(dsp->GetMeter(5), 1.0f);
    // Indexes outside 0 to 17 read 0.
    EXPECT_EQ(dsp->GetMeter(18), 0.0f);
    EXPECT_EQ(dsp->GetMeter(-1), 0.0f);
}

TEST(MultiBandLimiter, ParameterRows) {
    auto dsp = MakeReady(48000.0f);
    EXPECT_EQ(ParamDisplay(*dsp, kRatio, dsp->GetParameterDefault(kRatio)), "3.500:1");
    EXPECT_EQ(ParamDisplay(*dsp, kThreshold, dsp->GetParameterDefault(kThreshold)), "-25.00");
    EXPECT_EQ(ParamDisplay(*dsp, kAttack, dsp->GetParameterDefault(kAttack)), "1.350");
    EXPECT_EQ(ParamDisplay(*dsp, kRelease, dsp->GetParameterDefault(kRelease)), "123.0");
    EXPECT_EQ(ParamDisplay(*dsp, kLowOffset, 1.0f), "  0.00");
    EXPECT_EQ(dsp->GetParameterDefault(kHighOffset), 1.0f);
    EXPECT_EQ(ParamDisplay(*dsp, 40, 0.5f), "");
    char text[64];
    dsp->GetParameterName(kHighOffset, text);
    EXPECT_STREQ(text, "High Offset");
    dsp->GetParameterLabel(kRatio, text);
    EXPECT_STREQ(text, "");
    dsp->SetParameter(kRelease, 0.125f, 0);
    // Release is continuous, so the stored value is the one set.
    EXPECT_EQ(dsp->GetParameter(kRelease), 0.125f);
}
