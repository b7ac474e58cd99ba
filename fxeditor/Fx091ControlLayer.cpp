#include "fxeditor/Fx091ControlLayer.h"

#include <iterator>

namespace pelm::z4410::fx {

namespace {

const LogKnobRange kAttackRange = MakeLogKnobRange(0.1f, 500.0f);
const LogKnobRange kReleaseRange = MakeLogKnobRange(1.0f, 5000.0f);

FxPanelControl Knob(int32_t index, int32_t x, int32_t y, int32_t param, const LogKnobRange* range = nullptr)
{
    return WithFocus(PanelKnob(index, x, y, 1000, 10, 1, param, range), kPanelKnobSquareFocus);
}

const FxPanelControl kControls[] = {
    PanelKnob(0, 396, 26, 1000, 10, 1, 32),  // Ratio
    Knob(1, 396, 104, 33),                   // Threshold
    Knob(2, 478, 26, 34, &kAttackRange),     // Attack
    Knob(3, 478, 104, 35, &kReleaseRange),   // Release
    Knob(4, 558, 104, 36),                   // Low Offset
    Knob(5, 640, 104, 37),                   // Mid Offset
    Knob(6, 720, 104, 38),                   // High Offset
    WithFocus(PanelAmtKnob(0, 798, 100, 1000, 10, 1, 39, 0, FxDModPlacement{16, 17, 18, 798, 4, 0}),
              kPanelLedFocus),  // Gain Adjust
};

const FxToolTipOffset kToolTips0[] = {{32, -4, 0}, {33, -4, 0}, {34, -4, 0}, {35, -4, 0},
                                      {36, -4, 0}, {37, -4, 0}, {38, -4, 0}, {39, -4, 0}};
const FxToolTipOffset kToolTips1[] = {{32, -4, 0}, {33, -4, 0}, {34, -4, 0}, {35, -4, 0},
                                      {36, -4, 0}, {37, 0, -4}, {38, 0, -4}, {39, 0, -4}};

const FxPanelTable kTable = [] {
    FxPanelTable t;
    t.traceName = "CFx091ControlLayer";
    t.controls = kControls;
    t.count = static_cast<int32_t>(std::size(kControls));
    t.toolTips[0] = kToolTips0;
    t.toolTips[1] = kToolTips1;
    t.toolTipCount = static_cast<int32_t>(std::size(kToolTips0));
    t.skinBase = 26;  // both layouts: "Zq4_Effect_Background_MultibandLimiter"
    return t;
}();

}  // namespace

CFx091ControlLayer::CFx091ControlLayer(CZ4410FxVst& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxTableControlLayer(unit, editor, effectId, kTable)
{
}

const FxPanelTable& CFx091ControlLayer::Table() { return kTable; }

}  // namespace pelm::z4410::fx
