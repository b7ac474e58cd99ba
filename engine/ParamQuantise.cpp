/*
 * Implements the normalised-value conversions. NormToIndex and NormToStep scale v by n, truncate
 * through TruncToInt and clamp the result into 0..n-1 through ClampStep; StepToNorm clamps a step
 * back into range and divides by n - 1.
 */
#include "engine/ParamQuantise.h"

#include <cassert>

namespace pelm::synth {

namespace {
int32_t ClampStep(int32_t i, int32_t n) {
    if (i < 0) return 0;
    if (i > n - 1) return n - 1;
    return i;
}

// Truncation toward zero of a float that may lie far outside the int range.
int32_t TruncToInt(float x) {
    // Every comparison with NaN is false, so NaN lands here; x != x then picks 0, while -inf and
    // values below the int range give INT32_MIN.
    if (!(x > -2147483520.0f)) return x != x ? 0 : INT32_MIN;  // NaN reads as 0
    if (x >= 2147483520.0f) return INT32_MAX;
    return static_cast<int32_t>(x);
}
}  // namespace

float Lerp(float t, float a, float b) { return a + (b - a) * t; }

float InvLerp(float x, float a, float b) {
    assert(a != b && "InvLerp over an empty range");
    return (x - a) / (b - a);
}

int32_t NormToIndex(float v, int32_t n, int32_t offset) {
    return ClampStep(TruncToInt(static_cast<float>(n) * v), n) + offset;
}

int32_t NormToStep(float v, int32_t n, int32_t offset) {
    // For n = 4, StepToNorm(1) = 1/3 gives 4/3 - 1/8 ≈ 1.21, which truncates back to step 1.
    const float half = 1.0f / static_cast<float>(2 * n);
    return ClampStep(TruncToInt(static_cast<float>(n) * v - half), n) + offset;
}

float StepToNorm(int32_t step, int32_t n, int32_t offset) {
    assert(n >= 2 && "StepToNorm needs at least two steps");
    return static_cast<float>(ClampStep(step - offset, n)) / static_cast<float>(n - 1);
}

bool NormToBool(float v) { return 0.5f <= v; }

}  // namespace pelm::synth
