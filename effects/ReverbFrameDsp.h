#pragma once
// Frame of the reverbs: the split dry/wet frame with the dry gain on
// second-smoother lane 0, the only lane it steps (the base's lane form).

#include "effects/SplitLawEffectDsp.h"

namespace pelm::synth {

inline constexpr int kLaneSplitDry = 0;  // second-smoother lane of the reverbs' dry gain

class ReverbFrameDsp : public SplitLawEffectDsp {
public:
    ReverbFrameDsp(FxWorkArea* area, int32_t capacity)
        : SplitLawEffectDsp(area, capacity, FxLaneForm::kOffset, 1, kLaneSplitDry) {}
};

}  // namespace pelm::synth
