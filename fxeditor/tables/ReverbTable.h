#pragma once
// The four reverb panels' controls (Hall, Smooth Hall, Wet Plate, Dry Plate),
// one table for all four, on one background.

#include "effects/FxReverbParams.h"
#include "fxeditor/FxDampCurves.h"
#include "fxeditor/FxPanelRow.h"

namespace pelm::synth::fx::reverb {

inline constexpr int32_t kHighDampKnob = 5;
inline constexpr LogKnobRange kReverbTimeRange = MakeLogKnobRange(0.1f, 10.0f);

constexpr FxPanelControl Knob(int32_t index, int32_t x, int32_t y, int32_t maximum, int32_t param)
{
    return WithFocus(PanelKnob(index, x, y, maximum, 10, 1, param), kPanelKnobSquareFocus);
}

// High Damp's row is the type's; the table's logarithmic mapping stands for
// the travel only and is overridden by the panel.
inline constexpr FxPanelControl kControls[] = {
    Knob(0, 386, 104, 1000, kReverbPreDelay).Named("PREDELAY"),
    Knob(1, 386, 24, 1000, kReverbPreDelayThru).Named("THRU"),
    Knob(2, 524, 104, 1200, kReverbPreEqTrim).Named("EQ TRIM"),
    Knob(3, 662, 24, 1500, kReverbPreEqHighGain).Named("EQ HIGH"),
    Knob(4, 662, 104, 1500, kReverbPreEqLowGain).Named("EQ LOW"),
    Knob(kHighDampKnob, 800, 24, 1000, kReverbHighDamp).Logarithmic(kHighDampRange).Named("HI DAMP"),
    Knob(6, 800, 104, 1000, kReverbTime).Logarithmic(kReverbTimeRange).Named("TIME"),
};

inline constexpr int32_t kSkinBase = 24;  // all four types, both layouts: "Zq4_Effect_Background_Reverb"

}  // namespace pelm::synth::fx::reverb
