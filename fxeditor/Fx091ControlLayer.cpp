/*
 * Table-driven panel for parameters 32 to 39, built from the shared control table and skin with
 * two tooltip lists and no behaviour beyond the base layer.
 */
#include "fxeditor/Fx091ControlLayer.h"

#include "fxeditor/tables/Fx091Table.h"

namespace pelm::z4410::fx {

namespace {

using namespace fx091;

const FxToolTipOffset kToolTips0[] = {{32, -4, 0}, {33, -4, 0}, {34, -4, 0}, {35, -4, 0},
                                      {36, -4, 0}, {37, -4, 0}, {38, -4, 0}, {39, -4, 0}};
// Same as the first list, except parameters 37 to 39 take the offset (0, -4) instead of (-4, 0).
const FxToolTipOffset kToolTips1[] = {{32, -4, 0}, {33, -4, 0}, {34, -4, 0}, {35, -4, 0},
                                      {36, -4, 0}, {37, 0, -4}, {38, 0, -4}, {39, 0, -4}};

const FxPanelTable kTable = MakePanelTable("CFx091ControlLayer", kControls, kToolTips0, kToolTips1, kSkinBase);

}  // namespace

CFx091ControlLayer::CFx091ControlLayer(FxUnit& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxTableControlLayer(unit, editor, effectId, kTable)
{
}

const FxPanelTable& CFx091ControlLayer::Table() { return kTable; }

}  // namespace pelm::z4410::fx
