/*
 * Checks the four-lane sample-and-hold step: with no clock it follows the input exponentially, a
 * signal clock lets each lane track or hold by its own value, and a switch holds all lanes while
 * pressed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/SampleHold.h"

namespace pelm::synth {
namespace {

// Tracking coefficient at 44.1 kHz: 1 - 1/(0.00011 fs).
const float kTrack = 1.0f - 1.0f / (0.00011f * 44100.0f);

TEST(SampleHoldTest, TracksWithinAFewSamplesWithoutAClock)
{
    float out[4] = {0, 0, 0, 0};
    const float in[4] = {0.3f, -0.2f, 0.1f, 0.0f};
    int samples = 0;
    // The cap of 1000 stops the loop if out never tracks; the gap 0.3·kTrack^n (kTrack ≈ 0.794)
    // first falls below 0.003 at n ≈ 20.
    while (std::fabs(out[0] - in[0]) > 0.003f && samples < 1000) {
        SampleHold::Step(out, in, SampleHoldClock::None, nullptr, false, kTrack);
        ++samples;
    }
    // A time constant of 0.11 ms: 1 % after about 22 samples.
    EXPECT_NEAR(samples, 21, 2);
    EXPECT_NEAR(out[1], in[1], 0.003f);
}

TEST(SampleHoldTest, ClockDecidesPerLane)
{
    // Lanes 0 and 2 at or above the threshold track, lanes 1 and 3 hold.
    const float clock[4] = {0.087f, 0.0869f, 0.5f, -0.3f};
    float out[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    const float in[4] = {-0.1f, -0.1f, -0.1f, -0.1f};
    for (int i = 0; i < 200; ++i)
        SampleHold::Step(out, in, SampleHoldClock::Signal, clock, false, kTrack);
    EXPECT_NEAR(out[0], -0.1f, 1e-5f);
    // Held lanes are compared exactly: holding must leave the start value's bits untouched over
    // all 200 steps.
    EXPECT_EQ(out[1], 0.5f);
    EXPECT_NEAR(out[2], -0.1f, 1e-5f);
    EXPECT_EQ(out[3], 0.5f);
}

TEST(SampleHoldTest, SwitchHoldsWhilePressed)
{
    float out[4] = {0.2f, 0.2f, 0.2f, 0.2f};
    const float in[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    SampleHold::Step(out, in, SampleHoldClock::Switch, nullptr, true, kTrack);
    EXPECT_EQ(out[0], 0.2f);
    SampleHold::Step(out, in, SampleHoldClock::Switch, nullptr, false, kTrack);
    EXPECT_NEAR(out[0], 0.2f * kTrack, 1e-7f);
}

}  // namespace
}  // namespace pelm::synth
