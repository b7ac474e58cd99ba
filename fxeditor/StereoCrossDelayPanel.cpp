/*
 * Binds the Stereo/Cross Delay panel to its control table and tool-tip offsets; all of its
 * behaviour comes from TableEffectPanel.
 */
#include "fxeditor/StereoCrossDelayPanel.h"

#include "fxeditor/TempoSyncKnob.h"
#include "fxeditor/tables/StereoCrossDelayTable.h"

namespace pelm::synth::fx {

namespace {

using namespace stereo_cross_delay_panel;

// Parameters 42 (the tempo) and 46 (the status) have rows but no control.
const FxToolTipOffset kToolTips[] = {
    {32, 0, -9}, {33, 0, -4}, {34, 0, -4}, {35, 0, -4}, {36, 0, -4}, {37, 0, -4}, {38, 0, -4}, {39, 0, -4},
    {40, 0, -4}, {41, 0, -9}, {42, 0, -4}, {43, 0, -9}, {44, 0, -4}, {45, 0, -4}, {46, 0, -4},
};

// The table holds one tool-tip array for every layout.
const FxPanelTable kTable = MakePanelTable("StereoCrossDelayPanel", kControls, kToolTips, kSkinBase);

}  // namespace

StereoCrossDelayPanel::StereoCrossDelayPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId)
    : TableEffectPanel(unit, editor, effectId, kTable)
{
}

const FxPanelTable& StereoCrossDelayPanel::Table() { return kTable; }

// i & 1 keeps any index on the two entries: even gives L and odd gives R, so 3 gives R.
const TempoSyncKnob& StereoCrossDelayPanel::TimeKnob(int32_t i) { return kTimeKnobs[i & 1]; }

}  // namespace pelm::synth::fx
