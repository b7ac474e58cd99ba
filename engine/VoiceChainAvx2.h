#pragma once
// The voice chain of four voice blocks on eight-lane AVX2 values
// (LaneVectorAvx2.h), defined in VoiceChainAvx2.cpp, the only file built for
// AVX2. The engine takes it where the processor has AVX2 and the four-lane
// lockstep elsewhere; both give the same bits.

#include <cstdint>

#include "engine/LaneVector.h"
#include "engine/Oscillators.h"
#include "engine/VoiceBlock.h"

namespace pelm::synth::halvo {

struct VoiceChainFrame;

struct EightLaneChain {
    // The chain of the four blocks starting at b with the stages of vco1Stage
    // and vco2Stage; each block's sum is added to left and right in block order.
    void (*quad)(VoiceBlock& b, const VoiceChainFrame& fr, OscillatorStage vco1, OscillatorStage vco2,
                 const float* ext, const float* initialGain, NativeLanes::F& left, NativeLanes::F& right) = nullptr;
    // The oscillator stages over four blocks, with kept increments.
    OscillatorStage (*vco1Stage)(int32_t waveform, bool ringReady) = nullptr;
    OscillatorStage (*vco2Stage)(int32_t waveform) = nullptr;
};

// The AVX2 forms where the processor has AVX2, else nullptr; decided once.
const EightLaneChain* EightLaneVoiceChain();

}  // namespace pelm::synth::halvo

#if defined(__x86_64__)
namespace pelm::synth::avx2 {
// The AVX2 forms themselves: only for processors that have AVX2.
extern const halvo::EightLaneChain kEightLaneChain;
}  // namespace pelm::synth::avx2
#endif
