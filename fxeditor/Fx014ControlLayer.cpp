#include "fxeditor/Fx014ControlLayer.h"

#include "effects/CZ4410FxVst.h"

namespace pelm::z4410::fx {

namespace {

constexpr int32_t kSampleRateParam = 33;
constexpr float kSampleRateSnap = 0.96f;

const LogKnobRange kHighDampRange = MakeLogKnobRange(20.0f, 20001.0f);
const LogKnobRange kSampleRateRange = MakeLogKnobRange(1000.0f, 48010.0f);

FxPanelControl SampleRateKnob()
{
    FxPanelControl c =
        PanelAmtKnob(0, 524, 20, 1000, 10, 1, kSampleRateParam, 0, FxDModPlacement{16, 17, 18, 524, 4, 1});
    c.map = FxValueMap::Log;
    c.range = &kSampleRateRange;
    return c;
}

// The amount knobs' layers open toward the panel's middle: Sample Rate's to
// its right, the others' to their left.
const FxPanelControl kControls[] = {
    WithFocus(PanelKnob(0, 386, 104, 1000, 10, 1, 34, &kHighDampRange), kPanelKnobSquareFocus),  // High Damp
    WithFocus(PanelKnob(1, 524, 104, 1000, 10, 1, 35), kPanelKnobSquareFocus),                   // Resolution
    SampleRateKnob(),
    PanelAmtKnob(1, 798, 100, 1000, 10, 1, 36, 1, FxDModPlacement{20, 21, 22, 798, 4, 0}),  // Output Level
    PanelAmtKnob(2, 660, 100, 1000, 10, 1, 37, 2, FxDModPlacement{24, 25, 26, 660, 4, 0}),  // LFO Freq
    PanelAmtKnob(3, 660, 20, 1000, 10, 1, 38, 3, FxDModPlacement{28, 29, 30, 660, 4, 0}),   // LFO Depth
    WithFocus(PanelLed(0, 398, 38, 36, 32, FxValueMap::Toggle), kPanelAmtKnobFocus),       // Pre LPF
};

const FxToolTipOffset kToolTips[] = {{32, 0, -9}, {33, 0, -4}, {34, 0, -4}, {35, 0, -4},
                                     {36, 0, -4}, {37, 0, -4}, {38, 0, -4}};

// Both layouts: "Zq4_Effect_Background_Decimator".
const FxPanelTable kTable = MakePanelTable("CFx014ControlLayer", kControls, kToolTips, 12);

}  // namespace

CFx014ControlLayer::CFx014ControlLayer(CZ4410FxVst& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxTableControlLayer(unit, editor, effectId, kTable)
{
}

const FxPanelTable& CFx014ControlLayer::Table() { return kTable; }

float CFx014ControlLayer::SampleRateToParam(int32_t position)
{
    const float p = LogKnobToParam(kSampleRateRange, position);
    return p > kSampleRateSnap ? 1.0f : p;
}

void CFx014ControlLayer::OnControlValueChanged(CQelControl* control, int32_t value)
{
    if (control->GetTag() != panel::kAmtKnob || control->GetIndex() != 0) {
        CFxTableControlLayer::OnControlValueChanged(control, value);
        return;
    }
    m_unit.setParameterAutomated(kSampleRateParam, SampleRateToParam(value));
    SetHoverParam(kSampleRateParam);
    ShowParamToolTip(panel::kAmtKnob, 0);
}

}  // namespace pelm::z4410::fx
