#pragma once
// Decibels to gain factors. Each effect keeps the arithmetic it was tuned with, so the
// float and the double forms stay apart (they differ in the last bits).

#include <cmath>

namespace pelm::synth {

// 10^(db/20) in float arithmetic: the dynamics effects.
inline float DbToGainFloat(float db) { return std::pow(10.0f, db / 20.0f); }

// 10^(db x 0.05) in double arithmetic, rounded to float once: the equalisers.
inline float DbToGainDouble(float db) { return static_cast<float>(std::pow(10.0, static_cast<double>(db) * 0.05)); }

}  // namespace pelm::synth
