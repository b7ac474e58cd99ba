/*
 * The Distortion panel is wired entirely by its generated table: controls, tool-tip offsets and
 * skin go to TableEffectPanel, which does all binding and event handling. Table() exposes that
 * same table.
 */
#include "fxeditor/DistortionPanel.h"

#include "fxeditor/tables/DistortionTable.h"

namespace pelm::synth::fx {

namespace {

using namespace distortion_panel;

const FxToolTipOffset kToolTips[] = {{33, -4, 0}, {34, -4, 0}, {35, -4, 0}, {32, -4, 0}};

const FxPanelTable kTable = MakePanelTable("DistortionPanel", kControls, kToolTips, kSkinBase);

}  // namespace

DistortionPanel::DistortionPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId)
    : TableEffectPanel(unit, editor, effectId, kTable)
{
}

const FxPanelTable& DistortionPanel::Table() { return kTable; }

}  // namespace pelm::synth::fx
