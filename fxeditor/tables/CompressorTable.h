/*
 * Lists the Compressor panel's eight knobs, three toggle LEDs and three switches as constant rows.
 * The sidechain frequency, attack and release knobs get logarithmic travel ranges. The LED helper
 * gives all three LEDs one shared focus row. The table ends with the skin entry of the panel's
 * background.
 */
#pragma once
// The Compressor panel's controls.

#include "fxeditor/FxPanelRow.h"

namespace pelm::synth::fx::compressor_panel {

// Sidechain frequency spans 20 to 12001, attack 0.1 to 500 and release 1 to 5000.
inline constexpr LogKnobRange kSidechainFreqRange = MakeLogKnobRange(20.0f, 12001.0f);
inline constexpr LogKnobRange kAttackRange = MakeLogKnobRange(0.1f, 500.0f);
inline constexpr LogKnobRange kReleaseRange = MakeLogKnobRange(1.0f, 5000.0f);

// Every LED row gets this one focus row through Led, so all three draw the same bracket.
inline constexpr EffectControlFocusRow kLedFocus{true, 0, 3, BracketGeometry{12, -2, -1, 2, 0}};

constexpr FxPanelControl Led(int32_t index, int32_t x, int32_t y, int32_t width, int32_t param)
{
    return WithFocus(PanelLed(index, x, y, width, param, FxValueMap::Toggle), kLedFocus);
}

// Indices count separately for each control kind: knobs 0 to 7, LEDs 0 to 2 and switches 0 to 2.
inline constexpr FxPanelControl kControls[] = {
    PanelKnob(0, 478, 104, 1000, 10, 1, 43).Logarithmic(kSidechainFreqRange).Named("SC FREQ"),  // Sidechain Freq
    PanelKnob(1, 560, 104, 1900, 10, 1, 44).Named("SC Q"),                           // Sidechain Q
    PanelKnob(2, 638, 24, 1000, 10, 1, 35).Named("THRESH"),                          // Threshold
    PanelKnob(3, 638, 104, 1000, 10, 1, 34).Named("RATIO"),
    PanelKnob(4, 720, 24, 1000, 10, 1, 37).Logarithmic(kAttackRange).Named("ATTACK"),
    PanelKnob(5, 720, 104, 1000, 10, 1, 38).Logarithmic(kReleaseRange).Named("RELEASE"),
    PanelKnob(6, 800, 24, 1500, 10, 1, 36).Named("KNEE"),                            // Soft Knee Width
    PanelKnob(7, 800, 104, 1000, 10, 1, 45).Named("GAIN"),                           // Output Gain
    // The wide LEDs carry their names beside their lamps.
    Led(0, 344, 92, 36, 40).Named("SC", FxLabelPlace::Above),                     // Sidechain
    Led(1, 490, 16, 116, 39).Named("LOOKAHEAD", FxLabelPlace::Right),             // Lookahead
    Led(2, 490, 50, 130, 41).Named("TRIG MON", FxLabelPlace::Right),              // Trigger Monitor
    PanelSwitch(0, 342, 26, 4, 32, 32).Named("SRC", FxLabelPlace::Above),         // Envelope Source
    PanelSwitch(1, 411, 26, 2, 34, 33).Named("DET", FxLabelPlace::Above),         // Envelope Detect
    PanelSwitch(2, 377, 122, 4, 36, 42).Named("TYPE", FxLabelPlace::Above),       // Sidechain Type
};

// The panel list in FxPanelTables.h pairs this entry with kControls.
inline constexpr int32_t kSkinBase = 30;  // both layouts: "Zq4_Effect_Background_Compressor"

}  // namespace pelm::synth::fx::compressor_panel
