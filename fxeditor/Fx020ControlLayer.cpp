#include "fxeditor/Fx020ControlLayer.h"

#include "fxeditor/FxDampCurves.h"
#include "fxeditor/TempoSyncKnob.h"

namespace pelm::z4410::fx {

namespace {

FxPanelControl Knob(int32_t index, int32_t x, int32_t y, int32_t maximum, int32_t param,
                    const LogKnobRange* range = nullptr)
{
    FxPanelControl c = PanelKnob(index, x, y, maximum, 10, 1, param, range);
    c.row.focus = &kPanelKnobSquareFocus;
    return c;
}

// The LFO section both panels share: the rate knob over Freq / Times, the
// waveform switch, the Sync LED and the base-note display.
struct LfoSection {
    int32_t waveform, freq, sync, note, times;
};

FxPanelControl RateKnob(const TempoSyncKnob& rate)
{
    return WithTempoSync(PanelAmtKnob(0, 592, 100, 1000, 10, 1, rate.freeParam, 0,
                                      FxDModPlacement{16, 17, 18, 592, 4, 1}),
                         &rate);
}

FxPanelControl WaveformSwitch(const LfoSection& lfo)
{
    // Position 1 (left half) is "Triangle", below 0.5.
    return PanelHorizontalSlideSwitch(0, 368, 38, 36, lfo.waveform, FxValueMap::InvertedSwitch);
}

FxPanelControl SyncLed(const LfoSection& lfo)
{
    FxPanelControl c = PanelLed(0, 502, 126, 36, lfo.sync, FxValueMap::Toggle);
    c.row.focus = &kModPanelLedFocus;
    return c;
}

// Its background patch comes from 4 pixels lower.
FxPanelControl NoteLcd(const LfoSection& lfo)
{
    return PanelLcd(0, 500, 42, 60, 0, 500, 46, lfo.note, FxValueMap::NoteName);
}

// One row per parameter 32 .. 43: (0, -4), the waveform (0, -7), Sync and Note (0, -9).
struct ToolTips {
    FxToolTipOffset rows[12];
    explicit constexpr ToolTips(const LfoSection& lfo) : rows{}
    {
        for (int32_t i = 0; i < 12; ++i) {
            const int32_t p = 32 + i;
            rows[i] = FxToolTipOffset{p, 0, p == lfo.waveform ? -7 : (p == lfo.sync || p == lfo.note) ? -9 : -4};
        }
    }
};

// ---- Flanger ----
constexpr LfoSection kFlangerLfo{33, 36, 37, 39, 40};
constexpr TempoSyncKnob kFlangerRate{panel::kAmtKnob, 0, 37, 36, 40, 1001, true};

const FxPanelControl kFlangerControls[] = {
    Knob(0, 386, 104, 1000, 34),                     // LFO Shape
    Knob(1, 594, 24, 1800, 35),                      // LFO L-R Phase
    Knob(2, 696, 24, 1000, 32),                      // Delay Time
    Knob(3, 696, 104, 1000, 41),                     // Depth
    Knob(4, 800, 24, 1000, 42),                      // Feedback
    Knob(5, 800, 104, 1000, 43, &HighDampRange()),   // High Damp
    RateKnob(kFlangerRate),
    WaveformSwitch(kFlangerLfo),
    SyncLed(kFlangerLfo),
    NoteLcd(kFlangerLfo),
};
constexpr ToolTips kFlangerToolTips{kFlangerLfo};
// Both layouts: "Zq4_Effect_Background_Flanger".
const FxPanelTable kFlangerTable = MakePanelTable("CFx020ControlLayer", kFlangerControls, kFlangerToolTips.rows, 16);

// ---- Phaser ----
constexpr LfoSection kPhaserLfo{32, 35, 36, 38, 39};
constexpr TempoSyncKnob kPhaserRate{panel::kAmtKnob, 0, 36, 35, 39, 1001, true};

const FxPanelControl kPhaserControls[] = {
    Knob(0, 386, 104, 1000, 33),                    // LFO Shape
    Knob(1, 594, 24, 1800, 34),                     // LFO L-R Phase
    Knob(2, 696, 24, 1000, 40),                     // Manual
    Knob(3, 800, 24, 1000, 42),                     // Resonance
    Knob(4, 800, 104, 1000, 43, &HighDampRange()),  // High Damp: the panel keeps 20 .. 20001 Hz
    RateKnob(kPhaserRate),
    PanelAmtKnob(1, 694, 100, 1000, 10, 1, 41, 1, FxDModPlacement{20, 21, 22, 694, 4, 0}),  // Depth
    WaveformSwitch(kPhaserLfo),
    SyncLed(kPhaserLfo),
    NoteLcd(kPhaserLfo),
};
constexpr ToolTips kPhaserToolTips{kPhaserLfo};
// Both layouts: "Zq4_Effect_Background_Phaser".
const FxPanelTable kPhaserTable = MakePanelTable("CFx023ControlLayer", kPhaserControls, kPhaserToolTips.rows, 18);

}  // namespace

CFx020ControlLayer::CFx020ControlLayer(CZ4410FxVst& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxTableControlLayer(unit, editor, effectId, kFlangerTable)
{
}

const FxPanelTable& CFx020ControlLayer::Table() { return kFlangerTable; }

CFx023ControlLayer::CFx023ControlLayer(CZ4410FxVst& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxTableControlLayer(unit, editor, effectId, kPhaserTable)
{
}

const FxPanelTable& CFx023ControlLayer::Table() { return kPhaserTable; }

}  // namespace pelm::z4410::fx
