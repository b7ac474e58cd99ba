#include "fxeditor/Fx998ControlLayer.h"

#include <iterator>

#include "effects/CZ4410FxVst.h"
#include "engine/ParamQuantise.h"

namespace pelm::z4410::fx {

namespace {

constexpr int32_t kTypeParam = 32;
constexpr int32_t kTypeCount = 3;

// The type LEDs take no keyboard focus.
const EffectControlFocusRow kTypeLedFocus{false, 0, 0, BracketGeometry{}};

FxPanelControl Knob(int32_t index, int32_t x, int32_t y, int32_t param)
{
    return WithFocus(PanelKnob(index, x, y, 1000, 10, 1, param), kPanelKnobSquareFocus);
}

FxPanelControl TypeLed(int32_t index, int32_t x)
{
    return WithFocus(PanelLed(index, x, 83, 32, kTypeParam, FxValueMap::Toggle), kTypeLedFocus);
}

const FxPanelControl kControls[] = {
    Knob(0, 594, 66, 33),  // Dist Drive
    Knob(1, 696, 62, 34),  // Dist Tone
    Knob(2, 798, 62, 35),  // Dist Mix
    TypeLed(0, 368),
    TypeLed(1, 431),
    TypeLed(2, 492),
};

const FxToolTipOffset kToolTips[] = {{33, -4, 0}, {34, -4, 0}, {35, -4, 0}, {32, -4, 0}};

const FxPanelTable kTable = [] {
    FxPanelTable t;
    t.traceName = "CFx998ControlLayer";
    t.controls = kControls;
    t.count = static_cast<int32_t>(std::size(kControls));
    t.toolTips[0] = t.toolTips[1] = kToolTips;
    t.toolTipCount = static_cast<int32_t>(std::size(kToolTips));
    t.skinBase = 60;  // both layouts: "Zq4_Effect_Background_Distortion"
    return t;
}();

}  // namespace

CFx998ControlLayer::CFx998ControlLayer(CZ4410FxVst& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxTableControlLayer(unit, editor, effectId, kTable)
{
}

const FxPanelTable& CFx998ControlLayer::Table() { return kTable; }

void CFx998ControlLayer::OnParameterChanged(int32_t index, float value, bool redraw)
{
    if (index != kTypeParam) {
        CFxTableControlLayer::OnParameterChanged(index, value, redraw);
        return;
    }
    const int32_t type = NormToStep(value, kTypeCount);
    for (int32_t j = 0; j < kTypeCount; ++j)
        if (CQelControl* led = GetPanelControl(panel::kLed, j))
            led->SetValue(j == type ? 1 : 0, true);
}

void CFx998ControlLayer::OnControlValueChanged(CQelControl* control, int32_t value)
{
    const int32_t kind = control->GetTag(), index = control->GetIndex();
    if (kind != panel::kLed || index < 0 || index >= kTypeCount) {
        CFxTableControlLayer::OnControlValueChanged(control, value);
        return;
    }
    // Press and release alike; the refresh lights the chosen LED alone.
    m_unit.setParameterAutomated(kTypeParam, StepToNorm(index, kTypeCount));
    UpdateAllControls(false);
    ShowParamToolTip(kind, index);
}

}  // namespace pelm::z4410::fx
