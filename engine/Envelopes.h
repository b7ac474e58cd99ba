#pragma once
// Envelope generators 1 (delay, attack, release) and 2 (hold, attack, decay,
// sustain, release), run per block of four lanes. Each sample has a gate
// phase (the trigger input decides the states) and a level phase. Every lane
// computes each state's rule and keeps the one of its state; the lanes
// outside the phase's set keep their values.

#include <cstdint>
#include <cstring>

#include "engine/LaneVector.h"
#include "engine/VoiceBlock.h"

namespace pelm::synth {

// Envelope 2 heads for this level during the attack and stops at its peak.
inline constexpr float kEg2AttackTarget = 1.773913f;
inline constexpr float kEg2Peak = 1.08f;
inline constexpr float kEg2HoldRelease = 0.6f;
inline constexpr float kEg2OutputScale = 0.36f;
inline constexpr float kEg1OutputScale = 0.3333f;

struct Eg1Coefficients {
    float delay = 0.0f;
    float attack = 0.0f;
    float release = 0.0f;
    float fast = 0.0f;
    bool monoSingle = false;  // Mono voice mode with single trigger
};

struct Eg2Coefficients {
    float hold = 0.0f;
    float attack = 0.0f;
    float decay = 0.0f;
    float release = 0.0f;
    float fast = 0.0f;
    float sustain = 0.0f;  // level, 0..1
};

// Level below which a release ends: long releases stop a little earlier.
float Eg2ReleaseThreshold(float release);

namespace envelope_detail {

// Key up on the lanes of m: the hold integrator runs; the release starts
// when it reaches 0.6 (a forced release keeps its fast damp).
template <class L>
HALVO_LANE_INLINE void Eg2KeyUpHold(typename L::M m, typename L::F& hold, typename L::I& state, float h) {
    using F = typename L::F;
    using I = typename L::I;
    const F after = hold * F::Broadcast(1.0f - h) + F::Broadcast(h);
    const F limit = F::Broadcast(kEg2HoldRelease);
    const auto release = m & (hold < limit) & (after >= limit) & (state != I::Broadcast(kEnvForcedRelease));
    state = Select(release, I::Broadcast(kEnvRelease), state);
    hold = Select(m, after, hold);
}

}  // namespace envelope_detail

// Envelope 2 gate phase for lanes [0, lanesInUse) of the block; trigger holds
// the four lanes of "KBD TRIG IN".
template <class L = NativeLanes>
HALVO_LANE_INLINE void Eg2GatePhase(VoiceBlock& b, int32_t lanesInUse, const float* trigger, float hold) {
    using F = typename L::F;
    using I = typename L::I;
    using M = typename L::M;
    ForActiveLanes<L>(FirstLaneBits(lanesInUse), [&](auto inUse) HALVO_LANE_INLINE_LAMBDA {
        const M down = F::Load(trigger) <= F::Broadcast(kTriggerThreshold);
        const M gated = M::FromBits(b.laneMask);
        I state = I::Load(b.eg2State);
        F h = F::Load(b.eg2Hold);
        // Key down: unless a restart is pending, a lane in attack or decay whose
        // hold integrator is 0 keeps its state and any other restarts its attack.
        const M holding =
            ((state == I::Broadcast(kEnvAttack)) | (state == I::Broadcast(kEnvDecay))) & (h == F::Broadcast(0.0f));
        // Keys held through attack and decay change nothing but the mask bits,
        // and neither do idle lanes beside them whose key is up and whose mask
        // bit is clear.
        const M held = down & holding;
        if (Restrict(inUse, ~held).Bits() == 0) {
            b.laneMask |= Restrict(inUse, down).Bits();
            return;
        }
        if (Restrict(inUse, ~(held | (~down & ~gated & (state == I::Broadcast(kEnvIdle))))).Bits() == 0) {
            b.laneMask |= Restrict(inUse, down).Bits();
            return;
        }
        const M restart = down & (state != I::Broadcast(kEnvPendingRestart)) & ~holding;
        envelope_detail::Eg2KeyUpHold<L>(~down & gated, h, state, hold);
        state = Select(restart, I::Broadcast(kEnvAttack), state);
        state = Select(~down & ~gated, I::Broadcast(kEnvIdle), state);
        h = Select(down, F::Broadcast(0.0f), h);
        StoreMasked(b.eg2State, inUse, state);
        StoreMasked(b.eg2Hold, inUse, h);
        b.laneMask |= Restrict(inUse, down).Bits();
    });
}

// The same with "MOMENTARY SW OUT" patched into "KBD TRIG IN".
template <class L = NativeLanes>
HALVO_LANE_INLINE void Eg2SwitchGatePhase(VoiceBlock& b, int32_t lanesInUse, bool pressed, float hold) {
    using F = typename L::F;
    using I = typename L::I;
    using M = typename L::M;
    const uint32_t inUseBits = FirstLaneBits(lanesInUse);
    ForActiveLanes<L>(inUseBits, [&](auto inUse) HALVO_LANE_INLINE_LAMBDA {
        I state = I::Load(b.eg2State);
        F h = F::Load(b.eg2Hold);
        if (pressed) {
            const M keep = ((state == I::Broadcast(kEnvAttack)) | (state == I::Broadcast(kEnvDecay)) |
                            (state == I::Broadcast(kEnvPendingRestart))) &
                           (h == F::Broadcast(0.0f));
            state = Select(keep, state, I::Broadcast(kEnvAttack));
            h = F::Broadcast(0.0f);
            b.laneMask |= inUseBits;
        } else {
            envelope_detail::Eg2KeyUpHold<L>(M::FromBits(b.laneMask), h, state, hold);
        }
        StoreMasked(b.eg2State, inUse, state);
        StoreMasked(b.eg2Hold, inUse, h);
    });
}

// Per-sample constants of envelope 2's level phase, the same for every block.
template <class L>
struct Eg2LevelLanes {
    using F = typename L::F;
    F keepAttack, attackStep, sustainDecay, keepDecay, keepFast, keepRelease, releaseEnd, sustainOut;

    float decay = 0.0f;

    explicit Eg2LevelLanes(const Eg2Coefficients& c)
        : keepAttack(F::Broadcast(1.0f - c.attack)),
          attackStep(F::Broadcast(c.attack * kEg2AttackTarget)),
          sustainDecay(F::Broadcast(c.sustain * c.decay)),
          keepDecay(F::Broadcast(1.0f - c.decay)),
          keepFast(F::Broadcast(1.0f - c.fast)),
          keepRelease(F::Broadcast(1.0f - c.release)),
          releaseEnd(F::Broadcast(Eg2ReleaseThreshold(c.release))),
          sustainOut(F::Broadcast(kEg2OutputScale * c.sustain)),
          decay(c.decay) {}

    // The sustain level moves every sample; the rest stays for a render call.
    HALVO_LANE_INLINE void SetSustain(float sustain) {
        sustainDecay = F::Broadcast(sustain * decay);
        sustainOut = F::Broadcast(kEg2OutputScale * sustain);
    }
};

// Envelope 2 level phase for lanes with their mask bit (or kMaskAllLanes).
// restart(pos) completes a pending restart: the lane takes its pending note.
template <class L, class OnRestart>
HALVO_LANE_INLINE void Eg2LevelPhase(VoiceBlock& b, const Eg2LevelLanes<L>& c, OnRestart&& restart) {
    using F = typename L::F;
    using I = typename L::I;
    using M = typename L::M;
    ForActiveLanes<L>(ActiveLaneBits(b), [&](auto active) HALVO_LANE_INLINE_LAMBDA {
        const F zero = F::Broadcast(0.0f);
        const F level = F::Load(b.eg2Level);
        const I state = I::Load(b.eg2State);
        const auto writeOutputs = [&](F next) {
            StoreMasked(b.eg2Level, active, next);
            const F amp = F::Broadcast(kEg2OutputScale) * next;
            const F cutoff = amp - c.sustainOut;
            StoreMasked(b.eg2AmpOut, active, amp);
            StoreMasked(b.eg2CutoffOut, active, cutoff);
            StoreMasked(b.eg2RevOut, active, -cutoff);
        };
        // Held notes spend most of their time sustaining.
        const M decay = state == I::Broadcast(kEnvDecay);
        if (Restrict(active, ~decay).Bits() == 0) {
            writeOutputs(Flush(c.sustainDecay + c.keepDecay * level));
            return;
        }
        const M attack = state == I::Broadcast(kEnvAttack);
        const M pending = state == I::Broadcast(kEnvPendingRestart);
        const M released = state == I::Broadcast(kEnvRelease);
        const M forced = state == I::Broadcast(kEnvForcedRelease);

        const F rising = level * c.keepAttack + c.attackStep;
        const M peak = attack & (rising >= F::Broadcast(kEg2Peak));
        const M pendingDone = pending & ~(level > F::Broadcast(0.01f));
        const M releaseDone = released & ~(level > c.releaseEnd);
        const M forcedDone = forced & ~(level > F::Broadcast(0.001f));
        const M ended = releaseDone | forcedDone;

        F next = level;
        next = Select(attack, Select(peak, F::Broadcast(kEg2Peak), rising), next);
        next = Select(decay, c.sustainDecay + c.keepDecay * level, next);
        next = Select(pending | forced, level * c.keepFast, next);
        next = Select(released, level * c.keepRelease, next);
        next = Select(pendingDone | ended, zero, next);

        I nextState = Select(peak, I::Broadcast(kEnvDecay), state);
        nextState = Select(pendingDone, I::Broadcast(kEnvAttack), nextState);
        nextState = Select(ended, I::Broadcast(kEnvIdle), nextState);

        writeOutputs(Flush(next));
        StoreMasked(b.eg2State, active, nextState);
        StoreMasked(b.eg2Hold, Restrict(active, pendingDone), zero);
        b.laneMask &= ~Restrict(active, ended).Bits();
        for (uint32_t r = Restrict(active, pendingDone).Bits(); r != 0; r &= r - 1) restart(__builtin_ctz(r));
    });
}

// The same with the coefficients as they stand (one block at a time).
template <class L = NativeLanes, class OnRestart>
HALVO_LANE_INLINE void Eg2LevelPhase(VoiceBlock& b, const Eg2Coefficients& c, OnRestart&& restart) {
    Eg2LevelPhase<L>(b, Eg2LevelLanes<L>(c), restart);
}

// Settled blocks: with no lane active or gated, a block whose envelope 2
// lanes in use are all idle with their key up (or whose trigger is the
// released momentary switch), and whose envelope 1 lanes in use are all idle
// at level 0 with their outputs already written, is a fixed point of both
// envelope generators: a sample would store the values the block holds.
// Lanes outside the layout are never touched, so only the lanes in use count.
// The rule is exact, bit for bit.
template <class L>
HALVO_LANE_INLINE bool Eg2Settled(const VoiceBlock& b, int32_t lanesInUse, const float* trigger, bool fromSwitch,
                                  bool pressed) {
    using F = typename L::F;
    using I = typename L::I;
    if (b.laneMask != 0) return false;
    if (fromSwitch) return !pressed;
    const auto busy = (F::Load(trigger) <= F::Broadcast(kTriggerThreshold)) |
                      (I::Load(b.eg2State) != I::Broadcast(kEnvIdle));
    return (busy.Bits() & FirstLaneBits(lanesInUse)) == 0;
}

inline bool Eg1Settled(const VoiceBlock& b, int32_t lanesInUse) {
    if (b.laneMask != 0) return false;
    // Bit patterns, so a level of -0 (which the next sample turns into +0) does not pass.
    const auto bits = [](float x) { uint32_t u; std::memcpy(&u, &x, sizeof u); return u; };
    for (int32_t p = 0; p < lanesInUse; ++p) {
        if (b.eg1State[p] != kEnvIdle || bits(b.eg1Level[p]) != 0 || bits(b.eg1Out[p]) != 0 ||
            bits(b.eg1FreqOut[p]) != bits(-kEg1OutputScale) || bits(b.eg1RevOut[p]) != bits(kEg1OutputScale))
            return false;
    }
    return true;
}

// Envelope 1 gate phase for lanes with their mask bit (or kMaskAllLanes);
// trigger holds the four lanes of "EG1 TRIG IN" or, without a cable there,
// "KBD TRIG IN" (with the momentary switch there: 0 pressed, 1 released).
template <class L = NativeLanes>
HALVO_LANE_INLINE void Eg1GatePhase(VoiceBlock& b, const float* trigger, float delay) {
    using F = typename L::F;
    using I = typename L::I;
    using M = typename L::M;
    ForActiveLanes<L>(ActiveLaneBits(b), [&](auto active) HALVO_LANE_INLINE_LAMBDA {
        const M up = F::Load(trigger) > F::Broadcast(kTriggerThreshold);
        const I state = I::Load(b.eg1State);
        const F d = F::Load(b.eg1Delay);
        // Key down runs the delay integrator and starts the attack, unless a restart is pending.
        const M down = ~up & (state != I::Broadcast(kEnvPendingRestart));
        const F rising = d + (F::Broadcast(1.0f) - d) * F::Broadcast(delay);
        if (Restrict(active, ~down).Bits() == 0) {
            StoreMasked(b.eg1Delay, active, rising);
            StoreMasked(b.eg1State, active, I::Broadcast(kEnvAttack));
            return;
        }
        F nextDelay = Select(down, rising, d);
        nextDelay = Select(up, F::Broadcast(0.0f), nextDelay);
        I nextState = Select(down, I::Broadcast(kEnvAttack), state);
        nextState = Select(up, I::Broadcast(kEnvRelease), nextState);
        StoreMasked(b.eg1Delay, active, nextDelay);
        StoreMasked(b.eg1State, active, nextState);
    });
}

// Constants of envelope 1's level phase.
template <class L>
struct Eg1LevelLanes {
    using F = typename L::F;
    F attack, keepRelease, keepFast;
    bool monoSingle;

    explicit Eg1LevelLanes(const Eg1Coefficients& c)
        : attack(F::Broadcast(c.attack)),
          keepRelease(F::Broadcast(1.0f - c.release)),
          keepFast(F::Broadcast(1.0f - c.fast)),
          monoSingle(c.monoSingle) {}
};

// Envelope 1 level phase for lanes [0, lanesInUse) that are not idle; writes
// the outputs of all lanes in use.
template <class L = NativeLanes>
HALVO_LANE_INLINE void Eg1LevelPhase(VoiceBlock& b, int32_t lanesInUse, const Eg1LevelLanes<L>& c) {
    using F = typename L::F;
    using I = typename L::I;
    using M = typename L::M;
    ForActiveLanes<L>(FirstLaneBits(lanesInUse), [&](auto inUse) HALVO_LANE_INLINE_LAMBDA {
        const F zero = F::Broadcast(0.0f), one = F::Broadcast(1.0f);
        const F level = F::Load(b.eg1Level);
        const I state = I::Load(b.eg1State);
        const auto writeOutputs = [&](F next) {
            StoreMasked(b.eg1Level, inUse, next);
            const F scale = F::Broadcast(kEg1OutputScale);
            const F out = scale * next;
            StoreMasked(b.eg1Out, inUse, out);
            StoreMasked(b.eg1FreqOut, inUse, out - scale);
            StoreMasked(b.eg1RevOut, inUse, scale - out);
        };
        const M running = state != I::Broadcast(kEnvIdle);
        // Lanes without a note only pass their level on.
        if (Restrict(inUse, running).Bits() == 0) {
            writeOutputs(Flush(level));
            return;
        }
        const M delayed = F::Load(b.eg1Delay) >= F::Broadcast(0.5f);
        const F rising = Min(level + (one - level) * c.attack, one);
        // Held notes stay in their attack.
        if (!c.monoSingle && Restrict(inUse, state != I::Broadcast(kEnvAttack)).Bits() == 0) {
            writeOutputs(Flush(Select(delayed, rising, zero)));
            return;
        }
        const F falling = level * c.keepRelease;
        const M releaseLeft = level > F::Broadcast(0.001f);

        F next = level;
        I nextState = state;
        if (c.monoSingle) {
            // Attack while the delay integrator is past half way, else release.
            next = Select(delayed, rising, Select(releaseLeft, falling, zero));
            nextState = Select(delayed, I::Broadcast(kEnvAttack),
                               Select(releaseLeft, I::Broadcast(kEnvRelease), I::Broadcast(kEnvIdle)));
        } else {
            const M attack = state == I::Broadcast(kEnvAttack);
            const M pending = state == I::Broadcast(kEnvPendingRestart);
            const M released = state == I::Broadcast(kEnvRelease);
            const M pendingDone = pending & ~(level > F::Broadcast(0.01f));
            const M releaseDone = released & ~releaseLeft;
            next = Select(attack, Select(delayed, rising, zero), next);
            next = Select(pending, Select(pendingDone, zero, level * c.keepFast), next);
            next = Select(released, Select(releaseDone, zero, falling), next);
            nextState = Select(pendingDone, I::Broadcast(kEnvAttack), nextState);
            nextState = Select(releaseDone, I::Broadcast(kEnvIdle), nextState);
        }
        writeOutputs(Flush(Select(running, next, level)));
        StoreMasked(b.eg1State, inUse, Select(running, nextState, state));
    });
}

// The same with the coefficients as they stand.
template <class L = NativeLanes>
HALVO_LANE_INLINE void Eg1LevelPhase(VoiceBlock& b, int32_t lanesInUse, const Eg1Coefficients& c) {
    Eg1LevelPhase<L>(b, lanesInUse, Eg1LevelLanes<L>(c));
}

}  // namespace pelm::synth
