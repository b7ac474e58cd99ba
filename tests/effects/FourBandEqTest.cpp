/*
 * Tests a four-band equaliser effect through its filter coefficients and rendered signals. Each
 * test builds an instance with MakeReady and sets bands through helpers that map Hz, Q and dB
 * linearly onto 0..1. It then reads a band with GetBandCoefficients and evaluates its magnitude,
 * or renders tones, DC or noise through FxRenderer and measures the gain. Parameterised suites
 * sweep peaking bands over rate, band, Q and gain, the modulation slot over source, amount and
 * value, and band 4's type switch. Other tests cover shelves, flat identity, a silent start,
 * sample-exact trim, rate changes, texts, and the type chosen inside a unit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "FxTestFixture.h"
#include "FxUnitFixture.h"
#include "effects/FourBandEqDsp.h"
#include "effects/EffectTypeTable.h"
#include "effects/FxDspFactory.h"
#include "engine/DspMath.h"
#include "engine/ParamQuantise.h"
#include "support/AudioMeasure.h"

using namespace pelm::synth;
using namespace halvo::test;

namespace {

// kTrim, kBand1Type and kBand4Type are 32, 33 and 34; the three-per-band controls start right
// after, at 35.
enum : int {
    kTrim = 32,
    kBand1Type,
    kBand4Type,
};
// Per band 0..3, frequency sits at 35, 38, 41 and 44, Q one index above and gain two above, ending
// at 46; index 47 lies past them.
constexpr int FreqParam(int band) { return 35 + 3 * band; }
constexpr int QParam(int band) { return 36 + 3 * band; }
constexpr int GainParam(int band) { return 37 + 3 * band; }

// Linear maps onto 0..1: 1000 Hz gives 980/19980 ≈ 0.049, Q 1 gives 0.5/9.5 ≈ 0.053, 12 dB gives
// 30/36 ≈ 0.833, 0 dB gives 0.5, and trim -6 dB gives 0.75.
float HzNorm(float hz) { return InvLerp(hz, 20.0f, 20000.0f); }
float QNorm(float q) { return InvLerp(q, 0.5f, 10.0f); }
float GainNorm(float db) { return InvLerp(db, -18.0f, 18.0f); }
float TrimNorm(float db) { return InvLerp(db, -24.0f, 0.0f); }

// Fresh state, then the rate, then every own default at offset 0, then PrepareDsp; the unit test
// below shows these defaults leave the response flat.
std::unique_ptr<FourBandEqDsp> MakeReady(float rate) {
    auto dsp = MakeDsp<FourBandEqDsp>();
    dsp->InitState();
    dsp->SetSampleRate(rate);
    for (int i = kFxParamOwnFirst; i < kFxParamCount; ++i) dsp->SetParameter(i, dsp->GetParameterDefault(i), 0);
    PrepareDsp(*dsp, rate);
    return dsp;
}

// Steady output over input of a DC level, in dB.
double DcGainDb(EffectDsp& dsp, float rate, float level) {
    FxRenderer r(DspBlock(dsp), rate);
    const StereoBuffer out = r.Render(Dc(level, r.Frames(1.0)));
    // Reads the last left sample of a 1 s render so the filters have settled; for example a 12 dB
    // lift on level 0.1 reads about 0.398.
    return ToDb(static_cast<double>(out.left.back()) / level);
}

}  // namespace

TEST(FourBandEq, IsBuiltByTheFactory) {
    // Factory index 6 must build a FourBandEqDsp; FourBandEqUnit picks the same index as the
    // unit's effect type.
    std::unique_ptr<EffectDsp> dsp(CreateEffectDsp(6, nullptr, 4));
    ASSERT_NE(dynamic_cast<FourBandEqDsp*>(dsp.get()), nullptr);
}

// One peaking case: rate, band 0..3, centre Hz, Q, and gain in dB, which is also the gain expected
// at the centre.
struct ToneCase {
    float rate;
    int band;
    float hz;
    float q;
    float db;
};

class FourBandEqTone : public ::testing::TestWithParam<ToneCase> {};

// A peaking band gains its set level at its centre, boost and cut, at any rate.
TEST_P(FourBandEqTone, PeakingBandGainsItsLevelAtItsCentre) {
    const ToneCase c = GetParam();
    auto dsp = MakeReady(c.rate);
    dsp->SetParameter(FreqParam(c.band), HzNorm(c.hz), 0);
    dsp->SetParameter(QParam(c.band), QNorm(c.q), 0);
    dsp->SetParameter(GainParam(c.band), GainNorm(c.db), 0);
    FxRenderer r(DspBlock(*dsp), c.rate);
    r.Settle(0.1);
    // Measured on each channel separately after 0.1 s of settling, with a tolerance of 0.1 dB.
    EXPECT_NEAR(r.ToneGainDb(c.hz, 0.1f, 0.5, 0.2, 0), c.db, 0.1);
    EXPECT_NEAR(r.ToneGainDb(c.hz, 0.1f, 0.5, 0.2, 1), c.db, 0.1);
}

// Together the cases reach every band, Q from 0.5 to 10, gains of ±12 and ±18 dB, and three rates,
// with band 1 at 1000 Hz repeated at 48 and 96 kHz.
INSTANTIATE_TEST_SUITE_P(Cases, FourBandEqTone,
                         ::testing::Values(ToneCase{48000.0f, 1, 1000.0f, 1.0f, 12.0f},
                                           ToneCase{96000.0f, 1, 1000.0f, 1.0f, 12.0f},
                                           ToneCase{48000.0f, 2, 6300.0f, 4.0f, -12.0f},
                                           ToneCase{44100.0f, 0, 200.0f, 0.5f, 18.0f},
                                           ToneCase{48000.0f, 3, 12000.0f, 10.0f, -18.0f}));

// A type value of 1.0 makes band 1 a low shelf; at DC the full 12 dB must show as a settled DC
// ratio.
TEST(FourBandEq, LowShelfGainsItsLevelAtDc) {
    auto dsp = MakeReady(48000.0f);
    dsp->SetParameter(kBand1Type, 1.0f, 0);
    dsp->SetParameter(FreqParam(0), HzNorm(80.0f), 0);
    dsp->SetParameter(GainParam(0), GainNorm(12.0f), 0);
    EXPECT_NEAR(DcGainDb(*dsp, 48000.0f, 0.1f), 12.0, 0.1);
}

// A high shelf at 1000 Hz must pass DC at 0 dB and lift 12 dB just below the 24000 Hz Nyquist; b2
// = a2 = 0 shows it is a first-order section.
TEST(FourBandEq, HighShelfLeavesDcAndLiftsTheTop) {
    auto dsp = MakeReady(48000.0f);
    dsp->SetParameter(kBand4Type, 1.0f, 0);
    dsp->SetParameter(FreqParam(3), HzNorm(1000.0f), 0);
    dsp->SetParameter(GainParam(3), GainNorm(12.0f), 0);
    EXPECT_NEAR(DcGainDb(*dsp, 48000.0f, 0.1f), 0.0, 0.05);
    const FilterCoefficients c = dsp->GetBandCoefficients(3);
    EXPECT_NEAR(ToDb(Magnitude(c, 23999.0, 48000.0)), 12.0, 0.1);
    EXPECT_EQ(c.b2, 0.0f);
    EXPECT_EQ(c.a2, 0.0f);
}

// With every gain at 0 dB each section is an exact identity (b0 = 1, b1 = -a1, b2 = -a2),
// whatever its type, frequency or Q, so the wet signal is the trimmed input. Single-precision
// rounding inside the recursions (largest for low bands, about 2e-4 at 80 Hz) and the frame's
// settled gain lanes (a few 1e-6 off 1.0) bound how closely the signal follows.
TEST(FourBandEq, FlatBandsPassTheTrimmedInput) {
    auto dsp = MakeReady(48000.0f);
    dsp->SetParameter(kTrim, TrimNorm(-6.0f), 0);
    dsp->SetParameter(kBand4Type, 1.0f, 0);
    dsp->SetParameter(QParam(1), QNorm(10.0f), 0);
    dsp->SetParameter(FreqParam(2), HzNorm(150.0f), 0);
    dsp->SetParameter(QParam(2), QNorm(0.5f), 0);
    // Both band-1 types are checked, since shelving and peaking sections differ in form but each
    // must be an exact identity at 0 dB.
    for (const float band1Type : {0.0f, 1.0f}) {
        dsp->SetParameter(kBand1Type, band1Type, 0);
        for (int b = 0; b < FourBandEqDsp::kBandCount; ++b) {
            const FilterCoefficients c = dsp->GetBandCoefficients(b);
            EXPECT_EQ(c.b0, 1.0f) << b;
            EXPECT_EQ(c.b1, -c.a1) << b;
            EXPECT_EQ(c.b2, -c.a2) << b;
        }
        FxRenderer r(DspBlock(*dsp), 48000.0);
        r.Settle(0.2);
        // 4800 frames of noise at 0.9 with seed 7; the output must equal input × 10^(-6/20) ≈
        // 0.501 within 1e-3 on both channels.
        const StereoBuffer in = WhiteNoise(0.9f, 4800, 7);
        const StereoBuffer out = r.Render(in);
        const double trim = std::pow(10.0, -6.0 / 20.0);
        double worst = 0.0;
        for (size_t i = 0; i < in.size(); ++i) {
            worst = std::max(worst, std::fabs(out.left[i] - in.left[i] * trim));
            worst = std::max(worst, std::fabs(out.right[i] - in.right[i] * trim));
        }
        EXPECT_LT(worst, 1e-3) << band1Type;
    }
}

// Until the trim and the coefficients arrive the wet signal is silent.
TEST(FourBandEq, InitialStateIsSilent) {
    // No SetSampleRate and no default writes: only InitState and PrepareDsp, the state before any
    // parameter arrives.
    auto dsp = MakeDsp<FourBandEqDsp>();
    dsp->InitState();
    PrepareDsp(*dsp, 48000.0f);
    FxRenderer r(DspBlock(*dsp), 48000.0);
    r.Settle(0.1);
    // What remains is the frame's dry share: its settled dry/wet lane lies a few 1e-6 below 1.0.
    const StereoBuffer out = r.Render(Dc(0.5f, 480));
    EXPECT_NEAR(out.left.back(), 0.0f, 1e-5);
    EXPECT_NEAR(out.right.back(), 0.0f, 1e-5);
}

// Band 2 gain in dB, the source as a step of 13 with 0 meaning Off, and the slot's amount and
// value as normalised 0..1.
struct DModCase {
    float setDb;
    int source;       // 0 = Off
    float amount;     // normalised
    float value;      // normalised
    double expectDb;
};

class FourBandEqDMod : public ::testing::TestWithParam<DModCase> {};

// Band 2's gain plus the modulation stays inside -18..+18 dB; "Off" adds nothing.
TEST_P(FourBandEqDMod, ModulatesBand2GainWithinItsRange) {
    const DModCase c = GetParam();
    auto dsp = MakeReady(48000.0f);
    dsp->SetParameter(GainParam(1), GainNorm(c.setDb), 0);
    // StepToNorm(source, 13, 0) selects that step of the 13 sources; step 6 is the live source in
    // these cases.
    dsp->SetParameter(DModSourceParam(0), StepToNorm(c.source, 13, 0), 0);
    dsp->SetParameter(DModAmountParam(0), c.amount, 0);
    dsp->SetParameter(DModValueParam(0), c.value, 0);
    FxRenderer r(DspBlock(*dsp), 48000.0);
    r.Settle(0.1);
    // Amount 0..1 spans -18..+18 dB and value 0..1 acts as -1..+1. For example, 6 dB with amount
    // -18 and value +1 gives 6 - 18 = -12 dB.
    EXPECT_NEAR(r.ToneGainDb(1000.0, 0.05f), c.expectDb, 0.1);
}

// Value 0.75 asks for 18 + 0.5 × 18 = 27 dB, clamped to 18 as well; with source 0 the set 6 dB
// holds despite full amount and value.
INSTANTIATE_TEST_SUITE_P(Cases, FourBandEqDMod,
                         ::testing::Values(DModCase{18.0f, 6, 1.0f, 1.0f, 18.0},   // clamped at +18
                                           DModCase{18.0f, 6, 1.0f, 0.75f, 18.0},
                                           DModCase{18.0f, 6, 1.0f, 0.25f, 9.0},   // -0.5 x 18 dB
                                           DModCase{6.0f, 6, 0.0f, 1.0f, -12.0},   // amount -18 dB
                                           DModCase{6.0f, 0, 1.0f, 1.0f, 6.0}));   // source Off

// A trim change queued at offset n applies from sample n of the next block.
TEST(FourBandEq, TrimChangeLandsAtItsSample) {
    auto dsp = MakeReady(48000.0f);
    dsp->SetParameter(FreqParam(0), HzNorm(1000.0f), 0);  // keeps the DC rounding of a low band out
    FxRenderer r(DspBlock(*dsp), 48000.0);
    // 0.2 s of DC at 0.5 brings the output to 0.5 before the trim write.
    r.Render(Dc(0.5f, r.Frames(0.2)));
    constexpr int32_t kOffset = 100;
    // The third argument is the sample offset into the next rendered block.
    dsp->SetParameter(kTrim, TrimNorm(-12.0f), kOffset);
    const StereoBuffer out = r.Render(Dc(0.5f, 256));
    // 0.5 × 10^(-12/20) ≈ 0.1256. The step must be exact at sample 100: sample 99 still reads 0.5,
    // and no ramp follows.
    const float after = 0.5f * static_cast<float>(std::pow(10.0, -12.0 / 20.0));
    EXPECT_NEAR(out.left[kOffset - 1], 0.5f, 1e-5);
    EXPECT_NEAR(out.right[kOffset - 1], 0.5f, 1e-5);
    EXPECT_NEAR(out.left[kOffset], after, 1e-5);
    EXPECT_NEAR(out.right[kOffset], after, 1e-5);
    EXPECT_NEAR(out.left.back(), after, 1e-5);
}

// A shelving band ignores Q; back to peaking it uses the Q set meanwhile.
TEST(FourBandEq, ShelfIgnoresQAndPeakingTakesItBack) {
    auto dsp = MakeReady(48000.0f);
    dsp->SetParameter(GainParam(0), GainNorm(9.0f), 0);
    dsp->SetParameter(kBand1Type, 1.0f, 0);
    // The shelf's b0, b1 and a1 read before and after a Q write must be identical.
    const FilterCoefficients shelf = dsp->GetBandCoefficients(0);
    dsp->SetParameter(QParam(0), QNorm(7.5f), 0);
    const FilterCoefficients shelfAfterQ = dsp->GetBandCoefficients(0);
    EXPECT_EQ(shelf.b0, shelfAfterQ.b0);
    EXPECT_EQ(shelf.b1, shelfAfterQ.b1);
    EXPECT_EQ(shelf.a1, shelfAfterQ.a1);

    dsp->SetParameter(kBand1Type, 0.0f, 0);
    const FilterCoefficients peak = dsp->GetBandCoefficients(0);
    float w = 0.0f;
    // Frequency and Q are round-tripped through their normalised values so they carry the stored
    // float rounding; band 1's frequency is never written here, so 80 Hz is its default.
    const float hz = Lerp(HzNorm(80.0f), 20.0f, 20000.0f);
    const float q = Lerp(QNorm(7.5f), 0.5f, 10.0f);
    const float k = PeakingPrewarp(hz, q, w, 48000.0f);
    FilterCoefficients expected;
    // 10^(0.05 × 9) ≈ 2.818 is the linear gain; k comes from PeakingPrewarp, which also fills w
    // through its reference.
    PeakingCoefficients(static_cast<float>(std::pow(10.0, 0.05 * Lerp(GainNorm(9.0f), -18.0f, 18.0f))), k, w,
                        expected);
    EXPECT_FLOAT_EQ(peak.b0, expected.b0);
    EXPECT_FLOAT_EQ(peak.a2, expected.a2);
    // The rebuilt peaking band must give 9 dB at its centre.
    EXPECT_NEAR(ToDb(Magnitude(peak, hz, 48000.0)), 9.0, 0.05);
}

// A normalised type value, its display text, and whether band 4 must be a first-order shelf, seen
// as a2 == 0.
struct TypeCase {
    float value;
    const char* text;
    bool shelf;
};

class FourBandEqBand4Type : public ::testing::TestWithParam<TypeCase> {};

// Display and effect switch at the same value.
TEST_P(FourBandEqBand4Type, DisplayAndFilterAgree) {
    const TypeCase c = GetParam();
    auto dsp = MakeReady(48000.0f);
    EXPECT_EQ(ParamDisplay(*dsp, kBand4Type, c.value), c.text);
    dsp->SetParameter(GainParam(3), GainNorm(6.0f), 0);
    dsp->SetParameter(kBand4Type, c.value, 0);
    const FilterCoefficients coefficients = dsp->GetBandCoefficients(3);
    EXPECT_EQ(coefficients.a2 == 0.0f, c.shelf);
}

// 0.49 and 0.5 bracket the switch point: below 0.5 is peaking, from 0.5 a high shelf, in the
// display and the filter alike.
INSTANTIATE_TEST_SUITE_P(Cases, FourBandEqBand4Type,
                         ::testing::Values(TypeCase{0.0f, "Peaking", false}, TypeCase{0.49f, "Peaking", false},
                                           TypeCase{0.5f, "HighShelv", true}, TypeCase{1.0f, "HighShelv", true}));

// Shelf corners above Nyquist at low rates are designed just below it, so the filter stays stable;
// at 44.1 kHz and above the top corner is designed as set.
TEST(FourBandEq, ShelfCornersStayBelowNyquist) {
    // At 22050 and 32000 Hz, Nyquist is 11025 and 16000 Hz, below the 20000 Hz top of the range,
    // so full-scale frequency on both shelves probes the limit.
    for (const float rate : {22050.0f, 32000.0f}) {
        auto dsp = MakeReady(rate);
        dsp->SetParameter(kBand1Type, 1.0f, 0);
        dsp->SetParameter(kBand4Type, 1.0f, 0);
        for (int band : {0, 3}) {
            dsp->SetParameter(FreqParam(band), 1.0f, 0);
            dsp->SetParameter(GainParam(band), GainNorm(-18.0f), 0);
            // |a1| < 1 keeps the first-order pole inside the unit circle.
            EXPECT_LT(std::fabs(dsp->GetBandCoefficients(band).a1), 1.0f) << rate << " band " << band;
        }
        FxRenderer r(DspBlock(*dsp), rate);
        // 1 s of noise at 0.5 with seed 3: every left sample must be finite, and the second half's
        // RMS must stay under 0.5.
        const StereoBuffer out = r.Render(WhiteNoise(0.5f, r.Frames(1.0), 3));
        for (size_t i = 0; i < out.size(); ++i) ASSERT_TRUE(std::isfinite(out.left[i])) << rate << " at " << i;
        EXPECT_LT(Rms(out.left, out.size() / 2, out.size()), 0.5) << rate;
    }
    // At 44100 Hz, Nyquist is 22050, above 20000, so band 1 must match a shelf designed directly
    // at 20000 Hz with gain 10^(-0.9) ≈ 0.126, which is -18 dB.
    auto dsp = MakeReady(44100.0f);
    dsp->SetParameter(kBand1Type, 1.0f, 0);
    dsp->SetParameter(FreqParam(0), 1.0f, 0);
    dsp->SetParameter(GainParam(0), GainNorm(-18.0f), 0);
    FilterCoefficients expected;
    ShelvingCoefficients(static_cast<float>(std::pow(10.0, -0.9)), LowPassPrewarp(20000.0f, 44100.0f), false,
                         expected);
    EXPECT_FLOAT_EQ(dsp->GetBandCoefficients(0).b0, expected.b0);
    EXPECT_FLOAT_EQ(dsp->GetBandCoefficients(0).a1, expected.a1);
}

// A rate change redesigns every band for the new rate at once.
TEST(FourBandEq, RateChangeRedesignsTheBands) {
    // Band 2 is set to 12 dB and then only the rate changes: the stored coefficients, evaluated at
    // 96 kHz, must already give 12 dB at 1000 Hz while band 1 stays flat there.
    auto dsp = MakeReady(48000.0f);
    dsp->SetParameter(GainParam(1), GainNorm(12.0f), 0);
    dsp->SetSampleRate(96000.0f);
    EXPECT_NEAR(ToDb(Magnitude(dsp->GetBandCoefficients(1), 1000.0, 96000.0)), 12.0, 0.05);
    EXPECT_NEAR(ToDb(Magnitude(dsp->GetBandCoefficients(0), 1000.0, 96000.0)), 0.0, 0.01);
}

// Texts keep a fixed width: 1000 Hz reads " 1.00k" and trim 0 reads "-24.00". Index 47 has no
// name, text or default, and a write to 50 is ignored and reads back 0.
TEST(FourBandEq, NamesLabelsDefaultsAndTexts) {
    auto dsp = MakeReady(48000.0f);
    EXPECT_EQ(ParamName(*dsp, kTrim), "Trim");
    EXPECT_EQ(ParamLabel(*dsp, kTrim), "dB");
    EXPECT_EQ(ParamName(*dsp, FreqParam(3)), "Band 4 Freq");
    EXPECT_EQ(ParamLabel(*dsp, FreqParam(3)), "Hz");
    EXPECT_EQ(ParamLabel(*dsp, QParam(0)), "");
    EXPECT_EQ(ParamName(*dsp, 47), "");
    EXPECT_EQ(ParamDisplay(*dsp, 47, 0.5f), "");
    EXPECT_EQ(dsp->GetParameterDefault(47), 0.0f);
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(FreqParam(2)), HzNorm(6300.0f));
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(GainParam(0)), 0.5f);
    EXPECT_EQ(ParamDisplay(*dsp, kTrim, 0.0f), "-24.00");
    EXPECT_EQ(ParamDisplay(*dsp, kBand1Type, 0.5f), "LowShelv");
    EXPECT_EQ(ParamDisplay(*dsp, FreqParam(1), HzNorm(1000.0f)), " 1.00k");
    EXPECT_EQ(ParamDisplay(*dsp, QParam(1), QNorm(1.0f)), " 1.000");
    EXPECT_EQ(ParamDisplay(*dsp, GainParam(1), 1.0f), "+18.00");

    // DMod slot 0 (band 2 gain): "Velocity" by default, amount in dB.
    EXPECT_EQ(dsp->GetParameterDefault(DModSourceParam(0)), 0.5f);
    EXPECT_EQ(ParamDisplay(*dsp, DModSourceParam(0), 0.5f), "Velocity");
    EXPECT_EQ(ParamLabel(*dsp, DModAmountParam(0)), "dB");
    EXPECT_EQ(ParamDisplay(*dsp, DModAmountParam(0), 1.0f), "+ 18.0");
    EXPECT_EQ(ParamDisplay(*dsp, DModAmountParam(0), 0.0f), "- 18.0");
    EXPECT_EQ(ParamLabel(*dsp, DModAmountParam(1)), "");
    EXPECT_EQ(dsp->GetParameterDefault(DModSourceParam(1)), 0.0f);

    dsp->SetParameter(GainParam(2), 0.25f, 0);
    EXPECT_EQ(dsp->GetParameter(GainParam(2)), 0.25f);
    dsp->SetParameter(50, 0.7f, 0);
    EXPECT_EQ(dsp->GetParameter(50), 0.0f);
}

class FourBandEqUnit : public FxUnitTest {};

// Chosen in a unit, the type starts from its defaults: every band at 0 dB, no trim.
TEST_F(FourBandEqUnit, RunsFlatWithItsDefaults) {
    // Selects effect type step 6 of kEffectTypeCount through the unit's parameter, the same index
    // the factory test builds, instead of constructing the DSP directly.
    unit->SetParameterAt(kFxParamEffectType, StepToNorm(6, kEffectTypeCount, 0), 0);
    FxRenderer r = Renderer();
    r.Settle(0.2);
    // At 80, 1000 and 16000 Hz the gain must be within 0.1 dB of unity on both channels.
    for (const double hz : {80.0, 1000.0, 16000.0}) {
        EXPECT_NEAR(r.ToneGainDb(hz, 0.1f, 0.5, 0.2, 0), 0.0, 0.1) << hz;
        EXPECT_NEAR(r.ToneGainDb(hz, 0.1f, 0.5, 0.2, 1), 0.0, 0.1) << hz;
    }
}
