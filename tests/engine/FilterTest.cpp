/*
 * Checks the waveshaping tables, cutoff-coefficient lookup, filter kernels and amplifier by
 * running each four-lane kernel on a value broadcast to every lane and reading lane 0 back as a
 * scalar. Table tests compare fixed sample points and the direction of each curve. Coefficient
 * tests compare lookups against entries of a built RateTables, whose curves are read only after
 * Build. Filter tests load lane 0's coefficient fields of a zeroed VoiceBlock, then drive the
 * kernel one sample at a time and read lane 0's output and feedback state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/CurveTables.h"
#include "engine/Filters.h"
#include "engine/ShapeTables.h"

namespace {

namespace z = pelm::synth;
using Lanes = z::NativeLanes;
using F = Lanes::F;

// The four-lane kernels on one value (every lane alike), read from lane 0.
float Saturate(const z::ShapeTables& t, float u) { return z::SaturateLanes<Lanes>(t, F::Broadcast(u)).Lane(0); }

// Broadcasts input, control and m to every lane and returns lane 0 of the amplifier kernel's
// result.
float AmplifierGain(const z::ShapeTables& t, float input, float ctl, float m) {
    return z::AmplifierLanes<Lanes>(t, F::Broadcast(input), F::Broadcast(ctl), F::Broadcast(m)).Lane(0);
}

// Lane-0 scalars of the three coefficient lanes, so tests can compare them with table entries
// using plain equality.
struct Coefficients {
    float pole, fbPole, peak;
};

// Runs the coefficient kernel for one cutoff index and one peak value and unpacks lane 0 of each
// result.
Coefficients CutoffCoefficients(const z::Curve& pole, const z::Curve& fbPole, const z::Curve& maxPeak, float index,
                                float peak) {
    const auto c = z::CutoffCoefficientLanes<Lanes>(pole, fbPole, maxPeak, F::Broadcast(index), F::Broadcast(peak));
    return {c.pole.Lane(0), c.fbPole.Lane(0), c.peak.Lane(0)};
}

// One sample of a filter on lane 0 of the block.
void HighPassSample(const z::ShapeTables& t, z::VoiceBlock& b, float x) {
    // The mask built from bit pattern 1 covers lane 0 only, and the tests read back only lane 0's
    // fields of b.
    z::HighPassLanes<Lanes>(t, b, Lanes::M::FromBits(1), F::Broadcast(x));
}
void LowPassSample(const z::ShapeTables& t, z::VoiceBlock& b, float x) {
    z::LowPassLanes<Lanes>(t, b, Lanes::M::FromBits(1), F::Broadcast(x));
}

TEST(ShapeTables, CurvesPassTheirPointsAndAreMonotonic) {
    const auto& t = z::ShapeTables::Instance();
    // The saturation table starts at 1.0 at index 0 and falls through these points, reaching about
    // 0.2335 at index 512.
    const std::pair<int, float> sat[] = {{0, 1.0f},       {32, 0.999993f},  {64, 0.997587f},
                                         {96, 0.919164f}, {128, 0.759481f}, {192, 0.545237f},
                                         {256, 0.425664f}, {384, 0.299124f}, {512, 0.233536f}};
    for (auto [i, v] : sat) EXPECT_FLOAT_EQ(t.sat[i], v) << i;
    // Neighbouring entries may be equal, but no entry may rise above the one before it.
    for (int i = 1; i < z::ShapeTables::kSatSize; ++i) EXPECT_LE(t.sat[i], t.sat[i - 1]) << i;
    // The amplifier table holds a floor of 0.00001 from index 0 through 28, then rises to exactly
    // 1.0 at index 500.
    const std::pair<int, float> vca[] = {{0, 0.00001f},    {28, 0.00001f},   {50, 0.0076497f}, {100, 0.116054f},
                                         {250, 0.469314f}, {450, 0.899827f}, {499, 0.998024f}, {500, 1.0f}};
    for (auto [i, v] : vca) EXPECT_FLOAT_EQ(t.vca[i], v) << i;
    for (int i = 1; i < z::ShapeTables::kVcaSize; ++i) EXPECT_GE(t.vca[i], t.vca[i - 1]) << i;
    // u·Sat(|u|) rises to the limit at |u| = 1 and stays there.
    float previous = 0.0f;
    // The step of 0.001 accumulates in float, so the last u tested lands close to 2 but not
    // exactly on it.
    for (float u = 0.0f; u <= 2.0f; u += 0.001f) {
        const float y = Saturate(t, u);
        // The 1e-7 slack lets rounding ripple pass while any real drop in the output still fails.
        EXPECT_GE(y, previous - 1e-7f) << u;
        EXPECT_LE(y, z::kSaturationLimit + 1e-6f);
        // The shaper must be odd: negating the input negates the output exactly.
        EXPECT_FLOAT_EQ(Saturate(t, -u), -y);
        previous = y;
    }
}

// Out-of-range indexes clamp to the table ends. Negative values, 0, a tiny positive index and NaN
// all give entry 0 bit for bit, and 128 or more gives entry 128. Between entries the pole is
// interpolated linearly, so 64.5 gives the mean of entries 64 and 65.
TEST(Filters, CutoffIndexesOutsideTheTableUseTheEndEntries) {
    z::RateTables r;
    r.Build(44100.0, 1.0);
    const z::CurveTables c;
    // NaN is included so that a NaN index must produce entry 0's coefficients, not a NaN or an
    // out-of-range read.
    for (const float index : {-50.0f, 0.0f, 0.000001f, std::nanf("")}) {
        const auto s = CutoffCoefficients(r.lpfPole, r.fbPole, c.maxPeak, index, 0.5f);
        EXPECT_EQ(s.pole, r.lpfPole[0]) << index;
        EXPECT_EQ(s.fbPole, r.fbPole[0]) << index;
    }
    for (const float index : {128.0f, 400.0f}) EXPECT_EQ(CutoffCoefficients(r.lpfPole, r.fbPole, c.maxPeak, index, 0.5f).pole, r.lpfPole[128]);
    const auto mid = CutoffCoefficients(r.lpfPole, r.fbPole, c.maxPeak, 64.5f, 0.5f);
    EXPECT_FLOAT_EQ(mid.pole, 0.5f * (r.lpfPole[64] + r.lpfPole[65]));
}

// Indexes up to CutoffBottomEnd must give the bottom entry's coefficients bit
// for bit: the real tables at several rates, and a pole curve starting at a
// power of two (where the spacing below is the smaller one) that falls fast.
TEST(Filters, IndexesUpToTheBottomEndGiveTheBottomEntrysCoefficients) {
    const z::CurveTables c;
    z::Curve steep{};
    // Pole falls by 0.001 per entry from 1.0. With fbPole and maxPeak held flat at 0.5, only the
    // pole curve limits how far the bottom range can reach.
    for (int32_t k = 0; k < z::kCurveSize; ++k) steep[k] = 1.0f - 0.001f * static_cast<float>(k);
    z::Curve flat{};
    flat.fill(0.5f);
    struct Case {
        const char* name;
        // A rate of 0 is never built as a real rate. It selects the steep test curve and the
        // tables are built at 44.1 kHz only to have valid objects.
        double rate;  // 0: the steep curve
        bool lowPass;
    };
    for (const Case& k : {Case{"high-pass 44.1 kHz", 44100.0, false}, Case{"low-pass 44.1 kHz", 44100.0, true},
                          Case{"high-pass 22.05 kHz", 22050.0, false}, Case{"low-pass 96 kHz", 96000.0, true},
                          Case{"high-pass 192 kHz", 192000.0, false}, Case{"steep pole from 1", 0.0, false}}) {
        z::RateTables r;
        r.Build(k.rate > 0.0 ? k.rate : 44100.0, 1.0);
        // Real cases use the low-pass or high-pass pole curve built at their own rate, so the
        // bottom range is checked for both filters and several sample rates.
        const z::Curve& pole = k.rate == 0.0 ? steep : (k.lowPass ? r.lpfPole : r.hpfPole);
        const z::Curve& fbPole = k.rate == 0.0 ? flat : r.fbPole;
        const z::Curve& maxPeak = k.rate == 0.0 ? flat : c.maxPeak;
        // End must lie in the range from kMinCutoffIndex to just below 1, and every index up to it
        // must reproduce index 0's result.
        const float end = z::CutoffBottomEnd(pole, fbPole, maxPeak);
        ASSERT_GE(end, z::kMinCutoffIndex) << k.name;
        ASSERT_LT(end, 1.0f) << k.name;
        if (k.rate == 0.0) {
            EXPECT_LT(end, 0.0001f);  // the steep curve leaves little room
        }
        // A peak of 2.0 is used both for the reference and for every probe, so any difference can
        // only come from the index.
        const Coefficients bottom = CutoffCoefficients(pole, fbPole, maxPeak, 0.0f, 2.0f);
        for (int32_t step = 0; step <= 4096; ++step) {
            // The range is sampled at 4097 evenly spaced indexes. The last step uses end itself,
            // because the scaled product may round just short of it.
            const float index = step == 4096 ? end : z::kMinCutoffIndex + (end - z::kMinCutoffIndex) * (step / 4096.0f);
            const Coefficients at = CutoffCoefficients(pole, fbPole, maxPeak, index, 2.0f);
            ASSERT_EQ(at.pole, bottom.pole) << k.name << " index " << index;
            ASSERT_EQ(at.fbPole, bottom.fbPole) << k.name << " index " << index;
            ASSERT_EQ(at.peak, bottom.peak) << k.name << " index " << index;
        }
    }
}

// At index 60 the requested peak passes through unchanged. At index 110 and above, including
// indexes past the table, it is capped at 1.001. A requested peak of 0 is raised to kMinPeak.
TEST(Filters, PeakIsLimitedAboveIndex109AndFloorsAtZero) {
    z::RateTables r;
    r.Build(44100.0, 1.0);
    const z::CurveTables c;
    const float top = c.peak[128];
    EXPECT_FLOAT_EQ(CutoffCoefficients(r.lpfPole, r.fbPole, c.maxPeak, 60.0f, top).peak, top);
    for (const float index : {110.0f, 120.0f, 128.0f, 200.0f})
        EXPECT_FLOAT_EQ(CutoffCoefficients(r.lpfPole, r.fbPole, c.maxPeak, index, top).peak, 1.001f) << index;
    EXPECT_EQ(CutoffCoefficients(r.lpfPole, r.fbPole, c.maxPeak, 60.0f, 0.0f).peak, z::kMinPeak);
}

TEST(Filters, FullScaleInputWithoutPeakStaysBelowTheSaturatorLimit) {
    const auto& t = z::ShapeTables::Instance();
    z::RateTables r;
    r.Build(44100.0, 1.0);
    z::VoiceBlock b{};
    // Index 0 gives the lowest high-pass cutoff, and a peak of 0 gives the floored minimum peak.
    const auto s = CutoffCoefficients(r.hpfPole, r.fbPole, z::CurveTables().maxPeak, 0.0f, 0.0f);
    b.hpfPole[0] = s.pole;
    b.hpfFbPole[0] = s.fbPole;
    b.hpfPeak[0] = s.peak;
    float peak = 0.0f;
    for (int32_t i = 0; i < 44100; ++i) {
        // Square wave of ±1 that flips every 50 samples (period 100 samples, 441 Hz at 44.1 kHz).
        // It starts at −1 for samples 0 to 49.
        const float x = (i / 50) % 2 ? 1.0f : -1.0f;
        HighPassSample(t, b, x);
        peak = std::max(peak, std::abs(b.hpfOut[0]));
    }
    // The filtered output must stay in a narrow band: above 0.2 but below 0.2336.
    EXPECT_LT(peak, 0.2336f);
    EXPECT_GT(peak, 0.2f);
}

TEST(Filters, ResonanceAtFullPeakStaysBounded) {
    const auto& t = z::ShapeTables::Instance();
    const z::CurveTables c;
    // The low 8 kHz rate puts the upper cutoff indexes close to Nyquist, where high resonance is
    // most likely to run away.
    for (const double fs : {44100.0, 8000.0}) {
        z::RateTables r;
        r.Build(fs, 1.0);
        for (const float index : {20.0f, 64.0f, 100.0f, 128.0f}) {
            z::VoiceBlock b{};
            const auto s = CutoffCoefficients(r.lpfPole, r.fbPole, c.maxPeak, index, c.peak[128]);
            b.lpfPole[0] = s.pole;
            b.lpfFbPole[0] = s.fbPole;
            b.lpfPeak[0] = s.peak;
            for (int32_t i = 0; i < 20000; ++i) {
                // Ten samples of 1.0 then silence, so any sustained ringing comes from the
                // feedback path. The feedback must stay finite and the output within the saturator
                // limit on every sample.
                LowPassSample(t, b, i < 10 ? 1.0f : 0.0f);
                ASSERT_TRUE(std::isfinite(b.lpfFb[0]));
                ASSERT_LE(std::abs(b.lpfOut[0]), z::kSaturationLimit + 1e-6f);
            }
        }
    }
}

TEST(Amplifier, EnvelopePeakOpensTheAmplifierAndClampsItsInput) {
    const auto& t = z::ShapeTables::Instance();
    const float peakCtl = (0.00001f + 0.36f * 1.08f) * 1500.0f;
    // Full input at the envelope-peak control value is clamped to kAmplifierClamp. Case 2 shows
    // that m scales the result and the sign of the input carries through: −1 at m 0.5 gives −0.5
    // times the clamp.
    EXPECT_FLOAT_EQ(AmplifierGain(t, 1.0f, peakCtl, 1.0f), z::kAmplifierClamp);
    EXPECT_FLOAT_EQ(AmplifierGain(t, -1.0f, peakCtl, 0.5f), -0.5f * z::kAmplifierClamp);
    // A control of 250 gives table entry 250 (0.469314) as the gain on the 0.2 input.
    EXPECT_FLOAT_EQ(AmplifierGain(t, 0.2f, 250.0f, 1.0f), 0.469314f * 0.2f);
    // At the floor control the output must be exactly 0, not 0.00001 times the input.
    EXPECT_EQ(AmplifierGain(t, 0.2f, 0.00001f, 1.0f), 0.0f);
    // Entries up to 28 are 0.00001: a small input flushes to exact 0.
    EXPECT_EQ(AmplifierGain(t, 0.001f, 10.0f, 1.0f), 0.0f);
}

}  // namespace
