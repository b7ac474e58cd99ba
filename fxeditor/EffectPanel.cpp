/*
 * Implements the common strip every effect panel shares. OnCreate builds the strip's controls from
 * kFxStripRows into owned slots, and OnDestroy ends edits, detaches and frees them. Control
 * reports arrive through the listener methods, which map a control's tag and index to a unit
 * parameter and write automated values, edit brackets, reverts or menu requests. In the other
 * direction, OnParameterChanged moves one control, SyncAllControls repaints and replays every
 * parameter, and UpdateAllControls either does this at once or sets m_syncPending for OnTick.
 * m_hoverParam holds the parameter under the mouse; when it drops back to -1, the LCD shows the
 * program and effect-type texts again.
 */
#include "fxeditor/EffectPanel.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "effects/EffectDsp.h"
#include "effects/FxUnit.h"
#include "effects/EffectTypeTable.h"
#include "effects/FxRecords.h"
#include "engine/ParamQuantise.h"
#include "fxeditor/EffectSkinTable.h"
#include "fxeditor/FxPanelRules.h"
#include "fxeditor/FxControls.h"
#include "fxeditor/EffectUnitEditor.h"
#include "gui/GuiBitmap.h"
#include "gui/GuiButton.h"
#include "gui/GuiTextField.h"
#include "gui/GuiLevelMeter.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiMouse.h"
#include "gui/GuiWindow.h"

namespace pelm::synth::fx {

namespace {

constexpr int32_t kCursorArrow = 0;
constexpr int32_t kCursorHand = 10;
// When the program name is edited, only this many leading characters reach setProgramName.
constexpr int32_t kProgramNameKept = 16;
// LCD line buffers hold this many characters plus the terminator, and snprintf cuts longer lines.
constexpr int32_t kLcdTextMax = 31;

}  // namespace

// Maps each of the first five tool-tip rows' parameters to its row number. emplace keeps the first
// row if a parameter repeats.
EffectPanel::EffectPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId)
    : m_unit(unit), m_editor(editor), m_effectId(effectId)
{
    // Both layouts share the strip's anchors; the row numbers follow the table.
    for (int32_t row = 0; row < 5; ++row)
        m_toolTipRow.emplace(kFxStripToolTips[row].param, row);
}

EffectPanel::~EffectPanel()
{
    // A panel that was never created skips Destroy.
    if (IsCreated())
        Destroy();
}

bool EffectPanel::CreatePanel(GuiWindow* hostWindow)
{
    int32_t x = 0, y = 0;
    m_editor.GetPanelOrigin(&x, &y);
    // The panel's size is fixed. SetWindow below runs even when Create fails, and the result is
    // only reported.
    const bool created = Create(x, y, kWidth, kHeight, hostWindow);
    SetWindow(hostWindow);
    return created;
}

int32_t EffectPanel::GetParamIndexAt(int32_t x, int32_t y)
{
    // Walks the controls in reverse, so a later-added control wins where rectangles overlap. Right
    // and bottom edges are excluded. Disabled controls are skipped, so the ON/OFF LED, disabled in
    // OnCreate, never answers here.
    for (auto it = GetControls().rbegin(); it != GetControls().rend(); ++it) {
        GuiControl* control = *it;
        const GuiRect& r = control->GetRect();
        if (control->IsEnabled() && x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return GetParamIndex(control->GetTag(), control->GetIndex());
    }
    return -1;
}

int32_t EffectPanel::GetParamIndex(int32_t kind, int32_t index)
{
    // Looks only in the strip's rows. Panels resolve their own kinds before falling back here.
    const FxControlRow* row = FindFxControlRow(kFxStripRows, kFxStripRowCount, kind, index);
    return row ? row->param : -1;
}

void EffectPanel::GetControlPosition(int32_t kind, int32_t index, GuiPoint* point)
{
    if (!point)
        return;
    // Only these four kinds have creation positions. For any other kind, the point is left
    // untouched.
    if (kind != strip::kKnob && kind != strip::kFader && kind != strip::kLed && kind != strip::kButton)
        return;
    if (const FxControlRow* row = FindFxControlRow(kFxStripRows, kFxStripRowCount, kind, index))
        *point = GuiPoint{row->x, row->y};
}

void EffectPanel::GetToolTipPosition(int32_t kind, int32_t index, GuiPoint* point)
{
    if (!point)
        return;
    // Adds to the caller's point instead of replacing it. For example, a control at (100, 40) with
    // offset (-4, 0), starting from a zeroed point, yields (96, 40). A parameter outside the five
    // tool-tip rows leaves the point unchanged.
    const int32_t param = GetParamIndex(kind, index);
    GuiPoint position{};
    GetControlPosition(kind, index, &position);
    const auto row = m_toolTipRow.find(param);
    if (row == m_toolTipRow.end())
        return;
    const FxToolTipOffset& offset = kFxStripToolTips[row->second];
    point->x += position.x + offset.dx;
    point->y += position.y + offset.dy;
}

void EffectPanel::OnTick(int32_t elapsedMs)
{
    GuiMouse* mouse = GuiGetMouse();
    // Hover is cleared only when no control has captured the mouse, so a drag that leaves the
    // panel keeps its parameter hovered.
    if (m_hoverParam >= 0 && mouse && !mouse->GetCaptureHolder()) {
        GuiPoint point{};
        // The bounds test uses layer coordinates, so the cursor counts as outside once it leaves
        // the 876 x 176 area.
        if (mouse->GetCursorPosition(&point) && ScreenToLayer(&point) &&
            (point.x < 0 || point.x >= GetWidth() || point.y < 0 || point.y >= GetHeight())) {
            SetHoverParam(-1);
            mouse->SetCursor(kCursorArrow);
        }
    }
    if (m_syncPending) {
        // The flag is cleared before syncing, so a refresh requested during the sync waits for the
        // next tick.
        m_syncPending = false;
        SyncAllControls();
        RedrawAll(false);
    }
    // Meters and control refreshes run on every tick, whether or not a sync happened.
    UpdateMeters(elapsedMs);
}

void EffectPanel::UpdateAllControls(bool now)
{
    // This vendor request is sent on every call, for both immediate and deferred refreshes.
    VendorCommand(5, 0, nullptr, 0.0f);
    if (now) {
        m_syncPending = false;
        SyncAllControls();
        RedrawAll(false);
    } else {
        m_syncPending = true;
    }
}

void EffectPanel::UpdateMeters(int32_t elapsedMs)
{
    // Meters 0 and 1 show the input peaks and meters 2 and 3 the output peaks of channels 0 and 1.
    // Without a DSP, only the control refresh below runs.
    if (EffectDsp* dsp = m_editor.View().dsp) {
        for (int32_t channel = 0; channel < 2; ++channel) {
            if (m_meter[channel])
                m_meter[channel]->SetFloatValue(dsp->GetInputPeak(channel), true);
            if (m_meter[2 + channel])
                m_meter[2 + channel]->SetFloatValue(dsp->GetOutputPeak(channel), true);
        }
    }
    for (GuiControl* control : GetControls())
        control->Refresh(elapsedMs);
}

void EffectPanel::SyncAllControls()
{
    for (int32_t i = 0; i < 2; ++i)
        if (m_lcdText[i])
            m_lcdText[i]->Hide(false);
    if (GuiOffscreenContext* context = GetContext()) {
        GuiBitmap* background = GetSkinBitmap(GetLayoutIndex());
        // Paints the current layout's background over the rectangle of the bitmap's own size. A
        // missing or empty bitmap leaves the old pixels.
        if (background && background->m_iWidth > 0 && background->m_iHeight > 0) {
            context->ClearRect(0, 0, background->m_iWidth, background->m_iHeight);
            context->PutBitmap(0, 0, background->m_iWidth, background->m_iHeight, background, 0, 0);
        }
    }
    // Each parameter is replayed with redraw off, so drawing happens once in the final Update
    // loop.
    for (int32_t i = 0; i < kFxParamCount; ++i)
        OnParameterChanged(i, Param(i), false);
    ShowProgramTexts(false);
    ShowEffectTypeText(false);
    // Applies the editor's keyboard setting to the strip's knob, faders and LED after every sync.
    if (m_editor.View().keyboardSetting != 0)
        SetControlsFlag();
    else
        ClearControlsFlag();
    for (GuiControl* control : GetControls())
        control->Update(true, false);
}

void EffectPanel::OnParameterChanged(int32_t index, float value, bool redraw)
{
    // Parameter 0 lights the LED. Parameter 1 moves the knob over 1001 steps (positions 0 to
    // 1000). Parameters 2 and 3 move the faders over 16384 steps. Parameters 4 to 6, together with
    // 1, redraw the dry/wet modulation ring.
    switch (index) {
    case 0:
        if (m_onOffLed)
            m_onOffLed->SetValue(NormToBool(value) ? 1 : 0, true);
        break;
    case 1:
        if (m_dryWetKnob)
            m_dryWetKnob->SetValue(NormToStep(value, 1001), true);
        UpdateDryWetModRing(true);
        break;
    case 2:
    case 3:
        if (m_gainFader[index - 2])
            m_gainFader[index - 2]->SetValue(NormToStep(value, 16384), true);
        break;
    case 4:
    case 5:
    case 6:
        UpdateDryWetModRing(redraw);
        break;
    default:
        break;
    }
}

void EffectPanel::SetProgramNumber(int32_t number)
{
    // Sets the program number without drawing; the two text refreshes that follow redraw the LCD.
    if (m_lcdText[0])
        m_lcdText[0]->SetValue(number, false);
    ShowProgramTexts(true);
    ShowEffectTypeText(true);
}

void EffectPanel::ShowProgramName(const char* text, bool redraw) { SetText(1, text, redraw); }

void EffectPanel::SetControlsFlag() { SetStripKeyboardFlag(true); }

void EffectPanel::ClearControlsFlag() { SetStripKeyboardFlag(false); }

void EffectPanel::SetStripKeyboardFlag(bool on)
{
    if (m_dryWetKnob)
        m_dryWetKnob->SetKeyboardFlag(on);
    for (auto& fader : m_gainFader)
        if (fader)
            fader->SetKeyboardFlag(on);
    if (m_onOffLed)
        m_onOffLed->SetKeyboardFlag(on);
}

GuiBitmap* EffectPanel::GetSkinBitmap(int32_t i) { return EffectSkinTable::Get(i); }

GuiBitmap* EffectPanel::GetBackgroundBitmap() { return EffectSkinTable::Get(0); }

std::unique_ptr<GuiControl> EffectPanel::AddTableControl(const FxControlRow& row, int32_t layout)
{
    // The control is drawn over the layout's background, is shown and listens to this panel. The
    // caller receives ownership.
    std::unique_ptr<GuiControl> control = MakeFxControl(row, GetSkinBitmap(layout), !IsTandrelHost());
    AddControl(control.get(), false);
    control->Show(false);
    control->SetListener(this);
    return control;
}

bool EffectPanel::OnCreate()
{
    try {
        // The layout is read once from parameter 13. A layout change needs the controls to be
        // rebuilt.
        const int32_t layout = GetLayoutIndex();
        for (int32_t i = 0; i < kFxStripRowCount; ++i) {
            const FxControlRow& row = kFxStripRows[i];
            // row.index selects the slot in the fader, meter and text arrays.
            switch (row.controlClass) {
            case FxControlClass::AmtKnob: AddOwned(m_dryWetKnob, row, layout); break;
            case FxControlClass::HorizontalFader: AddOwned(m_gainFader[row.index], row, layout); break;
            case FxControlClass::Led:
                AddOwned(m_onOffLed, row, layout);
                m_onOffLed->Enable(false);
                break;
            case FxControlClass::VuMeter: AddOwned(m_meter[row.index], row, layout); break;
            case FxControlClass::EditText: AddOwned(m_lcdText[row.index], row, layout); break;
            case FxControlClass::Button: AddOwned(m_programButton, row, layout); break;
            default: break;
            }
        }
    } catch (const char*) {
        // What was made stays in the layer until OnDestroy.
        return false;
    }
    return true;
}

bool EffectPanel::OnDestroy()
{
    // Ends any typing in progress before the fields are detached and destroyed.
    for (auto& text : m_lcdText)
        if (text && text->IsEditing())
            text->EndEdit();
    // Controls are detached from the layer before being destroyed. Each reset nulls its slot, so
    // the getters return null afterwards.
    RemoveAllControls();
    auto drop = [](auto& control) {
        if (control) {
            control->Destroy();
            control.reset();
        }
    };
    drop(m_programButton);
    for (auto& text : m_lcdText)
        drop(text);
    for (auto& meter : m_meter)
        drop(meter);
    drop(m_onOffLed);
    for (auto& fader : m_gainFader)
        drop(fader);
    drop(m_dryWetKnob);
    return true;
}

bool EffectPanel::OnLButtonDown(GuiMouse* mouse, int32_t, int32_t, GuiModifiers)
{
    // A click on empty panel area sends this request, drops key focus (ending name typing) and
    // captures the mouse, so the matching up event returns here.
    VendorCommand(3, 0, nullptr, -1.0f);
    if (GuiWindow* window = GetWindow())
        window->ReleaseKeyFocus(nullptr);
    if (GuiMouse* m = mouse ? mouse : GuiGetMouse())
        m->SetCapture(this, GetWindow());
    return true;
}

bool EffectPanel::OnLButtonDblClk(GuiMouse* mouse, int32_t, int32_t, GuiModifiers)
{
    if (GuiMouse* m = mouse ? mouse : GuiGetMouse())
        m->SetCapture(this, GetWindow());
    return true;
}

bool EffectPanel::OnLButtonUp(GuiMouse* mouse, int32_t, int32_t, GuiModifiers)
{
    GuiMouse* m = mouse ? mouse : GuiGetMouse();
    // Capture is released only if this panel holds it.
    if (m && m->GetCaptureHolder() == this)
        m->ReleaseCapture();
    return true;
}

bool EffectPanel::OnMouseMove(GuiMouse* mouse, int32_t, int32_t, GuiModifiers)
{
    if (GuiMouse* m = mouse ? mouse : GuiGetMouse())
        m->SetCursor(kCursorArrow);
    // Moving over bare panel area resets the cursor, clears hover (which restores the LCD texts)
    // and tells the synthesizer that no parameter is under the mouse.
    SetHoverParam(-1);
    VendorCommand(1, -1, nullptr, 0.0f);
    return true;
}

void EffectPanel::OnControlValueChanged(GuiControl* control, int32_t value)
{
    const int32_t kind = control->GetTag(), index = control->GetIndex();
    if (kind == strip::kButton) {
        // The editor may have closed while the menu was open: this panel is then gone from the window.
        if (!m_editor.ShowEffectProgramMenu(272, 0))
            return;
    } else if (kind == strip::kFader && (index == 0 || index == 1)) {
        // Fader 0 writes parameter 2 and fader 1 writes parameter 3, using the same 16384 steps
        // OnParameterChanged reads back.
        m_unit.setParameterAutomated(2 + index, StepToNorm(value, 16384));
        SetHoverParam(2 + index);
    } else if (kind == strip::kKnob && index == 0) {
        // The knob position 0..1000 is written as parameter 1 over 1001 steps.
        m_unit.setParameterAutomated(1, StepToNorm(value, 1001));
        SetHoverParam(1);
    } else if (kind == strip::kLed && index == 0 && (static_cast<uint32_t>(value) & kGuiValuePressed) != 0) {
        // Every press toggles; the release reports the plain value and does nothing.
        m_unit.setParameterAutomated(0, NormToBool(Param(0)) ? 0.0f : 1.0f);
        SetHoverParam(0);
    }
    // Runs after every handled control, including kinds that changed nothing.
    ShowParamToolTip(kind, index);
}

void EffectPanel::OnControlDataChanged(GuiControl* control, const void* data)
{
    // Only the program-name field (text 1) with non-null data renames the program.
    if (control->GetTag() != strip::kText || control->GetIndex() != 1 || !data)
        return;
    char name[kProgramNameKept + 1] = {};
    // The zero-filled buffer is one byte longer than the copy, so the name is always terminated.
    // Longer names are cut to 16 characters.
    std::strncpy(name, static_cast<const char*>(data), kProgramNameKept);
    m_unit.setProgramName(name);
    m_unit.RequestDisplayUpdateLocked(true);
}

void EffectPanel::OnControlBeginEdit(GuiControl* control)
{
    const int32_t param = GetParamIndex(control->GetTag(), control->GetIndex());
    // Unbound controls (-1) produce no begin or end, so edit brackets stay paired per parameter.
    if (param >= 0 && param < kFxParamCount)
        m_unit.beginEdit(param);
}

void EffectPanel::OnControlEndEdit(GuiControl* control)
{
    const int32_t param = GetParamIndex(control->GetTag(), control->GetIndex());
    if (param >= 0 && param < kFxParamCount)
        m_unit.endEdit(param);
}

bool EffectPanel::OnControlMouseDown(GuiControl* control, int32_t, int32_t, GuiModifiers flags)
{
    const int32_t kind = control->GetTag(), index = control->GetIndex();
    // Without the key modifier, only the effect-type text (text 2) acts, opening its menu at its
    // top-left. With the modifier, the faders and the knob revert their parameters instead of
    // starting a drag.
    if ((flags & kGuiControlKey) == 0) {
        if (kind == strip::kText && index == 2) {
            m_editor.ShowEffectTypeMenu(control->GetRect().left, control->GetRect().top);
            return true;
        }
        // Returning false lets the control handle the click itself.
        return false;
    }
    if (kind == strip::kFader && (index == 0 || index == 1)) {
        m_unit.RevertParam(2 + index);
        return true;
    }
    if (kind == strip::kKnob && index == 0) {
        m_unit.RevertParam(1);
        return true;
    }
    return false;
}

bool EffectPanel::OnControlDoubleClick(GuiControl* control, int32_t, int32_t, GuiModifiers)
{
    if (control->GetTag() != strip::kKnob || control->GetIndex() != 0)
        return false;
    // Targets parameters 4, 5 and 6, the same ones the dry/wet ring draws.
    m_editor.SetDModTarget(4, 5, 6);
    m_editor.PlaceDModLayer(57, 4, 1);
    return true;
}

bool EffectPanel::OnControlRightButtonDown(GuiControl* control, int32_t, int32_t, GuiModifiers)
{
    // Only the program number and name texts open the program menu on a right click.
    if (control->GetTag() != strip::kText || (control->GetIndex() != 0 && control->GetIndex() != 1))
        return false;
    m_editor.ShowEffectProgramMenu(20, 38);
    return true;
}

bool EffectPanel::OnControlMouseMove(GuiControl* control, int32_t, int32_t, GuiModifiers)
{
    const int32_t kind = control->GetTag(), index = control->GetIndex();
    const int32_t param = GetParamIndex(kind, index);
    GuiPoint anchor{};
    GetToolTipPosition(kind, index, &anchor);
    // Bound controls, buttons, switches and text fields not being edited get the hand cursor.
    bool hand = param >= 0 || kind == strip::kButton || kind == strip::kSwitch;
    if (kind == strip::kText) {
        auto* text = dynamic_cast<GuiTextField*>(control);
        hand = hand || (text && !text->IsEditing());
    }
    if (GuiMouse* mouse = GuiGetMouse())
        mouse->SetCursor(hand ? kCursorHand : kCursorArrow);
    SetHoverParam(param);
    VendorCommand(1, param, &anchor, 0.0f);
    // Returns false so the control still processes the move.
    return false;
}

// Quantises parameter 13 to two steps, so the layout is 0 or 1.
int32_t EffectPanel::GetLayoutIndex() { return NormToStep(Param(13), 2); }

bool EffectPanel::IsTandrelHost() const { return m_unit.IsHostTandrel(); }

void EffectPanel::SetHoverParam(int32_t param)
{
    // While the name is being typed, hover is frozen so the LCD text is not overwritten.
    if (IsNameBeingTyped())
        return;
    if (param >= 0 && param < kFxParamCount) {
        m_hoverParam = param;
    } else if (m_hoverParam >= 0) {
        m_hoverParam = -1;
        ShowProgramTexts(true);
        ShowEffectTypeText(true);
    }
}

void EffectPanel::ShowParamToolTip(int32_t kind, int32_t index)
{
    const int32_t param = GetParamIndex(kind, index);
    GuiPoint anchor{};
    GetToolTipPosition(kind, index, &anchor);
    VendorCommand(1, param, &anchor, 0.0f);
}

void EffectPanel::ShowLcdTexts(const char* text, const char* value)
{
    if (IsNameBeingTyped())
        return;
    if (!text || !value) {
        ShowProgramTexts(true);
        ShowEffectTypeText(true);
        return;
    }
    char line[kLcdTextMax + 1];
    // If text has 4 or fewer characters, text 1 gets 16 blanks. The value is right-aligned in 21
    // columns.
    std::snprintf(line, sizeof line, "%-4s", text);
    SetText(0, line, true);
    if (std::strlen(text) >= 5)
        std::snprintf(line, sizeof line, "%-16s", text + 4);
    else
        std::snprintf(line, sizeof line, "%16s", "");
    SetText(1, line, true);
    std::snprintf(line, sizeof line, "%21s", value);
    SetText(2, line, true);
}

void EffectPanel::ShowProgramTexts(bool redraw)
{
    const FxUnitView& view = m_editor.View();
    char number[kLcdTextMax + 1];
    // Zero-pads to three digits, so program 7 shows as "007:".
    std::snprintf(number, sizeof number, "%03d:", static_cast<int>(view.program));
    char name[kFxNameBytes];
    std::memcpy(name, view.programName, sizeof name);
    // Forces termination in case the stored name fills every byte.
    name[kFxNameBytes - 1] = '\0';
    SetText(0, number, redraw);
    SetText(1, name, redraw);
}

void EffectPanel::ShowEffectTypeText(bool redraw)
{
    const uint32_t id = m_editor.View().effectId;
    const int32_t n = EffectIndexFromId(id);
    char line[64];
    // Effect index 3 gives "03:" followed by its long name padded to 16. An unknown id gives a
    // negative index and an empty name. The line is then cut to 31 characters.
    std::snprintf(line, sizeof line, "%02d:%-16s", static_cast<int>(n), n >= 0 ? EffectTypeTable[n].longName : "");
    line[kLcdTextMax] = '\0';
    SetText(2, line, redraw);
}

void EffectPanel::UpdateDryWetModRing(bool redraw)
{
    // The ring combines the dry/wet value with the three modulation parameters 4 to 6.
    ApplyModRing(m_dryWetKnob.get(), Param(1), Param(4), Param(5), Param(6), redraw);
}

float EffectPanel::Param(int32_t index) { return m_editor.Param(index); }

void EffectPanel::VendorCommand(int32_t command, int32_t value, void* pointer, float option)
{
    m_unit.hostVendorSpecific(command, value, pointer, option);
}

bool EffectPanel::IsNameBeingTyped() const { return m_lcdText[1] && m_lcdText[1]->IsEditing(); }

void EffectPanel::SetText(int32_t i, const char* text, bool redraw)
{
    // Does nothing for a missing field, for example before OnCreate.
    if (m_lcdText[i])
        m_lcdText[i]->SetData(text, redraw);
}

}  // namespace pelm::synth::fx
