/*
 * Checks the building blocks shared by the dynamics effects, plus one property of the effects
 * built from them. The envelope-follower functions are stepped by hand and compared with
 * closed-form results. The meter rearm is driven through its read-then-restart order. The 16-tap
 * polyphase filter is probed with unit inputs to show which taps each phase and decimator step
 * use. The last test builds four factory types twice and compares the adding and replacing output
 * calls.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "FxTestFixture.h"
#include "effects/FxDspFactory.h"
#include "effects/FxEnvelopeFollower.h"
#include "effects/FxMeterRearm.h"
#include "effects/FxPolyphase4x.h"

using namespace pelm::synth;

TEST(FxEnvelopeFollower, CoefficientCoversNinetyPercentOfAStepInItsTime) {
    for (const float rate : {44100.0f, 48000.0f, 96000.0f}) {
        const float ms = 10.0f;
        // The coefficient is checked by its effect: stepping toward a held 1.0 from 0 for ms worth
        // of frames must land at 0.9.
        const float coefficient = FollowerCoefficient(rate, ms);
        float level = 0.0f;
        // Rounded frame count, for example 441 at 44.1 kHz and 480 at 48 kHz for 10 ms.
        const int frames = static_cast<int>(std::lround(rate * ms / 1000.0f));
        for (int i = 0; i < frames; ++i) level = AttackStep(level, 1.0f, coefficient);
        EXPECT_NEAR(level, 0.9f, 0.001f) << rate;
    }
}

TEST(FxEnvelopeFollower, PeakEnvelopeJumpsUpAndDecaysAtTheSameSpeedAtEveryRate) {
    // A higher input replaces the envelope at once; a lower one decays it by the factor: 0.7 x 0.5
    // = 0.35.
    EXPECT_EQ(PeakEnvelopeStep(0.2f, 0.7f, 0.999f), 0.7f);
    EXPECT_FLOAT_EQ(PeakEnvelopeStep(0.7f, 0.1f, 0.5f), 0.35f);
    // Treated as a per-sample decay factor at 48 kHz; DecayFactorAtRate converts it to the other
    // rate.
    const double at48 = 0.999755859375;
    // One second of decay is the same at 48 kHz and at 96 kHz.
    const double perSecond48 = std::pow(static_cast<double>(DecayFactorAtRate(at48, 48000.0f)), 48000.0);
    const double perSecond96 = std::pow(static_cast<double>(DecayFactorAtRate(at48, 96000.0f)), 96000.0);
    // Comparing the logs of one second's total decay: a ratio of 1 means the same time constant,
    // within 0.1 %.
    EXPECT_NEAR(std::log(perSecond96) / std::log(perSecond48), 1.0, 1e-3);
}

TEST(FxEnvelopeFollower, AttackReleaseUsesTheCoefficientOfTheDirection) {
    // Rising toward 1 uses the attack coefficient: 0 + 0.5 x (1 - 0) = 0.5; falling uses the
    // release one: 1 + 0.1 x (0 - 1) = 0.9.
    EXPECT_FLOAT_EQ(AttackReleaseStep(0.0f, 1.0f, 0.5f, 0.1f), 0.5f);
    EXPECT_FLOAT_EQ(AttackReleaseStep(1.0f, 0.0f, 0.5f, 0.1f), 0.9f);
    // An input equal to the envelope leaves it unchanged.
    EXPECT_EQ(AttackReleaseStep(0.3f, 0.3f, 0.5f, 0.1f), 0.3f);
}

TEST(FxMeterRearm, AReadingRestartsTheMeterOnceAtTheNextCall) {
    // Two meters, each with its own read flag.
    FxMeterRearm<2> rearm;
    float meters[2] = {0.25f, 0.5f};
    rearm.RestartIfRead(0, meters[0], 1.0f);
    EXPECT_EQ(meters[0], 0.25f);  // not read yet: kept
    // Read returns the meter unchanged and marks it for a restart at the next RestartIfRead.
    EXPECT_EQ(rearm.Read(0, meters[0]), 0.25f);
    rearm.RestartIfRead(0, meters[0], 1.0f);
    rearm.RestartIfRead(1, meters[1], 1.0f);
    EXPECT_EQ(meters[0], 1.0f);
    EXPECT_EQ(meters[1], 0.5f);  // the other meter was not read
    meters[0] = 0.75f;
    rearm.RestartIfRead(0, meters[0], 1.0f);
    EXPECT_EQ(meters[0], 0.75f);  // the flag was used up
}

TEST(FxPolyphase4x, InterpolationPhasesUseEveryFourthTap) {
    constexpr float half[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The eight given taps are mirrored into 16: h[8] repeats the last given tap and h[15] the
    // first.
    constexpr FxPolyphase16 f = SymmetricPolyphase16(half);
    EXPECT_EQ(f.h[8], 8.0f);
    EXPECT_EQ(f.h[15], 1.0f);
    float u[4];
    Interpolate4(f, 1.0f, 0.0f, 0.0f, 0.0f, u);  // newest input alone: h0..h3
    EXPECT_EQ(u[0], 1.0f);
    EXPECT_EQ(u[3], 4.0f);
    // Each output phase uses taps four apart across the four inputs, newest first; the oldest
    // input alone reads h12..h15, which the mirror makes 4, 3, 2, 1.
    Interpolate4(f, 0.0f, 0.0f, 0.0f, 1.0f, u);  // oldest input alone: h12..h15
    EXPECT_EQ(u[0], 4.0f);
    EXPECT_EQ(u[3], 1.0f);
}

TEST(FxPolyphase4x, DecimatorWeighsTheNewestSubSampleWithTheFirstTap) {
    constexpr float half[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    constexpr FxPolyphase16 f = SymmetricPolyphase16(half);
    // Zero-initialised history: nothing has been decimated yet.
    FxDecimatorHistory history{};
    const float newestOnly[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The last of the four sub-samples counts as the newest and is weighed by h[0].
    EXPECT_EQ(Decimate4(f, history, newestOnly), f.h[0]);
    const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The same sub-sample, one and three samples later.
    EXPECT_EQ(Decimate4(f, history, none), f.h[4]);
    EXPECT_EQ(Decimate4(f, history, none), f.h[8]);
    EXPECT_EQ(Decimate4(f, history, none), f.h[12]);
    // After four outputs the sub-sample has passed all 16 taps and drops out.
    EXPECT_EQ(Decimate4(f, history, none), 0.0f);
}

// Process adds the effect's output into the outputs; ProcessReplacing stores the same output.
TEST(DynamicsEffects, ProcessAddsWhatProcessReplacingStores) {
    using halvo::test::StereoBuffer;
    // Four factory types; each is built twice with the same arguments so only the output call
    // differs.
    for (const int type : {1, 2, 3, 4}) {
        std::unique_ptr<EffectDsp> adding(CreateEffectDsp(type, nullptr, 4));
        std::unique_ptr<EffectDsp> storing(CreateEffectDsp(type, nullptr, 4));
        for (auto* dsp : {adding.get(), storing.get()}) {
            dsp->InitState();
            dsp->SetSampleRate(48000.0f);
            // Every own parameter is set to its default, as the unit does on a type change.
            for (int i = kFxParamOwnFirst; i < kFxParamCount; ++i) dsp->SetParameter(i, dsp->GetParameterDefault(i), 0);
            halvo::test::PrepareDsp(*dsp, 48000.0f);
        }
        const StereoBuffer noise = halvo::test::WhiteNoise(0.8f, 4096, 11);
        StereoBuffer inA = noise, inB = noise;
        StereoBuffer sum(noise.size()), stored(noise.size());
        // Nonzero, opposite prefills show whether Process adds to the outputs or overwrites them.
        std::fill(sum.left.begin(), sum.left.end(), 0.25f);
        std::fill(sum.right.begin(), sum.right.end(), -0.25f);
        float* ia[2] = {inA.left.data(), inA.right.data()};
        float* ib[2] = {inB.left.data(), inB.right.data()};
        float* oa[2] = {sum.left.data(), sum.right.data()};
        float* ob[2] = {stored.left.data(), stored.right.data()};
        adding->Process(ia, oa, 4096);
        storing->ProcessReplacing(ib, ob, 4096);
        for (size_t i = 0; i < noise.size(); ++i) {
            // Exact equality: both units run the same arithmetic on the same noise with seed 11.
            ASSERT_EQ(sum.left[i], 0.25f + stored.left[i]) << type << " " << i;
            ASSERT_EQ(sum.right[i], -0.25f + stored.right[i]) << type << " " << i;
        }
    }
}
