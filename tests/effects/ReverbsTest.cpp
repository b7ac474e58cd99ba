// The reverb engine of types 16-19 (Hall, Smooth Hall, Wet Plate, Dry Plate) and
// the comb and all-pass blocks it shares with the Feedback Reverb.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "FxTestFixture.h"
#include "effects/HallReverbDsp.h"
#include "effects/SmoothHallReverbDsp.h"
#include "effects/WetPlateReverbDsp.h"
#include "effects/DryPlateReverbDsp.h"
#include "engine/ParamQuantise.h"
#include "support/AudioMeasure.h"

using namespace pelm::synth;
using namespace halvo::test;

namespace {

// Maps types 16, 17 and 18 to their engines. Any other number, 19 included, gets the Dry Plate, so
// this never returns an empty engine for an unknown type.
std::unique_ptr<ReverbDsp> MakeReverbType(int type) {
    switch (type) {
        case 16: return MakeDsp<HallReverbDsp>();
        case 17: return MakeDsp<SmoothHallReverbDsp>();
        case 18: return MakeDsp<WetPlateReverbDsp>();
        default: return MakeDsp<DryPlateReverbDsp>();
    }
}

// What the unit does when the reverb becomes current: template state, rate, every
// parameter at its default, then on with the given dry/wet and a reset.
std::unique_ptr<ReverbDsp> MakeReverb(int type, float fs, float dryWet = 1.0f) {
    auto dsp = MakeReverbType(type);
    dsp->InitState();
    dsp->SetSampleRate(fs);
    // The loop starts at kFxParamOwnFirst, so only the type's own parameters get their defaults
    // here. Dry/wet comes from the argument through PrepareDsp, which runs after every parameter
    // is in place.
    for (int i = kFxParamOwnFirst; i < kFxParamCount; ++i) dsp->SetParameter(i, dsp->GetParameterDefault(i), 0);
    PrepareDsp(*dsp, fs, dryWet);
    return dsp;
}

// Turns a value in the parameter's own units into the 0..1 host value by inverting the
// descriptor's min..max line. The descriptor is found by offset from kFxParamOwnFirst, so index
// must be one of the type's own parameters. Example: 10 ms on the 0..200 ms pre-delay range gives
// 0.05.
float Norm(const ReverbDsp& dsp, int index, float value) {
    const FxParamDescriptor& d = dsp.Type().params[index - kFxParamOwnFirst];
    return InvLerp(value, d.min, d.max);
}

// Sums both channels, so a tail leaning to either side counts the same. begin and end are frame
// indices into the buffers.
double StereoEnergy(const StereoBuffer& b, size_t begin, size_t end) {
    return WindowEnergy(b.left, begin, end) + WindowEnergy(b.right, begin, end);
}

// The four types that share the engine. Loops over this array check that each of them keeps the
// common rules.
constexpr int kTypes[] = {16, 17, 18, 19};

}  // namespace

// --- shared blocks ---

TEST(FxReverbBlocks, CombGainsFollowTheDecayTimeWithAlternatingSigns) {
    // Comb 0 at 10 s gets 0.001^(0.11354167/10) = exp(-6.9078 × 0.011354) ≈ 0.9246, the value
    // checked below. Combs 1 and 3 come back negative.
    const float tau[4] = {0.11354167f, 0.10995834f, 0.10095833f, 0.09995833f};
    float g[4];
    CombDecayGains(tau, 10.0f, g);
    EXPECT_NEAR(g[0], 0.9246f, 5e-5);
    EXPECT_LT(g[1], 0.0f);
    EXPECT_GT(g[2], 0.0f);
    EXPECT_LT(g[3], 0.0f);
    // Each comb loses 60 dB in the decay time: tau/T passes of gain g give 0.001.
    for (float seconds : {0.1f, 1.0f, 3.0f}) {
        CombDecayGains(tau, seconds, g);
        for (int k = 0; k < 4; ++k) {
            // At 1 s, comb 0 makes 8.807 passes, so each pass must lose about 6.81 dB.
            const double passes = seconds / tau[k];
            EXPECT_NEAR(passes * ToDb(std::fabs(g[k])), -60.0, 1e-3) << seconds << " comb " << k;
        }
    }
}

TEST(FxReverbBlocks, DampingIsProportionalToCombLength) {
    const int32_t lengths[4] = {5451, 5279, 4847, 4799};
    float d[4];
    // c = exp(-2π·fc/fs). For 1000 Hz at 48 kHz that is exp(-0.1309) ≈ 0.877.
    const float c = CombDampingCoefficient(1000.0f, 48000.0f);
    EXPECT_NEAR(c, std::exp(-2.0 * M_PI * 1000.0 / 48000.0), 1e-6);
    // Comb 0, the longest, takes c unchanged. Each other comb gets c scaled by its length over
    // 5451, so comb 3 gets 0.877 × 4799/5451 ≈ 0.772.
    CombDampingCoefficients(c, lengths, d);
    EXPECT_EQ(d[0], c);
    for (int k = 1; k < 4; ++k) EXPECT_NEAR(d[k], c * lengths[k] / 5451.0, 1e-6);
    // The top of the range gives exactly 0, not the 0.073 the exponential would give at 20001 Hz.
    // 0 Hz gives exactly 1.
    EXPECT_EQ(CombDampingCoefficient(20001.0f, 48000.0f), 0.0f);
    EXPECT_EQ(CombDampingCoefficient(0.0f, 48000.0f), 1.0f);
}

TEST(FxReverbBlocks, DampedCombIsAnInvertingLowPass) {
    // Steady input q: y = d (q + y) - q settles at -q; with d = 0 the comb only inverts.
    float state = 0.0f;
    for (int i = 0; i < 2000; ++i) DampedCombStep(0.9f, 0.5f, state);
    EXPECT_NEAR(state, -0.5f, 1e-4);
    state = 0.0f;
    // With d = 0, a single step already returns -q, so the low-pass keeps no memory.
    EXPECT_FLOAT_EQ(DampedCombStep(0.0f, 0.25f, state), -0.25f);
}

TEST(FxReverbBlocks, AllPassStepKeepsTheEnergy) {
    // A delay line of N samples around the step: an impulse's response has unit energy.
    constexpr int kN = 7;
    float line[kN] = {};
    double energy = 0.0;
    // 4000 samples let the tail, which shrinks on each trip around the 7-sample line, fall far
    // below the 1e-3 tolerance.
    for (int n = 0; n < 4000; ++n) {
        const float delayed = line[n % kN];
        // Only sample 0 carries the impulse. The stored value goes back into the slot it was read
        // from, which makes the delay exactly kN samples.
        const FxAllPassStep s = AllPassStep(n == 0 ? 1.0f : 0.0f, -0.7f, delayed);
        line[n % kN] = s.stored;
        energy += static_cast<double>(s.output) * s.output;
    }
    EXPECT_NEAR(energy, 1.0, 1e-3);
}

// --- parameters ---

TEST(FxReverb, ParameterTextsAndDefaultsPerType) {
    // For each type, lists the expected texts of the Reverb Time and High Damp defaults and the
    // lowest High Damp in Hz. Only the Hall's range starts at 20 Hz; the others start at 0.
    const struct {
        int type;
        const char* time;
        const char* damp;
        float dampMin;
    } rows[] = {{16, " 3.000", " 9.20k", 20.0f}, {17, " 3.000", "14.49k", 0.0f},
                {18, " 2.500", " 9.20k", 0.0f},  {19, " 2.500", " 9.20k", 0.0f}};
    for (const auto& row : rows) {
        auto dsp = MakeReverb(row.type, 48000.0f);
        SCOPED_TRACE(row.type);
        EXPECT_FLOAT_EQ(dsp->GetParameterDefault(kFxParamDryWet), 0.2f);
        EXPECT_EQ(ParamDisplay(*dsp, 32, dsp->GetParameterDefault(32)), row.time);
        EXPECT_EQ(ParamDisplay(*dsp, 33, dsp->GetParameterDefault(33)), row.damp);
        EXPECT_EQ(dsp->Type().params[1].min, row.dampMin);
        // Normalised 1.0 on High Damp shows Thru on every type. This matches the zero damping
        // checked in HighDampFollowsTheCombLengthsAndThruSwitchesItOff.
        EXPECT_EQ(ParamDisplay(*dsp, 33, 1.0f), "Thru ");
        EXPECT_EQ(ParamDisplay(*dsp, 34, dsp->GetParameterDefault(34)), " 60.0");
        EXPECT_EQ(ParamDisplay(*dsp, 35, dsp->GetParameterDefault(35)), " 20.0");
        EXPECT_EQ(ParamDisplay(*dsp, 36, dsp->GetParameterDefault(36)), "  0.00");
        EXPECT_EQ(ParamDisplay(*dsp, 36, 0.0f), "-24.00");
        EXPECT_EQ(ParamDisplay(*dsp, 37, 1.0f), "+15.00");
        EXPECT_EQ(ParamDisplay(*dsp, 38, 0.0f), "-15.00");
        const char* names[] = {"Reverb Time",   "High Damp",       "Pre Delay",       "Pre Delay Thru",
                               "Pre EQ Trim",   "Pre EQ Low Gain", "Pre EQ High Gain"};
        const char* labels[] = {"s", "Hz", "ms", "%", "dB", "dB", "dB"};
        for (int k = 0; k < 7; ++k) {
            EXPECT_EQ(ParamName(*dsp, 32 + k), names[k]);
            EXPECT_EQ(ParamLabel(*dsp, 32 + k), labels[k]);
            EXPECT_FLOAT_EQ(dsp->GetParameter(32 + k), dsp->GetParameterDefault(32 + k));
        }
        // Indices past the seven own parameters are unused. They have no text and a zero default.
        // SetParameter hands back the value given, but GetParameter still reads 0, so nothing is
        // stored.
        for (int i : {39, 50, 63}) {
            EXPECT_EQ(ParamName(*dsp, i), "");
            EXPECT_EQ(ParamLabel(*dsp, i), "");
            EXPECT_EQ(ParamDisplay(*dsp, i, 0.5f), "");
            EXPECT_EQ(dsp->GetParameterDefault(i), 0.0f);
            EXPECT_EQ(dsp->SetParameter(i, 0.7f, 0), 0.7f);
            EXPECT_EQ(dsp->GetParameter(i), 0.0f);
        }
        EXPECT_EQ(ParamName(*dsp, 1), "Dry/Wet");
        // Out-of-range indices at both ends, -1 here and 64 below, return empty text.
        EXPECT_EQ(ParamName(*dsp, -1), "");
        EXPECT_EQ(ParamDisplay(*dsp, 64, 0.5f), "");
    }
}

TEST(FxReverb, ReverbTimeSetsOnlyTheCombGainsWithSigns) {
    for (int type : kTypes) {
        auto dsp = MakeReverb(type, 48000.0f);
        // s is a reference to live state, so it reflects each later SetParameter without being
        // fetched again.
        const FxReverbState& s = dsp->ReverbState();
        const float damping0 = s.damping[0];
        // Setting 2 s should give comb k the gain 0.001^(tau_k/2), negated for odd k. damping[0]
        // is read beforehand to show that the time leaves it untouched.
        dsp->SetParameter(kReverbTime, Norm(*dsp, kReverbTime, 2.0f), 0);
        for (int k = 0; k < 4; ++k) {
            const double expected = std::pow(0.001, dsp->Type().tau[k] / 2.0) * ((k & 1) != 0 ? -1.0 : 1.0);
            EXPECT_NEAR(s.feedback[k], expected, 1e-5) << type << " comb " << k;
        }
        EXPECT_EQ(s.damping[0], damping0);
    }
    // At 10 s comb 0 of the Hall keeps 0.001^0.011354167 per pass.
    auto hall = MakeReverb(16, 48000.0f);
    hall->SetParameter(kReverbTime, 1.0f, 0);
    EXPECT_NEAR(hall->ReverbState().feedback[0], 0.9246f, 5e-5);
    // The gains do not depend on the rate.
    auto hall96 = MakeReverb(16, 96000.0f);
    hall96->SetParameter(kReverbTime, 1.0f, 0);
    // Exact equality, not a tolerance: per the formula above, the gain depends only on tau and the
    // time, not on the rate.
    EXPECT_EQ(hall96->ReverbState().feedback[0], hall->ReverbState().feedback[0]);
}

TEST(FxReverb, HighDampFollowsTheCombLengthsAndThruSwitchesItOff) {
    for (int type : kTypes) {
        auto dsp = MakeReverb(type, 44100.0f);
        const FxReverbState& s = dsp->ReverbState();
        dsp->SetParameter(kReverbHighDamp, Norm(*dsp, kReverbHighDamp, 2000.0f), 0);
        // 2000 Hz at 44.1 kHz gives c = exp(-0.2849) ≈ 0.752.
        const double c = std::exp(-2.0 * M_PI * 2000.0 / 44100.0);
        EXPECT_NEAR(s.damping[0], c, 1e-4) << type;
        for (int k = 1; k < 4; ++k) {
            // Uses the live combLength rather than the 48 kHz table, so the ratio also holds for
            // the lengths scaled to 44.1 kHz.
            EXPECT_NEAR(s.damping[k], c * s.combLength[k] / s.combLength[0], 1e-4) << type << " comb " << k;
        }
        // 1.0 is Thru: every comb's damping drops to 0, which leaves DampedCombStep only
        // inverting.
        dsp->SetParameter(kReverbHighDamp, 1.0f, 0);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(s.damping[k], 0.0f) << type;
    }
}

TEST(FxReverb, PreDelayIsAtLeastOneSampleAndThruAndTrimAreGains) {
    auto dsp = MakeReverb(16, 48000.0f);
    const FxReverbState& s = dsp->ReverbState();
    // The length is fs·ms/1000 + 1, truncated. For the default 60 ms at 48 kHz: 48 × 60 + 1 =
    // 2881.
    EXPECT_EQ(s.preDelayLength, 2881);  // 60 ms
    dsp->SetParameter(kReverbPreDelay, 0.0f, 0);
    // 0 ms still gives 1 from the +1 term. This is the one-sample onset checked in
    // PreDelayOfZeroStillDelaysByOneSample.
    EXPECT_EQ(s.preDelayLength, 1);
    dsp->SetParameter(kReverbPreDelay, Norm(*dsp, kReverbPreDelay, 10.0f), 0);
    // 10 ms at 48 kHz gives 480 + 1 = 481.
    EXPECT_EQ(s.preDelayLength, 481);
    // Thru is a gain on the path that skips the pre-delay: 1 is fully on, 0 fully off.
    dsp->SetParameter(kReverbPreDelayThru, 1.0f, 0);
    EXPECT_FLOAT_EQ(s.thruGain, 1.0f);
    dsp->SetParameter(kReverbPreDelayThru, 0.0f, 0);
    EXPECT_EQ(s.thruGain, 0.0f);
    dsp->SetParameter(kReverbPreEqTrim, 1.0f, 0);  // 0 dB: half of each channel
    EXPECT_FLOAT_EQ(s.trim, 0.5f);
    // Normalised 0.5 is halfway along the -24..0 dB trim range (0 shows as -24.00), so the trim
    // sits 12 dB below the 0.5 of full trim.
    dsp->SetParameter(kReverbPreEqTrim, 0.5f, 0);  // -12 dB
    EXPECT_NEAR(ToDb(s.trim / 0.5f), -12.0, 1e-4);
}

TEST(FxReverb, ParameterChangesLandAtTheirSample) {
    auto dsp = MakeReverb(16, 48000.0f);
    const FxReverbState& s = dsp->ReverbState();
    // Sample offset 100 queues the change instead of applying it, so the state still holds 2881.
    dsp->SetParameter(kReverbPreDelay, 0.0f, 100);
    EXPECT_EQ(s.preDelayLength, 2881);
    FxRenderer r(DspBlock(*dsp), 48000.0);
    // A 64-sample block does not reach offset 100, so the queued change has not landed.
    r.Render(Silence(64));
    EXPECT_EQ(s.preDelayLength, 2881);
    // Offset 10 lies inside the next 64-sample block, so after that render the pre-delay is 1.
    dsp->SetParameter(kReverbPreDelay, 0.0f, 10);
    r.Render(Silence(64));
    EXPECT_EQ(s.preDelayLength, 1);
}

// --- equalisers ---

TEST(FxReverb, FixedEqualiserPerType) {
    const double fs = 48000.0;
    const double nyquist = fs / 2.0;
    const struct {
        int type;
        double section0Hz, section0Db;  // peak (or 0 dB everywhere when passing through)
        double section1Hz, section1Db;  // shelf gain at 0 Hz or Nyquist
    } rows[] = {
        {16, 100.02, 5.0, nyquist, -3.0},
        {17, 100.0, 0.0, nyquist, -8.0},
        {18, 100.0, 0.0, 0.0, 3.0},
        {19, 100.0, 6.0, nyquist, 0.0},
    };
    for (const auto& row : rows) {
        auto dsp = MakeReverb(row.type, static_cast<float>(fs));
        const FxReverbState& s = dsp->ReverbState();
        SCOPED_TRACE(row.type);
        // The peak section is checked at its centre and again at 5 kHz, where it must be flat.
        // Types 17 and 18 pass it through at 0 dB.
        EXPECT_NEAR(ToDb(Magnitude(s.eqCoefficients[0], row.section0Hz, fs)), row.section0Db, 0.01);
        EXPECT_NEAR(ToDb(Magnitude(s.eqCoefficients[0], 5000.0, fs)), 0.0, 0.2);
        // Type 18 is the only type whose shelf acts at 0 Hz; the others act at Nyquist, and type
        // 19's shelf sits at 0 dB.
        EXPECT_NEAR(ToDb(Magnitude(s.eqCoefficients[1], row.section1Hz, fs)), row.section1Db, 0.01);
        // The shelves leave the other end alone.
        const double otherEnd = row.section1Hz == 0.0 ? nyquist : 0.0;
        EXPECT_NEAR(ToDb(Magnitude(s.eqCoefficients[1], otherEnd, fs)), 0.0, 0.01);
        // Pre-EQ at 0 dB passes everything.
        for (double f : {0.0, 1000.0, nyquist}) {
            EXPECT_NEAR(ToDb(Magnitude(s.eqCoefficients[2], f, fs)), 0.0, 1e-3);
            EXPECT_NEAR(ToDb(Magnitude(s.eqCoefficients[3], f, fs)), 0.0, 1e-3);
        }
    }
}

TEST(FxReverb, PreEqShelvesBoostAndCutTheirEnds) {
    const double fs = 44100.0;
    auto dsp = MakeReverb(17, static_cast<float>(fs));
    const FxReverbState& s = dsp->ReverbState();
    // 1.0 and 0.0 are the ends of the ±15 dB range. Each shelf reaches its full gain at its own
    // end and stays at 0 dB at the other.
    dsp->SetParameter(kReverbPreEqLowGain, 1.0f, 0);    // +15 dB below 500 Hz
    dsp->SetParameter(kReverbPreEqHighGain, 0.0f, 0);   // -15 dB above 1500 Hz
    EXPECT_NEAR(ToDb(Magnitude(s.eqCoefficients[2], 0.0, fs)), 15.0, 0.01);
    EXPECT_NEAR(ToDb(Magnitude(s.eqCoefficients[2], fs / 2, fs)), 0.0, 0.01);
    EXPECT_NEAR(ToDb(Magnitude(s.eqCoefficients[3], fs / 2, fs)), -15.0, 0.01);
    EXPECT_NEAR(ToDb(Magnitude(s.eqCoefficients[3], 0.0, fs)), 0.0, 0.01);
    // Swapping the ends mirrors the gains: the low shelf now cuts and the high shelf boosts.
    dsp->SetParameter(kReverbPreEqLowGain, 0.0f, 0);
    dsp->SetParameter(kReverbPreEqHighGain, 1.0f, 0);
    EXPECT_NEAR(ToDb(Magnitude(s.eqCoefficients[2], 0.0, fs)), -15.0, 0.01);
    EXPECT_NEAR(ToDb(Magnitude(s.eqCoefficients[3], fs / 2, fs)), 15.0, 0.01);
}

// --- rates ---

TEST(FxReverb, LengthsScaleWithTheRateAndAreCappedAbove192k) {
    for (int type : kTypes) {
        for (float fs : {44100.0f, 96000.0f, 192000.0f}) {
            auto dsp = MakeReverb(type, fs);
            const FxReverbState& s = dsp->ReverbState();
            const FxReverbType& t = dsp->Type();
            // r is the ratio to 48 kHz, the rate at which the table's lengths hold as they stand.
            // Each length is r times the table value, truncated: the Hall's comb 0 at 44.1 kHz is
            // 0.91875 × 5451 = 5008.1, so 5008.
            const float r = fs / 48000.0f;
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(s.combLength[k], static_cast<int32_t>(r * static_cast<float>(t.combLength[k])));
                EXPECT_EQ(s.allPassLength[k], static_cast<int32_t>(r * static_cast<float>(t.allPassLength[k])));
                EXPECT_EQ(s.tapA[k], static_cast<int32_t>(r * static_cast<float>(t.tapA[k])));
                EXPECT_EQ(s.tapB[k], static_cast<int32_t>(r * static_cast<float>(t.tapB[k])));
            }
            dsp->SetParameter(kReverbPreDelay, 1.0f, 0);
            // Normalised 1.0 is the 200 ms maximum plus the one-sample floor, so at 44.1 kHz the
            // length is 8820 + 1 = 8821.
            EXPECT_EQ(s.preDelayLength, static_cast<int32_t>(fs * 200.0f * 0.001f + 1.0f));
        }
        // Above 192 kHz the lines keep their capacity.
        auto dsp = MakeReverb(type, 384000.0f);
        const FxReverbState& s = dsp->ReverbState();
        dsp->SetParameter(kReverbPreDelay, 1.0f, 0);
        // At 384 kHz, 200 ms would need 76,801 samples. The length stops at the mask value
        // instead, and the comb and all-pass lengths stay within their own masks.
        EXPECT_EQ(s.preDelayLength, static_cast<int32_t>(ReverbDsp::kPreDelayMask));
        for (int k = 0; k < 4; ++k) {
            EXPECT_LE(s.combLength[k], static_cast<int32_t>(ReverbDsp::kCombMask));
            EXPECT_LE(s.allPassLength[k], static_cast<int32_t>(ReverbDsp::kAllPassMask));
        }
    }
    // At 48 kHz the table's lengths hold as they stand.
    auto hall = MakeReverb(16, 48000.0f);
    EXPECT_EQ(hall->ReverbState().combLength[0], 5451);
    EXPECT_EQ(hall->ReverbState().allPassLength[3], 1824);
}

TEST(FxReverb, StaysFiniteAtTheLowestHostRate) {
    // At 8 kHz the 4 and 5 kHz shelves sit at or above Nyquist; their corners are held below it.
    for (int type : kTypes) {
        auto dsp = MakeReverb(type, 8000.0f);
        dsp->SetParameter(kReverbTime, 1.0f, 0);
        FxRenderer r(DspBlock(*dsp), 8000.0);
        // Five seconds of full-scale noise at the longest reverb time drive the feedback loops
        // long enough for any blow-up to show.
        const StereoBuffer out = r.Render(WhiteNoise(1.0f, 8000 * 5));
        bool finite = true;
        for (size_t i = 0; i < out.size(); ++i) finite = finite && std::isfinite(out.left[i]) && std::isfinite(out.right[i]);
        EXPECT_TRUE(finite) << type;
        // An output that is finite but silent would pass the first check, so the level must also
        // stay above 1e-3.
        EXPECT_GT(Rms(out.left, out.size() / 2), 1e-3) << type;
    }
}

// --- sound ---

TEST(FxReverb, HallDecaysAtItsReverbTime) {
    for (float fs : {48000.0f, 44100.0f}) {
        auto dsp = MakeReverb(16, fs);
        // 3 s with Thru damping makes the whole spectrum decay at one rate. Both rates are checked
        // so that the scaled lengths are shown to keep the decay.
        dsp->SetParameter(kReverbTime, Norm(*dsp, kReverbTime, 3.0f), 0);
        dsp->SetParameter(kReverbHighDamp, 1.0f, 0);
        FxRenderer r(DspBlock(*dsp), fs);
        // Settling first lets the smoothed lanes reach their targets, so a gain ramp does not
        // shape the start of the tail.
        r.Settle(0.1);
        const StereoBuffer out = r.ImpulseResponse(r.Frames(2.6));
        // The two windows are one second apart, so the expected energy ratio is 20 dB. The ±2 dB
        // tolerance allows for the ripple of short windows.
        const double early = StereoEnergy(out, r.Frames(1.0), r.Frames(1.5));
        const double late = StereoEnergy(out, r.Frames(2.0), r.Frames(2.5));
        // -60 dB in 3 s is -20 dB per second.
        EXPECT_NEAR(10.0 * std::log10(early / late), 20.0, 2.0) << fs;
    }
}

TEST(FxReverb, EveryTypeDecaysAtItsReverbTime) {
    for (int type : kTypes) {
        auto dsp = MakeReverb(type, 48000.0f);
        // 2 s means 30 dB per second, and with windows half a second apart the expected ratio is
        // 15 dB.
        dsp->SetParameter(kReverbTime, Norm(*dsp, kReverbTime, 2.0f), 0);
        dsp->SetParameter(kReverbHighDamp, 1.0f, 0);
        FxRenderer r(DspBlock(*dsp), 48000.0);
        r.Settle(0.1);
        const StereoBuffer out = r.ImpulseResponse(r.Frames(1.6));
        const double early = StereoEnergy(out, r.Frames(0.5), r.Frames(1.0));
        const double late = StereoEnergy(out, r.Frames(1.0), r.Frames(1.5));
        EXPECT_NEAR(10.0 * std::log10(early / late), 15.0, 2.0) << type;  // 30 dB per second
    }
}

TEST(FxReverb, HighDampShortensTheTrebleTail) {
    auto dsp = MakeReverb(17, 48000.0f);
    // Smooth Hall with 2000 Hz damping. Between 0.5 s and 1 s, the left channel's 8 kHz content
    // must sit more than 30 dB below its 300 Hz content.
    dsp->SetParameter(kReverbHighDamp, Norm(*dsp, kReverbHighDamp, 2000.0f), 0);
    FxRenderer r(DspBlock(*dsp), 48000.0);
    r.Settle(0.1);
    const StereoBuffer out = r.ImpulseResponse(r.Frames(1.0));
    const double low = Goertzel(out.left, 300.0, 48000.0, r.Frames(0.5), r.Frames(1.0));
    const double high = Goertzel(out.left, 8000.0, 48000.0, r.Frames(0.5), r.Frames(1.0));
    EXPECT_GT(ToDb(low / high), 30.0);
}

TEST(FxReverb, OneInputReachesBothOutputs) {
    for (int type : kTypes) {
        auto dsp = MakeReverb(type, 48000.0f);
        FxRenderer r(DspBlock(*dsp), 48000.0);
        r.Settle(0.1);
        StereoBuffer in = Impulse(r.Frames(1.0));
        // Impulse() fills both channels; clearing the right one means only the left input is fed.
        in.right[0] = 0.0f;
        const StereoBuffer out = r.Render(in);
        const double left = WindowEnergy(out.left, 0, out.size());
        const double right = WindowEnergy(out.right, 0, out.size());
        EXPECT_GT(left, 1e-3) << type;
        EXPECT_GT(right, 1e-3) << type;
        // Both sides must land within 6 dB of each other, so a one-sided input still fills the
        // stereo field.
        EXPECT_NEAR(10.0 * std::log10(left / right), 0.0, 6.0) << type;
    }
}

TEST(FxReverb, PreDelayOfZeroStillDelaysByOneSample) {
    // Onset of the wet output of an impulse for a pre-delay and thru setting (all wet).
    auto onset = [](float preDelayMs, float thru) {
        // Each call builds a fresh Hall so that settings from one call never carry into the next.
        auto dsp = MakeReverb(16, 48000.0f);
        dsp->SetParameter(kReverbPreDelay, Norm(*dsp, kReverbPreDelay, preDelayMs), 0);
        dsp->SetParameter(kReverbPreDelayThru, thru, 0);
        FxRenderer r(DspBlock(*dsp), 48000.0);
        r.Settle(0.1);
        const StereoBuffer out = r.ImpulseResponse(r.Frames(0.2));
        // The dry gain settles to 0 only within the smoother's resolution.
        return std::min(FirstNonZero(out.left, 1e-6f), FirstNonZero(out.right, 1e-6f));
    };
    const size_t direct = onset(0.0f, 1.0f);     // thru: no pre-delay at all
    const size_t delayed0 = onset(0.0f, 0.0f);   // only the pre-delayed part
    const size_t delayed10 = onset(10.0f, 0.0f);
    // Even with thru on, the output does not start on frame 0.
    EXPECT_GE(direct, 1u);
    // With thru off and 0 ms, the onset comes one sample after the thru path, which is the
    // pre-delay's floor of one sample.
    EXPECT_EQ(delayed0, direct + 1);
    // 10 ms adds 481 samples, the same as preDelayLength.
    EXPECT_EQ(delayed10, direct + 481);
}

TEST(FxReverb, DryWetUsesTheSplitLaw) {
    const struct {
        float dryWet, wet, dry;
    } rows[] = {{0.2f, 0.3f, 0.9f}, {0.5f, 0.75f, 0.75f}, {1.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (const auto& row : rows) {
        auto dsp = MakeReverb(18, 48000.0f, row.dryWet);
        FxRenderer r(DspBlock(*dsp), 48000.0);
        // 0.2 s lets both smoothers come within 1e-4 of their targets.
        r.Settle(0.2);
        EXPECT_NEAR(dsp->Common().smoothed[kLaneDryWet], row.wet, 1e-4) << row.dryWet;
        EXPECT_NEAR(dsp->Common().smoothed2[kLaneSplitDry], row.dry, 1e-4) << row.dryWet;
        // The target keeps the raw dry/wet value; only the smoothed lanes carry the split law.
        EXPECT_FLOAT_EQ(dsp->Common().target[kLaneDryWet], row.dryWet);
        // The dry part is the gained input: a low tone through the dry gain only, once the wet is off.
        if (row.dryWet == 0.0f) {
            EXPECT_NEAR(r.ToneGainDb(1000.0), 0.0, 0.05);
        }
    }
}

TEST(FxReverb, ResetSilencesTheTail) {
    for (int type : kTypes) {
        auto dsp = MakeReverb(type, 48000.0f);
        // The longest reverb time means the tail would still be loud if Reset left anything
        // behind.
        dsp->SetParameter(kReverbTime, 1.0f, 0);
        FxRenderer r(DspBlock(*dsp), 48000.0);
        r.Render(WhiteNoise(0.5f, r.Frames(0.5)));
        dsp->Reset();
        r.Settle(0.1);  // lanes back on
        const StereoBuffer out = r.Render(Silence(r.Frames(0.5)));
        // The check is for exact zero: any sample left in a line after Reset would show here.
        EXPECT_EQ(Rms(out.left), 0.0) << type;
        EXPECT_EQ(Rms(out.right), 0.0) << type;
    }
}

TEST(FxReverb, ProcessAddsAndProcessReplacingStores) {
    auto a = MakeReverb(16, 48000.0f);
    auto b = MakeReverb(16, 48000.0f);
    StereoBuffer in = WhiteNoise(0.5f, 512);
    // The input pointers are passed writable, so each engine gets its own copy of the same noise.
    StereoBuffer inCopy = in;
    // Process writes onto a buffer that starts at DC 0.25; ProcessReplacing writes into a buffer
    // that starts at zero.
    StereoBuffer added = Dc(0.25f, 512);
    StereoBuffer stored(512);
    float* ia[2] = {in.left.data(), in.right.data()};
    float* ib[2] = {inCopy.left.data(), inCopy.right.data()};
    float* oa[2] = {added.left.data(), added.right.data()};
    float* ob[2] = {stored.left.data(), stored.right.data()};
    a->Process(ia, oa, 512);
    b->ProcessReplacing(ib, ob, 512);
    // Process must add its result onto the 0.25 already present, sample for sample.
    for (size_t i = 0; i < 512; ++i) EXPECT_FLOAT_EQ(added.left[i], stored.left[i] + 0.25f) << i;
}

TEST(FxReverb, StateFollowsTheAttachedWorkArea) {
    // The unit alternates two areas: after AttachWorkArea the effect must work only in the new one.
    FxWorkArea* other = CreateSharedWork();
    ASSERT_NE(other, nullptr);
    auto dsp = MakeReverb(19, 48000.0f);
    FxWorkArea* first = dsp->GetWorkArea();
    // Switches to the second area, then repeats the whole start-up sequence so that all state is
    // built inside it.
    dsp->AttachWorkArea(other);
    dsp->InitState();
    dsp->SetSampleRate(48000.0f);
    for (int i = kFxParamOwnFirst; i < kFxParamCount; ++i) dsp->SetParameter(i, dsp->GetParameterDefault(i), 0);
    PrepareDsp(*dsp, 48000.0f);
    // The marker goes into the first area only after the switch. Any byte the effect writes there
    // afterwards would lose the 0x5A value.
    std::memset(first->effectMemory, 0x5A, kFxEffectMemoryBytes);
    FxRenderer r(DspBlock(*dsp), 48000.0);
    const StereoBuffer out = r.Render(WhiteNoise(0.5f, r.Frames(1.0)));
    EXPECT_GT(Rms(out.left, r.Frames(0.5)), 1e-3);
    size_t touched = 0;
    for (size_t i = 0; i < kFxEffectMemoryBytes; ++i) touched += first->effectMemory[i] != 0x5A;
    EXPECT_EQ(touched, 0u);
    // State read through ReverbState comes from the new area and holds the Dry Plate's 48 kHz comb
    // length.
    EXPECT_EQ(dsp->ReverbState().combLength[0], 7199);
    // Reattaches the first area before other is freed, so the effect never points at freed memory.
    dsp->AttachWorkArea(first);
    FreeSharedWork(other);
}
