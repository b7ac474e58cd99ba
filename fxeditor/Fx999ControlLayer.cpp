/*
 * Table-driven panel whose tooltip rows cover parameters 32 to 34 at offset (-4, 0), adding
 * nothing to the base layer's behaviour.
 */
#include "fxeditor/Fx999ControlLayer.h"

#include "fxeditor/tables/Fx999Table.h"

namespace pelm::z4410::fx {

namespace {

using namespace fx999;

const FxToolTipOffset kToolTips[] = {{32, -4, 0}, {33, -4, 0}, {34, -4, 0}};

const FxPanelTable kTable = MakePanelTable("CFx999ControlLayer", kControls, kToolTips, kSkinBase);

}  // namespace

CFx999ControlLayer::CFx999ControlLayer(FxUnit& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxTableControlLayer(unit, editor, effectId, kTable)
{
}

const FxPanelTable& CFx999ControlLayer::Table() { return kTable; }

}  // namespace pelm::z4410::fx
