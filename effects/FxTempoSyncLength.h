#pragma once
// Delay lengths of a note value times a count at a tempo, cut to the ring that
// holds them. The cut is reported so the effect can show "OVER!!".

#include <cstdint>

#include "engine/DspMath.h"

namespace pelm::synth {

// Below this the tempo parameter reads "MIDI" and the host tempo applies.
inline constexpr float kFxMidiTempoBelow = 20.0f;

inline float FxSyncTempo(float tempoParameter, float hostTempo) {
    return tempoParameter < kFxMidiTempoBelow ? hostTempo : tempoParameter;
}

struct FxSyncedLength {
    uint32_t samples;  // at most the cap
    bool cut;          // the note was longer than the cap
};

// trunc(TempoSyncTime(bpm, note, times) x fs) samples, at most maxSamples. A length
// beyond 32 bits (or an unusable tempo) saturates rather than wrapping to a short delay.
inline FxSyncedLength TempoSyncedLength(float bpm, int32_t note, int32_t times, float sampleRate,
                                        uint32_t maxSamples) {
    const float n = TempoSyncTime(bpm, note, static_cast<float>(times)) * sampleRate;
    uint32_t samples = UINT32_MAX;
    if (n >= 0.0f && n < 4294967296.0f) samples = static_cast<uint32_t>(static_cast<int64_t>(n));
    if (samples > maxSamples) return {maxSamples, true};
    return {samples, false};
}

}  // namespace pelm::synth
