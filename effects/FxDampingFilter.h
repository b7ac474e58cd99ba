#pragma once
// Damping of the delay effects' echoes: a one-pole low-pass ("High Damp")
// followed by a first-order high-pass ("Low Damp") that is built on the
// low-pass's per-sample increment, so it needs no state of its own input.
// Both stay stable at any rate: their coefficients lie inside (0, 1] and (-1, 0).

#include <cmath>

#include "effects/FxSmoothing.h"

namespace pelm::synth {

// Above this the high damp is off (g = 1: the low-pass follows its input exactly).
inline constexpr float kHighDampThruHz = 20000.0f;

namespace damping_detail {
// exp(-2 pi f / fs): exponent in single precision, exponential in double.
inline double Decay(float hz, float sampleRate) {
    const float exponent = -6.2831855f * hz / sampleRate;
    return std::exp(static_cast<double>(exponent));
}
}  // namespace damping_detail

// Low-pass coefficient g of the high damp.
inline float HighDampCoefficient(float hz, float sampleRate) {
    if (hz > kHighDampThruHz) return 1.0f;
    return static_cast<float>(1.0 - damping_detail::Decay(hz, sampleRate));
}

// High-pass coefficient c of the low damp (negative; corner at hz, no pass-through case).
inline float LowDampCoefficient(float hz, float sampleRate) {
    return static_cast<float>(-damping_detail::Decay(hz, sampleRate));
}

struct FxDampState {
    float lowPass;   // s
    float highPass;  // y, the previous output
};

// One sample of delayed signal d through both filters: i = g (d - s), s += i;
// h = i / 2, y = h - (h + y') c. Returns y (unity gain in the pass band).
inline float DampStep(float d, float g, float c, FxDampState& state) {
    const float i = g * (d - state.lowPass);
    state.lowPass = FlushDenormal(state.lowPass + i);
    const float h = 0.5f * i;
    state.highPass = FlushDenormal(h - (h + state.highPass) * c);
    return state.highPass;
}

}  // namespace pelm::synth
