#pragma once
// Delay rings in the work area's effect memory: a power-of-two number of
// frames of `stride` floats, addressed through a mask. The write index counts
// up or down by one frame per sample; "older" means further from it.

#include <cstdint>

namespace pelm::synth {

enum class FxRingDirection { kUp, kDown };

// Frame index `delay` frames older than the frame at writeIndex.
template <FxRingDirection D>
inline uint32_t RingOlder(uint32_t writeIndex, uint32_t delay, uint32_t mask) {
    return (D == FxRingDirection::kDown ? writeIndex + delay : writeIndex - delay) & mask;
}

template <FxRingDirection D>
inline void RingAdvance(uint32_t& writeIndex, uint32_t mask) {
    writeIndex = (D == FxRingDirection::kDown ? writeIndex - 1u : writeIndex + 1u) & mask;
}

// Sample `delay` frames back (delay 0 is the sample just written).
template <FxRingDirection D>
inline float RingRead(const float* line, uint32_t stride, uint32_t channel, uint32_t writeIndex, uint32_t mask,
                      uint32_t delay) {
    return line[RingOlder<D>(writeIndex, delay, mask) * stride + channel];
}

// Linear-interpolated read at a fractional delay >= 0: i = trunc(delay), a + (b - a) * f.
template <FxRingDirection D>
inline float RingReadLinear(const float* line, uint32_t stride, uint32_t channel, uint32_t writeIndex,
                            uint32_t mask, float delay) {
    const auto i = static_cast<uint32_t>(delay);
    const float f = delay - static_cast<float>(i);
    const float a = line[RingOlder<D>(writeIndex, i, mask) * stride + channel];
    const float b = line[RingOlder<D>(writeIndex, i + 1u, mask) * stride + channel];
    return a + (b - a) * f;
}

// Caps a computed length at the ring's capacity (rates above 192 kHz would exceed some rings).
inline uint32_t RingCapLength(uint32_t length, uint32_t mask) { return length > mask ? mask : length; }

}  // namespace pelm::synth
