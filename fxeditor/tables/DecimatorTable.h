#pragma once
// The Decimator panel's controls.

#include "fxeditor/FxDampCurves.h"
#include "fxeditor/FxPanelRow.h"

namespace pelm::synth::fx::decimator_panel {

inline constexpr int32_t kSampleRateParam = 33;
inline constexpr LogKnobRange kSampleRateRange = MakeLogKnobRange(1000.0f, 48010.0f);

constexpr FxPanelControl SampleRateKnob()
{
    return PanelAmtKnob(0, 524, 20, 1000, 10, 1, kSampleRateParam, 0, FxDModPlacement{16, 17, 18, 524, 4, 1})
        .Logarithmic(kSampleRateRange)
        .Named("S.RATE");
}

// The amount knobs' layers open toward the panel's middle: Sample Rate's to
// its right, the others' to their left.
inline constexpr FxPanelControl kControls[] = {
    WithFocus(PanelKnob(0, 386, 104, 1000, 10, 1, 34), kPanelKnobSquareFocus)
        .Logarithmic(kHighDampRange)
        .Named("HI DAMP"),
    WithFocus(PanelKnob(1, 524, 104, 1000, 10, 1, 35), kPanelKnobSquareFocus).Named("BITS"),  // Resolution
    SampleRateKnob(),
    PanelAmtKnob(1, 798, 100, 1000, 10, 1, 36, 1, FxDModPlacement{20, 21, 22, 798, 4, 0}).Named("OUTPUT"),
    PanelAmtKnob(2, 660, 100, 1000, 10, 1, 37, 2, FxDModPlacement{24, 25, 26, 660, 4, 0}).Named("LFO RATE"),
    PanelAmtKnob(3, 660, 20, 1000, 10, 1, 38, 3, FxDModPlacement{28, 29, 30, 660, 4, 0}).Named("LFO DEPTH"),
    WithFocus(PanelLed(0, 398, 38, 36, 32, FxValueMap::Toggle), kPanelAmtKnobFocus).Named("PRE LPF"),
};

inline constexpr int32_t kSkinBase = 12;  // both layouts: "Zq4_Effect_Background_Decimator"

}  // namespace pelm::synth::fx::decimator_panel
