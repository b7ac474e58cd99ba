#pragma once
// Filter sections in the sign convention of the shared calculators:
// y = b0*x + b1*x1 + b2*x2 + a1*y1 + a2*y2 (feedback signs already carried).

#include "effects/FxSmoothing.h"
#include "engine/DspMath.h"

namespace pelm::synth {

struct FxSectionState {
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
};

// One biquad step; the output gets the +-0.01 denormal flush.
inline float RunBiquad(const FilterCoefficients& c, FxSectionState& s, float x) {
    const float y = FlushDenormal(c.b0 * x + c.b1 * s.x1 + c.b2 * s.x2 + c.a1 * s.y1 + c.a2 * s.y2);
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
}

// One first-order step (b2 = a2 = 0).
inline float RunFirstOrder(const FilterCoefficients& c, FxSectionState& s, float x) {
    const float y = FlushDenormal(c.b0 * x + c.b1 * s.x1 + c.a1 * s.y1);
    s.x1 = x;
    s.y1 = y;
    return y;
}

// "One-sample pipeline" cascade: section k > 0 takes section k - 1's output of the
// previous sample, so the sections do not wait on each other. Returns the last
// section's new output (the chain is N - 1 samples later than a plain cascade).
template <int N>
float RunPipeline(const FilterCoefficients (&c)[N], FxSectionState (&s)[N], float x) {
    for (int k = N - 1; k >= 1; --k) RunBiquad(c[k], s[k], s[k - 1].y1);
    RunBiquad(c[0], s[0], x);
    return s[N - 1].y1;
}

}  // namespace pelm::synth
