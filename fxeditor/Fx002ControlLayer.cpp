/*
 * Builds CFx002ControlLayer's table from the fx002 control rows, the tool-tip offsets and the skin
 * base, and passes it to the table-driven base layer. It also exposes the table and the Attack
 * knob's logarithmic range.
 */
#include "fxeditor/Fx002ControlLayer.h"

#include "fxeditor/tables/Fx002Table.h"

namespace pelm::z4410::fx {

namespace {

// Parameter 32 lifts its tool tip 7 pixels, and parameters 33 to 38 each lift theirs 4.
const FxToolTipOffset kToolTips[] = {{32, 0, -7}, {33, 0, -4}, {34, 0, -4}, {35, 0, -4},
                                     {36, 0, -4}, {37, 0, -4}, {38, 0, -4}};

const FxPanelTable kTable = MakePanelTable("CFx002ControlLayer", fx002::kControls, kToolTips, fx002::kSkinBase);

}  // namespace

CFx002ControlLayer::CFx002ControlLayer(FxUnit& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxTableControlLayer(unit, editor, effectId, kTable)
{
}

const FxPanelTable& CFx002ControlLayer::Table() { return kTable; }

const LogKnobRange& CFx002ControlLayer::AttackRange() { return fx002::kAttackRange; }

}  // namespace pelm::z4410::fx
