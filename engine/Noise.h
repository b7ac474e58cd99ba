#pragma once
// The noise source: one shift register shared by all lanes, stepped once per
// lane in lane order.

#include <cstdint>

namespace pelm::z4410 {

inline constexpr float kNoiseRawLevel = 0.06f;

// Advances the register and returns the lane's raw value, ±0.06: with bit
// 30 set the register takes the feedback taps and shifts in a 1.
inline float NextNoise(uint32_t& reg) {
    const uint32_t bit = (reg >> 30) & 1u;
    reg = ((reg ^ (0x1064u & (0u - bit))) << 1) | bit;
    return bit != 0 ? kNoiseRawLevel : -kNoiseRawLevel;
}

}  // namespace pelm::z4410
