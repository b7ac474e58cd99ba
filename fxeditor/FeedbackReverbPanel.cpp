/*
 * Builds the Feedback Reverb panel's table and hands it to the table-driven base panel. The only
 * override sends the tool-tip lookup of every LED to LED 0.
 */
#include "fxeditor/FeedbackReverbPanel.h"

#include "fxeditor/tables/FeedbackReverbTable.h"

namespace pelm::synth::fx {

namespace {

using namespace feedback_reverb_panel;

// Parameters 32 to 35 each shift their tool tip 4 pixels to the left.
const FxToolTipOffset kToolTips[] = {{32, -4, 0}, {33, -4, 0}, {34, -4, 0}, {35, -4, 0}};

const FxPanelTable kTable = MakePanelTable("FeedbackReverbPanel", kControls, kToolTips, kSkinBase);

}  // namespace

FeedbackReverbPanel::FeedbackReverbPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId)
    : TableEffectPanel(unit, editor, effectId, kTable)
{
}

const FxPanelTable& FeedbackReverbPanel::Table() { return kTable; }

// For example, LED 2 asks for the anchor of LED 0, while knob 2 keeps index 2.
void FeedbackReverbPanel::GetToolTipPosition(int32_t kind, int32_t index, GuiPoint* point)
{
    // Every type LED shows the type where the first one does.
    TableEffectPanel::GetToolTipPosition(kind, kind == panel::kLed ? 0 : index, point);
}

}  // namespace pelm::synth::fx
