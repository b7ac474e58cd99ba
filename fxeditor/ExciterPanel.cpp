/*
 * Builds the Exciter panel's table from the generated control rows, the tool-tip offsets and the
 * skin base, and passes it to the table-driven base panel.
 */
#include "fxeditor/ExciterPanel.h"

#include "fxeditor/tables/ExciterTable.h"

namespace pelm::synth::fx {

namespace {

using namespace exciter_panel;

// Parameters 32 to 39 each place their tool tip 4 pixels up, with no sideways shift.
const FxToolTipOffset kToolTips[] = {{32, 0, -4}, {33, 0, -4}, {34, 0, -4}, {35, 0, -4},
                                     {36, 0, -4}, {37, 0, -4}, {38, 0, -4}, {39, 0, -4}};

const FxPanelTable kTable = MakePanelTable("ExciterPanel", kControls, kToolTips, kSkinBase);

}  // namespace

ExciterPanel::ExciterPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId)
    : TableEffectPanel(unit, editor, effectId, kTable)
{
}

const FxPanelTable& ExciterPanel::Table() { return kTable; }

}  // namespace pelm::synth::fx
