#pragma once
// Level detectors of the dynamics effects: a peak envelope that jumps to a louder
// input and otherwise decays by a fixed factor per sample, and one-pole followers
// whose coefficients are given as "90 % of a step in t milliseconds".

#include <cmath>

namespace pelm::synth {

// Per-sample factor that leaves 10 % of a step after ms milliseconds: 0.1^(1000 / (rate * ms)).
inline double TenPercentFactor(float sampleRate, float ms) {
    return std::pow(0.1, 1000.0 / (static_cast<double>(sampleRate) * static_cast<double>(ms)));
}

// One-pole coefficient that covers 90 % of a step in ms milliseconds.
inline float FollowerCoefficient(float sampleRate, float ms) {
    return static_cast<float>(1.0 - TenPercentFactor(sampleRate, ms));
}

// A per-sample decay factor given for 48 kHz, rescaled so the decay per second stays the same.
inline float DecayFactorAtRate(double factorAt48k, float sampleRate) {
    return static_cast<float>(std::pow(factorAt48k, 48000.0 / static_cast<double>(sampleRate)));
}

// Larger and smaller of two levels as plain compares (std::fmax/fmin stay library calls
// without -ffast-math, and the detectors run them many times per sample).
inline float LevelMax(float a, float b) { return a > b ? a : b; }
inline float LevelMin(float a, float b) { return a < b ? a : b; }

// Peak hold with exponential decay: max(magnitude, decay * envelope).
inline float PeakEnvelopeStep(float envelope, float magnitude, float decay) {
    return LevelMax(magnitude, decay * envelope);
}

// One-pole follower with a single coefficient.
inline float AttackStep(float level, float input, float coefficient) {
    return level + (input - level) * coefficient;
}

// One-pole follower that rises with the attack coefficient and falls with the release coefficient.
inline float AttackReleaseStep(float level, float input, float attack, float release) {
    const float d = input - level;
    if (d > 0.0f) return level + attack * d;
    if (d < 0.0f) return level + release * d;
    return level;
}

}  // namespace pelm::synth
