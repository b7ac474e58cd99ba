#include "engine/SingleLaneChain.h"

#include <utility>

#include "engine/VoiceEngine.h"
#include "engine/OscillatorKernels.h"
#include "engine/VoiceChainKernel.h"
#if defined(__SSE2__)
#include "engine/SingleLane.h"
#endif

namespace pelm::synth::halvo {

#if defined(__SSE2__)

namespace {

// The chain runs only while lane K is the block's one active lane, so the
// oscillators run on all (that is, K's) lanes, as their stages would.
template <int K, int32_t kWave1, int32_t kWave2>
void RunChain(VoiceBlock& b, const VoiceChainFrame& fr, const float* ext, const float* initialGain,
              NativeLanes::F& left, NativeLanes::F& right) {
    using L = SingleLane<K>;
    constexpr bool kRingReady = kWave2 == kVco2RingMod;
    const auto vco1 = [](VoiceBlock& v, const OscillatorFrame& f) HALVO_LANE_INLINE_LAMBDA {
        oscillator_kernels::Vco1Lanes<L, kWave1, kRingReady, true>(v, f, AllLanes{});
    };
    const auto vco2 = [](VoiceBlock& v, const OscillatorFrame& f) HALVO_LANE_INLINE_LAMBDA {
        oscillator_kernels::Vco2Lanes<L, kWave2, true>(v, f, AllLanes{});
    };
    RunVoiceChain<L>(b, L::kAllBits, fr, vco1, vco2, ext, initialGain, left, right);
}

constexpr int32_t kWaveforms = 4;

// Chains of lane K, indexed by 4·(VCO 1 waveform) + VCO 2 waveform.
template <int K, std::size_t... kPair>
constexpr std::array<SingleLaneChain, sizeof...(kPair)> LaneChains(std::index_sequence<kPair...>) {
    return {RunChain<K, static_cast<int32_t>(kPair) / kWaveforms, static_cast<int32_t>(kPair) % kWaveforms>...};
}

template <int K>
constexpr auto kLaneChains = LaneChains<K>(std::make_index_sequence<kWaveforms * kWaveforms>{});

}  // namespace

std::array<SingleLaneChain, kLanesPerBlock> SingleLaneChains(int32_t vco1Waveform, int32_t vco2Waveform) {
    const int32_t pair = kWaveforms * oscillator_kernels::ClampWaveform(vco1Waveform) +
                         oscillator_kernels::ClampWaveform(vco2Waveform);
    return {kLaneChains<0>[pair], kLaneChains<1>[pair], kLaneChains<2>[pair], kLaneChains<3>[pair]};
}

#else

std::array<SingleLaneChain, kLanesPerBlock> SingleLaneChains(int32_t, int32_t) { return {}; }

#endif

}  // namespace pelm::synth::halvo
