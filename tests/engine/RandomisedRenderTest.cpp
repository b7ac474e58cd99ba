// Rendering under a seeded storm of notes, parameter changes, cables and
// tempo changes: the output stays finite and within ±1, and the engine falls
// silent once every note is released and the cables are gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "engine/EngineParams.h"
#include "engine/VoiceEngine.h"
#include "engine/JackIds.h"

namespace {

namespace z = pelm::synth;
using z::halvo::VoiceEngine;

// Frames per render call; every event offset is drawn within it.
constexpr int32_t kBlock = 256;

class RandomisedRender : public ::testing::TestWithParam<float> {};

TEST_P(RandomisedRender, OutputStaysFiniteAndBoundedAndEndsSilent) {
    const float rate = GetParam();
    // Seeding from the rate gives each rate its own sequence, repeatable from run to run.
    std::mt19937 random(static_cast<uint32_t>(rate));
    const auto chance = [&](double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(random) < p; };
    const auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
    const auto unit = [&] { return std::uniform_real_distribution<float>(0.0f, 1.0f)(random); };

    VoiceEngine dsp(rate, 1);
    dsp.SetParameter(0, z::kParamVoiceMode, 1.0f);
    // Any voice count the parameter allows.
    dsp.SetParameter(0, z::kParamPolyVoices, unit());
    // These are the notes still down, so NoteOff picks from them; the set holds each note once
    // even when it is struck twice.
    std::set<uint32_t> held;
    float peak = 0.0f;
    std::vector<float> left(kBlock), right(kBlock);
    float* out[2] = {left.data(), right.data()};
    // An ASSERT inside a lambda only leaves the lambda, hence the HasFatalFailure check after each
    // call.
    const auto render = [&](int32_t block) {
        dsp.ProcessReplacing(nullptr, out, kBlock);
        for (int32_t i = 0; i < kBlock; ++i) {
            ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i])) << "block " << block << " sample " << i;
            ASSERT_LE(std::fabs(left[i]), 1.0f) << "block " << block;
            ASSERT_LE(std::fabs(right[i]), 1.0f) << "block " << block;
            peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
        }
    };

    // Thirty seconds of audio in whole blocks: at 8000 Hz, 240000 / 256 = 937 blocks.
    const int32_t blocks = static_cast<int32_t>(30.0f * rate) / kBlock;
    for (int32_t k = 0; k < blocks; ++k) {
        if (chance(0.3)) {
            const auto note = static_cast<uint32_t>(pick(0, 127));
            // Velocity runs from 1 to 127 and is never 0.
            dsp.NoteOn(pick(0, kBlock - 1), note, static_cast<uint32_t>(pick(1, 127)));
            held.insert(note);
        }
        if (!held.empty() && chance(0.25)) {
            auto it = held.begin();
            std::advance(it, pick(0, static_cast<int32_t>(held.size()) - 1));
            dsp.NoteOff(pick(0, kBlock - 1), *it);
            held.erase(it);
        }
        if (chance(0.1)) dsp.SetParameter(0, pick(0, z::kEngineParamCount - 1), unit());
        // A cable from a random output to a random input, either plugged or pulled.
        if (chance(0.05))
            dsp.ConnectJacks(0, pick(z::kFirstOutputJack, z::kLastOutputJack),
                             pick(z::kFirstInputJack, z::kLastInputJack), pick(0, 1));
        if (chance(0.02)) {
            dsp.SetMgTempoSync(pick(0, 1));
            // 40 to 300 beats per minute, divided by 60 and then by the rate, gives beats per
            // sample.
            dsp.SetMgSyncRate(std::uniform_real_distribution<float>(40.0f, 300.0f)(random) / 60.0f / rate);
        }
        // Pitch bend spans the 14-bit range 0 to 16383.
        if (chance(0.05)) dsp.PushPitchBend(pick(0, kBlock - 1), static_cast<uint32_t>(pick(0, 16383)));
        if (chance(0.02)) dsp.SetExtModSource(pick(0, 1), pick(0, 14));
        if (chance(0.05)) dsp.SetExtModValue(static_cast<uint32_t>(pick(0, 1)), unit(), pick(0, kBlock - 1));
        if (chance(0.005)) dsp.SetTuning(pick(0, 13), unit());
        if (chance(0.002)) dsp.ResetVoices(pick(0, kBlock - 1));
        render(k);
        if (HasFatalFailure()) return;
    }

    // A silent engine would pass every bound, so some sound is required.
    EXPECT_GT(peak, 0.05f) << "the storm must make sound";

    // Release everything with short envelopes and pull every cable (a cable
    // into the initial gain would keep a drone going).
    for (const uint32_t note : held) dsp.NoteOff(0, note);
    // AllNotesOff follows the tracked releases to end any note still sounding.
    dsp.AllNotesOff(0);
    dsp.ResetPatch();
    dsp.SetParameter(0, z::kParamEg2Hold, 0.0f);
    dsp.SetParameter(0, z::kParamEg2Release, 0.0f);
    dsp.SetParameter(0, z::kParamEg1Release, 0.0f);
    // About one second of blocks lets the releases finish: 44100 / 256 = 172 blocks.
    const int32_t tail = static_cast<int32_t>(rate) / kBlock;
    for (int32_t k = 0; k < tail; ++k) render(blocks + k);
    // Then eight more blocks must be exactly zero on both channels.
    for (int32_t k = 0; k < 8; ++k) {
        render(blocks + tail + k);
        for (int32_t i = 0; i < kBlock; ++i) {
            ASSERT_EQ(left[i], 0.0f) << "sample " << i << " of tail block " << k;
            ASSERT_EQ(right[i], 0.0f) << "sample " << i << " of tail block " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SampleRates, RandomisedRender,
                         ::testing::Values(8000.0f, 11025.0f, 22050.0f, 44100.0f, 192000.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             // Names such as 44100Hz.
                             return std::to_string(static_cast<int32_t>(info.param)) + "Hz";
                         });

#if defined(__SSE__)
// The render call flushes denormals for its own duration only: the caller's
// control word comes back as it was, with or without flushing.
TEST(RenderEntry, RestoresTheCallersFloatingPointControlWord) {
    // The six low bits are status flags the render may set, so they are masked out of the
    // comparison.
    constexpr unsigned kStatusFlags = 0x3f;
    constexpr unsigned kFlushBits = 0x8040;  // FTZ and DAZ
    VoiceEngine dsp(44100.0f, 1);
    dsp.NoteOn(0, 60, 100);
    std::vector<float> left(kBlock), right(kBlock);
    float* out[2] = {left.data(), right.data()};
    const unsigned saved = _mm_getcsr();
    // The caller first runs without flushing, then with both bits set.
    for (const unsigned caller : {saved & ~kFlushBits, saved | kFlushBits}) {
        _mm_setcsr(caller);
        dsp.ProcessReplacing(nullptr, out, kBlock);
        // Both entry points must restore the word.
        dsp.Process(nullptr, out, kBlock);
        const unsigned after = _mm_getcsr();
        // The word is restored before the check, so the rest of the test runs under the original
        // setting.
        _mm_setcsr(saved);
        EXPECT_EQ(after & ~kStatusFlags, caller & ~kStatusFlags);
    }
}
#endif

}  // namespace
