#include "engine/WaveTables.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace pelm::synth {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kLength = HalvoWaveTables::kLength;
constexpr int32_t kMask = kLength - 1;

std::atomic<int32_t> g_buildCount{0};

// Measured amplitudes of the low triangle harmonics (relative to the fundamental).
constexpr double kLowTriangleHarmonics[9] = {0, 0, 0.051234, 0.086854, 0.035789, 0.020857, 0.025365, 0.008119, 0.017441};

// Harmonics below Nyquist at 44.1 kHz for note r, within 1..limit.
int32_t HarmonicCount(int32_t row, double limit) {
    const double h = 44100.0 / (880.0 * std::exp2((row - 69) / 12.0));
    return static_cast<int32_t>(std::clamp(h, 1.0, limit));
}

// Gaussian roll-off exp(−(ln 2/2)(kσ)²) with σ² = ln(x)/(−(ln 2/2)·H²) when ln x < 0.
struct RollOff {
    double sigma2 = 0.0;
    RollOff(double x, int32_t h) {
        const double l = std::log(x);
        if (l < 0.0) sigma2 = l / (-(std::log(2.0) / 2.0) * h * h);
    }
    double operator()(int32_t k) const { return std::exp(-(std::log(2.0) / 2.0) * k * k * sigma2); }
};

struct Trig {
    std::array<double, kLength> cosine{};
    std::array<double, kLength> sine{};
    Trig() {
        for (int32_t j = 0; j < kLength; ++j) {
            cosine[j] = std::cos(2.0 * kPi * j / kLength);
            sine[j] = std::sin(2.0 * kPi * j / kLength);
        }
    }
};

// Σ c_k·f(k·x_j) over one cycle, with f(k·x_j) read at index (k·j) mod 2048.
void AddHarmonic(std::vector<double>& row, const std::array<double, kLength>& wave, int32_t k, double c) {
    for (int32_t j = 0; j < kLength; ++j) row[j] += c * wave[(k * j) & kMask];
}

}  // namespace

double TriangleHarmonicAmplitude(int32_t k) {
    if (k < 2) return 0.0;
    if (k <= 8) return kLowTriangleHarmonics[k];
    // Odd and even harmonics continue as power laws from their last measured
    // values and meet at 0.0001 at k = 1,022.
    const int32_t from = (k % 2 == 1) ? 7 : 8;
    const double a = kLowTriangleHarmonics[from];
    const double exponent = std::log(0.0001 / a) / std::log(1022.0 / from);
    return a * std::pow(static_cast<double>(k) / from, exponent);
}

void HalvoWaveTables::Build() {
    const Trig trig;
    std::vector<double> row(kLength);
    std::vector<std::vector<double>> a(kRows), b(kRows);

    int32_t previousH = -1;
    for (int32_t r = 0; r < kRows; ++r) {
        const int32_t h = HarmonicCount(r, 1023.0);
        if (h == previousH) {
            a[r] = a[r - 1];
            continue;
        }
        previousH = h;
        const RollOff g(h * h * kPi * kPi / 8000.0, h);
        row.assign(trig.cosine.begin(), trig.cosine.end());
        for (int32_t k = 2; k <= h - 1; ++k) AddHarmonic(row, trig.cosine, k, TriangleHarmonicAmplitude(k) * g(k));
        a[r] = row;
    }
    previousH = -1;
    for (int32_t r = 0; r < kRows; ++r) {
        const int32_t h = HarmonicCount(r, 1024.0);
        if (h == previousH) {
            b[r] = b[r - 1];
            continue;
        }
        previousH = h;
        const RollOff g(h * kPi / 2000.0, h);
        row.assign(trig.sine.begin(), trig.sine.end());
        for (int32_t k = 2; k <= h - 1; ++k) AddHarmonic(row, trig.sine, k, (k % 2 == 1 ? 1.0 : -1.0) * g(k) / k);
        b[r] = row;
    }

    auto peak = [](const std::vector<std::vector<double>>& t) {
        double m = 0.0;
        for (const auto& rw : t)
            for (double v : rw) m = std::max(m, std::abs(v));
        return m;
    };
    const double scaleA = -0.1 / peak(a);
    const double scaleB = -1.0 / peak(b);
    for (int32_t r = 0; r < kRows; ++r) {
        for (int32_t j = 0; j < kLength; ++j) {
            triangle[r][j] = static_cast<float>(a[r][j] * scaleA);
            saw[r][j] = static_cast<float>(b[r][j] * scaleB);
        }
        triangle[r][kLength] = triangle[r][0];
        saw[r][kLength] = saw[r][0];
    }

    // C[r][j] = −min over i of (B[i] − B[(i + 1024 + j) mod 2048]), on the stored floats.
    std::vector<float> twice(2 * kLength);
    for (int32_t r = 0; r < kRows; ++r) {
        if (r > 0 && saw[r] == saw[r - 1]) {
            pulseOffset[r] = pulseOffset[r - 1];
            continue;
        }
        std::copy(saw[r].begin(), saw[r].begin() + kLength, twice.begin());
        std::copy(saw[r].begin(), saw[r].begin() + kLength, twice.begin() + kLength);
        for (int32_t j = 0; j < kPulseOffsetLength; ++j) {
            const int32_t shift = (kLength / 2 + j) & kMask;
            const float* x = twice.data();
            const float* y = twice.data() + shift;
            // Eight independent minima keep the loop from waiting on one chain.
            float m[8];
            for (int32_t u = 0; u < 8; ++u) m[u] = x[u] - y[u];
            for (int32_t i = 8; i < kLength; i += 8) {
                for (int32_t u = 0; u < 8; ++u) {
                    const float d = x[i + u] - y[i + u];
                    m[u] = d < m[u] ? d : m[u];
                }
            }
            pulseOffset[r][j] = -*std::min_element(m, m + 8);
        }
    }
    g_buildCount.fetch_add(1, std::memory_order_relaxed);
}

std::shared_ptr<const HalvoWaveTables> HalvoWaveTables::Acquire() {
    // Engines of several instances may be made on several threads at once:
    // the first of them builds, the others wait and share.
    static std::mutex mutex;
    static std::weak_ptr<const HalvoWaveTables> shared;
    std::lock_guard<std::mutex> lock(mutex);
    if (std::shared_ptr<const HalvoWaveTables> alive = shared.lock()) return alive;
    auto tables = std::make_shared<HalvoWaveTables>();
    tables->Build();
    shared = tables;
    return tables;
}

int32_t HalvoWaveTables::BuildCount() { return g_buildCount.load(std::memory_order_relaxed); }

}  // namespace pelm::synth
