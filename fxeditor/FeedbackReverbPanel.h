#pragma once
// The Feedback Reverb panel: Time, Tone and Level knobs and four LEDs that
// pick the reverb type ("Space", "Riser", "Submarine", "Horror") as one radio
// group (FxValueMap::RadioStep): a type LED writes its type on its press and
// on its release alike and then asks for a full refresh, which lights the
// chosen LED and darkens the others; the type LEDs never take the keyboard
// and all four show their value tool tip at the first one's anchor.

#include "fxeditor/TableEffectPanel.h"

namespace pelm::synth::fx {

class FeedbackReverbPanel : public TableEffectPanel {
public:
    FeedbackReverbPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId);

    static const FxPanelTable& Table();

    void GetToolTipPosition(int32_t kind, int32_t index, GuiPoint* point) override;
};

}  // namespace pelm::synth::fx
