#pragma once
// The Overdrive/High Gain + Wah panel: Pre Low Cut, Drive and Direct Mix
// knobs, the Output Level amount knob (ring of modulation slot 2), the Wah
// Sweep Range amount knob over the lower half of its parameter (its ring
// spans the sweep and marks the position modulation slot 1 sets), the
// inverted click-only Drive Mode switch, the Wah and Cabinet LEDs, and a
// three-band EQ graph (low, Mid 1, Mid 2) whose handles set the bands.

#include "fxeditor/EqGraphEffectPanel.h"

namespace pelm::synth::fx {

class OverdriveWahPanel : public EqGraphEffectPanel {
public:
    static constexpr int32_t kBandCount = 3;

    OverdriveWahPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId);

    bool CreateControls() override;
    void OnParameterChanged(int32_t index, float value, bool redraw) override;
    void OnControlValueChanged(GuiControl* control, int32_t value) override;

    // The wah knob's ring: from the knob's zero to the sweep range, marking
    // the position modulation slot 1 sets within it.
    void UpdateWahRing(bool redraw);
    int32_t GetLastBand() const { return m_lastBand; }

    static const FxPanelTable& Table();

protected:
    BandParams GetBandParams(int32_t band) const override;
    // A graph edit of another band than the last one refreshes the panel once, at the next tick.
    void OnBandEdited(int32_t band, bool q) override;

private:
    int32_t m_lastBand = 0;
};

}  // namespace pelm::synth::fx
