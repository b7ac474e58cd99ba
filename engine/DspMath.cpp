/*
 * Computes filter-section coefficients from a frequency, the sample rate and a q or gain, maps
 * knob positions to display units along piecewise-linear curves, and turns a tempo and a note
 * value into a rate or a length. Filter callers first get k from a prewarp function (and w for
 * peaking), then pass it to a coefficient function. Band-pass and notch do both steps themselves.
 * Every coefficient set is written whole into the caller's FilterCoefficients, with the feedback
 * signs already applied.
 */
#include "engine/DspMath.h"

#include <algorithm>
#include <cmath>

namespace pelm::synth {

const float TempoSyncNoteFactors[kTempoSyncNoteCount] = {8.0f, 6.0f, 4.0f, 3.0f, 2.0f,
                                                         1.5f, 1.0f, 0.75f, 0.5f, 0.25f};

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kMaxBandwidthAngle = 1.4922565f;  // 0.475 * pi: keeps tan() finite

float Tan(float x) { return static_cast<float>(std::tan(static_cast<double>(x))); }
float Cos(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
// Radians per sample; for example f = fs/4 gives pi/2.
float Angle(float f, float fs) { return (kTwoPi / fs) * f; }

int32_t ClampNote(int32_t note) { return std::clamp<int32_t>(note, 0, kTempoSyncNoteCount - 1); }
}  // namespace

float LowPassPrewarp(float f, float fs) { return Tan(Angle(f, fs) / 2.0f); }

// tan((pi − w)/2) is the cotangent of w/2, so k falls as f rises, mirroring LowPassPrewarp.
float HighPassPrewarp(float f, float fs) { return Tan((kPi - Angle(f, fs)) / 2.0f); }

float PeakingPrewarp(float f, float q, float& w, float fs) {
    w = Angle(f, fs);
    // A small q makes w/(2q) large; the cap keeps the angle below pi/2.
    return Tan(std::min(w / (2.0f * q), kMaxBandwidthAngle));
}

void BandPassCoefficients(float f, float q, FilterCoefficients& out, float fs) {
    float w = 0.0f;
    const float k = PeakingPrewarp(f, q, w, fs);
    const float a = 1.0f / (1.0f + k);
    // The feedforward taps are opposite in sign and b1 = 0; with k = 1, a = 0.5 gives b0 = 0.5, b2
    // = −0.5 and a2 = 0.
    out = {1.0f - a, 0.0f, -(1.0f - a), 2.0f * a * Cos(w), 1.0f - 2.0f * a};
}

void NotchCoefficients(float f, float q, FilterCoefficients& out, float fs) {
    float w = 0.0f;
    const float k = PeakingPrewarp(f, q, w, fs);
    const float a = 1.0f / (1.0f + k);
    const float c = 2.0f * a * Cos(w);
    out = {a, -c, a, c, 1.0f - 2.0f * a};
}

namespace {
float OnePoleFeedback(float f, float fs) {
    const float t = Tan((2.0f * f * kPi / fs) * 0.5f);
    // With f = fs/4, t = tan(pi/4) = 1 and the feedback is 0, so the low-pass below gets b0 = b1 =
    // 0.5.
    return (1.0f - t) / (1.0f + t);
}
}  // namespace

void OnePoleLowPassCoefficients(float f, FilterCoefficients& out, float fs) {
    const float c = OnePoleFeedback(f, fs);
    const float b = (1.0f - c) / 2.0f;
    out = {b, b, 0.0f, c, 0.0f};
}

void OnePoleHighPassCoefficients(float f, FilterCoefficients& out, float fs) {
    const float c = OnePoleFeedback(f, fs);
    const float b = (1.0f + c) / 2.0f;
    out = {b, -b, 0.0f, c, 0.0f};
}

void PeakingCoefficients(float gain, float k, float w, FilterCoefficients& out) {
    const float c = 2.0f * Cos(w);
    // Boost and cut are separate branches; the cut branch divides k by the gain so that it inverts
    // the boost response.
    if (gain >= 1.0f) {
        const float d = 1.0f / (1.0f + k);
        out = {(1.0f + gain * k) * d, -c * d, (1.0f - gain * k) * d, c * d, (k - 1.0f) * d};
    } else {
        const float d = 1.0f / (1.0f + k / gain);
        out = {(1.0f + k) * d, -c * d, (1.0f - k) * d, c * d, -(1.0f - k / gain) * d};
    }
}

void ShelvingCoefficients(float gain, float k, bool highShelf, FilterCoefficients& out) {
    float b0, b1, a1;
    if (gain >= 1.0f) {
        const float d = 1.0f / (1.0f + k);
        b0 = (1.0f + gain * k) * d;
        b1 = (1.0f - gain * k) * d;
        a1 = (1.0f - k) * d;
    } else {
        const float d = 1.0f / (1.0f + k / gain);
        b0 = (1.0f + k) * d;
        b1 = (1.0f - k) * d;
        a1 = (1.0f - k / gain) * d;
    }
    // The high shelf keeps b1 and negates a1, the low shelf does the reverse.
    if (highShelf)
        out = {b0, b1, 0.0f, -a1, 0.0f};
    else
        out = {b0, -b1, 0.0f, a1, 0.0f};
}

// Continuous at 100, where both pieces give 10; v = 150 gives 60.
float KnobToDelayTime(float v) { return v < 100.0f ? 0.1f * v : 10.0f + (v - 100.0f); }

// The pieces meet at 100 (2), 160 (5) and 210 (10).
float KnobToLfoFrequency(float v) {
    if (v < 100.0f) return 0.02f * v;
    if (v < 160.0f) return 2.0f + 0.05f * (v - 100.0f);
    if (v < 210.0f) return 5.0f + 0.1f * (v - 160.0f);
    return 10.0f + 0.5f * (v - 210.0f);
}

// Odd in v: the curve runs on |v| and takes the sign back, so v = −90 gives −(5 + 0.2·10) = −7.
float KnobToLfoFrequencyOffset(float v) {
    const float s = v < 0.0f ? -1.0f : 1.0f;
    const float a = std::fabs(v);
    float r;
    if (a < 50.0f)
        r = 0.04f * a;
    else if (a < 80.0f)
        r = 2.0f + 0.1f * (a - 50.0f);
    else if (a < 105.0f)
        r = 5.0f + 0.2f * (a - 80.0f);
    else
        r = 10.0f + (a - 105.0f);
    return r * s;
}

float KnobToRatioSlope(float v) {
    // v = 0 gives 1, and v = 130 gives 1/50 = 0.02; from 131 on the slope is 0.
    if (v < 91.0f) return 10.0f / (v + 10.0f);
    if (v < 131.0f) return 1.0f / (v - 80.0f);
    return 0.0f;
}

float TempoSyncFrequency(float bpm, int32_t note, float times) {
    // Out-of-range notes are clamped to the table; 120 bpm, factor 1.0 (index 6) and times = 1
    // give 2 Hz, and TempoSyncTime gives its reciprocal, 0.5 s.
    return bpm * TempoSyncNoteFactors[ClampNote(note)] / (times * 60.0f);
}

float TempoSyncTime(float bpm, int32_t note, float times) {
    return times * 60.0f / (bpm * TempoSyncNoteFactors[ClampNote(note)]);
}

}  // namespace pelm::synth
