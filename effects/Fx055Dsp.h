#pragma once
// "Reverb-Dry Plate": long output all-passes with dense diffusion and a 100 Hz lift.

#include "effects/FxReverbDsp.h"

namespace pelm::z4410 {

extern const FxReverbType kReverbDryPlateType;

class CFx055Dsp : public CFxReverbDsp {
public:
    CFx055Dsp(FxWorkArea* area, int32_t capacity) : CFxReverbDsp(area, capacity, kReverbDryPlateType) {}
};

}  // namespace pelm::z4410
