#pragma once
// The sweep LFO of the Flanger and the Phaser: free-running from a rate knob
// steered by one DMod slot (0.02 .. 20 Hz), or synchronised to a tempo (not
// limited), and a right channel running at a phase offset from the left.

#include <cstdint>

#include "effects/FxLfo.h"
#include "effects/FxWorkArea.h"
#include "engine/ParamQuantise.h"

namespace pelm::synth {

// Rate settings as the two effects keep them in their objects.
struct FxSweepRate {
    bool sync = false;
    float syncTempo = 19.0f;  // below 20 ("MIDI") the host tempo counts
    int32_t note = 6;         // tempo-sync note 2 ("1/16") .. 9 ("1/1")
    int32_t times = 1;        // 1 .. 16
    float knob = 25.0f;       // LFO Freq knob 1 .. 230
};

// Base Note and LFO Times selectors: the quantised value and its normalised form.
inline constexpr int32_t kSweepNoteCount = 8;
inline constexpr int32_t kSweepFirstNote = 2;
inline constexpr int32_t kSweepTimesCount = 16;
inline int32_t SweepNoteFromNorm(float v) { return NormToIndex(v, kSweepNoteCount, kSweepFirstNote); }
inline float SweepNoteToNorm(int32_t note) { return StepToNorm(note, kSweepNoteCount, kSweepFirstNote); }
inline int32_t SweepTimesFromNorm(float v) { return NormToIndex(v, kSweepTimesCount, 1); }
inline float SweepTimesToNorm(int32_t times) { return StepToNorm(times, kSweepTimesCount, 1); }

// LFO frequency in Hz; the DMod slot moves only the free-running rate.
inline float SweepFrequency(const FxSweepRate& r, float hostTempo, float dmodAmount, float dmodBipolar) {
    if (r.sync) return LfoRateFromTempo(r.syncTempo, hostTempo, r.note, r.times);
    return LfoRateFromKnob(r.knob, dmodAmount, dmodBipolar);
}

// Phase increment per sample; DMod slot `slot` steers the free-running rate.
inline int32_t SweepLfoIncrement(const FxSweepRate& r, const FxCommonState& c, int slot) {
    const float f = SweepFrequency(r, c.tempo, c.dmodAmount[slot], c.dmodBipolar[slot]);
    return static_cast<int32_t>(LfoIncrement(f, c.sampleRate));
}

// Phase of the right LFO relative to the left, in accumulator units (2^32 a cycle): the
// right channel runs `degrees` behind. +180 and -180 both give half a cycle (-2^31).
inline int32_t SweepPhaseOffset(float degrees) {
    const float units = -degrees * (1.0f / 180.0f) * 2147483648.0f;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(units)));
}

// Waveform flag of the state: all bits set for the triangle, 0 for the parabolic sine.
inline constexpr int32_t kSweepTriangle = -1;
inline constexpr int32_t kSweepSine = 0;

// The LFO's 0..1 sweep at a phase: triangle |x| or the parabolic sine 0.5 + 2x(|x| - 1).
inline float SweepWave(int32_t waveform, uint32_t phase) {
    return waveform != kSweepSine ? LfoTriangle(phase) : LfoParabolicSine(phase);
}

}  // namespace pelm::synth
