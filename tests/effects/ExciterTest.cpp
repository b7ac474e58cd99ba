#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "FxTestFixture.h"
#include "FxUnitFixture.h"
#include "effects/ExciterDsp.h"
#include "effects/EffectTypeTable.h"
#include "effects/FxDspFactory.h"
#include "engine/ParamQuantise.h"
#include "support/AudioMeasure.h"

using namespace pelm::synth;
using namespace halvo::test;

namespace {

enum : int {
    kExciterBlend = 32,
    kEmphaticPoint,
    kEnhancerDelayL,
    kEnhancerDelayR,
    kEnhancerDepth,
    kEqTrim,
    kEqLowGain,
    kEqHighGain,
};

constexpr float kVelocity = 6.0f / 12.0f;  // a DMod source other than "Off"

float BlendNorm(float blend) { return InvLerp(blend, -100.0f, 100.0f); }

std::unique_ptr<ExciterDsp> MakeReady(float rate) {
    auto dsp = MakeDsp<ExciterDsp>();
    dsp->InitState();
    dsp->SetSampleRate(rate);
    for (int i = kFxParamOwnFirst; i < kFxParamCount; ++i) dsp->SetParameter(i, dsp->GetParameterDefault(i), 0);
    dsp->SetParameter(kExciterBlend, BlendNorm(0.0f), 0);
    PrepareDsp(*dsp, rate);
    return dsp;
}

void SetDMod(EffectDsp& dsp, int slot, float amount, float value) {
    dsp.SetParameter(DModSourceParam(slot), kVelocity, 0);
    dsp.SetParameter(DModAmountParam(slot), amount, 0);
    dsp.SetParameter(DModValueParam(slot), value, 0);
}

// Lets the smoothed delay, blend and depth reach their targets, then plays an impulse.
StereoBuffer SettledImpulse(EffectDsp& dsp, float rate, size_t frames, float left, float right) {
    FxRenderer r(DspBlock(dsp), rate);
    r.Settle(0.2);
    StereoBuffer in(frames);
    in.left[0] = left;
    in.right[0] = right;
    return r.Render(in);
}

}  // namespace

TEST(Exciter, IsBuiltByTheFactory) {
    std::unique_ptr<EffectDsp> dsp(CreateEffectDsp(7, nullptr, 4));
    ASSERT_NE(dynamic_cast<ExciterDsp*>(dsp.get()), nullptr);
}

// Blend 0 and depth 0: the EQ output delayed by the one-sample shelf pipeline and the
// 3-sample emphatic delay (Emphatic Point 20).
TEST(Exciter, FlatPathDelaysByFourSamples) {
    auto dsp = MakeReady(48000.0f);
    const StereoBuffer out = SettledImpulse(*dsp, 48000.0f, 64, 1.0f, 1.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        const float expected = i == 4 ? 1.0f : 0.0f;
        EXPECT_NEAR(out.left[i], expected, 1e-4) << i;
        EXPECT_NEAR(out.right[i], expected, 1e-4) << i;
    }
}

struct BlendCase {
    float blend;       // Exciter Blend
    float dmodValue;   // DMod slot 0 value (normalised), amount +100
    float tap;         // the outer taps; the centre is 1 - 2 tap
};

class ExciterBlend : public ::testing::TestWithParam<BlendCase> {};

// The excited signal is z(t - D) - 2 b (z(t) - 2 z(t - D) + z(t - 2D)): taps -2b, 1 + 4b, -2b.
TEST_P(ExciterBlend, EmphasisesAroundTheDelayedSample) {
    const BlendCase c = GetParam();
    auto dsp = MakeReady(48000.0f);
    dsp->SetParameter(kExciterBlend, BlendNorm(c.blend), 0);
    if (c.dmodValue >= 0.0f) SetDMod(*dsp, 0, 1.0f, c.dmodValue);
    const float a = 0.1f;
    const StereoBuffer out = SettledImpulse(*dsp, 48000.0f, 16, a, 0.0f);
    EXPECT_NEAR(out.left[1], a * c.tap, 1e-5);
    EXPECT_NEAR(out.left[4], a * (1.0f - 2.0f * c.tap), 1e-5);
    EXPECT_NEAR(out.left[7], a * c.tap, 1e-5);
    EXPECT_NEAR(out.left[10], 0.0f, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExciterBlend,
                         ::testing::Values(BlendCase{100.0f, -1.0f, -2.0f}, BlendCase{-100.0f, -1.0f, 2.0f},
                                           BlendCase{50.0f, -1.0f, -1.0f},
                                           BlendCase{50.0f, 1.0f, -2.0f},     // 0.5 + 1.0, clamped to 1
                                           BlendCase{-50.0f, 0.0f, 2.0f}));   // -0.5 - 1.0, clamped to -1

struct DelayCase {
    float rate;
    float point;       // Emphatic Point
    float dmodValue;   // DMod slot 1 value, amount +70; negative: no source
    size_t expected;   // impulse position: 1 + delay
    float tolerance = 1e-4f;
};

class ExciterEmphaticDelay : public ::testing::TestWithParam<DelayCase> {};

// 1 + point / 10 (+ modulation) samples at 48 kHz, clamped to 1..8, scaled with the rate.
TEST_P(ExciterEmphaticDelay, PlacesTheImpulse) {
    const DelayCase c = GetParam();
    auto dsp = MakeReady(c.rate);
    dsp->SetParameter(kEmphaticPoint, InvLerp(c.point, 0.0f, 70.0f), 0);
    if (c.dmodValue >= 0.0f) SetDMod(*dsp, 1, 1.0f, c.dmodValue);
    const StereoBuffer out = SettledImpulse(*dsp, c.rate, 80, 1.0f, 1.0f);
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR(out.left[i], i == c.expected ? 1.0f : 0.0f, c.tolerance) << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, ExciterEmphaticDelay,
                         ::testing::Values(DelayCase{48000.0f, 0.0f, -1.0f, 2}, DelayCase{48000.0f, 60.0f, -1.0f, 8},
                                           DelayCase{48000.0f, 70.0f, 1.0f, 9},   // 15 clamped to 8
                                           DelayCase{48000.0f, 70.0f, 0.0f, 2},   // 1 clamped to 1
                                           DelayCase{96000.0f, 20.0f, -1.0f, 7},
                                           // fs / 6000 samples; the smoothed delay settles a little
                                           // off a whole sample at high rates
                                           DelayCase{96000.0f, 70.0f, 1.0f, 17, 1e-3f}));

// A fractional delay interpolates linearly between the two neighbouring samples.
TEST(Exciter, FractionalDelayInterpolates) {
    auto dsp = MakeReady(44100.0f);  // 3 x 44100 / 48000 = 2.75625 samples
    const StereoBuffer out = SettledImpulse(*dsp, 44100.0f, 16, 1.0f, 1.0f);
    EXPECT_NEAR(out.left[3], 0.24375f, 1e-4);
    EXPECT_NEAR(out.left[4], 0.75625f, 1e-4);
}

struct EnhancerCase {
    float rate;
    float delayKnob;   // Enhancer Delay L
    float depth;
    float dmodValue;   // DMod slot 2 value, amount +100; negative: no source
    size_t at;         // where the inverted right signal reaches the left output
    float level;
    float tolerance = 1e-4f;  // the smoothed exciter delay settles a little off a whole sample at high rates
};

class ExciterEnhancer : public ::testing::TestWithParam<EnhancerCase> {};

// The left output carries the right signal delayed by DL and scaled by -depth.
TEST_P(ExciterEnhancer, FeedsTheOtherChannelInverted) {
    const EnhancerCase c = GetParam();
    auto dsp = MakeReady(c.rate);
    dsp->SetParameter(kEnhancerDelayL, InvLerp(c.delayKnob, 0.0f, 140.0f), 0);
    dsp->SetParameter(kEnhancerDepth, InvLerp(c.depth, 0.0f, 100.0f), 0);
    if (c.dmodValue >= 0.0f) SetDMod(*dsp, 2, 1.0f, c.dmodValue);
    const StereoBuffer out = SettledImpulse(*dsp, c.rate, c.at + 64, 0.0f, 1.0f);
    EXPECT_NEAR(out.left[c.at], c.level, c.tolerance);
    double rest = 0.0;
    for (size_t i = 0; i < out.size(); ++i)
        if (i != c.at) rest = std::max(rest, static_cast<double>(std::fabs(out.left[i])));
    EXPECT_LT(rest, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExciterEnhancer,
                         ::testing::Values(EnhancerCase{48000.0f, 82.0f, 100.0f, -1.0f, 4 + 393, -1.0f},
                                           EnhancerCase{48000.0f, 82.0f, 25.0f, -1.0f, 4 + 393, -0.25f},
                                           EnhancerCase{48000.0f, 0.0f, 100.0f, -1.0f, 4, -1.0f},
                                           EnhancerCase{48000.0f, 82.0f, 0.0f, 1.0f, 4 + 393, -1.0f},
                                           EnhancerCase{48000.0f, 82.0f, 50.0f, 0.0f, 4 + 393, 0.0f},  // clamped to 0
                                           EnhancerCase{192000.0f, 140.0f, 100.0f, -1.0f, 13 + 9600, -1.0f, 1e-3f},
                                           // 50 ms at 384 kHz passes the ring: held at its last frame
                                           EnhancerCase{384000.0f, 140.0f, 100.0f, -1.0f, 25 + 16383, -1.0f, 2e-3f}));

// The delay keeps the frame count computed at the rate its parameter was set at.
TEST(Exciter, EnhancerDelayKeepsItsFramesOnRateChange) {
    auto dsp = MakeReady(48000.0f);
    dsp->SetParameter(kEnhancerDepth, 1.0f, 0);
    dsp->SetSampleRate(96000.0f);
    const StereoBuffer out = SettledImpulse(*dsp, 96000.0f, 500, 0.0f, 1.0f);
    EXPECT_NEAR(out.left[7 + 393], -1.0f, 1e-4);
}

// First-order shelves at 500 Hz and 1.5 kHz after the trim.
TEST(Exciter, TrimAndShelves) {
    auto dsp = MakeReady(48000.0f);
    dsp->SetParameter(kEqTrim, InvLerp(-6.0f, -24.0f, 0.0f), 0);
    dsp->SetParameter(kEqLowGain, InvLerp(12.0f, -15.0f, 15.0f), 0);
    FxRenderer r(DspBlock(*dsp), 48000.0);
    const StereoBuffer dc = r.Render(Dc(0.05f, r.Frames(0.5)));
    EXPECT_NEAR(ToDb(dc.left.back() / 0.05), 6.0, 0.05);
    EXPECT_NEAR(r.ToneGainDb(20000.0, 0.05f), -6.0, 0.5);

    dsp->SetParameter(kEqLowGain, 0.5f, 0);
    dsp->SetParameter(kEqHighGain, InvLerp(-12.0f, -15.0f, 15.0f), 0);
    r.Settle(0.1);
    EXPECT_NEAR(r.ToneGainDb(50.0, 0.05f, 1.0, 0.4), -6.0, 0.1);
    EXPECT_LT(r.ToneGainDb(20000.0, 0.05f), -16.0);
}

TEST(Exciter, InitialStateIsSilent) {
    auto dsp = MakeDsp<ExciterDsp>();
    dsp->InitState();
    PrepareDsp(*dsp, 48000.0f);
    FxRenderer r(DspBlock(*dsp), 48000.0);
    const StereoBuffer out = r.Render(Dc(0.5f, r.Frames(0.2)));
    // What remains is the frame's dry share: its settled dry/wet lane lies a few 1e-6 below 1.0.
    EXPECT_NEAR(out.left.back(), 0.0f, 1e-5);
}

TEST(Exciter, NamesLabelsDefaultsAndTexts) {
    auto dsp = MakeReady(48000.0f);
    EXPECT_EQ(ParamName(*dsp, kEnhancerDelayL), "Enhancer Delay L");
    EXPECT_EQ(ParamLabel(*dsp, kEnhancerDelayL), "ms");
    EXPECT_EQ(ParamLabel(*dsp, kEqHighGain), "dB");
    EXPECT_EQ(ParamLabel(*dsp, kExciterBlend), "");
    EXPECT_EQ(ParamName(*dsp, 40), "");
    EXPECT_EQ(ParamDisplay(*dsp, 40, 0.3f), "");
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kExciterBlend), 0.75f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kEnhancerDelayR), 100.0f / 140.0f);
    EXPECT_EQ(dsp->GetParameterDefault(kEnhancerDepth), 0.0f);

    EXPECT_EQ(ParamDisplay(*dsp, kExciterBlend, 0.75f), "+ 50.0");
    EXPECT_EQ(ParamDisplay(*dsp, kEmphaticPoint, 1.0f), "70.00");
    EXPECT_EQ(ParamDisplay(*dsp, kEnhancerDelayL, 82.0f / 140.0f), "8.200");
    EXPECT_EQ(ParamDisplay(*dsp, kEnhancerDelayR, 1.0f), "50.00");
    EXPECT_EQ(ParamDisplay(*dsp, kEnhancerDepth, 1.0f), "100.0");
    EXPECT_EQ(ParamDisplay(*dsp, kEqTrim, 0.0f), "-24.00");

    EXPECT_EQ(ParamName(*dsp, DModValueParam(0)), "DMod:Exciter Blend");
    EXPECT_EQ(ParamName(*dsp, DModValueParam(1)), "DMod:Emphatic Point");
    EXPECT_EQ(ParamName(*dsp, DModValueParam(2)), "DMod:Enhancer Depth");
    EXPECT_EQ(ParamName(*dsp, DModValueParam(3)), "DMod3:Value");
    EXPECT_EQ(ParamDisplay(*dsp, DModAmountParam(1), 1.0f), "70.000");
    EXPECT_EQ(ParamDisplay(*dsp, DModAmountParam(0), 0.0f), "-100.000");
    EXPECT_EQ(ParamDisplay(*dsp, DModAmountParam(3), 1.0f), "+100.0");
    EXPECT_EQ(ParamLabel(*dsp, DModAmountParam(2)), "");
}

class ExciterUnit : public FxUnitTest {};

// Chosen in a unit, the type starts from its defaults: blend +50 lifts the band around the
// emphatic point and leaves low frequencies alone; depth 0 adds no enhancer.
TEST_F(ExciterUnit, EmphasisesWithItsDefaults) {
    unit->SetParameterAt(kFxParamEffectType, StepToNorm(7, kEffectTypeCount, 0), 0);
    FxRenderer r = Renderer();
    r.Settle(0.2);
    EXPECT_NEAR(r.ToneGainDb(100.0, 0.1f), 0.0, 0.1);
    EXPECT_GT(r.ToneGainDb(5000.0, 0.1f), 6.0);
}
