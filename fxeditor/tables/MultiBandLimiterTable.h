#pragma once
// The Multi Band Limiter panel's controls.

#include "fxeditor/FxPanelRow.h"

namespace pelm::synth::fx::multi_band_limiter_panel {

inline constexpr LogKnobRange kAttackRange = MakeLogKnobRange(0.1f, 500.0f);
inline constexpr LogKnobRange kReleaseRange = MakeLogKnobRange(1.0f, 5000.0f);

constexpr FxPanelControl Knob(int32_t index, int32_t x, int32_t y, int32_t param)
{
    return WithFocus(PanelKnob(index, x, y, 1000, 10, 1, param), kPanelKnobSquareFocus);
}

inline constexpr FxPanelControl kControls[] = {
    PanelKnob(0, 396, 26, 1000, 10, 1, 32).Named("RATIO"),
    Knob(1, 396, 104, 33).Named("THRESH"),                  // Threshold
    Knob(2, 478, 26, 34).Logarithmic(kAttackRange).Named("ATTACK"),
    Knob(3, 478, 104, 35).Logarithmic(kReleaseRange).Named("RELEASE"),
    Knob(4, 558, 104, 36).Named("LOW"),                     // Low Offset
    Knob(5, 640, 104, 37).Named("MID"),                     // Mid Offset
    Knob(6, 720, 104, 38).Named("HIGH"),                    // High Offset
    WithFocus(PanelAmtKnob(0, 798, 100, 1000, 10, 1, 39, 0, FxDModPlacement{16, 17, 18, 798, 4, 0}), kPanelLedFocus)
        .Named("GAIN"),                                     // Gain Adjust
};

// The three band offsets under one name.
inline constexpr FxPanelMark kMarks[] = {{"BAND OFFSET", 560, 774, 78}};

inline constexpr int32_t kSkinBase = 26;  // both layouts: "Zq4_Effect_Background_MultibandLimiter"

}  // namespace pelm::synth::fx::multi_band_limiter_panel
