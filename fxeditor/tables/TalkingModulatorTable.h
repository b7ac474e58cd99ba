#pragma once
// The Talking Modulator panel's controls.

#include "fxeditor/FxPanelRow.h"

namespace pelm::synth::fx::talking_modulator_panel {

inline constexpr int32_t kManualVoice = 33;

constexpr FxPanelControl Knob(int32_t index, int32_t x, int32_t y, int32_t keyCoarse, int32_t keyFine, int32_t param)
{
    return WithFocus(PanelKnob(index, x, y, 1000, keyCoarse, keyFine, param), kPanelKnobSquareFocus);
}

inline constexpr TempoSyncKnob kRate{panel::kAmtKnob, 1, 35, 34, 38, 1001, true};

inline constexpr FxPanelControl kControls[] = {
    // The vowel knobs: a key step of 250 moves one vowel (A, I, U, E, O).
    Knob(0, 800, 104, 250, 250, 39).Named("TOP"),      // Voice Top
    Knob(1, 696, 104, 250, 250, 40).Named("CENTER"),   // Voice Center
    Knob(2, 594, 104, 250, 250, 41).Named("BOTTOM"),   // Voice Bottom
    Knob(3, 696, 24, 5, 1, 42).Named("FORMANT"),       // Formant Shift
    Knob(4, 800, 24, 10, 1, 43).Named("RESO"),         // Resonance
    // Slot 0 has no amount parameter; its ring is drawn by the panel.
    PanelAmtKnob(0, 590, 22, 1000, 10, 1, kManualVoice, -1, FxDModPlacement{16, -1, 18, 590, 4, 1}).Named("MANUAL"),
    WithTempoSync(PanelAmtKnob(1, 488, 100, 1000, 10, 1, 34, 1, FxDModPlacement{20, 21, 22, 488, 4, 1}), &kRate)
        .Named("RATE"),
    // The switch and the LED take their heights from their images, as on the
    // other panels: a taller control would show a strip's neighbouring frame.
    PanelHorizontalSlideSwitch(0, 368, 38, 0, 32, FxValueMap::Switch).Named("SWEEP"),  // left half "LFO"
    WithFocus(PanelLed(0, 430, 128, 36, 35, FxValueMap::Toggle), kModPanelLedFocus).Named("SYNC", FxLabelPlace::Above),
    PanelLcd(0, 344, 126, 60, 0, 344, 126, 37, FxValueMap::NoteName).Named("NOTE", FxLabelPlace::Above),
};

inline constexpr int32_t kSkinBase = 10;  // both layouts: "Zq4_Effect_Background_TalkingModulator"

}  // namespace pelm::synth::fx::talking_modulator_panel
