/*
 * Lists the Mastering Limiter panel's three square-focused knobs and its background's skin entry.
 * Threshold and ceiling run to 1500, and release travels logarithmically.
 */
#pragma once
// The Mastering Limiter panel's controls.

#include "fxeditor/FxPanelRow.h"

namespace pelm::synth::fx::mastering_limiter_panel {

// Release spans 0.01 to 1000, a ratio of 100000 over the knob's travel.
inline constexpr LogKnobRange kReleaseRange = MakeLogKnobRange(0.01f, 1000.0f);

inline constexpr FxPanelControl kControls[] = {
    WithFocus(PanelKnob(0, 490, 66, 1500, 10, 1, 32), kPanelKnobSquareFocus).Named("THRESH"),    // Threshold
    WithFocus(PanelKnob(1, 594, 66, 1500, 10, 1, 33), kPanelKnobSquareFocus).Named("CEILING"),   // Output Ceiling
    WithFocus(PanelKnob(2, 698, 66, 1000, 10, 1, 34), kPanelKnobSquareFocus)
        .Logarithmic(kReleaseRange)
        .Named("RELEASE"),
};

inline constexpr int32_t kSkinBase = 38;  // both layouts: "Zq4_Effect_Background_MasteringLimiter"

}  // namespace pelm::synth::fx::mastering_limiter_panel
