#pragma once
// The Flanger and Phaser panels, one design with two tables: an LFO section
// whose rate knob edits LFO Freq, or LFO Times (reversed) while Tempo Sync
// is on, with the Sync LED and the base-note display that opens the note
// menu; the waveform switch (left half "Triangle", right half "Sine"); a
// High Damp knob on the logarithmic frequency travel; and the effect's own
// knobs. Every amount knob shows the ring of its modulation slot; the rate
// knob's ring always follows LFO Freq.

#include "fxeditor/FxTableControlLayer.h"

namespace pelm::z4410::fx {

class CFx020ControlLayer : public CFxTableControlLayer {
public:
    CFx020ControlLayer(FxUnit& unit, CZ4410FxVstEditor& editor, uint32_t effectId);

    static const FxPanelTable& Table();
};

class CFx023ControlLayer : public CFxTableControlLayer {
public:
    CFx023ControlLayer(FxUnit& unit, CZ4410FxVstEditor& editor, uint32_t effectId);

    static const FxPanelTable& Table();
};

}  // namespace pelm::z4410::fx
