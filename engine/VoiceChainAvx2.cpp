// The voice chain of four blocks at a time on eight-lane AVX2 values.
// This file alone is built with -mavx2 (never -mfma, so no multiply and add
// fuse: the samples stay those of the four-lane path), and it is called only
// where the processor has AVX2. Whatever it instantiates takes one of its own
// lane types as an argument or lives in its namespace, so no function
// compiled here can stand in for a plain one at link time (the test
// EngineAvx2ObjectKeepsToItself checks the object's symbols).

#if defined(__AVX2__)

#include "engine/VoiceChainAvx2.h"

#include "engine/LaneVectorAvx2.h"
#include "engine/OscillatorKernels.h"
#include "engine/VoiceChainKernel.h"

namespace pelm::synth::avx2 {

void QuadChain(VoiceBlock& b, const halvo::VoiceChainFrame& fr, OscillatorStage vco1, OscillatorStage vco2,
               const float* ext, const float* initialGain, NativeLanes::F& left, NativeLanes::F& right) {
    halvo::RunVoiceChain<QuadLanes>(b, ActiveBits<QuadLanes>(b), fr, vco1, vco2, ext, initialGain, left, right);
}

const halvo::EightLaneChain kEightLaneChain{QuadChain, Vco1Stage<QuadLanes, true>, Vco2Stage<QuadLanes, true>};

}  // namespace pelm::synth::avx2

#endif
