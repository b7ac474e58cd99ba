/*
 * Table-driven panel whose tooltip rows cover parameters 32 to 35 at offset (-4, 0), listed with
 * parameter 32 last, with no behaviour beyond the base layer.
 */
#include "fxeditor/Fx998ControlLayer.h"

#include "fxeditor/tables/Fx998Table.h"

namespace pelm::z4410::fx {

namespace {

using namespace fx998;

const FxToolTipOffset kToolTips[] = {{33, -4, 0}, {34, -4, 0}, {35, -4, 0}, {32, -4, 0}};

const FxPanelTable kTable = MakePanelTable("CFx998ControlLayer", kControls, kToolTips, kSkinBase);

}  // namespace

CFx998ControlLayer::CFx998ControlLayer(FxUnit& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxTableControlLayer(unit, editor, effectId, kTable)
{
}

const FxPanelTable& CFx998ControlLayer::Table() { return kTable; }

}  // namespace pelm::z4410::fx
