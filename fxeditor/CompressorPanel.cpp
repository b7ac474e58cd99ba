/*
 * A table-driven effect panel whose controls are described by kControls and laid out through
 * kTable, with every non-switch control left to TableEffectPanel. The multi-position switches get
 * their own handling. A parameter change from the unit sets the matching switch to its position. A
 * press on a switch writes the next position as an automated parameter. A data report writes the
 * position it carries. Each write also makes the switch's parameter the hover parameter and shows
 * its tooltip.
 */
#include "fxeditor/CompressorPanel.h"

#include "effects/FxUnit.h"
#include "engine/ParamQuantise.h"
#include "fxeditor/tables/CompressorTable.h"

namespace pelm::synth::fx {

namespace {

using namespace compressor_panel;

// The two tooltip offset sets differ only for entries 36 to 38, 44 and 45.
const FxToolTipOffset kToolTips0[] = {{32, 0, -10}, {33, 0, -10}, {34, -4, 0}, {35, -4, 0}, {36, -4, 0},
                                      {37, -4, 0},  {38, -4, 0},  {39, 0, -9}, {40, 0, -9}, {41, 0, -9},
                                      {42, 0, -10}, {43, -4, 0},  {44, -4, 0}, {45, -4, 0}};
const FxToolTipOffset kToolTips1[] = {{32, 0, -10}, {33, 0, -10}, {34, -4, 0}, {35, -4, 0}, {36, 0, -4},
                                      {37, 0, -4},  {38, 0, -4},  {39, 0, -9}, {40, 0, -9}, {41, 0, -9},
                                      {42, 0, -10}, {43, -4, 0},  {44, 0, -4}, {45, 0, -4}};

const FxPanelTable kTable = MakePanelTable("CompressorPanel", kControls, kToolTips0, kToolTips1, kSkinBase);

// A switch has one position more than its row's maximum, so a maximum of 2 gives positions 0, 1
// and 2.
int32_t Positions(const FxPanelControl& row) { return row.row.maximum + 1; }

}  // namespace

CompressorPanel::CompressorPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId)
    : TableEffectPanel(unit, editor, effectId, kTable)
{
}

const FxPanelTable& CompressorPanel::Table() { return kTable; }

const FxPanelControl* CompressorPanel::SwitchRow(GuiControl* control) const
{
    return control->GetTag() == panel::kSwitch ? FindPanelRow(panel::kSwitch, control->GetIndex()) : nullptr;
}

void CompressorPanel::OnParameterChanged(int32_t index, float value, bool redraw)
{
    for (const FxPanelControl& row : kControls) {
        // Only the first switch row bound to this parameter is updated, and the base is then
        // skipped for it.
        if (row.row.kind == panel::kSwitch && row.row.param == index) {
            if (GuiControl* control = GetPanelControl(panel::kSwitch, row.row.index))
                control->SetValue(NormToIndex(value, Positions(row)), true);
            return;
        }
    }
    TableEffectPanel::OnParameterChanged(index, value, redraw);
}

void CompressorPanel::WriteSwitch(const FxPanelControl& row, int32_t position)
{
    m_unit.setParameterAutomated(row.row.param, StepToNorm(position, Positions(row)));
    SetHoverParam(row.row.param);
}

void CompressorPanel::OnControlValueChanged(GuiControl* control, int32_t value)
{
    const FxPanelControl* row = SwitchRow(control);
    if (!row) {
        TableEffectPanel::OnControlValueChanged(control, value);
        return;
    }
    if ((static_cast<uint32_t>(value) & kGuiValuePressed) != 0) {
        const int32_t n = Positions(*row);
        // The next position wraps at the end: with n = 3 and the switch at position 2, (2 + 1) % 3
        // writes position 0.
        WriteSwitch(*row, (NormToIndex(Param(row->row.param), n) + 1) % n);
    } else if (row->row.index == 0) {
        control->SetDirty(true);
    }
    ShowParamToolTip(control->GetTag(), control->GetIndex());
}

void CompressorPanel::OnControlDataChanged(GuiControl* control, const void* data)
{
    const FxPanelControl* row = SwitchRow(control);
    if (!row || !data) {
        TableEffectPanel::OnControlDataChanged(control, data);
        return;
    }
    // The data is read as the int32_t position the step asks for and written without a range
    // check.
    WriteSwitch(*row, *static_cast<const int32_t*>(data));
    ShowParamToolTip(control->GetTag(), control->GetIndex());
}

}  // namespace pelm::synth::fx
