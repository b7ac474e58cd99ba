#include <gtest/gtest.h>

#include <algorithm>

#include "EngineTestSupport.h"
#include "engine/EngineParams.h"
#include "engine/HalvoDsp.h"

namespace {

using halvo::test::Skip;
using pelm::z4410::halvo::CHalvoDsp;
namespace z = pelm::z4410;

// Samples of the next rising run and the falling run after it, read from
// status value 0 one sample at a time.
struct Runs {
    long rising = 0;
    long falling = 0;
};

Runs NextCycle(CHalvoDsp& dsp)
{
    const auto step = [&dsp] {
        Skip(dsp, 1);
        return dsp.GetStatusValue(CHalvoDsp::kStatusMgRising) == 1;
    };
    // Find the start of a rising run.
    while (step()) {
    }
    Runs runs;
    runs.rising = 1;
    while (!step()) {
    }
    while (step())
        ++runs.rising;
    runs.falling = 1;
    while (!step())
        ++runs.falling;
    return runs;
}

TEST(ModGenEngine, RisingShareOfTheMeterEqualsTheShapePoint)
{
    // 19 Hz (frequency knob at 1): 38 whole cycles in 2 s.
    CHalvoDsp dsp(44100.0f, 1);
    dsp.SetParameter(0, z::kParamMgWaveform, 0.25f);
    dsp.SetParameter(0, z::kParamMgFrequency, 1.0f);
    float sums[4];
    dsp.TakeMeterSums(sums);
    Skip(dsp, 88200);
    const float count = dsp.TakeMeterSums(sums);
    ASSERT_EQ(count, 88200.0f);
    EXPECT_NEAR(sums[0] / count, 0.2505, 0.005);
}

TEST(ModGenEngine, OneHertzCycleAtTheSampleRate)
{
    // The rate curve is linear: 0.115 Hz + 18.885 Hz * v.
    const float oneHertz = (1.0f - 0.115f) / 18.885f;
    CHalvoDsp dsp(44100.0f, 1);
    dsp.SetParameter(0, z::kParamMgWaveform, 0.5f);
    dsp.SetParameter(0, z::kParamMgFrequency, oneHertz);
    const Runs runs = NextCycle(dsp);
    EXPECT_NEAR(runs.rising, 22050, 3);
    EXPECT_NEAR(runs.falling, 22050, 3);
    EXPECT_NEAR(runs.rising + runs.falling, 44100, 3);
}

TEST(ModGenEngine, TempoSyncRateAndItsRange)
{
    CHalvoDsp dsp(44100.0f, 1);
    dsp.SetParameter(0, z::kParamMgWaveform, 0.5f);
    dsp.SetParameter(0, z::kParamMgFrequency, 1.0f);
    dsp.SetMgSyncRate(1.0f / 500.0f);
    dsp.SetMgTempoSync(1);
    dsp.SetMgSyncRate(0.7f);  // ignored: above half a cycle per sample
    Runs runs = NextCycle(dsp);
    EXPECT_NEAR(runs.rising + runs.falling, 500, 1);
    dsp.SetMgTempoSync(0);
    runs = NextCycle(dsp);
    EXPECT_NEAR(runs.rising + runs.falling, 44100.0 / 19.0, 1);
}

TEST(ModGenEngine, OutputsReachEveryLaneInUseAndWaveformNowRestarts)
{
    CHalvoDsp dsp(44100.0f, 1);
    dsp.SetParameter(0, z::kParamPolyVoices, 7.0f / 32.0f);  // 8 voices: two blocks
    dsp.SetParameter(0, z::kParamMgFrequency, 0.5f);
    Skip(dsp, 777);
    for (int32_t b = 0; b < 2; ++b) {
        for (int32_t lane = 0; lane < 4; ++lane) {
            EXPECT_EQ(dsp.Block(b).mgTriOut[lane], dsp.ModGen().TriangleOut());
            EXPECT_EQ(dsp.Block(b).mgPwOut[lane], dsp.ModGen().PulseOut());
        }
    }
    dsp.ApplyMgWaveformNow();
    Skip(dsp, 1);
    EXPECT_NEAR(dsp.Block(0).mgTriOut[0], -0.16665f, 2e-3f);
    EXPECT_EQ(dsp.GetStatusValue(CHalvoDsp::kStatusMgRising), 1);
}

}  // namespace
