#pragma once
// The Exciter/Enhancer panel's controls.

#include "fxeditor/FxPanelRow.h"

namespace pelm::synth::fx::exciter_panel {

constexpr FxPanelControl Knob(int32_t index, int32_t x, int32_t y, int32_t maximum, int32_t param)
{
    FxPanelControl c = WithFocus(PanelKnob(index, x, y, maximum, 10, 1, param), kPanelKnobSquareFocus);
    c.row.outOfMemoryText = "out of memory for a knob.";
    return c;
}

// The two upper amount knobs open the modulation layer to their right, Enhancer Depth to its left.
inline constexpr FxPanelControl kControls[] = {
    Knob(0, 386, 104, 1200, 37).Named("EQ TRIM"),
    Knob(1, 490, 104, 1500, 38).Named("EQ LOW"),   // EQ Low Gain
    Knob(2, 490, 24, 1500, 39).Named("EQ HIGH"),   // EQ High Gain
    Knob(3, 696, 24, 1000, 34).Named("DELAY L"),   // Enhancer Delay L
    Knob(4, 696, 104, 1000, 35).Named("DELAY R"),  // Enhancer Delay R
    // Exciter Blend, Emphatic Point, Enhancer Depth.
    PanelAmtKnob(0, 592, 100, 1000, 10, 1, 32, 0, FxDModPlacement{16, 17, 18, 592, 4, 1}).Named("BLEND"),
    PanelAmtKnob(1, 592, 20, 1000, 10, 1, 33, 1, FxDModPlacement{20, 21, 22, 592, 4, 1}).Named("POINT"),
    PanelAmtKnob(2, 798, 100, 1000, 10, 1, 36, 2, FxDModPlacement{24, 25, 26, 798, 4, 0}).Named("DEPTH"),
};

inline constexpr int32_t kSkinBase = 8;  // both layouts: "Zq4_Effect_Background_ExciterEnhancer"

}  // namespace pelm::synth::fx::exciter_panel
