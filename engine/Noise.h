#pragma once
// The noise source: one shift register shared by all lanes, stepped once per
// lane in lane order.

#include <cstdint>

namespace pelm::z4410 {

inline constexpr float kNoiseRawLevel = 0.06f;

// Advances the register and returns the lane's raw value, ±0.06.
inline float NextNoise(uint32_t& reg) {
    if (reg & (1u << 30)) {
        reg = ((reg ^ 0x1064u) << 1) | 1u;
        return kNoiseRawLevel;
    }
    reg <<= 1;
    return -kNoiseRawLevel;
}

}  // namespace pelm::z4410
