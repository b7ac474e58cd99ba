#pragma once
// The Stereo/Cross Delay panel: the L and R time knobs (milliseconds while
// Tempo Sync is off, "times" of the base note while it is on), the
// logarithmic High Damp and Low Damp knobs, Spread, the L Feedback, R
// Feedback and Input Trim amount knobs with the rings of modulation slots 0,
// 1 and 2, the Stereo/Cross switch, the Tempo Sync LED and the base-note
// display with its menu.

#include "fxeditor/TableEffectPanel.h"

namespace pelm::synth::fx {

struct TempoSyncKnob;

class StereoCrossDelayPanel : public TableEffectPanel {
public:
    StereoCrossDelayPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId);

    static const FxPanelTable& Table();
    // The L (0) and R (1) time knobs' bindings.
    static const TempoSyncKnob& TimeKnob(int32_t i);
};

}  // namespace pelm::synth::fx
