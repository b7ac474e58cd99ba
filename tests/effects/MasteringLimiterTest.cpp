#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "FxTestFixture.h"
#include "effects/MasteringLimiterDsp.h"
#include "effects/FxDspFactory.h"
#include "engine/ParamQuantise.h"
#include "support/AudioMeasure.h"

using namespace pelm::synth;
using namespace halvo::test;

namespace {

enum : int { kThreshold = 32, kCeiling, kRelease };

std::unique_ptr<MasteringLimiterDsp> MakeReady(float rate, float thresholdDb, float ceilingDb, float dryWet = 1.0f) {
    auto dsp = MakeDsp<MasteringLimiterDsp>();
    dsp->InitState();
    dsp->SetSampleRate(rate);
    for (int i = kFxParamOwnFirst; i < kFxParamCount; ++i) dsp->SetParameter(i, dsp->GetParameterDefault(i), 0);
    dsp->SetParameter(kThreshold, InvLerp(thresholdDb, -30.0f, 0.0f), 0);
    dsp->SetParameter(kCeiling, InvLerp(ceilingDb, -30.0f, 0.0f), 0);
    PrepareDsp(*dsp, rate, dryWet);
    return dsp;
}

float MaxAbs(const StereoBuffer& b) {
    float m = 0.0f;
    for (size_t i = 0; i < b.size(); ++i) m = std::max({m, std::fabs(b.left[i]), std::fabs(b.right[i])});
    return m;
}

}  // namespace

TEST(MasteringLimiter, IsBuiltByTheFactory) {
    std::unique_ptr<EffectDsp> dsp(CreateEffectDsp(4, nullptr, 4));
    ASSERT_NE(dynamic_cast<MasteringLimiterDsp*>(dsp.get()), nullptr);
}

TEST(MasteringLimiter, GainWindowIsAShiftedHannWindowSummingBelowOne) {
    const double sum = std::accumulate(LimiterGainWindow.begin(), LimiterGainWindow.end(), 0.0);
    EXPECT_NEAR(sum, 0.99803, 1e-5);
    EXPECT_NEAR(LimiterGainWindow[0], 6.8607e-05f, 1e-9f);
    EXPECT_EQ(LimiterGainWindow[1], 0.0f);
    EXPECT_EQ(LimiterGainWindow[3], 0.0f);
    EXPECT_NEAR(LimiterGainWindow[4], 0.0016843f, 1e-7f);
    EXPECT_NEAR(LimiterGainWindow[5], 0.00027381f, 1e-8f);
    EXPECT_NEAR(LimiterGainWindow[32], 0.030303f, 1e-6f);
    EXPECT_NEAR(LimiterGainWindow[63], 0.0024052f, 1e-7f);
    EXPECT_EQ(LimiterGainWindow[64], LimiterGainWindow[0]);
}

// 10 s of full-scale noise in host blocks twice the gain history: nothing passes the ceiling.
TEST(MasteringLimiter, FullScaleNoiseNeverPassesTheCeiling) {
    auto dsp = MakeReady(48000.0f, -12.0f, -1.0f);
    FxRenderer r(DspBlock(*dsp), 48000.0, 32768);
    r.Settle(0.1);
    const StereoBuffer out = r.Render(WhiteNoise(1.0f, r.Frames(10.0), 7));
    const float peak = MaxAbs(out);
    EXPECT_LE(peak, 0.8912508f);
    EXPECT_GT(peak, 0.85f);  // limited, not muted
    EXPECT_LT(dsp->GetMeter(0), 0.3f);  // 12 dB of drive into full scale
    EXPECT_EQ(dsp->GetMeter(1), 0.0f);
}

// Long host blocks are processed in slices, and the gain window carries across calls:
// the block size changes nothing.
TEST(MasteringLimiter, OutputDoesNotDependOnTheBlockSize) {
    const StereoBuffer noise = WhiteNoise(1.0f, 40000, 3);
    auto big = MakeReady(44100.0f, -6.0f, 0.0f);
    auto small = MakeReady(44100.0f, -6.0f, 0.0f);
    const StereoBuffer a = FxRenderer(DspBlock(*big), 44100.0, 40000).Render(noise);
    const StereoBuffer b = FxRenderer(DspBlock(*small), 44100.0, 100).Render(noise);
    for (size_t i = 0; i < noise.size(); ++i) {
        ASSERT_EQ(a.left[i], b.left[i]) << i;
        ASSERT_EQ(a.right[i], b.right[i]) << i;
    }
}

// An event far into a long call lands at its own sample, not at its offset within a slice.
TEST(MasteringLimiter, EventsKeepTheirOffsetsInLongCalls) {
    auto dsp = MakeReady(48000.0f, -12.0f, 0.0f);
    FxRenderer r(DspBlock(*dsp), 48000.0, 32768);
    r.Render(Dc(0.05f, r.Frames(0.1)));
    const int32_t at = 20000;
    dsp->SetParameter(kThreshold, InvLerp(-6.0f, -30.0f, 0.0f), at);
    const StereoBuffer out = r.Render(Dc(0.05f, 32768));
    const float before = 0.05f * 3.98107f * 0.998027f;
    const float after = 0.05f * 1.99526f * 0.998027f;
    EXPECT_NEAR(out.left[at - 1], before, 1e-4f);
    EXPECT_NEAR(out.left[at - 16384 + 200], before, 1e-4f);
    EXPECT_LT(out.left[at + 1], before - 1e-4f);  // the window starts to fall at once
    EXPECT_NEAR(out.left[at + 65], after, 1e-4f);
}

// Below the threshold the gain is 1 / threshold, smoothed by the window (sum 0.998027).
TEST(MasteringLimiter, ThresholdActsAsDriveBelowIt) {
    auto dsp = MakeReady(48000.0f, -6.0f, 0.0f);
    FxRenderer r(DspBlock(*dsp), 48000.0);
    r.Settle(0.1);
    dsp->GetMeter(0);  // restarts the meter after the window has filled
    const StereoBuffer out = r.Render(Dc(0.1f, r.Frames(0.2)));
    EXPECT_NEAR(out.left.back(), 0.19913f, 0.0002f);
    EXPECT_NEAR(out.right.back(), 0.19913f, 0.0002f);
    EXPECT_EQ(dsp->GetMeter(0), 1.0f);  // gains above 1.0 read as 1.0
}

TEST(MasteringLimiter, WetPathLagsTheDryPathBy64Samples) {
    const struct { float dryWet; size_t first; } cases[] = {{1.0f, 64}, {0.0f, 0}};
    for (const auto& c : cases) {
        auto dsp = MakeReady(48000.0f, -6.0f, 0.0f, c.dryWet);
        FxRenderer r(DspBlock(*dsp), 48000.0);
        r.Settle(0.1);
        const StereoBuffer out = r.Render(Dc(0.1f, 200));
        EXPECT_EQ(FirstNonZero(out.left, 1e-4f), c.first) << c.dryWet;
    }
}

// A spike on the left takes the common gain down to 1.0: the smoothed gain starts to fall
// 64 samples before the spike leaves the delay, is lowest when it does, then recovers by the
// release factor (90 % of the way in the release time). The quiet right channel shows it.
TEST(MasteringLimiter, SpikeDucksBothChannelsAndTheGainRecoversWithTheRelease) {
    const float rate = 48000.0f;
    const float quiet = 0.05f;
    const float drive = 1.0f / std::pow(10.0f, -12.0f / 20.0f);
    const float windowSum = 0.998027f;
    for (const float releaseMs : {50.0f, 200.0f}) {
        auto dsp = MakeReady(rate, -12.0f, 0.0f);
        dsp->SetParameter(kRelease, InvLerp(releaseMs, 0.01f, 1000.0f), 0);
        FxRenderer r(DspBlock(*dsp), rate);
        r.Render(Dc(quiet, r.Frames(0.1)));
        StereoBuffer in = Dc(quiet, r.Frames(1.0));
        in.left[0] = 1.0f;
        const StereoBuffer out = r.Render(in);

        EXPECT_NEAR(out.left[64], windowSum, 1e-4f) << releaseMs;
        const auto lowest = std::min_element(out.right.begin(), out.right.begin() + 400);
        EXPECT_EQ(lowest - out.right.begin(), 64) << releaseMs;
        EXPECT_NEAR(*lowest, quiet * windowSum, 1e-5f) << releaseMs;
        EXPECT_LT(out.right[0], quiet * drive * windowSum * 0.9999f) << releaseMs;

        // The window is centred 32 samples back: after the release time 10 % of the dip is left.
        const size_t afterRelease = 64 + 32 + r.Frames(releaseMs / 1000.0);
        EXPECT_NEAR(out.right[afterRelease] / (quiet * windowSum), drive - 0.1f * (drive - 1.0f), 0.01f * drive)
            << releaseMs;
        EXPECT_NEAR(out.right.back(), quiet * drive * windowSum, 1e-4f) << releaseMs;
    }
}

TEST(MasteringLimiter, ParameterTexts) {
    auto dsp = MakeReady(48000.0f, 0.0f, 0.0f);
    EXPECT_EQ(ParamDisplay(*dsp, kRelease, 1.0f), "1000.0");
    EXPECT_EQ(ParamDisplay(*dsp, kRelease, dsp->GetParameterDefault(kRelease)), "1.000");
    EXPECT_EQ(ParamDisplay(*dsp, kRelease, 0.5f), "500.0");
    EXPECT_EQ(ParamDisplay(*dsp, kThreshold, 0.8f), "- 6.00");
    EXPECT_EQ(ParamDisplay(*dsp, kCeiling, 1.0f), "  0.00");
    EXPECT_EQ(ParamDisplay(*dsp, 35, 0.5f), "");
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kRelease), 0.99f / 999.99f);
    EXPECT_EQ(dsp->GetParameterDefault(kThreshold), 1.0f);
    char text[64];
    dsp->GetParameterName(kCeiling, text);
    EXPECT_STREQ(text, "Output Ceiling");
    dsp->GetParameterLabel(kRelease, text);
    EXPECT_STREQ(text, "ms");
}
