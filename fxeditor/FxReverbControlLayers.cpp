#include "fxeditor/FxReverbControlLayers.h"

#include <iterator>

#include "effects/CZ4410FxVst.h"
#include "effects/Fx052Dsp.h"
#include "effects/Fx053Dsp.h"
#include "effects/Fx054Dsp.h"
#include "effects/Fx055Dsp.h"

namespace pelm::z4410::fx {

namespace {

constexpr int32_t kHighDampKnob = 5;
constexpr int32_t kHighDampRowIndex = kReverbHighDamp - 32;

const LogKnobRange kHighDampRange = MakeLogKnobRange(20.0f, 20001.0f);
const LogKnobRange kReverbTimeRange = MakeLogKnobRange(0.1f, 10.0f);

FxPanelControl Knob(int32_t index, int32_t x, int32_t y, int32_t maximum, int32_t param,
                    const LogKnobRange* range = nullptr)
{
    return WithFocus(PanelKnob(index, x, y, maximum, 10, 1, param, range), kPanelKnobSquareFocus);
}

// High Damp's row is the type's; the table's logarithmic mapping stands for
// the travel only and is overridden by the panel.
const FxPanelControl kControls[] = {
    Knob(0, 386, 104, 1000, kReverbPreDelay),
    Knob(1, 386, 24, 1000, kReverbPreDelayThru),
    Knob(2, 524, 104, 1200, kReverbPreEqTrim),
    Knob(3, 662, 24, 1500, kReverbPreEqHighGain),
    Knob(4, 662, 104, 1500, kReverbPreEqLowGain),
    Knob(kHighDampKnob, 800, 24, 1000, kReverbHighDamp, &kHighDampRange),
    Knob(6, 800, 104, 1000, kReverbTime, &kReverbTimeRange),
};

const FxToolTipOffset kHallToolTips[] = {{32, 0, -4}, {33, 0, -4}, {34, 0, -4}, {35, 0, -4},
                                         {36, 0, -4}, {37, 0, -4}, {38, 0, -4}};
const FxToolTipOffset kLeftToolTips[] = {{32, -4, 0}, {33, -4, 0}, {34, -4, 0}, {35, -4, 0},
                                         {36, -4, 0}, {37, -4, 0}, {38, -4, 0}};
const FxToolTipOffset kMixedToolTips[] = {{32, 0, -4}, {33, 0, -4}, {34, -4, 0}, {35, -4, 0},
                                          {36, 0, -4}, {37, 0, -4}, {38, 0, -4}};

FxPanelTable MakeTable(const char* traceName, const FxToolTipOffset* layout0, const FxToolTipOffset* layout1)
{
    FxPanelTable t;
    t.traceName = traceName;
    t.controls = kControls;
    t.count = static_cast<int32_t>(std::size(kControls));
    t.toolTips[0] = layout0;
    t.toolTips[1] = layout1;
    t.toolTipCount = static_cast<int32_t>(std::size(kHallToolTips));
    t.skinBase = 24;  // both layouts and all four types: "Zq4_Effect_Background_Reverb"
    return t;
}

const FxPanelTable kHallTable = MakeTable("CFx052ControlLayer", kHallToolTips, kHallToolTips);
const FxPanelTable kSmoothHallTable = MakeTable("CFx053ControlLayer", kLeftToolTips, kMixedToolTips);
const FxPanelTable kWetPlateTable = MakeTable("CFx054ControlLayer", kLeftToolTips, kMixedToolTips);
const FxPanelTable kDryPlateTable = MakeTable("CFx055ControlLayer", kLeftToolTips, kMixedToolTips);

}  // namespace

CFxReverbControlLayer::CFxReverbControlLayer(CZ4410FxVst& unit, CZ4410FxVstEditor& editor, uint32_t effectId,
                                             const FxPanelTable& table, const FxParamDescriptor& highDampRow)
    : CFxTableControlLayer(unit, editor, effectId, table), m_highDampRow(highDampRow)
{
}

const LogKnobRange& CFxReverbControlLayer::HighDampRange() { return kHighDampRange; }

const LogKnobRange& CFxReverbControlLayer::ReverbTimeRange() { return kReverbTimeRange; }

float CFxReverbControlLayer::HighDampToParam(const FxParamDescriptor& row, int32_t position)
{
    const LogKnobRange& r = kHighDampRange;
    const float hz = Lerp(LogKnobToParam(r, position), r.a, r.b);
    return InvLerp(hz, row.min, row.max);
}

int32_t CFxReverbControlLayer::HighDampFromParam(const FxParamDescriptor& row, float value)
{
    const LogKnobRange& r = kHighDampRange;
    return LogKnobFromParam(r, InvLerp(DescriptorValue(row, value), r.a, r.b));
}

void CFxReverbControlLayer::OnParameterChanged(int32_t index, float value, bool redraw)
{
    CQelControl* knob = GetPanelControl(panel::kKnob, kHighDampKnob);
    if (index == kReverbHighDamp && knob)
        knob->SetValue(HighDampFromParam(m_highDampRow, value), true);
    else
        CFxTableControlLayer::OnParameterChanged(index, value, redraw);
}

void CFxReverbControlLayer::OnControlValueChanged(CQelControl* control, int32_t value)
{
    if (control->GetTag() != panel::kKnob || control->GetIndex() != kHighDampKnob) {
        CFxTableControlLayer::OnControlValueChanged(control, value);
        return;
    }
    m_unit.setParameterAutomated(kReverbHighDamp, HighDampToParam(m_highDampRow, value));
    SetHoverParam(kReverbHighDamp);
    ShowParamToolTip(panel::kKnob, kHighDampKnob);
}

CFx052ControlLayer::CFx052ControlLayer(CZ4410FxVst& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxReverbControlLayer(unit, editor, effectId, kHallTable, kReverbHallType.params[kHighDampRowIndex])
{
}
const FxPanelTable& CFx052ControlLayer::Table() { return kHallTable; }

CFx053ControlLayer::CFx053ControlLayer(CZ4410FxVst& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxReverbControlLayer(unit, editor, effectId, kSmoothHallTable, kReverbSmoothHallType.params[kHighDampRowIndex])
{
}
const FxPanelTable& CFx053ControlLayer::Table() { return kSmoothHallTable; }

CFx054ControlLayer::CFx054ControlLayer(CZ4410FxVst& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxReverbControlLayer(unit, editor, effectId, kWetPlateTable, kReverbWetPlateType.params[kHighDampRowIndex])
{
}
const FxPanelTable& CFx054ControlLayer::Table() { return kWetPlateTable; }

CFx055ControlLayer::CFx055ControlLayer(CZ4410FxVst& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxReverbControlLayer(unit, editor, effectId, kDryPlateTable, kReverbDryPlateType.params[kHighDampRowIndex])
{
}
const FxPanelTable& CFx055ControlLayer::Table() { return kDryPlateTable; }

}  // namespace pelm::z4410::fx
