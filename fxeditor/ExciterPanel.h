#pragma once
// The Exciter/Enhancer panel: EQ Trim, EQ Low and High Gain, Enhancer Delay
// L and R, and three amount knobs (Exciter Blend, Emphatic Point, Enhancer
// Depth) showing the rings of modulation slots 0, 1 and 2.

#include "fxeditor/TableEffectPanel.h"

namespace pelm::synth::fx {

class ExciterPanel : public TableEffectPanel {
public:
    ExciterPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId);
    static const FxPanelTable& Table();
};

}  // namespace pelm::synth::fx
