/*
 * Checks the distortion effect two ways: through DistortionDsp, which is driven by parameter
 * indices and rendered by FxRenderer, and through the Distortion engine it exposes via GetEngine,
 * which is driven with its own parameter enum and Process. The helpers build both in a ready
 * state, so each test differs only in settings and input. Tests cover dry pass-through at mix 0,
 * type selection and texts, per-type channel routing, stability at extreme drive, parameter
 * smoothing and its reset, the adding versus replacing output calls, the absence of DMod targets,
 * and the saturator stage formula.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FxTestFixture.h"
#include "effects/DistortionDsp.h"
#include "effects/FxDistortionEngine.h"
#include "engine/ParamQuantise.h"
#include "support/AudioMeasure.h"

using namespace pelm::synth;
using namespace halvo::test;
using orvel::effector::Distortion;
using orvel::effector::DistortionSoftClip;

namespace {

// Wrapper indices of the four own controls, consecutive from 32; the same numbers go to
// SetParameter, GetParameter and the text helpers.
enum Param : int { kDistType = 32, kDistDrive, kDistTone, kDistMix };

constexpr float kFs = 48000.0f;
// These are points inside the type ranges, not the only accepted values;
// TypeValuesSelectTheCharacters shows that 0.4 also selects Soft Clip.
constexpr float kTypeValues[3] = {0.0f, 0.5f, 1.0f};  // Brennix, Soft Clip, Hard Clip

// As the unit starts the type: fresh state, rate, own values, then on with full wet.
std::unique_ptr<DistortionDsp> MakeDistortion(float type, float drive = 0.5f, float tone = 0.5f, float mix = 0.5f) {
    auto dsp = MakeDsp<DistortionDsp>();
    dsp->InitState();
    dsp->SetSampleRate(kFs);
    dsp->SetParameter(kDistType, type, 0);
    dsp->SetParameter(kDistDrive, drive, 0);
    dsp->SetParameter(kDistTone, tone, 0);
    dsp->SetParameter(kDistMix, mix, 0);
    PrepareDsp(*dsp, kFs, 1.0f);
    return dsp;
}

// An engine at the test rate with the given settings, reset so nothing glides.
Distortion MakeEngine(float type, float drive, float tone, float mix) {
    // Targets go in before SetSampleRate; the tests rely on the engine leaving this helper with
    // its smoothed values on these targets, as the glide from 0.5 in ResetSkipsTheGlide and from 0
    // in ParametersGlideToTheirTargets shows.
    Distortion e;
    e.SetParameter(Distortion::kType, type);
    e.SetParameter(Distortion::kDrive, drive);
    e.SetParameter(Distortion::kTone, tone);
    e.SetParameter(Distortion::kMix, mix);
    e.SetSampleRate(kFs);
    return e;
}

// One Process call over the whole buffer with no wrapper frame, so the result is exactly the
// engine's output; engine state carries over between calls on the same engine.
StereoBuffer RunEngine(Distortion& e, const StereoBuffer& in) {
    StereoBuffer out(in.size());
    const float* inputs[2] = {in.left.data(), in.right.data()};
    float* outputs[2] = {out.left.data(), out.right.data()};
    e.Process(inputs, outputs, static_cast<int32_t>(in.size()));
    return out;
}

}  // namespace

TEST(DistortionDspTest, MixZeroPassesTheInput) {
    const StereoBuffer in = WhiteNoise(1.0f, 9600);
    for (float type : kTypeValues) {
        // Full drive makes any leak of the wet path large, so the 1e-6 bound shows that mix 0
        // removes it entirely.
        Distortion e = MakeEngine(type, 1.0f, 0.3f, 0.0f);
        const StereoBuffer out = RunEngine(e, in);
        for (size_t i = 0; i < in.size(); ++i) {
            ASSERT_NEAR(out.left[i], in.left[i], 1e-6f) << type << " " << i;
            ASSERT_NEAR(out.right[i], in.right[i], 1e-6f) << type << " " << i;
        }
        // Through the common frame the settled gain lanes add a few millionths.
        auto dsp = MakeDistortion(type, 1.0f, 0.3f, 0.0f);
        FxRenderer r(DspBlock(*dsp), kFs);
        // The first render is thrown away so the frame's gain smoothing settles; the compared pass
        // continues from the state it left.
        r.Render(in);
        const StereoBuffer framed = r.Render(in);
        for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(framed.left[i], in.left[i], 1e-5f) << type << " " << i;
    }
}

TEST(DistortionDspTest, TypeValuesSelectTheCharacters) {
    struct Case {
        float value;
        int type;
        const char* text;
    };
    auto dsp = MakeDistortion(0.0f);
    for (const Case c :
         {Case{0.0f, Distortion::kBrennix, "Brennix"}, Case{0.4f, Distortion::kSoftClip, "Soft Clip"},
          Case{0.5f, Distortion::kSoftClip, "Soft Clip"}, Case{1.0f, Distortion::kHardClip, "Hard Clip"}}) {
        // Type values snap to one of three characters: 0.4 and 0.5 both give Soft Clip.
        dsp->SetParameter(kDistType, c.value, 0);
        EXPECT_EQ(dsp->GetEngine().GetType(), c.type) << c.value;
        EXPECT_EQ(ParamDisplay(*dsp, kDistType, c.value), c.text) << c.value;
        // GetParameter returns the value exactly as set, not the snapped type.
        EXPECT_EQ(dsp->GetParameter(kDistType), c.value);
    }
}

// Brennix distorts the mono sum; Soft Clip distorts the left input alone and passes the
// right one as (1 - mix) times itself.
TEST(DistortionDspTest, RightOnlyInput) {
    // Half a second of 440 Hz at amplitude 0.5; the left channel is zeroed next so only the right
    // carries signal.
    StereoBuffer in = Sine(440.0, 0.5f, kFs, 24000);
    std::fill(in.left.begin(), in.left.end(), 0.0f);

    auto brennix = MakeDistortion(kTypeValues[0], 0.5f, 0.5f, 0.5f);
    FxRenderer rb(DspBlock(*brennix), kFs);
    const StereoBuffer b = rb.Render(in);
    // Measured from frame 4800, skipping the first 0.1 s; -40 dB is far above silence, so Brennix
    // must carry right-channel energy into the left output.
    EXPECT_GT(ToDb(Rms(b.left, 4800)), -40.0);

    auto soft = MakeDistortion(kTypeValues[1], 0.5f, 0.5f, 0.5f);
    FxRenderer rs(DspBlock(*soft), kFs);
    // Settling lets the frame's gains reach their targets, which the 1e-6 bound on the right
    // channel needs.
    rs.Settle(0.1);
    const StereoBuffer s = rs.Render(in);
    // The 1e-30 keeps ToDb finite when the left output is exactly zero.
    EXPECT_LT(ToDb(Rms(s.left) + 1e-30), -120.0);
    // With mix 0.5 the right output is (1 - 0.5) x input; any wet contribution would break the
    // bound.
    for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(s.right[i], 0.5f * in.right[i], 1e-6f) << i;
}

TEST(DistortionDspTest, FullDriveOnFullScaleNoiseStaysFinite) {
    // Ten seconds of full-scale noise with seed 7; every type is tried at both tone extremes with
    // drive and mix at 1.
    const StereoBuffer noise = WhiteNoise(1.0f, 10 * 48000, 7);
    for (float type : kTypeValues) {
        for (float tone : {0.0f, 1.0f}) {
            auto dsp = MakeDistortion(type, 1.0f, tone, 1.0f);
            FxRenderer r(DspBlock(*dsp), kFs);
            const StereoBuffer out = r.Render(noise);
            // Every sample is checked, and the RMS floor below rules out a path that stays finite
            // by going silent.
            bool finite = true;
            for (size_t i = 0; i < out.size(); ++i)
                finite = finite && std::isfinite(out.left[i]) && std::isfinite(out.right[i]);
            EXPECT_TRUE(finite) << type << " " << tone;
            EXPECT_GT(Rms(out.left), 1e-3) << type << " " << tone;
        }
    }
}

// Reset puts the smoothed drive, tone and mix on their targets: a newly selected
// distortion starts without a glide.
TEST(DistortionDspTest, ResetSkipsTheGlide) {
    auto dsp = MakeDistortion(kTypeValues[0], 0.5f, 0.5f, 0.5f);
    FxRenderer r(DspBlock(*dsp), kFs);
    // Processing first makes Reset act on an engine that has run, not a fresh one.
    r.Render(WhiteNoise(0.5f, 4800));
    dsp->SetParameter(kDistDrive, 1.0f, 0);
    dsp->SetParameter(kDistTone, 0.0f, 0);
    dsp->SetParameter(kDistMix, 1.0f, 0);
    const Distortion& e = dsp->GetEngine();
    EXPECT_EQ(e.SmoothedMix(), 0.5f);  // glides from here while processing
    dsp->Reset();
    // Drive knob 1 maps to 0.9 x 1 + 0.1 = 1.0, so the smoothed drive equals the knob only at this
    // end; tone and mix equal their knobs.
    EXPECT_EQ(e.SmoothedDrive(), 1.0f);
    EXPECT_EQ(e.SmoothedTone(), 0.0f);
    EXPECT_EQ(e.SmoothedMix(), 1.0f);

    // Opposite inputs sum to silence, so at mix 1 the output is silent from the first sample
    // after a reset; without one the mix glides from 0.5 and lets the input through.
    StereoBuffer in = Sine(440.0, 0.5f, kFs, 256);
    // Right is the negated left, so the mono sum Brennix distorts is zero at every sample.
    for (size_t i = 0; i < in.size(); ++i) in.right[i] = -in.left[i];
    Distortion fresh = MakeEngine(kTypeValues[0], 0.5f, 0.5f, 0.5f);
    fresh.SetParameter(Distortion::kMix, 1.0f);
    // Without a reset the mix starts at 0.5, so half the 0.5-amplitude sine passes dry; an RMS
    // above 0.1 proves the glide.
    EXPECT_GT(Rms(RunEngine(fresh, in).left), 0.1);
    fresh.Reset();
    EXPECT_EQ(Rms(RunEngine(fresh, in).left), 0.0);
}

// The glide moves 1/256 of the distance per sample and reaches its target exactly.
TEST(DistortionDspTest, ParametersGlideToTheirTargets) {
    // Drive 0 and mix 0 are the starting targets; only the mix is then moved, to 1.
    Distortion e = MakeEngine(kTypeValues[0], 0.0f, 0.5f, 0.0f);
    e.SetParameter(Distortion::kMix, 1.0f);
    const StereoBuffer one = Silence(1);
    RunEngine(e, one);
    // One sample moves the mix 1/256 of the way from 0 to 1.
    EXPECT_FLOAT_EQ(e.SmoothedMix(), 1.0f / 256.0f);
    RunEngine(e, Silence(48000));
    // Exact equality after a second of samples: the glide ends on its target, not merely near it.
    EXPECT_EQ(e.SmoothedMix(), 1.0f);
    // Drive knob 0 maps to DriveTarget 0.9 x 0 + 0.1 = 0.1, and the smoothed drive sits exactly
    // there.
    EXPECT_EQ(e.SmoothedDrive(), 0.1f);
}

// The soft-clip model is driven directly with zero input, so only its parameter smoothing moves.
TEST(DistortionDspTest, SoftClipToneBlendsOnceSmoothed) {
    struct Case {
        float tone;
        float beta1;
        float beta2;
    };
    // The two tone ends give mirrored pairs: the two blend values swap between tone 0 and tone 1.
    for (const Case c : {Case{0.0f, 0.208f, -0.98f}, Case{1.0f, -0.98f, 0.208f}}) {
        DistortionSoftClip model;
        model.SetDrive(0.5f);
        model.SetTone(c.tone);
        model.Reset();
        float l = 0.0f, r = 0.0f;
        // 5000 samples let the blend coefficients settle; before processing they need not be at
        // these values.
        for (int i = 0; i < 5000; ++i) model.Process(0.0f, 0.0f, 0, l, r);
        EXPECT_NEAR(model.Blend1(), c.beta1, 1e-4f) << c.tone;
        EXPECT_NEAR(model.Blend2(), c.beta2, 1e-4f) << c.tone;
    }
}

// Process adds the effect's output into the outputs; ProcessReplacing stores the same output.
TEST(DistortionDspTest, ProcessAddsWhatProcessReplacingStores) {
    const StereoBuffer noise = WhiteNoise(0.8f, 2048);
    for (float type : kTypeValues) {
        auto adding = MakeDistortion(type, 0.8f);
        // Two identical units, so the only difference between them is the output call.
        auto storing = MakeDistortion(type, 0.8f);
        StereoBuffer a = noise, b = noise;
        StereoBuffer sum(noise.size()), stored(noise.size());
        // Nonzero, opposite prefills on the adding outputs show whether Process adds to them or
        // overwrites them.
        std::fill(sum.left.begin(), sum.left.end(), 0.25f);
        std::fill(sum.right.begin(), sum.right.end(), -0.25f);
        float* ia[2] = {a.left.data(), a.right.data()};
        float* oa[2] = {sum.left.data(), sum.right.data()};
        float* ib[2] = {b.left.data(), b.right.data()};
        float* ob[2] = {stored.left.data(), stored.right.data()};
        adding->Process(ia, oa, 2048);
        storing->ProcessReplacing(ib, ob, 2048);
        for (size_t i = 0; i < noise.size(); ++i) {
            // Exact equality: both units run the same arithmetic on the same noise, so adding 0.25
            // must reproduce the stored sample bit for bit.
            ASSERT_EQ(sum.left[i], 0.25f + stored.left[i]) << type << " " << i;
            ASSERT_EQ(sum.right[i], -0.25f + stored.right[i]) << type << " " << i;
        }
    }
}

// Nothing is a DMod target: a source with full amount and value changes nothing.
TEST(DistortionDspTest, DModSlotsMoveNothing) {
    const StereoBuffer in = WhiteNoise(0.5f, 4800);
    auto plain = MakeDistortion(kTypeValues[2], 0.7f);
    auto modulated = MakeDistortion(kTypeValues[2], 0.7f);
    // All four slots get the same source, full amount and full value.
    for (int slot = 0; slot < 4; ++slot) {
        // Step 9 of 13; DynamicCompressorTest uses the same step as CC1 at its maximum.
        modulated->SetParameter(DModSourceParam(slot), StepToNorm(9, 13, 0), 0);
        modulated->SetParameter(DModAmountParam(slot), 1.0f, 0);
        modulated->SetParameter(DModValueParam(slot), 1.0f, 0);
    }
    FxRenderer rp(DspBlock(*plain), kFs), rm(DspBlock(*modulated), kFs);
    const StereoBuffer a = rp.Render(in), b = rm.Render(in);
    // Bit-identical left outputs mean no slot reaches any parameter.
    for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(a.left[i], b.left[i]) << i;
}

TEST(DistortionDspTest, TextsShowTheValueAskedFor) {
    auto dsp = MakeDistortion(kTypeValues[0]);
    // Drive, tone and mix display their normalised values with three decimals.
    EXPECT_EQ(ParamDisplay(*dsp, kDistDrive, 0.25f), "0.250");
    EXPECT_EQ(ParamDisplay(*dsp, kDistTone, 1.0f), "1.000");
    EXPECT_EQ(ParamDisplay(*dsp, kDistMix, 0.0f), "0.000");
    // Index 36 is past the four own parameters: its text and name are empty and its default and
    // value are 0.
    EXPECT_EQ(ParamDisplay(*dsp, 36, 0.5f), "");
    EXPECT_EQ(ParamName(*dsp, kDistType), "Dist Type");
    EXPECT_EQ(ParamName(*dsp, kDistMix), "Dist Mix");
    EXPECT_EQ(ParamName(*dsp, 36), "");
    EXPECT_EQ(dsp->GetParameterDefault(kDistType), 0.0f);
    EXPECT_EQ(dsp->GetParameterDefault(kDistDrive), 0.5f);
    EXPECT_EQ(dsp->GetParameterDefault(36), 0.0f);
    EXPECT_EQ(dsp->GetParameter(36), 0.0f);
    // SetParameter returns the value it stored; the third argument, 17, does not change it.
    EXPECT_EQ(dsp->SetParameter(kDistDrive, 0.123f, 17), 0.123f);
    EXPECT_EQ(dsp->GetParameter(kDistDrive), 0.123f);
    // The drive knob maps linearly into 0.1..1.0.
    EXPECT_EQ(dsp->GetEngine().DriveTarget(), 0.9f * 0.123f + 0.1f);
}

// A saturator stage: tanh(k hp) / tanh(k) of its high-passed input, mixed with 0.3 of the input.
TEST(DistortionDspTest, SaturatorIsANormalisedTanh) {
    orvel::effector::DistortionSaturator stage;
    // The drive gain under test, 10^1.2, about 15.85.
    const float k = std::pow(10.0f, 1.2f);
    stage.Setup(k, 0.0f, 0.3f);  // coefficient 0: the high-pass passes each step's difference
    float previous = 0.0f;
    // Steps include a zero step, small ones near tanh's linear region and large ones past the
    // clip, up to 2, beyond full scale.
    for (float v : {0.0f, 0.01f, 0.05f, -0.02f, 0.3f, -1.0f, 2.0f}) {
        // With coefficient 0 the high-pass output is this input minus the previous one; for
        // example 0.05 after 0.01 gives hp = 0.04.
        const double hp = static_cast<double>(v) - previous;
        // Dividing by tanh(k) maps hp = 1 to 1; 0.7 = 1 - 0.3 weighs the saturated part against
        // the 0.3 of raw input.
        const double expected = std::tanh(k * hp) / std::tanh(static_cast<double>(k)) * 0.7 + 0.3 * v;
        EXPECT_NEAR(stage.Process(v), expected, 1e-6) << v;
        previous = v;
    }
}
