#pragma once
// Saturation gain of the filters' resonance loops and the voice amplifier's
// gain curve: smooth monotonic curves through measured points.

#include <array>
#include <cstdint>

#include "engine/LaneVector.h"

namespace pelm::synth {

struct ShapeTables {
    static constexpr int32_t kSatSize = 513;  // index 512·|u|
    static constexpr int32_t kVcaSize = 501;  // index 1500·control
    std::array<float, kSatSize> sat{};
    std::array<float, kVcaSize> vca{};

    ShapeTables();
    static const ShapeTables& Instance();
};

// The filters' saturator: u·Sat(512·|u|) below |u| = 1, else the limit ±0.233536.
inline constexpr float kSaturationLimit = 0.233536f;

template <class L>
HALVO_LANE_INLINE typename L::F SaturateLanes(const ShapeTables& t, typename L::F u) {
    using F = typename L::F;
    const F x = F::Broadcast(512.0f) * Abs(u);
    const auto inside = x < F::Broadcast(512.0f);
    // Lanes beyond the table (or NaN) read entry 0 and take the limit.
    const F xs = Select(inside, x, F::Broadcast(0.0f));
    const auto k = Truncate(xs);
    F at, next;
    GatherPair(t.sat.data(), k, at, next);
    const F curve = u * (at + (next - at) * (xs - ToFloat(k)));
    const F limit = Clamp(u, F::Broadcast(-1.0f), F::Broadcast(1.0f)) * F::Broadcast(kSaturationLimit);
    return Select(inside, curve, limit);
}

// Voice amplifier: control ctl = 1500·(initial gain + envelope output), m the
// modulation gain. Fully open at 500 (clamping its input to ±0.33333),
// silent at 0.00001 and below.
inline constexpr float kAmplifierClamp = 0.33333f;

template <class L>
HALVO_LANE_INLINE typename L::F AmplifierLanes(const ShapeTables& t, typename L::F input, typename L::F ctl,
                                               typename L::F m) {
    using F = typename L::F;
    const auto open = ctl >= F::Broadcast(500.0f);
    const F clamped = Clamp(input, F::Broadcast(-kAmplifierClamp), F::Broadcast(kAmplifierClamp)) * m;
    // Sustained notes often hold the amplifier fully open.
    if (open.Bits() == L::kAllBits) return clamped;
    const auto partly = ctl > F::Broadcast(0.00001f);
    const auto onCurve = partly & ~open;
    const F c = Select(onCurve, ctl, F::Broadcast(0.0f));
    const auto k = Truncate(c);
    F at, next;
    GatherPair(t.vca.data(), k, at, next);
    const F gain = at + (next - at) * (c - ToFloat(k));
    const F curve = Flush(gain * input) * m;
    return Select(open, clamped, Select(onCurve, curve, F::Broadcast(0.0f)));
}

}  // namespace pelm::synth
