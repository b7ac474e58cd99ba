#pragma once
// The Talking Modulator panel: the sweep-mode switch (left half "LFO", right
// half "Manual"), the Manual Voice Control amount knob, the LFO rate knob
// over LFO Freq or, while Tempo Sync is on, LFO Times (reversed), the Sync
// LED and the base-note display with its note menu, three vowel knobs that
// step one vowel per key, Formant Shift and Resonance.
//
// Modulation slot 0 drives the sweep and has no amount: the Manual Voice
// knob's ring is empty while the slot's source is Off and spans the whole
// travel otherwise, its modulated mark at the slot's value; its double-click
// opens the layer without the amount field.

#include "fxeditor/TableEffectPanel.h"

namespace pelm::synth::fx {

class TalkingModulatorPanel : public TableEffectPanel {
public:
    TalkingModulatorPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId);

    void OnParameterChanged(int32_t index, float value, bool redraw) override;
    void UpdateManualVoiceModRing(bool redraw);

    static const FxPanelTable& Table();
};

}  // namespace pelm::synth::fx
