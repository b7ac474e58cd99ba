#include "fxeditor/Fx002ControlLayer.h"

namespace pelm::z4410::fx {

namespace {

const LogKnobRange kAttackRange = MakeLogKnobRange(1.0f, 500.0f);

const FxPanelControl kControls[] = {
    PanelKnob(0, 386, 104, 1200, 5, 1, 35),                 // Pre EQ Trim
    PanelKnob(1, 490, 24, 1500, 5, 1, 37),                  // Pre EQ High Gain
    PanelKnob(2, 490, 104, 1500, 5, 1, 36),                 // Pre EQ Low Gain
    PanelKnob(3, 594, 104, 1000, 10, 1, 34, &kAttackRange),  // Attack
    PanelKnob(4, 698, 104, 990, 10, 1, 33),                 // Sensitivity
    PanelAmtKnob(0, 798, 100, 1000, 10, 1, 38, 0, FxDModPlacement{16, 17, 18, 798, 4, 0}),  // Output Level
    PanelLed(0, 710, 36, 36, 32, FxValueMap::InvertedToggle),                               // Envelope L/R Link
};

const FxToolTipOffset kToolTips[] = {{32, 0, -7}, {33, 0, -4}, {34, 0, -4}, {35, 0, -4},
                                     {36, 0, -4}, {37, 0, -4}, {38, 0, -4}};

const FxPanelTable kTable = [] {
    FxPanelTable t;
    t.traceName = "CFx002ControlLayer";
    t.controls = kControls;
    t.count = static_cast<int32_t>(sizeof kControls / sizeof kControls[0]);
    t.toolTips[0] = t.toolTips[1] = kToolTips;
    t.toolTipCount = static_cast<int32_t>(sizeof kToolTips / sizeof kToolTips[0]);
    t.skinBase = 2;  // both layouts: "Zq4_Effect_Background_DynamicCompressor"
    return t;
}();

}  // namespace

CFx002ControlLayer::CFx002ControlLayer(CZ4410FxVst& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxTableControlLayer(unit, editor, effectId, kTable)
{
}

const FxPanelTable& CFx002ControlLayer::Table() { return kTable; }

const LogKnobRange& CFx002ControlLayer::AttackRange() { return kAttackRange; }

}  // namespace pelm::z4410::fx
