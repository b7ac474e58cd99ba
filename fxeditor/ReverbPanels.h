#pragma once
// The four reverb panels (Hall, Smooth Hall, Wet Plate, Dry Plate): one
// design of seven knobs over the parameters every reverb type has, Reverb
// Time and High Damp on logarithmic travels. The classes differ only in
// their tool-tip anchors, their trace names and the High Damp row of their
// reverb type: the knob travels 20 .. 20001 Hz logarithmically for all four,
// but converts through the type's own row, so knob and sound agree where the
// row starts at 0 Hz.

#include "effects/FxParamDescriptor.h"
#include "fxeditor/TableEffectPanel.h"

namespace pelm::synth::fx {

class ReverbPanel : public TableEffectPanel {
public:
    void OnParameterChanged(int32_t index, float value, bool redraw) override;
    void OnControlValueChanged(GuiControl* control, int32_t value) override;

    // The High Damp knob's travel, logarithmic over 20 .. 20001 Hz.
    static const LogKnobRange& HighDampRange();
    // Reverb Time's travel, logarithmic over 0.1 .. 10 s.
    static const LogKnobRange& ReverbTimeRange();
    // Position 0..1000 of the High Damp knob -> the parameter on a type's row.
    static float HighDampToParam(const FxParamDescriptor& row, int32_t position);
    // A High Damp parameter on a type's row -> knob position; any frequency
    // below the travel's 20 Hz, 0 Hz included, rests at position 0.
    static int32_t HighDampFromParam(const FxParamDescriptor& row, float value);

protected:
    ReverbPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId,
                          const FxPanelTable& table, const FxParamDescriptor& highDampRow);

private:
    const FxParamDescriptor& m_highDampRow;
};

// "Reverb-Hall": every anchor 4 pixels above its knob.
class HallReverbPanel : public ReverbPanel {
public:
    HallReverbPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId);
    static const FxPanelTable& Table();
};

// "Reverb-Smooth Hall", "Reverb-Wet Plate", "Reverb-Dry Plate": anchors left
// of the knobs in layout 0, above most of them in layout 1.
class SmoothHallReverbPanel : public ReverbPanel {
public:
    SmoothHallReverbPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId);
    static const FxPanelTable& Table();
};

class WetPlateReverbPanel : public ReverbPanel {
public:
    WetPlateReverbPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId);
    static const FxPanelTable& Table();
};

class DryPlateReverbPanel : public ReverbPanel {
public:
    DryPlateReverbPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId);
    static const FxPanelTable& Table();
};

}  // namespace pelm::synth::fx
