#pragma once
// The Flanger and Phaser panels, one design with two tables: an LFO section
// whose rate knob edits LFO Freq, or LFO Times (reversed) while Tempo Sync
// is on, with the Sync LED and the base-note display that opens the note
// menu; the waveform switch (left half "Triangle", right half "Sine"); a
// High Damp knob on the logarithmic frequency travel; and the effect's own
// knobs. Every amount knob shows the ring of its modulation slot; the rate
// knob's ring always follows LFO Freq.

#include "fxeditor/TableEffectPanel.h"

namespace pelm::synth::fx {

class FlangerPanel : public TableEffectPanel {
public:
    FlangerPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId);

    static const FxPanelTable& Table();
};

class PhaserPanel : public TableEffectPanel {
public:
    PhaserPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId);

    static const FxPanelTable& Table();
};

}  // namespace pelm::synth::fx
