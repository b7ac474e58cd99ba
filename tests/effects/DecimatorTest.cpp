#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FxTestFixture.h"
#include "effects/DecimatorDsp.h"
#include "engine/ParamQuantise.h"
#include "support/AudioMeasure.h"

using namespace pelm::synth;
using namespace halvo::test;

namespace {

enum Param : int {
    kPreLpf = 32,
    kSampleRate,
    kHighDamp,
    kResolution,
    kOutputLevel,
    kLfoFreq,
    kLfoDepth,
};

constexpr float kFs = 48000.0f;

// As the unit starts a type: fresh state, rate, the own defaults, then on with full wet.
std::unique_ptr<DecimatorDsp> MakeDecimator(float fs = kFs) {
    auto dsp = MakeDsp<DecimatorDsp>();
    dsp->InitState();
    dsp->SetSampleRate(fs);
    for (int i = kFxParamOwnFirst; i < kFxParamCount; ++i) dsp->SetParameter(i, dsp->GetParameterDefault(i), 0);
    PrepareDsp(*dsp, fs, 1.0f);
    return dsp;
}

// The plain sample-and-hold: no pre-filter, no high damp, no LFO.
std::unique_ptr<DecimatorDsp> MakePlainDecimator(float samplingHz, int bits) {
    auto dsp = MakeDecimator();
    dsp->SetParameter(kPreLpf, 0.0f, 0);
    dsp->SetParameter(kHighDamp, 1.0f, 0);  // "Thru "
    dsp->SetParameter(kSampleRate, InvLerp(samplingHz, 1000.0f, 48000.0f), 0);
    dsp->SetParameter(kResolution, StepToNorm(bits, 21, 4), 0);
    return dsp;
}

// Renders after the smoothers have settled on the same signal.
StereoBuffer RenderSettled(DecimatorDsp& dsp, const StereoBuffer& input) {
    FxRenderer r(DspBlock(dsp), kFs);
    r.Render(input);
    return r.Render(input);
}

// Lengths of the runs of (nearly) equal samples between the first and the last change.
std::vector<size_t> RunLengths(const std::vector<float>& x) {
    std::vector<size_t> changes;
    for (size_t i = 1; i < x.size(); ++i)
        if (std::fabs(x[i] - x[i - 1]) > 1e-6f) changes.push_back(i);
    std::vector<size_t> runs;
    for (size_t k = 1; k < changes.size(); ++k) runs.push_back(changes[k] - changes[k - 1]);
    return runs;
}

}  // namespace

TEST(DecimatorDspTest, OneKilohertzHoldsRunsOfFortyEightSamples) {
    auto dsp = MakePlainDecimator(1000.0f, 24);
    const StereoBuffer out = RenderSettled(*dsp, WhiteNoise(0.5f, 96000));
    for (const std::vector<float>* channel : {&out.left, &out.right}) {
        const std::vector<size_t> runs = RunLengths(*channel);
        ASSERT_GT(runs.size(), 1000u);
        double sum = 0.0;
        for (size_t n : runs) sum += static_cast<double>(n);
        EXPECT_NEAR(sum / static_cast<double>(runs.size()), 48.0, 0.01);
    }
}

// DMod slot 0 lowers the sampling frequency by up to 48 kHz, but never below 1000 Hz.
TEST(DecimatorDspTest, DModLowersTheRateToOneKilohertzAtMost) {
    auto dsp = MakePlainDecimator(12000.0f, 24);
    EXPECT_EQ(dsp->GetEffectiveSamplingFrequency(), 12000.0f);
    dsp->SetParameter(DModSourceParam(0), StepToNorm(9, 13, 0), 0);
    dsp->SetParameter(DModAmountParam(0), 0.0f, 0);  // -48000 Hz
    dsp->SetParameter(DModValueParam(0), 1.0f, 0);
    EXPECT_EQ(dsp->GetEffectiveSamplingFrequency(), 1000.0f);
    const std::vector<size_t> runs = RunLengths(RenderSettled(*dsp, WhiteNoise(0.5f, 24000)).left);
    double sum = 0.0;
    for (size_t n : runs) sum += static_cast<double>(n);
    EXPECT_NEAR(sum / static_cast<double>(runs.size()), 48.0, 0.01);
    // Upwards it stops at the host rate: every sample is taken.
    dsp->SetParameter(DModAmountParam(0), 1.0f, 0);
    EXPECT_EQ(dsp->GetEffectiveSamplingFrequency(), kFs);
}

// The held samples lie on the 4-bit grid; the output carries them through the gain
// lanes, which settle within a few millionths of their targets.
TEST(DecimatorDspTest, FourBitsKeepSixteenLevelsAndHoldFullScaleBelowOne) {
    auto dsp = MakePlainDecimator(48000.0f, 4);
    StereoBuffer in = WhiteNoise(1.0f, 9600);
    in.left[4800] = 1.0f;
    in.right[4800] = 1.0f;
    FxRenderer settle(DspBlock(*dsp), kFs);
    settle.Render(in);
    auto onGrid = [](float y, float tolerance) {
        const float level = std::round(y / 0.125f);
        return std::fabs(y - level * 0.125f) <= tolerance && level >= -8.0f && level <= 7.0f;
    };
    FxBlockFn block = DspBlock(*dsp);
    const DecimatorDsp::State& st = *dsp->GetState();
    StereoBuffer out(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        float inL = in.left[i], inR = in.right[i];
        float* inputs[2] = {&inL, &inR};
        float* outputs[2] = {&out.left[i], &out.right[i]};
        block(inputs, outputs, 1);
        ASSERT_TRUE(onGrid(st.heldL, 1e-6f) && onGrid(st.heldR, 1e-6f)) << i << " " << st.heldL << " " << st.heldR;
        ASSERT_TRUE(onGrid(out.left[i], 1e-5f) && onGrid(out.right[i], 1e-5f)) << i;
        if (i == 4800) {
            EXPECT_EQ(st.heldL, 0.875f);
            EXPECT_EQ(st.heldR, 0.875f);
        }
    }
    // Every sample is taken and held one sample: +1.0 comes out as 0.875.
    EXPECT_NEAR(out.left[4801], 0.875f, 1e-5f);
    EXPECT_NEAR(out.right[4801], 0.875f, 1e-5f);
}

// The held value of one sample as the quantiser truncates it: trunc(v * 2^31), masked.
float Truncated(float v, int bits) {
    const auto fixed = static_cast<int32_t>(v * 2147483648.0f);
    const auto mask = static_cast<int32_t>(~((uint32_t{1} << (32 - bits)) - 1u));
    return static_cast<float>(fixed & mask) / 2147483648.0f;
}

// A chord of three sines whose sum peaks at peakDb (dBFS), the right channel inverted.
StereoBuffer Chord(double peakDb, size_t frames) {
    StereoBuffer chord(frames);
    float peak = 0.0f;
    for (size_t i = 0; i < frames; ++i) {
        double sum = 0.0;
        for (const double hz : {261.63, 329.63, 392.0}) sum += std::sin(2.0 * M_PI * hz * static_cast<double>(i) / kFs);
        chord.left[i] = static_cast<float>(sum);
        peak = std::max(peak, std::fabs(chord.left[i]));
    }
    const auto scale = static_cast<float>(std::pow(10.0, peakDb / 20.0) / peak);
    for (size_t i = 0; i < frames; ++i) {
        chord.left[i] *= scale;
        chord.right[i] = -chord.left[i];
    }
    return chord;
}

TEST(DecimatorDspTest, HeldSamplesTruncateTowardsMinusInfinityDownToTheSilenceFloor) {
    // Masking truncates towards minus infinity, however small the signal; only a
    // residual at the floor of silence is held as 0, never as a whole negative step.
    const struct {
        float in;
        float held;
    } cases[] = {{-0.01f, -0.125f}, {0.01f, 0.0f}, {-0.2f, -0.25f}, {0.2f, 0.125f}, {-8e-10f, 0.0f}, {-1e-12f, 0.0f}};
    for (const auto& c : cases) {
        auto dsp = MakePlainDecimator(48000.0f, 4);
        const StereoBuffer out = RenderSettled(*dsp, Dc(c.in, 4800));
        EXPECT_EQ(dsp->GetState()->heldL, c.held) << c.in;
        EXPECT_NEAR(out.left.back(), c.held, 1e-5f) << c.in;
    }
}

TEST(DecimatorDspTest, AQuietChordKeepsItsCrushedSound) {
    // A chord at -19 dBFS lies within one or a few steps at 4 and 8 bits: each
    // sample comes out as its truncation, at the truncation's level.
    const StereoBuffer in = Chord(-19.0, 24000);
    for (const int bits : {4, 8}) {
        auto dsp = MakePlainDecimator(48000.0f, bits);
        const StereoBuffer out = RenderSettled(*dsp, in);
        for (const bool left : {true, false}) {
            const std::vector<float>& x = left ? in.left : in.right;
            const std::vector<float>& y = left ? out.left : out.right;
            std::vector<float> truncated(x.size());
            size_t same = 0;
            for (size_t i = 0; i + 1 < x.size(); ++i) {
                truncated[i] = Truncated(x[i], bits);
                same += std::fabs(y[i + 1] - truncated[i]) <= 1e-5f ? 1 : 0;  // held one sample
            }
            EXPECT_GT(same, x.size() * 99 / 100) << bits << " bits, left " << left;
            EXPECT_NEAR(ToDb(Rms(y) / Rms(truncated)), 0.0, 3.0) << bits << " bits, left " << left;
        }
    }
}

TEST(DecimatorDspTest, AfterTheLastNoteTheOutputEndsAtExactlyZero) {
    // The defaults (pre-filter, 12 kHz, high damp) at 4 and 8 bits, after a chord
    // that ends on a negative swing, loud or quiet: the filters empty and nothing is held.
    for (const int bits : {4, 8}) {
        for (const double peakDb : {-4.0, -19.0}) {
            auto dsp = MakeDecimator();
            dsp->SetParameter(kResolution, StepToNorm(bits, 21, 4), 0);
            FxRenderer r(DspBlock(*dsp), kFs);
            r.Render(Chord(peakDb, 24000));
            r.Render(Silence(r.Frames(2.0)));
            const StereoBuffer last = r.Render(Silence(r.Frames(1.0)));
            for (size_t i = 0; i < last.size(); ++i) {
                ASSERT_EQ(last.left[i], 0.0f) << bits << " bits, " << peakDb << " dBFS, sample " << i;
                ASSERT_EQ(last.right[i], 0.0f) << bits << " bits, " << peakDb << " dBFS, sample " << i;
            }
        }
    }
}

TEST(DecimatorDspTest, TwentyFourBitsLeaveSamplesUnchanged) {
    auto dsp = MakePlainDecimator(48000.0f, 24);
    const StereoBuffer in = WhiteNoise(0.9f, 9600);
    const StereoBuffer out = RenderSettled(*dsp, in);
    for (size_t i = 1; i < out.size(); ++i) {
        ASSERT_NEAR(out.left[i], in.left[i - 1], 1e-5f) << i;
        ASSERT_NEAR(out.right[i], in.right[i - 1], 1e-5f) << i;
    }
}

// Full depth raises the rate to the host rate at the LFO's peak.
TEST(DecimatorDspTest, FullLfoDepthReachesTheHostRateAtThePeak) {
    auto dsp = MakePlainDecimator(1000.0f, 24);
    dsp->SetParameter(kLfoFreq, InvLerp(100.0f, 1.0f, 230.0f), 0);  // 2 Hz
    dsp->SetParameter(kLfoDepth, 1.0f, 0);
    dsp->Reset();
    FxRenderer r(DspBlock(*dsp), kFs);
    const std::vector<size_t> runs = RunLengths(r.Render(WhiteNoise(0.5f, 24000)).left);
    size_t shortest = runs.front(), longest = runs.front();
    for (size_t n : runs) {
        shortest = std::min(shortest, n);
        longest = std::max(longest, n);
    }
    EXPECT_EQ(shortest, 1u);
    EXPECT_GE(longest, 40u);
}

TEST(DecimatorDspTest, HighDampThruBypassesTheDampFilter) {
    auto dsp = MakeDecimator();
    EXPECT_LT(dsp->GetState()->dampL, 1.0f);
    dsp->SetParameter(kHighDamp, 1.0f, 0);
    EXPECT_EQ(ParamDisplay(*dsp, kHighDamp, 1.0f), "Thru ");
    EXPECT_EQ(dsp->GetState()->dampL, 1.0f);
    EXPECT_EQ(dsp->GetState()->dampR, 1.0f);
}

// The pre-filter and high damp take the edges off a held 1 kHz square.
TEST(DecimatorDspTest, FiltersSoftenTheSteps) {
    auto plain = MakePlainDecimator(8000.0f, 24);
    auto filtered = MakeDecimator();
    filtered->SetParameter(kSampleRate, InvLerp(8000.0f, 1000.0f, 48000.0f), 0);
    const StereoBuffer in = Sine(7000.0, 0.5f, kFs, 9600);
    const double hard = Goertzel(RenderSettled(*plain, in).left, 9000.0, kFs);
    const double soft = Goertzel(RenderSettled(*filtered, in).left, 9000.0, kFs);
    EXPECT_GT(ToDb(hard / soft), 20.0);  // the 7 kHz tone aliases to 9 kHz (16 - 7)
}

TEST(DecimatorDspTest, OutputLevelAndItsDMod) {
    auto dsp = MakePlainDecimator(48000.0f, 24);
    dsp->SetParameter(kOutputLevel, 0.5f, 0);
    const StereoBuffer in = Sine(440.0, 0.5f, kFs, 9600);
    EXPECT_NEAR(Rms(RenderSettled(*dsp, in).left) / Rms(in.left), 0.5, 1e-3);
    // DMod slot 1: +100 at the full value adds 1.0, clamped to 1.
    dsp->SetParameter(DModSourceParam(1), StepToNorm(9, 13, 0), 0);
    dsp->SetParameter(DModAmountParam(1), 1.0f, 0);
    dsp->SetParameter(DModValueParam(1), 1.0f, 0);
    EXPECT_NEAR(Rms(RenderSettled(*dsp, in).left) / Rms(in.left), 1.0, 1e-3);
    dsp->SetParameter(DModValueParam(1), 0.0f, 0);
    EXPECT_LT(Rms(RenderSettled(*dsp, in).left), 1e-6);
}

TEST(DecimatorDspTest, TextsNamesAndDefaults) {
    auto dsp = MakeDecimator();
    struct Case {
        int index;
        float value;
        const char* text;
    };
    for (const Case c : {Case{kPreLpf, 1.0f, "On"}, Case{kPreLpf, 0.0f, "Off"}, Case{kSampleRate, 0.0f, " 1.000"},
                         Case{kSampleRate, 1.0f, "48.000"}, Case{kHighDamp, 0.0f, " 20.00"},
                         Case{kResolution, 0.0f, "      4"}, Case{kResolution, 1.0f, "     24"},
                         Case{kOutputLevel, 1.0f, "100.0"}, Case{kLfoFreq, 1.0f, "20.000"},
                         Case{kLfoDepth, 0.5f, " 50.0"}, Case{DModAmountParam(0), 1.0f, "48000.000"},
                         Case{DModAmountParam(1), 0.0f, "-100.000"}, Case{DModAmountParam(2), 1.0f, "20.000"},
                         Case{DModAmountParam(3), 0.5f, "50.000"}, Case{39, 0.5f, ""}}) {
        EXPECT_EQ(ParamDisplay(*dsp, c.index, c.value), c.text) << c.index << " " << c.value;
    }
    EXPECT_EQ(ParamName(*dsp, kSampleRate), "Sample Rate");
    EXPECT_EQ(ParamLabel(*dsp, kSampleRate), "kHz");
    EXPECT_EQ(ParamLabel(*dsp, kResolution), "bit");
    EXPECT_EQ(ParamLabel(*dsp, DModAmountParam(0)), "Hz");
    EXPECT_EQ(ParamLabel(*dsp, DModAmountParam(1)), "");
    EXPECT_EQ(ParamLabel(*dsp, DModAmountParam(2)), "Hz");
    EXPECT_EQ(ParamName(*dsp, DModValueParam(0)), "DMod:Sampling Freq");
    EXPECT_EQ(ParamName(*dsp, DModValueParam(1)), "DMod:Output Level");
    EXPECT_EQ(ParamName(*dsp, DModValueParam(2)), "DMod:LFO Freq");
    EXPECT_EQ(ParamName(*dsp, DModValueParam(3)), "DMod:Depth");
    EXPECT_EQ(ParamName(*dsp, 39), "");

    EXPECT_EQ(dsp->GetParameterDefault(kPreLpf), 1.0f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kSampleRate), 11000.0f / 47000.0f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kHighDamp), 4141.0f / 19981.0f);
    EXPECT_EQ(dsp->GetParameterDefault(kResolution), 1.0f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kLfoFreq), 9.0f / 229.0f);
    EXPECT_EQ(dsp->GetParameterDefault(kLfoDepth), 0.0f);
    EXPECT_EQ(dsp->GetParameterDefault(DModSourceParam(0)), 0.0f);
    dsp->SetParameter(kHighDamp, 0.25f, 0);
    EXPECT_EQ(dsp->GetParameter(kHighDamp), 0.25f);
}
