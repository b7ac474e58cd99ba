#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "FxTestFixture.h"
#include "effects/EnsembleDsp.h"
#include "effects/FxDspFactory.h"
#include "engine/ParamQuantise.h"
#include "support/AudioMeasure.h"

using namespace pelm::synth;
using namespace halvo::test;

namespace {

constexpr int kHighDamp = 32;
constexpr int kStereo = 33;
constexpr int kIntensity = 34;

// As the unit starts a type: fresh state, rate, every default, then on.
std::unique_ptr<EnsembleDsp> MakeEnsemble(float fs, float dryWet = 1.0f) {
    auto dsp = MakeDsp<EnsembleDsp>();
    dsp->InitState();
    dsp->SetSampleRate(fs);
    for (int i = kFxParamOwnFirst; i < kFxParamCount; ++i) dsp->SetParameter(i, dsp->GetParameterDefault(i), 0);
    PrepareDsp(*dsp, fs, dryWet);
    return dsp;
}

float HighDampNorm(float hz) { return (hz - 20.0f) / 19981.0f; }

StereoBuffer SettledImpulseResponse(EnsembleDsp& dsp, float fs, size_t frames) {
    FxRenderer r(DspBlock(dsp), fs);
    r.Settle(0.3);
    return r.ImpulseResponse(frames);
}

}  // namespace

TEST(EnsembleDspTest, IsBuiltByTheFactory) {
    std::unique_ptr<EffectDsp> dsp(CreateEffectDsp(12, nullptr, 4));
    ASSERT_NE(dynamic_cast<EnsembleDsp*>(dsp.get()), nullptr);
}

// Stereo 0 modulates both channels alike: a mono input stays bit-identical; Stereo 10 spreads it.
TEST(EnsembleDspTest, StereoZeroKeepsAMonoInputMono) {
    const float fs = 48000.0f;
    StereoBuffer mono = WhiteNoise(0.3f, 24000);
    mono.right = mono.left;
    for (float stereo : {0.0f, 1.0f}) {
        auto dsp = MakeEnsemble(fs, 0.5f);
        dsp->SetParameter(kStereo, stereo, 0);
        dsp->SetParameter(kHighDamp, HighDampNorm(5000.0f), 0);
        FxRenderer r(DspBlock(*dsp), fs);
        r.Settle(0.3);
        const StereoBuffer out = r.Render(mono);
        if (stereo == 0.0f) {
            EXPECT_EQ(out.left, out.right);
        } else {
            EXPECT_NE(out.left, out.right);
        }
    }
}

// The longest read is 1.0833 x depth + 1 samples (307.2 at Intensity 10 and 48 kHz): nothing of
// an impulse is heard from sample 335 on.
TEST(EnsembleDspTest, WetResponseEndsAfterTheLongestDelay) {
    const float fs = 48000.0f;
    auto dsp = MakeEnsemble(fs, 1.0f);
    dsp->SetParameter(kIntensity, 1.0f, 0);
    dsp->SetParameter(kHighDamp, 1.0f, 0);
    const StereoBuffer out = SettledImpulseResponse(*dsp, fs, 2048);
    EXPECT_GT(Rms(out.left, 1, 335), 0.01);  // the three taps are heard inside the window
    for (size_t i = 335; i < out.size(); ++i) {
        ASSERT_EQ(out.left[i], 0.0f) << i;
        ASSERT_EQ(out.right[i], 0.0f) << i;
    }
}

// Intensity 0 still modulates: the depth floor is 0.125 x 0.0128 x fs (76.8 samples at 48 kHz),
// so impulses sent at different moments come back differently, all within 1.0833 x 76.8 + 1.
TEST(EnsembleDspTest, IntensityZeroStillModulates) {
    const float fs = 48000.0f;
    auto dsp = MakeEnsemble(fs, 1.0f);
    dsp->SetParameter(kIntensity, 0.0f, 0);
    const float depth = EnsembleDsp::DepthSamples(0.0f, fs);
    EXPECT_FLOAT_EQ(depth, 76.8f);
    FxRenderer r(DspBlock(*dsp), fs);
    r.Settle(0.3);
    const StereoBuffer a = r.ImpulseResponse(512);
    r.Settle(0.05);
    const StereoBuffer b = r.ImpulseResponse(512);
    EXPECT_NE(a.left, b.left);
    EXPECT_EQ(Rms(a.left, static_cast<size_t>(1.0833f * depth) + 2, 512), 0.0);
}

// "Thru " switches the damping off even when DMod slot 0 pulls the frequency down; below it
// DMod moves the frequency (here to its 20 Hz floor).
TEST(EnsembleDspTest, HighDampThruIgnoresItsDMod) {
    const float fs = 48000.0f;
    auto energy = [&](float highDamp, bool dmod) {
        auto dsp = MakeEnsemble(fs, 1.0f);
        dsp->SetParameter(kHighDamp, highDamp, 0);
        if (dmod) {
            dsp->SetParameter(DModSourceParam(0), StepToNorm(1, kFxDModSourceCount), 0);
            dsp->SetParameter(DModAmountParam(0), 0.0f, 0);  // -19980 Hz
            dsp->SetParameter(DModValueParam(0), 1.0f, 0);
        }
        const StereoBuffer out = SettledImpulseResponse(*dsp, fs, 4096);
        return WindowEnergy(out.left, 1, out.size());
    };
    const double thru = energy(1.0f, false);
    EXPECT_EQ(energy(1.0f, true), thru);
    EXPECT_LT(ToDb(std::sqrt(energy(HighDampNorm(20000.0f), true) / thru)), -20.0);
    EXPECT_NEAR(ToDb(std::sqrt(energy(HighDampNorm(20000.0f), false) / thru)), 0.0, 1.0);
}

// Depths are as the law gives them up to 192 kHz; above, the longest read stays inside the ring.
TEST(EnsembleDspTest, DepthIsCappedAtTheRingAboveTheUsualRates) {
    for (float fs : {44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
        EXPECT_FLOAT_EQ(EnsembleDsp::DepthSamples(1.0f, fs), 0.5f * 0.0128f * fs) << fs;
        EXPECT_FLOAT_EQ(EnsembleDsp::DepthSamples(0.0f, fs), 0.125f * 0.0128f * fs) << fs;
    }
    for (float fs : {384000.0f, 768000.0f}) {
        const float longest = EnsembleDsp::DepthSamples(1.0f, fs) * (EnsembleDsp::kFastWeight + EnsembleDsp::kSlowWeight);
        EXPECT_LT(longest + 1.0f, static_cast<float>(EnsembleDsp::kRingFrames)) << fs;
        EXPECT_GT(longest, 2000.0f) << fs;
    }
}

// Dry/Wet is the base's: the dry gain is 1 - wet.
TEST(EnsembleDspTest, DryWetFollowsTheBaseLaw) {
    const float fs = 48000.0f;
    for (float dryWet : {0.0f, 0.3f, 1.0f}) {
        auto dsp = MakeEnsemble(fs, dryWet);
        const StereoBuffer out = SettledImpulseResponse(*dsp, fs, 4);
        EXPECT_NEAR(out.left[0], 1.0f - dryWet, 1e-5f) << dryWet;  // the taps are all late
    }
}

TEST(EnsembleDspTest, TextsNamesAndDefaults) {
    auto dsp = MakeEnsemble(48000.0f);
    struct Case {
        int index;
        float value;
        const char* text;
    };
    for (const Case& c : {Case{kHighDamp, 1.0f, "Thru "}, Case{kHighDamp, 0.0f, " 20.00"},
                          Case{kStereo, 0.5f, " 5.00"}, Case{kIntensity, 1.0f, "10.00"},
                          Case{DModAmountParam(0), 1.0f, "19980.000"}, Case{DModAmountParam(1), 0.0f, "-10.000"},
                          Case{kFxParamDryWet, 1.0f, "000:100"}, Case{35, 0.5f, ""}}) {
        EXPECT_EQ(ParamDisplay(*dsp, c.index, c.value), c.text) << c.index;
    }
    EXPECT_EQ(ParamName(*dsp, DModValueParam(0)), "DMod:High Damp");
    EXPECT_EQ(ParamName(*dsp, DModValueParam(1)), "DMod:Intensity");
    EXPECT_EQ(ParamName(*dsp, kIntensity), "Intensity");
    EXPECT_EQ(ParamName(*dsp, 35), "");
    EXPECT_EQ(ParamLabel(*dsp, DModAmountParam(0)), "Hz");
    EXPECT_EQ(ParamLabel(*dsp, kHighDamp), "Hz");
    EXPECT_EQ(ParamLabel(*dsp, kStereo), "");
    EXPECT_EQ(dsp->GetParameterDefault(kHighDamp), 1.0f);
    EXPECT_EQ(dsp->GetParameterDefault(kStereo), 0.5f);
    EXPECT_EQ(dsp->GetParameterDefault(kIntensity), 0.5f);
    EXPECT_EQ(dsp->GetParameterDefault(kFxParamDryWet), 1.0f);
    EXPECT_EQ(dsp->SetParameter(40, 0.7f, 0), 0.7f);
    EXPECT_EQ(dsp->GetParameter(40), 0.0f);
}
