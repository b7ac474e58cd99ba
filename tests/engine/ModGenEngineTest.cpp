#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/EngineParams.h"
#include "engine/VoiceEngine.h"
#include "engine/JackIds.h"
#include "support/AudioMeasure.h"

namespace {

using halvo::test::Skip;
using pelm::synth::halvo::VoiceEngine;
namespace z = pelm::synth;

// Samples of the next rising run and the falling run after it, read from
// status value 0 one sample at a time.
struct Runs {
    long rising = 0;
    long falling = 0;
};

Runs NextCycle(VoiceEngine& dsp)
{
    const auto step = [&dsp] {
        Skip(dsp, 1);
        return dsp.GetStatusValue(VoiceEngine::kStatusMgRising) == 1;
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
    VoiceEngine dsp(44100.0f, 1);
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
    VoiceEngine dsp(44100.0f, 1);
    dsp.SetParameter(0, z::kParamMgWaveform, 0.5f);
    dsp.SetParameter(0, z::kParamMgFrequency, oneHertz);
    const Runs runs = NextCycle(dsp);
    EXPECT_NEAR(runs.rising, 22050, 3);
    EXPECT_NEAR(runs.falling, 22050, 3);
    EXPECT_NEAR(runs.rising + runs.falling, 44100, 3);
}

TEST(ModGenEngine, TempoSyncRateAndItsRange)
{
    VoiceEngine dsp(44100.0f, 1);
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
    VoiceEngine dsp(44100.0f, 1);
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
    EXPECT_EQ(dsp.GetStatusValue(VoiceEngine::kStatusMgRising), 1);
}

}  // namespace

namespace {

// Frequency of each 10 ms window of a rendered note.
std::vector<double> FrequencyTrack(const std::vector<float>& x, double fs)
{
    std::vector<double> track;
    const size_t window = 441;
    for (size_t begin = 0; begin + window <= x.size(); begin += window)
        track.push_back(halvo::test::ZeroCrossingFrequency(x, fs, begin, begin + window));
    return track;
}

// VCO 1 triangle at 8', filters open, the generator at 5 Hz on the pitch.
void VibratoPatch(VoiceEngine& dsp)
{
    dsp.SetParameter(0, z::kParamVco1Scale, 0.5f);
    dsp.SetParameter(0, z::kParamVco2Level, 0.0f);
    dsp.SetParameter(0, z::kParamLpfCutoff, 1.0f);
    dsp.SetParameter(0, z::kParamMgFrequency, (5.0f - 0.115f) / 18.885f);
    dsp.SetParameter(0, z::kParamPitchMgDepth, 0.08f);
    Skip(dsp, 8000);
}

TEST(ModGenEngine, GeneratorOnThePitchGivesVibratoAtItsRate)
{
    VoiceEngine dsp(44100.0f, 1);
    VibratoPatch(dsp);
    dsp.NoteOn(0, 69, 100);
    Skip(dsp, 4410);
    const auto track = FrequencyTrack(halvo::test::RenderEngine(dsp, 88200).left, 44100.0);
    double mean = 0.0;
    for (double f : track)
        mean += f;
    mean /= static_cast<double>(track.size());
    // Crossings of the mean: two per vibrato cycle.
    int crossings = 0;
    for (size_t i = 1; i < track.size(); ++i)
        crossings += (track[i - 1] < mean) != (track[i] < mean) ? 1 : 0;
    EXPECT_NEAR(crossings / 2.0 / 2.0, 5.0, 0.3);
    const auto [lo, hi] = std::minmax_element(track.begin(), track.end());
    EXPECT_LT(halvo::test::Cents(*lo, 440.0), -40.0);
    EXPECT_GT(halvo::test::Cents(*hi, 440.0), 40.0);
}

TEST(ModGenEngine, PulseCableIntoTotalTurnsTheVibratoIntoATrill)
{
    // The pulse (0 or 0.3333) replaces the triangle (±0.16665): the pitch
    // jumps between the key's pitch and a step above it.
    VoiceEngine dsp(44100.0f, 1);
    VibratoPatch(dsp);
    dsp.ConnectJacks(0, z::kJackMgPwOut, z::kJackTotalIn, 1);
    dsp.NoteOn(0, 69, 100);
    Skip(dsp, 4410);
    const auto track = FrequencyTrack(halvo::test::RenderEngine(dsp, 88200).left, 44100.0);
    const auto [lo, hi] = std::minmax_element(track.begin(), track.end());
    EXPECT_NEAR(halvo::test::Cents(*lo, 440.0), 0.0, 5.0);
    EXPECT_GT(halvo::test::Cents(*hi, 440.0), 80.0);
    // Most windows sit at one of the two pitches.
    int atEnds = 0;
    for (double f : track)
        atEnds += (std::fabs(halvo::test::Cents(f, *lo)) < 5.0 || std::fabs(halvo::test::Cents(f, *hi)) < 5.0) ? 1 : 0;
    EXPECT_GT(atEnds, static_cast<int>(track.size() * 8 / 10));
}

}  // namespace
