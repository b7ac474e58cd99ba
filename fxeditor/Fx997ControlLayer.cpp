#include "fxeditor/Fx997ControlLayer.h"

#include "effects/CZ4410FxVst.h"
#include "engine/ParamQuantise.h"

namespace pelm::z4410::fx {

namespace {

// The type LEDs take no keyboard focus and draw no halo.
const EffectControlFocusRow kTypeLedFocus{false, 0, 0, BracketGeometry{0, 0, 0, 0, 0}};

FxPanelControl TypeLed(int32_t index, int32_t x, int32_t y)
{
    FxPanelControl c = PanelLed(index, x, y, 32, CFx997ControlLayer::kTypeParam, FxValueMap::Toggle);
    c.row.focus = &kTypeLedFocus;
    return c;
}

FxPanelControl Knob(int32_t index, int32_t x, int32_t param)
{
    FxPanelControl c = PanelKnob(index, x, 66, 1000, 10, 1, param);
    c.row.focus = &kPanelKnobSquareFocus;
    return c;
}

const FxPanelControl kControls[] = {
    Knob(0, 696, 33),        // Time
    Knob(1, 594, 34),        // Tone
    Knob(2, 800, 35),        // Level
    TypeLed(0, 388, 30),     // Space
    TypeLed(1, 473, 30),     // Riser
    TypeLed(2, 388, 96),     // Submarine
    TypeLed(3, 473, 96),     // Horror
};

const FxToolTipOffset kToolTips[] = {{32, -4, 0}, {33, -4, 0}, {34, -4, 0}, {35, -4, 0}};

const FxPanelTable kTable = [] {
    FxPanelTable t;
    t.traceName = "CFx997ControlLayer";
    t.controls = kControls;
    t.count = static_cast<int32_t>(sizeof kControls / sizeof kControls[0]);
    t.toolTips[0] = t.toolTips[1] = kToolTips;
    t.toolTipCount = static_cast<int32_t>(sizeof kToolTips / sizeof kToolTips[0]);
    t.skinBase = 62;  // both layouts: "Zq4_Effect_Background_FbReverb"
    return t;
}();

}  // namespace

CFx997ControlLayer::CFx997ControlLayer(CZ4410FxVst& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxTableControlLayer(unit, editor, effectId, kTable)
{
}

const FxPanelTable& CFx997ControlLayer::Table() { return kTable; }

void CFx997ControlLayer::GetToolTipPosition(int32_t kind, int32_t index, QelPoint* point)
{
    // Every type LED shows the type where the first one does.
    CFxTableControlLayer::GetToolTipPosition(kind, kind == panel::kLed ? 0 : index, point);
}

void CFx997ControlLayer::OnParameterChanged(int32_t index, float value, bool redraw)
{
    if (index != kTypeParam) {
        CFxTableControlLayer::OnParameterChanged(index, value, redraw);
        return;
    }
    const int32_t type = NormToStep(value, kTypeCount);
    for (int32_t i = 0; i < kTypeCount; ++i)
        if (CQelControl* led = GetPanelControl(panel::kLed, i))
            led->SetValue(i == type ? 1 : 0, redraw);
}

void CFx997ControlLayer::OnControlValueChanged(CQelControl* control, int32_t value)
{
    const int32_t kind = control->GetTag(), index = control->GetIndex();
    if (kind != panel::kLed || index < 0 || index >= kTypeCount) {
        CFxTableControlLayer::OnControlValueChanged(control, value);
        return;
    }
    // Press and release alike; the hover parameter stays.
    m_unit.setParameterAutomated(kTypeParam, StepToNorm(index, kTypeCount));
    UpdateAllControls(false);
    ShowParamToolTip(kind, index);
}

}  // namespace pelm::z4410::fx
