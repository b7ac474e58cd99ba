#pragma once
// The logarithmic converter from keyboard control voltage (linear in
// frequency) to semitones: octave from the integer part, cents from a table.

#include <array>
#include <cmath>
#include <cstdint>

#include "engine/LaneVector.h"

namespace pelm::synth {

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

    // Semitones of control voltages cv, four lanes (2^(n/12)/120 gives n, up
    // to 1/1200 octave flat). A negative or NaN voltage gives 0.
    template <class L>
    HALVO_LANE_INLINE typename L::F SemitoneLanes(typename L::F cv) const {
        using F = typename L::F;
        const F top = F::Broadcast(static_cast<float>(kMaxInput));
        const F x = Min(Max(cv * F::Broadcast(120.0f), F::Broadcast(0.0f)), top);
        const auto i = Truncate(x);
        const F m = x * Gather(norm_.data(), i);
        const auto c = Truncate(
            Clamp((m - F::Broadcast(1.0f)) * F::Broadcast(1200.0f), F::Broadcast(0.0f), F::Broadcast(kCentSteps)));
        return Gather(cents_.data(), c) + Gather(oct_.data(), i);
    }
    float Semitones(float cv) const { return SemitoneLanes<ScalarLanes>(ScalarFloat4::Broadcast(cv)).Lane(0); }

    float Oct(int32_t i) const { return oct_[i]; }
    float Norm(int32_t i) const { return norm_[i]; }
    float Cents(int32_t c) const { return cents_[c]; }

private:
    std::array<float, kMaxInput + 1> oct_{};
    std::array<float, kMaxInput + 1> norm_{};
    std::array<float, kCentSteps + 1> cents_{};
};

}  // namespace pelm::synth
