#pragma once
// The damped four-comb bank of the reverbs: feedback gains from a decay time,
// damping coefficients that follow the comb lengths, and the damped comb step.
// The four combs of a bank share one interleaved ring (four floats a frame).

#include <cmath>
#include <cstdint>

#include "effects/FxSmoothing.h"

namespace pelm::synth {

inline constexpr int kCombCount = 4;

// Loop gain of a comb with loop time tau (s) that decays by 60 dB in `seconds`:
// 0.001^(tau / seconds), the exponent formed in single precision, the power in double.
inline float CombDecayGain(float tau, float seconds) {
    const float exponent = tau * (1.0f / seconds);
    return static_cast<float>(std::pow(0.001, static_cast<double>(exponent)));
}

// The four loop gains of a bank; combs 1 and 3 get negative gains so that the
// bank's resonances do not pile up on the same frequencies.
inline void CombDecayGains(const float (&tau)[kCombCount], float seconds, float (&gains)[kCombCount]) {
    for (int k = 0; k < kCombCount; ++k) {
        const float g = CombDecayGain(tau[k], seconds);
        gains[k] = (k & 1) != 0 ? -g : g;
    }
}

// One-pole damping coefficient exp(-2 pi f / fs) (exponent in single precision,
// exponential in double); 0 (no damping) above 20 kHz.
inline float CombDampingCoefficient(float hz, float sampleRate) {
    if (hz > 20000.0f) return 0.0f;
    const float exponent = -6.2831855f * hz / sampleRate;
    return static_cast<float>(std::exp(static_cast<double>(exponent)));
}

// Damping proportional to length: comb 0 gets c, comb k gets c * Ck / C0, so the
// shorter combs, which recirculate more often, lose as much treble per second.
// With no length yet (C0 = 0) every comb gets c.
inline void CombDampingCoefficients(float c, const int32_t (&lengths)[kCombCount], float (&damping)[kCombCount]) {
    damping[0] = c;
    for (int k = 1; k < kCombCount; ++k) {
        damping[k] = lengths[0] != 0 ? c * static_cast<float>(lengths[k]) / static_cast<float>(lengths[0]) : c;
    }
}

// The damped comb step y = d (q + y') - q: an inverting one-pole low-pass of the
// comb's input q (gain -1 at 0 Hz, -(1 - d)/(1 + d) at Nyquist), flushed.
inline float DampedCombStep(float damping, float q, float& state) {
    state = FlushDenormal(damping * (q + state) - q);
    return state;
}

}  // namespace pelm::synth
