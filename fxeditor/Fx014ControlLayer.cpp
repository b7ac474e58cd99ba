/*
 * Panel whose amount knob 0 edits the sample rate on a logarithmic travel. SampleRateToParam snaps
 * the top of that travel to the full value, and every other control goes to the base layer.
 */
#include "fxeditor/Fx014ControlLayer.h"

#include "effects/FxUnit.h"
#include "fxeditor/tables/Fx014Table.h"

namespace pelm::z4410::fx {

namespace {

using namespace fx014;

// Knob values above this become exactly 1: a mapped 0.97 is written as 1.0, while 0.96 stays 0.96.
constexpr float kSampleRateSnap = 0.96f;

const FxToolTipOffset kToolTips[] = {{32, 0, -9}, {33, 0, -4}, {34, 0, -4}, {35, 0, -4},
                                     {36, 0, -4}, {37, 0, -4}, {38, 0, -4}};

const FxPanelTable kTable = MakePanelTable("CFx014ControlLayer", kControls, kToolTips, kSkinBase);

}  // namespace

CFx014ControlLayer::CFx014ControlLayer(FxUnit& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxTableControlLayer(unit, editor, effectId, kTable)
{
}

const FxPanelTable& CFx014ControlLayer::Table() { return kTable; }

float CFx014ControlLayer::SampleRateToParam(int32_t position)
{
    const float p = LogKnobToParam(kSampleRateRange, position);
    return p > kSampleRateSnap ? 1.0f : p;
}

void CFx014ControlLayer::OnControlValueChanged(GuiControl* control, int32_t value)
{
    // Only amount knob 0 is handled here; any other tag or index goes to the base layer unchanged.
    if (control->GetTag() != panel::kAmtKnob || control->GetIndex() != 0) {
        CFxTableControlLayer::OnControlValueChanged(control, value);
        return;
    }
    m_unit.setParameterAutomated(kSampleRateParam, SampleRateToParam(value));
    SetHoverParam(kSampleRateParam);
    ShowParamToolTip(panel::kAmtKnob, 0);
}

}  // namespace pelm::z4410::fx
