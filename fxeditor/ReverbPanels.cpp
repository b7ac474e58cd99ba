/*
 * Builds the four reverb panels from one shared control table, each with its own tool-tip offsets,
 * and takes the High Damp knob out of the table's generic mapping. ReverbPanel catches the High
 * Damp parameter on its way to the panel and the High Damp knob's reports on their way to the
 * unit, and converts both through the reverb type's own descriptor row. Every other parameter and
 * control goes on to TableEffectPanel. Each subclass only picks its panel table and its type's
 * High Damp row.
 */
#include "fxeditor/ReverbPanels.h"

#include "effects/FxUnit.h"
#include "effects/HallReverbDsp.h"
#include "effects/SmoothHallReverbDsp.h"
#include "effects/WetPlateReverbDsp.h"
#include "effects/DryPlateReverbDsp.h"
#include "fxeditor/tables/ReverbTable.h"

namespace pelm::synth::fx {

namespace {

using namespace reverb;

// The params arrays count from parameter 32, so this offset picks the High Damp row out of any
// type's params.
constexpr int32_t kHighDampRowIndex = kReverbHighDamp - 32;

// Each entry is {parameter, dx, dy}: here every anchor moves 4 pixels up and none sideways.
const FxToolTipOffset kHallToolTips[] = {{32, 0, -4}, {33, 0, -4}, {34, 0, -4}, {35, 0, -4},
                                         {36, 0, -4}, {37, 0, -4}, {38, 0, -4}};
// Every anchor moves 4 pixels left and none up.
const FxToolTipOffset kLeftToolTips[] = {{32, -4, 0}, {33, -4, 0}, {34, -4, 0}, {35, -4, 0},
                                         {36, -4, 0}, {37, -4, 0}, {38, -4, 0}};
// Parameters 34 and 35 take left anchors and the other five take above anchors.
const FxToolTipOffset kMixedToolTips[] = {{32, 0, -4}, {33, 0, -4}, {34, -4, 0}, {35, -4, 0},
                                          {36, 0, -4}, {37, 0, -4}, {38, 0, -4}};

// Hall gives a single tool-tip array, while the other three tables give one per layout,
// kLeftToolTips first and kMixedToolTips second.
const FxPanelTable kHallTable = MakePanelTable("HallReverbPanel", kControls, kHallToolTips, kSkinBase);
const FxPanelTable kSmoothHallTable =
    MakePanelTable("SmoothHallReverbPanel", kControls, kLeftToolTips, kMixedToolTips, kSkinBase);
const FxPanelTable kWetPlateTable =
    MakePanelTable("WetPlateReverbPanel", kControls, kLeftToolTips, kMixedToolTips, kSkinBase);
const FxPanelTable kDryPlateTable =
    MakePanelTable("DryPlateReverbPanel", kControls, kLeftToolTips, kMixedToolTips, kSkinBase);

}  // namespace

ReverbPanel::ReverbPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId,
                                             const FxPanelTable& table, const FxParamDescriptor& highDampRow)
    : TableEffectPanel(unit, editor, effectId, table), m_highDampRow(highDampRow)
{
}

const LogKnobRange& ReverbPanel::HighDampRange() { return kHighDampRange; }

const LogKnobRange& ReverbPanel::ReverbTimeRange() { return kReverbTimeRange; }

float ReverbPanel::HighDampToParam(const FxParamDescriptor& row, int32_t position)
{
    const LogKnobRange& r = kHighDampRange;
    // Three steps: the knob position becomes a 0..1 fraction along the logarithmic travel, Lerp
    // turns that into Hz between r.a and r.b, and InvLerp places those Hz on the row's min..max to
    // give the stored parameter.
    const float hz = Lerp(LogKnobToParam(r, position), r.a, r.b);
    return InvLerp(hz, row.min, row.max);
}

int32_t ReverbPanel::HighDampFromParam(const FxParamDescriptor& row, float value)
{
    const LogKnobRange& r = kHighDampRange;
    // This is the reverse path: DescriptorValue turns the stored value into the row's unit,
    // InvLerp places it on r.a..r.b, and LogKnobFromParam turns that into a position.
    return LogKnobFromParam(r, InvLerp(DescriptorValue(row, value), r.a, r.b));
}

void ReverbPanel::OnParameterChanged(int32_t index, float value, bool redraw)
{
    // The knob is looked up on every call because it is null before creation and after
    // destruction; while it is null, High Damp falls through to the table's generic handling.
    GuiControl* knob = GetPanelControl(panel::kKnob, kHighDampKnob);
    if (index == kReverbHighDamp && knob)
        knob->SetValue(HighDampFromParam(m_highDampRow, value), true);
    else
        TableEffectPanel::OnParameterChanged(index, value, redraw);
}

void ReverbPanel::OnControlValueChanged(GuiControl* control, int32_t value)
{
    // Only the High Damp knob skips the generic write, matched by its tag and index.
    if (control->GetTag() != panel::kKnob || control->GetIndex() != kHighDampKnob) {
        TableEffectPanel::OnControlValueChanged(control, value);
        return;
    }
    // After the write through the type's row, it sets the hover parameter and shows the tool-tip,
    // the same follow-up the base class gives a written value.
    m_unit.setParameterAutomated(kReverbHighDamp, HighDampToParam(m_highDampRow, value));
    SetHoverParam(kReverbHighDamp);
    ShowParamToolTip(panel::kKnob, kHighDampKnob);
}

// m_highDampRow is a reference into the type's params array, so the row it refers to must outlive
// the panel.
HallReverbPanel::HallReverbPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId)
    : ReverbPanel(unit, editor, effectId, kHallTable, kReverbHallType.params[kHighDampRowIndex])
{
}
// Returns the same static table the constructor hands to the base class.
const FxPanelTable& HallReverbPanel::Table() { return kHallTable; }

SmoothHallReverbPanel::SmoothHallReverbPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId)
    : ReverbPanel(unit, editor, effectId, kSmoothHallTable, kReverbSmoothHallType.params[kHighDampRowIndex])
{
}
const FxPanelTable& SmoothHallReverbPanel::Table() { return kSmoothHallTable; }

WetPlateReverbPanel::WetPlateReverbPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId)
    : ReverbPanel(unit, editor, effectId, kWetPlateTable, kReverbWetPlateType.params[kHighDampRowIndex])
{
}
const FxPanelTable& WetPlateReverbPanel::Table() { return kWetPlateTable; }

DryPlateReverbPanel::DryPlateReverbPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId)
    : ReverbPanel(unit, editor, effectId, kDryPlateTable, kReverbDryPlateType.params[kHighDampRowIndex])
{
}
const FxPanelTable& DryPlateReverbPanel::Table() { return kDryPlateTable; }

}  // namespace pelm::synth::fx
