#pragma once
// The Compressor panel: side-chain frequency and Q, Threshold, Ratio,
// logarithmic Attack and Release, Soft Knee Width and Output Gain knobs; the
// Sidechain, Lookahead and Trigger Monitor LEDs; and three multi-position
// switches (Envelope Source, Envelope Detect, Sidechain Type). A press on a
// switch moves it to its next position, wrapping at the end; a keyboard step
// reports the position it asks for, which the panel writes.

#include "fxeditor/TableEffectPanel.h"

namespace pelm::synth::fx {

class CompressorPanel : public TableEffectPanel {
public:
    CompressorPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId);
    static const FxPanelTable& Table();

    void OnParameterChanged(int32_t index, float value, bool redraw) override;
    void OnControlValueChanged(GuiControl* control, int32_t value) override;
    void OnControlDataChanged(GuiControl* control, const void* data) override;

private:
    // The table row of one of the panel's switches, or null.
    const FxPanelControl* SwitchRow(GuiControl* control) const;
    void WriteSwitch(const FxPanelControl& row, int32_t position);
};

}  // namespace pelm::synth::fx
