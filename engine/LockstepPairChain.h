#pragma once
// The voice chain of two consecutive blocks in lockstep (LaneGroup.h) with
// both oscillators built in: one function per pair of waveforms, so the
// oscillators' outputs reach the mixer in registers rather than through two
// calls.

#include <cstdint>

#include "engine/LaneVector.h"
#include "engine/VoiceBlock.h"

namespace pelm::synth::halvo {

struct VoiceChainFrame;

// The chain of blocks b and b + 1 with kept increments, their sums added to
// left and right in block order. Both blocks read their external signal and
// initial gain from the same place of each (VoiceInputsInStep).
using LockstepPairChain = void (*)(VoiceBlock& b, const VoiceChainFrame& fr, const float* ext,
                                   const float* initialGain, NativeLanes::F& left, NativeLanes::F& right);

// The chain for these waveform switches (clamped as the oscillator stages clamp them).
LockstepPairChain LockstepPairChainFor(int32_t vco1Waveform, int32_t vco2Waveform);

}  // namespace pelm::synth::halvo
