/*
 * Tests a flanger effect by driving it with impulses, tones and parameter writes, then reading the
 * output samples. Each test builds a fresh instance with MakeFlanger. Helpers turn knob units into
 * normalised 0..1 values. The instance is then rendered through FxRenderer, usually after 0.2 s of
 * settling so smoothed values reach their targets. The checks cover the delayed tap's position and
 * sign, a rate change, the stereo LFO offset, the feedback limit and damping, quantised selectors,
 * texts and defaults, and Process adding where ProcessReplacing stores.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "FxTestFixture.h"
#include "effects/FlangerDsp.h"
#include "effects/FxDspFactory.h"
#include "engine/ParamQuantise.h"
#include "support/AudioMeasure.h"

using namespace pelm::synth;
using namespace halvo::test;

namespace {

// Indices into the flanger's parameter table, as passed to SetParameter, GetParameterDefault and
// ParamDisplay.
constexpr int kDelayTime = 32;
constexpr int kWaveform = 33;
constexpr int kShape = 34;
constexpr int kPhase = 35;
constexpr int kLfoFreq = 36;
constexpr int kBaseNote = 39;
constexpr int kLfoTimes = 40;
constexpr int kDepth = 41;
constexpr int kFeedback = 42;
constexpr int kHighDamp = 43;

// As the unit starts a type: fresh state, rate, every default, then on.
std::unique_ptr<FlangerDsp> MakeFlanger(float fs) {
    auto dsp = MakeDsp<FlangerDsp>();
    dsp->InitState();
    dsp->SetSampleRate(fs);
    // Writes every own parameter's default at sample offset 0, so each control starts where a unit
    // would put it; dry/wet is not in this range and goes to PrepareDsp next.
    for (int i = kFxParamOwnFirst; i < kFxParamCount; ++i) dsp->SetParameter(i, dsp->GetParameterDefault(i), 0);
    PrepareDsp(*dsp, fs, dsp->GetParameterDefault(kFxParamDryWet));
    return dsp;
}

// Knob positions in the units of the parameter table.
void SetDelayKnob(FlangerDsp& dsp, float r) { dsp.SetParameter(kDelayTime, r / 140.0f, 0); }
// Depth 0..100 maps onto 0..1; in the LFO test 100 adds up to 10 ms to the base delay.
void SetDepth(FlangerDsp& dsp, float r) { dsp.SetParameter(kDepth, r / 100.0f, 0); }
// Feedback -100..+100 maps onto 0..1, so 0 writes 0.5 and -100 writes 0; a value of 0.25 displays
// as "- 50.0".
void SetFeedback(FlangerDsp& dsp, float r) { dsp.SetParameter(kFeedback, (r + 100.0f) / 200.0f, 0); }
// Damping in Hz maps 20..20001 onto 0..1: 1000 Hz gives 980/19981 ≈ 0.049, and 1.0 displays
// "Thru".
void SetHighDamp(FlangerDsp& dsp, float hz) { dsp.SetParameter(kHighDamp, (hz - 20.0f) / 19981.0f, 0); }

// Runs 0.2 s first so smoothed lanes settle, then takes the response to a unit impulse. The DSP is
// not reset, so a second call on one instance starts from the state the first left.
StereoBuffer SettledImpulseResponse(FlangerDsp& dsp, float fs, size_t frames) {
    FxRenderer r(DspBlock(dsp), fs);
    r.Settle(0.2);
    return r.ImpulseResponse(frames);
}

}  // namespace

// Factory index 10 must yield a FlangerDsp; the dynamic_cast gives null for any other EffectDsp
// type.
TEST(FlangerDspTest, IsBuiltByTheFactory) {
    std::unique_ptr<EffectDsp> dsp(CreateEffectDsp(10, nullptr, 4));
    ASSERT_NE(dynamic_cast<FlangerDsp*>(dsp.get()), nullptr);
}

// Dry/Wet at its default (-50): dry 0.75 and the delayed signal added inverted at 0.75.
TEST(FlangerDspTest, DefaultMixAddsTheTenMillisecondTapInverted) {
    const float fs = 48000.0f;
    auto dsp = MakeFlanger(fs);
    SetDelayKnob(*dsp, 100.0f);  // 10 ms
    SetDepth(*dsp, 0.0f);
    SetFeedback(*dsp, 0.0f);
    // At 48 kHz, 10 ms is 480 samples: sample 0 holds the dry 0.75 and sample 480 the inverted
    // tap; sample 481 is exempt from the zero check below.
    const StereoBuffer out = SettledImpulseResponse(*dsp, fs, 1024);
    for (const std::vector<float>* ch : {&out.left, &out.right}) {
        EXPECT_NEAR((*ch)[0], 0.75f, 1e-4f);
        EXPECT_NEAR((*ch)[480], -0.75f, 0.001f);
        for (size_t i = 1; i < ch->size(); ++i) {
            if (i != 480 && i != 481) {
                // ASSERT stops at the first stray sample and reports its index.
                ASSERT_NEAR((*ch)[i], 0.0f, 1e-6f) << i;
            }
        }
    }
}

// The plain-form lanes get their step terms rewritten for the new coefficient, and the
// delay follows the rate.
TEST(FlangerDspTest, GainsAndDelaySettleAfterARateChangeWithoutFurtherWrites) {
    struct Case {
        float from, to;
        size_t tapAt;
    };
    // The tap must land at 10 ms of the new rate, 480 samples at 48 kHz and 960 at 96 kHz, so the
    // delay in samples is recomputed from the rate.
    for (const Case& c : {Case{44100.0f, 48000.0f, 480}, Case{48000.0f, 96000.0f, 960}}) {
        auto dsp = MakeFlanger(c.from);
        SetDelayKnob(*dsp, 100.0f);
        SetDepth(*dsp, 0.0f);
        SetFeedback(*dsp, 0.0f);
        // Settling at the old rate puts the lanes at their targets there; SetSampleRate must carry
        // them over with no new SetParameter calls.
        FxRenderer before(DspBlock(*dsp), c.from);
        before.Settle(0.2);
        dsp->SetSampleRate(c.to);
        const StereoBuffer out = SettledImpulseResponse(*dsp, c.to, 2048);
        EXPECT_NEAR(out.left[0], 0.75f, 1e-4f) << c.to;  // bypass 0, dry 0.75, gains 1
        EXPECT_NEAR(out.left[c.tapAt], -0.75f, 0.001f) << c.to;
        // Everything from two samples past the tap to the end must be silent, so no leftover ramp
        // or stale delay length shows.
        EXPECT_NEAR(Rms(out.left, c.tapAt + 2, out.size()), 0.0, 1e-6) << c.to;
    }
}

// Triangle sweep at 1 Hz: with a phase of 180 the right channel hears what the left hears half
// a cycle later; with 0 both sweep together.
TEST(FlangerDspTest, LeftRightPhaseOffsetsTheRightSweep) {
    const float fs = 48000.0f;
    const size_t half = 24000;  // half an LFO cycle, also 100 periods of the 200 Hz input
    struct Case {
        float phaseNorm;
        bool apart;
    };
    // Phase 1.0, the default, is the 180 case; 0.5 is the in-phase case.
    for (const Case& c : {Case{1.0f, true}, Case{0.5f, false}}) {
        auto dsp = MakeFlanger(fs);
        SetDelayKnob(*dsp, 10.0f);  // 1 ms
        SetDepth(*dsp, 100.0f);     // up to 10 ms more
        SetFeedback(*dsp, 0.0f);
        dsp->SetParameter(kWaveform, 0.0f, 0);
        dsp->SetParameter(kShape, 0.5f, 0);
        dsp->SetParameter(kLfoFreq, 49.0f / 229.0f, 0);  // 1 Hz
        dsp->SetParameter(kPhase, c.phaseNorm, 0);
        FxRenderer r(DspBlock(*dsp), fs);
        // Three half cycles come to 72000 samples, so the n + half reads in the loop stay inside
        // the buffer.
        const StereoBuffer out = r.Render(Sine(200.0, 0.5f, fs, 3 * half));
        float sameTime = 0.0f, halfCycleApart = 0.0f;
        // The first half cycle is skipped. Since 24000 samples are whole input periods, left[n +
        // half] and right[n] see the same input sample and differ only by the sweep.
        for (size_t n = half; n < 2 * half; ++n) {
            sameTime = std::max(sameTime, std::fabs(out.left[n] - out.right[n]));
            halfCycleApart = std::max(halfCycleApart, std::fabs(out.left[n + half] - out.right[n]));
        }
        if (c.apart) {
            // Apart, right matches left half a cycle later within 2e-3, yet at the same instant
            // they differ by more than 0.1, so the offset is real.
            EXPECT_LT(halfCycleApart, 2e-3f);
            EXPECT_GT(sameTime, 0.1f);
        } else {
            // In phase, the two channels must be bit-identical.
            EXPECT_EQ(sameTime, 0.0f);
        }
    }
}

// Delay 0 and depth 0 read the entry just written, so the feedback recirculates every sample:
// the tap is (fb)^n. Feedback -100 is -0.99996948, never -1; damping low-passes the loop.
TEST(FlangerDspTest, FeedbackIsLimitedBelowOneAndDampedByHighDamp) {
    const float fs = 48000.0f;
    const float fb = -0.99996948f;
    auto dsp = MakeFlanger(fs);
    SetDelayKnob(*dsp, 0.0f);
    SetDepth(*dsp, 0.0f);
    SetFeedback(*dsp, -100.0f);
    const StereoBuffer thru = SettledImpulseResponse(*dsp, fs, 1001);
    EXPECT_NEAR(thru.left[0], 0.0f, 1e-4f);  // no delay: the inverted wet cancels the dry
    // Sample 1 is -0.75 × fb ≈ +0.74998; because fb is negative the tap flips sign every sample.
    EXPECT_NEAR(thru.left[1], -0.75f * fb, 1e-5f);
    EXPECT_NEAR(thru.left[1000], -0.75f * std::pow(fb, 1000.0f), 1e-4f);  // 0.9700 of -0.75, not -0.75

    // A 1000 Hz damping puts a one-pole low-pass in the loop: b = exp(-2π·1000/48000) ≈ 0.877, so
    // the first recirculation is scaled by 1 - b ≈ 0.123, about 0.092 instead of 0.75.
    SetHighDamp(*dsp, 1000.0f);
    // The same instance is settled again after the damping write; four frames are enough to reach
    // sample 1.
    const StereoBuffer damped = SettledImpulseResponse(*dsp, fs, 4);
    const double b = std::exp(-2.0 * M_PI * 1000.0 / 48000.0);
    EXPECT_NEAR(damped.left[1], -0.75 * fb * (1.0 - b), 1e-4);
}

// Base Note and LFO Times come back quantised: stored value, text and sound agree.
TEST(FlangerDspTest, SelectorsReturnTheirQuantisedValue) {
    auto dsp = MakeFlanger(48000.0f);
    // Base Note has eight steps at i/7: 0.125 × 7 = 0.875 goes to step 1, so 1/7 comes back and
    // reads as 1/8T.
    const float note = dsp->SetParameter(kBaseNote, 0.125f, 0);
    EXPECT_FLOAT_EQ(note, 1.0f / 7.0f);
    EXPECT_EQ(dsp->GetParameter(kBaseNote), note);
    EXPECT_EQ(ParamDisplay(*dsp, kBaseNote, note), "1/8T");
    const char* const notes[] = {"1/16", "1/8T", "1/8", "1/4T", "1/4", "1/2T", "1/2", "1/1"};
    for (int i = 0; i < 8; ++i) {
        const float v = static_cast<float>(i) / 7.0f;
        EXPECT_EQ(dsp->SetParameter(kBaseNote, v, 0), v) << i;  // stored i/7 values are unchanged
        EXPECT_EQ(ParamDisplay(*dsp, kBaseNote, v), notes[i]) << i;
    }
    // LFO Times has sixteen steps at i/15: 0.5 × 15 = 7.5 goes to step 8, which is returned as
    // 8/15 and displayed as 9 with leading spaces.
    const float times = dsp->SetParameter(kLfoTimes, 0.5f, 0);
    EXPECT_FLOAT_EQ(times, 8.0f / 15.0f);
    EXPECT_EQ(ParamDisplay(*dsp, kLfoTimes, times), "      9");
    for (int i = 0; i < 16; ++i) {
        const float v = static_cast<float>(i) / 15.0f;
        EXPECT_EQ(dsp->SetParameter(kLfoTimes, v, 0), v) << i;
    }
}

// Display strings carry their fixed width, such as " 0.500" for the LFO frequency at 24/229. DMod
// slot 0 is named for the LFO frequency, labelled Hz, and reads +20 at full amount. Index 44 has
// no text and a default of 0.
TEST(FlangerDspTest, TextsNamesAndDefaults) {
    auto dsp = MakeFlanger(48000.0f);
    struct Case {
        int index;
        float value;
        const char* text;
    };
    for (const Case& c : {Case{kDelayTime, 100.0f / 140.0f, "10.00"}, Case{kDelayTime, 1.0f, "50.00"},
                          Case{kWaveform, 0.0f, "Triangle"}, Case{kWaveform, 1.0f, "Sine"},
                          Case{kFxParamDryWet, 0.25f, "050:-050"}, Case{kFxParamDryWet, 1.0f, "000:+100"},
                          Case{DModAmountParam(0), 1.0f, "+ 20.0"}, Case{kLfoFreq, 24.0f / 229.0f, " 0.500"},
                          Case{38, 0.0f, "MIDI"}, Case{kHighDamp, 1.0f, "Thru "},
                          Case{kFeedback, 0.25f, "- 50.0"}, Case{44, 0.5f, ""}}) {
        EXPECT_EQ(ParamDisplay(*dsp, c.index, c.value), c.text) << c.index;
    }
    EXPECT_EQ(ParamName(*dsp, DModValueParam(0)), "DMod:LFO Freq");
    EXPECT_EQ(ParamName(*dsp, 38), "");
    EXPECT_EQ(ParamName(*dsp, kBaseNote), "Base Note");
    EXPECT_EQ(ParamLabel(*dsp, DModAmountParam(0)), "Hz");
    EXPECT_EQ(ParamLabel(*dsp, kDelayTime), "ms");
    EXPECT_EQ(dsp->GetParameterDefault(kFxParamDryWet), 0.25f);
    EXPECT_EQ(dsp->GetParameterDefault(kPhase), 1.0f);
    EXPECT_EQ(dsp->GetParameterDefault(kShape), 0.25f);
    EXPECT_EQ(dsp->GetParameterDefault(kHighDamp), 1.0f);
    EXPECT_EQ(dsp->GetParameterDefault(44), 0.0f);
}

// Process adds the effect's output to what the outputs hold.
TEST(FlangerDspTest, ProcessAddsWhatProcessReplacingStores) {
    // Two fresh instances with the same defaults and the same input reach the same state, so any
    // output difference can only be the 0.25 that Process keeps from the buffer.
    const float fs = 48000.0f;
    auto a = MakeFlanger(fs);
    auto b = MakeFlanger(fs);
    const StereoBuffer in = Sine(440.0, 0.5f, fs, 512);
    StereoBuffer inA = in, inB = in, outA(512), outB(512);
    std::fill(outB.left.begin(), outB.left.end(), 0.25f);
    std::fill(outB.right.begin(), outB.right.end(), 0.25f);
    float* ia[2] = {inA.left.data(), inA.right.data()};
    float* oa[2] = {outA.left.data(), outA.right.data()};
    float* ib[2] = {inB.left.data(), inB.right.data()};
    float* ob[2] = {outB.left.data(), outB.right.data()};
    a->ProcessReplacing(ia, oa, 512);
    b->Process(ib, ob, 512);
    // Only the left channel is compared; ASSERT stops at the first frame that differs.
    for (size_t i = 0; i < 512; ++i) ASSERT_FLOAT_EQ(outB.left[i], outA.left[i] + 0.25f) << i;
}
