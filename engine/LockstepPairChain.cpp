/*
 * Builds at compile time a table of sixteen two-block lockstep chains, one per pair of waveform
 * switches. Each entry is an instance of RunPair whose oscillator kernels are fixed by its
 * template arguments. LockstepPairChainFor clamps both switches and returns the matching entry.
 */
#include "engine/LockstepPairChain.h"

#include <array>
#include <utility>

#include "engine/VoiceEngine.h"
#include "engine/LaneGroup.h"
#include "engine/OscillatorKernels.h"
#include "engine/VoiceChainKernel.h"

namespace pelm::synth::halvo {

namespace {

using PairLanes = GroupLanes<NativeLanes, 2>;

// The oscillators as their stages run them: over the pair's active lanes.
template <int32_t kWave1, int32_t kWave2>
void RunPair(VoiceBlock& b, const VoiceChainFrame& fr, const float* ext, const float* initialGain,
             NativeLanes::F& left, NativeLanes::F& right) {
    using L = PairLanes;
    const auto vco1 = [](VoiceBlock& v, const OscillatorFrame& f) HALVO_LANE_INLINE_LAMBDA {
        ForActiveLanes<L>(ActiveBits<L>(v), [&](auto active) HALVO_LANE_INLINE_LAMBDA {
            // The ring-ready form, which also writes VCO 1's square, is chosen only when VCO 2 is
            // the ring modulator that reads it. The final true makes both oscillators step by
            // their kept increments and rows.
            oscillator_kernels::Vco1Lanes<L, kWave1, kWave2 == kVco2RingMod, true>(v, f, active);
        });
    };
    const auto vco2 = [](VoiceBlock& v, const OscillatorFrame& f) HALVO_LANE_INLINE_LAMBDA {
        ForActiveLanes<L>(ActiveBits<L>(v), [&](auto active) HALVO_LANE_INLINE_LAMBDA {
            oscillator_kernels::Vco2Lanes<L, kWave2, true>(v, f, active);
        });
    };
    RunVoiceChain<L>(b, ActiveBits<L>(b), fr, vco1, vco2, ext, initialGain, left, right);
}

constexpr int32_t kWaveforms = 4;

// Indexed by 4·(VCO 1 waveform) + VCO 2 waveform.
template <std::size_t... kPair>
constexpr std::array<LockstepPairChain, sizeof...(kPair)> PairChains(std::index_sequence<kPair...>) {
    // Entry k runs VCO 1 waveform k / 4 and VCO 2 waveform k % 4. For example, entry 9 runs
    // waveforms 2 and 1.
    return {RunPair<static_cast<int32_t>(kPair) / kWaveforms, static_cast<int32_t>(kPair) % kWaveforms>...};
}

constexpr auto kPairChains = PairChains(std::make_index_sequence<kWaveforms * kWaveforms>{});

}  // namespace

LockstepPairChain LockstepPairChainFor(int32_t vco1Waveform, int32_t vco2Waveform) {
    // Clamping keeps the index within 0..15. For example, switches 5 and -1 clamp to 3 and 0,
    // which gives entry 12.
    return kPairChains[kWaveforms * oscillator_kernels::ClampWaveform(vco1Waveform) +
                       oscillator_kernels::ClampWaveform(vco2Waveform)];
}

}  // namespace pelm::synth::halvo
