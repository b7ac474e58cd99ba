/*
 * Four reverb panels (Hall, Smooth Hall, Wet Plate and Dry Plate) share one control table and
 * CFxReverbControlLayer, and differ only in trace name, tool-tip offsets and the High Damp
 * descriptor taken from their own reverb type's parameter rows. The shared layer maps the High
 * Damp knob logarithmically over kHighDampRange and then linearly into that row's min..max. It
 * intercepts only that parameter's changes and that knob's moves. Everything else goes to
 * CFxTableControlLayer.
 */
#include "fxeditor/FxReverbControlLayers.h"

#include "effects/FxUnit.h"
#include "effects/HallReverbDsp.h"
#include "effects/SmoothHallReverbDsp.h"
#include "effects/WetPlateReverbDsp.h"
#include "effects/DryPlateReverbDsp.h"
#include "fxeditor/tables/FxReverbTable.h"

namespace pelm::z4410::fx {

namespace {

using namespace reverb;

// A type's params rows start at parameter 32, so parameter 32 is row 0 and High Damp's row is its
// number less 32.
constexpr int32_t kHighDampRowIndex = kReverbHighDamp - 32;

// Parameters 32..38 all put their tip 4 px above the control; the Hall passes this one array for
// both layouts.
const FxToolTipOffset kHallToolTips[] = {{32, 0, -4}, {33, 0, -4}, {34, 0, -4}, {35, 0, -4},
                                         {36, 0, -4}, {37, 0, -4}, {38, 0, -4}};
// Tips 4 px to the left of every control; Smooth Hall, Wet Plate and Dry Plate use these in layout
// 0.
const FxToolTipOffset kLeftToolTips[] = {{32, -4, 0}, {33, -4, 0}, {34, -4, 0}, {35, -4, 0},
                                         {36, -4, 0}, {37, -4, 0}, {38, -4, 0}};
// Layout 1 of those three panels: parameters 34 and 35 keep the tip on the left, the rest move it
// above.
const FxToolTipOffset kMixedToolTips[] = {{32, 0, -4}, {33, 0, -4}, {34, -4, 0}, {35, -4, 0},
                                          {36, 0, -4}, {37, 0, -4}, {38, 0, -4}};

const FxPanelTable kHallTable = MakePanelTable("CFx052ControlLayer", kControls, kHallToolTips, kSkinBase);
const FxPanelTable kSmoothHallTable =
    MakePanelTable("CFx053ControlLayer", kControls, kLeftToolTips, kMixedToolTips, kSkinBase);
const FxPanelTable kWetPlateTable =
    MakePanelTable("CFx054ControlLayer", kControls, kLeftToolTips, kMixedToolTips, kSkinBase);
const FxPanelTable kDryPlateTable =
    MakePanelTable("CFx055ControlLayer", kControls, kLeftToolTips, kMixedToolTips, kSkinBase);

}  // namespace

CFxReverbControlLayer::CFxReverbControlLayer(FxUnit& unit, CZ4410FxVstEditor& editor, uint32_t effectId,
                                             const FxPanelTable& table, const FxParamDescriptor& highDampRow)
    : CFxTableControlLayer(unit, editor, effectId, table), m_highDampRow(highDampRow)
{
}

const LogKnobRange& CFxReverbControlLayer::HighDampRange() { return kHighDampRange; }

const LogKnobRange& CFxReverbControlLayer::ReverbTimeRange() { return kReverbTimeRange; }

// Position 0..1000 becomes a normalised log value, is interpolated between the range's ends a and
// b, and is then placed within the row's min..max to give the stored 0..1 parameter.
float CFxReverbControlLayer::HighDampToParam(const FxParamDescriptor& row, int32_t position)
{
    const LogKnobRange& r = kHighDampRange;
    const float hz = Lerp(LogKnobToParam(r, position), r.a, r.b);
    return InvLerp(hz, row.min, row.max);
}

// Runs HighDampToParam backwards: DescriptorValue turns the stored value into the row's own value,
// which is placed within a..b and turned into a knob position.
int32_t CFxReverbControlLayer::HighDampFromParam(const FxParamDescriptor& row, float value)
{
    const LogKnobRange& r = kHighDampRange;
    return LogKnobFromParam(r, InvLerp(DescriptorValue(row, value), r.a, r.b));
}

// The knob lookup comes first, so before the controls exist High Damp falls through to the table
// layer; the knob is always redrawn, whatever redraw says.
void CFxReverbControlLayer::OnParameterChanged(int32_t index, float value, bool redraw)
{
    GuiControl* knob = GetPanelControl(panel::kKnob, kHighDampKnob);
    if (index == kReverbHighDamp && knob)
        knob->SetValue(HighDampFromParam(m_highDampRow, value), true);
    else
        CFxTableControlLayer::OnParameterChanged(index, value, redraw);
}

void CFxReverbControlLayer::OnControlValueChanged(GuiControl* control, int32_t value)
{
    // Only the High Damp knob is handled here; every other control keeps the table's mapping.
    if (control->GetTag() != panel::kKnob || control->GetIndex() != kHighDampKnob) {
        CFxTableControlLayer::OnControlValueChanged(control, value);
        return;
    }
    m_unit.setParameterAutomated(kReverbHighDamp, HighDampToParam(m_highDampRow, value));
    SetHoverParam(kReverbHighDamp);
    ShowParamToolTip(panel::kKnob, kHighDampKnob);
}

// Each subclass takes the High Damp row of its own reverb type, so the same knob position gives
// different stored values when the rows' ranges differ.
CFx052ControlLayer::CFx052ControlLayer(FxUnit& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxReverbControlLayer(unit, editor, effectId, kHallTable, kReverbHallType.params[kHighDampRowIndex])
{
}
const FxPanelTable& CFx052ControlLayer::Table() { return kHallTable; }

CFx053ControlLayer::CFx053ControlLayer(FxUnit& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxReverbControlLayer(unit, editor, effectId, kSmoothHallTable, kReverbSmoothHallType.params[kHighDampRowIndex])
{
}
const FxPanelTable& CFx053ControlLayer::Table() { return kSmoothHallTable; }

CFx054ControlLayer::CFx054ControlLayer(FxUnit& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxReverbControlLayer(unit, editor, effectId, kWetPlateTable, kReverbWetPlateType.params[kHighDampRowIndex])
{
}
const FxPanelTable& CFx054ControlLayer::Table() { return kWetPlateTable; }

CFx055ControlLayer::CFx055ControlLayer(FxUnit& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxReverbControlLayer(unit, editor, effectId, kDryPlateTable, kReverbDryPlateType.params[kHighDampRowIndex])
{
}
const FxPanelTable& CFx055ControlLayer::Table() { return kDryPlateTable; }

}  // namespace pelm::z4410::fx
