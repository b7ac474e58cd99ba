#pragma once
// The noise source: one shift register shared by all lanes, stepped once per
// lane in lane order.

#include <cstdint>

namespace pelm::z4410 {

inline constexpr float kNoiseRawLevel = 0.06f;

// One step: with bit 30 set the register takes the feedback taps 0x1064 and
// shifts in a 1, else it only shifts. Equivalently the shifted register is
// XORed with 0x20c9 whenever bit 30 was set.
inline constexpr uint32_t kNoiseTaps = 0x20c9u;

// Advances the register and returns the lane's raw value, ±0.06.
inline float NextNoise(uint32_t& reg) {
    const uint32_t bit = (reg >> 30) & 1u;
    reg = (reg << 1) ^ (kNoiseTaps & (0u - bit));
    return bit != 0 ? kNoiseRawLevel : -kNoiseRawLevel;
}

// Four steps at once. The taps lie below bit 14, so for the next four steps
// bit 30 is just bits 30, 29, 28 and 27 of the register as it stands: those
// four bits give the four raw values and, as a polynomial product with the
// taps, the feedback of the four steps.
class NoiseSteps4 {
public:
    constexpr NoiseSteps4() {
        for (uint32_t top = 0; top < 16; ++top) {
            uint32_t feedback = 0;
            for (int32_t k = 0; k < 4; ++k) {
                const bool bit = (top >> (3 - k) & 1u) != 0;
                raw_[top][k] = bit ? kNoiseRawLevel : -kNoiseRawLevel;
                if (bit) feedback ^= kNoiseTaps << (3 - k);
            }
            feedback_[top] = feedback;
        }
    }

    // Advances the register four steps and returns the four raw values.
    const float* Next(uint32_t& reg) const {
        const uint32_t top = (reg >> 27) & 0xfu;
        reg = (reg << 4) ^ feedback_[top];
        return raw_[top];
    }

private:
    alignas(16) float raw_[16][4]{};
    uint32_t feedback_[16]{};
};

inline constexpr NoiseSteps4 kNoiseSteps4{};

}  // namespace pelm::z4410
