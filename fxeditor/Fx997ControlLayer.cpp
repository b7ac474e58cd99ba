/*
 * Table-driven panel for parameters 32 to 35, each with tooltip offset (-4, 0). It changes only
 * where LED tooltips appear.
 */
#include "fxeditor/Fx997ControlLayer.h"

#include "fxeditor/tables/Fx997Table.h"

namespace pelm::z4410::fx {

namespace {

using namespace fx997;

const FxToolTipOffset kToolTips[] = {{32, -4, 0}, {33, -4, 0}, {34, -4, 0}, {35, -4, 0}};

const FxPanelTable kTable = MakePanelTable("CFx997ControlLayer", kControls, kToolTips, kSkinBase);

}  // namespace

CFx997ControlLayer::CFx997ControlLayer(FxUnit& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxTableControlLayer(unit, editor, effectId, kTable)
{
}

const FxPanelTable& CFx997ControlLayer::Table() { return kTable; }

void CFx997ControlLayer::GetToolTipPosition(int32_t kind, int32_t index, GuiPoint* point)
{
    // Every type LED shows the type where the first one does.
    CFxTableControlLayer::GetToolTipPosition(kind, kind == panel::kLed ? 0 : index, point);
}

}  // namespace pelm::z4410::fx
