#include "fxeditor/LcrDelayPanel.h"

#include "fxeditor/tables/LcrDelayTable.h"

namespace pelm::synth::fx {

namespace {

using namespace lcr_delay_panel;

// Parameter 33 (the status) has a row but no control; the tempo (32) has neither.
const FxToolTipOffset kToolTips[] = {
    {33, 0, -4}, {34, 0, -9}, {35, 0, -9}, {36, 0, -4}, {37, 0, -9}, {38, 0, -9}, {39, 0, -4}, {40, 0, -9},
    {41, 0, -9}, {42, 0, -4}, {43, 0, -4}, {44, 0, -4}, {45, 0, -4}, {46, 0, -4}, {47, 0, -4},
};

const FxPanelTable kTable = MakePanelTable("LcrDelayPanel", kControls, kToolTips, kSkinBase);

}  // namespace

LcrDelayPanel::LcrDelayPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId)
    : TableEffectPanel(unit, editor, effectId, kTable)
{
}

const FxPanelTable& LcrDelayPanel::Table() { return kTable; }

}  // namespace pelm::synth::fx
