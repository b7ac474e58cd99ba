#pragma once
// The 4 Band EQ panel: the Trim knob, Freq (logarithmic travel over a linear
// parameter), Q and Gain knobs bound to the selected band, the type switch
// of band 1 or band 4 (disabled for bands 2 and 3), four LEDs that select a
// band, and a four-band EQ graph whose handles set the bands; the selected
// band's handle is highlighted, and dragging a handle selects its band.

#include "fxeditor/EqGraphEffectPanel.h"

namespace pelm::synth::fx {

class FourBandEqPanel : public EqGraphEffectPanel {
public:
    static constexpr int32_t kBandCount = 4;

    FourBandEqPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId);

    bool CreateControls() override;
    int32_t GetParamIndex(int32_t kind, int32_t index) override;
    void SyncAllControls() override;
    void OnParameterChanged(int32_t index, float value, bool redraw) override;
    void OnControlValueChanged(GuiControl* control, int32_t value) override;
    bool OnControlMouseMove(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;

    // Makes band b the one the band knobs edit: highlighted at once, the
    // knobs and the switch re-bound at the next tick. The same band again
    // changes nothing.
    void SelectBand(int32_t band);
    int32_t GetSelectedBand() const { return m_selectedBand; }

    static const FxPanelTable& Table();
    // The Freq knob's travel: logarithmic over 20 .. 20000 Hz.
    static const LogKnobRange& FreqRange();

protected:
    BandParams GetBandParams(int32_t band) const override;
    // A graph edit selects its band and shows what it changed.
    void OnBandEdited(int32_t band, bool q) override;

private:
    // The switch: enabled for bands 1 and 4 showing the band's type, else disabled at position 1.
    void SyncTypeSwitch();

    int32_t m_selectedBand = 0;
};

}  // namespace pelm::synth::fx
