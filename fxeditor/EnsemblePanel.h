#pragma once
// The Dravik Ensemble panel: a High Damp knob on the logarithmic frequency
// travel, a Stereo knob and the Intensity amount knob with the ring of
// modulation slot 1, whose layer opens to its left. Slot 0 modulates High
// Damp but no control shows or opens it. Tool tips sit 4 pixels left of each
// control.

#include "fxeditor/TableEffectPanel.h"

namespace pelm::synth::fx {

class EnsemblePanel : public TableEffectPanel {
public:
    EnsemblePanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId);

    static const FxPanelTable& Table();
};

}  // namespace pelm::synth::fx
