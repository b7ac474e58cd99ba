/*
 * The Multi Band Limiter panel comes wholly from its table; the two layouts differ only in where
 * the tool tips of parameters 37..39 sit.
 */
#include "fxeditor/MultiBandLimiterPanel.h"

#include "fxeditor/tables/MultiBandLimiterTable.h"

namespace pelm::synth::fx {

namespace {

using namespace multi_band_limiter_panel;

const FxToolTipOffset kToolTips0[] = {{32, -4, 0}, {33, -4, 0}, {34, -4, 0}, {35, -4, 0},
                                      {36, -4, 0}, {37, -4, 0}, {38, -4, 0}, {39, -4, 0}};
// Layout 1 moves the tips of parameters 37..39 from the left to above the control.
const FxToolTipOffset kToolTips1[] = {{32, -4, 0}, {33, -4, 0}, {34, -4, 0}, {35, -4, 0},
                                      {36, -4, 0}, {37, 0, -4}, {38, 0, -4}, {39, 0, -4}};

const FxPanelTable kTable = MakePanelTable("MultiBandLimiterPanel", kControls, kToolTips0, kToolTips1, kSkinBase);

}  // namespace

MultiBandLimiterPanel::MultiBandLimiterPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId)
    : TableEffectPanel(unit, editor, effectId, kTable)
{
}

const FxPanelTable& MultiBandLimiterPanel::Table() { return kTable; }

}  // namespace pelm::synth::fx
