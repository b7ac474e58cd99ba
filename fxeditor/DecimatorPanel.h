#pragma once
// The Decimator panel: a logarithmic High Damp knob, Resolution, the Pre LPF
// LED and four amount knobs (Sample Rate, Output Level, LFO Freq, LFO Depth)
// with the rings of modulation slots 0 to 3. Sample Rate travels
// logarithmically over 1000 .. 48010 Hz, a little beyond the unit's top,
// and any write above 0.96 lands on the unit's top value exactly.

#include "fxeditor/TableEffectPanel.h"

namespace pelm::synth::fx {

class DecimatorPanel : public TableEffectPanel {
public:
    DecimatorPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId);
    static const FxPanelTable& Table();

    void OnControlValueChanged(GuiControl* control, int32_t value) override;

    // Position 0..1000 of the Sample Rate knob -> the parameter written.
    static float SampleRateToParam(int32_t position);
};

}  // namespace pelm::synth::fx
