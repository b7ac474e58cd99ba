#pragma once
// Filter-coefficient calculators, knob curves and tempo-synchronised lengths
// shared by the effect algorithms. Pure functions; 32-bit float arithmetic,
// tangents and cosines evaluated in double on the float argument.

#include <cstdint>

namespace pelm::synth {

// One filter section: y = b0*x + b1*x1 + b2*x2 + a1*y1 + a2*y2.
// The feedback coefficients carry their sign; a first-order section has b2 = a2 = 0.
struct FilterCoefficients {
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

// Notes of a value per quarter-note beat, indexed by the tempo-sync note number
// ("1/32", "1/16T", "1/16", "1/8T", "1/8", "1/4T", "1/4", "1/2T", "1/2", "1/1").
inline constexpr int kTempoSyncNoteCount = 10;
extern const float TempoSyncNoteFactors[kTempoSyncNoteCount];

float LowPassPrewarp(float f, float fs);
float HighPassPrewarp(float f, float fs);
// Stores the angle w = 2*pi*f/fs in w and returns tan(min(w/(2q), 0.475*pi)).
float PeakingPrewarp(float f, float q, float& w, float fs);

void BandPassCoefficients(float f, float q, FilterCoefficients& out, float fs);
void NotchCoefficients(float f, float q, FilterCoefficients& out, float fs);
void OnePoleLowPassCoefficients(float f, FilterCoefficients& out, float fs);
void OnePoleHighPassCoefficients(float f, FilterCoefficients& out, float fs);
// k and w from PeakingPrewarp.
void PeakingCoefficients(float gain, float k, float w, FilterCoefficients& out);
// First-order shelf; k from LowPassPrewarp (low shelf) or HighPassPrewarp (high shelf).
void ShelvingCoefficients(float gain, float k, bool highShelf, FilterCoefficients& out);

// Knob curves, in the effects' own display units.
float KnobToDelayTime(float v);
float KnobToLfoFrequency(float v);
float KnobToLfoFrequencyOffset(float v);
float KnobToRatioSlope(float v);

// Frequency in Hz and length in seconds of `times` notes of the given value.
float TempoSyncFrequency(float bpm, int32_t note, float times);
float TempoSyncTime(float bpm, int32_t note, float times);

}  // namespace pelm::synth
