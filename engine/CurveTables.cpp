/*
 * Fills the knob-position curves once in CurveTables' constructor and the sample-rate tables in
 * RateTables::Build, all computed in double and stored as float. CurveLookup reads any 129-point
 * curve with linear interpolation. Build must fill noteIncrement before BuildTuning, because
 * phaseIncrement multiplies it by the tuning table; calling BuildTuning alone reuses the existing
 * noteIncrement.
 */
#include "engine/CurveTables.h"

#include <algorithm>
#include <cmath>

namespace pelm::synth {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFloor = 0.00001;

// Highest cutoff ratio f/fs the high-pass and feedback poles are computed
// for: the top index's ratio at 44.1 kHz. Closer to Nyquist both poles reach
// −1, where the resonance loop and the high-pass stop damping their state.
const double kMaxPoleRatio = CutoffFrequency(128.0) / 44100.0;

// Index 0 returns the floor; u runs from 0 to 1 at index 128, where the law gives 1. At index 64,
// u ≈ 0.41421 and the law gives ≈ 0.24264.
double PotLaw(int32_t i) {
    if (i == 0) return kFloor;
    const double u = std::exp2(i / 128.0) - 1.0;
    return std::max(kFloor, (u * u * u + u) / 2.0);
}

// Feedback pole of the resonance loop at the cutoff ratio fn.
double FeedbackPole(double fn) {
    // The returned value is the root (−a + √(a² − 4bc))/(2b) of b·z² + a·z + c = 0.
    const double t = std::tan(kPi / 2.0 - kPi * fn);
    const double w = 2.0 * kPi * fn;
    const double a = 2.0 * t * std::cos(w) + 2.0 * std::sin(w);
    const double b = -(std::sin(w) + t * std::cos(w));
    const double c = std::sin(w) - std::sin(2.0 * w) + t * std::cos(w) - t * std::cos(2.0 * w) - t;
    return (std::sqrt(a * a - 4.0 * b * c) - a) / (2.0 * b);
}

template <size_t N, class F>
void Fill(std::array<float, N>& table, F&& f) {
    for (size_t i = 0; i < N; ++i) table[i] = static_cast<float>(f(static_cast<int32_t>(i)));
}

}  // namespace

// A v just below 0 truncates to i = 0 and still interpolates. For example, v = 0.503 gives x =
// 64.384, so the result is table[64] plus 0.384 of the step to table[65].
float CurveLookup(const Curve& table, float v) {
    const float x = 128.0f * v;
    const int32_t i = static_cast<int32_t>(x);
    if (i >= kCurveSize - 1) return table[kCurveSize - 1];
    if (i < 0) return table[0];
    return table[i] + (table[i + 1] - table[i]) * (x - static_cast<float>(i));
}

// The smaller root of z² − b·z + 1 = 0. At Nyquist, w = π and b = 6.
double LowPole(double f, double fs) {
    const double w = 2.0 * kPi * std::min(0.5, f / fs);
    const double b = 4.0 - 2.0 * std::cos(w);
    return (b - std::sqrt(b * b - 4.0)) / 2.0;
}

// At f/fs = 0.5, sin is 0 and cos is −1, so the pole is −1; near f = 0 it approaches 1.
double HighPole(double f, double fs) {
    const double w = 2.0 * kPi * std::min(0.5, f / fs);
    return (1.0 - std::sin(w)) / std::cos(w);
}

// Index 128 gives 523.25·2^(64/12) ≈ 21096 Hz, so kMaxPoleRatio ≈ 0.478.
double CutoffFrequency(double index) { return 523.2511306011972 * std::exp2((index - 64.0) / 12.0); }

CurveTables::CurveTables() {
    Fill(pot, PotLaw);
    Fill(peak, [](int32_t i) {
        // Index 128 is fixed because x = 1 would divide by zero in 1/(1 − x).
        if (i == 128) return 1.1610008;
        const double x = i / 128.0;
        return std::max(kFloor, 1.1610008 * x / (1.0 / (1.0 / (1.0 - x) + 4.545454545454546) + x));
    });
    Fill(maxPeak, [](int32_t i) {
        // The limit is flat below 88, 1.001 from 110, and falls quadratically between; index 99
        // gives j ≈ 0.524 and ≈ 1.117.
        if (i < 88) return 1.1610008;
        if (i >= 110) return 1.001;
        const double j = (i - 88) / 21.0;
        return (1.0 - j * j) * 0.1600009 + 1.001;
    });
    // Index 128 gives 128/127·0.9925254 ≈ 1.0003, slightly above 1.
    Fill(sustain, [](int32_t i) { return std::max(kFloor, i / 127.0 * 0.9925254); });
    Fill(espGain, [](int32_t i) {
        if (i == 0) return kFloor;
        const double r = i * 1e6 / 128.0;
        return std::max(kFloor, 22.0 * (1.0 / (1.0 / r + 1e-6)) / (1.0022e6 - r));
    });
    Fill(espThreshold, [](int32_t i) { return ((128 - i) * 10000.0 / 128.0 + 820.0) / 11500.0; });
    Fill(espCvAdjust, [](int32_t i) { return (PotLaw(i) * 10000.0 + 1000.0) / 11470.0; });
    for (int32_t k = 0; k < kMgShapeSize; ++k) {
        // x spans 0.001..0.999, so both reciprocals stay finite.
        const double x = 0.001 + 0.998 * k / 1280.0;
        mgShape[k] = static_cast<float>(x);
        mgShapeInv[k] = static_cast<float>(1.0 / x);
        mgShapeInvRest[k] = static_cast<float>(1.0 / (1.0 - x));
    }
    Fill(velocityFactor, [](int32_t n) { return n / 127.0; });
    Fill(kbdCv, [](int32_t n) { return std::exp2(n / 12.0) / 120.0; });
}

void RateTables::BuildTuning(double masterFactor) {
    // The 128 fine steps span 128/1536 of an octave, one semitone; k / kNoteCount is the note and
    // k % kNoteCount the fine step.
    Fill(tuning, [masterFactor](int32_t k) { return std::exp2(k / 1536.0) * masterFactor; });
    // The float product the oscillators would form sample by sample.
    for (int32_t k = 0; k < kPitchSteps; ++k)
        phaseIncrement[static_cast<size_t>(k)] = noteIncrement[static_cast<size_t>(k / kNoteCount)] *
                                                 tuning[static_cast<size_t>(k % kNoteCount)];
}

void RateTables::Build(double fs, double masterFactor) {
    sampleRate = static_cast<float>(fs);
    // Note 69 gives 13.75·2^5 = 440 Hz. Every increment is capped at half a cycle per sample.
    Fill(noteIncrement, [fs](int32_t n) { return std::min(0.5, 13.75 * std::exp2((n - 9) / 12.0) / fs); });
    BuildTuning(masterFactor);

    // Applied every fourth sample; at most 1 so the glide cannot overshoot.
    Fill(portamento, [fs](int32_t i) {
        const double p = PotLaw(i);
        return std::min(1.0, 1.0 / ((p * p * 2e6 + 680.0) * 2.2e-7 * fs * 0.25));
    });
    Fill(lpfPole, [fs](int32_t i) { return LowPole(CutoffFrequency(i), fs); });
    Fill(hpfPole, [fs](int32_t i) {
        // The clamp bites only below 44.1 kHz, where the top cutoffs would pass the ratio that
        // keeps the pole above −1.
        return HighPole(std::min(CutoffFrequency(i), kMaxPoleRatio * fs), fs);
    });
    Fill(fbPole, [fs](int32_t i) { return FeedbackPole(std::min({0.5, kMaxPoleRatio, CutoffFrequency(i) / fs})); });

    // time(s) is the per-sample step that covers s seconds. At 44.1 kHz the shortest eg1Attack, ≈
    // 0.000495 s, gives ≈ 0.0458.
    auto time = [fs](double seconds) { return 1.0 / (seconds * fs); };
    auto p2 = [](int32_t i) { const double p = PotLaw(i); return p * p; };
    Fill(eg1Delay, [&](int32_t i) { return time((p2(i) * 2e6 + 3300.0) * 6.8e-6); });
    Fill(eg1Attack, [&](int32_t i) { return time((p2(i) * 2e6 + 150.0) * 3.3e-6); });
    Fill(eg1Release, [&](int32_t i) { return time((p2(i) * 2e6 + 1000.0 + 150.0) * 3.3e-6); });
    Fill(eg2Hold, [&](int32_t i) { return time((p2(i) * 2e6 + 100.0) * 1e-5); });
    Fill(eg2Attack, [&](int32_t i) { return time((p2(i) * 2e6 + 470.0 + 150.0) * 6.8e-6); });
    Fill(eg2Decay, [&](int32_t i) { return time((p2(i) * 1e6 + 1000.0 + 150.0) * 6.8e-6); });
    Fill(eg2Release, [&](int32_t i) { return time((p2(i) * 1e6 + 150.0) * 6.8e-6); });
    // Both envelopes' fast damp is the shortest eg2 release.
    fastRelease = eg2Release[0];

    Fill(mgRate, [fs](int32_t i) { return (0.115 + 18.885 * i / 128.0) / fs; });

    Fill(espInputPole, [fs](int32_t i) {
        const double r = std::max(1, i) * 1e6 / 128.0;
        return LowPole(1.0 / (2.0 * kPi * (1.0 / (1.0 / r + 1e-6)) * 1e-10), fs);
    });
    Fill(espLowCut, [fs](int32_t i) { return HighPole(std::exp2(i / 11.42) + 46.283108, fs); });
    Fill(espHighCutA, [fs](int32_t i) { return LowPole(std::exp2(i / 10.369) + 103.02284, fs); });
    Fill(espHighCutB, [fs](int32_t i) { return LowPole(std::exp2(i / 15.985) + 24.836841, fs); });

    // At j = 1024, u = 1 and v = 0, a time of ≈ 3.03 ms, which gives ≈ 0.99252 at 44.1 kHz; larger
    // j gives slower glides.
    Fill(lag, [fs](int32_t j) {
        const double u = (6.0 * j / 1024.0 - 0.5) / 5.5;
        const double v = 1.0 - u;
        return std::max(kFloor, 1.0 - 1.0 / ((v * v * v * v * 3.4 + 2.1) / 0.69314718 * 0.001 * fs));
    });

    whiteNoisePole = static_cast<float>(LowPole(4617.6483, fs));
    pinkNoisePole = static_cast<float>(LowPole(30.0, fs));
    espInputHighPole = static_cast<float>(HighPole(23.31, fs));
    // One-pole coefficients for a 1 ms attack and a 22 ms release.
    espFollowerAttack = static_cast<float>(1.0 - 1.0 / (0.001 * fs));
    espFollowerRelease = static_cast<float>(1.0 - 1.0 / (0.022 * fs));
    espConverterPole = static_cast<float>(LowPole(350.0, fs));
    sampleHoldTrack = static_cast<float>(1.0 - 1.0 / (0.00011 * fs));
    // At 44.1 kHz the note delay is 2205 samples, and the 20 ms fade steps by 1/882.
    noteDelayLength = static_cast<int32_t>(0.05 * fs);
    fadeStep = static_cast<float>(1.0 / (0.02 * fs));
}

}  // namespace pelm::synth
