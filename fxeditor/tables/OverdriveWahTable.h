#pragma once
// The Overdrive/High Gain + Wah panel's controls and its EQ graph's place.

#include "fxeditor/FxPanelRow.h"

namespace pelm::synth::fx::overdrive_wah_panel {

inline constexpr int32_t kWah = 32, kWahSweep = 34, kDriveMode = 35, kOutputLevel = 38, kCabinet = 48;
// Modulation slot 1 (wah pedal): source and value; it has no amount.
inline constexpr int32_t kWahSource = 20, kWahValue = 22;

constexpr FxPanelControl Knob(int32_t index, int32_t x, int32_t y, int32_t maximum, int32_t param)
{
    return WithFocus(PanelKnob(index, x, y, maximum, 10, 1, param), kPanelKnobSquareFocus);
}

inline constexpr EffectControlFocusRow kWahLedFocus{true, 0, 3, BracketGeometry{12, -2, -2, 1, 0}};
inline constexpr EffectControlFocusRow kCabinetLedFocus{true, 0, 4, BracketGeometry{12, -1, -4, -1, 2}};

constexpr FxPanelControl Led(int32_t index, int32_t x, int32_t y, int32_t param, const EffectControlFocusRow& focus)
{
    return WithFocus(PanelLed(index, x, y, 36, param, FxValueMap::Toggle), focus);
}

inline constexpr FxPanelControl kControls[] = {
    Knob(0, 366, 104, 1800, 37).Named("LOW CUT"),  // Pre Low Cut
    Knob(1, 536, 104, 990, 36).Named("DRIVE"),
    Knob(2, 800, 104, 1000, 47).Named("DIRECT"),   // Direct Mix
    PanelAmtKnob(0, 364, 22, 1000, 10, 1, kOutputLevel, 2, FxDModPlacement{24, 25, 26, 364, 4, 1}).Named("LEVEL"),
    // The sweep knob's mapping and ring are the panel's own.
    PanelAmtKnob(1, 452, 100, 1000, 10, 1, kWahSweep, -1, FxDModPlacement{kWahSource, -1, kWahValue, 452, 4, 1})
        .Named("SWEEP"),
    PanelSlideSwitch(0, 514, 22, 84, kDriveMode, FxValueMap::InvertedSwitch).Named("MODE"),
    Led(0, 468, 56, kWah, kWahLedFocus).Named("WAH", FxLabelPlace::Above),
    Led(1, 812, 20, kCabinet, kCabinetLedFocus).Named("CAB"),
};

// The EQ graph, drawn by the panel over its background.
inline constexpr FxPanelArea kGraph{614, 28, 168, 106};

inline constexpr int32_t kSkinBase = 4;  // both layouts: "Zq4_Effect_Background_OverdriveHighGain"

}  // namespace pelm::synth::fx::overdrive_wah_panel
