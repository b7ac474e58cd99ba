#pragma once
// "Reverb-Smooth Hall": the longest combs, softer diffusion and a darker top.

#include "effects/FxReverbDsp.h"

namespace pelm::z4410 {

extern const FxReverbType kReverbSmoothHallType;

class CFx053Dsp : public CFxReverbDsp {
public:
    CFx053Dsp(FxWorkArea* area, int32_t capacity) : CFxReverbDsp(area, capacity, kReverbSmoothHallType) {}
};

}  // namespace pelm::z4410
