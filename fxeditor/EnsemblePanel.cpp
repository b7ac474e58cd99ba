/*
 * Builds the Ensemble panel's table from the generated control rows, its tool-tip offsets and skin
 * base, and hands it to the table-driven base panel, which does all the work.
 */
#include "fxeditor/EnsemblePanel.h"

#include "fxeditor/tables/EnsembleTable.h"

namespace pelm::synth::fx {

namespace {

using namespace ensemble_panel;

// Rows are (parameter, x, y): parameters 32 to 34 each get a shift of -4 in x and none in y.
const FxToolTipOffset kToolTips[] = {{32, -4, 0}, {33, -4, 0}, {34, -4, 0}};

const FxPanelTable kTable = MakePanelTable("EnsemblePanel", kControls, kToolTips, kSkinBase);

}  // namespace

EnsemblePanel::EnsemblePanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId)
    : TableEffectPanel(unit, editor, effectId, kTable)
{
}

const FxPanelTable& EnsemblePanel::Table() { return kTable; }

}  // namespace pelm::synth::fx
