#pragma once
// Smoother lanes, denormal flushes and input flushing shared by every effect.
// All of it relies on unfused, unreordered float arithmetic: never build with
// -ffast-math (it deletes the (v + 0.01) - 0.01 flushes).

#include <cmath>
#include <cstdint>
#include <cstring>

namespace pelm::z4410 {

inline constexpr float kFxDenormalOffset = 0.01f;

// The one-pole coefficient that decays by 2^-23 (about -138 dB) in 25 ms.
inline float SmoothingCoefficient(float sampleRate) {
    return static_cast<float>(std::pow(std::ldexp(1.0, -23), 1.0 / (0.025 * static_cast<double>(sampleRate))));
}

// "+0.01 offset" form: lane := lane * c + increment - 0.01 with increment = (1 - c) * target + 0.01.
// The offset rounds away values below about 1e-9, so no lane decays into denormals.
inline float SmoothIncrement(float coefficient, float target) {
    return (1.0f - coefficient) * target + kFxDenormalOffset;
}
inline float SmoothStep(float smoothed, float coefficient, float increment) {
    return smoothed * coefficient + increment - kFxDenormalOffset;
}

// Flush of a recursive value around +-0.01 (effects) or +-1.0 (the reverb and distortion engines).
// The offset takes the sign of v (branch-free; -0.0 flushes to 0 either way).
inline float FlushDenormal(float v) {
    const float offset = std::copysign(kFxDenormalOffset, v);
    return (v + offset) - offset;
}
inline float FlushDenormalUnit(float v) {
    const float offset = std::copysign(1.0f, v);
    return (v + offset) - offset;
}

// Plain form (Flanger, Exciter, Multitap): lane := flush(c * lane + k) with k = (1 - c) * target.
inline float SmoothAddTerm(float coefficient, float target) { return (1.0f - coefficient) * target; }
inline float SmoothStepPlain(float smoothed, float coefficient, float addTerm) {
    return FlushDenormal(coefficient * smoothed + addTerm);
}

// An input sample whose magnitude is below 2^-31 (bits without sign below 0x30000000) becomes 0.
inline float FlushInput(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    return (bits & 0x7FFFFFFFu) < 0x30000000u ? 0.0f : x;
}

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace pelm::z4410
