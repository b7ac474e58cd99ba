#pragma once
// Small per-engine random source (xorshift32) for starting phases and drift.

#include <cstdint>

namespace pelm::synth {

class Xorshift32 {
public:
    explicit Xorshift32(uint32_t seed = 0x9e3779b9u) : state_(seed != 0 ? seed : 0x9e3779b9u) {}

    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Uniform in [0, 1): the top 24 bits, exact in float.
    float NextUnit() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
    // Uniform in [−0.5, 0.5).
    float NextCentred() { return NextUnit() - 0.5f; }

private:
    uint32_t state_;
};

}  // namespace pelm::synth
