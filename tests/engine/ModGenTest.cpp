/*
 * Drives a ModGenerator directly, one Step per sample, and checks it through Rising, TriangleOut,
 * PulseOut, Phase and Increment. SetShapeKnob turns a knob position into the shape point and its
 * two reciprocals the way a 1,281-entry table would. MeasureCycles first lines up on a
 * falling-to-rising change and then counts whole cycles. The tests cover the rising share and
 * period, the output range, the restart done by ApplyWaveformNow, continuity when the shape jumps,
 * and tempo sync, including the sync rates it rejects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/ModGenerator.h"

namespace pelm::synth {
namespace {

constexpr double kRate = 44100.0;

// The shape point of a waveform knob position, as the 1,281-entry table holds it.
void SetShapeKnob(ModGenerator& mg, float v)
{
    // k truncates, so knob 0.25 gives k = 320 and x = 0.001 + 0.998 * 0.25 = 0.2505. Knob 0 gives
    // 0.001 and knob 1 gives 0.999, so x never reaches 0 or 1 and neither reciprocal below divides
    // by zero.
    const int k = static_cast<int>(1280.0f * v);
    const double x = 0.001 + 0.998 * k / 1280.0;
    mg.SetShape(static_cast<float>(x), static_cast<float>(1.0 / x), static_cast<float>(1.0 / (1.0 - x)));
}

// Samples from one rising edge of the pulse to the next, and the rising share.
struct Cycle {
    double period = 0.0;
    double risingShare = 0.0;
};

// Returns the mean samples per cycle and the fraction of counted samples on which Rising was true.
Cycle MeasureCycles(ModGenerator& mg, int cycles)
{
    // Start at a transition from falling to rising.
    for (int guard = 0; guard < 10'000'000 && !mg.Rising(); ++guard)
        mg.Step();
    // Each guard caps a loop at ten million steps so a stalled generator cannot hang the test. The
    // three loops end on the first rising sample after a whole falling run, even when the start
    // was mid-rise.
    for (int guard = 0; guard < 10'000'000 && mg.Rising(); ++guard)
        mg.Step();
    for (int guard = 0; guard < 10'000'000 && !mg.Rising(); ++guard)
        mg.Step();
    long samples = 0, rising = 0;
    // The do-while walks the rising run and the while walks the falling run. The sample that flips
    // back to rising is counted in this cycle, so each pass counts exactly one period.
    for (int c = 0; c < cycles; ++c) {
        do {
            mg.Step();
            ++samples;
            rising += mg.Rising() ? 1 : 0;
        } while (mg.Rising());
        while (!mg.Rising()) {
            mg.Step();
            ++samples;
            rising += mg.Rising() ? 1 : 0;
        }
    }
    return {static_cast<double>(samples) / cycles, static_cast<double>(rising) / samples};
}

TEST(ModGenTest, RisingShareEqualsShapePoint)
{
    struct Case {
        float knob;
        double share;
    };
    // Each expected share is the shape point SetShapeKnob computes for that knob.
    for (const Case c : {Case{0.0f, 0.001}, Case{0.25f, 0.2505}, Case{0.5f, 0.5}, Case{0.75f, 0.7495},
                         Case{1.0f, 0.999}}) {
        ModGenerator mg;
        SetShapeKnob(mg, c.knob);
        mg.ApplyWaveformNow();
        // The rate is in cycles per sample: 10 Hz gives a 4,410-sample period whatever the shape.
        mg.SetRate(static_cast<float>(10.0 / kRate));
        const Cycle cycle = MeasureCycles(mg, 20);
        EXPECT_NEAR(cycle.risingShare, c.share, 0.005) << "knob " << c.knob;
        EXPECT_NEAR(cycle.period, 4410.0, 1.0) << "knob " << c.knob;
    }
}

TEST(ModGenTest, OneHertzSymmetricTriangleRisesAndFallsHalfASecondEach)
{
    ModGenerator mg;
    SetShapeKnob(mg, 0.5f);
    mg.ApplyWaveformNow();
    mg.SetRate(static_cast<float>(1.0 / kRate));
    // From the lowest point: count the rising run, then the falling run.
    long rising = 0, falling = 0;
    // ApplyWaveformNow and one Step put the triangle at its lowest point, rising, so counting
    // starts at the bottom of a cycle.
    mg.Step();
    while (mg.Rising()) {
        ++rising;
        mg.Step();
    }
    while (!mg.Rising()) {
        ++falling;
        mg.Step();
    }
    EXPECT_NEAR(rising, 22050, 2);
    EXPECT_NEAR(falling, 22050, 2);
    EXPECT_NEAR(rising + falling, 44100, 2);
}

TEST(ModGenTest, OutputsSpanAThirdOfAVolt)
{
    ModGenerator mg;
    SetShapeKnob(mg, 0.3f);
    // 5 Hz over 44,100 samples gives five whole cycles, so both extremes are reached.
    mg.SetRate(static_cast<float>(5.0 / kRate));
    // The bounds start inverted so the first sample sets both.
    float lo = 1.0f, hi = -1.0f;
    for (int i = 0; i < 44100; ++i) {
        mg.Step();
        lo = std::min(lo, mg.TriangleOut());
        hi = std::max(hi, mg.TriangleOut());
        // The pulse is high exactly while the triangle falls.
        ASSERT_EQ(mg.PulseOut(), mg.Rising() ? 0.0f : ModGenerator::kPulseHigh);
    }
    EXPECT_NEAR(lo, -0.16665f, 1e-3f);
    EXPECT_NEAR(hi, 0.16665f, 1e-3f);
}

TEST(ModGenTest, ApplyWaveformNowRestartsAtTheLowestPoint)
{
    ModGenerator mg;
    SetShapeKnob(mg, 0.5f);
    mg.SetRate(static_cast<float>(3.0 / kRate));
    // 1,234 steps leave the phase part-way through a cycle before the restart.
    for (int i = 0; i < 1234; ++i)
        mg.Step();
    mg.ApplyWaveformNow();
    mg.Step();
    EXPECT_NEAR(mg.TriangleOut(), -0.16665f, 1e-3f);
    EXPECT_TRUE(mg.Rising());
}

// Largest output step over a run in which the shape jumps between two points
// every `interval` samples.
float LargestStepWithShapeJumps(float rate, float knobA, float knobB, int interval, int samples)
{
    ModGenerator mg;
    SetShapeKnob(mg, knobA);
    mg.ApplyWaveformNow();
    mg.SetRate(rate);
    mg.Step();
    float previous = mg.TriangleOut();
    float largest = 0.0f;
    for (int i = 1; i < samples; ++i) {
        // Jumps alternate: sample interval switches to knobB, 2 * interval back to knobA, and so
        // on.
        if (i % interval == 0)
            SetShapeKnob(mg, (i / interval) % 2 ? knobB : knobA);
        mg.Step();
        largest = std::max(largest, std::fabs(mg.TriangleOut() - previous));
        previous = mg.TriangleOut();
    }
    return largest;
}

TEST(ModGenTest, ShapeChangeKeepsTheTriangleContinuous)
{
    struct Case {
        float knobA, knobB;
    };
    const float rate = static_cast<float>(2.0 / kRate);
    for (const Case c : {Case{0.5f, 0.1f}, Case{0.2f, 0.9f}, Case{0.05f, 0.95f}}) {
        const auto s = [](float knob) { return 0.001 + 0.998 * static_cast<int>(1280.0f * knob) / 1280.0; };
        // The steepest segment is the shorter of the rising and falling fractions. For knobs 0.5
        // and 0.1, s gives 0.5 and 0.1008, so steepest is 0.1008.
        const double steepest = std::min({s(c.knobA), 1.0 - s(c.knobA), s(c.knobB), 1.0 - s(c.knobB)});
        const double increment = ModGenerator::kTriangleScale * rate / steepest;
        // 997 samples between jumps: the jumps land on every part of the cycle.
        const float largest = LargestStepWithShapeJumps(rate, c.knobA, c.knobB, 997, 200'000);
        // Allows a few ordinary steps' worth of change at a jump, but no leap between the two
        // shapes' curves.
        EXPECT_LE(largest, 3.0 * increment) << c.knobA << " <-> " << c.knobB;
    }
}

TEST(ModGenTest, ShapeJumpAtTheCycleWrapStaysInRange)
{
    // Fast rate, extreme shapes, a jump on every sample: the phase wraps while
    // being compensated, and the output must stay a triangle.
    for (const int interval : {1, 2, 3, 7}) {
        ModGenerator mg;
        // Without ApplyWaveformNow, knobs 0 and 1 swap the shape point between 0.001 and 0.999,
        // the two steepest extremes.
        SetShapeKnob(mg, 0.0f);
        mg.SetRate(static_cast<float>(19.0 / kRate));
        for (int i = 0; i < 100'000; ++i) {
            if (i % interval == 0)
                SetShapeKnob(mg, (i / interval) % 2 ? 1.0f : 0.0f);
            mg.Step();
            // 0.1667 sits just above the 0.16665 peak.
            ASSERT_LE(std::fabs(mg.TriangleOut()), 0.1667f) << "sample " << i;
            ASSERT_GE(mg.Phase(), 0.0f);
            ASSERT_LT(mg.Phase(), 1.0f);
        }
    }
}

TEST(ModGenTest, SyncRateOutsideHalfACycleIsIgnored)
{
    ModGenerator mg;
    mg.SetSyncRate(0.01f);
    // 0.7 and -0.51 lie past half a cycle per sample either way, and NaN and infinity fail the
    // range check as well.
    for (const float bad : {0.7f, -0.51f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()}) {
        mg.SetSyncRate(bad);
    }
    mg.SetTempoSync(true);
    // The expected value is 0.01f rounded by adding and removing 1.0f, so an exact match shows the
    // rate set at the start is still in force.
    EXPECT_EQ(mg.Increment(), (0.01f + 1.0f) - 1.0f);
}

TEST(ModGenTest, TempoSyncUsesTheSyncRate)
{
    ModGenerator mg;
    SetShapeKnob(mg, 0.5f);
    mg.SetRate(static_cast<float>(1.0 / 1000.0));
    mg.SetSyncRate(static_cast<float>(1.0 / 500.0));
    // The sync rate set earlier has no effect until tempo sync is on, and switching it off brings
    // back the free rate's 1,000-sample period.
    EXPECT_NEAR(MeasureCycles(mg, 4).period, 1000.0, 1.0);
    mg.SetTempoSync(true);
    EXPECT_NEAR(MeasureCycles(mg, 4).period, 500.0, 1.0);
    mg.SetTempoSync(false);
    EXPECT_NEAR(MeasureCycles(mg, 4).period, 1000.0, 1.0);
}

TEST(ModGenTest, NegativeSyncRateRunsBackwardWithinRange)
{
    ModGenerator mg;
    SetShapeKnob(mg, 0.25f);
    mg.SetSyncRate(-0.01f);
    mg.SetTempoSync(true);
    for (int i = 0; i < 1000; ++i) {
        // A negative increment must wrap the phase from below 0 back into [0, 1).
        mg.Step();
        ASSERT_GE(mg.Phase(), 0.0f);
        ASSERT_LT(mg.Phase(), 1.0f);
        ASSERT_LE(std::fabs(mg.TriangleOut()), 0.1667f);
    }
}

}  // namespace
}  // namespace pelm::synth
