#pragma once
// The Flanger and Phaser panels' controls: both share the LFO section.

#include "fxeditor/FxDampCurves.h"
#include "fxeditor/FxPanelRow.h"

namespace pelm::synth::fx::flanger_phaser_panel {

constexpr FxPanelControl Knob(int32_t index, int32_t x, int32_t y, int32_t maximum, int32_t param)
{
    return WithFocus(PanelKnob(index, x, y, maximum, 10, 1, param), kPanelKnobSquareFocus);
}

// The LFO section both panels share: the rate knob over Freq / Times, the
// waveform switch, the Sync LED and the base-note display.
struct LfoSection {
    int32_t waveform, freq, sync, note, times;
};

constexpr FxPanelControl RateKnob(const TempoSyncKnob& rate)
{
    return WithTempoSync(PanelAmtKnob(0, 592, 100, 1000, 10, 1, rate.freeParam, 0,
                                      FxDModPlacement{16, 17, 18, 592, 4, 1}),
                         &rate)
        .Named("RATE");
}

constexpr FxPanelControl WaveformSwitch(const LfoSection& lfo)
{
    // Position 1 (left half) is "Triangle", below 0.5.
    return PanelHorizontalSlideSwitch(0, 368, 38, 36, lfo.waveform, FxValueMap::InvertedSwitch).Named("WAVE");
}

constexpr FxPanelControl SyncLed(const LfoSection& lfo)
{
    return WithFocus(PanelLed(0, 502, 126, 36, lfo.sync, FxValueMap::Toggle), kModPanelLedFocus)
        .Named("SYNC", FxLabelPlace::Above);
}

// Its background patch comes from 4 pixels lower.
constexpr FxPanelControl NoteLcd(const LfoSection& lfo)
{
    return PanelLcd(0, 500, 42, 60, 0, 500, 46, lfo.note, FxValueMap::NoteName).Named("NOTE");
}

// ---- Flanger ----
inline constexpr LfoSection kFlangerLfo{33, 36, 37, 39, 40};
inline constexpr TempoSyncKnob kFlangerRate{panel::kAmtKnob, 0, 37, 36, 40, 1001, true};
inline constexpr FxPanelControl kFlangerControls[] = {
    Knob(0, 386, 104, 1000, 34).Named("SHAPE"),                      // LFO Shape
    Knob(1, 594, 24, 1800, 35).Named("PHASE"),                       // LFO L-R Phase
    Knob(2, 696, 24, 1000, 32).Named("DELAY"),                       // Delay Time
    Knob(3, 696, 104, 1000, 41).Named("DEPTH"),                      // Depth
    Knob(4, 800, 24, 1000, 42).Named("FDBK"),                        // Feedback
    Knob(5, 800, 104, 1000, 43).Logarithmic(kHighDampRange).Named("HI DAMP"),  // High Damp
    RateKnob(kFlangerRate),
    WaveformSwitch(kFlangerLfo),
    SyncLed(kFlangerLfo),
    NoteLcd(kFlangerLfo),
};
inline constexpr int32_t kFlangerSkinBase = 16;  // both layouts: "Zq4_Effect_Background_Flanger"

// ---- Phaser ----
inline constexpr LfoSection kPhaserLfo{32, 35, 36, 38, 39};
inline constexpr TempoSyncKnob kPhaserRate{panel::kAmtKnob, 0, 36, 35, 39, 1001, true};
inline constexpr FxPanelControl kPhaserControls[] = {
    Knob(0, 386, 104, 1000, 33).Named("SHAPE"),   // LFO Shape
    Knob(1, 594, 24, 1800, 34).Named("PHASE"),    // LFO L-R Phase
    Knob(2, 696, 24, 1000, 40).Named("MANUAL"),   // Manual
    Knob(3, 800, 24, 1000, 42).Named("RESO"),     // Resonance
    // High Damp: the panel keeps 20 .. 20001 Hz.
    Knob(4, 800, 104, 1000, 43).Logarithmic(kHighDampRange).Named("HI DAMP"),
    RateKnob(kPhaserRate),
    PanelAmtKnob(1, 694, 100, 1000, 10, 1, 41, 1, FxDModPlacement{20, 21, 22, 694, 4, 0}).Named("DEPTH"),
    WaveformSwitch(kPhaserLfo),
    SyncLed(kPhaserLfo),
    NoteLcd(kPhaserLfo),
};
inline constexpr int32_t kPhaserSkinBase = 18;  // both layouts: "Zq4_Effect_Background_Phaser"

}  // namespace pelm::synth::fx::flanger_phaser_panel
