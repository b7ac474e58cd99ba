#include "fxeditor/NoEffectPanel.h"

#include "fxeditor/EffectSkinTable.h"

namespace pelm::synth::fx {

// Entries 0 and 1 have no image: both layouts draw the strip over nothing.
GuiBitmap* NoEffectPanel::GetSkinBitmap(int32_t i) { return EffectSkinTable::Get(i); }

bool NoEffectPanel::OnControlDoubleClick(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags)
{
    if (control->GetTag() == strip::kKnob && control->GetIndex() == 0)
        return true;
    return EffectPanel::OnControlDoubleClick(control, x, y, flags);
}

}  // namespace pelm::synth::fx
