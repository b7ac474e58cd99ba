#include "engine/Envelopes.h"

#include <algorithm>
#include <type_traits>

#include "engine/HalvoDsp.h"

namespace pelm::z4410 {

float Eg2ReleaseThreshold(float release) {
    const float keep = 1.0f - release;
    if (keep >= 0.9999659f) return 0.01f;
    if (keep >= 0.99981254f) return 0.005f;
    return 0.001f;
}

namespace halvo {

template <class L>
void CHalvoDsp::StepEnvelope2() {
    Eg2Coefficients c;
    c.hold = eg2Hold_;
    c.attack = eg2Attack_;
    c.decay = eg2Decay_;
    c.release = eg2Release_;
    c.fast = rates_.fastRelease;
    c.sustain = control_.Value(kBankSustain) - 1.0f;
    const Eg2LevelLanes<L> level(c);
    for (int32_t bi = 0; bi < layout_.blocksInUse; ++bi) {
        VoiceBlock& b = blocks_[bi];
        const int32_t lanes = layout_.LanesInBlock(bi);
        const bool fromSwitch = signals_.FromMomentarySwitch(bi, kJackKbdTrigIn);
        // The vector path skips settled blocks; the reference runs every one.
        if constexpr (!std::is_same_v<L, ScalarLanes>)
            if (Eg2Settled<L>(b, lanes, signals_.Input(bi, kJackKbdTrigIn), fromSwitch, switchPressed_)) continue;
        if (fromSwitch) Eg2SwitchGatePhase<L>(b, lanes, switchPressed_, c.hold);
        else Eg2GatePhase<L>(b, lanes, signals_.Input(bi, kJackKbdTrigIn), c.hold);
        Eg2LevelPhase<L>(b, level, [this, &b](int32_t p) { CompletePendingRestart(b, p); });
    }
}

template <class L>
void CHalvoDsp::StepEnvelope1() {
    Eg1Coefficients c;
    c.delay = eg1Delay_;
    c.attack = eg1Attack_;
    c.release = eg1Release_;
    c.fast = rates_.fastRelease;
    c.monoSingle = !polyMode_ && !multiTrigger_;
    // The momentary switch as a trigger: active low, like a key.
    alignas(16) const float pressedLanes[kLanesPerBlock] = {0.0f, 0.0f, 0.0f, 0.0f};
    alignas(16) const float releasedLanes[kLanesPerBlock] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (int32_t bi = 0; bi < layout_.blocksInUse; ++bi) {
        VoiceBlock& b = blocks_[bi];
        const int32_t lanes = layout_.LanesInBlock(bi);
        if constexpr (!std::is_same_v<L, ScalarLanes>)
            if (Eg1Settled<L>(b, lanes)) continue;
        // "EG1 TRIG IN" when patched, else "KBD TRIG IN"; either may carry the momentary switch.
        const int32_t source = signals_.Input(bi, kJackEg1TrigIn) != nullptr ? kJackEg1TrigIn : kJackKbdTrigIn;
        const float* trigger = signals_.Input(bi, source);
        if (signals_.FromMomentarySwitch(bi, source)) trigger = switchPressed_ ? pressedLanes : releasedLanes;
        Eg1GatePhase<L>(b, trigger, c.delay);
        Eg1LevelPhase<L>(b, lanes, c);
    }
}

#define HALVO_INSTANTIATE(L)                       \
    template void CHalvoDsp::StepEnvelope2<L>(); \
    template void CHalvoDsp::StepEnvelope1<L>();
HALVO_FOR_EACH_LANES(HALVO_INSTANTIATE)
#undef HALVO_INSTANTIATE

}  // namespace halvo

}  // namespace pelm::z4410
