/*
 * Checks the stereo cross delay end to end: each test builds an effect the way the unit starts a
 * type, sets parameters in their table units, settles the smoothers and measures where and how
 * loud the echoes of an impulse land. Stereo routing keeps each line repeating itself, with Spread
 * splitting it between the outputs, while Cross routing feeds one line into the other for
 * ping-pong. Feedback and input level add their DMod slots to the parameter and are clamped. Tempo
 * sync derives lengths from note, times and tempo, cuts them at the ring and latches an indicator
 * that only a fitting length of the cut channel clears. The damping check compares rendered tone
 * gains with a closed-form model of the echo path's filters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <string>

#include "FxTestFixture.h"
#include "effects/StereoCrossDelayDsp.h"
#include "effects/FxDampingFilter.h"
#include "effects/FxTempoSyncLength.h"
#include "engine/ParamQuantise.h"
#include "support/AudioMeasure.h"

using namespace pelm::synth;
using namespace halvo::test;

namespace {

// Host indices of the type's own parameters, consecutive from 32, so kOverIndicator is 46 and 47
// is unused, as the text test expects.
enum Param : int {
    kRouting = 32,
    kDelayTimeL,
    kDelayTimeR,
    kFeedbackL,
    kFeedbackR,
    kHighDamp,
    kLowDamp,
    kInputTrim,
    kSpread,
    kTempoSync,
    kTempo,
    kBaseNote,
    kTimesL,
    kTimesR,
    kOverIndicator,
};

// Eight note steps start at 2, so kQuarter maps to (6 - 2)/7 = 4/7, the default shown as 1/4, and
// kWhole maps to 1.0.
constexpr int kQuarter = 6;  // note numbers of TempoSyncNoteFactors
constexpr int kWhole = 9;

// As the unit starts a type: fresh state, rate, every default, then on.
std::unique_ptr<StereoCrossDelayDsp> MakeCrossDelay(float fs) {
    auto dsp = MakeDsp<StereoCrossDelayDsp>();
    dsp->InitState();
    dsp->SetSampleRate(fs);
    for (int i = kFxParamOwnFirst; i < kFxParamCount; ++i) dsp->SetParameter(i, dsp->GetParameterDefault(i), 0);
    PrepareDsp(*dsp, fs, dsp->GetParameterDefault(kFxParamDryWet));
    return dsp;
}

// Sets a parameter from its value in the table's units.
void Set(StereoCrossDelayDsp& dsp, int index, float x, float min, float max) {
    // Inverse of the parameter's linear min..max map. Callers pass the table's range, so a wrong
    // range here silently sets a wrong value.
    dsp.SetParameter(index, InvLerp(x, min, max), 0);
}
// For example, 100 ms becomes 100/680 ≈ 0.147, and a feedback of +50 becomes 0.75.
void SetTime(StereoCrossDelayDsp& dsp, int index, float ms) { Set(dsp, index, ms, 0.0f, 680.0f); }
void SetFeedback(StereoCrossDelayDsp& dsp, int index, float r) { Set(dsp, index, r, -100.0f, 100.0f); }
void SetSpread(StereoCrossDelayDsp& dsp, float r) { Set(dsp, kSpread, r, -50.0f, 50.0f); }
void SetNote(StereoCrossDelayDsp& dsp, int note) { dsp.SetParameter(kBaseNote, StepToNorm(note, 8, 2), 0); }
// Times run over 16 steps from 1, so times 2 becomes 1/15.
void SetTimes(StereoCrossDelayDsp& dsp, int index, int times) { dsp.SetParameter(index, StepToNorm(times, 16, 1), 0); }
// 19 bpm, the bottom of the range, shows as MIDI; at that setting the host tempo applies.
void SetSyncTempo(StereoCrossDelayDsp& dsp, float bpm) { Set(dsp, kTempo, bpm, 19.0f, 400.0f); }

// Settles the smoothers, then an impulse on the chosen inputs.
StereoBuffer EchoesOf(StereoCrossDelayDsp& dsp, float fs, size_t frames, float left, float right) {
    FxRenderer r(DspBlock(dsp), fs);
    // Settling comes before the impulse is built, so the smoothed gains are at their targets when
    // the echo is measured.
    r.Settle(0.1);
    StereoBuffer in(frames);
    in.left[0] = left;
    in.right[0] = right;
    return r.Render(in);
}

// First sample after the dry one whose magnitude exceeds 1e-3.
size_t FirstEcho(const std::vector<float>& x) {
    // Starts at 1 so that sample 0, where the dry signal and any zero-length echo fall, is never
    // counted. Returns x.size() when no sample exceeds 1e-3.
    for (size_t i = 1; i < x.size(); ++i)
        if (std::fabs(x[i]) > 1e-3f) return i;
    return x.size();
}

// |H| of the echo path's damping: one-pole low-pass, then the first-order high-pass
// y = (1 + a)/2 (s - s') + a y' with a = -c.
double DampingGainDb(float highHz, float lowHz, double f, double fs) {
    // g is the low-pass coefficient and a the negated low-damp coefficient. z1 is e^-jω at
    // frequency f.
    const double g = HighDampCoefficient(highHz, static_cast<float>(fs));
    const double a = -LowDampCoefficient(lowHz, static_cast<float>(fs));
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * f / fs);
    const std::complex<double> lowPass = g / (1.0 - (1.0 - g) * z1);
    // The high-pass has a zero at DC and a gain of exactly 1 at Nyquist: 0.5(1+a)·2/(1+a).
    const std::complex<double> highPass = 0.5 * (1.0 + a) * (1.0 - z1) / (1.0 - a * z1);
    return ToDb(std::abs(lowPass * highPass));
}

}  // namespace

TEST(StereoCrossDelayDspTest, CrossRoutingPlaysPingPong) {
    const float fs = 44100.0f;
    auto dsp = MakeCrossDelay(fs);
    // 1.0 selects Cross. Dry/wet 0.5 below gives a wet gain of 0.75.
    dsp->SetParameter(kRouting, 1.0f, 0);
    SetTime(*dsp, kDelayTimeL, 100.0f);
    SetTime(*dsp, kDelayTimeR, 200.0f);
    SetSpread(*dsp, 50.0f);
    SetFeedback(*dsp, kFeedbackL, 50.0f);
    SetFeedback(*dsp, kFeedbackR, 50.0f);
    dsp->SetParameter(kFxParamDryWet, 0.5f, 0);
    const StereoBuffer out = EchoesOf(*dsp, fs, 20000, 1.0f, 0.0f);

    // The left line, heard on the right after 100 ms at the wet gain 0.75 ...
    EXPECT_EQ(FirstEcho(out.right), 4410u);
    EXPECT_NEAR(out.right[4410], 0.75f, 0.001f);
    // ... fed into the right line one sample later and heard on the left 200 ms after that.
    EXPECT_EQ(FirstEcho(out.left), 4410u + 8820u + 1u);
    // 13231 = 4410 + 8820 + 1, and the gain is 0.75 × 0.5 feedback = 0.375.
    EXPECT_NEAR(out.left[13231], 0.375f, 0.001f);
    // Then back on the right after another 100 ms.
    EXPECT_NEAR(out.right[13231 + 4410 + 1], 0.1875f, 0.001f);
}

TEST(StereoCrossDelayDspTest, StereoRoutingKeepsEachSideAndSpreadMixesThem) {
    const float fs = 48000.0f;
    struct Case {
        float spread;
        float left, right;  // share of the left line heard on each side
    };
    // Spread +50 keeps the left line on the left, -50 moves it to the right and 0 halves it; +25
    // gives 0.75/0.25, so the share moves linearly with spread.
    for (const Case& c : {Case{50.0f, 1.0f, 0.0f}, Case{0.0f, 0.5f, 0.5f}, Case{-50.0f, 0.0f, 1.0f},
                          Case{25.0f, 0.75f, 0.25f}}) {
        auto dsp = MakeCrossDelay(fs);
        dsp->SetParameter(kRouting, 0.0f, 0);
        SetTime(*dsp, kDelayTimeL, 10.0f);
        SetTime(*dsp, kDelayTimeR, 20.0f);
        SetFeedback(*dsp, kFeedbackL, 50.0f);
        SetSpread(*dsp, c.spread);
        // At the default dry/wet the wet gain is 0.75, and 10 ms at 48 kHz is 480 samples.
        const StereoBuffer out = EchoesOf(*dsp, fs, 2000, 1.0f, 0.0f);
        EXPECT_NEAR(out.left[480], 0.75f * c.left, 0.001f) << c.spread;
        EXPECT_NEAR(out.right[480], 0.75f * c.right, 0.001f) << c.spread;
        // Stereo: the left line repeats itself, 481 samples on (the source is written a sample later).
        EXPECT_NEAR(out.left[961], 0.375f * c.left, 0.001f) << c.spread;
        EXPECT_NEAR(out.right[961], 0.375f * c.right, 0.001f) << c.spread;
    }
}

TEST(StereoCrossDelayDspTest, ZeroTimePlaysAtOnceAndFeedsBackASampleLater) {
    const float fs = 48000.0f;
    auto dsp = MakeCrossDelay(fs);
    dsp->SetParameter(kRouting, 0.0f, 0);
    SetTime(*dsp, kDelayTimeL, 0.0f);
    SetFeedback(*dsp, kFeedbackL, 50.0f);
    // Input 0.5 into a 0 ms line with 50% feedback.
    const StereoBuffer out = EchoesOf(*dsp, fs, 8, 0.5f, 0.0f);
    EXPECT_NEAR(out.left[0], 0.5f * (0.75f + 0.75f), 0.001f);  // dry and wet together
    // Each further sample halves the last: 0.5 × 0.75 × 0.5, then × 0.25.
    EXPECT_NEAR(out.left[1], 0.5f * 0.75f * 0.5f, 0.001f);
    EXPECT_NEAR(out.left[2], 0.5f * 0.75f * 0.25f, 0.001f);
}

TEST(StereoCrossDelayDspTest, MillisecondTimesAreWholeAndShowOneDecimal) {
    const float fs = 44100.0f;
    auto dsp = MakeCrossDelay(fs);
    // 100.7 ms lies between two whole values. The display shows the decimal, but SetParameter
    // returns the whole 100 ms.
    const float between = 100.7f / 680.0f;
    EXPECT_EQ(ParamDisplay(*dsp, kDelayTimeL, between), "100.7");
    EXPECT_FLOAT_EQ(dsp->SetParameter(kDelayTimeL, between, 0), 100.0f / 680.0f);
    EXPECT_FLOAT_EQ(dsp->GetParameter(kDelayTimeL), 100.0f / 680.0f);
    SetFeedback(*dsp, kFeedbackL, 0.0f);
    dsp->SetParameter(kRouting, 0.0f, 0);
    const StereoBuffer out = EchoesOf(*dsp, fs, 5000, 1.0f, 0.0f);
    // The echo lands at 4410, which is 100 ms at 44.1 kHz, not 100.7 ms.
    EXPECT_EQ(FirstEcho(out.left), 4410u);
}

TEST(StereoCrossDelayDspTest, FeedbackFollowsItsDModSlotsUpToTheClamp) {
    const float fs = 48000.0f;
    // The second echo over the first, both in the channel's own line, equals the effective
    // feedback.
    auto echoRatio = [&](int channel, float feedback, float amount, float value) {
        auto dsp = MakeCrossDelay(fs);
        dsp->SetParameter(kRouting, 0.0f, 0);
        SetTime(*dsp, channel == 0 ? kDelayTimeL : kDelayTimeR, 10.0f);
        SetFeedback(*dsp, channel == 0 ? kFeedbackL : kFeedbackR, feedback);
        // Slot index equals channel, so each channel's feedback has its own slot. The same source
        // step is used in every DMod test here.
        dsp->SetParameter(DModSourceParam(channel), StepToNorm(9, kFxDModSourceCount), 0);
        dsp->SetParameter(DModAmountParam(channel), amount, 0);
        dsp->SetParameter(DModValueParam(channel), value, 0);
        const StereoBuffer out = EchoesOf(*dsp, fs, 1000, channel == 0 ? 1.0f : 0.0f, channel == 0 ? 0.0f : 1.0f);
        const std::vector<float>& x = channel == 0 ? out.left : out.right;
        return x[961] / x[480];
    };
    for (int channel : {0, 1}) {
        // Amount +100 at value 0.75 (bipolar +0.5) adds 50 to a feedback of 0.
        EXPECT_NEAR(echoRatio(channel, 0.0f, 1.0f, 0.75f), 0.5f, 0.001f) << channel;
        // Amount -100 at value 1.0 takes 100 off a feedback of 50.
        EXPECT_NEAR(echoRatio(channel, 50.0f, 0.0f, 1.0f), -0.5f, 0.001f) << channel;
        // The sum meets the clamp: +100 with more DMod loops exactly as +100.
        EXPECT_FLOAT_EQ(echoRatio(channel, 100.0f, 1.0f, 1.0f), echoRatio(channel, 100.0f, 0.5f, 0.5f)) << channel;
    }
}

TEST(StereoCrossDelayDspTest, InputLevelFollowsTrimAndItsDModSlot) {
    const float fs = 48000.0f;
    struct Case {
        float trim, amount, value, level;
    };
    // Rows: trim 100 with amount 0.5 (zero) gives 1. Trim 40 gives 0.4. Amount +100 at bipolar
    // +0.5 adds 50, giving 0.9. Amount -100 at +1 takes 100 off 40, and the level stops at 0.
    for (const Case& c : {Case{100.0f, 0.5f, 0.5f, 1.0f}, Case{40.0f, 0.5f, 0.5f, 0.4f},
                          Case{40.0f, 1.0f, 0.75f, 0.9f}, Case{40.0f, 0.0f, 1.0f, 0.0f}}) {
        auto dsp = MakeCrossDelay(fs);
        dsp->SetParameter(kRouting, 0.0f, 0);
        SetTime(*dsp, kDelayTimeL, 10.0f);
        Set(*dsp, kInputTrim, c.trim, 0.0f, 100.0f);
        // Slot 2 drives the input level.
        dsp->SetParameter(DModSourceParam(2), StepToNorm(9, kFxDModSourceCount), 0);
        dsp->SetParameter(DModAmountParam(2), c.amount, 0);
        dsp->SetParameter(DModValueParam(2), c.value, 0);
        const StereoBuffer out = EchoesOf(*dsp, fs, 600, 1.0f, 0.0f);
        EXPECT_NEAR(out.left[480], 0.75f * c.level, 0.001f) << c.trim << " " << c.amount;
    }
}

TEST(StereoCrossDelayDspTest, TempoSyncCutsLongNotesAndShowsOverUntilThatChannelFits) {
    const float fs = 48000.0f;
    auto dsp = MakeCrossDelay(fs);
    dsp->SetParameter(kRouting, 0.0f, 0);
    SetFeedback(*dsp, kFeedbackL, 0.0f);
    SetSyncTempo(*dsp, 120.0f);
    // A whole note at 120 bpm lasts 2 s.
    SetNote(*dsp, kWhole);
    SetTimes(*dsp, kTimesR, 1);  // 2 s: 96,000 samples fit
    dsp->SetParameter(kTempoSync, 1.0f, 0);
    // While every synchronised channel fits, the indicator shows dashes.
    EXPECT_EQ(ParamDisplay(*dsp, kOverIndicator), "----");

    SetTimes(*dsp, kTimesL, 2);  // 4 s: 192,000 samples do not
    EXPECT_EQ(ParamDisplay(*dsp, kOverIndicator), "OVER!!");
    const StereoBuffer out = EchoesOf(*dsp, fs, 131100, 1.0f, 0.0f);
    // The 4 s left echo is cut to 131071 samples, one less than the 131,072-frame ring.
    EXPECT_EQ(FirstEcho(out.left), 131071u);

    // The right channel fitting again does not clear the left one's cut.
    SetTimes(*dsp, kTimesR, 1);
    EXPECT_EQ(ParamDisplay(*dsp, kOverIndicator), "OVER!!");
    // Nor does leaving tempo sync; millisecond times leave the indicator alone.
    dsp->SetParameter(kTempoSync, 0.0f, 0);
    SetTime(*dsp, kDelayTimeL, 100.0f);
    EXPECT_EQ(ParamDisplay(*dsp, kOverIndicator), "OVER!!");
    // A later synchronised length of the left channel that fits clears it.
    dsp->SetParameter(kTempoSync, 1.0f, 0);
    // Re-enabling sync with the left still at 4 s keeps the indicator set.
    EXPECT_EQ(ParamDisplay(*dsp, kOverIndicator), "OVER!!");
    SetTimes(*dsp, kTimesL, 1);
    EXPECT_EQ(ParamDisplay(*dsp, kOverIndicator), "----");
}

TEST(StereoCrossDelayDspTest, TempoSyncFollowsTheHostBelowTwentyBpm) {
    const float fs = 48000.0f;
    struct Case {
        float syncTempo, hostTempo;
        size_t echoAt;  // a quarter note
    };
    // Rows: a quarter at 90 bpm is 0.667 s, or 32000 samples, and at 120 bpm it is 24000. At 19
    // the host tempo is used; above it the sync tempo overrides the host, so 120 over 90 gives
    // 24000 and 60 gives 48000.
    for (const Case& c : {Case{19.0f, 90.0f, 32000}, Case{19.0f, 120.0f, 24000}, Case{120.0f, 90.0f, 24000},
                          Case{60.0f, 200.0f, 48000}}) {
        auto dsp = MakeCrossDelay(fs);
        dsp->SetParameter(kRouting, 0.0f, 0);
        SetFeedback(*dsp, kFeedbackL, 0.0f);
        SetNote(*dsp, kQuarter);
        dsp->SetParameter(kTempoSync, 1.0f, 0);
        SetSyncTempo(*dsp, c.syncTempo);
        // Sets the host tempo, which is separate from the kTempo parameter.
        dsp->SetTempo(c.hostTempo);
        const StereoBuffer out = EchoesOf(*dsp, fs, 50000, 1.0f, 0.0f);
        EXPECT_EQ(FirstEcho(out.left), c.echoAt) << c.syncTempo << " " << c.hostTempo;
    }
}

TEST(StereoCrossDelayDspTest, MillisecondLengthsAreCappedAtTheRingAboveTwoHundredKilohertz) {
    // 680 ms at 384 kHz is 261,120 samples; the ring holds 131,072 frames.
    const float fs = 384000.0f;
    auto dsp = MakeCrossDelay(fs);
    dsp->SetParameter(kRouting, 0.0f, 0);
    SetTime(*dsp, kDelayTimeL, 680.0f);
    SetFeedback(*dsp, kFeedbackL, 0.0f);
    const StereoBuffer out = EchoesOf(*dsp, fs, 131100, 1.0f, 0.0f);
    EXPECT_EQ(FirstEcho(out.left), 131071u);
    // Millisecond lengths never set the indicator, even when the ring cuts them.
    EXPECT_EQ(ParamDisplay(*dsp, kOverIndicator), "----");
}

TEST(StereoCrossDelayDspTest, DampingShapesTheEchoes) {
    const double fs = 44100.0;
    struct Case {
        float highHz, lowHz;
        double toneHz;
    };
    // Cases cover Thru with 1 Hz low damp at both ends of the band, each corner alone at and away
    // from its frequency, and both corners together.
    for (const Case& c : {Case{20001.0f, 1.0f, 10000.0}, Case{20001.0f, 1.0f, 50.0}, Case{1000.0f, 1.0f, 5000.0},
                          Case{1000.0f, 1.0f, 1000.0}, Case{20001.0f, 1000.0f, 100.0},
                          Case{20001.0f, 1000.0f, 1000.0}, Case{3000.0f, 200.0f, 800.0}}) {
        auto dsp = MakeCrossDelay(static_cast<float>(fs));
        dsp->SetParameter(kRouting, 0.0f, 0);
        dsp->SetParameter(kFxParamDryWet, 1.0f, 0);  // wet only, gain 1
        SetTime(*dsp, kDelayTimeL, 5.0f);
        SetFeedback(*dsp, kFeedbackL, 0.0f);
        Set(*dsp, kHighDamp, c.highHz, 20.0f, 20001.0f);
        Set(*dsp, kLowDamp, c.lowHz, 1.0f, 5300.0f);
        FxRenderer r(DspBlock(*dsp), fs);
        const double expected = DampingGainDb(c.highHz, c.lowHz, c.toneHz, fs);
        // The rendered tone gain must match the closed-form model within 0.05 dB.
        EXPECT_NEAR(r.ToneGainDb(c.toneHz, 0.5f, 0.5, 0.2, 0), expected, 0.05) << c.highHz << " " << c.lowHz;
    }
    // Thru and 1 Hz leave the audio band alone; the corners take off about 3 dB.
    EXPECT_NEAR(DampingGainDb(20001.0f, 1.0f, 10000.0, fs), 0.0, 0.01);
    EXPECT_NEAR(DampingGainDb(20001.0f, 1.0f, 50.0, fs), 0.0, 0.01);
    // Each corner on its own takes off about 3 dB at its frequency.
    EXPECT_NEAR(DampingGainDb(1000.0f, 1.0f, 1000.0, fs), -3.0, 0.3);
    EXPECT_NEAR(DampingGainDb(20001.0f, 1000.0f, 1000.0, fs), -3.0, 0.3);
    EXPECT_LT(DampingGainDb(1000.0f, 1.0f, 10000.0, fs), -15.0);
    EXPECT_LT(DampingGainDb(20001.0f, 1000.0f, 100.0, fs), -15.0);
}

TEST(StereoCrossDelayDspTest, ProcessAddsWhatProcessReplacingStores) {
    const float fs = 48000.0f;
    auto a = MakeCrossDelay(fs);
    auto b = MakeCrossDelay(fs);
    const StereoBuffer in = WhiteNoise(0.3f, 4096);
    StereoBuffer inA = in, inB = in, outA(4096), outB(4096);
    // outB is prefilled with 0.25, so Process must add its result onto that value.
    for (size_t i = 0; i < 4096; ++i) outB.left[i] = outB.right[i] = 0.25f;
    float* ia[2] = {inA.left.data(), inA.right.data()};
    float* ib[2] = {inB.left.data(), inB.right.data()};
    float* oa[2] = {outA.left.data(), outA.right.data()};
    float* ob[2] = {outB.left.data(), outB.right.data()};
    a->ProcessReplacing(ia, oa, 4096);
    b->Process(ib, ob, 4096);
    // Compares every 7th sample; ASSERT stops at the first mismatch.
    for (size_t i = 0; i < 4096; i += 7) {
        ASSERT_FLOAT_EQ(outB.left[i], 0.25f + outA.left[i]) << i;
        ASSERT_FLOAT_EQ(outB.right[i], 0.25f + outA.right[i]) << i;
    }
}

TEST(StereoCrossDelayDspTest, ParameterTextsNamesAndDefaults) {
    auto dsp = MakeDsp<StereoCrossDelayDsp>();
    struct Case {
        int index;
        float value;
        const char* text;
    };
    // 0.49 and 0.5 straddle the routing switch. Feedback 0.575 gives -100 + 0.575 × 200 = +15, and
    // DMod amount 0.75 gives +50.
    for (const Case& c : {Case{kRouting, 0.49f, "Stereo"}, Case{kRouting, 0.5f, "Cross"},
                          Case{kDelayTimeR, 300.0f / 680.0f, "300.0"}, Case{kFeedbackL, 0.575f, "+ 15.0"},
                          Case{kHighDamp, 1.0f, "Thru "}, Case{kLowDamp, 0.0f, "  1.00"},
                          Case{kInputTrim, 1.0f, "100.0"}, Case{kSpread, 1.0f, "+50.0"},
                          Case{kTempoSync, 0.0f, "Off"}, Case{kTempo, 0.0f, "MIDI"},
                          Case{kBaseNote, 4.0f / 7.0f, "1/4"}, Case{kTimesL, 0.0f, "      1"},
                          Case{kTimesR, 1.0f, "     16"}, Case{kOverIndicator, 1.0f, "----"},
                          Case{DModAmountParam(0), 0.0f, "-100.000"}, Case{DModAmountParam(2), 0.75f, "50.000"},
                          Case{47, 0.5f, ""}}) {
        EXPECT_EQ(ParamDisplay(*dsp, c.index, c.value), c.text) << c.index;
    }
    EXPECT_EQ(ParamName(*dsp, kRouting), "Stereo/Cross");
    EXPECT_EQ(ParamName(*dsp, kTempo), "");
    EXPECT_EQ(ParamName(*dsp, kTimesR), "R Times");
    EXPECT_EQ(ParamName(*dsp, kOverIndicator), "");
    EXPECT_EQ(ParamName(*dsp, DModValueParam(0)), "DMod:L Feedback");
    EXPECT_EQ(ParamName(*dsp, DModValueParam(1)), "DMod:R Feedback");
    EXPECT_EQ(ParamName(*dsp, DModValueParam(2)), "DMod:Input Level");
    // Slot 3 has no assigned target, so it shows a generic name.
    EXPECT_EQ(ParamName(*dsp, DModValueParam(3)), "DMod3:Value");
    EXPECT_EQ(ParamLabel(*dsp, kDelayTimeL), "ms");
    EXPECT_EQ(ParamLabel(*dsp, kHighDamp), "Hz");
    EXPECT_EQ(ParamLabel(*dsp, kSpread), "");

    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kFxParamDryWet), 0.5f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kDelayTimeL), 300.0f / 680.0f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kFeedbackR), 0.575f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kHighDamp), 1.0f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kSpread), 1.0f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kBaseNote), 4.0f / 7.0f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(47), 0.0f);

    // Switches and steps come back quantised.
    EXPECT_FLOAT_EQ(dsp->SetParameter(kRouting, 0.7f, 0), 1.0f);
    EXPECT_FLOAT_EQ(dsp->SetParameter(kTempoSync, 0.2f, 0), 0.0f);
    EXPECT_FLOAT_EQ(dsp->SetParameter(kBaseNote, 0.99f, 0), 1.0f);
    EXPECT_FLOAT_EQ(dsp->SetParameter(kTimesL, 0.5f, 0), 8.0f / 15.0f);
    EXPECT_FLOAT_EQ(dsp->SetParameter(kFeedbackL, 0.3f, 0), 0.3f);
    EXPECT_FLOAT_EQ(dsp->GetParameter(kTimesL), 8.0f / 15.0f);
}
