#pragma once
// Conversions between normalised parameter values (32-bit float in [0, 1])
// and steps, indexes, switches and ranges. Every subsystem uses these, so
// stored values round-trip exactly between the engine, the plug-in and the
// effect unit.

#include <cstdint>

namespace pelm::synth {

// a + (b - a) * t, unclamped.
float Lerp(float t, float a, float b);
// (x - a) / (b - a), unclamped. Precondition: a != b.
float InvLerp(float x, float a, float b);

// clamp(trunc(n * v), 0, n - 1) + offset: equal-width bins.
int32_t NormToIndex(float v, int32_t n, int32_t offset = 0);
// clamp(trunc(n * v - 1/(2n)), 0, n - 1) + offset: the exact inverse of StepToNorm.
int32_t NormToStep(float v, int32_t n, int32_t offset = 0);
// clamp(step - offset, 0, n - 1) / (n - 1). Precondition: n >= 2.
float StepToNorm(int32_t step, int32_t n, int32_t offset = 0);
// true at 0.5 and above.
bool NormToBool(float v);

}  // namespace pelm::synth
