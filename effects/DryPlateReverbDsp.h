#pragma once
// "Reverb-Dry Plate": long output all-passes with dense diffusion and a 100 Hz lift.

#include "effects/ReverbDsp.h"

namespace pelm::synth {

extern const FxReverbType kReverbDryPlateType;

class DryPlateReverbDsp : public ReverbDsp {
public:
    DryPlateReverbDsp(FxWorkArea* area, int32_t capacity) : ReverbDsp(area, capacity, kReverbDryPlateType) {}
};

}  // namespace pelm::synth
