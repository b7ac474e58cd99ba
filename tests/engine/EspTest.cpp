/*
 * Drives the external signal processor directly on one zeroed VoiceBlock, with a sine fed to all
 * four lanes. EspRig sets constants from corner frequencies at 44.1 kHz and settings carrying a +1
 * offset, then settles them so that measurements start without a glide. Each sample calls
 * BeginSample and then StepBlock, whose two flags ask for the band-pass and converter stages. The
 * rig tracks the envelope extremes, trigger toggles and the converter sum on lane 0, and
 * ResetMeasures starts a fresh measuring window.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/CurveTables.h"
#include "engine/Esp.h"

namespace pelm::synth {
namespace {

constexpr double kFs = 44100.0;
using Esp = ExtSignalProcessor;

// A processor and one block driven by a sine into every lane.
struct EspRig {
    // Zeroes the whole block, then resets each lane's processor state before any constants or
    // settings are applied.
    EspRig()
    {
        std::memset(&block, 0, sizeof block);
        for (int lane = 0; lane < 4; ++lane)
            Esp::ResetLane(block, lane);
        Esp::Constants c;
        // HighPole and LowPole take a corner frequency and the sample rate and give filter
        // coefficients for those corners.
        c.inputHighPole = static_cast<float>(HighPole(23.31, kFs));
        // 1 − 1 / (0.001 · 44100) ≈ 0.9773, a 1 ms time constant for attack. The release line
        // gives 22 ms, ≈ 0.99897.
        c.attack = static_cast<float>(1.0 - 1.0 / (0.001 * kFs));
        c.release = static_cast<float>(1.0 - 1.0 / (0.022 * kFs));
        c.converterPole = static_cast<float>(LowPole(350.0, kFs));
        esp.SetConstants(c);
        // Unity gain, full preamplifier bandwidth, threshold 0.5, band-pass
        // from about 47 Hz to 5 kHz, converter smoothing at 26 Hz.
        esp.SetSetting(Esp::Gain, 2.0f);
        esp.SetSetting(Esp::InputPole, 1.0f);
        SetThreshold(0.5f);
        // The coefficient plus the +1 offset that every setting value carries.
        esp.SetSetting(Esp::LowCut, static_cast<float>(HighPole(47.28, kFs)) + 1.0f);
        esp.SetSetting(Esp::HighCutA, static_cast<float>(LowPole(5250.0, kFs)) + 1.0f);
        esp.SetSetting(Esp::HighCutB, static_cast<float>(LowPole(25.8, kFs)) + 1.0f);
        esp.SetSetting(Esp::CvAdjust, 1.959f);
        // Jumps each setting to its target; otherwise the values would glide at 1 % per sample, as
        // the last test shows.
        esp.SettleSettings();
    }

    // The threshold is stored with the same +1 offset.
    void SetThreshold(float t) { esp.SetSetting(Esp::Threshold, t + 1.0f); }

    // Runs a sine of the given amplitude and frequency into every lane.
    void Sine(double amplitude, double frequency, int samples, bool bandPass = false, bool converter = false)
    {
        // n keeps running across calls, so a later Sine continues the waveform without a phase
        // jump.
        for (int i = 0; i < samples; ++i, ++n) {
            const float x = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * n / kFs));
            const float in[4] = {x, x, x, x};
            // BeginSample must come before each StepBlock call.
            esp.BeginSample();
            esp.StepBlock(block, in, bandPass, converter);
            // The envelope jack reads half the envelope, so it is doubled to compare with the 0.8
            // status level and the threshold.
            envelopeMin = std::min(envelopeMin, 2.0f * block.espEnvOut[0]);
            envelopeMax = std::max(envelopeMax, 2.0f * block.espEnvOut[0]);
            // Counts each change of lane 0's trigger output since the last ResetMeasures.
            if (block.espTrigOut[0] != trigger) {
                ++toggles;
                trigger = block.espTrigOut[0];
            }
            converterSum += block.espFvOut[0];
        }
    }

    // The sentinels sit outside the doubled envelope range, so the first sample sets both
    // extremes.
    void ResetMeasures()
    {
        envelopeMin = 2.0f;
        envelopeMax = -2.0f;
        toggles = 0;
        converterSum = 0.0;
    }

    Esp esp;
    VoiceBlock block;
    long n = 0;
    float envelopeMin = 2.0f, envelopeMax = -2.0f;
    // Starts idle, matching freshly reset lanes.
    float trigger = kEspTriggerIdle;
    int toggles = 0;
    double converterSum = 0.0;
};

// Fixture that gives each test direct access to a fresh rig's members.
class EspStage : public ::testing::Test, public EspRig {};

TEST_F(EspStage, EnvelopeFollowsTheInputLevel)
{
    Sine(0.1, 1000.0, 4410);
    const float quiet = block.espEnvOut[0];
    EXPECT_FALSE(esp.EnvelopeHigh());
    Sine(0.3, 1000.0, 4410);
    const float louder = block.espEnvOut[0];
    // Tripling the amplitude must more than double the envelope.
    EXPECT_GT(louder, 2.0f * quiet);
    EXPECT_FALSE(esp.EnvelopeHigh());
    // Above 0.8 (the envelope jack reads half of it) the status value lights.
    Sine(0.6, 1000.0, 4410);
    EXPECT_GT(2.0f * block.espEnvOut[0], 0.8f);
    EXPECT_TRUE(esp.EnvelopeHigh());
    // espAmpOut is espPre scaled by the fixed factor in this check.
    EXPECT_NEAR(block.espAmpOut[0] / 0.10931174f, block.espPre[0], 1e-6f);
}

TEST_F(EspStage, TriggerHysteresisHoldsEitherState)
{
    // Measure where a quiet sine's envelope hovers, then put the threshold in
    // its middle: the ripple stays inside the hysteresis band.
    Sine(0.25, 1000.0, 8820);
    ResetMeasures();
    Sine(0.25, 1000.0, 4410);
    const float hover = 0.5f * (envelopeMin + envelopeMax);
    // Ripple narrower than twice the hysteresis, so a threshold in its middle leaves the envelope
    // within kHysteresis on both sides.
    ASSERT_LT(envelopeMax - envelopeMin, 2.0f * Esp::kHysteresis);

    // From released: the hovering envelope never triggers.
    SetThreshold(hover);
    // Settled at once, so the new threshold does not glide across the envelope.
    esp.SettleSettings();
    ASSERT_EQ(block.espTrigOut[0], kEspTriggerIdle);
    ResetMeasures();
    Sine(0.25, 1000.0, 8820);
    EXPECT_EQ(toggles, 0);
    EXPECT_FALSE(esp.Triggered());

    // A louder input triggers; back at the hovering level it stays triggered.
    Sine(0.5, 1000.0, 4410);
    // A triggered lane's output reads 0.
    ASSERT_EQ(block.espTrigOut[0], 0.0f);
    EXPECT_TRUE(esp.Triggered());
    Sine(0.25, 1000.0, 4410);  // the envelope falls into the band
    // Reset after the fall, so toggles count only the hovering stretch.
    ResetMeasures();
    Sine(0.25, 1000.0, 8820);
    EXPECT_EQ(toggles, 0);
    EXPECT_EQ(block.espTrigOut[0], 0.0f);

    // Clearly below the band it releases.
    Sine(0.05, 1000.0, 8820);
    EXPECT_EQ(block.espTrigOut[0], kEspTriggerIdle);
    EXPECT_FALSE(esp.Triggered());
}

TEST_F(EspStage, BandPassAndConverterRunOnlyWhenAsked)
{
    // 7 marks the outputs, so any write by a stage shows up.
    for (int lane = 0; lane < 4; ++lane)
        block.espBpfOut[lane] = block.espFvOut[lane] = 7.0f;
    Sine(0.3, 500.0, 2000);
    // With both flags off, both outputs keep the marker and the filter state stays at 0.
    EXPECT_EQ(block.espBpfOut[0], 7.0f);
    EXPECT_EQ(block.espFvOut[0], 7.0f);
    EXPECT_EQ(block.espBpfLp4[0], 0.0f);
    EXPECT_EQ(block.espBpfHp1[0], 0.0f);

    Sine(0.3, 500.0, 2000, true, false);
    EXPECT_NE(block.espBpfOut[0], 7.0f);
    EXPECT_EQ(block.espFvOut[0], 7.0f);
    // Band-pass on its own leaves the converter state at 0.
    EXPECT_EQ(block.espConvInt[0], 0.0f);
    EXPECT_EQ(block.espConvLp2[0], 0.0f);

    Sine(0.3, 500.0, 2000, true, true);
    EXPECT_NE(block.espFvOut[0], 7.0f);
}

TEST_F(EspStage, ConverterRisesWithFrequency)
{
    // Starting at −1 makes the first frequency only need a positive mean.
    double previous = -1.0;
    for (const double f : {110.0, 220.0, 440.0, 880.0}) {
        // A fresh rig per frequency, so no state carries over between frequencies.
        EspRig fresh;
        // One second of warm-up, then a mean over the next half second. Each octave up must raise
        // the mean by more than 20 %.
        fresh.Sine(0.3, f, 44100, true, true);
        fresh.ResetMeasures();
        fresh.Sine(0.3, f, 22050, true, true);
        const double mean = fresh.converterSum / 22050.0;
        EXPECT_GT(mean, previous * 1.2) << f << " Hz";
        previous = mean;
    }
}

TEST_F(EspStage, CleanupIdlesEveryLane)
{
    Sine(0.6, 1000.0, 4410, true, true);
    ASSERT_EQ(block.espTrigOut[1], 0.0f);
    // Lane 0 keeps its mask bit, yet the checks below expect every lane cleared, including lane 0.
    block.laneMask = 0x1;  // lanes 1 to 3 silent
    esp.CleanupBlock(block);
    // EndCleanup follows CleanupBlock and is expected to clear the Active, EnvelopeHigh and
    // Triggered flags.
    esp.EndCleanup();
    for (int lane = 0; lane < 4; ++lane) {
        EXPECT_EQ(block.espAmpOut[lane], 0.0f);
        EXPECT_EQ(block.espEnvOut[lane], 0.0f);
        EXPECT_EQ(block.espTrigOut[lane], kEspTriggerIdle);
        EXPECT_EQ(block.espBpfOut[lane], 0.0f);
        EXPECT_EQ(block.espFvOut[lane], 0.0f);
        EXPECT_EQ(block.espFollower[lane], 0.0f);
        EXPECT_EQ(block.espBpfLp4[lane], 0.0f);
        EXPECT_EQ(block.espConvLp2[lane], 0.0f);
    }
    EXPECT_FALSE(esp.Active());
    EXPECT_FALSE(esp.EnvelopeHigh());
    EXPECT_FALSE(esp.Triggered());
}

TEST_F(EspStage, SettingsGlideWhileRunning)
{
    esp.SetSetting(Esp::CvAdjust, 1.5f);
    // SetSetting only sets a target; the value moves on the next processed sample.
    EXPECT_NEAR(esp.SettingValue(Esp::CvAdjust), 1.959f, 1e-5f);
    Sine(0.0, 100.0, 1);
    // Each sample moves the value 1 % of the way to the target: 1.959 · 0.99 + 1.5 · 0.01 ≈
    // 1.9544.
    EXPECT_NEAR(esp.SettingValue(Esp::CvAdjust), 1.959f * 0.99f + 0.015f, 1e-5f);
    Sine(0.0, 100.0, 1000);
    // After 1001 samples the gap is 0.459 · 0.99^1001 ≈ 2e-5.
    EXPECT_NEAR(esp.SettingValue(Esp::CvAdjust), 1.5f, 1e-4f);
}

}  // namespace
}  // namespace pelm::synth
