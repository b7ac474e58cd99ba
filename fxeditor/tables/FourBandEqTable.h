#pragma once
// The 4 Band EQ panel's controls and its EQ graph's place.

#include "fxeditor/FxPanelRow.h"
#include "fxeditor/tables/FxEqBandRange.h"

namespace pelm::synth::fx::four_band_eq_panel {

inline constexpr int32_t kTrim = 32, kBand1Type = 33, kBand4Type = 34;
constexpr int32_t FreqParam(int32_t band) { return 35 + 3 * band; }
constexpr int32_t QParam(int32_t band) { return 36 + 3 * band; }
constexpr int32_t GainParam(int32_t band) { return 37 + 3 * band; }

inline constexpr LogKnobRange kFreqRange = MakeLogKnobRange(kEqBandHzMin, kEqBandHzMax);

constexpr FxPanelControl Knob(int32_t index, int32_t x, int32_t y, int32_t maximum, int32_t param)
{
    return WithFocus(PanelKnob(index, x, y, maximum, 10, 1, param), kPanelKnobSquareFocus);
}

inline constexpr EffectControlFocusRow kBandLedFocus{false, 0, 0, BracketGeometry{0, 0, 0, 0, 0}};

constexpr FxPanelControl BandLed(int32_t index, int32_t x, const char* name)
{
    return WithFocus(PanelLed(index, x, 142, 32, -1, FxValueMap::Toggle), kBandLedFocus)
        .Named(name, FxLabelPlace::Right);
}

inline constexpr FxPanelControl kControls[] = {
    Knob(0, 594, 24, 1200, kTrim).Named("TRIM"),
    Knob(1, 594, 104, 1000, FreqParam(0)).Logarithmic(kFreqRange).Named("FREQ"),
    Knob(2, 696, 104, 1000, QParam(0)).Named("Q"),
    Knob(3, 800, 104, 1800, GainParam(0)).Named("GAIN"),
    // Bound to band 1's type here; band 4's while band 4 is selected.
    PanelSlideSwitch(0, 780, 22, 84, kBand1Type, FxValueMap::InvertedSwitch).Named("TYPE"),
    BandLed(0, 372, "1"),
    BandLed(1, 424, "2"),
    BandLed(2, 478, "3"),
    BandLed(3, 530, "4"),
};

// The EQ graph, drawn by the panel over its background.
inline constexpr FxPanelArea kGraph{332, 28, 246, 108};

inline constexpr int32_t kSkinBase = 6;  // both layouts: "Zq4_Effect_Background_4BandEQ"

}  // namespace pelm::synth::fx::four_band_eq_panel
