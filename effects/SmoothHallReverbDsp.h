#pragma once
// "Reverb-Smooth Hall": the longest combs, softer diffusion and a darker top.

#include "effects/ReverbDsp.h"

namespace pelm::synth {

extern const FxReverbType kReverbSmoothHallType;

class SmoothHallReverbDsp : public ReverbDsp {
public:
    SmoothHallReverbDsp(FxWorkArea* area, int32_t capacity) : ReverbDsp(area, capacity, kReverbSmoothHallType) {}
};

}  // namespace pelm::synth
