#pragma once
// VCO 1 (triangle, saw, variable pulse, noise) and VCO 2 (saw, 50 % pulse,
// narrow pulse, ring modulation) read from the band-limited tables. Each
// waveform is a stage chosen when the waveform changes, so the per-sample
// loop does not branch on it.

#include <cstdint>

#include "engine/VoiceBlock.h"
#include "engine/WaveTables.h"

namespace pelm::z4410 {

enum Vco1Waveform : int32_t { kVco1Triangle = 0, kVco1Saw, kVco1PulseWidth, kVco1Noise };
enum Vco2Waveform : int32_t { kVco2Saw = 0, kVco2Pulse50, kVco2Pulse10, kVco2RingMod };

inline constexpr float kSawLevel = 0.1f;
inline constexpr float kPulseLevel = 0.083333f;
inline constexpr float kRingModLevel = 0.166666f;

// What one oscillator needs for one sample, the same for every lane.
struct OscillatorFrame {
    const HalvoWaveTables* waves = nullptr;
    const float* noteIncrement = nullptr;  // cycles per sample of each note
    const float* tuning = nullptr;         // 1/128-semitone steps
    float global = 0.0f;                   // semitones added to every lane
    float pulseWidth = 0.0f;               // VCO 1: pulse width before the lane offset
};

using OscillatorStage = void (*)(VoiceBlock& b, const OscillatorFrame& f);

// Stage of VCO 1 for a waveform; ringReady also computes the unipolar square
// that VCO 2's ring modulation reads.
OscillatorStage Vco1Stage(int32_t waveform, bool ringReady);
OscillatorStage Vco2Stage(int32_t waveform);

// Advances a phase for pitch p (semitones, clamped to 0..127) and returns the table row.
int32_t AdvancePhase(float& phase, float pitch, const OscillatorFrame& f);
// Row of a table read at phase + offset (phase in [0, 1), offset in [0, 1]),
// wrapping at one cycle, with linear interpolation. An offset of exactly 0 or
// 1 reads at exactly the phase.
float ReadTable(const HalvoWaveTables::Row& row, float phase, float offset = 0.0f);
// XOR of two unipolar pulses s and a (0..1) built from four NAND stages.
float RingModulate(float s, float a);

}  // namespace pelm::z4410
