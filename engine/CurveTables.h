#pragma once
// Curves through which knob positions become engine values, and the tables
// that depend on the sample rate. Computed in double, stored as float.

#include <array>
#include <cstdint>

namespace pelm::synth {

inline constexpr int32_t kCurveSize = 129;        // index 0..128
inline constexpr int32_t kMgShapeSize = 1281;     // index 0..1280
inline constexpr int32_t kLagSize = 1025;         // index 0..1024
inline constexpr int32_t kNoteCount = 128;
// Pitches in 1/128-semitone steps over the 128 notes.
inline constexpr int32_t kPitchSteps = kNoteCount * kNoteCount;

using Curve = std::array<float, kCurveSize>;

// T[i] + (T[i + 1] − T[i])·(128v − i) with i = trunc(128v); v = 1 gives T[128].
// v must lie in [0, 1] (the parameter front door guarantees it).
float CurveLookup(const Curve& table, float v);

// Pole of a one-pole low-pass whose response is −3 dB at f (w = 2π·min(0.5, f/fs)).
double LowPole(double f, double fs);
// Pole of a bilinear one-pole high-pass at f.
double HighPole(double f, double fs);
// Cutoff frequency of filter index i (index 64 = 523.25 Hz, 12 indexes per octave).
double CutoffFrequency(double index);

// Tables that do not depend on the sample rate; one set per engine.
struct CurveTables {
    CurveTables();

    Curve pot{};          // P: pot law, 0.00001 .. 1
    Curve peak{};         // Q: resonance
    Curve maxPeak{};      // M: resonance limit by cutoff index
    Curve sustain{};      // S
    Curve espGain{};      // G
    Curve espThreshold{}; // H
    Curve espCvAdjust{};  // A
    // Modulation-generator shape point x and its reciprocals 1/x, 1/(1 − x).
    std::array<float, kMgShapeSize> mgShape{};
    std::array<float, kMgShapeSize> mgShapeInv{};
    std::array<float, kMgShapeSize> mgShapeInvRest{};
    std::array<float, kNoteCount> velocityFactor{};  // n/127
    // Keyboard control voltage, linear in frequency: 2^(n/12)/120.
    std::array<float, kNoteCount> kbdCv{};
};

// Everything derived from the sample rate.
struct RateTables {
    // Rebuilds every table and constant for the rate; the tuning table uses the master factor.
    void Build(double fs, double masterFactor);
    // Tuning table only: 2^(k/1536)·factor.
    void BuildTuning(double masterFactor);

    float sampleRate = 44100.0f;
    std::array<float, kNoteCount> noteIncrement{};  // cycles per sample of note n
    std::array<float, kNoteCount> tuning{};         // 1/128-semitone fine steps
    // Phase increment at pitch step k = 128·note + fine: noteIncrement[note]·tuning[fine].
    std::array<float, kPitchSteps> phaseIncrement{};
    Curve portamento{};
    Curve lpfPole{};
    Curve hpfPole{};
    Curve fbPole{};
    Curve eg1Delay{};
    Curve eg1Attack{};
    Curve eg1Release{};
    Curve eg2Hold{};
    Curve eg2Attack{};
    Curve eg2Decay{};
    Curve eg2Release{};
    Curve mgRate{};
    Curve espInputPole{};
    Curve espLowCut{};
    Curve espHighCutA{};
    Curve espHighCutB{};
    std::array<float, kLagSize> lag{};
    float fastRelease = 0.0f;        // both envelopes' fast damp
    float whiteNoisePole = 0.0f;
    float pinkNoisePole = 0.0f;
    float espInputHighPole = 0.0f;
    float espFollowerAttack = 0.0f;
    float espFollowerRelease = 0.0f;
    float espConverterPole = 0.0f;
    float sampleHoldTrack = 0.0f;
    int32_t noteDelayLength = 0;     // samples
    float fadeStep = 0.0f;
};

}  // namespace pelm::synth
