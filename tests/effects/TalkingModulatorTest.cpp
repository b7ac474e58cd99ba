#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FxTestFixture.h"
#include "effects/TalkingModulatorDsp.h"
#include "effects/FxLfo.h"
#include "engine/ParamQuantise.h"
#include "support/AudioMeasure.h"

using namespace pelm::synth;
using namespace halvo::test;

namespace {

enum Param : int {
    kSweepMode = 32,
    kManualVoice,
    kLfoFreq,
    kTempoSync,
    kSyncTempo,
    kBaseNote,
    kLfoTimes,
    kTopVowel,
    kCenterVowel,
    kBottomVowel,
    kFormantShift,
    kResonance,
};

enum Vowel : int { kA = 0, kI = 1, kU = 2, kE = 3, kO = 4 };

constexpr float kFs = 48000.0f;

// As the unit starts a type: fresh state, rate, the own defaults, then on with full wet.
std::unique_ptr<TalkingModulatorDsp> MakeTalk(float fs = kFs) {
    auto dsp = MakeDsp<TalkingModulatorDsp>();
    dsp->InitState();
    dsp->SetSampleRate(fs);
    for (int i = kFxParamOwnFirst; i < kFxParamCount; ++i) dsp->SetParameter(i, dsp->GetParameterDefault(i), 0);
    PrepareDsp(*dsp, fs, 1.0f);
    return dsp;
}

void SetVowel(TalkingModulatorDsp& dsp, int index, int vowel) { dsp.SetParameter(index, StepToNorm(vowel, 5, 0), 0); }
void SetManual(TalkingModulatorDsp& dsp, float r) { dsp.SetParameter(kManualVoice, r / 100.0f, 0); }

// Response of the settled effect to a -60 dBFS impulse on both inputs.
std::vector<float> QuietImpulseResponse(TalkingModulatorDsp& dsp, size_t frames) {
    FxRenderer r(DspBlock(dsp), kFs);
    r.Settle(0.3);
    return r.ImpulseResponse(frames, 0.001f).left;
}

uint32_t Increment(const TalkingModulatorDsp& dsp) { return dsp.GetState()->lfoIncrement; }

}  // namespace

// The response to a small impulse is what a quiet sine sweep measures on this linear path.
TEST(TalkingModulatorDspTest, VowelAHasItsFourFormantPeaks) {
    auto dsp = MakeTalk();
    const std::vector<float> ir = QuietImpulseResponse(*dsp, 12000);
    std::vector<double> freq, mag;
    for (double f = 100.0; f <= 6000.0; f += 4.0) {
        freq.push_back(f);
        mag.push_back(Goertzel(ir, f, kFs));
    }
    std::vector<double> peaks;
    for (size_t k = 1; k + 1 < mag.size(); ++k)
        if (mag[k] > mag[k - 1] && mag[k] >= mag[k + 1]) peaks.push_back(freq[k]);
    for (double formant : {715.2147, 1190.9943, 2701.9136, 3915.6165}) {
        bool found = false;
        for (double p : peaks) found = found || std::fabs(p - formant) <= 0.05 * formant;
        EXPECT_TRUE(found) << formant << " Hz";
    }
}

// With voices Top "I", Center "A", Bottom "U", each end and the middle sound exactly like
// the same setting with all three voices on the one vowel it selects.
TEST(TalkingModulatorDspTest, ManualEndsAndMiddleSelectOneVoice) {
    struct Case {
        float manual;
        int vowel;
        const char* text;
    };
    for (const Case c : {Case{0.0f, kU, "Bottom"}, Case{50.0f, kA, "Center"}, Case{100.0f, kI, "Top"}}) {
        auto mixed = MakeTalk();
        SetManual(*mixed, c.manual);
        auto pure = MakeTalk();
        SetManual(*pure, c.manual);
        for (int voice : {kTopVowel, kCenterVowel, kBottomVowel}) SetVowel(*pure, voice, c.vowel);
        const std::vector<float> a = QuietImpulseResponse(*mixed, 4800);
        const std::vector<float> b = QuietImpulseResponse(*pure, 4800);
        double peak = 0.0, diff = 0.0;
        for (size_t i = 0; i < a.size(); ++i) {
            peak = std::fmax(peak, std::fabs(b[i]));
            diff = std::fmax(diff, std::fabs(a[i] - b[i]));
        }
        EXPECT_GT(peak, 1e-5) << c.text;
        EXPECT_LT(diff, 1e-4 * peak) << c.text;
        EXPECT_EQ(ParamDisplay(*mixed, kManualVoice, c.manual / 100.0f), c.text);
    }
    auto dsp = MakeTalk();
    EXPECT_EQ(ParamDisplay(*dsp, kManualVoice, 0.25f), " 25.0");
}

TEST(TalkingModulatorDspTest, TempoSyncedQuarterAt120BpmIsTwoHertz) {
    auto dsp = MakeTalk();
    dsp->SetParameter(kTempoSync, 1.0f, 0);
    dsp->SetParameter(kSyncTempo, InvLerp(120.0f, 19.0f, 400.0f), 0);
    ASSERT_EQ(ParamDisplay(*dsp, kBaseNote, dsp->GetParameter(kBaseNote)), "1/4");
    EXPECT_EQ(Increment(*dsp), 178956u);
    dsp->SetParameter(kLfoTimes, StepToNorm(2, 16, 1), 0);  // two quarters per cycle: 1 Hz
    EXPECT_EQ(Increment(*dsp), LfoIncrement(1.0f, kFs));
}

TEST(TalkingModulatorDspTest, SyncTempoBelowTwentyFollowsTheHost) {
    auto dsp = MakeTalk();
    dsp->SetParameter(kTempoSync, 1.0f, 0);
    dsp->SetParameter(kSyncTempo, 0.0f, 0);  // 19: "MIDI"
    EXPECT_EQ(ParamDisplay(*dsp, kSyncTempo, 0.0f), "MIDI");
    dsp->SetTempo(120.0f);
    EXPECT_EQ(Increment(*dsp), 178956u);
    dsp->SetTempo(60.0f);
    EXPECT_EQ(Increment(*dsp), LfoIncrement(1.0f, kFs));

    dsp->SetParameter(kSyncTempo, InvLerp(20.0f, 19.0f, 400.0f), 0);
    const uint32_t atTwenty = Increment(*dsp);
    EXPECT_EQ(atTwenty, LfoIncrement(20.0f / 60.0f, kFs));
    dsp->SetTempo(180.0f);
    EXPECT_EQ(Increment(*dsp), atTwenty);
}

// DMod slot 1 shifts the free rate, which stays within 0.02 .. 20 Hz; with Tempo Sync on it has no effect.
TEST(TalkingModulatorDspTest, FreeRateStaysInRangeUnderAnyDMod) {
    auto dsp = MakeTalk();
    dsp->SetParameter(DModSourceParam(1), StepToNorm(9, 13, 0), 0);  // CC1
    const uint32_t lowest = LfoIncrement(0.02f, kFs), highest = LfoIncrement(20.0f, kFs);
    for (float knob : {0.0f, 0.3f, 0.7f, 1.0f})
        for (float amount : {0.0f, 0.25f, 0.5f, 1.0f})
            for (float value : {0.0f, 0.5f, 1.0f}) {
                dsp->SetParameter(kLfoFreq, knob, 0);
                dsp->SetParameter(DModAmountParam(1), amount, 0);
                dsp->SetParameter(DModValueParam(1), value, 0);
                EXPECT_GE(Increment(*dsp), lowest);
                EXPECT_LE(Increment(*dsp), highest);
            }
    dsp->SetParameter(kLfoFreq, 1.0f, 0);
    dsp->SetParameter(DModAmountParam(1), 1.0f, 0);
    dsp->SetParameter(DModValueParam(1), 1.0f, 0);
    EXPECT_EQ(Increment(*dsp), highest);
    dsp->SetParameter(kLfoFreq, 0.0f, 0);
    dsp->SetParameter(DModValueParam(1), 0.0f, 0);
    EXPECT_EQ(Increment(*dsp), lowest);

    dsp->SetParameter(kTempoSync, 1.0f, 0);
    dsp->SetParameter(kSyncTempo, InvLerp(120.0f, 19.0f, 400.0f), 0);
    EXPECT_EQ(Increment(*dsp), 178956u);
}

// The LFO sweep starts at the Bottom vowel and is at Top half a cycle later.
TEST(TalkingModulatorDspTest, LfoSweepRunsFromBottomToTop) {
    // A tone at one of a vowel's formants is loud only while that vowel is near: 630 Hz is
    // Bottom "U"'s second formant, 3407 Hz Top "I"'s broad third one.
    auto levelAt = [](double hz, double from, double to) {
        auto dsp = MakeTalk();
        dsp->SetParameter(kSweepMode, 1.0f, 0);
        dsp->SetParameter(kTempoSync, 1.0f, 0);
        dsp->SetParameter(kSyncTempo, InvLerp(120.0f, 19.0f, 400.0f), 0);  // 2 Hz
        dsp->Reset();
        FxRenderer r(DspBlock(*dsp), kFs);
        const StereoBuffer out = r.Render(Sine(hz, 0.1f, kFs, r.Frames(to)));
        return Goertzel(out.left, hz, kFs, r.Frames(from), r.Frames(to));
    };
    // Bottom at 0 and 0.5 s, Top at 0.25 s; the first 20 ms of the reset fade are skipped.
    const double lowNearBottom = levelAt(629.6, 0.02, 0.07), lowNearTop = levelAt(629.6, 0.225, 0.275);
    const double highNearBottom = levelAt(3406.8, 0.02, 0.07), highNearTop = levelAt(3406.8, 0.225, 0.275);
    EXPECT_GT(ToDb(lowNearBottom / lowNearTop), 6.0);
    EXPECT_GT(ToDb(highNearTop / highNearBottom), 6.0);
}

TEST(TalkingModulatorDspTest, FullResonanceStaysBoundedOnFullScaleNoise) {
    auto dsp = MakeTalk();
    dsp->SetParameter(kResonance, 1.0f, 0);
    dsp->SetParameter(kFormantShift, 1.0f, 0);
    FxRenderer r(DspBlock(*dsp), kFs);
    const StereoBuffer out = r.Render(WhiteNoise(1.0f, 48000));
    for (size_t i = 0; i < out.size(); ++i) {
        ASSERT_TRUE(std::isfinite(out.left[i]) && std::fabs(out.left[i]) <= 1.0f) << i;
        ASSERT_TRUE(std::isfinite(out.right[i]) && std::fabs(out.right[i]) <= 1.0f) << i;
    }
    const TalkingModulatorDsp::State& st = *dsp->GetState();
    for (int i = 0; i < TalkingModulatorDsp::kFormantCount; ++i) {
        EXPECT_LE(std::fabs(st.band[i]), 1.0f);
        EXPECT_LE(std::fabs(st.low[i]), 1.0f);
    }
    // Formant Shift +100 scales the frequency coefficients by 1.4, -100 by 0.3.
    auto plain = MakeTalk();
    const float f0 = plain->GetState()->f[TalkingModulatorDsp::kVoiceCenter][0];
    plain->SetParameter(kFormantShift, 1.0f, 0);
    EXPECT_NEAR(plain->GetState()->f[TalkingModulatorDsp::kVoiceCenter][0], f0 * 1.4f, 1e-6f);
    plain->SetParameter(kFormantShift, 0.0f, 0);
    EXPECT_NEAR(plain->GetState()->f[TalkingModulatorDsp::kVoiceCenter][0], f0 * 0.3f, 1e-6f);
}

TEST(TalkingModulatorDspTest, DryWetZeroPassesTheInput) {
    auto dsp = MakeTalk();
    dsp->SetParameter(kFxParamDryWet, 0.0f, 0);
    FxRenderer r(DspBlock(*dsp), kFs);
    r.Settle(0.3);
    const StereoBuffer in = Sine(440.0, 0.5f, kFs, 4800);
    const StereoBuffer out = r.Render(in);
    // The settled gain lanes sit within a few millionths of their targets.
    for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out.left[i], in.left[i], 4e-6f) << i;
}

TEST(TalkingModulatorDspTest, TextsNamesAndDefaults) {
    auto dsp = MakeTalk();
    struct Case {
        int index;
        float value;
        const char* text;
    };
    for (const Case c : {Case{kSweepMode, 0.0f, "Manual"}, Case{kSweepMode, 1.0f, "LFO"},
                         Case{kLfoFreq, InvLerp(100.0f, 1.0f, 230.0f), " 2.000"}, Case{kTempoSync, 1.0f, "On"},
                         Case{kSyncTempo, 1.0f, "400.0"}, Case{kBaseNote, 0.0f, "1/16"}, Case{kBaseNote, 1.0f, "1/1"},
                         Case{kLfoTimes, 1.0f, "     16"}, Case{kTopVowel, 0.0f, "A"}, Case{kTopVowel, 0.5f, "U"},
                         Case{kBottomVowel, 1.0f, "O"}, Case{kFormantShift, 0.0f, "-100.0"},
                         Case{kResonance, 1.0f, "100.0"}, Case{DModAmountParam(0), 0.3f, "(N/A)"},
                         Case{DModAmountParam(1), 1.0f, "+ 20.0"}}) {
        EXPECT_EQ(ParamDisplay(*dsp, c.index, c.value), c.text) << c.index << " " << c.value;
    }
    // Slot 0's value shows its normalised value only while a source is chosen.
    dsp->SetParameter(DModSourceParam(0), 0.0f, 0);
    EXPECT_EQ(ParamDisplay(*dsp, DModValueParam(0), 0.75f), "   0.0");
    dsp->SetParameter(DModSourceParam(0), StepToNorm(9, 13, 0), 0);
    EXPECT_EQ(ParamDisplay(*dsp, DModValueParam(0), 0.75f), "+  0.8");

    EXPECT_EQ(ParamName(*dsp, kManualVoice), "Manual Voice Control");
    EXPECT_EQ(ParamName(*dsp, kSyncTempo), "");
    EXPECT_EQ(ParamName(*dsp, DModValueParam(0)), "DMod:Sweep Mode");
    EXPECT_EQ(ParamName(*dsp, DModValueParam(1)), "DMod:LFO Frequency");
    EXPECT_EQ(ParamName(*dsp, 44), "");
    EXPECT_EQ(ParamLabel(*dsp, kLfoFreq), "Hz");
    EXPECT_EQ(ParamLabel(*dsp, DModAmountParam(1)), "Hz");

    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kLfoFreq), 24.0f / 229.0f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kBaseNote), 4.0f / 7.0f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kTopVowel), 0.25f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kBottomVowel), 0.5f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(DModSourceParam(0)), 11.0f / 12.0f);  // "CC3"
    EXPECT_EQ(dsp->GetParameterDefault(44), 0.0f);
    EXPECT_EQ(dsp->GetParameter(44), 0.0f);
    dsp->SetParameter(kResonance, 0.3f, 0);
    EXPECT_EQ(dsp->GetParameter(kResonance), 0.3f);
}

// DMod slot 0 moves the position (to its value) only while a source is chosen.
TEST(TalkingModulatorDspTest, DModSlotZeroSteersThePosition) {
    auto viaDMod = MakeTalk();
    SetManual(*viaDMod, 50.0f);
    viaDMod->SetParameter(DModSourceParam(0), StepToNorm(11, 13, 0), 0);
    viaDMod->SetParameter(DModValueParam(0), 1.0f, 0);  // Top
    auto viaManual = MakeTalk();
    SetManual(*viaManual, 100.0f);
    const std::vector<float> a = QuietImpulseResponse(*viaDMod, 2400);
    const std::vector<float> b = QuietImpulseResponse(*viaManual, 2400);
    auto largestDifference = [&](const std::vector<float>& x) {
        double peak = 0.0, diff = 0.0;
        for (size_t i = 0; i < x.size(); ++i) {
            peak = std::fmax(peak, std::fabs(b[i]));
            diff = std::fmax(diff, std::fabs(x[i] - b[i]));
        }
        return diff / peak;
    };
    EXPECT_LT(largestDifference(a), 1e-4);

    // Source Off: the value no longer moves the position.
    viaDMod->SetParameter(DModSourceParam(0), 0.0f, 0);
    viaDMod->SetParameter(DModValueParam(0), 0.0f, 0);
    EXPECT_LT(largestDifference(QuietImpulseResponse(*viaDMod, 2400)), 1e-4);
    // Manual Voice Control takes it back.
    SetManual(*viaDMod, 0.0f);
    EXPECT_GT(largestDifference(QuietImpulseResponse(*viaDMod, 2400)), 0.1);
}
