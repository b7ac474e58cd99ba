#pragma once
// Numeric measurements for audio tests: levels, frequencies and responses are
// compared in dB, cents and seconds, never against recorded buffers.

#include <cstddef>
#include <vector>

#include "engine/DspMath.h"

namespace halvo::test {

// Magnitude of the frequency component f in x (amplitude of a sine: 1.0 for a full-scale sine).
double Goertzel(const std::vector<float>& x, double f, double fs, size_t begin = 0, size_t end = 0);
// Fundamental frequency from interpolated rising zero crossings in [begin, end).
double ZeroCrossingFrequency(const std::vector<float>& x, double fs, size_t begin = 0, size_t end = 0);
// RMS of consecutive windows of the given length.
std::vector<double> RmsEnvelope(const std::vector<float>& x, size_t window);
double Rms(const std::vector<float>& x, size_t begin = 0, size_t end = 0);
// Index of the first sample with |x| > threshold, or x.size() when none.
size_t FirstNonZero(const std::vector<float>& x, float threshold = 0.0f);
double ToDb(double ratio);
double Cents(double f, double reference);
// |H(e^jw)| of one filter section at frequency f.
double Magnitude(const pelm::synth::FilterCoefficients& c, double f, double fs);

}  // namespace halvo::test
