/*
 * Drives an effect panel entirely from its table. Construction indexes the current layout's
 * tool-tip rows by parameter. OnCreate builds the strip, then the rows and display menus, and
 * DestroyControls tears them down last first. Parameter values from the unit reach each matching
 * row's control through OnParameterChanged, as a step, an LCD text or a tempo-sync position, and
 * they also refresh amount-knob rings. Control reports travel back through OnControlValueChanged
 * and WriteControlValue to setParameterAutomated. m_controls runs in parallel with the table's
 * rows, so a row pointer's offset from the table's start is its control's slot.
 */
#include "fxeditor/TableEffectPanel.h"

#include "effects/FxUnit.h"
#include "engine/ParamQuantise.h"
#include "fxeditor/EffectSkinTable.h"
#include "fxeditor/FxLcdMenu.h"
#include "fxeditor/TempoSyncKnob.h"
#include "fxeditor/FxControls.h"
#include "fxeditor/EffectUnitEditor.h"
#include "gui/GuiPopupMenu.h"
#include "gui/GuiSystem.h"

namespace pelm::synth::fx {

namespace {

// The modulation slot whose parameters (16 + 4s .. 18 + 4s) hold an index; -1 none.
int32_t ModSlotOf(int32_t param) { return param >= 16 && param < 32 && (param - 16) % 4 < 3 ? (param - 16) / 4 : -1; }

}  // namespace

// m_controls starts with one null slot per row; only CreateControls fills it.
TableEffectPanel::TableEffectPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId,
                                           const FxPanelTable& table)
    : EffectPanel(unit, editor, effectId), m_table(table), m_controls(table.count)
{
    // Row numbers follow the table of the layout in use now; a parameter met twice keeps its first row.
    const FxToolTipOffset* toolTips = m_table.toolTips[GetLayoutIndex()];
    // A layout without a tool-tip array adds no entries, so every tool-tip of that layout falls
    // back to the strip's placement.
    for (int32_t row = 0; toolTips && row < m_table.toolTipCount; ++row)
        m_panelToolTipRow.emplace(toolTips[row].param, row);
}

TableEffectPanel::~TableEffectPanel()
{
    // The layer's own destruction runs our OnDestroy while the table's controls still exist.
    if (IsCreated())
        Destroy();
}

bool TableEffectPanel::OnCreate()
{
    // Each stage throws a C string, so a single catch can trace which stage failed.
    try {
        if (!EffectPanel::OnCreate())
            throw "Failed to call EffectPanel::OnCreate().";
        if (!CreateControls())
            throw "Failed to create controls.";
    } catch (const char* text) {
        GuiTrace("%s::OnCreate() - %s", m_table.traceName, text);
        // This also runs when EffectPanel::OnCreate fails; m_controls is then still all null, and
        // the loops skip every slot.
        DestroyControls();
        return false;
    }
    return true;
}

bool TableEffectPanel::CreateControls()
{
    try {
        // The layout is read once, so every row is built for the same layout.
        const int32_t layout = GetLayoutIndex();
        for (int32_t i = 0; i < m_table.count; ++i)
            m_controls[i] = MakePanelControl(m_table.controls[i], layout);
        // This second pass makes at most one times menu and one base-note menu, each on the first
        // row that needs it; every LCD map other than TimesName shares the note menu.
        for (int32_t i = 0; i < m_table.count; ++i) {
            const FxValueMap map = m_table.controls[i].map;
            if (map == FxValueMap::TimesName && !m_timesMenu)
                m_timesMenu = MakeTimesMenu();
            else if (IsLcdMap(map) && map != FxValueMap::TimesName && !m_noteMenu)
                m_noteMenu = MakeBaseNoteMenu();
        }
    } catch (const char* text) {
        // What was made stays until DestroyControls.
        GuiTrace("%s::CreateControls() - %s", m_table.traceName, text);
        return false;
    }
    return true;
}

std::unique_ptr<GuiControl> TableEffectPanel::MakePanelControl(const FxPanelControl& control, int32_t layout)
{
    // The default builds the row through AddTableControl from its binding; a subclass overrides
    // this to make a different control.
    return AddTableControl(control.row, layout);
}

void TableEffectPanel::DestroyControls()
{
    // Menus go first, then the controls in reverse creation order. Each slot is reset, so a second
    // call finds only nulls and does nothing.
    for (auto* menu : {&m_noteMenu, &m_timesMenu}) {
        if (*menu)
            (*menu)->Destroy();
        menu->reset();
    }
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
        if (!*it)
            continue;
        // The control leaves the layer before it is destroyed, so the layer holds no pointer to a
        // dead control.
        RemoveControl(it->get());
        (*it)->Destroy();
        it->reset();
    }
}

bool TableEffectPanel::OnDestroy()
{
    RemoveAllControls();
    // The table's controls and menus are released before the strip's own teardown runs.
    DestroyControls();
    return EffectPanel::OnDestroy();
}

// A linear search on (kind, index); when rows repeat, the first matching row wins.
const FxPanelControl* TableEffectPanel::FindPanelRow(int32_t kind, int32_t index) const
{
    for (int32_t i = 0; i < m_table.count; ++i)
        if (m_table.controls[i].row.kind == kind && m_table.controls[i].row.index == index)
            return &m_table.controls[i];
    return nullptr;
}

GuiPopupMenu* TableEffectPanel::GetLcdMenu(const FxPanelControl& control) const
{
    if (!IsLcdMap(control.map))
        return nullptr;
    // Matches CreateControls: TimesName rows get the times menu, and every other LCD map gets the
    // note menu.
    return (control.map == FxValueMap::TimesName ? m_timesMenu : m_noteMenu).get();
}

GuiControl* TableEffectPanel::GetPanelControl(int32_t kind, int32_t index) const
{
    const FxPanelControl* row = FindPanelRow(kind, index);
    // row - m_table.controls is the row's index, which is also its slot in m_controls.
    return row ? m_controls[row - m_table.controls].get() : nullptr;
}

int32_t TableEffectPanel::GetParamIndex(int32_t kind, int32_t index)
{
    if (const FxPanelControl* row = FindPanelRow(kind, index))
        return row->map == FxValueMap::TempoSync ? TempoSyncKnobParam(*row->tempoSync, *this) : row->row.param;
    return EffectPanel::GetParamIndex(kind, index);
}

void TableEffectPanel::GetControlPosition(int32_t kind, int32_t index, GuiPoint* point)
{
    if (!point)
        return;
    // Returns the row's creation position, not wherever the live control now sits.
    if (const FxPanelControl* row = FindPanelRow(kind, index))
        *point = GuiPoint{row->row.x, row->row.y};
    else
        EffectPanel::GetControlPosition(kind, index, point);
}

void TableEffectPanel::GetToolTipPosition(int32_t kind, int32_t index, GuiPoint* point)
{
    if (!point)
        return;
    // The lookup goes by bound parameter, so a tempo-sync knob finds the anchor of whichever
    // parameter it shows now.
    const auto row = m_panelToolTipRow.find(GetParamIndex(kind, index));
    const FxToolTipOffset* toolTips = m_table.toolTips[GetLayoutIndex()];
    if (row == m_panelToolTipRow.end() || !toolTips) {
        EffectPanel::GetToolTipPosition(kind, index, point);
        return;
    }
    GuiPoint position{};
    GetControlPosition(kind, index, &position);
    // Adds to *point instead of overwriting it. For example, a point of (0,0), a control at
    // (100,50) and an offset {.., 0, -4} give (100,46).
    point->x += position.x + toolTips[row->second].dx;
    point->y += position.y + toolTips[row->second].dy;
}

int32_t TableEffectPanel::ControlValueOf(const FxPanelControl& control, float value) const
{
    switch (control.map) {
    // Uses the same step count WriteControlValue passes to StepToNorm, so a position survives a
    // trip to the parameter and back.
    case FxValueMap::Linear: return NormToStep(value, control.row.maximum + 1);
    case FxValueMap::Log: return LogKnobFromParam(*control.range, value);
    case FxValueMap::Toggle: return NormToBool(value) ? 1 : 0;
    case FxValueMap::InvertedToggle:
    // Inverted maps show 1 while the parameter is off.
    case FxValueMap::InvertedSwitch: return NormToBool(value) ? 0 : 1;
    case FxValueMap::Switch: return NormToBool(value) ? 1 : 0;
    // A radio LED lights only when the parameter's step equals its own. With 3 steps, the LED with
    // step 2 lights only when the value quantises to step 2.
    case FxValueMap::RadioStep: return NormToStep(value, control.radio.steps) == control.radio.step ? 1 : 0;
    case FxValueMap::TempoSync:  // moved by OnParameterChanged from the mode
    case FxValueMap::NoteName:
    case FxValueMap::NoteNameStep:
    case FxValueMap::TimesName: break;  // displays show texts
    }
    return 0;
}

void TableEffectPanel::OnParameterChanged(int32_t index, float value, bool redraw)
{
    // The loop does not stop at the first match, because several rows may bind one parameter or
    // share a ring slot; any match keeps the parameter away from the strip.
    bool handled = false;
    for (int32_t i = 0; i < m_table.count; ++i) {
        const FxPanelControl& row = m_table.controls[i];
        if (row.map == FxValueMap::TempoSync && IsTempoSyncKnobParam(*row.tempoSync, index)) {
            handled = true;
            // A negative position means this parameter does not move the knob.
            const int32_t position = TempoSyncKnobPositionAfter(*row.tempoSync, *this, index, value);
            if (position >= 0 && m_controls[i])
                m_controls[i]->SetValue(position, true);
            // The ring follows the free-running parameter, and only while the knob shows it.
            if (position >= 0 && index == row.row.param && row.ringSlot >= 0)
                UpdateModRing(true);
        } else if (IsLcdMap(row.map) && row.row.param == index) {
            handled = true;
            if (m_controls[i])
                m_controls[i]->SetData(LcdTextOf(row.map, value), true);
        } else if (row.map != FxValueMap::TempoSync && row.row.param == index) {
            handled = true;
            if (m_controls[i])
                m_controls[i]->SetValue(ControlValueOf(row, value), true);
            if (row.ringSlot >= 0)
                UpdateModRing(true);
        } else if (row.ringSlot >= 0 && ModSlotOf(index) == row.ringSlot) {
            handled = true;
            UpdateModRing(redraw);
        }
    }
    if (!handled)
        EffectPanel::OnParameterChanged(index, value, redraw);
}

void TableEffectPanel::UpdateModRing(bool redraw)
{
    for (int32_t i = 0; i < m_table.count; ++i) {
        const FxPanelControl& row = m_table.controls[i];
        if (row.ringSlot < 0)
            continue;
        // Slot s owns parameters 16+4s, 17+4s and 18+4s; slot 2, for example, reads 24, 25 and 26.
        const int32_t s = 16 + 4 * row.ringSlot;
        // Every ringed row is refreshed, not only the one whose parameter changed.
        ApplyModRing(dynamic_cast<GuiAmountKnob*>(m_controls[i].get()), Param(row.row.param), Param(s), Param(s + 1),
                     Param(s + 2), redraw);
    }
}

bool TableEffectPanel::WriteControlValue(const FxPanelControl& control, int32_t value)
{
    int32_t param = control.row.param;
    // A row bound to a negative parameter writes nothing, and that includes tempo-sync rows.
    if (param < 0)
        return false;
    float p = 0.0f;
    switch (control.map) {
    case FxValueMap::Linear: p = StepToNorm(value, control.row.maximum + 1); break;
    case FxValueMap::Log: p = LogKnobToParam(*control.range, value); break;
    // A report of 1 writes 0.0 and a report of 0 writes 1.0.
    case FxValueMap::InvertedSwitch: p = 1.0f - static_cast<float>(value); break;
    case FxValueMap::Toggle:
    case FxValueMap::InvertedToggle:
        // Every press toggles; the release reports the plain value and does nothing.
        if ((static_cast<uint32_t>(value) & kGuiValuePressed) == 0)
            return false;
        // Flips the parameter as it is stored now, not the value the control reported.
        p = NormToBool(Param(param)) ? 0.0f : 1.0f;
        break;
    case FxValueMap::Switch: p = value != 0 ? 1.0f : 0.0f; break;
    case FxValueMap::RadioStep: p = StepToNorm(control.radio.step, control.radio.steps); break;  // press and release
    case FxValueMap::TempoSync: {
        // The tempo-sync binding picks the parameter and its value together.
        const FxParamWrite write = TempoSyncKnobWrite(*control.tempoSync, *this, value);
        param = write.param, p = write.value;
        break;
    }
    case FxValueMap::NoteName:
    case FxValueMap::NoteNameStep:
    case FxValueMap::TimesName:
        // The press opens the display's menu, which writes a chosen value itself.
        if ((static_cast<uint32_t>(value) & kGuiValuePressed) != 0)
            if (GuiPopupMenu* menu = GetLcdMenu(control))
                TrackLcdMenu(*this, *menu, LcdMenuRuleOf(control));
        // Always false, so neither the hover nor a refresh follows; the tool-tip still shows.
        return false;
    }
    m_unit.setParameterAutomated(param, p);
    return true;
}

void TableEffectPanel::OnControlValueChanged(GuiControl* control, int32_t value)
{
    const int32_t kind = control->GetTag(), index = control->GetIndex();
    const FxPanelControl* row = FindPanelRow(kind, index);
    if (!row) {
        EffectPanel::OnControlValueChanged(control, value);
        return;
    }
    // The write comes first, because the liveness check must follow whatever the write (or its
    // menu) did to the window.
    const bool written = WriteControlValue(*row, value);
    // A display's menu gives up the UI lock: a close meanwhile took this panel out of the window.
    if (!m_editor.IsLiveLayer(this))
        return;
    if (written) {
        // A radio write refreshes every control so the sibling LEDs go dark; every other write
        // only moves the hover parameter.
        if (row->map == FxValueMap::RadioStep)
            UpdateAllControls(false);  // lights the chosen LED alone; the hover parameter stays
        else
            SetHoverParam(GetParamIndex(kind, index));
    }
    // Shown even when nothing was written, for example on a toggle's release or a display click.
    ShowParamToolTip(kind, index);
}

bool TableEffectPanel::OnControlMouseDown(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags)
{
    // Without the control-key modifier, the strip handles the click.
    if ((flags & kGuiControlKey) == 0)
        return EffectPanel::OnControlMouseDown(control, x, y, flags);
    const int32_t param = GetParamIndex(control->GetTag(), control->GetIndex());
    // An unbound control reverts nothing, but the hover is still set to its negative index and the
    // click is still consumed.
    if (param >= 0)
        m_unit.RevertParam(param);
    SetHoverParam(param);
    return true;
}

bool TableEffectPanel::OnControlDoubleClick(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags)
{
    const FxPanelControl* row = FindPanelRow(control->GetTag(), control->GetIndex());
    // A display is never typed into: its second click does nothing more.
    if (row && IsLcdMap(row->map))
        return true;
    // A negative dmod.source marks a row with no modulation layer, so the strip takes the
    // double-click.
    if (!row || row->dmod.source < 0)
        return EffectPanel::OnControlDoubleClick(control, x, y, flags);
    // The target is set first, and then the layer is placed at the row's stored coordinates and
    // side.
    m_editor.SetDModTarget(row->dmod.source, row->dmod.amount, row->dmod.value);
    m_editor.PlaceDModLayer(row->dmod.x, row->dmod.y, row->dmod.side);
    return true;
}

void TableEffectPanel::SetControlsFlag()
{
    EffectPanel::SetControlsFlag();
    // The strip's flag is set first, then the table rows'.
    SetPanelKeyboardFlag(true);
}

void TableEffectPanel::ClearControlsFlag()
{
    EffectPanel::ClearControlsFlag();
    SetPanelKeyboardFlag(false);
}

void TableEffectPanel::SetPanelKeyboardFlag(bool on)
{
    // Only rows that have a focus row with keyboard set, and a live control, are touched.
    for (int32_t i = 0; i < m_table.count; ++i) {
        const EffectControlFocusRow* focus = m_table.controls[i].row.focus;
        if (focus && focus->keyboard && m_controls[i])
            SetFxKeyboardFlag(m_controls[i].get(), on);
    }
}

// Skin indices count from the table's skinBase, so GetSkinBitmap(0) is the background bitmap.
GuiBitmap* TableEffectPanel::GetSkinBitmap(int32_t i) { return EffectSkinTable::Get(m_table.skinBase + i); }

GuiBitmap* TableEffectPanel::GetBackgroundBitmap() { return EffectSkinTable::Get(m_table.skinBase); }

}  // namespace pelm::synth::fx
