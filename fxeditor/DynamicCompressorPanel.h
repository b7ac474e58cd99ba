#pragma once
// The Dynamic Compressor panel: five knobs (Pre EQ Trim, High and Low Gain,
// a logarithmic Attack, Sensitivity), the Output Level amount knob with the
// ring of modulation slot 0, and the Envelope L/R Link LED, lit while the
// link is off.

#include "fxeditor/TableEffectPanel.h"

namespace pelm::synth::fx {

class DynamicCompressorPanel : public TableEffectPanel {
public:
    DynamicCompressorPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId);

    static const FxPanelTable& Table();
    // Attack's travel: logarithmic over 1 .. 500.
    static const LogKnobRange& AttackRange();
};

}  // namespace pelm::synth::fx
