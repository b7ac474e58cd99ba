#pragma once
// The LCR BPM Delay panel's controls.

#include "fxeditor/FxDampCurves.h"
#include "fxeditor/FxPanelRow.h"

namespace pelm::synth::fx::lcr_delay_panel {

constexpr FxPanelControl Knob(int32_t index, int32_t x, int32_t y, int32_t param)
{
    return WithFocus(PanelKnob(index, x, y, 1000, 10, 1, param), kPanelKnobSquareFocus);
}

// The base note (upper) and times (lower) displays of one line.
constexpr FxPanelControl NoteLcd(int32_t index, int32_t x, int32_t param)
{
    return PanelLcd(index, x, 30, 48, 0, x, 30, param, FxValueMap::NoteName);
}

constexpr FxPanelControl TimesLcd(int32_t index, int32_t x, int32_t param)
{
    return PanelLcd(index, x, 66, 48, 0, x, 66, param, FxValueMap::TimesName);
}

inline constexpr FxPanelControl kControls[] = {
    Knob(0, 478, 104, 36).Named("L LEVEL"),
    Knob(1, 558, 104, 39).Named("C LEVEL"),
    Knob(2, 640, 104, 42).Named("R LEVEL"),
    Knob(3, 720, 104, 47).Named("WIDTH"),  // Spread
    Knob(4, 800, 24, 44).Logarithmic(kHighDampRange).Named("HI DAMP"),
    Knob(5, 800, 104, 45).Logarithmic(kLowDampRange).Named("LO DAMP"),
    PanelAmtKnob(0, 366, 100, 1000, 10, 1, 46, 1, FxDModPlacement{20, 21, 22, 366, 4, 1}).Named("TRIM"),  // Input Trim
    PanelAmtKnob(1, 718, 20, 1000, 10, 1, 43, 0, FxDModPlacement{16, 17, 18, 718, 4, 0}).Named("FDBK"),   // Feedback
    // The lines L, C and R, each a base note over its times, above the line's level knob.
    NoteLcd(0, 480, 34).Named("NOTE", FxLabelPlace::Left),
    TimesLcd(1, 480, 35).Named("TIMES", FxLabelPlace::Left),
    NoteLcd(2, 561, 37),
    TimesLcd(3, 561, 38),
    NoteLcd(4, 642, 40),
    TimesLcd(5, 642, 41),
};

inline constexpr int32_t kSkinBase = 22;  // both layouts: "Zq4_Effect_Background_LCRBPMDelay"

}  // namespace pelm::synth::fx::lcr_delay_panel
