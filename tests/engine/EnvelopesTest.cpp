/*
 * Exercises the two per-lane envelope generators of a four-lane VoiceBlock. Each simulated sample
 * calls the gate phase first, which turns per-lane trigger values into state changes (0 for a held
 * key, kKbdTriggerReleased for a released one), and then the level phase, which moves levels and
 * outputs. The tests keep that order on every sample. Blocks start with both envelopes idle on
 * every lane, and the sample counts checked below follow from the coefficients chosen in Eg2() and
 * in the envelope 1 test.
 */
#include "engine/Envelopes.h"

#include <gtest/gtest.h>

#include <array>

namespace {

namespace z = pelm::synth;
using z::VoiceBlock;

// Trigger value 0 on every lane reads as a held key.
constexpr std::array<float, 4> kDown = {0.0f, 0.0f, 0.0f, 0.0f};
// Every lane released. The test helpers pass lane counts, so only the first lanes of these arrays
// may be read.
constexpr std::array<float, 4> kUp = {z::kKbdTriggerReleased, z::kKbdTriggerReleased, z::kKbdTriggerReleased,
                                      z::kKbdTriggerReleased};

// Starts from a value-initialised block and marks both envelopes idle on all four lanes. laneMask
// is not set here, so the gate phase has to mark lanes in use when a key goes down.
VoiceBlock IdleBlock() {
    VoiceBlock b{};
    for (int32_t p = 0; p < 4; ++p) {
        b.eg1State[p] = z::kEnvIdle;
        b.eg2State[p] = z::kEnvIdle;
    }
    return b;
}

// Per-sample coefficients for envelope 2. A hold of 0.05 drives the hold integrator that the
// retrigger and release tests count (1 − 0.95^n). A fast value of 0.02 is the 2 % per sample damp
// used by forced release.
z::Eg2Coefficients Eg2() {
    z::Eg2Coefficients c;
    c.hold = 0.05f;
    c.attack = 0.01f;
    c.decay = 0.01f;
    c.release = 0.01f;
    c.fast = 0.02f;
    c.sustain = 0.5f;
    return c;
}

// One sample of envelope 2 on lane 0 only.
int32_t Step2(VoiceBlock& b, const std::array<float, 4>& trigger, const z::Eg2Coefficients& c, int32_t* restarts = nullptr) {
    // A lane count of 1 makes the gate phase look at lane 0 only.
    z::Eg2GatePhase(b, 1, trigger.data(), c.hold);
    // The level phase reports each restart through this callback with a lane index. A counter is
    // bumped only when the caller passed one.
    z::Eg2LevelPhase(b, c, [&](int32_t) {
        if (restarts) ++*restarts;
    });
    // Lane 0's state after both phases, so callers can loop until a state change.
    return b.eg2State[0];
}

TEST(Envelope2, AttackStopsAtItsPeakThenDecaysToSustain) {
    VoiceBlock b = IdleBlock();
    const auto c = Eg2();
    int32_t samples = 0;
    while (Step2(b, kDown, c) == z::kEnvAttack && samples < 10000) ++samples;
    EXPECT_NEAR(b.eg2Level[0], z::kEg2Peak, 1e-6f);
    EXPECT_NEAR(b.eg2AmpOut[0], 0.3888f, 1e-6f);
    // While the key stays down, the envelope remains in the decay state once it reaches sustain;
    // no separate sustain state is expected.
    for (int32_t i = 0; i < 3000; ++i) Step2(b, kDown, c);
    EXPECT_EQ(b.eg2State[0], z::kEnvDecay);
    EXPECT_NEAR(b.eg2Level[0], 0.5f, 1e-3f);
    EXPECT_NEAR(b.eg2CutoffOut[0], 0.0f, 1e-3f);
}

// With sustain at 0, the held decay falls towards 0, and the release then starts from that low
// level.
TEST(Envelope2, SustainZeroDecaysWhileHeldAndReleasesFromThere) {
    VoiceBlock b = IdleBlock();
    auto c = Eg2();
    c.sustain = 0.0f;
    for (int32_t i = 0; i < 2000; ++i) Step2(b, kDown, c);
    EXPECT_EQ(b.eg2State[0], z::kEnvDecay);
    EXPECT_LT(b.eg2Level[0], 0.01f);
    int32_t samples = 0;
    while (Step2(b, kUp, c) != z::kEnvIdle && samples < 10000) ++samples;
    EXPECT_EQ(b.eg2Level[0], 0.0f);
    // Reaching idle clears lane 0's bit in laneMask, which the gate phase set when the key went
    // down.
    EXPECT_EQ(b.laneMask & 1u, 0u);
}

TEST(Envelope2, RetriggerWithinTheHoldRestartsTheAttackWithoutRelease) {
    VoiceBlock b = IdleBlock();
    const auto c = Eg2();
    for (int32_t i = 0; i < 2000; ++i) Step2(b, kDown, c);
    // The settled sustain level; the retrigger must rise from here.
    const float sustained = b.eg2Level[0];
    // Hold integrator: 1 − 0.95^n reaches 0.6 after 18 samples.
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(Step2(b, kUp, c), z::kEnvDecay);
    // After 10 released samples the integrator is 1 − 0.95^10 ≈ 0.40, short of the point where
    // release begins.
    EXPECT_LT(b.eg2Hold[0], z::kEg2HoldRelease);
    EXPECT_EQ(Step2(b, kDown, c), z::kEnvAttack);
    EXPECT_GT(b.eg2Level[0], sustained);  // rising from where it was, not from 0
}

// The release starts on the sample where the hold integrator reaches its end, not on the key-up
// sample itself.
TEST(Envelope2, ReleaseStartsWhenTheHoldReachesItsEnd) {
    VoiceBlock b = IdleBlock();
    const auto c = Eg2();
    for (int32_t i = 0; i < 2000; ++i) Step2(b, kDown, c);
    int32_t samples = 0;
    while (Step2(b, kUp, c) != z::kEnvRelease) ++samples;
    EXPECT_EQ(samples + 1, 18);
}

// Lanes of one block keep their own time: a key let go beside a held key and
// two resting lanes releases exactly as it does alone.
TEST(Envelope2, AReleasedKeyBesideAHeldOneReleasesOnTime) {
    VoiceBlock b = IdleBlock();
    const auto c = Eg2();
    // Runs all four lanes through both phases on each call.
    const auto step = [&](const std::array<float, 4>& trigger) {
        z::Eg2GatePhase(b, 4, trigger.data(), c.hold);
        z::Eg2LevelPhase(b, c, [](int32_t) {});
    };
    // Lanes 0 and 1 held; lanes 2 and 3 are never pressed and must stay idle.
    const std::array<float, 4> bothDown = {0.0f, 0.0f, z::kKbdTriggerReleased, z::kKbdTriggerReleased};
    // Only lane 0 stays held, so lane 1 is the key let go.
    const std::array<float, 4> firstDown = {0.0f, z::kKbdTriggerReleased, z::kKbdTriggerReleased,
                                            z::kKbdTriggerReleased};
    for (int32_t i = 0; i < 2000; ++i) step(bothDown);
    ASSERT_EQ(b.eg2State[1], z::kEnvDecay);
    int32_t samples = 0;
    while (b.eg2State[1] != z::kEnvRelease && samples < 100) {
        step(firstDown);
        ++samples;
    }
    // The same 18 samples as the single-lane release test, so a neighbouring held lane does not
    // shift lane 1's hold.
    EXPECT_EQ(samples, 18);
    // samples keeps counting from the first loop, so the 10000 guard covers both loops together.
    while (b.eg2State[1] != z::kEnvIdle && samples < 10000) {
        step(firstDown);
        ++samples;
    }
    EXPECT_EQ(b.eg2State[1], z::kEnvIdle);
    // Only lane 0's bit is left in use.
    EXPECT_EQ(b.laneMask, 0x1u);
    EXPECT_EQ(b.eg2State[0], z::kEnvDecay);
    for (int32_t p = 2; p < 4; ++p) EXPECT_EQ(b.eg2State[p], z::kEnvIdle);
}

TEST(Envelope2, PendingRestartDampsBelowOnePercentBeforeTheNewAttack) {
    VoiceBlock b = IdleBlock();
    const auto c = Eg2();
    for (int32_t i = 0; i < 2000; ++i) Step2(b, kDown, c);
    // The state is forced directly, without any gate event.
    b.eg2State[0] = z::kEnvPendingRestart;
    int32_t restarts = 0;
    float lastBeforeRestart = 1.0f;
    // Records the level just before each step, so the value left when the callback fires is the
    // last level before the restart.
    while (restarts == 0) {
        lastBeforeRestart = b.eg2Level[0];
        Step2(b, kDown, c, &restarts);
    }
    EXPECT_LE(lastBeforeRestart, 0.01f);
    EXPECT_EQ(b.eg2State[0], z::kEnvAttack);
    // On the restart sample the level is reset to 0; the rise begins on the next sample.
    EXPECT_EQ(b.eg2Level[0], 0.0f);
    Step2(b, kDown, c, &restarts);
    // The callback fires once per restart, not on every attack sample.
    EXPECT_EQ(restarts, 1);
    EXPECT_GT(b.eg2Level[0], 0.0f);
}

TEST(Envelope2, ForcedReleaseKeepsItsFastDampAfterTheKeyIsReleased) {
    VoiceBlock b = IdleBlock();
    auto c = Eg2();
    // With this slow user release, a normal release would last far longer than 400 samples.
    c.release = 0.0001f;  // a long user release
    for (int32_t i = 0; i < 2000; ++i) Step2(b, kDown, c);
    b.eg2State[0] = z::kEnvForcedRelease;
    int32_t samples = 0;
    while (Step2(b, kUp, c) != z::kEnvIdle && samples < 100000) ++samples;
    EXPECT_LT(samples, 400);  // 0.5 → 0.001 at 2 % per sample
}

TEST(Envelope2, ReleaseThresholdsFollowTheReleaseLength) {
    // Smaller (slower) release coefficients map to larger end thresholds. The checks use exact
    // equality, so each input must return exactly these floats.
    EXPECT_EQ(z::Eg2ReleaseThreshold(0.02f), 0.001f);
    EXPECT_EQ(z::Eg2ReleaseThreshold(0.0001f), 0.005f);
    EXPECT_EQ(z::Eg2ReleaseThreshold(0.00001f), 0.01f);
}

TEST(Envelope2, MomentarySwitchOpensEveryLaneInUseAndReleasesThem) {
    VoiceBlock b = IdleBlock();
    const auto c = Eg2();
    // The switch opens the first three lanes and sets their mask bits (0x7). Lane 3 is outside the
    // count and stays idle.
    z::Eg2SwitchGatePhase(b, 3, true, c.hold);
    EXPECT_EQ(b.laneMask, 0x7u);
    for (int32_t p = 0; p < 3; ++p) EXPECT_EQ(b.eg2State[p], z::kEnvAttack);
    EXPECT_EQ(b.eg2State[3], z::kEnvIdle);
    // Forty closed samples, more than the 18 that the hold needs with this coefficient on the
    // keyboard gate.
    for (int32_t i = 0; i < 40; ++i) z::Eg2SwitchGatePhase(b, 3, false, c.hold);
    for (int32_t p = 0; p < 3; ++p) EXPECT_EQ(b.eg2State[p], z::kEnvRelease);
}

TEST(Envelope1, DelayThenAttackThenRelease) {
    VoiceBlock b = IdleBlock();
    // Envelope 1's gate call takes no lane count, so lane 0 is put in use by setting its mask bit
    // directly.
    b.laneMask = 1;
    z::Eg1Coefficients c;
    c.delay = 0.01f;
    c.attack = 0.05f;
    c.release = 0.05f;
    c.fast = 0.02f;
    int32_t delayed = 0;
    for (int32_t i = 0; i < 1000; ++i) {
        z::Eg1GatePhase(b, kDown.data(), c.delay);
        z::Eg1LevelPhase(b, 1, c);
        // Counts the samples that are still held at 0 by the delay.
        if (b.eg1Level[0] == 0.0f) ++delayed;
    }
    EXPECT_EQ(delayed, 68);  // 1 − 0.99^n reaches 0.5 after 69 samples
    EXPECT_NEAR(b.eg1Level[0], 1.0f, 1e-4f);
    // After the delay and attack the level rests at 1, and the outputs take the fixed values
    // checked here.
    EXPECT_NEAR(b.eg1Out[0], 0.3333f, 1e-4f);
    EXPECT_NEAR(b.eg1FreqOut[0], 0.0f, 1e-4f);
    // 1000 released samples at a release rate of 0.05 are enough to fall to the idle threshold.
    for (int32_t i = 0; i < 1000; ++i) {
        z::Eg1GatePhase(b, kUp.data(), c.delay);
        z::Eg1LevelPhase(b, 1, c);
    }
    EXPECT_EQ(b.eg1State[0], z::kEnvIdle);
    EXPECT_EQ(b.eg1Level[0], 0.0f);
    EXPECT_NEAR(b.eg1RevOut[0], 0.3333f, 1e-6f);
}

}  // namespace
