#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "FxTestFixture.h"
#include "effects/MultitapDelayDsp.h"
#include "effects/FxLfo.h"
#include "engine/ParamQuantise.h"
#include "support/AudioMeasure.h"

using namespace pelm::synth;
using namespace halvo::test;

namespace {

constexpr int kLfoFreq = 32;
constexpr int kFeedback = 49;
int TapTime(int tap) { return 33 + 4 * tap; }
int TapDepth(int tap) { return 34 + 4 * tap; }
int TapLevel(int tap) { return 35 + 4 * tap; }
int TapPan(int tap) { return 36 + 4 * tap; }

// As the unit starts a type: fresh state, rate, every default, then on.
std::unique_ptr<MultitapDelayDsp> MakeMultitap(float fs) {
    auto dsp = MakeDsp<MultitapDelayDsp>();
    dsp->InitState();
    dsp->SetSampleRate(fs);
    for (int i = kFxParamOwnFirst; i < kFxParamCount; ++i) dsp->SetParameter(i, dsp->GetParameterDefault(i), 0);
    PrepareDsp(*dsp, fs, dsp->GetParameterDefault(kFxParamDryWet));
    return dsp;
}

// Knob positions in the units of the parameter table.
void SetTime(MultitapDelayDsp& dsp, int tap, float r) { dsp.SetParameter(TapTime(tap), r / 126.0f, 0); }
void SetDepth(MultitapDelayDsp& dsp, int tap, float r) { dsp.SetParameter(TapDepth(tap), r / 30.0f, 0); }
void SetLevel(MultitapDelayDsp& dsp, int tap, float r) { dsp.SetParameter(TapLevel(tap), r / 30.0f, 0); }
void SetPan(MultitapDelayDsp& dsp, int tap, float r) { dsp.SetParameter(TapPan(tap), (r + 6.0f) / 12.0f, 0); }
void SetFeedback(MultitapDelayDsp& dsp, float r) { dsp.SetParameter(kFeedback, (r + 100.0f) / 200.0f, 0); }

// Only tap 1 sounds, without modulation or feedback.
void SoloTapOne(MultitapDelayDsp& dsp, float timeKnob, float level, float pan) {
    for (int tap = 1; tap < MultitapDelayDsp::kTapCount; ++tap) SetLevel(dsp, tap, 0.0f);
    SetTime(dsp, 0, timeKnob);
    SetDepth(dsp, 0, 0.0f);
    SetLevel(dsp, 0, level);
    SetPan(dsp, 0, pan);
    SetFeedback(dsp, 0.0f);
}

// Settles the smoothers, then an impulse on both inputs.
StereoBuffer EchoesOfImpulse(MultitapDelayDsp& dsp, float fs, size_t frames, float amplitude = 1.0f) {
    FxRenderer r(DspBlock(dsp), fs);
    r.Settle(0.1);
    return r.ImpulseResponse(frames, amplitude);
}

// First sample after the dry one whose magnitude exceeds 1e-3.
size_t FirstEcho(const std::vector<float>& x) {
    for (size_t i = 1; i < x.size(); ++i)
        if (std::fabs(x[i]) > 1e-3f) return i;
    return x.size();
}

}  // namespace

TEST(MultitapDelayDspTest, TapOneHardLeftEchoesOnTheLeftOnly) {
    const float fs = 48000.0f;
    auto dsp = MakeMultitap(fs);
    SoloTapOne(*dsp, 99.0f, 10.0f, -6.0f);  // 300 ms
    const StereoBuffer out = EchoesOfImpulse(*dsp, fs, 16000);

    // 300 ms x 48 kHz + 1 sample (the single-precision time lands a hair later, so the
    // interpolation leaks a few 1e-4 into the next sample); wet 0.75 (dry/wet 0.5) x
    // gain (1 + 1) x 0.75 x 1/3 x 0.5.
    EXPECT_NEAR(out.left[14401], 0.1875f, 0.001f);
    EXPECT_NEAR(out.left[14401] + out.left[14402], 0.1875f, 1e-5f);
    for (size_t i = 1; i < out.size(); ++i) {
        ASSERT_NEAR(out.right[i], 0.0f, 1e-6f) << i;
        if (i != 14401 && i != 14402) {
            ASSERT_NEAR(out.left[i], 0.0f, 1e-6f) << i;
        }
    }
    // The dry share of the split law at the middle.
    EXPECT_NEAR(out.left[0], 0.75f, 1e-4f);
}

TEST(MultitapDelayDspTest, TapGainsFollowLevelAndPan) {
    const float fs = 48000.0f;
    struct Case {
        float level, pan, gainL, gainR;
    };
    for (const Case& c : {Case{30.0f, 0.0f, 0.375f, 0.375f}, Case{30.0f, -6.0f, 0.75f, 0.0f},
                          Case{30.0f, 3.0f, 0.1875f, 0.5625f}, Case{0.0f, 0.0f, 0.0f, 0.0f}}) {
        auto dsp = MakeMultitap(fs);
        SoloTapOne(*dsp, 0.0f, c.level, c.pan);  // 1 ms: 49 samples
        const StereoBuffer out = EchoesOfImpulse(*dsp, fs, 100);
        EXPECT_NEAR(out.left[49], 0.75f * c.gainL, 1e-5f) << c.level << " " << c.pan;
        EXPECT_NEAR(out.right[49], 0.75f * c.gainR, 1e-5f) << c.level << " " << c.pan;
    }
}

TEST(MultitapDelayDspTest, DelayCurveSetsTheEchoTime) {
    const float fs = 48000.0f;
    struct Case {
        float knob;
        size_t echoAt;  // ms x 48 + 1
    };
    // 1 ms at the bottom, 50 ms at 49, 300 ms at 99, 570 ms at the top.
    for (const Case& c : {Case{0.0f, 49}, Case{48.0f, 2353}, Case{49.0f, 2401}, Case{79.0f, 9601},
                          Case{99.0f, 14401}, Case{126.0f, 27361}}) {
        auto dsp = MakeMultitap(fs);
        SoloTapOne(*dsp, c.knob, 30.0f, 0.0f);
        const StereoBuffer out = EchoesOfImpulse(*dsp, fs, 28000);
        EXPECT_EQ(FirstEcho(out.left), c.echoAt)
            << c.knob;
        EXPECT_NEAR(out.left[c.echoAt] + out.left[c.echoAt + 1], 0.75f * 0.375f, 1e-5f) << c.knob;
    }
}

TEST(MultitapDelayDspTest, TapOneFeedbackRepeatsAndIsLimitedBelowOne) {
    const float fs = 48000.0f;
    struct Case {
        float feedback;
        float dmodAmount;  // normalised; bipolar value +1 from a chosen source
        float loop;        // before the limit factor 0.99996948
    };
    // DMod amount 0.5 is no modulation; amount 1.0 adds +100 and meets the clamp at 1.
    for (const Case& c : {Case{50.0f, 0.5f, 0.5f}, Case{-50.0f, 0.5f, -0.5f}, Case{100.0f, 0.5f, 1.0f},
                          Case{100.0f, 1.0f, 1.0f}, Case{0.0f, 0.75f, 0.5f}}) {
        const float ratio = c.loop * 0.99996948f;
        auto dsp = MakeMultitap(fs);
        SoloTapOne(*dsp, 0.0f, 30.0f, 0.0f);
        SetFeedback(*dsp, c.feedback);
        dsp->SetParameter(DModSourceParam(0), StepToNorm(1, kFxDModSourceCount), 0);
        dsp->SetParameter(DModAmountParam(0), c.dmodAmount, 0);
        dsp->SetParameter(DModValueParam(0), 1.0f, 0);
        const StereoBuffer out = EchoesOfImpulse(*dsp, fs, 200);
        // Tap 1's output goes back into the line on the next sample: repeats 50 samples apart.
        ASSERT_GT(std::fabs(out.left[49]), 0.1f) << c.feedback;
        EXPECT_NEAR(out.left[99] / out.left[49], ratio, 1e-5f) << c.feedback << " " << c.dmodAmount;
        EXPECT_NEAR(out.left[149] / out.left[99], ratio, 1e-5f) << c.feedback << " " << c.dmodAmount;
    }
}

TEST(MultitapDelayDspTest, DepthSweepsTheEchoAlongTheTriangleFromPhaseZero) {
    const float fs = 48000.0f;
    auto dsp = MakeMultitap(fs);
    SoloTapOne(*dsp, 49.0f, 30.0f, 0.0f);  // 50 ms: base 2401 samples
    SetDepth(*dsp, 0, 30.0f);               // 480 samples
    dsp->SetParameter(kLfoFreq, 52.0f / 62.0f, 0);  // 3 Hz
    dsp->Reset();                                    // phases back to 0

    // An impulse written at sample n0 is heard when n - n0 = 2401 + tri(phase at n) x 480.
    const uint32_t increment = static_cast<uint32_t>(static_cast<int64_t>(2.0f * 3.0f / fs * 2147483648.0f));
    FxRenderer r(DspBlock(*dsp), fs);
    for (size_t n0 : {size_t{1000}, size_t{3000}, size_t{5000}}) {
        dsp->Reset();
        StereoBuffer in(n0 + 4000);
        in.left[n0] = in.right[n0] = 1.0f;
        const StereoBuffer out = r.Render(in);
        // The echo's centre of mass over the window after the dry sample.
        double sum = 0.0, weighted = 0.0;
        for (size_t i = n0 + 100; i < out.size(); ++i) {
            sum += out.left[i];
            weighted += out.left[i] * static_cast<double>(i);
        }
        ASSERT_GT(sum, 0.1) << n0;
        const double heard = weighted / sum;
        const double phase = LfoTriangle(static_cast<uint32_t>(increment * static_cast<uint32_t>(heard + 1.0)));
        EXPECT_NEAR(heard - static_cast<double>(n0), 2401.0 + phase * 480.0, 2.0) << n0;
        EXPECT_GT(heard - static_cast<double>(n0), 2401.0 + 100.0) << n0;  // clearly moved
    }
}

TEST(MultitapDelayDspTest, TapsShareOnePhaseAfterReset) {
    const float fs = 48000.0f;
    auto dsp = MakeMultitap(fs);
    // Taps 1 and 2 alike but panned apart; taps 3 and 4 silent.
    for (int tap = 0; tap < 2; ++tap) {
        SetTime(*dsp, tap, 20.0f);
        SetDepth(*dsp, tap, 25.0f);
        SetLevel(*dsp, tap, 30.0f);
        SetPan(*dsp, tap, tap == 0 ? -6.0f : 6.0f);
    }
    for (int tap = 2; tap < 4; ++tap) SetLevel(*dsp, tap, 0.0f);
    SetFeedback(*dsp, 0.0f);
    FxRenderer r(DspBlock(*dsp), fs);
    r.Settle(0.1);
    dsp->Reset();
    const StereoBuffer out = r.Render(Sine(440.0, 0.5f, fs, 48000));
    for (size_t i = 0; i < out.size(); i += 97) ASSERT_FLOAT_EQ(out.left[i], out.right[i]) << i;
    // The modulation is there: the echo is not a plain delayed copy of the sine.
    EXPECT_GT(Rms(out.left, 24000, 48000), 0.1);
}

TEST(MultitapDelayDspTest, LongTapsStayInsideTheLineAboveTwoHundredKilohertz) {
    // At 384 kHz 570 ms would be 218,881 samples: the base delay is capped so that the
    // deepest modulation still fits the 131,072-sample line.
    const float fs = 384000.0f;
    auto dsp = MakeMultitap(fs);
    SoloTapOne(*dsp, 126.0f, 30.0f, 0.0f);
    const StereoBuffer out = EchoesOfImpulse(*dsp, fs, 131072);
    EXPECT_EQ(FirstEcho(out.left), 131071u - 1u - 480u);
}

TEST(MultitapDelayDspTest, KnobCurves) {
    EXPECT_FLOAT_EQ(MultitapDelayDsp::LfoCurve(0.0f), 0.02f);
    EXPECT_NEAR(MultitapDelayDsp::LfoCurve(39.999f), 0.82f, 1e-4f);
    EXPECT_FLOAT_EQ(MultitapDelayDsp::LfoCurve(40.0f), 0.9f);
    EXPECT_FLOAT_EQ(MultitapDelayDsp::LfoCurve(41.0f), 1.0f);
    EXPECT_FLOAT_EQ(MultitapDelayDsp::LfoCurve(52.0f), 3.0f);
    EXPECT_FLOAT_EQ(MultitapDelayDsp::LfoCurve(62.0f), 13.0f);
    EXPECT_FLOAT_EQ(MultitapDelayDsp::DepthCurve(0.0f), 0.0f);
    EXPECT_NEAR(MultitapDelayDsp::DepthCurve(12.0f), 480.0f / 7.0f, 1e-3f);   // x = 0.4
    EXPECT_NEAR(MultitapDelayDsp::DepthCurve(24.0f), 1440.0f / 7.0f, 1e-3f);  // x = 0.8
    EXPECT_NEAR(MultitapDelayDsp::DepthCurve(30.0f), 480.0f, 1e-3f);
}

TEST(MultitapDelayDspTest, ParameterTextsAndDefaults) {
    auto dsp = MakeDsp<MultitapDelayDsp>();
    struct Case {
        int index;
        float value;
        const char* text;
    };
    for (const Case& c : {Case{kLfoFreq, 41.0f / 62.0f, " 1.000"}, Case{kLfoFreq, 0.0f, " 0.020"},
                          Case{kLfoFreq, 1.0f, "13.000"}, Case{TapTime(0), 99.0f / 126.0f, "300.00"},
                          Case{TapTime(3), 0.0f, "  1.00"}, Case{TapDepth(1), 0.5f, "15.00"},
                          Case{TapLevel(2), 1.0f, "30.00"}, Case{TapPan(0), 0.0f, "L6.00"},
                          Case{TapPan(1), 0.5f, "Center"}, Case{TapPan(3), 0.75f, "R3.00"},
                          Case{kFeedback, 0.6f, "+ 20.0"}, Case{DModAmountParam(0), 1.0f, "100.000"},
                          Case{50, 0.5f, ""}}) {
        EXPECT_EQ(ParamDisplay(*dsp, c.index, c.value), c.text) << c.index;
    }
    EXPECT_EQ(ParamName(*dsp, TapTime(1)), "Tap2(180) Delay Time");
    EXPECT_EQ(ParamName(*dsp, TapPan(3)), "Tap4(270) Pan");
    EXPECT_EQ(ParamName(*dsp, kFeedback), "Tap1(000) Feedback");
    EXPECT_EQ(ParamName(*dsp, DModValueParam(0)), "DMod:Tap1 Feedback");
    EXPECT_EQ(ParamName(*dsp, DModValueParam(1)), "DMod1:Value");
    EXPECT_EQ(ParamName(*dsp, 50), "");

    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kFxParamDryWet), 0.5f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kLfoFreq), 41.0f / 62.0f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(TapTime(1)), 79.0f / 126.0f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(TapPan(2)), 0.25f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kFeedback), 0.6f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(50), 0.0f);
    EXPECT_FLOAT_EQ(dsp->SetParameter(TapDepth(2), 0.3f, 0), 0.3f);
    EXPECT_FLOAT_EQ(dsp->GetParameter(TapDepth(2)), 0.3f);
}
