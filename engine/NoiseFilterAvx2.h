#pragma once
// The noise filters of the blocks a span leaves quiet, on eight-lane AVX2
// values (two blocks a value), defined in NoiseFilterAvx2.cpp, which alone is
// built for AVX2 besides the voice chain. The engine takes them where the
// processor has AVX2 and the four-lane form elsewhere; both give the same bits.

#include <cstdint>

#include "engine/VoiceBlock.h"

namespace pelm::synth {

// What the filters of a span read besides the blocks.
struct SpanNoiseInputs {
    const uint32_t* bits = nullptr;     // each sample's register bits, lane 0's in bit 31 (NoiseJump)
    int32_t samples = 0;
    const float (*raw8)[8] = nullptr;   // raw values of eight lanes by their byte of bits (NoiseJump)
    float whitePole = 0.0f, pinkPole = 0.0f;
    int32_t totalLanes = 0;             // lanes past these keep their values
};

// The filters of the blocks `todo` (bit per block) over the span, their
// state kept in registers meanwhile.
using SpanNoiseFilters = void (*)(VoiceBlock* blocks, uint32_t todo, const SpanNoiseInputs& in);

// The AVX2 form where the processor has AVX2, else nullptr; decided once.
SpanNoiseFilters EightLaneSpanNoiseFilters();

#if defined(__x86_64__)
namespace avx2 {
// The AVX2 form itself: only for processors that have AVX2.
void SpanNoiseFiltersOnPairs(VoiceBlock* blocks, uint32_t todo, const SpanNoiseInputs& in);
}  // namespace avx2
#endif

}  // namespace pelm::synth
