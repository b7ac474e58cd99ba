#pragma once
// The "No Effect" panel: the common strip alone, with no background image.
// It also stands in for any effect id without a panel of its own.

#include "fxeditor/EffectPanel.h"

namespace pelm::synth::fx {

class NoEffectPanel : public EffectPanel {
public:
    using EffectPanel::EffectPanel;

    GuiBitmap* GetSkinBitmap(int32_t i) override;
    GuiBitmap* GetBackgroundBitmap() override { return GetSkinBitmap(0); }
    // A double-click on the Dry/Wet knob opens nothing here.
    bool OnControlDoubleClick(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;
};

}  // namespace pelm::synth::fx
