/*
 * Builds two lookup tables once, in one static instance that every caller shares. sat holds gains
 * whose transfer x·sat[x] runs straight between the listed points. vca stays at a floor of 0.00001
 * up to index 28 and follows a monotone cubic through its points above that.
 */
#include "engine/ShapeTables.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pelm::synth {

namespace {

struct Point {
    double x, y;
};

// Monotone cubic Hermite interpolation (Fritsch–Carlson) through the points,
// evaluated at every integer x from the first point to the last.
template <size_t N>
void FillMonotone(std::array<float, N>& table, const std::vector<Point>& pts) {
    const size_t n = pts.size();
    // Needs at least two points with strictly rising x, because delta[n - 2] and the divisions by
    // x differences rely on it.
    std::vector<double> delta(n - 1), slope(n);
    for (size_t k = 0; k + 1 < n; ++k) delta[k] = (pts[k + 1].y - pts[k].y) / (pts[k + 1].x - pts[k].x);
    slope[0] = delta[0];
    slope[n - 1] = delta[n - 2];
    // An interior slope is the mean of the neighbouring secants, or zero where they change sign,
    // so a local extremum stays flat.
    for (size_t k = 1; k + 1 < n; ++k) slope[k] = delta[k - 1] * delta[k] <= 0.0 ? 0.0 : (delta[k - 1] + delta[k]) / 2.0;
    for (size_t k = 0; k + 1 < n; ++k) {
        if (delta[k] == 0.0) {
            slope[k] = slope[k + 1] = 0.0;
            continue;
        }
        const double a = slope[k] / delta[k];
        const double b = slope[k + 1] / delta[k];
        const double s = a * a + b * b;
        // Keeping (a, b) inside the circle of radius 3 keeps the segment monotone; scaling by 3/√s
        // moves the pair onto that circle.
        if (s > 9.0) {
            const double t = 3.0 / std::sqrt(s);
            slope[k] = t * a * delta[k];
            slope[k + 1] = t * b * delta[k];
        }
    }
    for (size_t k = 0; k + 1 < n; ++k) {
        const double h = pts[k + 1].x - pts[k].x;
        // Both ends of each segment are written, so a shared point is written twice: t = 1 and t =
        // 0 both give its y.
        for (int32_t x = static_cast<int32_t>(pts[k].x); x <= static_cast<int32_t>(pts[k + 1].x); ++x) {
            const double t = (x - pts[k].x) / h;
            const double t2 = t * t, t3 = t2 * t;
            const double y = (2 * t3 - 3 * t2 + 1) * pts[k].y + (t3 - 2 * t2 + t) * h * slope[k] +
                             (-2 * t3 + 3 * t2) * pts[k + 1].y + (t3 - t2) * h * slope[k + 1];
            table[static_cast<size_t>(x)] = static_cast<float>(y);
        }
    }
}

}  // namespace

ShapeTables::ShapeTables() {
    // Between the points the saturator's transfer u·Sat(|u|) runs straight: the
    // points make it concave, so the gain falls monotonically and the transfer
    // rises monotonically to its limit at |u| = 1, never past it.
    const Point gain[] = {{0, 1.0},        {32, 0.999993},  {64, 0.997587},  {96, 0.919164}, {128, 0.759481},
                          {192, 0.545237}, {256, 0.425664}, {384, 0.299124}, {512, 0.233536}};
    // Index 0 cannot be divided by x, so the gain at zero is set to 1 directly.
    sat[0] = 1.0f;
    for (size_t k = 0; k + 1 < std::size(gain); ++k) {
        const double y0 = gain[k].x * gain[k].y;
        const double y1 = gain[k + 1].x * gain[k + 1].y;
        for (int32_t x = static_cast<int32_t>(gain[k].x) + 1; x <= static_cast<int32_t>(gain[k + 1].x); ++x) {
            const double t = (x - gain[k].x) / (gain[k + 1].x - gain[k].x);
            // For x = 48, t = 0.5 between the points at 32 and 64, so the transfer is the mean of
            // 32·0.999993 and 64·0.997587, divided by 48.
            sat[static_cast<size_t>(x)] = static_cast<float>((y0 + (y1 - y0) * t) / x);
        }
    }
    // Entries 0..28 get the floor value; FillMonotone then rewrites entry 28 with the same
    // 0.00001.
    std::fill(vca.begin(), vca.begin() + 29, 0.00001f);
    FillMonotone(vca, {{28, 0.00001},    {50, 0.0076497},  {100, 0.116054}, {150, 0.235801}, {200, 0.353965},
                       {250, 0.469314},  {300, 0.581575},  {350, 0.690706}, {400, 0.796762}, {450, 0.899827},
                       {499, 0.998024},  {500, 1.0}});
}

const ShapeTables& ShapeTables::Instance() {
    static const ShapeTables tables;
    return tables;
}

}  // namespace pelm::synth
