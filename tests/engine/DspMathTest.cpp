/*
 * Checks the DSP math helpers against their frequency responses: each biquad or one-pole
 * coefficient builder is evaluated with Magnitude at its centre or corner, at DC and at Nyquist
 * for 44100 Hz. The prewarp helpers produce the inputs that the peaking and shelving builders
 * take, in that order. The knob mapping curves are checked for continuity at their piecewise
 * breaks and at fixed points, and the tempo-sync helpers for note lengths and for time and
 * frequency being reciprocal.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/DspMath.h"
#include "support/AudioMeasure.h"

using namespace pelm::synth;
using halvo::test::Magnitude;
using halvo::test::ToDb;

namespace {
constexpr float kFs = 44100.0f;
constexpr double kNyquist = 22050.0;
}  // namespace

TEST(DspMath, BandPassPassesCentreAndStopsTheEnds) {
    for (float f : {200.0f, 1000.0f, 6000.0f}) {
        FilterCoefficients c;
        BandPassCoefficients(f, 2.0f, c, kFs);
        // A band-pass must give exactly unity at its centre and fall to zero at both DC and
        // Nyquist, for low, mid and high centres alike.
        EXPECT_NEAR(Magnitude(c, f, kFs), 1.0, 1e-4) << f;
        EXPECT_NEAR(Magnitude(c, 0.0, kFs), 0.0, 1e-6) << f;
        EXPECT_NEAR(Magnitude(c, kNyquist, kFs), 0.0, 1e-6) << f;
    }
}

TEST(DspMath, NotchRemovesCentreAndKeepsTheEnds) {
    FilterCoefficients c;
    NotchCoefficients(1000.0f, 1.0f, c, kFs);
    EXPECT_NEAR(Magnitude(c, 1000.0, kFs), 0.0, 1e-4);
    EXPECT_NEAR(Magnitude(c, 0.0, kFs), 1.0, 1e-5);
    EXPECT_NEAR(Magnitude(c, kNyquist, kFs), 1.0, 1e-5);
}

TEST(DspMath, OnePoleSectionsAreThreeDecibelsDownAtTheCorner) {
    FilterCoefficients lp, hp;
    OnePoleLowPassCoefficients(2000.0f, lp, kFs);
    OnePoleHighPassCoefficients(2000.0f, hp, kFs);
    EXPECT_NEAR(ToDb(Magnitude(lp, 2000.0, kFs)), -3.0103, 0.01);
    EXPECT_NEAR(ToDb(Magnitude(hp, 2000.0, kFs)), -3.0103, 0.01);
    EXPECT_NEAR(Magnitude(lp, 0.0, kFs), 1.0, 1e-5);
    EXPECT_NEAR(Magnitude(hp, kNyquist, kFs), 1.0, 1e-5);
    EXPECT_NEAR(Magnitude(lp, kNyquist, kFs), 0.0, 1e-5);
    EXPECT_NEAR(Magnitude(hp, 0.0, kFs), 0.0, 1e-5);
}

TEST(DspMath, PeakingGivesTheGainAtCentreAndUnityAtDc) {
    for (float gain : {4.0f, 0.25f}) {
        float w = 0.0f;
        // Prewarp returns k and writes the angular frequency into w; both must then be passed to
        // PeakingCoefficients.
        const float k = PeakingPrewarp(3000.0f, 1.5f, w, kFs);
        FilterCoefficients c;
        PeakingCoefficients(gain, k, w, c);
        EXPECT_NEAR(Magnitude(c, 3000.0, kFs), gain, gain * 1e-3) << gain;
        // Gains above and below 1 are both tried, so boost and cut must each stay at unity at DC.
        EXPECT_NEAR(Magnitude(c, 0.0, kFs), 1.0, 1e-4) << gain;
    }
}

TEST(DspMath, PeakingPrewarpStaysFiniteForTinyQ) {
    float w = 0.0f;
    EXPECT_NEAR(PeakingPrewarp(1000.0f, 1e-6f, w, kFs), 12.7062, 1e-3);
    // w is 2π·f/fs in radians per sample, about 0.1425 for 1000 Hz at 44100 Hz.
    EXPECT_FLOAT_EQ(w, 6.2831855f / kFs * 1000.0f);
}

TEST(DspMath, ShelvesApplyTheGainAtTheirEnd) {
    for (float gain : {3.0f, 0.2f}) {
        FilterCoefficients low, high;
        ShelvingCoefficients(gain, LowPassPrewarp(500.0f, kFs), false, low);
        ShelvingCoefficients(gain, HighPassPrewarp(5000.0f, kFs), true, high);
        EXPECT_NEAR(Magnitude(low, 0.0, kFs), gain, gain * 1e-4) << gain;
        EXPECT_NEAR(Magnitude(low, kNyquist, kFs), 1.0, 1e-4) << gain;
        EXPECT_NEAR(Magnitude(high, 0.0, kFs), 1.0, 1e-4) << gain;
        EXPECT_NEAR(Magnitude(high, kNyquist, kFs), gain, gain * 1e-4) << gain;
        EXPECT_EQ(low.b2, 0.0f);
        EXPECT_EQ(high.a2, 0.0f);
    }
}

TEST(DspMath, KnobCurvesAreContinuousAtTheirBreaks) {
    struct Curve {
        const char* name;
        float (*fn)(float);
        std::initializer_list<float> breaks;
    };
    const Curve curves[] = {
        {"delay", KnobToDelayTime, {100.0f}},
        {"lfo", KnobToLfoFrequency, {100.0f, 160.0f, 210.0f}},
        {"lfo offset", KnobToLfoFrequencyOffset, {50.0f, 80.0f, 105.0f, -50.0f, -80.0f, -105.0f}},
    };
    for (const auto& c : curves)
        for (float b : c.breaks) EXPECT_NEAR(c.fn(b - 1e-3f), c.fn(b), 1e-3f) << c.name << " at " << b;
    EXPECT_FLOAT_EQ(KnobToLfoFrequency(160.0f), 5.0f);
    EXPECT_FLOAT_EQ(KnobToLfoFrequencyOffset(-105.0f), -10.0f);
}

TEST(DspMath, RatioSlopeEdges) {
    // The slope falls from 1 at 0 to 1/50 at 130 and is exactly zero from 131.
    EXPECT_FLOAT_EQ(KnobToRatioSlope(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(KnobToRatioSlope(90.0f), 0.1f);
    EXPECT_FLOAT_EQ(KnobToRatioSlope(91.0f), 1.0f / 11.0f);
    EXPECT_FLOAT_EQ(KnobToRatioSlope(130.0f), 1.0f / 50.0f);
    EXPECT_EQ(KnobToRatioSlope(131.0f), 0.0f);
}

TEST(DspMath, TempoSyncLengths) {
    // At 120 BPM, note index 6 with multiplier 1 lasts 0.5 s, and index 0 runs at 16 Hz.
    EXPECT_FLOAT_EQ(TempoSyncTime(120.0f, 6, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(TempoSyncFrequency(120.0f, 0, 1.0f), 16.0f);
    EXPECT_FLOAT_EQ(TempoSyncTime(120.0f, 9, 2.0f), 4.0f);  // two whole notes
    // For every note index, time times frequency must be 1 at an arbitrary tempo and multiplier,
    // so the two helpers stay reciprocals.
    for (int note = 0; note < kTempoSyncNoteCount; ++note)
        EXPECT_NEAR(TempoSyncTime(97.0f, note, 3.0f) * TempoSyncFrequency(97.0f, note, 3.0f), 1.0f, 1e-6f);
}
