#pragma once
// Both envelope generators of one block for one sample, generator 2 first,
// with every constant prepared once per render call: the coefficient lanes
// and the block's trigger sources. A block whose lanes in use each either hold
// a key in attack or sustain, or rest, takes a short path that keeps every
// field in registers and computes what the phases would; any other block runs
// the phases themselves.

#include <cstdint>

#include "engine/Envelopes.h"
#include "engine/LaneVector.h"
#include "engine/VoiceBlock.h"

namespace pelm::z4410 {

// Where one block's envelopes read their triggers.
struct EnvelopeSources {
    const float* kbdTrigger = nullptr;  // "KBD TRIG IN" (unused when it is the switch)
    const float* eg1Trigger = nullptr;  // envelope 1's trigger, the switch turned into lanes
    bool kbdFromSwitch = false;
    int32_t lanes = 0;     // lanes in use
    uint32_t inUse = 0;    // their bits, FirstLaneBits(lanes)
};

// The coefficient lanes of both generators.
template <class L>
struct EnvelopePairLanes {
    Eg2LevelLanes<L> eg2;
    Eg1LevelLanes<L> eg1;
    float hold;
    float delay;
    bool switchPressed;

    EnvelopePairLanes() : EnvelopePairLanes(Eg2Coefficients{}, Eg1Coefficients{}, false) {}
    EnvelopePairLanes(const Eg2Coefficients& c2, const Eg1Coefficients& c1, bool pressed)
        : eg2(c2), eg1(c1), hold(c2.hold), delay(c1.delay), switchPressed(pressed) {}
};

namespace envelope_detail {

// The short path; false (nothing written) when the block does not fit it.
template <class L>
HALVO_LANE_INLINE bool StepSteadyPair(VoiceBlock& b, const EnvelopeSources& src, const EnvelopePairLanes<L>& c) {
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
    return true;
}

}  // namespace envelope_detail

// Both generators of a block with at least one mask bit set (a block without
// any may be settled, which the engine checks first).
template <class L, class OnRestart>
HALVO_LANE_INLINE void StepEnvelopePair(VoiceBlock& b, const EnvelopeSources& src, const EnvelopePairLanes<L>& c,
                                        OnRestart&& restart) {
    if (envelope_detail::StepSteadyPair<L>(b, src, c)) return;
    if (src.kbdFromSwitch) Eg2SwitchGatePhase<L>(b, src.lanes, c.switchPressed, c.hold);
    else Eg2GatePhase<L>(b, src.lanes, src.kbdTrigger, c.hold);
    Eg2LevelPhase<L>(b, c.eg2, restart);
    Eg1GatePhase<L>(b, src.eg1Trigger, c.delay);
    Eg1LevelPhase<L>(b, src.lanes, c.eg1);
}

}  // namespace pelm::z4410
