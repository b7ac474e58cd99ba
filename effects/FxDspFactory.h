#pragma once
// Construction of the DSP of each effect type: CFx<number>Dsp, where the number is
// the class number of its EffectTypeTable row (FlangerDsp is the Flanger).

#include <cstdint>

#include "effects/EffectDsp.h"
#include "effects/EffectTypeTable.h"

namespace pelm::synth {

// A new DSP of effect type n (0..21) on the given area, or null for n outside
// the table or when memory is exhausted. The caller owns it.
EffectDsp* CreateEffectDsp(int32_t n, FxWorkArea* area, int32_t capacity);

}  // namespace pelm::synth
