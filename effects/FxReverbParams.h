#pragma once
// The own parameters of the four reverb types (Hall, Smooth Hall, Wet Plate,
// Dry Plate), which their engine and their panel share.

namespace pelm::synth {

inline constexpr int kReverbTime = 32;
inline constexpr int kReverbHighDamp = 33;
inline constexpr int kReverbPreDelay = 34;
inline constexpr int kReverbPreDelayThru = 35;
inline constexpr int kReverbPreEqTrim = 36;
inline constexpr int kReverbPreEqLowGain = 37;
inline constexpr int kReverbPreEqHighGain = 38;
inline constexpr int kReverbOwnParamCount = 7;

}  // namespace pelm::synth
