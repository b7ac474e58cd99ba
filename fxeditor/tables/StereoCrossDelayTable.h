#pragma once
// The Stereo/Cross Delay panel's controls.

#include "fxeditor/FxDampCurves.h"
#include "fxeditor/FxPanelRow.h"

namespace pelm::synth::fx::stereo_cross_delay_panel {

inline constexpr int32_t kTempoSync = 41;

// 1361 positions: half a millisecond each over 0 .. 680 ms; under Sync the
// same travel covers the 16 times, which the unit quantises.
inline constexpr TempoSyncKnob kTimeKnobs[2] = {
    {panel::kKnob, 0, kTempoSync, 33, 44, 1361, false},
    {panel::kKnob, 1, kTempoSync, 34, 45, 1361, false},
};

constexpr FxPanelControl Knob(int32_t index, int32_t x, int32_t y, int32_t param)
{
    return WithFocus(PanelKnob(index, x, y, 1000, 10, 1, param), kPanelKnobSquareFocus);
}

constexpr FxPanelControl TimeKnob(int32_t index, int32_t x, const char* name)
{
    FxPanelControl c = WithTempoSync(Knob(index, x, 104, kTimeKnobs[index].freeParam), &kTimeKnobs[index]);
    c.row.maximum = kTimeKnobs[index].positions - 1;
    return c.Named(name);
}

inline constexpr FxPanelControl kControls[] = {
    TimeKnob(0, 490, "L TIME"),                                  // L Delay Time / L Times
    TimeKnob(1, 594, "R TIME"),                                  // R Delay Time / R Times
    Knob(2, 800, 26, 37).Logarithmic(kHighDampRange).Named("HI DAMP"),     // High Damp
    Knob(3, 696, 26, 38).Logarithmic(kLowDampRange).Named("LO DAMP"),      // Low Damp
    Knob(4, 800, 104, 40).Named("SPREAD"),                       // Spread
    PanelAmtKnob(0, 486, 22, 1000, 10, 1, 35, 0, FxDModPlacement{16, 17, 18, 486, 4, 1}).Named("L FDBK"),
    PanelAmtKnob(1, 590, 22, 1000, 10, 1, 36, 1, FxDModPlacement{20, 21, 22, 590, 4, 1}).Named("R FDBK"),
    PanelAmtKnob(2, 694, 100, 1000, 10, 1, 39, 2, FxDModPlacement{24, 25, 26, 694, 4, 0}).Named("TRIM"),  // Input Trim
    PanelHorizontalSlideSwitch(0, 368, 38, 36, 32, FxValueMap::InvertedSwitch).Named("MODE"),  // Stereo/Cross
    WithFocus(PanelLed(0, 430, 126, 36, kTempoSync, FxValueMap::Toggle), kModPanelLedFocus)
        .Named("SYNC", FxLabelPlace::Above),
    PanelLcd(0, 344, 126, 60, 0, 344, 126, 43, FxValueMap::NoteNameStep).Named("NOTE", FxLabelPlace::Above),
};

inline constexpr int32_t kSkinBase = 20;  // both layouts: "Zq4_Effect_Background_StereoCrossDelay"

}  // namespace pelm::synth::fx::stereo_cross_delay_panel
