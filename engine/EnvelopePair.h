#pragma once
// Both envelope generators of one block for one sample, generator 2 first,
// with every constant prepared once per render call: the coefficient lanes
// and the block's trigger sources. A block whose lanes in use each either hold
// a key in attack or sustain, or rest, takes a short path that keeps every
// field in registers and computes what the phases would (one held lane on
// plain floats); any other block runs the phases themselves. What a step
// finds lets the engine step a held lane alone, or skip a block whose levels
// have stopped moving, until something wakes it.

#include <bit>
#include <cstdint>

#include "engine/Envelopes.h"
#include "engine/LaneVector.h"
#include "engine/VoiceBlock.h"

namespace pelm::synth {

// Where one block's envelopes read their triggers.
struct EnvelopeSources {
    const float* kbdTrigger = nullptr;  // "KBD TRIG IN" (unused when it is the switch)
    const float* eg1Trigger = nullptr;  // envelope 1's trigger, the switch turned into lanes
    bool kbdFromSwitch = false;
    int32_t lanes = 0;     // lanes in use
    uint32_t inUse = 0;    // their bits, FirstLaneBits(lanes)
};

// The coefficients a lane that holds its key reads, as single floats: the
// same values the lanes below hold.
struct HeldLaneCoefficients {
    float keepAttack2, attackStep2, keepDecay2, decay2, sustainDecay2 = 0.0f, sustainOut2 = 0.0f;
    float delay1, attack1;

    HeldLaneCoefficients(const Eg2Coefficients& c2, const Eg1Coefficients& c1)
        : keepAttack2(1.0f - c2.attack),
          attackStep2(c2.attack * kEg2AttackTarget),
          keepDecay2(1.0f - c2.decay),
          decay2(c2.decay),
          delay1(c1.delay),
          attack1(c1.attack) {}
};

// The coefficient lanes of both generators.
template <class L>
struct EnvelopePairLanes {
    Eg2LevelLanes<L> eg2;
    Eg1LevelLanes<L> eg1;
    HeldLaneCoefficients held;
    float hold;
    float delay;
    bool switchPressed;

    EnvelopePairLanes() : EnvelopePairLanes(Eg2Coefficients{}, Eg1Coefficients{}, false) {}
    EnvelopePairLanes(const Eg2Coefficients& c2, const Eg1Coefficients& c1, bool pressed)
        : eg2(c2), eg1(c1), held(c2, c1), hold(c2.hold), delay(c1.delay), switchPressed(pressed) {}

    // The sustain level moves every sample.
    HALVO_LANE_INLINE void SetSustain(float sustain) {
        eg2.SetSustain(sustain);
        held.sustainDecay2 = sustain * held.decay2;
        held.sustainOut2 = kEg2OutputScale * sustain;
    }
};

// What a block's envelope step leaves known about its next one (bits), until
// an event, a parameter, the layout or the patch changes something.
enum : uint32_t {
    // The block takes the held-lane path again: StepSteadyHeldLane suffices.
    kNextHeldLane = 1,
    // The step left every level and integrator with the bits it had: with
    // the same sustain level, the next one would store what the block holds
    // and may be skipped.
    kNextSame = 2,
};

namespace envelope_detail {

#if defined(__SSE2__)
// Lanes whose floats have the same bits.
HALVO_LANE_INLINE SseMask SameBits(SseFloat4 a, SseFloat4 b) {
    return {_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(a.v), _mm_castps_si128(b.v)))};
}
#endif
HALVO_LANE_INLINE ScalarMask SameBits(ScalarFloat4 a, ScalarFloat4 b) {
    ScalarMask m;
    for (int k = 0; k < 4; ++k) m.m[k] = std::bit_cast<uint32_t>(a.v[k]) == std::bit_cast<uint32_t>(b.v[k]);
    return m;
}

// Both triggers are the keyboard's, which only an event changes.
HALVO_LANE_INLINE bool KeyboardTriggers(const VoiceBlock& b, const EnvelopeSources& src) {
    return src.kbdTrigger == b.kbdTrig && src.eg1Trigger == b.kbdTrig;
}

// The short path; false (nothing written) when the block does not fit it.
// Sets kNextSame in known when it applies.
template <class L>
HALVO_LANE_INLINE bool StepSteadyPair(VoiceBlock& b, const EnvelopeSources& src, const EnvelopePairLanes<L>& c,
                                      uint32_t& known) {
    using F = typename L::F;
    using I = typename L::I;
    using M = typename L::M;
    const uint32_t inUse = src.inUse;
    // A drone opens every lane; a mask bit outside the lanes in use is left to the phases.
    if (src.kbdFromSwitch || c.eg1.monoSingle || (b.laneMask & ~inUse) != 0) return false;
    const F zero = F::Broadcast(0.0f);
    const F threshold = F::Broadcast(kTriggerThreshold);
    const M gated = M::FromBits(b.laneMask);
    const I state2 = I::Load(b.eg2State);
    const I state1 = I::Load(b.eg1State);
    const F hold = F::Load(b.eg2Hold);
    const M attack2 = state2 == I::Broadcast(kEnvAttack);
    // Held: key down (for both generators), mask bit set, hold integrator 0,
    // generator 2 in attack or sustain, generator 1 in attack.
    const M held = (F::Load(src.kbdTrigger) <= threshold) & gated & (hold == zero) &
                   (attack2 | (state2 == I::Broadcast(kEnvDecay))) & ~(F::Load(src.eg1Trigger) > threshold) &
                   (state1 == I::Broadcast(kEnvAttack));
    // Resting: key up, no mask bit, both generators idle.
    const M resting = ~(F::Load(src.kbdTrigger) <= threshold) & ~gated & (state2 == I::Broadcast(kEnvIdle)) &
                      (state1 == I::Broadcast(kEnvIdle));
    if ((~(held | resting)).Bits() & inUse) return false;

    // Generator 2: the gate phase leaves the held lanes as they are but for
    // their hold integrator (0 already); the level phase runs the held lanes.
    const F level2 = F::Load(b.eg2Level);
    F next2 = c.eg2.sustainDecay + c.eg2.keepDecay * level2;
    M peak = M::FromBits(0);
    if (attack2.Bits() & b.laneMask) {
        const F rising2 = level2 * c.eg2.keepAttack + c.eg2.attackStep;
        peak = attack2 & (rising2 >= F::Broadcast(kEg2Peak));
        next2 = Select(attack2, Select(peak, F::Broadcast(kEg2Peak), rising2), next2);
    }
    next2 = Flush(next2);
    const F amp = F::Broadcast(kEg2OutputScale) * next2;
    const F cutoff = amp - c.eg2.sustainOut;
    // Generator 1: the held lanes run their delay integrator and attack; the
    // resting lanes pass their level on.
    const F delay = F::Load(b.eg1Delay);
    const F nextDelay = delay + (F::Broadcast(1.0f) - delay) * F::Broadcast(c.delay);
    const F level1 = F::Load(b.eg1Level);
    const F one = F::Broadcast(1.0f);
    const F rising1 = Min(level1 + (one - level1) * c.eg1.attack, one);
    const F next1 = Flush(Select(held, Select(nextDelay >= F::Broadcast(0.5f), rising1, zero), level1));
    const F scale1 = F::Broadcast(kEg1OutputScale);
    const F out1 = scale1 * next1;

    ForActiveLanes<L>(b.laneMask, [&](auto active) HALVO_LANE_INLINE_LAMBDA {
        StoreMasked(b.eg2Hold, active, zero);
        StoreMasked(b.eg2Level, active, next2);
        StoreMasked(b.eg2AmpOut, active, amp);
        StoreMasked(b.eg2CutoffOut, active, cutoff);
        StoreMasked(b.eg2RevOut, active, -cutoff);
        if (Restrict(active, peak).Bits() != 0) StoreMasked(b.eg2State, active, Select(peak, I::Broadcast(kEnvDecay), state2));
        StoreMasked(b.eg1Delay, active, nextDelay);
    });
    ForActiveLanes<L>(inUse, [&](auto lanes) HALVO_LANE_INLINE_LAMBDA {
        StoreMasked(b.eg1Level, lanes, next1);
        StoreMasked(b.eg1Out, lanes, out1);
        StoreMasked(b.eg1FreqOut, lanes, out1 - scale1);
        StoreMasked(b.eg1RevOut, lanes, scale1 - out1);
    });
    // The outputs follow from the levels and the sustain level, and the hold
    // integrator is stored as +0 every time, so the held lanes' levels and
    // delay integrators decide; a resting lane's level went through
    // (x + 1) - 1, which gives the same bits when applied again (every float
    // checked).
    if (KeyboardTriggers(b, src)) {
        const M moved = ~(SameBits(next2, level2) & SameBits(nextDelay, delay) & SameBits(next1, level1)) | peak;
        if ((moved.Bits() & b.laneMask) == 0) known = kNextSame;
    }
    return true;
}

// Lane p of a block on the held-lane path below: both generators on plain
// floats, in the order of the operations above, so the lane gets the same
// bits. Writes every field of lane p but envelope 1's level and outputs, and
// returns that level before its (x + 1) - 1; clears same when a field it
// wrote (the outputs aside) changed.
HALVO_LANE_INLINE float StepHeldLane(VoiceBlock& b, int32_t p, const HeldLaneCoefficients& h, bool& same) {
    const float level2 = b.eg2Level[p];
    float next2;
    if (b.eg2State[p] == kEnvAttack) {
        next2 = level2 * h.keepAttack2 + h.attackStep2;
        if (next2 >= kEg2Peak) {
            next2 = kEg2Peak;
            b.eg2State[p] = kEnvDecay;
            same = false;
        }
    } else {
        next2 = h.sustainDecay2 + h.keepDecay2 * level2;
    }
    next2 = (next2 + 1.0f) - 1.0f;
    const float amp = kEg2OutputScale * next2;
    const float cutoff = amp - h.sustainOut2;
    b.eg2Hold[p] = 0.0f;
    b.eg2Level[p] = next2;
    b.eg2AmpOut[p] = amp;
    b.eg2CutoffOut[p] = cutoff;
    b.eg2RevOut[p] = -cutoff;

    const float delay = b.eg1Delay[p];
    const float nextDelay = delay + (1.0f - delay) * h.delay1;
    b.eg1Delay[p] = nextDelay;
    const float level1 = b.eg1Level[p];
    float rising1 = level1 + (1.0f - level1) * h.attack1;
    rising1 = rising1 < 1.0f ? rising1 : 1.0f;  // Min(rising1, 1)
    const auto bits = [](float x) { return std::bit_cast<uint32_t>(x); };
    // Both compared, no branch: two statements, not &&.
    same &= bits(next2) == bits(level2);
    same &= bits(nextDelay) == bits(delay);
    return nextDelay >= 0.5f ? rising1 : 0.0f;
}

// Envelope 1's level and outputs of lane p alone; clears same when the level changed.
HALVO_LANE_INLINE void WriteHeldLaneEg1(VoiceBlock& b, int32_t p, float next1, bool& same) {
    const float level = (next1 + 1.0f) - 1.0f;
    const float out = kEg1OutputScale * level;
    same &= std::bit_cast<uint32_t>(level) == std::bit_cast<uint32_t>(b.eg1Level[p]);
    b.eg1Level[p] = level;
    b.eg1Out[p] = out;
    b.eg1FreqOut[p] = out - kEg1OutputScale;
    b.eg1RevOut[p] = kEg1OutputScale - out;
}

// The held-lane path: the block's one mask bit is lane p's, lane p holds its
// key as above (StepSteadyPair), and the other lanes in use rest, so only
// lane p moves; the resting lanes pass envelope 1's level on. False (nothing
// written) when the block does not fit; else sets what it knows in known.
template <class L>
HALVO_LANE_INLINE bool StepHeldLanePair(VoiceBlock& b, const EnvelopeSources& src, const EnvelopePairLanes<L>& c,
                                        int32_t p, uint32_t& known) {
    using F = typename L::F;
    using I = typename L::I;
    using M = typename L::M;
    const uint32_t bit = 1u << p;
    if (src.kbdFromSwitch || c.eg1.monoSingle || (src.inUse & bit) == 0) return false;
    const int32_t state2 = b.eg2State[p];
    if (!(src.kbdTrigger[p] <= kTriggerThreshold) || !(b.eg2Hold[p] == 0.0f) ||
        (state2 != kEnvAttack && state2 != kEnvDecay) || src.eg1Trigger[p] > kTriggerThreshold ||
        b.eg1State[p] != kEnvAttack)
        return false;
    const uint32_t others = src.inUse & ~bit;
    if (others != 0) {
        const M resting = ~(F::Load(src.kbdTrigger) <= F::Broadcast(kTriggerThreshold)) &
                          (I::Load(b.eg2State) == I::Broadcast(kEnvIdle)) &
                          (I::Load(b.eg1State) == I::Broadcast(kEnvIdle));
        if ((~resting).Bits() & others) return false;
    }
    bool same = true;
    const float next1 = StepHeldLane(b, p, c.held, same);
    if (others == 0) {
        WriteHeldLaneEg1(b, p, next1, same);
    } else {
        // The resting lanes' levels go through (x + 1) - 1, which gives the
        // same bits when applied again (every float checked): from now on
        // their rewrite would store what they hold.
        const F level1 = F::Load(b.eg1Level);
        const F level = Flush(Select(M::FromBits(bit), F::Broadcast(next1), level1));
        const F scale = F::Broadcast(kEg1OutputScale);
        const F out = scale * level;
        ForActiveLanes<L>(src.inUse, [&](auto lanes) HALVO_LANE_INLINE_LAMBDA {
            StoreMasked(b.eg1Level, lanes, level);
            StoreMasked(b.eg1Out, lanes, out);
            StoreMasked(b.eg1FreqOut, lanes, out - scale);
            StoreMasked(b.eg1RevOut, lanes, scale - out);
        });
        same &= ((~SameBits(level, level1)).Bits() & bit) == 0;
    }
    if (KeyboardTriggers(b, src)) known = kNextHeldLane | (same ? kNextSame : 0u);
    return true;
}

}  // namespace envelope_detail

// One sample of a block whose last step set kNextHeldLane, with no wake
// since; returns what it knows of the next (kNextHeldLane, kNextSame).
HALVO_LANE_INLINE uint32_t StepSteadyHeldLane(VoiceBlock& b, const HeldLaneCoefficients& h) {
    const auto p = static_cast<int32_t>(__builtin_ctz(b.laneMask));
    bool same = true;
    envelope_detail::WriteHeldLaneEg1(b, p, envelope_detail::StepHeldLane(b, p, h, same), same);
    return kNextHeldLane | (same ? kNextSame : 0u);
}

// Both generators of a block with at least one mask bit set (a block without
// any may be settled, which the engine checks first). Returns what it knows
// of the next step (kNextHeldLane, kNextSame), 0 for nothing.
template <class L, class OnRestart>
HALVO_LANE_INLINE uint32_t StepEnvelopePair(VoiceBlock& b, const EnvelopeSources& src, const EnvelopePairLanes<L>& c,
                                            OnRestart&& restart) {
    uint32_t known = 0;
    const uint32_t mask = b.laneMask;
    if (mask != 0 && (mask & (mask - 1)) == 0 &&
        envelope_detail::StepHeldLanePair<L>(b, src, c, __builtin_ctz(mask), known))
        return known;
    if (envelope_detail::StepSteadyPair<L>(b, src, c, known)) return known;
    if (src.kbdFromSwitch) Eg2SwitchGatePhase<L>(b, src.lanes, c.switchPressed, c.hold);
    else Eg2GatePhase<L>(b, src.lanes, src.kbdTrigger, c.hold);
    Eg2LevelPhase<L>(b, c.eg2, restart);
    Eg1GatePhase<L>(b, src.eg1Trigger, c.delay);
    Eg1LevelPhase<L>(b, src.lanes, c.eg1);
    return 0;
}

// Blocks (bit per block) whose next envelope step is known, from what their
// last one returned.
struct EnvelopeShortcuts {
    uint32_t heldLane = 0;  // kNextHeldLane
    uint32_t same = 0;      // kNextSame: the step may be skipped

    void Forget() { heldLane = same = 0; }
    HALVO_LANE_INLINE void Note(uint32_t bit, uint32_t known) {
        if (known & kNextHeldLane) heldLane |= bit;
        else heldLane &= ~bit;
        if (known & kNextSame) same |= bit;
    }
};

// What the vector path keeps for the envelope steps of a render call: the
// coefficient lanes, the sustain level they hold, and the shortcuts. Forget
// the shortcuts whenever anything but the envelope step itself may have
// changed a block, its triggers or the coefficients.
template <class L>
struct EnvelopePairState {
    EnvelopePairLanes<L> lanes;
    EnvelopeShortcuts shortcuts;
    static constexpr uint64_t kNoSustain = uint64_t{1} << 32;  // no float's bits
    uint64_t sustainBits = kNoSustain;

    void Prepare(const Eg2Coefficients& c2, const Eg1Coefficients& c1, bool pressed) {
        lanes = EnvelopePairLanes<L>(c2, c1, pressed);
        sustainBits = kNoSustain;
        shortcuts.Forget();
    }
    // The sample's sustain level; returns the blocks whose step may be
    // skipped, which a sustain level with other bits leaves none of.
    HALVO_LANE_INLINE uint32_t SetSustain(float sustain) {
        const uint32_t bits = std::bit_cast<uint32_t>(sustain);
        if (bits != sustainBits) {
            sustainBits = bits;
            lanes.SetSustain(sustain);
            shortcuts.same = 0;
        }
        return shortcuts.same;
    }
};

// One block's step with the shortcuts (a block in `same` is not stepped at all).
template <class L, class OnRestart>
HALVO_LANE_INLINE void StepEnvelopeBlock(VoiceBlock& b, uint32_t bit, const EnvelopeSources& src,
                                         EnvelopePairState<L>& state, OnRestart&& restart) {
    state.shortcuts.Note(bit, (state.shortcuts.heldLane & bit) ? StepSteadyHeldLane(b, state.lanes.held)
                                                               : StepEnvelopePair<L>(b, src, state.lanes, restart));
}

}  // namespace pelm::synth
