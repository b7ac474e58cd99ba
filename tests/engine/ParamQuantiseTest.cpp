/*
 * Tests the conversions between a normalised 0–1 parameter value and a stepped setting. NormToStep
 * and StepToNorm handle n steps starting at an offset, and NormToIndex splits the range into
 * equal-width bins. NormToBool and linear interpolation are also covered. StepToNorm followed by
 * NormToStep must give back every step, and out-of-range inputs clamp to the ends.
 */
#include <gtest/gtest.h>

#include "engine/ParamQuantise.h"

using namespace pelm::synth;

// This covers every step count from 2 to 1901 and every step, under negative, zero and positive
// offsets; ASSERT stops at the first mismatch so one fault does not flood the log.
TEST(ParamQuantise, StepRoundTripsForEveryStepCountAndOffset) {
    for (int offset : {-99, -24, -1, 0, 1}) {
        for (int n = 2; n <= 1901; ++n) {
            for (int k = 0; k < n; ++k) {
                const float v = StepToNorm(k + offset, n, offset);
                ASSERT_EQ(NormToStep(v, n, offset), k + offset) << "n=" << n << " k=" << k << " offset=" << offset;
            }
        }
    }
}

// One row holds a value, a step count, and the step and index each conversion should give.
struct QuantiseCase {
    const char* what;
    float v;
    int n;
    int expectStep;
    int expectIndex;
};

TEST(ParamQuantise, BoundariesAndClamps) {
    // NormToStep and NormToIndex differ: with 3 steps the index changes at thirds, so 0.3334 × 3 =
    // 1.0002 gives index 1, while the step stays 0 until about 0.389.
    const QuantiseCase cases[] = {
        {"3 steps: below first boundary", 0.3888f, 3, 0, 1},
        {"3 steps: at first boundary", 0.38895f, 3, 1, 1},
        {"3 steps: index splits at 1/3", 0.3333f, 3, 0, 0},
        {"3 steps: index past 1/3", 0.3334f, 3, 0, 1},
        {"3 steps: below second boundary", 0.7221f, 3, 1, 2},
        {"3 steps: at second boundary", 0.72225f, 3, 2, 2},
        {"3 steps: index past 2/3", 0.6667f, 3, 1, 2},
        {"2 steps: switch below 0.625", 0.6249f, 2, 0, 1},
        {"2 steps: switch at 0.625", 0.625f, 2, 1, 1},
        {"zero", 0.0f, 7, 0, 0},
        {"one", 1.0f, 7, 6, 6},
        {"below range clamps", -3.0f, 7, 0, 0},
        {"above range clamps", 5.0f, 7, 6, 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormToStep(c.v, c.n), c.expectStep) << c.what;
        EXPECT_EQ(NormToIndex(c.v, c.n), c.expectIndex) << c.what;
    }
}

TEST(ParamQuantise, StepToNormClampsStepsOutsideTheRange) {
    // Steps run from offset to offset + n − 1. With n 10 and offset 4, step 3 lies below and maps
    // to 0, while 14 and 500 lie past 13 and map to 1.
    EXPECT_EQ(StepToNorm(-5, 10, 0), 0.0f);
    EXPECT_EQ(StepToNorm(3, 10, 4), 0.0f);
    EXPECT_EQ(StepToNorm(14, 10, 4), 1.0f);
    EXPECT_EQ(StepToNorm(500, 10, 4), 1.0f);
    // Inside the range a step becomes step / (n − 1).
    EXPECT_FLOAT_EQ(StepToNorm(64, 128, 0), 64.0f / 127.0f);
}

TEST(ParamQuantise, BoolSwitchesAtOneHalf) {
    EXPECT_TRUE(NormToBool(0.5f));
    // 0.49999997 is the float just below 0.5.
    EXPECT_FALSE(NormToBool(0.49999997f));
    EXPECT_TRUE(NormToBool(1.0f));
    EXPECT_FALSE(NormToBool(0.0f));
}

TEST(ParamQuantise, OffsetShiftsIndex) {
    // Twelve settings from offset −6 cover −6 to 5.
    EXPECT_EQ(NormToIndex(1.0f, 12, -6), 5);
    EXPECT_EQ(NormToIndex(0.0f, 12, -6), -6);
}

TEST(ParamQuantise, LerpAndInvLerpAreInverse) {
    // 20 + 0.25 × (100 − 20) = 40.
    EXPECT_FLOAT_EQ(Lerp(0.25f, 20.0f, 100.0f), 40.0f);
    EXPECT_FLOAT_EQ(InvLerp(40.0f, 20.0f, 100.0f), 0.25f);
    EXPECT_FLOAT_EQ(Lerp(2.0f, 0.0f, 1.0f), 2.0f);  // no clamping
}
