#pragma once
// The logarithmic converter from keyboard control voltage (linear in
// frequency) to semitones: octave from the integer part, cents from a table.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace pelm::z4410 {

class PitchConverter {
public:
    static constexpr int32_t kMaxInput = 1535;
    static constexpr int32_t kCentSteps = 1200;

    PitchConverter() {
        oct_[0] = 0.0f;
        norm_[0] = 1.0f;
        for (int32_t i = 1; i <= kMaxInput; ++i) {
            const double octave = std::floor(std::log2(static_cast<double>(i)));
            oct_[i] = static_cast<float>(12.0 * octave);
            norm_[i] = static_cast<float>(std::exp2(-octave));
        }
        for (int32_t c = 0; c <= kCentSteps; ++c) cents_[c] = static_cast<float>(12.0 * std::log2(1.0 + c / 1200.0));
    }

    static const PitchConverter& Instance() {
        static const PitchConverter converter;
        return converter;
    }

    // Semitones of control voltage cv (2^(n/12)/120 gives n, up to 1/1200 octave flat).
    float Semitones(float cv) const {
        float x = cv * 120.0f;
        if (!(x > 0.0f)) x = 0.0f;  // also catches NaN
        x = std::min(x, static_cast<float>(kMaxInput));
        const int32_t i = static_cast<int32_t>(x);
        const float m = x * norm_[i];
        const int32_t c = std::clamp(static_cast<int32_t>((m - 1.0f) * 1200.0f), 0, kCentSteps);
        return cents_[c] + oct_[i];
    }

    float Oct(int32_t i) const { return oct_[i]; }
    float Norm(int32_t i) const { return norm_[i]; }
    float Cents(int32_t c) const { return cents_[c]; }

private:
    std::array<float, kMaxInput + 1> oct_{};
    std::array<float, kMaxInput + 1> norm_{};
    std::array<float, kCentSteps + 1> cents_{};
};

}  // namespace pelm::z4410
