#pragma once
// The Feedback Reverb panel's controls.

#include "fxeditor/FxPanelRow.h"

namespace pelm::synth::fx::feedback_reverb_panel {

inline constexpr int32_t kTypeParam = 32;
inline constexpr int32_t kTypeCount = 4;

// The type LEDs are one radio group. The left column's names go under its
// lamps, the right column's beside them.
constexpr FxPanelControl TypeLed(int32_t index, int32_t x, int32_t y, const char* name)
{
    return PanelRadioLed(index, x, y, 32, kTypeParam, index, kTypeCount)
        .Named(name, x > 400 ? FxLabelPlace::Right : FxLabelPlace::Below);
}

constexpr FxPanelControl Knob(int32_t index, int32_t x, int32_t param)
{
    return WithFocus(PanelKnob(index, x, 66, 1000, 10, 1, param), kPanelKnobSquareFocus);
}

inline constexpr FxPanelControl kControls[] = {
    Knob(0, 696, 33).Named("TIME"),
    Knob(1, 594, 34).Named("TONE"),
    Knob(2, 800, 35).Named("LEVEL"),
    TypeLed(0, 388, 30, "SPACE"),
    TypeLed(1, 473, 30, "RISER"),
    TypeLed(2, 388, 96, "SUBMARINE"),
    TypeLed(3, 473, 96, "HORROR"),
};

inline constexpr int32_t kSkinBase = 62;  // both layouts: "Zq4_Effect_Background_FbReverb"

}  // namespace pelm::synth::fx::feedback_reverb_panel
