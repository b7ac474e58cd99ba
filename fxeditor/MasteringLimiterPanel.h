#pragma once
// The Mastering Limiter panel: Threshold, Output Ceiling and a logarithmic
// Release. Besides the controls' own gesture notices, every press on any of
// the panel's controls (the common strip's included) tells the unit that an
// edit of the control's parameter begins, and every release that it ends;
// the pairs nest, so the host sees each gesture bracketed twice.

#include "fxeditor/TableEffectPanel.h"

namespace pelm::synth::fx {

class MasteringLimiterPanel : public TableEffectPanel {
public:
    MasteringLimiterPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId);
    static const FxPanelTable& Table();

    bool OnControlMouseDown(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnControlMouseUp(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;
};

}  // namespace pelm::synth::fx
