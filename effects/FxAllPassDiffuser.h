#pragma once
// All-pass diffusers of the reverbs: Schroeder all-passes whose lines store
// e = input + g r (r the line's delayed value) and whose output is r - g e.
// The four all-passes of a reverb share one interleaved ring (four floats a frame).

#include "effects/FxSmoothing.h"

namespace pelm::synth {

inline constexpr int kAllPassCount = 4;

struct FxAllPassStep {
    float stored;  // written into the line at the write index
    float output;
};

// One all-pass step with the value to store flushed (the line recirculates it).
inline FxAllPassStep AllPassStep(float input, float g, float delayed) {
    const float e = FlushDenormal(input + g * delayed);
    return {e, delayed - g * e};
}

}  // namespace pelm::synth
