/*
 * The Decimator panel is built from its generated control table and handed to TableEffectPanel.
 * Only the Sample Rate knob (amount knob 0) is handled here: its position passes through a
 * logarithmic map that snaps near the top. Every other control report goes to the base class.
 */
#include "fxeditor/DecimatorPanel.h"

#include "effects/FxUnit.h"
#include "fxeditor/tables/DecimatorTable.h"

namespace pelm::synth::fx {

namespace {

using namespace decimator_panel;

constexpr float kSampleRateSnap = 0.96f;

const FxToolTipOffset kToolTips[] = {{32, 0, -9}, {33, 0, -4}, {34, 0, -4}, {35, 0, -4},
                                     {36, 0, -4}, {37, 0, -4}, {38, 0, -4}};

const FxPanelTable kTable = MakePanelTable("DecimatorPanel", kControls, kToolTips, kSkinBase);

}  // namespace

DecimatorPanel::DecimatorPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId)
    : TableEffectPanel(unit, editor, effectId, kTable)
{
}

const FxPanelTable& DecimatorPanel::Table() { return kTable; }

float DecimatorPanel::SampleRateToParam(int32_t position)
{
    const float p = LogKnobToParam(kSampleRateRange, position);
    return p > kSampleRateSnap ? 1.0f : p;
}

void DecimatorPanel::OnControlValueChanged(GuiControl* control, int32_t value)
{
    // Amount knobs with other indices, and every other kind of control, keep the table's default
    // handling.
    if (control->GetTag() != panel::kAmtKnob || control->GetIndex() != 0) {
        TableEffectPanel::OnControlValueChanged(control, value);
        return;
    }
    // The mapped value is written instead of the raw position. After that, the hover parameter is
    // set and the tool tip is shown, as the base class does.
    m_unit.setParameterAutomated(kSampleRateParam, SampleRateToParam(value));
    SetHoverParam(kSampleRateParam);
    ShowParamToolTip(panel::kAmtKnob, 0);
}

}  // namespace pelm::synth::fx
