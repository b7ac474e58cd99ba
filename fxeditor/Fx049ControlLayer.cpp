#include "fxeditor/Fx049ControlLayer.h"

#include "fxeditor/FxDampCurves.h"

namespace pelm::z4410::fx {

namespace {

FxPanelControl Knob(int32_t index, int32_t x, int32_t y, int32_t param, const LogKnobRange* range = nullptr)
{
    FxPanelControl c = PanelKnob(index, x, y, 1000, 10, 1, param, range);
    c.row.focus = &kPanelKnobSquareFocus;
    return c;
}

// The base note (upper) and times (lower) displays of one line.
FxPanelControl NoteLcd(int32_t index, int32_t x, int32_t param)
{
    return PanelLcd(index, x, 30, 48, 0, x, 30, param, FxValueMap::NoteName);
}
FxPanelControl TimesLcd(int32_t index, int32_t x, int32_t param)
{
    return PanelLcd(index, x, 66, 48, 0, x, 66, param, FxValueMap::TimesName);
}

const FxPanelControl kControls[] = {
    Knob(0, 478, 104, 36),                                        // L Level
    Knob(1, 558, 104, 39),                                        // C Level
    Knob(2, 640, 104, 42),                                        // R Level
    Knob(3, 720, 104, 47),                                        // Spread
    Knob(4, 800, 24, 44, &HighDampRange()),                       // High Damp
    Knob(5, 800, 104, 45, &LowDampRange()),                        // Low Damp
    PanelAmtKnob(0, 366, 100, 1000, 10, 1, 46, 1, FxDModPlacement{20, 21, 22, 366, 4, 1}),  // Input Trim
    PanelAmtKnob(1, 718, 20, 1000, 10, 1, 43, 0, FxDModPlacement{16, 17, 18, 718, 4, 0}),   // Feedback
    NoteLcd(0, 480, 34),  TimesLcd(1, 480, 35),                   // L line
    NoteLcd(2, 561, 37),  TimesLcd(3, 561, 38),                   // C line
    NoteLcd(4, 642, 40),  TimesLcd(5, 642, 41),                   // R line
};

// Parameter 33 (the status) has a row but no control; the tempo (32) has neither.
const FxToolTipOffset kToolTips[] = {
    {33, 0, -4}, {34, 0, -9}, {35, 0, -9}, {36, 0, -4}, {37, 0, -9}, {38, 0, -9}, {39, 0, -4}, {40, 0, -9},
    {41, 0, -9}, {42, 0, -4}, {43, 0, -4}, {44, 0, -4}, {45, 0, -4}, {46, 0, -4}, {47, 0, -4},
};

// The skin background of both layouts: "Zq4_Effect_Background_LCRBPMDelay"
const FxPanelTable kTable = MakePanelTable("CFx049ControlLayer", kControls, kToolTips, 22);

}  // namespace

CFx049ControlLayer::CFx049ControlLayer(CZ4410FxVst& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxTableControlLayer(unit, editor, effectId, kTable)
{
}

const FxPanelTable& CFx049ControlLayer::Table() { return kTable; }

}  // namespace pelm::z4410::fx
