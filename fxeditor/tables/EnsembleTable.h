/*
 * Lists the Ensemble panel's two square-focused knobs and its one amount knob, with the skin entry
 * of its background.
 */
#pragma once
// The Dravik Ensemble panel's controls.

#include "fxeditor/FxDampCurves.h"
#include "fxeditor/FxPanelRow.h"

namespace pelm::synth::fx::ensemble_panel {

// Every plain knob sits at y 66 with maximum 1000 and the square focus bracket, so a row needs
// only its x and parameter.
constexpr FxPanelControl Knob(int32_t index, int32_t x, int32_t param)
{
    return WithFocus(PanelKnob(index, x, 66, 1000, 10, 1, param), kPanelKnobSquareFocus);
}

inline constexpr FxPanelControl kControls[] = {
    Knob(0, 490, 32).Logarithmic(kHighDampRange).Named("HI DAMP"),
    Knob(1, 594, 33).Named("STEREO"),
    PanelAmtKnob(0, 696, 62, 1000, 10, 1, 34, 1, FxDModPlacement{20, 21, 22, 696, 4, 0}).Named("INTENSITY"),
};

inline constexpr int32_t kSkinBase = 28;  // both layouts: "Zq4_Effect_Background_DravikEnsemble"

}  // namespace pelm::synth::fx::ensemble_panel
