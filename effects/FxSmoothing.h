#pragma once
// Smoother lanes, denormal flushes and input flushing shared by every effect.
// All of it relies on unfused, unreordered float arithmetic: never build with
// -ffast-math (it deletes the (v + 0.01) - 0.01 flushes).

#include <cmath>
#include <cstdint>
#include <cstring>

namespace pelm::synth {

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

// Flush of a recursive state: a magnitude below 1e-20 becomes exactly 0. An
// offset flush ((v + 0.01) - 0.01) would leave a dead band in a loop with a
// pole near 1, where v * pole rounds back to v and the state never empties.
inline constexpr float kFxSilenceFloor = 1e-20f;
inline float FlushDenormal(float v) { return std::fabs(v) < kFxSilenceFloor ? 0.0f : v; }

// Flush of two coupled states (a state-variable filter's band and low pass):
// each moves the other, so they go to 0 together once both are below the floor.
// Flushed one by one, a band that rounds to 0 would leave the low pass standing.
inline void FlushCoupled(float& a, float& b) {
    if (std::fabs(a) < kFxSilenceFloor && std::fabs(b) < kFxSilenceFloor) a = b = 0.0f;
}

// Offset flush of a value that feeds nothing back (the frame's output) or that
// settles on a target (the smoother lanes): it rounds to a grid of about 1e-9.
// The offset takes the sign of v (branch-free; -0.0 flushes to 0 either way).
inline float FlushByOffset(float v) {
    const float offset = std::copysign(kFxDenormalOffset, v);
    return (v + offset) - offset;
}

// Plain form (Flanger, Exciter, Multitap): lane := flush(c * lane + k) with k = (1 - c) * target.
inline float SmoothAddTerm(float coefficient, float target) { return (1.0f - coefficient) * target; }
inline float SmoothStepPlain(float smoothed, float coefficient, float addTerm) {
    return FlushByOffset(coefficient * smoothed + addTerm);
}

// An input sample whose magnitude is below 2^-31 (bits without sign below 0x30000000) becomes 0.
inline float FlushInput(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    return (bits & 0x7FFFFFFFu) < 0x30000000u ? 0.0f : x;
}

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace pelm::synth
