#pragma once
// The noise source: one shift register shared by all lanes, stepped once per
// lane in lane order.

#include <cstdint>

namespace pelm::synth {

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

    // The raw values of the four steps whose bits are top (first step in bit 3).
    const float* Raw(uint32_t top) const { return raw_[top]; }

    // Advances the register four steps and returns the four raw values.
    const float* Next(uint32_t& reg) const {
        const uint32_t top = (reg >> 27) & 0xfu;
        reg = (reg << 4) ^ feedback_[top];
        return Raw(top);
    }

private:
    alignas(16) float raw_[16][4]{};
    uint32_t feedback_[16]{};
};

inline constexpr NoiseSteps4 kNoiseSteps4{};

// Up to 32 steps at once. For the next 18 steps bit 30 is the register's own
// bit 30 - k (the feedback lands below it until then), so a run of k <= 16
// steps reads its k values straight off bits 30.. 31 - k, and its feedback is
// the carry-less product of those bits with the taps: two look-ups of eight
// bits each.
class NoiseJump {
public:
    constexpr NoiseJump() {
        for (uint32_t byte = 0; byte < 256; ++byte) {
            uint32_t product = 0;
            for (int32_t k = 0; k < 8; ++k)
                if ((byte >> k & 1u) != 0) product ^= kNoiseTaps << k;
            feedback_[byte] = product;
            for (int32_t k = 0; k < 8; ++k) raw8_[byte][k] = (byte >> (7 - k) & 1u) != 0 ? kNoiseRawLevel : -kNoiseRawLevel;
        }
    }

    // Advances the register `steps` (0..32) steps and returns their values as
    // bits, the first step's in bit 31 (set: +0.06), the bits below the last
    // step's 0.
    __attribute__((always_inline)) uint32_t Next(uint32_t& reg, int32_t steps) const {
        if (steps == 32) {  // every lane of eight blocks: constant shifts
            const uint32_t high = Run(reg, 16);
            return high << 16 | Run(reg, 16);
        }
        if (steps <= 0) return 0;
        const int32_t first = steps < 16 ? steps : 16;
        uint32_t bits = Run(reg, first) << (32 - first);
        if (steps > 16) bits |= Run(reg, steps - 16) << (32 - steps);
        return bits;
    }

    // Four raw values of consecutive steps from four bits, the first step's
    // the most significant.
    static const float* Raw4(uint32_t nibble) { return kNoiseSteps4.Raw(nibble); }
    // The same for eight steps from eight bits.
    const float* Raw8(uint32_t byte) const { return raw8_[byte]; }
    const float (*Raw8Table() const)[8] { return raw8_; }

private:
    // k (1..16) steps; their bits with the first step's in bit k - 1.
    __attribute__((always_inline)) uint32_t Run(uint32_t& reg, int32_t k) const {
        const uint32_t bits = (reg >> (31 - k)) & ((1u << k) - 1u);
        reg = (reg << k) ^ (feedback_[bits >> 8] << 8) ^ feedback_[bits & 0xffu];
        return bits;
    }

    alignas(32) float raw8_[256][8]{};
    uint32_t feedback_[256]{};
};

inline constexpr NoiseJump kNoiseJump{};

}  // namespace pelm::synth
