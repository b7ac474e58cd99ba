#pragma once
// The white and pink noise filters of a voice block's lanes.

#include "engine/CurveTables.h"
#include "engine/LaneVector.h"
#include "engine/VoiceBlock.h"

namespace pelm::synth {

// One sample of a lane's white and pink noise filters from its raw value.
template <class L>
struct NoiseFilterLanes {
    using F = typename L::F;
    F white, pink, thirty = F::Broadcast(30.0f), one = F::Broadcast(1.0f), minusOne = F::Broadcast(-1.0f);

    explicit NoiseFilterLanes(const RateTables& rates)
        : white(F::Broadcast(rates.whiteNoisePole)), pink(F::Broadcast(rates.pinkNoisePole)) {}

    HALVO_LANE_INLINE void Step(F raw, F& whiteOut, F& pinkOut) const {
        whiteOut = raw + white * (whiteOut - raw);
        const F x = Clamp(thirty * whiteOut, minusOne, one);
        pinkOut = x + pink * (pinkOut - x);
    }

    // The filters of the lanes inUse of block b.
    template <class Mask>
    HALVO_LANE_INLINE void Run(VoiceBlock& b, F raw, Mask inUse) const {
        F w = F::Load(b.whiteNoise), p = F::Load(b.pinkNoise);
        Step(raw, w, p);
        StoreMasked(b.whiteNoise, inUse, w);
        StoreMasked(b.pinkNoise, inUse, p);
    }
};

}  // namespace pelm::synth
