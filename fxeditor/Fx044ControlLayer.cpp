#include "fxeditor/Fx044ControlLayer.h"

#include "fxeditor/FxDampCurves.h"
#include "fxeditor/TempoSyncKnob.h"

namespace pelm::z4410::fx {

namespace {

constexpr int32_t kTempoSync = 41;

// 1361 positions: half a millisecond each over 0 .. 680 ms; under Sync the
// same travel covers the 16 times, which the unit quantises.
const TempoSyncKnob kTimeKnobs[2] = {
    {panel::kKnob, 0, kTempoSync, 33, 44, 1361, false},
    {panel::kKnob, 1, kTempoSync, 34, 45, 1361, false},
};

FxPanelControl Knob(int32_t index, int32_t x, int32_t y, int32_t param, const LogKnobRange* range = nullptr)
{
    FxPanelControl c = PanelKnob(index, x, y, 1000, 10, 1, param, range);
    c.row.focus = &kPanelKnobSquareFocus;
    return c;
}

FxPanelControl TimeKnob(int32_t index, int32_t x)
{
    FxPanelControl c = WithTempoSync(Knob(index, x, 104, kTimeKnobs[index].freeParam), &kTimeKnobs[index]);
    c.row.maximum = kTimeKnobs[index].positions - 1;
    return c;
}

FxPanelControl SyncLed()
{
    FxPanelControl c = PanelLed(0, 430, 126, 36, kTempoSync, FxValueMap::Toggle);
    c.row.focus = &kModPanelLedFocus;
    return c;
}

const FxPanelControl kControls[] = {
    TimeKnob(0, 490),                                                              // L Delay Time / L Times
    TimeKnob(1, 594),                                                              // R Delay Time / R Times
    Knob(2, 800, 26, 37, &HighDampRange()),                                        // High Damp
    Knob(3, 696, 26, 38, &LowDampRange()),                                         // Low Damp
    Knob(4, 800, 104, 40),                                                         // Spread
    PanelAmtKnob(0, 486, 22, 1000, 10, 1, 35, 0, FxDModPlacement{16, 17, 18, 486, 4, 1}),  // L Feedback
    PanelAmtKnob(1, 590, 22, 1000, 10, 1, 36, 1, FxDModPlacement{20, 21, 22, 590, 4, 1}),  // R Feedback
    PanelAmtKnob(2, 694, 100, 1000, 10, 1, 39, 2, FxDModPlacement{24, 25, 26, 694, 4, 0}), // Input Trim
    PanelHorizontalSlideSwitch(0, 368, 38, 36, 32, FxValueMap::InvertedSwitch),    // Stereo/Cross
    SyncLed(),                                                                     // Tempo Sync
    PanelLcd(0, 344, 126, 60, 0, 344, 126, 43, FxValueMap::NoteNameStep),          // Base Note
};

// Parameters 42 (the tempo) and 46 (the status) have rows but no control.
const FxToolTipOffset kToolTips[] = {
    {32, 0, -9}, {33, 0, -4}, {34, 0, -4}, {35, 0, -4}, {36, 0, -4}, {37, 0, -4}, {38, 0, -4}, {39, 0, -4},
    {40, 0, -4}, {41, 0, -9}, {42, 0, -4}, {43, 0, -9}, {44, 0, -4}, {45, 0, -4}, {46, 0, -4},
};

// The skin background of both layouts: "Zq4_Effect_Background_StereoCrossDelay"
const FxPanelTable kTable = MakePanelTable("CFx044ControlLayer", kControls, kToolTips, 20);

}  // namespace

CFx044ControlLayer::CFx044ControlLayer(CZ4410FxVst& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxTableControlLayer(unit, editor, effectId, kTable)
{
}

const FxPanelTable& CFx044ControlLayer::Table() { return kTable; }

const TempoSyncKnob& CFx044ControlLayer::TimeKnob(int32_t i) { return kTimeKnobs[i & 1]; }

}  // namespace pelm::z4410::fx
