#include "fxeditor/Fx002ControlLayer.h"

#include <iterator>

#include "fxeditor/tables/Fx002Table.h"

namespace pelm::z4410::fx {

namespace {

const FxToolTipOffset kToolTips[] = {{32, 0, -7}, {33, 0, -4}, {34, 0, -4}, {35, 0, -4},
                                     {36, 0, -4}, {37, 0, -4}, {38, 0, -4}};

const FxPanelTable kTable = [] {
    FxPanelTable t;
    t.traceName = "CFx002ControlLayer";
    t.controls = fx002::kControls;
    t.count = static_cast<int32_t>(std::size(fx002::kControls));
    t.toolTips[0] = t.toolTips[1] = kToolTips;
    t.toolTipCount = static_cast<int32_t>(sizeof kToolTips / sizeof kToolTips[0]);
    t.skinBase = fx002::kSkinBase;
    return t;
}();

}  // namespace

CFx002ControlLayer::CFx002ControlLayer(CZ4410FxVst& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxTableControlLayer(unit, editor, effectId, kTable)
{
}

const FxPanelTable& CFx002ControlLayer::Table() { return kTable; }

const LogKnobRange& CFx002ControlLayer::AttackRange() { return fx002::kAttackRange; }

}  // namespace pelm::z4410::fx
