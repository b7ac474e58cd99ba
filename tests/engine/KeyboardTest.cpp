/*
 * Drives VoiceEngine with note, tuning and layout calls and reads per-lane state from its
 * VoiceBlocks to check voice allocation and keyboard handling. Lanes are packed four per block:
 * LaneBlock selects the block and each field is indexed by the lane's position within it. Note
 * events carry sample offsets, so most checks render at least one sample with Skip before reading
 * state. The checks cover envelope timing, unison detune and routing, layout marking, drift,
 * tuning, the mono trigger modes, portamento, voice stealing, reset, key counts, velocity clamping
 * and clearing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/EngineParams.h"
#include "engine/VoiceEngine.h"

namespace {

using halvo::test::Skip;
using pelm::synth::halvo::VoiceEngine;
namespace z = pelm::synth;

// Lane n lives in block n/4 at position n % 4. Example: lane 6 is block 1, position 2.
const z::VoiceBlock& LaneBlock(const VoiceEngine& dsp, int32_t lane) { return dsp.Block(lane / 4); }

// Poly mode with P voices and U unison copies.
void SetPoly(VoiceEngine& dsp, int32_t p, int32_t u) {
    dsp.SetParameter(0, z::kParamVoiceMode, 1.0f);
    dsp.SetParameter(0, z::kParamPolyVoices, static_cast<float>(p - 1) / 32.0f);
    dsp.SetParameter(0, z::kParamUnisonVoices, static_cast<float>(u - 1) / 16.0f);
}

// With the attack knob at 0, envelope 2 switches to decay at sample 175 at 44.1 kHz and at sample
// 190 at 48 kHz, within 1 sample, with its level at 1.08.
TEST(Keyboard, Envelope2AttackAtKnobZeroPeaksAtTheStatedSample) {
    struct Case {
        float rate;
        int32_t sample;
    };
    for (const Case c : {Case{44100.0f, 175}, Case{48000.0f, 190}}) {
        VoiceEngine dsp(c.rate, 1);
        dsp.NoteOn(0, 60, 100);
        int32_t n = 0;
        // The 1000-sample cap ends the loop if the envelope never reaches decay.
        while (LaneBlock(dsp, 0).eg2State[0] != z::kEnvDecay && n < 1000) {
            Skip(dsp, 1);
            ++n;
        }
        EXPECT_NEAR(n, c.sample, 1) << c.rate;
        EXPECT_NEAR(LaneBlock(dsp, 0).eg2Level[0], 1.08f, 1e-6f);
    }
}

TEST(Keyboard, DetuneAndSideOfEachUnisonCopy) {
    struct Case {
        int32_t copies;
        std::vector<int32_t> sides;
    };
    // Side per copy: 0 for a single or centre copy, otherwise alternating 1 and 2. Odd counts put
    // the 0 in the middle copy.
    const Case cases[] = {{1, {0}}, {2, {1, 2}}, {3, {1, 0, 2}}, {4, {1, 2, 1, 2}}, {5, {1, 2, 0, 1, 2}}};
    for (const Case& c : cases) {
        VoiceEngine dsp(44100.0f, 1);
        SetPoly(dsp, 32, c.copies);
        dsp.SetParameter(0, z::kParamUnisonDetune, 1.0f);
        const z::VoiceLayout& l = dsp.Layout();
        ASSERT_EQ(l.unison, c.copies);
        for (int32_t u = 0; u < c.copies; ++u) {
            // At full detune the copies run linearly from +1 down to −1. Example with 3 copies: 1,
            // 0, −1.
            const float expected = c.copies == 1 ? 0.0f : 1.0f - 2.0f * u / (c.copies - 1);
            for (int32_t s = 0; s < l.noteSlots; ++s) {
                // Lanes are laid out copy by copy: all note slots of copy 0, then all of copy 1,
                // and so on.
                const int32_t lane = u * l.noteSlots + s;
                EXPECT_EQ(LaneBlock(dsp, lane).laneRoute[lane % 4], c.sides[u]) << c.copies << " copy " << u;
                EXPECT_NEAR(LaneBlock(dsp, lane).unisonDetune[lane % 4], expected, 1e-6f) << c.copies << " copy " << u;
            }
        }
    }
}

TEST(Keyboard, MonoDetuneSpreadsAcrossAllLanes) {
    VoiceEngine dsp(44100.0f, 1);
    dsp.SetParameter(0, z::kParamPolyVoices, 4.0f / 32.0f);  // P = 5, Mono
    dsp.SetParameter(0, z::kParamUnisonDetune, 0.5f);       // d = 0.25
    ASSERT_EQ(dsp.Layout().totalLanes, 5);
    const float expected[5] = {0.25f, 0.125f, 0.0f, -0.125f, -0.25f};
    const int32_t sides[5] = {1, 2, 0, 1, 2};
    for (int32_t lane = 0; lane < 5; ++lane) {
        EXPECT_NEAR(LaneBlock(dsp, lane).unisonDetune[lane % 4], expected[lane], 1e-6f);
        EXPECT_EQ(LaneBlock(dsp, lane).laneRoute[lane % 4], sides[lane]);
    }
}

TEST(Keyboard, LayoutMarksTheDroneLanes) {
    VoiceEngine dsp(44100.0f, 1);
    SetPoly(dsp, 8, 3);  // N 2, T 6
    for (int32_t lane = 0; lane < 8; ++lane)
        EXPECT_EQ(LaneBlock(dsp, lane).velocity[lane % 4], lane % 2 == 0 && lane < 6 ? 1 : 0) << lane;
    dsp.SetParameter(0, z::kParamVoiceMode, 0.0f);
    for (int32_t lane = 0; lane < 8; ++lane) EXPECT_EQ(LaneBlock(dsp, lane).velocity[lane % 4], lane < 6 ? 1 : 0);
    // Before any note every lane must be idle with its trigger released, and both oscillator
    // phases must lie in [0, 1).
    for (int32_t lane = 0; lane < 8; ++lane) {
        const auto& b = LaneBlock(dsp, lane);
        EXPECT_EQ(b.eg2State[lane % 4], z::kEnvIdle);
        EXPECT_EQ(b.kbdTrig[lane % 4], z::kKbdTriggerReleased);
        EXPECT_EQ(b.espTrigOut[lane % 4], z::kEspTriggerIdle);
        EXPECT_GE(b.vco1Phase[lane % 4], 0.0f);
        EXPECT_LT(b.vco1Phase[lane % 4], 1.0f);
        EXPECT_GE(b.vco2Phase[lane % 4], 0.0f);
        EXPECT_LT(b.vco2Phase[lane % 4], 1.0f);
    }
}

TEST(Keyboard, DriftPoolStaysWithinHalfASemitone) {
    VoiceEngine dsp(44100.0f, 1);
    SetPoly(dsp, 32, 1);
    dsp.SetParameter(0, z::kParamAnalog, 1.0f);
    // Holds 32 distinct notes so that all 32 lanes receive a drift value.
    for (int32_t n = 0; n < 32; ++n) dsp.NoteOn(0, 40 + n, 100);
    Skip(dsp, 1);
    float spread = 0.0f;
    for (int32_t lane = 0; lane < 32; ++lane) {
        const float d = LaneBlock(dsp, lane).drift[lane % 4];
        EXPECT_GE(d, -0.5f);
        EXPECT_LT(d, 0.5f);
        spread = std::max(spread, std::abs(d));
    }
    // At least one lane must drift by more than 0.1, so the pool is not all zero.
    EXPECT_GT(spread, 0.1f);
}

TEST(Keyboard, MasterTuneAndScaleOffsets) {
    VoiceEngine dsp(44100.0f, 1);
    // Entry 37 of the tuning table serves as a probe for master tune.
    const float before = dsp.Rates().tuning[37];
    dsp.SetTuning(0, 1.0f);
    // A master-tune value of 1.0 scales the table by 460/440. Setting 0.5 must restore the
    // original value exactly.
    EXPECT_NEAR(dsp.Rates().tuning[37] / before, 460.0f / 440.0f, 1e-6f);
    dsp.SetTuning(0, 0.5f);
    EXPECT_FLOAT_EQ(dsp.Rates().tuning[37], before);

    // Scale offsets reach a lane at its next note start; 0.5 is exactly 0.
    dsp.NoteOn(0, 60, 100);
    Skip(dsp, 1);
    // A scale offset of 0.5 must give exactly 0, not a near-zero value.
    EXPECT_EQ(LaneBlock(dsp, 0).scaleOffset[0], 0.0f);
    dsp.SetTuning(2, 1.0f);  // class C
    // Setting an offset does not change a lane that is already playing.
    EXPECT_EQ(LaneBlock(dsp, 0).scaleOffset[0], 0.0f);
    dsp.NoteOff(0, 60);
    // This note starts at offset 10, so the Skip of 16 runs past it before lane 0's new scale
    // offset (0.99 for a value of 1.0) is read.
    dsp.NoteOn(10, 72, 100);
    Skip(dsp, 16);
    EXPECT_NEAR(LaneBlock(dsp, 0).scaleOffset[0], 0.99f, 1e-6f);
    // Indexes 1 and 14 are not tuning indexes, and setting them must leave master tune unchanged.
    dsp.SetTuning(1, 0.0f);   // not a tuning index
    dsp.SetTuning(14, 0.0f);
    EXPECT_FLOAT_EQ(dsp.Rates().tuning[37], before);
}

// In Mono single-trigger mode a second key moves the pitch without restarting envelope 2.
// Releasing it returns the pitch to the held note 60 with kbdTrig at 0 and the envelope still in
// decay. Only releasing the last key sets the trigger to released.
TEST(Keyboard, MonoSingleReturnsToTheHeldNoteWithoutRestartingTheEnvelopes) {
    VoiceEngine dsp(44100.0f, 1);
    dsp.NoteOn(0, 60, 100);
    Skip(dsp, 2000);
    dsp.NoteOn(0, 64, 100);
    Skip(dsp, 2000);
    EXPECT_EQ(LaneBlock(dsp, 0).keyPitch[0], dsp.Curves().kbdCv[64]);
    EXPECT_EQ(LaneBlock(dsp, 0).eg2State[0], z::kEnvDecay);
    dsp.NoteOff(0, 64);
    Skip(dsp, 1);
    EXPECT_EQ(LaneBlock(dsp, 0).keyPitch[0], dsp.Curves().kbdCv[60]);
    EXPECT_EQ(LaneBlock(dsp, 0).kbdTrig[0], 0.0f);
    EXPECT_EQ(LaneBlock(dsp, 0).eg2State[0], z::kEnvDecay);
    dsp.NoteOff(0, 60);
    Skip(dsp, 1);
    EXPECT_EQ(LaneBlock(dsp, 0).kbdTrig[0], z::kKbdTriggerReleased);
}

// Trigger mode 1 restarts the envelopes. Returning from 64 to the held 60 puts each of the three
// lanes in pending restart with note 60 queued, and after 1000 samples every lane has taken 60's
// pitch and left that state.
TEST(Keyboard, MonoMultiRestartsTheEnvelopesOnEveryLane) {
    VoiceEngine dsp(44100.0f, 1);
    dsp.SetParameter(0, z::kParamTriggerMode, 1.0f);
    dsp.SetParameter(0, z::kParamPolyVoices, 2.0f / 32.0f);  // three lanes, all playing the note
    dsp.NoteOn(0, 60, 100);
    dsp.NoteOn(2000, 64, 100);
    Skip(dsp, 4000);
    dsp.NoteOff(0, 64);
    Skip(dsp, 1);
    for (int32_t lane = 0; lane < 3; ++lane) {
        EXPECT_EQ(LaneBlock(dsp, lane).eg2State[lane], z::kEnvPendingRestart) << lane;
        EXPECT_EQ(LaneBlock(dsp, lane).pendingNote[lane], 60) << lane;
    }
    Skip(dsp, 1000);
    for (int32_t lane = 0; lane < 3; ++lane) {
        EXPECT_EQ(LaneBlock(dsp, lane).keyPitch[lane], dsp.Curves().kbdCv[60]);
        EXPECT_NE(LaneBlock(dsp, lane).eg2State[lane], z::kEnvPendingRestart);
    }
    dsp.NoteOff(0, 60);
    Skip(dsp, 1);
    for (int32_t lane = 0; lane < 3; ++lane) EXPECT_EQ(LaneBlock(dsp, lane).kbdTrig[lane], z::kKbdTriggerReleased);
}

TEST(Keyboard, PortamentoStartsFromTheNotePlayedAtLeast50msEarlier) {
    VoiceEngine dsp(44100.0f, 1);
    SetPoly(dsp, 4, 1);
    // Portamento glides from the last note that is at least 50 ms old, not from the note played
    // most recently.
    dsp.SetParameter(0, z::kParamPortamentoTime, 1.0f);  // slow: the glide barely moves in a few samples
    dsp.NoteOn(0, 48, 100);
    // After 4410 samples (100 ms), note 48 qualifies as that earlier note.
    Skip(dsp, 4410);    // 100 ms: 48 is now the delayed last note
    const float cv48 = dsp.Curves().kbdCv[48];
    dsp.NoteOn(0, 72, 100);
    Skip(dsp, 1);
    EXPECT_NEAR(LaneBlock(dsp, 1).glidePitch[1], cv48, 0.001f * cv48);
    // Only 440 samples (10 ms) pass before the next note, so 72 is too young, and note 84's glide
    // on lane 2 must start from 48.
    Skip(dsp, 440);     // 10 ms later, within the delay
    dsp.NoteOn(0, 84, 100);
    Skip(dsp, 1);
    EXPECT_NEAR(LaneBlock(dsp, 2).glidePitch[2], cv48, 0.001f * cv48);  // 72 is too recent
    Skip(dsp, 5 * 44100);
    // Five seconds is long enough for even the slowest glide to reach note 84's pitch.
    EXPECT_NEAR(LaneBlock(dsp, 2).glidePitch[2], dsp.Curves().kbdCv[84], 0.01f);
}

// With a single voice, a new note steals the lane. The lane waits in pending restart, keeping the
// old pitch while its level falls, and takes note 67 only after the level is at or below 0.01.
TEST(Keyboard, StolenLaneDampsBeforeItsNewAttack) {
    VoiceEngine dsp(44100.0f, 1);
    SetPoly(dsp, 1, 1);
    dsp.NoteOn(0, 60, 100);
    Skip(dsp, 3000);
    dsp.NoteOn(0, 67, 100);
    Skip(dsp, 1);
    ASSERT_EQ(LaneBlock(dsp, 0).eg2State[0], z::kEnvPendingRestart);
    float before = 1.0f;
    int32_t n = 0;
    // The 5000-sample cap ends the loop if the lane never leaves pending restart.
    while (LaneBlock(dsp, 0).eg2State[0] == z::kEnvPendingRestart && n < 5000) {
        before = LaneBlock(dsp, 0).eg2Level[0];
        EXPECT_EQ(LaneBlock(dsp, 0).keyPitch[0], dsp.Curves().kbdCv[60]);
        Skip(dsp, 1);
        ++n;
    }
    EXPECT_LE(before, 0.01f);
    EXPECT_EQ(LaneBlock(dsp, 0).keyPitch[0], dsp.Curves().kbdCv[67]);
    EXPECT_EQ(LaneBlock(dsp, 0).note[0], 67);
}

TEST(Keyboard, ReallocationFadesSoundingLanesQuicklyAndLeavesNoneStuck) {
    VoiceEngine dsp(44100.0f, 1);
    SetPoly(dsp, 4, 1);
    // Sets a long release so that a quick fade must come from the forced release, not from the
    // user's release time.
    dsp.SetParameter(0, z::kParamEg2Release, 1.0f);  // long user release
    dsp.NoteOn(0, 60, 100);
    dsp.NoteOn(0, 64, 100);
    Skip(dsp, 2000);
    dsp.ResetVoices(0);
    Skip(dsp, 1);
    // ResetVoices puts each sounding lane into forced release, and 1000 samples later all four
    // lanes must be idle.
    EXPECT_EQ(LaneBlock(dsp, 0).eg2State[0], z::kEnvForcedRelease);
    EXPECT_EQ(LaneBlock(dsp, 1).eg2State[1], z::kEnvForcedRelease);
    Skip(dsp, 1000);
    for (int32_t lane = 0; lane < 4; ++lane) EXPECT_EQ(LaneBlock(dsp, lane).eg2State[lane], z::kEnvIdle) << lane;
    // The records are free again and a held key's note-off finds nothing to end.
    EXPECT_EQ(dsp.Voices().ActiveHead(), z::VoiceAllocator::kNone);
    dsp.NoteOff(0, 60);
    Skip(dsp, 1);
    EXPECT_EQ(LaneBlock(dsp, 0).eg2State[0], z::kEnvIdle);
}

TEST(Keyboard, KeyHeldStatusFollowsTheKeysAndAllNotesOffClearsIt) {
    VoiceEngine dsp(44100.0f, 1);
    SetPoly(dsp, 4, 1);
    dsp.NoteOn(0, 60, 100);
    // A repeated note-on for the same key raises its count to 2, and the key stays held until two
    // note-offs arrive.
    dsp.NoteOn(0, 60, 100);
    dsp.NoteOn(0, 62, 100);
    Skip(dsp, 1);
    EXPECT_EQ(dsp.GetStatusValue(1), 1);
    EXPECT_EQ(dsp.KeyCount(60), 2);
    dsp.NoteOff(0, 60);
    dsp.NoteOff(0, 62);
    Skip(dsp, 1);
    EXPECT_EQ(dsp.GetStatusValue(1), 1);
    dsp.NoteOff(0, 60);
    Skip(dsp, 1);
    EXPECT_EQ(dsp.GetStatusValue(1), 0);
    // An extra note-off leaves the count at 0.
    dsp.NoteOff(0, 60);  // never started: nothing changes
    Skip(dsp, 1);
    EXPECT_EQ(dsp.KeyCount(60), 0);

    dsp.NoteOn(0, 70, 100);
    // AllNotesOff takes effect at offset 5, inside the 16 samples rendered next, and clears the
    // held status and lane 0's trigger.
    dsp.AllNotesOff(5);
    Skip(dsp, 16);
    EXPECT_EQ(dsp.GetStatusValue(1), 0);
    EXPECT_EQ(LaneBlock(dsp, 0).kbdTrig[0], z::kKbdTriggerReleased);
}

TEST(Keyboard, VelocitiesAboveTheMidiRangeCountAs127) {
    VoiceEngine dsp(44100.0f, 1);
    // A velocity of 1000 is stored as 127.
    dsp.NoteOn(0, 60, 1000);
    Skip(dsp, 1);
    EXPECT_EQ(LaneBlock(dsp, 0).velocity[0], 127);
}

TEST(Keyboard, ClearVoicesSilencesAtOnceAndEmptiesTheQueue) {
    VoiceEngine dsp(44100.0f, 1);
    SetPoly(dsp, 4, 1);
    dsp.NoteOn(0, 60, 100);
    Skip(dsp, 100);
    dsp.NoteOn(500, 62, 100);
    // ClearVoices drops the note-on still queued at offset 500 and silences every lane at once,
    // with no samples rendered.
    dsp.ClearVoices();
    EXPECT_EQ(dsp.PendingEvents(), 0);
    for (int32_t lane = 0; lane < 4; ++lane) {
        EXPECT_EQ(LaneBlock(dsp, lane).eg2State[lane], z::kEnvIdle);
        EXPECT_EQ(LaneBlock(dsp, lane).eg2Level[lane], 0.0f);
    }
    EXPECT_EQ(dsp.GetStatusValue(1), 0);
}

}  // namespace
