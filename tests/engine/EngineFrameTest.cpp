/*
 * Checks how VoiceEngine behaves across whole render calls: whether it is running, what it writes
 * while stopped, how its meter sums count frames, when queued events take effect, which calls are
 * ignored, and how the mute and start fades ramp. Each test builds its own engine at 44.1 kHz and
 * advances it with Skip or RenderEngine from the test support header. Events carry a sample offset
 * that counts from the next rendered sample, so several tests check state only after a known
 * number of frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/VoiceEngine.h"

namespace {

using halvo::test::RenderEngine;
using halvo::test::Skip;
using pelm::synth::halvo::VoiceEngine;

TEST(EngineFrame, ConstructedEngineRunsAndReportsItsVersion) {
    VoiceEngine dsp(44100.0f, 1);
    EXPECT_TRUE(dsp.Running());
    EXPECT_EQ(dsp.GetVersionCode(), 0x34303131);
    EXPECT_FALSE(dsp.GetStateFlag());
}

// After Stop, the replacing render overwrites both channels with zeros, while the adding render
// leaves the preset 0.25 and -0.25 untouched. Status indices -1 to 4, including those outside the
// four meter slots, all read 0. TakeMeterSums returns 0 and zeroes every slot it writes.
TEST(EngineFrame, StoppedEngineWritesZerosReplacingAndLeavesAddingBuffersAlone) {
    VoiceEngine dsp(44100.0f, 1);
    dsp.NoteOn(0, 60, 100);
    Skip(dsp, 512);
    dsp.Stop();
    EXPECT_FALSE(dsp.Running());

    std::vector<float> left(256, 0.25f), right(256, -0.25f);
    float* out[2] = {left.data(), right.data()};
    dsp.ProcessReplacing(nullptr, out, 256);
    for (size_t i = 0; i < left.size(); ++i) {
        ASSERT_EQ(left[i], 0.0f);
        ASSERT_EQ(right[i], 0.0f);
    }
    std::fill(left.begin(), left.end(), 0.25f);
    std::fill(right.begin(), right.end(), -0.25f);
    dsp.Process(nullptr, out, 256);
    for (size_t i = 0; i < left.size(); ++i) {
        ASSERT_EQ(left[i], 0.25f);
        ASSERT_EQ(right[i], -0.25f);
    }
    for (int32_t k = -1; k <= 4; ++k) EXPECT_EQ(dsp.GetStatusValue(k), 0) << k;
    float sums[4] = {1, 1, 1, 1};
    EXPECT_EQ(dsp.TakeMeterSums(sums), 0.0f);
    for (float s : sums) EXPECT_EQ(s, 0.0f);
}

// The first read clears whatever construction left behind. The 1000 rendered frames then come back
// as a count of 1000, and a second read returns 0, which shows that reading resets the sums.
TEST(EngineFrame, MeterSumsCountRenderedFramesAndResetOnRead) {
    VoiceEngine dsp(44100.0f, 1);
    float sums[4];
    dsp.TakeMeterSums(sums);
    Skip(dsp, 1000, 100);
    EXPECT_EQ(dsp.TakeMeterSums(sums), 1000.0f);
    EXPECT_EQ(dsp.TakeMeterSums(sums), 0.0f);
}

// A note at offset 100 in a 256-frame block is held for samples 100 to 255, so the key-held sum is
// 256 - 100 = 156 while the frame count is 256.
TEST(EngineFrame, KeyHeldStatusIsSummedPerSample) {
    VoiceEngine dsp(44100.0f, 1);
    float sums[4];
    dsp.NoteOn(100, 64, 100);
    dsp.TakeMeterSums(sums);
    Skip(dsp, 256);
    EXPECT_EQ(dsp.TakeMeterSums(sums), 256.0f);
    EXPECT_EQ(sums[VoiceEngine::kStatusKeyHeld], 156.0f);
    EXPECT_EQ(dsp.GetStatusValue(VoiceEngine::kStatusKeyHeld), 1);
    dsp.NoteOff(0, 64);
    Skip(dsp, 1);
    EXPECT_EQ(dsp.GetStatusValue(VoiceEngine::kStatusKeyHeld), 0);
}

// Calls with zero or negative frames consume no event. Offset 10 is then still due: it has not
// been applied after 5 + 5 frames and takes effect once the eleventh frame is rendered.
TEST(EngineFrame, ZeroFramesRenderNothingAndKeepEventsPending) {
    VoiceEngine dsp(44100.0f, 1);
    dsp.NoteOn(10, 60, 100);
    float* out[2] = {nullptr, nullptr};
    dsp.ProcessReplacing(nullptr, out, 0);
    dsp.Process(nullptr, out, -5);
    EXPECT_EQ(dsp.PendingEvents(), 1);
    Skip(dsp, 5);
    EXPECT_EQ(dsp.KeyCount(60), 0);
    Skip(dsp, 5);  // offset 10 is sample 5 of this block
    EXPECT_EQ(dsp.KeyCount(60), 0);
    Skip(dsp, 1);
    EXPECT_EQ(dsp.KeyCount(60), 1);
}

// A zero-frame call must leave no trace; the same note then yields identical output for 4096
// frames.
TEST(EngineFrame, ZeroFrameRenderLeavesOutputAsAFreshEngines) {
    VoiceEngine fresh(44100.0f, 1);
    VoiceEngine touched(44100.0f, 1);
    float* out[2] = {nullptr, nullptr};
    touched.ProcessReplacing(nullptr, out, 0);
    for (VoiceEngine* dsp : {&fresh, &touched}) dsp->NoteOn(3, 69, 100);
    const auto a = RenderEngine(fresh, 4096);
    const auto b = RenderEngine(touched, 4096);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

// The queue keeps draining while the engine is stopped, so the note due at offset 3 is applied
// within 8 frames and nothing stays pending.
TEST(EngineFrame, EventsDueWhileStoppedAreStillApplied) {
    VoiceEngine dsp(44100.0f, 1);
    dsp.Stop();
    dsp.NoteOn(3, 60, 100);
    Skip(dsp, 8);
    EXPECT_EQ(dsp.KeyCount(60), 1);
    EXPECT_EQ(dsp.PendingEvents(), 0);
}

// Extension index 2, a NaN value, notes 128 and 200, and parameter ids 69 and -1 are all rejected:
// nothing is queued and the HPF cutoff target does not move.
TEST(EngineFrame, OutOfRangeCallsChangeNothing) {
    VoiceEngine dsp(44100.0f, 1);
    dsp.SetExtModValue(2, 0.5f, 0);
    dsp.SetExtModValue(0, std::numeric_limits<float>::quiet_NaN(), 0);
    dsp.NoteOn(0, 128, 100);
    dsp.NoteOff(0, 200);
    EXPECT_EQ(dsp.PendingEvents(), 0);
    const float before = dsp.ControlBank().Target(pelm::synth::kBankHpfCutoff);
    dsp.SetParameter(0, 69, 1.0f);
    dsp.SetParameter(0, -1, 1.0f);
    EXPECT_EQ(dsp.ControlBank().Target(pelm::synth::kBankHpfCutoff), before);
}

// At 44.1 kHz, 20 ms is 882 samples. The level is still above zero after 881 samples and exactly 0
// after 883, and it stays there without stopping the engine. Unmuting reaches about 0.5 after 441
// samples, as a straight ramp over 882 samples would.
TEST(EngineFrame, MuteFadesTheOutputToExactZeroWithin20ms) {
    VoiceEngine dsp(44100.0f, 1);
    Skip(dsp, 2000);
    EXPECT_EQ(dsp.Fade().Level(), 1.0f);
    dsp.SetMute(1);
    Skip(dsp, 881);
    EXPECT_GT(dsp.Fade().Level(), 0.0f);
    Skip(dsp, 2);
    EXPECT_EQ(dsp.Fade().Level(), 0.0f);
    Skip(dsp, 1000);
    EXPECT_EQ(dsp.Fade().Level(), 0.0f);
    EXPECT_TRUE(dsp.Running());
    dsp.SetMute(0);
    Skip(dsp, 441);
    EXPECT_NEAR(dsp.Fade().Level(), 0.5f, 0.01f);
}

// Start resets the fade level to 0 and ramps up at the same rate as unmuting.
TEST(EngineFrame, StartFadesInFromSilence) {
    VoiceEngine dsp(44100.0f, 1);
    dsp.Stop();
    dsp.Start();
    EXPECT_EQ(dsp.Fade().Level(), 0.0f);
    Skip(dsp, 441);
    EXPECT_NEAR(dsp.Fade().Level(), 0.5f, 0.01f);
}

}  // namespace
