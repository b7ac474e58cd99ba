/*
 * Measures audio numerically. Each function reads the slice [begin, end) of a float vector, where
 * an end of 0 or past the size means the whole vector. Sums run in double. Goertzel and
 * ZeroCrossingFrequency give level and pitch, Rms and RmsEnvelope give loudness, and Magnitude
 * evaluates a filter section's response directly from its coefficients.
 */
#include "support/AudioMeasure.h"

#include <cmath>
#include <complex>

namespace halvo::test {

namespace {
// For 10 samples, an end of 0 or of 15 both become 10, and an end of 6 stays 6.
size_t EndOr(const std::vector<float>& x, size_t end) { return end == 0 || end > x.size() ? x.size() : end; }
}  // namespace

double Goertzel(const std::vector<float>& x, double f, double fs, size_t begin, size_t end) {
    end = EndOr(x, end);
    const size_t n = end > begin ? end - begin : 0;
    if (n == 0) return 0.0;
    const double w = 2.0 * M_PI * f / fs;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = begin; i < end; ++i) {
        const double s0 = x[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The last two filter states give the DFT bin at w. Scaling by 2/n turns it into a sine's
    // amplitude, so a full-scale sine spanning whole periods gives about 1.0.
    const double re = s1 - s2 * std::cos(w);
    const double im = s2 * std::sin(w);
    return 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(n);
}

double ZeroCrossingFrequency(const std::vector<float>& x, double fs, size_t begin, size_t end) {
    end = EndOr(x, end);
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = begin + 1; i < end; ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            // Linear interpolation between the two samples. For -0.2 then 0.6, the offset is
            // -0.2/-0.8 = 0.25, so t = (i-1) + 0.25.
            const double t = (i - 1) + x[i - 1] / static_cast<double>(x[i - 1] - x[i]);
            // The first crossing only starts the clock, so crossings counts whole periods between
            // first and last. A single crossing or none yields 0. For example, 3 periods over 300
            // samples at fs 48000 give 480 Hz.
            if (first < 0.0) first = t; else ++crossings;
            last = t;
        }
    }
    if (crossings == 0) return 0.0;
    return fs * crossings / (last - first);
}

double Rms(const std::vector<float>& x, size_t begin, size_t end) {
    end = EndOr(x, end);
    if (end <= begin) return 0.0;
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i) sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(end - begin));
}

std::vector<double> RmsEnvelope(const std::vector<float>& x, size_t window) {
    std::vector<double> env;
    // Only whole windows are measured: 1000 samples with a window of 300 give three values and
    // drop the last 100 samples. A window of 0 gives an empty envelope.
    for (size_t i = 0; window > 0 && i + window <= x.size(); i += window) env.push_back(Rms(x, i, i + window));
    return env;
}

size_t FirstNonZero(const std::vector<float>& x, float threshold) {
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > threshold) return i;
    return x.size();
}

double ToDb(double ratio) { return 20.0 * std::log10(ratio); }

double Cents(double f, double reference) { return 1200.0 * std::log2(f / reference); }

double Magnitude(const pelm::synth::FilterCoefficients& c, double f, double fs) {
    // z1 is e^-jw and z2 its square, so num/den is the section's transfer function on the unit
    // circle.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * f / fs);
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> num = double(c.b0) + double(c.b1) * z1 + double(c.b2) * z2;
    // Feedback coefficients carry their sign: y = ... + a1*y1 + a2*y2.
    const std::complex<double> den = 1.0 - double(c.a1) * z1 - double(c.a2) * z2;
    return std::abs(num / den);
}

}  // namespace halvo::test
