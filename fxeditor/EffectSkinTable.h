#pragma once
// The 64 images every effect panel, the common strip and the modulation layer
// draw from, referred to by number. One decoded set per process: the first
// user loads it, every later user shares it, the last one frees it.

#include <cstdint>

#include "fxeditor/EffectSkinNames.h"

class GuiBitmap;

namespace pelm::synth::fx {

// Resource name of entry index (0 to 63); "" for the entries without an
// image (0, 1, 46, 49, 52) and for an index outside the table.
const char* EffectSkinResourceName(int32_t index);

// Takes one use of the set; the first use decodes it: each entry is the
// "_2x" image, else the plain one enlarged twice, else an empty 0 x 0
// bitmap (never null while the set is loaded).
void LoadEffectSkinBitmaps();
// Gives one use back; the last use frees the set, so every entry reads null
// until the next first use loads it again. Without a use it does nothing.
void ReleaseEffectSkinBitmaps();

// The shared set, read-only for its users.
class EffectSkinTable {
public:
    // Entry index, or null while the set is not loaded or the index is outside it.
    static GuiBitmap* Get(int32_t index);
    static int32_t Users();
    // How many times the set was decoded in this process.
    static int32_t LoadCount();
};

}  // namespace pelm::synth::fx
