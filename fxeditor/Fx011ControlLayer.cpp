#include "fxeditor/Fx011ControlLayer.h"

namespace pelm::z4410::fx {

namespace {

FxPanelControl Knob(int32_t index, int32_t x, int32_t y, int32_t maximum, int32_t param)
{
    FxPanelControl c = WithFocus(PanelKnob(index, x, y, maximum, 10, 1, param), kPanelKnobSquareFocus);
    c.row.outOfMemoryText = "out of memory for a knob.";
    return c;
}

// The two upper amount knobs open the modulation layer to their right, Enhancer Depth to its left.
const FxPanelControl kControls[] = {
    Knob(0, 386, 104, 1200, 37),                                                            // EQ Trim
    Knob(1, 490, 104, 1500, 38),                                                            // EQ Low Gain
    Knob(2, 490, 24, 1500, 39),                                                             // EQ High Gain
    Knob(3, 696, 24, 1000, 34),                                                             // Enhancer Delay L
    Knob(4, 696, 104, 1000, 35),                                                            // Enhancer Delay R
    PanelAmtKnob(0, 592, 100, 1000, 10, 1, 32, 0, FxDModPlacement{16, 17, 18, 592, 4, 1}),  // Exciter Blend
    PanelAmtKnob(1, 592, 20, 1000, 10, 1, 33, 1, FxDModPlacement{20, 21, 22, 592, 4, 1}),   // Emphatic Point
    PanelAmtKnob(2, 798, 100, 1000, 10, 1, 36, 2, FxDModPlacement{24, 25, 26, 798, 4, 0}),  // Enhancer Depth
};

const FxToolTipOffset kToolTips[] = {{32, 0, -4}, {33, 0, -4}, {34, 0, -4}, {35, 0, -4},
                                     {36, 0, -4}, {37, 0, -4}, {38, 0, -4}, {39, 0, -4}};

// Both layouts: "Zq4_Effect_Background_ExciterEnhancer".
const FxPanelTable kTable = MakePanelTable("CFx011ControlLayer", kControls, kToolTips, 8);

}  // namespace

CFx011ControlLayer::CFx011ControlLayer(CZ4410FxVst& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxTableControlLayer(unit, editor, effectId, kTable)
{
}

const FxPanelTable& CFx011ControlLayer::Table() { return kTable; }

}  // namespace pelm::z4410::fx
