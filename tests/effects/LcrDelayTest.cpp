#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FxTestFixture.h"
#include "effects/LcrDelayDsp.h"
#include "engine/ParamQuantise.h"
#include "support/AudioMeasure.h"

using namespace pelm::synth;
using namespace halvo::test;

namespace {

enum Param : int {
    kTempo = 32,
    kOverIndicator,
    kBaseNoteL,
    kTimesL,
    kLevelL,
    kBaseNoteC,
    kTimesC,
    kLevelC,
    kBaseNoteR,
    kTimesR,
    kLevelR,
    kFeedback,
    kHighDamp,
    kLowDamp,
    kInputTrim,
    kSpread,
};

constexpr int kSixteenth = 2;  // note numbers of TempoSyncNoteFactors
constexpr int kEighth = 4;
constexpr int kWhole = 9;

// As the unit starts a type: fresh state, rate, every default, then on.
std::unique_ptr<LcrDelayDsp> MakeLcrDelay(float fs) {
    auto dsp = MakeDsp<LcrDelayDsp>();
    dsp->InitState();
    dsp->SetSampleRate(fs);
    for (int i = kFxParamOwnFirst; i < kFxParamCount; ++i) dsp->SetParameter(i, dsp->GetParameterDefault(i), 0);
    PrepareDsp(*dsp, fs, dsp->GetParameterDefault(kFxParamDryWet));
    return dsp;
}

void Set(LcrDelayDsp& dsp, int index, float x, float min, float max) { dsp.SetParameter(index, InvLerp(x, min, max), 0); }
void SetNote(LcrDelayDsp& dsp, int index, int note) { dsp.SetParameter(index, StepToNorm(note, 8, 2), 0); }
void SetTimes(LcrDelayDsp& dsp, int index, int times) { dsp.SetParameter(index, StepToNorm(times, 16, 1), 0); }
void SetLevel(LcrDelayDsp& dsp, int index, float level) { Set(dsp, index, level, 0.0f, 50.0f); }
void SetFeedback(LcrDelayDsp& dsp, float r) { Set(dsp, kFeedback, r, -100.0f, 100.0f); }

// Settles the smoothers, then an impulse on both inputs.
StereoBuffer EchoesOf(LcrDelayDsp& dsp, float fs, size_t frames, float amplitude) {
    FxRenderer r(DspBlock(dsp), fs);
    r.Settle(0.1);
    return r.ImpulseResponse(frames, amplitude);
}

// Samples after the dry one whose magnitude exceeds 1e-4.
std::vector<size_t> Echoes(const std::vector<float>& x, size_t end) {
    std::vector<size_t> at;
    for (size_t i = 1; i < end && i < x.size(); ++i)
        if (std::fabs(x[i]) > 1e-4f) at.push_back(i);
    return at;
}

}  // namespace

TEST(LcrDelayDspTest, DefaultTapsAtHostTempo) {
    const float fs = 44100.0f;
    auto dsp = MakeLcrDelay(fs);
    dsp->SetTempo(120.0f);
    const StereoBuffer out = EchoesOf(*dsp, fs, 50000, 0.25f);

    // Left three sixteenths (0.375 s), centre a half (1 s), right an eighth (0.25 s). The centre's
    // first repeat comes back after another second, beyond this window.
    EXPECT_EQ(Echoes(out.left, out.size()), (std::vector<size_t>{16537, 44100}));
    EXPECT_EQ(Echoes(out.right, out.size()), (std::vector<size_t>{11025, 44100}));
    // Both inputs are summed (0.5), then wet 0.75 x level 0.4.
    EXPECT_NEAR(out.left[16537], 0.15f, 0.002f);
    EXPECT_NEAR(out.right[11025], 0.15f, 0.002f);
    EXPECT_NEAR(out.left[44100], 0.15f, 0.002f);
    EXPECT_NEAR(out.right[44100], 0.15f, 0.002f);
}

TEST(LcrDelayDspTest, HostTempoMovesAllTapsWhileTheTempoReadsMidi) {
    const float fs = 44100.0f;
    auto dsp = MakeLcrDelay(fs);
    dsp->SetTempo(60.0f);
    StereoBuffer out = EchoesOf(*dsp, fs, 100000, 0.25f);
    EXPECT_EQ(Echoes(out.left, 90000), (std::vector<size_t>{33075, 88200}));
    EXPECT_EQ(Echoes(out.right, 90000), (std::vector<size_t>{22050, 88200}));

    // A tempo of its own ignores the host.
    Set(*dsp, kTempo, 240.0f, 19.0f, 400.0f);
    dsp->SetTempo(60.0f);
    dsp->Reset();  // clear the first run's repeats
    out = EchoesOf(*dsp, fs, 30000, 0.25f);
    // (The centre's first repeat reaches the right tap at 22,050 + 1 + 5,512.)
    EXPECT_EQ(Echoes(out.left, 27000), (std::vector<size_t>{8268, 22050}));
    EXPECT_EQ(Echoes(out.right, 27000), (std::vector<size_t>{5512, 22050}));
}

TEST(LcrDelayDspTest, LongTapsAreCutAndShowOverUntilEveryTapFits) {
    const float fs = 48000.0f;
    auto dsp = MakeLcrDelay(fs);
    EXPECT_EQ(ParamDisplay(*dsp, kOverIndicator), "----");
    Set(*dsp, kTempo, 60.0f, 19.0f, 400.0f);
    SetNote(*dsp, kBaseNoteC, kWhole);
    SetTimes(*dsp, kTimesC, 16);  // 64 s
    EXPECT_EQ(ParamDisplay(*dsp, kOverIndicator), "OVER!!");
    SetNote(*dsp, kBaseNoteL, kWhole);
    SetTimes(*dsp, kTimesL, 16);
    SetLevel(*dsp, kLevelL, 0.0f);
    SetLevel(*dsp, kLevelR, 0.0f);

    const StereoBuffer out = EchoesOf(*dsp, fs, 262200, 0.25f);
    EXPECT_EQ(Echoes(out.left, out.size()), (std::vector<size_t>{262143}));

    SetTimes(*dsp, kTimesC, 1);  // 4 s fits, the left tap still does not
    EXPECT_EQ(ParamDisplay(*dsp, kOverIndicator), "OVER!!");
    SetTimes(*dsp, kTimesL, 1);
    EXPECT_EQ(ParamDisplay(*dsp, kOverIndicator), "----");
}

TEST(LcrDelayDspTest, FeedbackCirculatesThroughTheCentreEvenWhenItIsSilent) {
    const float fs = 48000.0f;
    auto dsp = MakeLcrDelay(fs);
    Set(*dsp, kTempo, 120.0f, 19.0f, 400.0f);
    SetNote(*dsp, kBaseNoteC, kSixteenth);  // 6,000 samples
    SetTimes(*dsp, kTimesC, 1);
    SetNote(*dsp, kBaseNoteL, kEighth);      // 12,000 samples
    SetTimes(*dsp, kTimesL, 1);
    SetLevel(*dsp, kLevelC, 0.0f);
    SetLevel(*dsp, kLevelR, 0.0f);
    SetFeedback(*dsp, 50.0f);
    const StereoBuffer out = EchoesOf(*dsp, fs, 26000, 0.25f);

    // The centre tap is heard nowhere, yet it feeds its echo back a sample after reading it,
    // so the left tap hears the input and then its repeats.
    EXPECT_EQ(Echoes(out.right, out.size()), std::vector<size_t>{});
    EXPECT_EQ(Echoes(out.left, out.size()), (std::vector<size_t>{12000, 18001, 24002}));
    EXPECT_NEAR(out.left[12000], 0.15f, 0.002f);
    EXPECT_NEAR(out.left[18001] / out.left[12000], 0.5f, 0.001f);
    EXPECT_NEAR(out.left[24002] / out.left[18001], 0.5f, 0.001f);
}

TEST(LcrDelayDspTest, OnlyTheFeedbackIsDampedAndItFollowsItsDModSlot) {
    const float fs = 48000.0f;
    // Sustained repeats of a 6,000-sample centre tap with heavy damping in the loop.
    auto render = [&](float highHz, float feedback, float amount, float value) {
        auto dsp = MakeLcrDelay(fs);
        Set(*dsp, kTempo, 120.0f, 19.0f, 400.0f);
        SetNote(*dsp, kBaseNoteC, kSixteenth);
        SetTimes(*dsp, kTimesC, 1);
        SetLevel(*dsp, kLevelR, 0.0f);
        Set(*dsp, kHighDamp, highHz, 20.0f, 20001.0f);
        SetFeedback(*dsp, feedback);
        dsp->SetParameter(DModSourceParam(0), StepToNorm(10, kFxDModSourceCount), 0);
        dsp->SetParameter(DModAmountParam(0), amount, 0);
        dsp->SetParameter(DModValueParam(0), value, 0);
        return EchoesOf(*dsp, fs, 20000, 0.25f);
    };
    const StereoBuffer damped = render(500.0f, 50.0f, 0.5f, 0.5f);
    // The taps themselves pass unfiltered: the impulse stays one sample wide at full level.
    EXPECT_NEAR(damped.left[6000], 0.15f, 0.002f);
    EXPECT_NEAR(damped.left[6001], 0.0f, 1e-6f);
    // The fed-back repeat is smeared by the 500 Hz low-pass.
    EXPECT_LT(std::fabs(damped.left[12001]), 0.15f * 0.5f * 0.2f);
    EXPECT_GT(WindowEnergy(damped.left, 12001, 13000), 0.0);

    // DMod slot 0 adds to the feedback: +100 x 0.5 on a feedback of 0.
    const StereoBuffer steered = render(20001.0f, 0.0f, 1.0f, 0.75f);
    EXPECT_NEAR(steered.left[12001] / steered.left[6000], 0.5f, 0.001f);
}

TEST(LcrDelayDspTest, InputLevelFollowsTrimAndItsDModSlot) {
    const float fs = 48000.0f;
    struct Case {
        float trim, amount, value, level;
    };
    for (const Case& c : {Case{100.0f, 0.5f, 0.5f, 1.0f}, Case{30.0f, 0.5f, 0.5f, 0.3f},
                          Case{30.0f, 1.0f, 0.75f, 0.8f}, Case{30.0f, 0.0f, 1.0f, 0.0f}}) {
        auto dsp = MakeLcrDelay(fs);
        dsp->SetTempo(120.0f);
        Set(*dsp, kInputTrim, c.trim, 0.0f, 100.0f);
        dsp->SetParameter(DModSourceParam(1), StepToNorm(10, kFxDModSourceCount), 0);
        dsp->SetParameter(DModAmountParam(1), c.amount, 0);
        dsp->SetParameter(DModValueParam(1), c.value, 0);
        const StereoBuffer out = EchoesOf(*dsp, fs, 13000, 0.25f);
        EXPECT_NEAR(out.right[12000], 0.15f * c.level, 0.002f) << c.trim << " " << c.amount;
    }
}

TEST(LcrDelayDspTest, SpreadBlendsTowardsTheMeanButNeverExchanges) {
    const float fs = 48000.0f;
    struct Case {
        float spread;
        float own, other;  // share of a side's own tap on that side and on the other
    };
    for (const Case& c : {Case{50.0f, 1.0f, 0.0f}, Case{25.0f, 0.75f, 0.25f}, Case{0.0f, 0.5f, 0.5f}}) {
        auto dsp = MakeLcrDelay(fs);
        dsp->SetTempo(120.0f);
        SetLevel(*dsp, kLevelC, 0.0f);
        Set(*dsp, kSpread, c.spread, 0.0f, 50.0f);
        const StereoBuffer out = EchoesOf(*dsp, fs, 20000, 0.25f);
        // Left tap at 18,000, right tap at 12,000 samples, each 0.15 on its own.
        EXPECT_NEAR(out.left[18000], 0.15f * c.own, 0.002f) << c.spread;
        EXPECT_NEAR(out.right[18000], 0.15f * c.other, 0.002f) << c.spread;
        EXPECT_NEAR(out.right[12000], 0.15f * c.own, 0.002f) << c.spread;
        EXPECT_NEAR(out.left[12000], 0.15f * c.other, 0.002f) << c.spread;
    }
}

TEST(LcrDelayDspTest, ParameterTextsNamesAndDefaults) {
    auto dsp = MakeDsp<LcrDelayDsp>();
    struct Case {
        int index;
        float value;
        const char* text;
    };
    for (const Case& c : {Case{kTempo, 0.0f, "MIDI"}, Case{kTempo, 1.0f, "400.0"}, Case{kOverIndicator, 1.0f, "----"},
                          Case{kBaseNoteL, 0.0f, "1/16"}, Case{kBaseNoteC, 6.0f / 7.0f, "1/2"},
                          Case{kBaseNoteR, 1.0f, "1/1"}, Case{kTimesL, 2.0f / 15.0f, "      3"},
                          Case{kLevelC, 0.4f, "20.00"}, Case{kFeedback, 0.55f, "+ 10.0"},
                          Case{kHighDamp, 1.0f, "Thru "}, Case{kLowDamp, 0.0f, "  1.00"},
                          Case{kInputTrim, 1.0f, "100.0"}, Case{kSpread, 1.0f, "50.00"},
                          Case{DModAmountParam(0), 1.0f, "100.000"}, Case{DModAmountParam(1), 0.25f, "-50.000"},
                          Case{48, 0.5f, ""}}) {
        EXPECT_EQ(ParamDisplay(*dsp, c.index, c.value), c.text) << c.index;
    }
    EXPECT_EQ(ParamName(*dsp, kTempo), "");
    EXPECT_EQ(ParamName(*dsp, kBaseNoteC), "C Delay Base Note");
    EXPECT_EQ(ParamName(*dsp, kFeedback), "Feedback (C Delay)");
    EXPECT_EQ(ParamName(*dsp, DModValueParam(0)), "DMod:Feedback");
    EXPECT_EQ(ParamName(*dsp, DModValueParam(1)), "DMod:Input Level");
    EXPECT_EQ(ParamName(*dsp, DModValueParam(2)), "DMod2:Value");
    EXPECT_EQ(ParamName(*dsp, 48), "");

    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kFxParamDryWet), 0.5f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kTimesL), 2.0f / 15.0f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kBaseNoteR), 2.0f / 7.0f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kLevelR), 0.4f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kFeedback), 0.55f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kSpread), 1.0f);
    EXPECT_FLOAT_EQ(dsp->SetParameter(kBaseNoteL, 0.3f, 0), 2.0f / 7.0f);
    EXPECT_FLOAT_EQ(dsp->SetParameter(kTimesR, 0.99f, 0), 1.0f);
    EXPECT_FLOAT_EQ(dsp->SetParameter(kLevelL, 0.3f, 0), 0.3f);
    EXPECT_FLOAT_EQ(dsp->GetParameter(kBaseNoteL), 2.0f / 7.0f);
}
