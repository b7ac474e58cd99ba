#pragma once
// The Distortion panel: Drive, Tone and Mix knobs and three LEDs that choose
// the distortion type as one radio group (FxValueMap::RadioStep): a press and
// a release on an LED each write that LED's type, whatever it shows, and ask
// for a full refresh; which LED is lit follows the stored type alone.

#include "fxeditor/TableEffectPanel.h"

namespace pelm::synth::fx {

class DistortionPanel : public TableEffectPanel {
public:
    DistortionPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId);
    static const FxPanelTable& Table();
};

}  // namespace pelm::synth::fx
