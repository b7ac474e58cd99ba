#pragma once
// "Reverb-Hall": long combs, a 100 Hz lift and a gentle treble cut.

#include "effects/ReverbDsp.h"

namespace pelm::synth {

extern const FxReverbType kReverbHallType;

class HallReverbDsp : public ReverbDsp {
public:
    HallReverbDsp(FxWorkArea* area, int32_t capacity) : ReverbDsp(area, capacity, kReverbHallType) {}
};

}  // namespace pelm::synth
