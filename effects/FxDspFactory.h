#pragma once
// Construction of the DSP of each effect type.
//
// An algorithm plugs in by adding effects/Fx<number>Dsp.h (class CFx<number>Dsp,
// derived from CZ4410FxDsp, constructor (FxWorkArea* area, int32_t capacity)) and
// its .cpp; the number is the class number of its EffectTypeTable row (CFx020Dsp is
// the Flanger). Nothing else needs editing: the factory includes the header when it
// exists (re-run cmake, or just build: the folder glob notices new files).

#include <cstdint>

#include "effects/CZ4410FxDsp.h"
#include "effects/EffectTypeTable.h"

namespace pelm::z4410 {

// A new DSP of effect type n (0..21) on the given area, or null for n outside
// the table or when memory is exhausted. The caller owns it.
CZ4410FxDsp* CreateEffectDsp(int32_t n, FxWorkArea* area, int32_t capacity);

// False while type n still runs the "No Effect" stand-in.
bool IsEffectTypeImplemented(int32_t n);

}  // namespace pelm::z4410
