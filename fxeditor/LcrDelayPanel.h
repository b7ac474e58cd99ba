#pragma once
// The LCR BPM Delay panel: the L, C and R level knobs, Spread, the
// logarithmic High Damp and Low Damp knobs, the Input Trim and Feedback
// amount knobs with the rings of modulation slots 1 and 0, and two displays
// per delay line, its base note and its "times", each opening the menu of
// its values. The lines are always synchronised to the tempo.

#include "fxeditor/TableEffectPanel.h"

namespace pelm::synth::fx {

class LcrDelayPanel : public TableEffectPanel {
public:
    LcrDelayPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId);

    static const FxPanelTable& Table();
};

}  // namespace pelm::synth::fx
