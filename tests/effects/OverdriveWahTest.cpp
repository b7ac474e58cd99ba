#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstring>
#include <string>

#include "FxTestFixture.h"
#include "FxUnitFixture.h"
#include "effects/OverdriveWahDsp.h"
#include "effects/EffectTypeTable.h"
#include "effects/FxDspFactory.h"
#include "engine/DspMath.h"
#include "engine/ParamQuantise.h"
#include "support/AudioMeasure.h"

using namespace pelm::synth;
using namespace halvo::test;

namespace {

enum : int {
    kWah = 32,
    kPedalMode,
    kWahSweepRange,
    kDriveMode,
    kDrive,
    kPreLowCut,
    kOutputLevel,
    kLowCutoff,
    kLowGain,
    kMid1Cutoff,
    kMid1Q,
    kMid1Gain,
    kMid2Cutoff,
    kMid2Q,
    kMid2Gain,
    kDirectMix,
    kCabinet,
};

constexpr float kVelocity = 6.0f / 12.0f;  // a DMod source other than "Off"

float GainNorm(float db) { return InvLerp(db, -18.0f, 18.0f); }
float LevelNorm(float level) { return InvLerp(level, 0.0f, 50.0f); }
float DriveNorm(float drive) { return InvLerp(drive, 1.0f, 100.0f); }

std::unique_ptr<OverdriveWahDsp> MakeReady(float rate) {
    auto dsp = MakeDsp<OverdriveWahDsp>();
    dsp->InitState();
    dsp->SetSampleRate(rate);
    for (int i = kFxParamOwnFirst; i < kFxParamCount; ++i) dsp->SetParameter(i, dsp->GetParameterDefault(i), 0);
    PrepareDsp(*dsp, rate);
    return dsp;
}

// EQ flat, cabinet off, wah off, no direct signal: the clip and shaper alone.
void SetBareDrive(OverdriveWahDsp& dsp, bool hiGain, float drive, float level) {
    dsp.SetParameter(kLowGain, 0.5f, 0);
    dsp.SetParameter(kMid1Gain, 0.5f, 0);
    dsp.SetParameter(kMid2Gain, 0.5f, 0);
    dsp.SetParameter(kCabinet, 0.0f, 0);
    dsp.SetParameter(kWah, 0.0f, 0);
    dsp.SetParameter(kDirectMix, 0.0f, 0);
    dsp.SetParameter(kDriveMode, hiGain ? 1.0f : 0.0f, 0);
    dsp.SetParameter(kDrive, DriveNorm(drive), 0);
    dsp.SetParameter(kOutputLevel, LevelNorm(level), 0);
}

// Output Level 0 and Direct Mix 50 with the wah on: the wet signal is the wah output itself
// (4 x 0.08 x 50 x (1 - 0.75) = 1), a linear path.
void SetWahOnly(OverdriveWahDsp& dsp, float sweep) {
    dsp.SetParameter(kOutputLevel, 0.0f, 0);
    dsp.SetParameter(kDirectMix, 1.0f, 0);
    dsp.SetParameter(kCabinet, 0.0f, 0);
    dsp.SetParameter(kPreLowCut, 0.0f, 0);
    dsp.SetParameter(kWah, 1.0f, 0);
    dsp.SetParameter(kWahSweepRange, InvLerp(sweep, -10.0f, 10.0f), 0);
}

float Peak(const std::vector<float>& x, size_t begin) {
    float peak = 0.0f;
    for (size_t i = begin; i < x.size(); ++i) peak = std::max(peak, std::fabs(x[i]));
    return peak;
}

float SettledLane(OverdriveWahDsp& dsp, float rate, int lane) {
    FxRenderer r(DspBlock(dsp), rate);
    r.Settle(0.2);
    return dsp.Common().smoothed2[lane];
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

}  // namespace

TEST(Overdrive, IsBuiltByTheFactory) {
    std::unique_ptr<EffectDsp> dsp(CreateEffectDsp(5, nullptr, 4));
    ASSERT_NE(dynamic_cast<OverdriveWahDsp*>(dsp.get()), nullptr);
}

// The chain is mono: a left-only sine reaches both outputs. The output without input is the
// same bit for bit whichever side the sine enters; the side with input differs only by the
// frame's dry share (its settled dry/wet lane lies a few 1e-6 below 1.0).
TEST(Overdrive, OneSidedInputLeavesOnBothSides) {
    StereoBuffer outputs[2];
    for (int side = 0; side < 2; ++side) {
        auto dsp = MakeReady(48000.0f);
        FxRenderer r(DspBlock(*dsp), 48000.0);
        StereoBuffer in = Sine(440.0, 0.5f, 48000.0, r.Frames(0.3));
        (side == 0 ? in.right : in.left).assign(in.size(), 0.0f);
        outputs[side] = r.Render(in);
    }
    const StereoBuffer& leftOnly = outputs[0];
    const StereoBuffer& rightOnly = outputs[1];
    ASSERT_GT(Peak(leftOnly.right, leftOnly.size() / 2), 0.05f);
    double worst = 0.0;
    const size_t settled = 4800;  // past the 25 ms fade-in from the bypassed start
    for (size_t i = 0; i < leftOnly.size(); ++i) {
        ASSERT_TRUE(SameBits(leftOnly.right[i], rightOnly.left[i])) << i;
        if (i >= settled)
            worst = std::max(worst, static_cast<double>(std::fabs(leftOnly.left[i] - leftOnly.right[i])));
    }
    EXPECT_LT(worst, 1e-5);
}

struct ShaperCase {
    bool hiGain;
    double peak;
};

class OverdriveShaper : public ::testing::TestWithParam<ShaperCase> {};

// Drive 100 clips a full-scale sine to +-1; the shaper q (|q| - 1)^2 then peaks at
// 0.225 x 0.775^2 (Overdrive) or 0.36 x 0.64^2 (Hi-Gain, past the shaper's maximum).
TEST_P(OverdriveShaper, PeakOfAClippedSine) {
    const ShaperCase c = GetParam();
    auto dsp = MakeReady(48000.0f);
    SetBareDrive(*dsp, c.hiGain, 100.0f, 25.0f);
    FxRenderer r(DspBlock(*dsp), 48000.0);
    const StereoBuffer out = r.Render(Sine(1000.0, 1.0f, 48000.0, r.Frames(0.3)));
    EXPECT_NEAR(Peak(out.left, out.size() / 2), c.peak, 0.001);
    EXPECT_NEAR(Peak(out.right, out.size() / 2), c.peak, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Cases, OverdriveShaper,
                         ::testing::Values(ShaperCase{false, 0.1351}, ShaperCase{true, 0.1475}));

struct DriveCase {
    bool hiGain;
    float drive;
    float level;
};

class OverdriveSmallSignal : public ::testing::TestWithParam<DriveCase> {};

// Below the clip the chain is nearly linear: 0.25 x factor x drive x scale x level x 0.04,
// with factor 256 (Overdrive) or 1024 (Hi-Gain).
TEST_P(OverdriveSmallSignal, GainFollowsDriveAndLevel) {
    const DriveCase c = GetParam();
    auto dsp = MakeReady(48000.0f);
    SetBareDrive(*dsp, c.hiGain, c.drive, c.level);
    dsp->SetParameter(kPreLowCut, 0.0f, 0);
    FxRenderer r(DspBlock(*dsp), 48000.0);
    r.Settle(0.1);
    const double factor = c.hiGain ? 1024.0 : 256.0;
    const double scale = c.hiGain ? 0.3599853515625 : 0.2249755859375;
    const double gain = 0.25 * factor * c.drive * 0.01 * scale * c.level * 0.04;
    const float amplitude = static_cast<float>(0.001 / (0.25 * factor * c.drive * 0.01));  // clip input 0.001
    EXPECT_NEAR(r.ToneGainDb(500.0, amplitude), ToDb(gain), 0.05);
}

INSTANTIATE_TEST_SUITE_P(Cases, OverdriveSmallSignal,
                         ::testing::Values(DriveCase{false, 1.0f, 25.0f}, DriveCase{true, 1.0f, 25.0f},
                                           DriveCase{false, 100.0f, 10.0f}, DriveCase{true, 50.0f, 50.0f}));

// A held note whose waveform is lopsided (a 25 % pulse): the clip squares it to
// +-1 with unequal halves, an offset the low shelf would lift fourfold. The stage
// is coupled on by a capacitor: from 0.3 s on, the mean over every ten whole
// periods (the part below 10 Hz) stays under 1e-3 while the note sounds fully.
TEST(Overdrive, ALopsidedHeldNoteLeavesNoOffset) {
    constexpr float kRate = 48000.0f;
    constexpr size_t kPeriod = 480;  // 100 Hz
    for (const bool hiGain : {false, true}) {
        auto dsp = MakeReady(kRate);
        dsp->SetParameter(kDriveMode, hiGain ? 1.0f : 0.0f, 0);
        dsp->SetParameter(kDrive, DriveNorm(35.0f), 0);
        dsp->SetParameter(kOutputLevel, LevelNorm(12.0f), 0);
        FxRenderer r(DspBlock(*dsp), kRate);
        StereoBuffer in(r.Frames(2.0));
        for (size_t i = 0; i < in.size(); ++i) in.left[i] = in.right[i] = i % kPeriod < kPeriod / 4 ? 0.3f : -0.1f;
        const StereoBuffer out = r.Render(in);
        ASSERT_GT(Rms(out.left, r.Frames(0.3)), 0.05) << hiGain;
        double worst = 0.0;
        for (size_t begin = r.Frames(0.3); begin + 10 * kPeriod <= out.size(); begin += kPeriod) {
            double sum = 0.0;
            for (size_t i = begin; i < begin + 10 * kPeriod; ++i) sum += out.left[i];
            worst = std::max(worst, std::fabs(sum / (10.0 * kPeriod)));
        }
        EXPECT_LT(worst, 1e-3) << (hiGain ? "Hi-Gain" : "Overdrive");
    }
}

// The mid bands shape the driven signal (read in the nearly linear range).
TEST(Overdrive, MidBandLiftsItsCentre) {
    auto dsp = MakeReady(48000.0f);
    SetBareDrive(*dsp, false, 1.0f, 25.0f);
    dsp->SetParameter(kPreLowCut, 0.0f, 0);
    FxRenderer r(DspBlock(*dsp), 48000.0);
    r.Settle(0.1);
    const double flat = r.ToneGainDb(3400.0, 0.002f);
    dsp->SetParameter(kMid1Gain, GainNorm(12.0f), 0);
    r.Settle(0.1);
    EXPECT_NEAR(r.ToneGainDb(3400.0, 0.002f) - flat, 12.0, 0.1);
    EXPECT_NEAR(ToDb(Magnitude(dsp->GetBandCoefficients(1), 3400.0, 48000.0)), 12.0, 0.05);
}

struct PedalCase {
    float sweep;       // Wah Sweep Range
    float dmodValue;   // DMod slot 1 value; negative: no source
    float pedal;
};

class OverdrivePedal : public ::testing::TestWithParam<PedalCase> {};

// p = (2m - m^2) r for r > 0, else 1 + m^2 r, with r = sweep / 10 and m the slot 1 value (1 without source).
TEST_P(OverdrivePedal, PositionFollowsRangeAndSource) {
    const PedalCase c = GetParam();
    auto dsp = MakeReady(48000.0f);
    dsp->SetParameter(DModSourceParam(1), c.dmodValue >= 0.0f ? kVelocity : 0.0f, 0);
    if (c.dmodValue >= 0.0f) dsp->SetParameter(DModValueParam(1), c.dmodValue, 0);
    dsp->SetParameter(kWahSweepRange, InvLerp(c.sweep, -10.0f, 10.0f), 0);
    EXPECT_NEAR(SettledLane(*dsp, 48000.0f, 1), c.pedal, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, OverdrivePedal,
                         ::testing::Values(PedalCase{-10.0f, -1.0f, 0.0f}, PedalCase{5.0f, -1.0f, 0.5f},
                                           PedalCase{0.0f, -1.0f, 1.0f}, PedalCase{-4.0f, -1.0f, 0.6f},
                                           PedalCase{5.0f, 0.75f, 0.375f},   // m 0.5: 0.75 x 0.5
                                           PedalCase{-10.0f, 0.75f, 0.75f},  // 1 - 0.25
                                           PedalCase{10.0f, 0.0f, 0.0f}));   // m -1: -3, clamped

// The wah's lag follows the rate (1, 2, 4 frames at 48, 96, 192 kHz), so its response in Hz
// stays the same; a fixed lag would move the resonance with the rate.
TEST(Overdrive, WahResponseKeepsItsPitchAcrossRates) {
    const double frequencies[] = {300.0, 700.0, 1200.0, 2000.0, 3500.0};
    double reference[5] = {};
    for (const float rate : {48000.0f, 96000.0f, 192000.0f}) {
        auto dsp = MakeReady(rate);
        SetWahOnly(*dsp, 0.0f);
        FxRenderer r(DspBlock(*dsp), rate);
        r.Settle(0.1);
        for (int i = 0; i < 5; ++i) {
            const double db = r.ToneGainDb(frequencies[i], 0.1f, 0.3, 0.15);
            if (rate == 48000.0f)
                reference[i] = db;
            else
                EXPECT_NEAR(db, reference[i], 0.1) << rate << " Hz at " << frequencies[i];
        }
    }
    EXPECT_GT(*std::max_element(reference, reference + 5) - *std::min_element(reference, reference + 5), 6.0);
}

// The pedal sweeps the wah's resonance: heel and toe give clearly different responses.
TEST(Overdrive, PedalMovesTheWah) {
    double db[2];
    for (int i = 0; i < 2; ++i) {
        auto dsp = MakeReady(48000.0f);
        SetWahOnly(*dsp, i == 0 ? -10.0f : 0.0f);
        FxRenderer r(DspBlock(*dsp), 48000.0);
        r.Settle(0.1);
        db[i] = r.ToneGainDb(2000.0, 0.1f, 0.3, 0.15) - r.ToneGainDb(400.0, 0.1f, 0.3, 0.15);
    }
    EXPECT_GT(std::fabs(db[1] - db[0]), 3.0);
}

// With a DMod slot 0 source the wah follows it (mode "Momentary") or toggles on each
// upward crossing of 0.5 (mode "Toggle"); the switch parameter no longer counts.
TEST(Overdrive, WahSwitchFromDMod) {
    auto dsp = MakeReady(48000.0f);
    dsp->SetParameter(kWah, 1.0f, 0);
    EXPECT_NEAR(SettledLane(*dsp, 48000.0f, 0), 1.0f, 1e-4);
    dsp->SetParameter(DModSourceParam(0), kVelocity, 0);  // value 0.5: bipolar 0
    EXPECT_NEAR(SettledLane(*dsp, 48000.0f, 0), 0.0f, 1e-4);
    dsp->SetParameter(DModValueParam(0), 0.75f, 0);       // bipolar 0.5
    EXPECT_NEAR(SettledLane(*dsp, 48000.0f, 0), 1.0f, 1e-4);
    dsp->SetParameter(DModValueParam(0), 0.7f, 0);
    EXPECT_NEAR(SettledLane(*dsp, 48000.0f, 0), 0.0f, 1e-4);

    EXPECT_EQ(dsp->SetParameter(kPedalMode, 0.2f, 0), 0.0f);
    const float steps[] = {0.8f, 0.9f, 0.6f, 0.8f, 0.1f, 1.0f};
    const float expected[] = {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 6; ++i) {
        dsp->SetParameter(DModValueParam(0), steps[i], 0);
        EXPECT_NEAR(SettledLane(*dsp, 48000.0f, 0), expected[i], 1e-4) << i;
    }
}

// Output level plus DMod slot 2, times 0.04, within 0..2.
TEST(Overdrive, OutputLevelModulation) {
    auto dsp = MakeReady(48000.0f);
    dsp->SetParameter(kOutputLevel, LevelNorm(25.0f), 0);
    EXPECT_NEAR(SettledLane(*dsp, 48000.0f, 2), 1.0f, 1e-4);
    dsp->SetParameter(DModSourceParam(2), kVelocity, 0);
    dsp->SetParameter(DModAmountParam(2), 1.0f, 0);
    dsp->SetParameter(DModValueParam(2), 0.75f, 0);  // +25
    EXPECT_NEAR(SettledLane(*dsp, 48000.0f, 2), 2.0f, 1e-4);
    dsp->SetParameter(DModValueParam(2), 0.0f, 0);   // -50, clamped
    EXPECT_NEAR(SettledLane(*dsp, 48000.0f, 2), 0.0f, 1e-4);
}

struct CabinetCase {
    bool hiGain;
    float rateAfter;  // the rate after a change made in that voicing
};

class OverdriveCabinet : public ::testing::TestWithParam<CabinetCase> {};

// Four peaking sections; the upper two follow the voicing, also across a rate change.
TEST_P(OverdriveCabinet, ResponseFollowsTheVoicing) {
    const CabinetCase c = GetParam();
    auto dsp = MakeReady(48000.0f);
    // Output level 0 and Direct Mix 50 with the wah off: z is the low-cut input, a linear path.
    dsp->SetParameter(kOutputLevel, 0.0f, 0);
    dsp->SetParameter(kDirectMix, 1.0f, 0);
    dsp->SetParameter(kWah, 0.0f, 0);
    dsp->SetParameter(kPreLowCut, 0.0f, 0);
    dsp->SetParameter(kDriveMode, c.hiGain ? 1.0f : 0.0f, 0);
    dsp->SetSampleRate(c.rateAfter);
    const double fs = c.rateAfter;
    const struct {
        float hz, q, db;
    } sections[4] = {{2000.0f, 3.2f, -7.0f},
                     {3200.0f, 3.9f, 12.0f},
                     {5000.0f, 2.2f, c.hiGain ? 9.0f : 6.0f},
                     {11800.0f, 1.2f, c.hiGain ? -10.0f : -12.0f}};
    FxRenderer r(DspBlock(*dsp), fs);
    for (const double f : {1000.0, 3200.0, 5000.0, 11800.0}) {
        double expected = 0.0;
        for (const auto& s : sections) {
            float w = 0.0f;
            const float k = PeakingPrewarp(s.hz, s.q, w, static_cast<float>(fs));
            FilterCoefficients coefficients;
            PeakingCoefficients(static_cast<float>(std::pow(10.0, s.db / 20.0)), k, w, coefficients);
            expected += ToDb(Magnitude(coefficients, f, fs));
        }
        r.Settle(0.05);
        EXPECT_NEAR(r.ToneGainDb(f, 0.05f, 0.3, 0.15), expected, 0.1) << f;
    }
    // Cabinet off passes z.
    dsp->SetParameter(kCabinet, 0.0f, 0);
    r.Settle(0.05);
    EXPECT_NEAR(r.ToneGainDb(3200.0, 0.05f, 0.3, 0.15), 0.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Cases, OverdriveCabinet,
                         ::testing::Values(CabinetCase{false, 48000.0f}, CabinetCase{true, 48000.0f},
                                           CabinetCase{true, 96000.0f}, CabinetCase{false, 44100.0f}));

// A low-band corner above Nyquist at a low rate is designed just below it and stays stable.
TEST(Overdrive, LowBandStaysStableAtLowRates) {
    auto dsp = MakeReady(32000.0f);
    dsp->SetParameter(kLowCutoff, 1.0f, 0);
    dsp->SetParameter(kLowGain, 0.0f, 0);
    EXPECT_LT(std::fabs(dsp->GetBandCoefficients(0).a1), 1.0f);
    FxRenderer r(DspBlock(*dsp), 32000.0);
    const StereoBuffer out = r.Render(WhiteNoise(0.5f, r.Frames(1.0), 5));
    for (size_t i = 0; i < out.size(); ++i) ASSERT_TRUE(std::isfinite(out.left[i])) << i;
    EXPECT_LT(Peak(out.left, out.size() / 2), 1.0f);
}

TEST(Overdrive, NamesDefaultsAndTexts) {
    auto dsp = MakeReady(48000.0f);
    EXPECT_EQ(ParamName(*dsp, kWah), "Wah");
    EXPECT_EQ(ParamName(*dsp, kPedalMode), "");
    EXPECT_EQ(ParamName(*dsp, kMid2Q), "Mid 2 Q");
    EXPECT_EQ(ParamName(*dsp, 49), "");
    EXPECT_EQ(ParamDisplay(*dsp, 49, 0.5f), "");
    char label[32] = "x";
    dsp->GetParameterLabel(kPreLowCut, label);
    EXPECT_STREQ(label, "Hz");
    dsp->GetParameterLabel(kDrive, label);
    EXPECT_STREQ(label, "");

    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kDrive), DriveNorm(50.0f));
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kMid2Gain), GainNorm(-13.0f));
    EXPECT_EQ(dsp->GetParameterDefault(kPedalMode), 1.0f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(DModSourceParam(1)), 10.0f / 12.0f);
    EXPECT_EQ(ParamDisplay(*dsp, DModSourceParam(1), dsp->GetParameterDefault(DModSourceParam(1))), "CC2");
    EXPECT_EQ(dsp->GetParameterDefault(DModSourceParam(0)), 0.0f);

    EXPECT_EQ(ParamDisplay(*dsp, kWah, 1.0f), "On");
    EXPECT_EQ(ParamDisplay(*dsp, kPedalMode, 0.0f), "Toggle");
    EXPECT_EQ(ParamDisplay(*dsp, kPedalMode, 1.0f), "Momentary");
    EXPECT_EQ(ParamDisplay(*dsp, kWahSweepRange, 0.0f), "10.00");
    EXPECT_EQ(ParamDisplay(*dsp, kWahSweepRange, 0.5f), " 0.00");
    EXPECT_EQ(ParamDisplay(*dsp, kWahSweepRange, 0.75f), "- 5.00");
    EXPECT_EQ(ParamDisplay(*dsp, kDriveMode, 0.49f), "Overdrive");
    EXPECT_EQ(ParamDisplay(*dsp, kDriveMode, 0.5f), "Hi-Gain");
    EXPECT_EQ(ParamDisplay(*dsp, kDrive, 1.0f), "100.0");
    EXPECT_EQ(ParamDisplay(*dsp, kPreLowCut, 0.0f), "Thru");
    EXPECT_EQ(ParamDisplay(*dsp, kPreLowCut, 0.5f), " 90.0");
    EXPECT_EQ(ParamDisplay(*dsp, kLowCutoff, InvLerp(100.0f, 20.0f, 20000.0f)), "100.00");
    EXPECT_EQ(ParamDisplay(*dsp, kLowGain, GainNorm(12.0f)), "+12.0");
    EXPECT_EQ(ParamDisplay(*dsp, kMid1Q, 5.0f / 60.0f), " 1.0");
    EXPECT_EQ(ParamDisplay(*dsp, kMid2Q, 35.0f / 60.0f), " 5.0");
    EXPECT_EQ(ParamDisplay(*dsp, kMid2Q, 1.0f), "10.0");
    EXPECT_EQ(ParamDisplay(*dsp, kCabinet, 0.0f), "Off");

    EXPECT_EQ(ParamName(*dsp, DModValueParam(0)), "DMod:Wah");
    EXPECT_EQ(ParamName(*dsp, DModValueParam(1)), "DMod:Wah Sweep Range");
    EXPECT_EQ(ParamName(*dsp, DModValueParam(2)), "DMod:Output Level");
    EXPECT_EQ(ParamName(*dsp, DModValueParam(3)), "DMod3:Value");
    EXPECT_EQ(ParamDisplay(*dsp, DModAmountParam(0), 0.3f), "(N/A)");
    EXPECT_EQ(ParamDisplay(*dsp, DModAmountParam(1), 0.3f), "(N/A)");
    EXPECT_EQ(ParamDisplay(*dsp, DModAmountParam(2), 1.0f), "+ 50.0");

    // Switches come back quantised.
    EXPECT_EQ(dsp->SetParameter(kWah, 0.7f, 0), 1.0f);
    EXPECT_EQ(dsp->SetParameter(kDriveMode, 0.3f, 0), 0.0f);
    EXPECT_EQ(dsp->SetParameter(kCabinet, 0.5f, 0), 1.0f);
    EXPECT_EQ(dsp->SetParameter(kDrive, 0.3f, 0), 0.3f);
}

class OverdriveUnit : public FxUnitTest {};

// Chosen in a unit, the type starts from its defaults and drives a sine to both outputs.
TEST_F(OverdriveUnit, DrivesWithItsDefaults) {
    unit->SetParameterAt(kFxParamEffectType, StepToNorm(5, kEffectTypeCount, 0), 0);
    FxRenderer r = Renderer();
    r.Settle(0.2);
    const StereoBuffer out = r.Render(Sine(440.0, 0.5f, r.SampleRate(), r.Frames(0.3)));
    const double level = ToDb(Rms(out.left, out.size() / 2, out.size()));
    EXPECT_GT(level, -30.0);
    EXPECT_LT(level, 0.0);
    EXPECT_NEAR(ToDb(Rms(out.right, out.size() / 2, out.size())), level, 0.01);
}
