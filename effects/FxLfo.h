#pragma once
// 32-bit phase LFO: the phase wraps through 2^32 units per cycle; read as a
// signed integer times 2^-31 it runs -1 .. 1.

#include <cstdint>

#include "effects/FxSmoothing.h"
#include "engine/DspMath.h"

namespace pelm::synth {

inline constexpr float kTwoPowMinus31 = 4.656613e-10f;

inline float LfoBipolar(uint32_t phase) { return static_cast<float>(static_cast<int32_t>(phase)) * kTwoPowMinus31; }

// Triangle 0 -> 1 -> 0 over a cycle, 0 at phase 0.
inline float LfoTriangle(uint32_t phase) { return std::fabs(LfoBipolar(phase)); }

// Parabolic sine 0.5 + 2x(|x| - 1), x the bipolar phase.
inline float LfoParabolicSine(uint32_t phase) {
    const float x = LfoBipolar(phase);
    return 2.0f * (std::fabs(x) - 1.0f) * x + 0.5f;
}

// Phase increment per sample for a frequency in Hz (single precision, truncated).
inline uint32_t LfoIncrement(float frequency, float sampleRate) {
    const float inc = 2147483648.0f / (sampleRate * 0.5f) * frequency;
    return static_cast<uint32_t>(static_cast<int64_t>(inc));
}

// Piecewise-linear depth curve: gentle below 0.4, steep above 0.8 (0 -> 0, 1 -> 1).
inline float LfoDepthCurve(float d) {
    if (d < 0.4f) return d * 0.35714287f;
    if (d < 0.8f) return d * 0.71428573f - 0.14285715f;
    return d * 2.857143f - 1.8571428f;
}

// A DMod amount (0..1) steering an LFO rate, in knob units -115 .. 115.
inline float LfoDModKnob(float dmodAmount) { return -115.0f + 230.0f * dmodAmount; }

// Free-running rate: knob curve plus the DMod offset (amount and bipolar value of one slot), 0.02 .. 20 Hz.
inline float LfoRateFromKnob(float knob, float dmodAmount, float dmodBipolar) {
    return Clamp(KnobToLfoFrequency(knob) + KnobToLfoFrequencyOffset(LfoDModKnob(dmodAmount) * dmodBipolar), 0.02f,
                 20.0f);
}

// Tempo-synchronised rate: the sync tempo, or the host tempo while the sync tempo is below 20 ("MIDI").
inline float LfoRateFromTempo(float syncTempo, float hostTempo, int32_t note, int32_t times) {
    const float bpm = syncTempo < 20.0f ? hostTempo : syncTempo;
    return TempoSyncFrequency(bpm, note, static_cast<float>(times));
}

}  // namespace pelm::synth
