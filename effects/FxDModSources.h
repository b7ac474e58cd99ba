#pragma once
// The 13 dynamic-modulation sources and how MIDI data becomes a source value.
// A source parameter stores s/12 for source s; a slot turns its value v into the
// bipolar 2v - 1, so 0.5 is rest.

#include <cstdint>

#include "engine/ParamQuantise.h"

namespace pelm::synth {

enum FxDModSource : int32_t {
    kDModOff = 0,
    kDModGate1 = 1,
    kDModGate1Damper = 2,
    kDModGate2 = 3,
    kDModGate2Damper = 4,
    kDModNoteNumber = 5,
    kDModVelocity = 6,
    kDModAfterTouch = 7,
    kDModJoyStickX = 8,
    kDModCc1 = 9,  // CC1..CC4: 9..12
};

// The four controller sources read their controller from the global block: bits 0-6
// the number (127 none), bit 7 bipolar.
inline constexpr int kFxDModControllerCount = 4;
inline constexpr int32_t kFxNoDModController = 127;
inline constexpr uint8_t kFxDModBipolarBit = 0x80;

inline constexpr float kGateOpen = 1.0f;
inline constexpr float kGateRest = 0.5f;
// A damper value from this one up holds the "+ Damper" gates.
inline constexpr int32_t kDamperDown = 64;

// Short names of sources 0..8 ("Gate 1 + Dmp", "Pitch Bend"); the controller sources
// are named after their controller.
extern const char* const DModSourceShortNames[kDModCc1];

// A 7-bit MIDI value as a source value: 0 and 1 give 0.0, 127 gives 1.0.
inline float MidiValueToSource(int32_t value) { return StepToNorm(value - 1, 127, 0); }
// Unipolar sources rest at 0.5 and swing to 1.0.
inline float UnipolarSource(float v) { return v * 0.5f + 0.5f; }
// A 14-bit bend (8192 centre) as a source value.
inline float BendToSource(int32_t bend) { return StepToNorm(bend - 1, 16383, 0); }

}  // namespace pelm::synth
