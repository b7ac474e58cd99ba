#pragma once
// Output gain of the compressor and the multi-band limiter: a dB knob whose bottom
// mutes, moved by DMod slot 0 by up to +-63 dB and held inside -39 .. +24 dB.

#include "effects/FxDecibels.h"
#include "effects/FxSmoothing.h"
#include "effects/FxWorkArea.h"
#include "engine/ParamQuantise.h"

namespace pelm::synth {

inline constexpr float kFxOutputGainFloorDb = -39.0f;
inline constexpr float kFxOutputGainCeilingDb = 24.0f;
inline constexpr float kFxOutputGainDModRangeDb = 63.0f;

// Linear gain of the knob with slot 0's offset; 0 at the floor.
inline float DModOutputGain(float knobDb, const FxCommonState& c) {
    const float range = kFxOutputGainDModRangeDb;
    const float offsetDb = Lerp(c.dmodAmount[0], -range, range) * c.dmodBipolar[0];
    const float db = Clamp(knobDb + offsetDb, kFxOutputGainFloorDb, kFxOutputGainCeilingDb);
    return db == kFxOutputGainFloorDb ? 0.0f : DbToGainFloat(db);
}

}  // namespace pelm::synth
