#include "engine/Envelopes.h"

#include <algorithm>
#include <type_traits>

#include "engine/VoiceEngine.h"

namespace pelm::synth {

float Eg2ReleaseThreshold(float release) {
    const float keep = 1.0f - release;
    if (keep >= 0.9999659f) return 0.01f;
    if (keep >= 0.99981254f) return 0.005f;
    return 0.001f;
}

namespace halvo {

namespace {

// The vector path skips settled blocks; the reference runs every one.
template <class L>
constexpr bool kSkipsSettled = !std::is_same_v<L, ScalarLanes>;

}  // namespace

template <class L>
void VoiceEngine::StepEnvelope2() {
    StepEnvelope2Blocks<L>(BlockBits(0, layout_.blocksInUse), control_.Value(kBankSustain));
}

template <class L>
void VoiceEngine::StepEnvelope2Blocks(uint32_t todo, float sustainValue) {
    if constexpr (kSkipsSettled<L>) {
        todo &= ~eg2Settled_;
        if (todo == 0) return;
    }
    const Eg2Coefficients c = Eg2CoefficientsNow(sustainValue);
    const Eg2LevelLanes<L> level(c);
    for (; todo != 0; todo &= todo - 1) {
        const auto bi = static_cast<int32_t>(__builtin_ctz(todo));
        VoiceBlock& b = blocks_[bi];
        const int32_t lanes = layout_.LanesInBlock(bi);
        const float* trigger = signals_.Input(bi, kJackKbdTrigIn);
        const bool fromSwitch = signals_.FromMomentarySwitch(bi, kJackKbdTrigIn);
        if constexpr (kSkipsSettled<L>) {
            if (Eg2Settled<L>(b, lanes, trigger, fromSwitch, switchPressed_)) {
                // The block stays settled while its trigger changes only through
                // the keyboard or the switch, which wake it; a cable from any
                // other output is read again every sample.
                if (fromSwitch || trigger == b.kbdTrig) eg2Settled_ |= 1u << bi;
                continue;
            }
            // The gate phase may open lanes, which envelope 1 then runs.
            eg1Settled_ &= ~(1u << bi);
        }
        if (fromSwitch) Eg2SwitchGatePhase<L>(b, lanes, switchPressed_, c.hold);
        else Eg2GatePhase<L>(b, lanes, trigger, c.hold);
        Eg2LevelPhase<L>(b, level, [this, &b](int32_t p) { CompletePendingRestart(b, p); });
    }
}

template <class L>
void VoiceEngine::StepEnvelope1() {
    StepEnvelope1Blocks<L>(BlockBits(0, layout_.blocksInUse));
}

template <class L>
void VoiceEngine::StepEnvelope1Blocks(uint32_t todo) {
    if constexpr (kSkipsSettled<L>) {
        todo &= ~eg1Settled_;
        if (todo == 0) return;
    }
    const Eg1Coefficients c = Eg1CoefficientsNow();
    for (; todo != 0; todo &= todo - 1) {
        const auto bi = static_cast<int32_t>(__builtin_ctz(todo));
        VoiceBlock& b = blocks_[bi];
        const int32_t lanes = layout_.LanesInBlock(bi);
        if constexpr (kSkipsSettled<L>) {
            // Without an active lane nothing reads the trigger, so only a
            // change of the lane mask or of the block's state wakes it.
            if (Eg1Settled(b, lanes)) {
                eg1Settled_ |= 1u << bi;
                continue;
            }
        }
        Eg1GatePhase<L>(b, Eg1Trigger(bi), c.delay);
        Eg1LevelPhase<L>(b, lanes, c);
    }
}

Eg2Coefficients VoiceEngine::Eg2CoefficientsNow(float sustainValue) const {
    Eg2Coefficients c;
    c.hold = eg2Hold_;
    c.attack = eg2Attack_;
    c.decay = eg2Decay_;
    c.release = eg2Release_;
    c.fast = rates_.fastRelease;
    c.sustain = sustainValue - 1.0f;
    return c;
}

Eg1Coefficients VoiceEngine::Eg1CoefficientsNow() const {
    Eg1Coefficients c;
    c.delay = eg1Delay_;
    c.attack = eg1Attack_;
    c.release = eg1Release_;
    c.fast = rates_.fastRelease;
    c.monoSingle = !polyMode_ && !multiTrigger_;
    return c;
}

const float* VoiceEngine::Eg1Trigger(int32_t bi) const {
    // The momentary switch as a trigger: active low, like a key.
    alignas(16) static constexpr float kPressedLanes[kLanesPerBlock] = {0.0f, 0.0f, 0.0f, 0.0f};
    alignas(16) static constexpr float kReleasedLanes[kLanesPerBlock] = {1.0f, 1.0f, 1.0f, 1.0f};
    const int32_t source = signals_.Input(bi, kJackEg1TrigIn) != nullptr ? kJackEg1TrigIn : kJackKbdTrigIn;
    if (signals_.FromMomentarySwitch(bi, source)) return switchPressed_ ? kPressedLanes : kReleasedLanes;
    return signals_.Input(bi, source);
}

void VoiceEngine::PrepareEnvelopes() {
    // The sustain entry moves every sample: StepEnvelopePairs sets it.
    const Eg2Coefficients c2 = Eg2CoefficientsNow(1.0f);
    const Eg1Coefficients c1 = Eg1CoefficientsNow();
    envelopes_.Prepare(c2, c1, switchPressed_);
    for (int32_t bi = 0; bi < layout_.blocksInUse; ++bi) {
        EnvelopeSources& src = envelopeSources_[bi];
        src.lanes = layout_.LanesInBlock(bi);
        src.inUse = FirstLaneBits(src.lanes);
        src.kbdTrigger = signals_.Input(bi, kJackKbdTrigIn);
        src.kbdFromSwitch = signals_.FromMomentarySwitch(bi, kJackKbdTrigIn);
        src.eg1Trigger = Eg1Trigger(bi);
    }
}

void VoiceEngine::StepEnvelopeBlocks(uint32_t todo) {
    using L = NativeLanes;
    const EnvelopePairLanes<L>& c = envelopes_.lanes;
    for (; todo != 0; todo &= todo - 1) {
        const auto bi = static_cast<int32_t>(__builtin_ctz(todo));
        const uint32_t bit = 1u << bi;
        VoiceBlock& b = blocks_[bi];
        const EnvelopeSources& src = envelopeSources_[bi];
        const auto restart = [this, &b](int32_t p) { CompletePendingRestart(b, p); };
        // A block with a mask bit set is settled in neither generator: only
        // the envelope 2 step opens lanes, and it wakes envelope 1 then.
        if (b.laneMask != 0) {
            StepEnvelopeBlock<L>(b, bit, src, envelopes_, restart);
            continue;
        }
        if ((eg2Settled_ & bit) == 0) {
            if (Eg2Settled<L>(b, src.lanes, src.kbdTrigger, src.kbdFromSwitch, c.switchPressed)) {
                // As in StepEnvelope2Blocks: a cable from another output is read again every sample.
                if (src.kbdFromSwitch || src.kbdTrigger == b.kbdTrig) eg2Settled_ |= bit;
            } else {
                eg1Settled_ &= ~bit;
                if (src.kbdFromSwitch) Eg2SwitchGatePhase<L>(b, src.lanes, c.switchPressed, c.hold);
                else Eg2GatePhase<L>(b, src.lanes, src.kbdTrigger, c.hold);
                Eg2LevelPhase<L>(b, c.eg2, restart);
            }
        }
        if ((eg1Settled_ & bit) == 0) {
            if (Eg1Settled(b, src.lanes)) {
                eg1Settled_ |= bit;
            } else {
                Eg1GatePhase<L>(b, src.eg1Trigger, c.delay);
                Eg1LevelPhase<L>(b, src.lanes, c.eg1);
            }
        }
    }
}

#define HALVO_INSTANTIATE(L)                       \
    template void VoiceEngine::StepEnvelope2<L>(); \
    template void VoiceEngine::StepEnvelope1<L>(); \
    template void VoiceEngine::StepEnvelope2Blocks<L>(uint32_t, float); \
    template void VoiceEngine::StepEnvelope1Blocks<L>(uint32_t);
HALVO_FOR_EACH_LANES(HALVO_INSTANTIATE)
#undef HALVO_INSTANTIATE

}  // namespace halvo

}  // namespace pelm::synth
