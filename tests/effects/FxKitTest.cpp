#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/FxDelayRing.h"
#include "effects/FxDryWetLaw.h"
#include "effects/FxLfo.h"
#include "effects/FxSection.h"
#include "effects/FxSmoothing.h"

using namespace pelm::synth;

TEST(FxKit, SplitLawsMeetAtTheMiddleAndReachTheEnds) {
    const struct { float e, wet, dry; } split[] = {{0.0f, 0.0f, 1.0f}, {0.5f, 0.75f, 0.75f}, {1.0f, 1.0f, 0.0f}};
    for (const auto& row : split) {
        const FxDryWetGains g = SplitDryWetLaw(row.e);
        EXPECT_FLOAT_EQ(g.wet, row.wet) << row.e;
        EXPECT_FLOAT_EQ(g.dry, row.dry) << row.e;
    }
    const struct { float e, wet, dry; } signedRows[] = {
        {0.5f, 0.75f, 0.75f}, {-0.5f, -0.75f, 0.75f}, {1.0f, 1.0f, 0.0f}, {-1.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (const auto& row : signedRows) {
        const FxDryWetGains g = SignedSplitDryWetLaw(row.e);
        EXPECT_FLOAT_EQ(g.wet, row.wet) << row.e;
        EXPECT_FLOAT_EQ(g.dry, row.dry) << row.e;
    }
    // For e >= 0 the signed law is the split law.
    for (float e = 0.0f; e <= 1.0f; e += 0.0625f) {
        EXPECT_NEAR(SignedSplitDryWetLaw(e).wet, SplitDryWetLaw(e).wet, 1e-6) << e;
        EXPECT_NEAR(SignedSplitDryWetLaw(e).dry, SplitDryWetLaw(e).dry, 1e-6) << e;
    }
    EXPECT_EQ(EffectiveDryWet(1.0f, 1.0f, -1.0f), 0.0f);
    EXPECT_EQ(EffectiveSignedDryWet(0.25f, 0.5f, 1.0f), -0.5f);
    EXPECT_EQ(DModTarget(0.5f, 1.0f, -1.0f, 1.0f, 2.0f, 1.0f, 0.0f, 1.0f), 1.0f);
}

TEST(FxKit, LfoShapesAndIncrement) {
    EXPECT_EQ(LfoTriangle(0u), 0.0f);
    EXPECT_EQ(LfoTriangle(0x80000000u), 1.0f);
    EXPECT_NEAR(LfoTriangle(0x40000000u), 0.5f, 1e-7);
    EXPECT_EQ(LfoParabolicSine(0u), 0.5f);
    EXPECT_NEAR(LfoParabolicSine(0x40000000u), 0.0f, 1e-6);  // x = 0.5: 2 * (-0.5) * 0.5 + 0.5
    // 1 Hz at 48 kHz: 2^32 units per cycle.
    EXPECT_NEAR(static_cast<double>(LfoIncrement(1.0f, 48000.0f)) * 48000.0, 4294967296.0, 4294967296.0 * 1e-5);
    EXPECT_EQ(LfoRateFromKnob(0.0f, 0.5f, 0.0f), 0.02f);
    EXPECT_EQ(LfoRateFromKnob(230.0f, 1.0f, 1.0f), 20.0f);
    EXPECT_FLOAT_EQ(LfoRateFromTempo(10.0f, 120.0f, 6, 1), 2.0f);  // "MIDI": host tempo, quarter notes
}

TEST(FxKit, RingReadsBackInBothDirections) {
    std::vector<float> line(16 * 2, 0.0f);
    uint32_t up = 0, down = 0;
    std::vector<float> lineDown(line);
    for (int n = 0; n < 10; ++n) {
        line[up * 2 + 1] = static_cast<float>(n);
        lineDown[down * 2 + 1] = static_cast<float>(n);
        if (n < 9) {
            RingAdvance<FxRingDirection::kUp>(up, 15);
            RingAdvance<FxRingDirection::kDown>(down, 15);
        }
    }
    EXPECT_EQ(RingRead<FxRingDirection::kUp>(line.data(), 2, 1, up, 15, 0), 9.0f);
    EXPECT_EQ(RingRead<FxRingDirection::kUp>(line.data(), 2, 1, up, 15, 3), 6.0f);
    EXPECT_EQ(RingRead<FxRingDirection::kDown>(lineDown.data(), 2, 1, down, 15, 3), 6.0f);
    EXPECT_FLOAT_EQ(RingReadLinear<FxRingDirection::kDown>(lineDown.data(), 2, 1, down, 15, 2.25f), 6.75f);
    EXPECT_EQ(RingCapLength(40, 15), 15u);
}

TEST(FxKit, PipelineCascadeDelaysEachSectionByOneSample) {
    FilterCoefficients pass{1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    FilterCoefficients c[3] = {pass, pass, pass};
    FxSectionState s[3];
    std::vector<float> out;
    for (int n = 0; n < 5; ++n) out.push_back(RunPipeline(c, s, n == 0 ? 1.0f : 0.0f));
    EXPECT_EQ(out, (std::vector<float>{0.0f, 0.0f, 1.0f, 0.0f, 0.0f}));
}

TEST(FxKit, FlushesRoundAwayDenormalsButKeepSignals) {
    // A recursive state keeps every value down to the silence floor, then is 0.
    EXPECT_EQ(FlushDenormal(1e-12f), 1e-12f);
    EXPECT_EQ(FlushDenormal(-9e-21f), 0.0f);
    EXPECT_EQ(FlushDenormal(0.25f), 0.25f);
    // The offset flush of the frame's output rounds to a grid of about 1e-9.
    EXPECT_EQ(FlushByOffset(1e-12f), 0.0f);
    EXPECT_EQ(FlushByOffset(-1e-12f), 0.0f);
    EXPECT_NEAR(FlushByOffset(0.25f), 0.25f, 3e-8);  // only the low bits go
    EXPECT_EQ(FlushInput(4.0e-10f), 0.0f);
    EXPECT_EQ(FlushInput(-1e-40f), 0.0f);
    EXPECT_EQ(FlushInput(1e-9f), 1e-9f);
    // A plain-form lane settles on its target.
    const float c = SmoothingCoefficient(44100.0f);
    float s = 0.0f;
    for (int i = 0; i < 4410; ++i) s = SmoothStepPlain(s, c, SmoothAddTerm(c, 0.5f));
    EXPECT_NEAR(s, 0.5f, 1e-5);
}

TEST(FxKit, AOnePoleNearOneEmptiesToExactlyZero) {
    // With an offset flush, y = 0.9999 y held about 4.6e-6 for good: one step
    // rounded back to the same grid point. The magnitude flush lets it empty.
    const float pole = 0.9999f;
    float y = 0.5f;
    int steps = 0;
    while (y != 0.0f && steps < 1000000) {
        y = FlushDenormal(pole * y);
        ++steps;
    }
    EXPECT_EQ(y, 0.0f);
    // ln(0.5 / 1e-20) / -ln(0.9999): the decay down to the silence floor, and no more.
    EXPECT_LE(steps, static_cast<int>(std::log(0.5 / 1e-20) / -std::log(static_cast<double>(pole))) + 2);
}
