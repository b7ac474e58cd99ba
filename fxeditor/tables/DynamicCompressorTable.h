#pragma once
// The Dynamic Compressor panel's controls.

#include "fxeditor/FxPanelRow.h"

namespace pelm::synth::fx::dynamic_compressor_panel {

inline constexpr LogKnobRange kAttackRange = MakeLogKnobRange(1.0f, 500.0f);

inline constexpr FxPanelControl kControls[] = {
    PanelKnob(0, 386, 104, 1200, 5, 1, 35).Named("EQ TRIM"),                // Pre EQ Trim
    PanelKnob(1, 490, 24, 1500, 5, 1, 37).Named("EQ HIGH"),                 // Pre EQ High Gain
    PanelKnob(2, 490, 104, 1500, 5, 1, 36).Named("EQ LOW"),                 // Pre EQ Low Gain
    PanelKnob(3, 594, 104, 1000, 10, 1, 34).Logarithmic(kAttackRange).Named("ATTACK"),  // Attack
    PanelKnob(4, 698, 104, 990, 10, 1, 33).Named("SENS"),                   // Sensitivity
    PanelAmtKnob(0, 798, 100, 1000, 10, 1, 38, 0, FxDModPlacement{16, 17, 18, 798, 4, 0}).Named("OUTPUT"),
    PanelLed(0, 710, 36, 36, 32, FxValueMap::InvertedToggle).Named("L/R LINK"),  // Envelope L/R Link
};

inline constexpr int32_t kSkinBase = 2;  // both layouts: "Zq4_Effect_Background_DynamicCompressor"

}  // namespace pelm::synth::fx::dynamic_compressor_panel
