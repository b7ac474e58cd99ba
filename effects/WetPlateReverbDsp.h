#pragma once
// "Reverb-Wet Plate": the hall's lines with a low-shelf lift instead of its EQ.

#include "effects/ReverbDsp.h"

namespace pelm::synth {

extern const FxReverbType kReverbWetPlateType;

class WetPlateReverbDsp : public ReverbDsp {
public:
    WetPlateReverbDsp(FxWorkArea* area, int32_t capacity) : ReverbDsp(area, capacity, kReverbWetPlateType) {}
};

}  // namespace pelm::synth
