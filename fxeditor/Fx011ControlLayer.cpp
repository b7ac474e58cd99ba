/*
 * Builds a table-driven panel with no behaviour of its own. Tooltip rows for parameters 32 to 39,
 * all at offset (0, -4), join the shared control table and skin in one table the base layer
 * drives.
 */
#include "fxeditor/Fx011ControlLayer.h"

#include "fxeditor/tables/Fx011Table.h"

namespace pelm::z4410::fx {

namespace {

using namespace fx011;

const FxToolTipOffset kToolTips[] = {{32, 0, -4}, {33, 0, -4}, {34, 0, -4}, {35, 0, -4},
                                     {36, 0, -4}, {37, 0, -4}, {38, 0, -4}, {39, 0, -4}};

const FxPanelTable kTable = MakePanelTable("CFx011ControlLayer", kControls, kToolTips, kSkinBase);

}  // namespace

CFx011ControlLayer::CFx011ControlLayer(FxUnit& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxTableControlLayer(unit, editor, effectId, kTable)
{
}

const FxPanelTable& CFx011ControlLayer::Table() { return kTable; }

}  // namespace pelm::z4410::fx
