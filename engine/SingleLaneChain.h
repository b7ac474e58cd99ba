#pragma once
// The voice chain of a block with one sounding lane, on that lane alone
// (SingleLane.h), with both oscillators built in: one function per lane and
// pair of waveforms, so the oscillators' outputs reach the mixer in registers
// and no call or spill sits on the lane's chain of dependent steps.

#include <array>
#include <cstdint>

#include "engine/LaneVector.h"
#include "engine/VoiceBlock.h"

namespace pelm::synth::halvo {

struct VoiceChainFrame;

// The chain of one lane of b with kept increments; the lane's sum is added to
// its position of left and right.
using SingleLaneChain = void (*)(VoiceBlock& b, const VoiceChainFrame& fr, const float* ext,
                                 const float* initialGain, NativeLanes::F& left, NativeLanes::F& right);

// The chains of lanes 0..3 for these waveform switches (clamped as the
// oscillator stages clamp them); nullptr where the build has no SSE2.
std::array<SingleLaneChain, kLanesPerBlock> SingleLaneChains(int32_t vco1Waveform, int32_t vco2Waveform);

}  // namespace pelm::synth::halvo
