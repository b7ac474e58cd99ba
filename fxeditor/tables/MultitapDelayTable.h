#pragma once
// The Multitap Chorus/Delay panel's controls and its tap graph's place.

#include "fxeditor/FxPanelRow.h"

namespace pelm::synth::fx::multitap_delay_panel {

inline constexpr int32_t kLfoFreq = 32;
inline constexpr int32_t kFeedback = 49;

constexpr FxPanelControl Knob(int32_t index, int32_t x, int32_t y, int32_t maximum, int32_t param)
{
    return WithFocus(PanelKnob(index, x, y, maximum, 10, 1, param), kPanelKnobSquareFocus);
}

inline constexpr EffectControlFocusRow kTapLedFocus{false, 0, 3, BracketGeometry{12, -2, -2, 1, 0}};

constexpr FxPanelControl TapLed(int32_t index, const char* name)
{
    return WithFocus(PanelLed(index, 576 + 50 * index, 126, 48, -1, FxValueMap::Toggle), kTapLedFocus)
        .Named(name, FxLabelPlace::Right);
}

// The tap knobs are bound to tap 1 here; the panel moves them to the selected tap.
inline constexpr FxPanelControl kControls[] = {
    Knob(0, 398, 24, 1500, 34).Named("DEPTH"),
    Knob(1, 398, 104, 1400, 33).Named("TIME"),   // Delay Time
    Knob(2, 478, 24, 1200, 36).Named("PAN"),
    Knob(3, 478, 104, 1500, 35).Named("LEVEL"),
    Knob(4, 800, 24, 1000, kLfoFreq).Named("RATE"),  // LFO Freq
    PanelAmtKnob(0, 798, 100, 1000, 10, 1, kFeedback, 0, FxDModPlacement{16, 17, 18, 798, 4, 0}).Named("FDBK"),
    TapLed(0, "1"),
    TapLed(1, "2"),
    TapLed(2, "3"),
    TapLed(3, "4"),
};

// The tap graph, drawn by the panel over its background: the picked tap is a
// light ring over a red dot, the others black dots.
inline constexpr FxTapGraphGeometry kTapGeometry{106.0f, 102.0f, 34.0f, 76.0f, 1.1f,
                                                 0xFFAFEDFCu, 0xFFC82C1Fu, 0x00000000u, 0xFF000000u};
inline constexpr FxPanelArea kGraph{560, 10, 226, 120, nullptr, &kTapGeometry};

inline constexpr int32_t kSkinBase = 14;  // both layouts: "Zq4_Effect_Background_MultiTapChorus"

}  // namespace pelm::synth::fx::multitap_delay_panel
