#pragma once
// High-pass and low-pass filters of each lane, both with a saturating
// resonance loop. Coefficients come from the cutoff tables at control rate;
// the filters run every sample, four lanes at a time.

#include <cstdint>

#include "engine/CurveTables.h"
#include "engine/LaneVector.h"
#include "engine/ShapeTables.h"
#include "engine/VoiceBlock.h"

namespace pelm::synth {

// The low-pass filter's input gain after the high-pass.
inline constexpr float kLowPassInputGain = 1.2848654f;
inline constexpr float kMinPeak = 0.00001f;
// Cutoff indexes at and below this take the tables' bottom entry.
inline constexpr float kMinCutoffIndex = 0.00001f;

// Coefficients of four lanes: pole, feedback pole, peak.
template <class L>
struct FilterCoefficientLanes {
    typename L::F pole, fbPole, peak;
};

// Coefficients at cutoff indexes (index 64 = 523.25 Hz): end entries at and
// below 0.00001 and at and above 128, linear interpolation between; the peak
// is limited by the maximum-peak curve.
template <class L>
HALVO_LANE_INLINE FilterCoefficientLanes<L> CutoffCoefficientLanes(const Curve& pole, const Curve& fbPole,
                                                                   const Curve& maxPeak, typename L::F index,
                                                                   typename L::F peak) {
    using F = typename L::F;
    using I = typename L::I;
    const auto bottom = ~(index > F::Broadcast(kMinCutoffIndex));  // also catches NaN
    const auto top = index >= F::Broadcast(128.0f);
    const auto between = ~(bottom | top);
    const F x = Select(between, index, F::Broadcast(0.0f));
    const I i = Truncate(x);
    const F f = x - ToFloat(i);
    const auto interpolate = [&](const Curve& c) {
        F at, next;
        GatherPair(c.data(), i, at, next);
        const F inner = at + (next - at) * f;
        return Select(between, inner, Select(top, F::Broadcast(c[128]), F::Broadcast(c[0])));
    };
    FilterCoefficientLanes<L> r;
    r.pole = interpolate(pole);
    r.fbPole = interpolate(fbPole);
    const F limit = interpolate(maxPeak);
    r.peak = Select(peak <= F::Broadcast(kMinPeak), F::Broadcast(kMinPeak), Min(limit, peak));
    return r;
}

// The cutoff index as the tables see it: 0 at and below bottomEnd (NaN too),
// 128 at and above the top entry, else the index itself; it gives
// CutoffCoefficientLanes' coefficients of the index as long as bottomEnd is
// at most CutoffBottomEnd of the curves.
template <class L>
HALVO_LANE_INLINE typename L::F CutoffTableIndex(typename L::F index, float bottomEnd) {
    using F = typename L::F;
    const auto bottom = ~(index > F::Broadcast(bottomEnd));
    return Select(bottom, F::Broadcast(0.0f), Min(index, F::Broadcast(128.0f)));
}

// The largest cutoff index whose coefficients from these curves are
// provably those of the bottom entry (at least the entry's own 0.00001).
float CutoffBottomEnd(const Curve& pole, const Curve& fbPole, const Curve& maxPeak);

// Band-pass feedback of a filter: a differentiator, a one-pole high-pass and
// a one-pole low-pass; returns the new feedback state.
template <class L, class Mask>
HALVO_LANE_INLINE typename L::F ResonanceLanes(Mask active, typename L::F y, typename L::F fb,
                                              const float* peak, const float* fbPole, float* in1, float* hp) {
    using F = typename L::F;
    const F b = F::Load(fbPole);
    const F x = y * F::Load(peak);
    const F e = x - F::Load(in1);
    const F g = (e + F::Load(hp)) * b + e;
    StoreMasked(in1, active, x);
    StoreMasked(hp, active, g);
    return (fb - g) * b + g;
}

// One sample of the high-pass filter on the active lanes; returns the output.
template <class L, class Mask>
HALVO_LANE_INLINE typename L::F HighPassLanes(const ShapeTables& t, VoiceBlock& b, Mask active, typename L::F input) {
    using F = typename L::F;
    const F d = (input - F::Load(b.hpfPrevIn)) * F::Broadcast(0.5f);
    const F h = (d + F::Load(b.hpfH1)) * F::Load(b.hpfPole) + d;
    const F fb = F::Load(b.hpfFb);
    const F y = SaturateLanes<L>(t, Flush(h + fb));
    const F fbNext = ResonanceLanes<L>(active, y, fb, b.hpfPeak, b.hpfFbPole, b.hpfFbIn, b.hpfFbHp);
    StoreMasked(b.hpfPrevIn, active, input);
    StoreMasked(b.hpfH1, active, h);
    StoreMasked(b.hpfOut, active, y);
    StoreMasked(b.hpfFb, active, fbNext);
    return y;
}

// One sample of the low-pass filter on the active lanes; returns the output.
template <class L, class Mask>
HALVO_LANE_INLINE typename L::F LowPassLanes(const ShapeTables& t, VoiceBlock& b, Mask active, typename L::F input) {
    using F = typename L::F;
    const F a = F::Load(b.lpfPole);
    const F s1 = (F::Load(b.lpfS1) - input) * a + input;
    const F s2 = (F::Load(b.lpfS2) - s1) * a + s1;
    const F fb = F::Load(b.lpfFb);
    const F y = SaturateLanes<L>(t, Flush(s2 + fb));
    const F fbNext = ResonanceLanes<L>(active, y, fb, b.lpfPeak, b.lpfFbPole, b.lpfFbIn, b.lpfFbHp);
    StoreMasked(b.lpfS1, active, s1);
    StoreMasked(b.lpfS2, active, s2);
    StoreMasked(b.lpfOut, active, y);
    StoreMasked(b.lpfFb, active, fbNext);
    return y;
}

}  // namespace pelm::synth
