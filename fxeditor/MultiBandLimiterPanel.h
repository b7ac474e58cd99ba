#pragma once
// The Multi Band Limiter panel: Ratio, Threshold, logarithmic Attack and
// Release, the three band offsets, and the Gain Adjust amount knob with the
// ring of modulation slot 0.

#include "fxeditor/TableEffectPanel.h"

namespace pelm::synth::fx {

class MultiBandLimiterPanel : public TableEffectPanel {
public:
    MultiBandLimiterPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId);
    static const FxPanelTable& Table();
};

}  // namespace pelm::synth::fx
