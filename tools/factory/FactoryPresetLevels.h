#pragma once
// The level the factory sounds share: each one, played on the audition phrase
// the sound library picks for its type, sounds within a band around one
// common level, so browsing the library never jumps in loudness. Drum and
// effect sounds stay out (LevelExemption in the design table says why).

#include <vector>

namespace pelm::synth::factory {

// Active RMS in dBFS (see ActiveLevelDb) and the band around it.
inline constexpr double kPresetLevelDb = -24.0;
inline constexpr double kPresetLevelBandDb = 3.0;

// The level of a stereo render while it sounds: the mean power of the 50 ms
// windows within 20 dB of the loudest window, in dB (silence gives -300).
double ActiveLevelDb(const std::vector<float>& left, const std::vector<float>& right, double sampleRate);

}  // namespace pelm::synth::factory
