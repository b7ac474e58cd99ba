#pragma once
// "Reverb-Hall": long combs, a 100 Hz lift and a gentle treble cut.

#include "effects/FxReverbDsp.h"

namespace pelm::z4410 {

extern const FxReverbType kReverbHallType;

class CFx052Dsp : public CFxReverbDsp {
public:
    CFx052Dsp(FxWorkArea* area, int32_t capacity) : CFxReverbDsp(area, capacity, kReverbHallType) {}
};

}  // namespace pelm::z4410
