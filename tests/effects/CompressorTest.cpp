/*
 * Tests the compressor effect unit: how the factory builds it, its level and gain tables, gain
 * reduction with hard and soft knees, RMS and peak detection, the look-ahead delay, which level
 * drives each channel, the side-chain monitor and filter stability, output gain with its DMod,
 * stepped values and parameter texts. Each test builds a unit with MakeReady, changes a few
 * parameters and renders DC, tones or noise through FxRenderer. Expected levels are stated
 * relative to kStageGain, because even at 1:1 the wet path carries the gain of the 4x stage.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "FxTestFixture.h"
#include "effects/CompressorDsp.h"
#include "effects/FxDspFactory.h"
#include "engine/DspMath.h"
#include "engine/ParamQuantise.h"
#include "support/AudioMeasure.h"

using namespace pelm::synth;
using namespace halvo::test;

namespace {

// Indices of the compressor's own parameters, counting up by one from 32, so kOutputGain is 45;
// ParameterTexts checks that index 46, one past it, shows an empty text.
enum : int {
    kEnvelopeSource = 32,
    kEnvelopeDetect,
    kRatio,
    kThreshold,
    kKneeWidth,
    kAttack,
    kRelease,
    kLookAhead,
    kSideChain,
    kTriggerMonitor,
    kSideChainType,
    kSideChainFreq,
    kSideChainQ,
    kOutputGain,
};

// About +0.04 dB. Every level check compares against this factor, not 1.0.
constexpr double kStageGain = 1.0046;  // the 4x stage at low frequencies

// The order matters: fresh state, then the rate, then every own parameter at its default, and only
// then PrepareDsp. Tests therefore start from the defaults (1:1, look-ahead on) unless they
// override them.
std::unique_ptr<CompressorDsp> MakeReady(float rate) {
    auto dsp = MakeDsp<CompressorDsp>();
    dsp->InitState();
    dsp->SetSampleRate(rate);
    for (int i = kFxParamOwnFirst; i < kFxParamCount; ++i) dsp->SetParameter(i, dsp->GetParameterDefault(i), 0);
    PrepareDsp(*dsp, rate);
    return dsp;
}

// Threshold -20 dB, 4:1, the given knee, look-ahead off.
void SetFourToOne(CompressorDsp& dsp, float kneeDb) {
    // The threshold runs linearly from -40 to 0 dB, so -20 dB is 0.5. A ratio of 30/131 displays
    // "4.000:1". The knee runs over 0..30 dB, so a 20 dB knee is 2/3.
    dsp.SetParameter(kThreshold, InvLerp(-20.0f, -40.0f, 0.0f), 0);
    dsp.SetParameter(kRatio, 30.0f / 131.0f, 0);
    dsp.SetParameter(kKneeWidth, InvLerp(kneeDb, 0.0f, 30.0f), 0);
    dsp.SetParameter(kLookAhead, 0.0f, 0);
}

// Dc fills the left channel only, so the right channel is overwritten with its own level.
StereoBuffer RenderDc(EffectDsp& dsp, float rate, float left, float right, double seconds) {
    FxRenderer r(DspBlock(dsp), rate);
    StereoBuffer in = Dc(left, r.Frames(seconds));
    std::fill(in.right.begin(), in.right.end(), right);
    return r.Render(in);
}

// max_element returns the first maximum, so on an impulse response this index is the delay of the
// main tap.
size_t PeakIndex(const std::vector<float>& x) {
    return static_cast<size_t>(std::max_element(x.begin(), x.end()) - x.begin());
}

}  // namespace

// Type index 2 from the factory must come out as a CompressorDsp.
TEST(Compressor, IsBuiltByTheFactory) {
    std::unique_ptr<EffectDsp> dsp(CreateEffectDsp(2, nullptr, 4));
    ASSERT_NE(dynamic_cast<CompressorDsp*>(dsp.get()), nullptr);
}

// CompLogTable[8191] is 10 log10(2). CompGainTable[i] is 10^(-8 i / 8191), which is -160 i / 8191
// dB. Index 384 gives 61440 / 8191 ≈ 7.50 dB, the same reduction as the 4:1 case below.
TEST(Compressor, LevelAndGainTables) {
    EXPECT_EQ(CompLogTable[0], 0.0f);
    EXPECT_NEAR(CompLogTable[8191], 3.0103f, 1e-5f);
    EXPECT_NEAR(CompLogTable[8192], 3.0105650f, 1e-6f);
    EXPECT_EQ(CompGainTable[0], 1.0f);
    EXPECT_NEAR(CompGainTable[8192], std::pow(10.0, -8.0 * 8192 / 8191), 1e-14);
    EXPECT_NEAR(ToDb(CompGainTable[384]), -160.0 * 384 / 8191, 1e-4);
}

// 1:1 (the default) reduces nothing: the wet signal is the input through the 4x stage.
TEST(Compressor, UnityRatioPassesTheInputWithTheOversamplingGain) {
    // After 0.2 s of DC the output has settled. Meter 0 reads the reduction in dB, so 0 means
    // none.
    auto dsp = MakeReady(48000.0f);
    const StereoBuffer out = RenderDc(*dsp, 48000.0f, 0.5f, -0.25f, 0.2);
    EXPECT_NEAR(out.left.back(), 0.5 * kStageGain, 1e-4);
    EXPECT_NEAR(out.right.back(), -0.25 * kStageGain, 1e-4);
    EXPECT_NEAR(dsp->GetMeter(0), 0.0f, 1e-6f);
}

// RMS at -10 dB, threshold -20 dB, 4:1, hard knee: (L - T)(1 - 1/4) = 7.5 dB of reduction.
TEST(Compressor, HardKneeReducesByTheRatioAboveTheThreshold) {
    auto dsp = MakeReady(48000.0f);
    SetFourToOne(*dsp, 0.0f);
    EXPECT_EQ(ParamDisplay(*dsp, kRatio, 30.0f / 131.0f), "4.000:1");
    // 0.31623 is -10 dB. Removing 7.5 dB gives -17.5 dB, or 0.1334, and times kStageGain that is
    // about 0.13395.
    const StereoBuffer out = RenderDc(*dsp, 48000.0f, 0.31623f, 0.31623f, 0.5);
    EXPECT_NEAR(ToDb(out.left.back()), ToDb(0.13395), 0.05);
    EXPECT_NEAR(ToDb(out.right.back()), ToDb(0.13395), 0.05);
    // At the threshold itself nothing is reduced.
    auto quiet = MakeReady(48000.0f);
    SetFourToOne(*quiet, 0.0f);
    // 0.1 is exactly -20 dB, so output over input must equal the stage gain within 0.01 dB.
    EXPECT_NEAR(ToDb(RenderDc(*quiet, 48000.0f, 0.1f, 0.1f, 0.5).left.back() / 0.1), ToDb(kStageGain), 0.01);
}

// A 20 dB knee spans -30 .. -10 dB: (L - lower)^2 (1 - slope) / 2 / width inside it.
TEST(Compressor, SoftKneeReductionsReadOnTheMeter) {
    // With lower = -30 dB and width 20: at -20 dB, 10^2 * 0.75 / 2 / 20 = 1.875. At -10 dB, the
    // top of the knee, 400 * 0.75 / 40 = 7.5, which matches the hard knee. At -30 dB the reduction
    // is 0.
    const struct { float dc, reductionDb; } cases[] = {{0.1f, 1.875f}, {0.31623f, 7.5f}, {0.031623f, 0.0f}};
    for (const auto& c : cases) {
        auto dsp = MakeReady(48000.0f);
        SetFourToOne(*dsp, 20.0f);
        RenderDc(*dsp, 48000.0f, c.dc, c.dc, 0.5);
        // The meters are read once after the long render, and the checked values are taken only
        // after a further 0.1 s at the same level.
        dsp->GetMeter(0);
        dsp->GetMeter(1);
        RenderDc(*dsp, 48000.0f, c.dc, c.dc, 0.1);
        EXPECT_NEAR(dsp->GetMeter(0), c.reductionDb, 0.05) << c.dc;
        EXPECT_NEAR(dsp->GetMeter(1), c.reductionDb, 0.05) << c.dc;
    }
}

TEST(Compressor, PeakDetectorReadsTheAmplitude) {
    auto dsp = MakeReady(48000.0f);
    SetFourToOne(*dsp, 0.0f);
    // 1.0 selects "Peak". For DC the amplitude equals the RMS, so the reduction is the same 7.5 dB
    // as in the RMS case.
    dsp->SetParameter(kEnvelopeDetect, 1.0f, 0);
    RenderDc(*dsp, 48000.0f, 0.31623f, 0.31623f, 0.5);
    dsp->GetMeter(0);
    RenderDc(*dsp, 48000.0f, 0.31623f, 0.31623f, 0.1);
    EXPECT_NEAR(dsp->GetMeter(0), 7.5f, 0.05f);
}

// The look-ahead is twice the attack in samples, capped at 7.5 ms; it delays the wet path.
TEST(Compressor, LookAheadDelaysTheWetPath) {
    // The reference has look-ahead off. Its peak index, under 8 samples, is the base latency, and
    // it is subtracted from every case.
    const float rate = 48000.0f;
    auto reference = MakeReady(rate);
    reference->SetParameter(kLookAhead, 0.0f, 0);
    FxRenderer r0(DspBlock(*reference), rate);
    r0.Settle(0.1);
    const size_t base = PeakIndex(r0.ImpulseResponse(1024).left);
    EXPECT_LT(base, 8u);

    // At 48 kHz: 1.35 ms is 64.8 samples, doubled to 129.6 and truncated to 129. 100 ms is capped
    // at 7.5 ms, which is 360 samples. 0.1 ms is 4.8 samples, doubled to 9.6 and truncated to 9.
    const struct { float attackMs; size_t length; } cases[] = {{1.35f, 129}, {100.0f, 360}, {0.1f, 9}};
    for (const auto& c : cases) {
        auto dsp = MakeReady(rate);
        // The attack maps linearly over 0.1..500 ms.
        dsp->SetParameter(kAttack, InvLerp(c.attackMs, 0.1f, 500.0f), 0);
        FxRenderer r(DspBlock(*dsp), rate);
        r.Settle(0.1);
        EXPECT_EQ(PeakIndex(r.ImpulseResponse(1024).left) - base, c.length) << c.attackMs;
    }

    // Above 272 kHz 7.5 ms would leave the 2048-frame ring: the length stops at 2044.
    auto fast = MakeReady(384000.0f);
    // At 384 kHz, 7.5 ms would be 2880 samples. The base still comes from the 48 kHz reference.
    fast->SetParameter(kAttack, InvLerp(100.0f, 0.1f, 500.0f), 0);
    FxRenderer r(DspBlock(*fast), 384000.0);
    r.Settle(0.1);
    EXPECT_EQ(PeakIndex(r.ImpulseResponse(4096).left) - base, 2044u);
}

TEST(Compressor, EnvelopeSourceChoosesWhichLevelDrivesEachChannel) {
    // Left at -10 dB (7.5 dB over), right at -40 dB (under).
    const struct { float source; bool leftReduced, rightReduced; } cases[] = {
        {1.0f / 3.0f, true, true}, {1.0f, true, false}, {2.0f / 3.0f, false, false}};
    // Per ParameterTexts, 1/3 is "L  " (left drives both), 1.0 is "L R" (each channel its own) and
    // 2/3 is "  R" (the -40 dB right channel drives both, so nothing is reduced).
    for (const auto& c : cases) {
        auto dsp = MakeReady(48000.0f);
        SetFourToOne(*dsp, 0.0f);
        dsp->SetParameter(kEnvelopeSource, c.source, 0);
        const StereoBuffer out = RenderDc(*dsp, 48000.0f, 0.31623f, 0.01f, 0.5);
        EXPECT_NEAR(ToDb(out.left.back() / 0.31623), ToDb(kStageGain) - (c.leftReduced ? 7.5 : 0.0), 0.05) << c.source;
        EXPECT_NEAR(ToDb(out.right.back() / 0.01), ToDb(kStageGain) - (c.rightReduced ? 7.5 : 0.0), 0.05) << c.source;
    }
    // The average of the two powers: 10 log10((0.1 + 0.0001) / 2) = -13.0 dB, 5.25 dB reduced on both.
    auto dsp = MakeReady(48000.0f);
    SetFourToOne(*dsp, 0.0f);
    const StereoBuffer out = RenderDc(*dsp, 48000.0f, 0.31623f, 0.01f, 0.5);
    // The same (L - T)(1 - 1/4) with T = -20 dB, using the default source, which averages the
    // powers.
    const double reduction = (10.0 * std::log10(0.1001 / 2.0) + 20.0) * 0.75;
    EXPECT_NEAR(ToDb(out.right.back() / 0.01), ToDb(kStageGain) - reduction, 0.05);
}

TEST(Compressor, TriggerMonitorPlaysTheSideChain) {
    auto dsp = MakeReady(48000.0f);
    dsp->SetParameter(kTriggerMonitor, 1.0f, 0);
    FxRenderer r(DspBlock(*dsp), 48000.0);
    // Settling first keeps the start-up smoothing out of the sample-by-sample comparison.
    r.Settle(0.1);
    // Side chain off: the clamped input, undelayed.
    const StereoBuffer in = Sine(440.0, 0.5f, 48000.0, 2000);
    const StereoBuffer out = r.Render(in);
    // At 0.5 amplitude the sine never reaches the clamp, so each sample must match within 1e-5.
    for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out.left[i], in.left[i], 1e-5f) << i;

    // Band-pass side chain at 100 Hz: 1 kHz is far down, 100 Hz passes.
    dsp->SetParameter(kSideChain, 1.0f, 0);
    EXPECT_LT(r.ToneGainDb(1000.0, 0.5f), -20.0);
    EXPECT_NEAR(r.ToneGainDb(100.0, 0.5f), 0.0, 0.1);
}

// Design frequencies stay below Nyquist: a 12 kHz one-pole at 22.05 kHz would be unstable.
TEST(Compressor, SideChainFilterStaysStableAtLowRates) {
    const float rate = 22050.0f;
    // The four side-chain types, in order: Low Pass, BandPass, HighPass, BandRjct.
    for (const float type : {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f}) {
        auto dsp = MakeReady(rate);
        dsp->SetParameter(kSideChain, 1.0f, 0);
        dsp->SetParameter(kSideChainType, type, 0);
        dsp->SetParameter(kSideChainFreq, 1.0f, 0);  // 12 kHz
        dsp->SetParameter(kTriggerMonitor, 1.0f, 0);
        FxRenderer r(DspBlock(*dsp), rate);
        const StereoBuffer out = r.Render(WhiteNoise(1.0f, r.Frames(1.0), 5));
        // Every sample of one second of full-scale noise must stay finite.
        for (size_t i = 0; i < out.size(); ++i) ASSERT_TRUE(std::isfinite(out.left[i])) << type << " " << i;
        EXPECT_LT(std::fabs(out.left.back()), 1.0f) << type;
        // The wet signal is not clamped: an unstable side chain would reach the output limit.
        EXPECT_LT(Rms(out.left, out.size() / 2, out.size()), 0.9) << type;
    }
}

TEST(Compressor, OutputGainAtTheBottomMutesTheWetPath) {
    auto dsp = MakeReady(48000.0f);
    // The bottom of the range displays "-oo  ", and the default displays "  0.00".
    EXPECT_EQ(ParamDisplay(*dsp, kOutputGain, 0.0f), "-oo  ");
    EXPECT_EQ(ParamDisplay(*dsp, kOutputGain, dsp->GetParameterDefault(kOutputGain)), "  0.00");
    dsp->SetParameter(kOutputGain, 0.0f, 0);
    const StereoBuffer out = RenderDc(*dsp, 48000.0f, 0.5f, 0.5f, 0.2);
    EXPECT_LT(std::fabs(out.left.back()), 1e-5f);
}

TEST(Compressor, DModSlot0MovesTheOutputGainInDb) {
    auto dsp = MakeReady(48000.0f);
    // The DMod amount spans -63..63 dB, so this sets -6 dB. A full value of 1.0 applies all of it
    // to the output gain.
    dsp->SetParameter(DModSourceParam(0), StepToNorm(9, 13, 0), 0);
    dsp->SetParameter(DModAmountParam(0), InvLerp(-6.0f, -63.0f, 63.0f), 0);
    dsp->SetParameter(DModValueParam(0), 1.0f, 0);
    const StereoBuffer out = RenderDc(*dsp, 48000.0f, 0.25f, 0.25f, 0.2);
    EXPECT_NEAR(ToDb(out.left.back() / 0.25), ToDb(kStageGain) - 6.0, 0.01);
    char text[64];
    dsp->GetParameterLabel(DModAmountParam(0), text);
    EXPECT_STREQ(text, "dB");
    dsp->GetParameterName(DModValueParam(0), text);
    EXPECT_STREQ(text, "DMod0:Value");
}

TEST(Compressor, SteppedParametersReturnTheirStep) {
    auto dsp = MakeReady(48000.0f);
    // Stepped parameters return their snapped value: 0.7 snaps to the step at 2/3, and 0.5 on the
    // on/off look-ahead rounds up to 1. The continuous threshold returns 0.3 unchanged.
    // GetParameter still returns the 0.7 that was passed in.
    EXPECT_FLOAT_EQ(dsp->SetParameter(kEnvelopeSource, 0.7f, 0), 2.0f / 3.0f);
    EXPECT_EQ(dsp->SetParameter(kEnvelopeDetect, 0.6f, 0), 1.0f);
    EXPECT_EQ(dsp->SetParameter(kSideChainType, 0.1f, 0), 0.0f);
    EXPECT_EQ(dsp->SetParameter(kLookAhead, 0.5f, 0), 1.0f);
    EXPECT_EQ(dsp->SetParameter(kTriggerMonitor, 0.4f, 0), 0.0f);
    EXPECT_EQ(dsp->SetParameter(kThreshold, 0.3f, 0), 0.3f);
    EXPECT_EQ(dsp->GetParameter(kEnvelopeSource), 0.7f);
}

TEST(Compressor, ParameterTexts) {
    auto dsp = MakeReady(48000.0f);
    const struct { int index; float value; const char* text; } cases[] = {
        {kEnvelopeSource, 0.0f, "L+R"},   {kEnvelopeSource, 0.34f, "L  "},  {kEnvelopeSource, 0.67f, "  R"},
        {kEnvelopeSource, 1.0f, "L R"},   {kEnvelopeDetect, 0.0f, "RMS"},   {kEnvelopeDetect, 1.0f, "Peak"},
        {kRatio, 0.0f, "1.000:1"},        {kRatio, 1.0f, "oo  :1"},         {kRatio, 100.0f / 131.0f, "20.00:1"},
        {kKneeWidth, 2.0f / 3.0f, "20.00"}, {kSideChainType, 0.0f, "Low Pass"}, {kSideChainType, 1.0f / 3.0f, "BandPass"},
        {kSideChainType, 2.0f / 3.0f, "HighPass"}, {kSideChainType, 1.0f, "BandRjct"},
        {kLookAhead, 1.0f, "On"},         {kSideChain, 0.0f, "Off"},        {kSideChainQ, 1.0f, "10.000"},
        {kSideChainFreq, 1.0f, "12.00k"}, {DModAmountParam(0), 1.0f, "63.000"}, {46, 0.5f, ""},
    };
    // ParamDisplay formats the text for the given value. The widths and padding of each text are
    // part of what is checked.
    for (const auto& c : cases) EXPECT_EQ(ParamDisplay(*dsp, c.index, c.value), c.text) << c.index << " " << c.value;
    EXPECT_EQ(ParamDisplay(*dsp, kSideChainFreq, dsp->GetParameterDefault(kSideChainFreq)), "100.00");
    EXPECT_EQ(ParamDisplay(*dsp, kAttack, dsp->GetParameterDefault(kAttack)), "1.350");
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kSideChainType), 1.0f / 3.0f);
    EXPECT_EQ(dsp->GetParameterDefault(kLookAhead), 1.0f);
    char text[64];
    dsp->GetParameterName(kKneeWidth, text);
    EXPECT_STREQ(text, "Soft Knee Width");
    dsp->GetParameterLabel(kSideChainFreq, text);
    EXPECT_STREQ(text, "Hz");
    // Meter index 2 reads 0 on a unit that has rendered nothing.
    EXPECT_EQ(dsp->GetMeter(2), 0.0f);
}
