#pragma once
// VCO 1 (triangle, saw, variable pulse, noise) and VCO 2 (saw, 50 % pulse,
// narrow pulse, ring modulation) read from the band-limited tables. Each
// waveform is a stage chosen when the waveform changes, so the per-sample
// loop does not branch on it; a stage runs four lanes at a time.

#include <cstdint>

#include "engine/LaneVector.h"
#include "engine/VoiceBlock.h"
#include "engine/WaveTables.h"

namespace pelm::synth {

enum Vco1Waveform : int32_t { kVco1Triangle = 0, kVco1Saw, kVco1PulseWidth, kVco1Noise };
enum Vco2Waveform : int32_t { kVco2Saw = 0, kVco2Pulse50, kVco2Pulse10, kVco2RingMod };

inline constexpr float kSawLevel = 0.1f;
inline constexpr float kPulseLevel = 0.083333f;
inline constexpr float kRingModLevel = 0.166666f;

// What one oscillator needs for one sample, the same for every lane.
struct OscillatorFrame {
    const HalvoWaveTables* waves = nullptr;
    const float* phaseIncrement = nullptr;  // cycles per sample at each 1/128-semitone pitch step
    float global = 0.0f;                   // semitones added to every lane
    float pulseWidth = 0.0f;               // VCO 1: pulse width before the lane offset
};

// One oscillator over the active lanes of a block.
using OscillatorStage = void (*)(VoiceBlock& b, const OscillatorFrame& f);

// Stage of VCO 1 for a waveform; ringReady also computes the unipolar square
// that VCO 2's ring modulation reads. With kKeptIncrements the stage reads the
// increments and rows KeepPhaseIncrements left instead of computing them.
template <class L = NativeLanes, bool kKeptIncrements = false>
OscillatorStage Vco1Stage(int32_t waveform, bool ringReady);
template <class L = NativeLanes, bool kKeptIncrements = false>
OscillatorStage Vco2Stage(int32_t waveform);

// Phase increments for pitches p (semitones, clamped to 0..127); returns the
// table rows.
template <class L>
HALVO_LANE_INLINE typename L::I PhaseIncrementLanes(typename L::F pitch, const OscillatorFrame& f,
                                                   typename L::F& increment) {
    using F = typename L::F;
    const F p = Min(Max(pitch, F::Broadcast(0.0f)), F::Broadcast(127.0f));  // NaN gives 0
    // The step 128·p splits exactly into the note (its top bits) and the fine step.
    increment = Gather(f.phaseIncrement, Truncate(F::Broadcast(128.0f) * p));
    return Truncate(p);
}

template <class F>
HALVO_LANE_INLINE void StepPhaseLanes(F& phase, F increment) {
    phase = phase + increment;
    phase = Select(phase >= F::Broadcast(1.0f), phase - F::Broadcast(1.0f), phase);
}

// Advances the phases for pitches p and returns the table rows.
template <class L>
HALVO_LANE_INLINE typename L::I AdvancePhaseLanes(typename L::F& phase, typename L::F pitch, const OscillatorFrame& f) {
    typename L::F increment;
    const auto row = PhaseIncrementLanes<L>(pitch, f, increment);
    StepPhaseLanes(phase, increment);
    return row;
}

// Both oscillators' pitch sums of a sample.
template <class L>
HALVO_LANE_INLINE typename L::F Vco1PitchLanes(const VoiceBlock& b, const OscillatorFrame& f) {
    using F = typename L::F;
    return F::Load(b.unisonDetune) + F::Load(b.vco1Pitch) + F::Load(b.scaleOffset) + F::Load(b.drift) +
           F::Broadcast(f.global);
}
template <class L>
HALVO_LANE_INLINE typename L::F Vco2PitchLanes(const VoiceBlock& b, const OscillatorFrame& f) {
    using F = typename L::F;
    return F::Load(b.unisonDetune) + F::Load(b.vco2Pitch) + F::Load(b.scaleOffset) + F::Load(b.drift) +
           F::Load(b.vco2PitchOffset) + F::Broadcast(f.global);
}

// Keeps both oscillators' increments and rows of all four lanes of b, for
// stages with kKeptIncrements: valid until a pitch input changes. With
// pitchesKept (the block's kept pitch sums belong to its kept increments and
// the increment table has not changed since) an oscillator whose four pitch
// sums equal the kept ones keeps its increments without a look-up.
void KeepPhaseIncrements(VoiceBlock& b, const OscillatorFrame& vco1, const OscillatorFrame& vco2, bool pitchesKept);

// First entry of each lane's row in a table of rows `length` entries long.
template <class L, int32_t kLength>
HALVO_LANE_INLINE typename L::I RowStart(typename L::I row) {
    static_assert(kLength == 2049 || kLength == 1025);
    return (row << (kLength == 2049 ? 11 : 10)) + row;
}

// Reads rows (given by their first entries) of a 2,049-entry table at
// phase + offset (phase in [0, 1), offset in [0, 1]), wrapping at one cycle,
// with linear interpolation.
template <class L>
HALVO_LANE_INLINE typename L::F ReadRowsLanes(const float* table, typename L::I rowStart, typename L::F phase) {
    using F = typename L::F;
    const F q = F::Broadcast(static_cast<float>(HalvoWaveTables::kLength)) * phase;
    // Phases lie in [0, 1); the clamp only keeps a stray value inside the row.
    const auto k = Truncate(Clamp(q, F::Broadcast(0.0f), F::Broadcast(HalvoWaveTables::kLength - 1.0f)));
    F at, next;
    GatherPair(table, rowStart + k, at, next);
    return at + (next - at) * (q - ToFloat(k));
}
template <class L>
HALVO_LANE_INLINE typename L::F ReadRowsLanes(const float* table, typename L::I rowStart, typename L::F phase,
                                             typename L::F offset) {
    using F = typename L::F;
    const F one = F::Broadcast(1.0f);
    offset = Select(offset >= one, offset - one, offset);
    phase = phase + offset;
    phase = Select(phase >= one, phase - one, phase);
    return ReadRowsLanes<L>(table, rowStart, phase);
}

// XOR of two unipolar pulses s and a (0..1) built from four NAND stages.
template <class F>
HALVO_LANE_INLINE F RingModulateLanes(F s, F a) {
    const F one = F::Broadcast(1.0f);
    const F t = one - s * a;
    return (one - (one - t * s) * (one - t * a)) * F::Broadcast(kRingModLevel);
}

}  // namespace pelm::synth
