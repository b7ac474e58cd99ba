#pragma once
// What the effect-input build (EFFECT_INPUT_EDITION) changes in the voice
// engine, in one place. Only the sources that render or set up the input path
// include this header; they are compiled once per edition, everything else in
// engine/ once for both. The constants have internal linkage, so the two
// editions' objects never share a definition.

#include <cstdint>

namespace pelm::synth::halvo::engine_edition {

#if defined(EFFECT_INPUT_EDITION)
// The host's stereo input is read every sample and mixed into the voices.
constexpr bool kReadsInput = true;
// Start-up state of parameters 65-68: both inputs on, gains about -12 dB.
constexpr int32_t kInitialExtAudioIn = 1;
constexpr int32_t kInitialEspAudioIn = 1;
constexpr float kInitialInputGain = 0.25f;
constexpr float kInitialOutputGain = 0.25f;
#else
constexpr bool kReadsInput = false;
constexpr int32_t kInitialExtAudioIn = 0;
constexpr int32_t kInitialEspAudioIn = 0;
constexpr float kInitialInputGain = 0.0f;
constexpr float kInitialOutputGain = 0.0f;
#endif

}  // namespace pelm::synth::halvo::engine_edition
