#pragma once
// Four-times oversampling with a 16-tap symmetric low-pass filter, given by its
// eight distinct coefficients h0..h7 (h8..h15 repeat them in reverse): one input
// sample becomes four sub-samples with four taps per phase, and a decimating sum
// over the 16 most recent sub-samples brings them back to one.

namespace pelm::synth {

struct FxPolyphase16 {
    float h[16];
};

// The full 16 taps of a symmetric filter from its first half.
constexpr FxPolyphase16 SymmetricPolyphase16(const float (&half)[8]) {
    FxPolyphase16 f{};
    for (int k = 0; k < 8; ++k) {
        f.h[k] = half[k];
        f.h[15 - k] = half[k];
    }
    return f;
}

// Sub-samples of phase p = 0..3: u[p] = h[p] x0 + h[p+4] x1 + h[p+8] x2 + h[p+12] x3,
// x0 the newest input and x3 the oldest.
inline void Interpolate4(const FxPolyphase16& f, float x0, float x1, float x2, float x3, float (&u)[4]) {
    for (int p = 0; p < 4; ++p) u[p] = f.h[p] * x0 + f.h[p + 4] * x1 + f.h[p + 8] * x2 + f.h[p + 12] * x3;
}

// The 12 sub-samples of the three previous input samples, oldest first.
struct FxDecimatorHistory {
    float q[12];
};

// Adds this sample's four sub-samples (phase order) and returns sum over k of
// h[k] q(15 - k), q(15) the newest; the history then moves on by one sample.
inline float Decimate4(const FxPolyphase16& f, FxDecimatorHistory& history, const float (&q)[4]) {
    float window[16];
    for (int k = 0; k < 12; ++k) window[k] = history.q[k];
    for (int p = 0; p < 4; ++p) window[12 + p] = q[p];
    float sum = 0.0f;
    for (int k = 0; k < 16; ++k) sum += f.h[k] * window[15 - k];
    for (int k = 0; k < 12; ++k) history.q[k] = window[k + 4];
    return sum;
}

}  // namespace pelm::synth
