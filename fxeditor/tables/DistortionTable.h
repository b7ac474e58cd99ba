#pragma once
// The Distortion panel's controls.

#include "fxeditor/FxPanelRow.h"

namespace pelm::synth::fx::distortion_panel {

inline constexpr int32_t kTypeParam = 32;
inline constexpr int32_t kTypeCount = 3;

constexpr FxPanelControl Knob(int32_t index, int32_t x, int32_t y, int32_t param)
{
    return WithFocus(PanelKnob(index, x, y, 1000, 10, 1, param), kPanelKnobSquareFocus);
}

// The names alternate above and under the lamps, which stand too close for three names in a row.
constexpr FxPanelControl TypeLed(int32_t index, int32_t x, const char* name)
{
    return PanelRadioLed(index, x, 83, 32, kTypeParam, index, kTypeCount)
        .Named(name, index % 2 ? FxLabelPlace::Below : FxLabelPlace::Above);
}

inline constexpr FxPanelControl kControls[] = {
    Knob(0, 594, 66, 33).Named("DRIVE"),  // Dist Drive
    Knob(1, 696, 62, 34).Named("TONE"),   // Dist Tone
    Knob(2, 798, 62, 35).Named("MIX"),    // Dist Mix
    TypeLed(0, 368, "BRENNIX"),
    TypeLed(1, 431, "SOFT"),
    TypeLed(2, 492, "HARD"),
};

inline constexpr int32_t kSkinBase = 60;  // both layouts: "Zq4_Effect_Background_Distortion"

}  // namespace pelm::synth::fx::distortion_panel
