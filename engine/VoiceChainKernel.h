#pragma once
// The voice chain of the blocks a lane type spans (both oscillators, mixer,
// high-pass and low-pass filters, voice amplifier, the block's share of the
// voice sum) as a kernel over any lane type: VoiceChain.cpp runs it on the
// four-lane types and the lockstep groups, VoiceChainAvx2.cpp on the
// eight-lane AVX2 values.

#include <cstdint>

#include "engine/Filters.h"
#include "engine/VoiceEngine.h"
#include "engine/LaneGroup.h"
#include "engine/Oscillators.h"
#include "engine/ShapeTables.h"
#include "engine/VoiceBlock.h"

namespace pelm::synth::halvo {

inline constexpr float kPhonesGain = 5.744681f;
inline constexpr float kPhonesLimit = 0.186666f;

// The chain of the L::kBlocks blocks starting at b; the sum of each block is
// added to left and right (four-lane accumulators, one per lane position) in
// block order. The stages are OscillatorStage pointers or callables of the
// same form (inlined where the chain is made for one pair of waveforms).
template <class L, class Sum, class Stage1, class Stage2>
HALVO_LANE_INLINE void RunVoiceChain(VoiceBlock& b, uint32_t bits, const VoiceChainFrame& fr, Stage1&& stage1,
                                     Stage2&& stage2, const float* ext, const float* initialGain, Sum& left,
                                     Sum& right) {
    using F = typename L::F;
    using I = typename L::I;
    const VoiceChainControls& controls = *fr.controls;
    stage1(b, controls.vco1);
    stage2(b, controls.vco2);
    const F level1 = F::Broadcast(controls.level1), level2 = F::Broadcast(controls.level2);
    const F noiseFloor = F::Broadcast(0.0001f);
    const F xa = F::Broadcast(fr.xa);
    const F half = F::Broadcast(0.5f), gainFloor = F::Broadcast(0.00001f), one = F::Broadcast(1.0f);
    const F volume = F::Broadcast(fr.volume);
    const F phonesGain = F::Broadcast(kPhonesGain);
    const F phonesHigh = F::Broadcast(kPhonesLimit), phonesLow = F::Broadcast(-kPhonesLimit);
    const F none = F::Broadcast(0.0f);
    const ShapeTables& shapes = *controls.shapes;
    ForActiveLanes<L>(bits, [&](auto active) HALVO_LANE_INLINE_LAMBDA {
        F mix = level1 * F::Load(b.vco1Out) + level2 * F::Load(b.vco2Out) + noiseFloor * F::Load(b.whiteNoise) +
                F::Load(ext);
        if (fr.addInput) {
            const I lane = I::Load(b.laneRoute);
            const I both = I::Broadcast(0), leftOnly = I::Broadcast(1), rightOnly = I::Broadcast(2);
            mix = mix + (Select((lane == both) | (lane == leftOnly), F::Broadcast(fr.inputLeft), none) +
                         Select((lane == both) | (lane == rightOnly), F::Broadcast(fr.inputRight), none));
        }
        StoreMasked(b.mixerSum, active, mix);
        const F high = HighPassLanes<L>(shapes, b, active, mix);
        const F low = LowPassLanes<L>(shapes, b, active, high * F::Broadcast(kLowPassInputGain));

        const F m = Clamp(xa + F::Load(b.ampOffset) + half, gainFloor, one);
        const F ctl = (Max(F::Load(initialGain), gainFloor) + F::Load(b.eg2AmpOut)) * F::Broadcast(1500.0f);
        const F amp = AmplifierLanes<L>(shapes, low, ctl, m);
        StoreMasked(b.ampOut, active, amp);

        // A lane without a velocity never reaches the sum.
        const auto sounding = Restrict(active, I::Load(b.velocity) != I::Broadcast(0));
        const F v = volume * amp;
        StoreMasked(b.signalOut, sounding, Flush((v + F::Load(b.signalOut)) * half));
        const I route = I::Load(b.laneRoute);
        const auto toLeft = sounding & (route != I::Broadcast(2));
        const auto toRight = sounding & (route != I::Broadcast(1));
        const F vLeft = Select(toLeft, v, none), vRight = Select(toRight, v, none);
        HALVO_EACH_PART for (int32_t k = 0; k < L::kBlocks; ++k) {
            left = left + PartOf(vLeft, k);
            right = right + PartOf(vRight, k);
        }
        const F phones = Clamp(phonesGain * v, phonesLow, phonesHigh);
        StoreMasked(b.phonesOut, sounding, Flush((phones + F::Load(b.phonesOut)) * half));
    });
}

}  // namespace pelm::synth::halvo
