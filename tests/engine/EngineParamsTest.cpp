/*
 * Tests how VoiceEngine takes its parameters: clamping and snapping of normalised values,
 * treatment of non-finite input, how long smoothed entries take to settle, and the
 * skip-when-settled stepping of both smoothing banks. Further tests cover transpose quantisation,
 * layout limits, construction defaults, the decibel gain curve, volume-driven stop and restart,
 * and sample-rate changes. Parameters go in through SetParameter, and results are read back
 * through the engine's accessors and its control-rate and per-sample smoothing banks.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "EngineTestSupport.h"
#include "engine/EngineParams.h"
#include "engine/VoiceEngine.h"
#include "engine/ParamQuantise.h"

namespace {

using halvo::test::RenderEngine;
using halvo::test::Skip;
using pelm::synth::StepToNorm;
using pelm::synth::halvo::VoiceEngine;
namespace z = pelm::synth;

// A value as small as 0.000005 snaps to the same target as 0, 1.5 clamps to the target for 1, and
// -3 clamps to the target for 0.
TEST(EngineParams, FrontDoorClampsTinyAndLargeValues) {
    VoiceEngine dsp(44100.0f, 1);
    dsp.SetParameter(0, z::kParamHpfCutoff, 0.0f);
    const float atZero = dsp.ControlBank().Target(z::kBankHpfCutoff);
    dsp.SetParameter(0, z::kParamHpfCutoff, 1.0f);
    const float atOne = dsp.ControlBank().Target(z::kBankHpfCutoff);
    dsp.SetParameter(0, z::kParamHpfCutoff, 0.000005f);
    EXPECT_EQ(dsp.ControlBank().Target(z::kBankHpfCutoff), atZero);
    dsp.SetParameter(0, z::kParamHpfCutoff, 1.5f);
    EXPECT_EQ(dsp.ControlBank().Target(z::kBankHpfCutoff), atOne);
    dsp.SetParameter(0, z::kParamHpfCutoff, -3.0f);
    EXPECT_EQ(dsp.ControlBank().Target(z::kBankHpfCutoff), atZero);
}

// Each bad value gets a fresh engine with volume at 1 and a held note, so output is produced.
// Every other parameter, two tuning slots and the MG sync rate then receive the bad value, and all
// 44100 rendered frames must stay finite. Transpose reads -24, the value normalised 0 gives.
TEST(EngineParams, NonFiniteValuesActAsZeroAndRenderingStaysFinite) {
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()}) {
        VoiceEngine dsp(44100.0f, 1);
        dsp.SetParameter(0, z::kParamVolume, 1.0f);
        dsp.NoteOn(0, 60, 100);
        for (int32_t id = 0; id < z::kEngineParamCount; ++id) {
            if (id == z::kParamVolume) continue;
            dsp.SetParameter(0, id, bad);
        }
        dsp.SetTuning(0, bad);
        dsp.SetTuning(5, bad);
        dsp.SetMgSyncRate(bad);
        const auto out = RenderEngine(dsp, 44100);
        for (size_t i = 0; i < out.left.size(); ++i) {
            ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << i;
        }
        EXPECT_EQ(dsp.Transpose(), -24) << bad;  // transpose as for 0
        EXPECT_EQ(dsp.Layout().polyVoices, 1);
        EXPECT_TRUE(std::isfinite(dsp.Rates().tuning[0]));
    }
}

// Ticks (control-rate entries) or samples (per-sample entries) until a step
// from 0 to 1 of the parameter lies within 1 % of its settled value.
struct SettlingCase {
    const char* name;
    // Parameter id passed to SetParameter.
    int32_t id;
    bool controlRate;
    // Index into ControlBank when controlRate is true, otherwise into SampleBank.
    int32_t entry;
    int32_t stated;  // the figure the design quotes
};

class Settling : public ::testing::TestWithParam<SettlingCase> {};

// The first engine finds the settled endpoints: 'from' after one second at 0 and 'to' after four
// seconds at 1. A second engine gets the same step and counts units until it is within 1 % of the
// span. If each step keeps a fraction k of the remaining distance, the count is ln 0.01 / ln k:
// 458 for 0.99, 44 for 0.9 and 2300 for 0.998.
TEST_P(Settling, StepSettlesWithinOnePercentAfterTheStatedTime) {
    const SettlingCase c = GetParam();
    VoiceEngine dsp(44100.0f, 1);
    dsp.SetParameter(0, c.id, 0.0f);
    Skip(dsp, 44100);
    auto value = [&] {
        return c.controlRate ? dsp.ControlBank().Value(c.entry) : dsp.SampleBank().Value(c.entry);
    };
    const float from = value();
    dsp.SetParameter(0, c.id, 1.0f);
    Skip(dsp, 44100 * 4);
    const float to = value();
    ASSERT_NE(from, to);

    VoiceEngine fresh(44100.0f, 1);
    fresh.SetParameter(0, c.id, 0.0f);
    Skip(fresh, 44100);
    fresh.SetParameter(0, c.id, 1.0f);
    // A control-rate unit is 4 samples, one tick.
    const int32_t unit = c.controlRate ? 4 : 1;
    int32_t steps = 0;
    auto freshValue = [&] {
        return c.controlRate ? fresh.ControlBank().Value(c.entry) : fresh.SampleBank().Value(c.entry);
    };
    // 44,100 samples are a multiple of 4, so the next sample is a control tick.
    while (std::abs(freshValue() - to) > 0.01f * std::abs(to - from) && steps < 100000) {
        Skip(fresh, unit);
        ++steps;
    }
    // Allows one unit either way for rounding at the 1 % boundary.
    EXPECT_NEAR(steps, c.stated, 1) << c.name;
}

// The case names hold spaces and punctuation, so the test names are built from the bank kind and
// the index instead, such as Control0 and Sample2.
INSTANTIATE_TEST_SUITE_P(
    Banks, Settling,
    ::testing::Values(SettlingCase{"k 0.99 (HPF cutoff)", z::kParamHpfCutoff, true, z::kBankHpfCutoff, 458},
                      SettlingCase{"k 0.9 (ext mod 1 to HPF)", z::kParamExt1HpfCutoff, true, z::kBankExt1HpfCutoff, 44},
                      SettlingCase{"k 0.998 (wheel)", z::kParamWheel, false, z::kSmoothWheel, 2300}),
    [](const auto& info) { return std::string(info.param.controlRate ? "Control" : "Sample") + std::to_string(info.index); });

// A bank stepped only until it settles holds the bits of one stepped every
// time; a new target or value wakes it, and each step names the entries that moved.
template <class Bank>
void CheckSettledSteps(int32_t entry, float engineValue) {
    // Both banks start from the same value and target. StepUnlessSettled returns a bitmask of the
    // entries it moved, while Step always steps.
    Bank skipping, stepping;
    for (Bank* b : {&skipping, &stepping}) {
        b->SetValue(entry, 0.25f);
        b->SetTarget(entry, engineValue);
    }
    // The bit for this entry, so entries must be below 32.
    const uint32_t own = 1u << entry;
    int32_t steps = 0;
    // Stops once the bank reports no movement. The 100000 cap keeps a bank that never settles from
    // looping forever.
    for (uint32_t moved = skipping.StepUnlessSettled(); moved != 0 && steps < 100000; moved = skipping.StepUnlessSettled()) {
        ASSERT_EQ(moved, own);
        stepping.Step();
        ++steps;
    }
    ASSERT_LT(steps, 100000) << "never settles";
    // Once settled, further skipped steps must report nothing, and the values must still match the
    // always-stepped bank bit for bit.
    for (int32_t k = 0; k < 100; ++k) {
        EXPECT_EQ(skipping.StepUnlessSettled(), 0u);
        stepping.Step();
    }
    EXPECT_EQ(std::bit_cast<uint32_t>(skipping.Value(entry)), std::bit_cast<uint32_t>(stepping.Value(entry)));

    // Both a new target and a directly set value must wake the entry on the next step.
    skipping.SetTarget(entry, engineValue + 0.5f);
    EXPECT_EQ(skipping.StepUnlessSettled(), own) << "a new target";
    while (skipping.StepUnlessSettled() != 0) {
    }
    skipping.SetValue(entry, 0.0f);
    EXPECT_EQ(skipping.StepUnlessSettled(), own) << "a new value";
}

TEST(SmoothingBanks, SettledBankSkipsOnlyStepsThatChangeNothing) {
    CheckSettledSteps<z::ControlSmoothingBank>(z::kBankHpfCutoff, 200.0f);
    CheckSettledSteps<z::ControlSmoothingBank>(z::kBankPitchBend, 0.0f);  // settles toward 0, in the last group
    CheckSettledSteps<z::ControlSmoothingBank>(z::kBankExtModValue2, 1.75f);
    CheckSettledSteps<z::SampleSmoothingBank>(z::kSmoothWheel, 0.3333f);
}

// StepToNorm(t, 49, -24) maps the 49 semitones from -24 to 24 onto normalised values, and each
// must read back exactly. The ends and the midpoint also map directly: 0 gives -24, 0.5 gives 0
// and 1 gives 24.
TEST(EngineParams, TransposeRoundTripsEverySemitone) {
    VoiceEngine dsp(44100.0f, 1);
    for (int32_t t = -24; t <= 24; ++t) {
        dsp.SetParameter(0, z::kParamTranspose, StepToNorm(t, 49, -24));
        EXPECT_EQ(dsp.Transpose(), t);
    }
    dsp.SetParameter(0, z::kParamTranspose, 0.5f);
    EXPECT_EQ(dsp.Transpose(), 0);
    dsp.SetParameter(0, z::kParamTranspose, 0.0f);
    EXPECT_EQ(dsp.Transpose(), -24);
    dsp.SetParameter(0, z::kParamTranspose, 1.0f);
    EXPECT_EQ(dsp.Transpose(), 24);
}

// Full scale asks for more voices than the layout allows, so the counts are clamped: 32 poly
// voices on 32 lanes. Sixteen unison voices leave 2 note slots, and 16 × 2 = 32 lanes.
TEST(EngineParams, VoiceCountsAtFullScaleClampToTheLayoutLimits) {
    VoiceEngine dsp(44100.0f, 1);
    dsp.SetParameter(0, z::kParamVoiceMode, 1.0f);
    dsp.SetParameter(0, z::kParamPolyVoices, 1.0f);
    EXPECT_EQ(dsp.Layout().polyVoices, 32);
    EXPECT_EQ(dsp.Layout().totalLanes, 32);
    dsp.SetParameter(0, z::kParamUnisonVoices, 1.0f);
    EXPECT_EQ(dsp.Layout().unison, 16);
    EXPECT_EQ(dsp.Layout().noteSlots, 2);
}

// A new engine is in Mono on one lane, with external audio off and both external gains at 0. After
// one second, fine tune settles near 3, the first extension value stays at 1.5, and volume has
// risen from 1 to about 2.
TEST(EngineParams, ConstructionDefaults) {
    VoiceEngine dsp(44100.0f, 1);
    EXPECT_FALSE(dsp.Voices().Poly());
    EXPECT_EQ(dsp.Layout().totalLanes, 1);
    EXPECT_EQ(dsp.Transpose(), 0);
    EXPECT_EQ(dsp.ExtAudioInOn(), 0);
    EXPECT_EQ(dsp.EspAudioInOn(), 0);
    EXPECT_EQ(dsp.ExtInputGain(), 0.0f);
    EXPECT_EQ(dsp.ExtOutputGain(), 0.0f);
    // Smoothed values start where their consumers read 0, and volume fades up from there.
    EXPECT_EQ(dsp.ControlBank().Value(z::kBankExtModValue1), 1.5f);
    EXPECT_EQ(dsp.SampleBank().Value(z::kSmoothVolume), 1.0f);
    EXPECT_EQ(dsp.SampleBank().Value(z::kSmoothPan), 1.0f);
    Skip(dsp, 44100);
    EXPECT_NEAR(dsp.ControlBank().Value(z::kBankFineTune), 3.0f, 1e-4f);
    EXPECT_NEAR(dsp.ControlBank().Value(z::kBankExtModValue1), 1.5f, 1e-4f);
    EXPECT_NEAR(dsp.SampleBank().Value(z::kSmoothVolume), 2.0f, 1e-3f);
}

// 10^(12/20) ≈ 3.981 is the linear gain for +12 dB. The on/off switches turn on at 0.5 and stay
// off at 0.49.
TEST(EngineParams, ExternalAudioGainsFollowTheDecibelCurve) {
    VoiceEngine dsp(44100.0f, 1);
    dsp.SetParameter(0, z::kParamExtAudioInputGain, 0.8f);  // 0 dB
    dsp.SetParameter(0, z::kParamExtAudioOutputGain, 1.0f);  // +12 dB
    EXPECT_NEAR(dsp.ExtInputGain(), 1.0f, 1e-6f);
    EXPECT_NEAR(dsp.ExtOutputGain(), 3.9810717f, 1e-5f);
    dsp.SetParameter(0, z::kParamExtAudioIn, 0.5f);
    dsp.SetParameter(0, z::kParamEspAudioIn, 0.49f);
    EXPECT_EQ(dsp.ExtAudioInOn(), 1);
    EXPECT_EQ(dsp.EspAudioInOn(), 0);
}

// Only exactly 0 stops the engine. Raising volume afterwards restarts it with the fade at 0, which
// climbs to about 0.5 in 441 samples.
TEST(EngineParams, VolumeZeroStopsLowVolumeKeepsRunningAndRaisingRestartsWithAFade) {
    VoiceEngine dsp(44100.0f, 1);
    dsp.SetParameter(0, z::kParamVolume, 0.05f);
    EXPECT_TRUE(dsp.Running());
    dsp.SetParameter(0, z::kParamVolume, 0.0f);
    EXPECT_FALSE(dsp.Running());
    dsp.SetParameter(0, z::kParamVolume, 0.5f);
    EXPECT_TRUE(dsp.Running());
    EXPECT_EQ(dsp.Fade().Level(), 0.0f);
    Skip(dsp, 441);
    EXPECT_NEAR(dsp.Fade().Level(), 0.5f, 0.01f);
}

// Zero, negative, NaN and infinite rates are each ignored, so the rate stays at 48000.
TEST(EngineParams, BadSampleRatesKeepThePreviousRate) {
    VoiceEngine dsp(48000.0f, 1);
    for (float bad : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        dsp.SetSampleRate(bad);
    EXPECT_EQ(dsp.Rates().sampleRate, 48000.0f);
}

// The per-sample coefficient and increment times the sample rate must stay the same after
// switching to 96 kHz. This shows the attack time and MG frequency are kept in seconds rather than
// in samples.
TEST(EngineParams, NewSampleRateKeepsParameterTimesInSeconds) {
    VoiceEngine dsp(44100.0f, 1);
    dsp.SetParameter(0, z::kParamEg2Attack, 0.6f);
    dsp.SetParameter(0, z::kParamMgFrequency, 0.3f);
    const float attack = dsp.Eg2AttackCoefficient() * 44100.0f;
    const float mg = dsp.MgIncrement() * 44100.0f;
    dsp.SetSampleRate(96000.0f);
    EXPECT_NEAR(dsp.Eg2AttackCoefficient() * 96000.0f / attack, 1.0f, 1e-4f);
    EXPECT_NEAR(dsp.MgIncrement() * 96000.0f / mg, 1.0f, 1e-4f);
}

}  // namespace
