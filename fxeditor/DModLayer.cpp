/*
 * A floating layer that edits one modulation slot through three controls: an amount text field, a
 * source character display and a close box. The controls report back through the listener methods,
 * which write the slot's unit parameters. Changes made elsewhere come in through
 * OnParameterChanged, which formats them into the controls. A full refresh is normally deferred:
 * UpdateAllControls(false) only sets a flag, and the next OnTick repaints the background and
 * pushes the current values. If OnCreate fails at any step, it tears down whatever it has built
 * through OnDestroy.
 */
#include "fxeditor/DModLayer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "effects/FxUnit.h"
#include "effects/FxRecords.h"
#include "engine/ParamQuantise.h"
#include "fxeditor/EffectSkinTable.h"
#include "fxeditor/EffectUnitEditor.h"
#include "fxeditor/tables/DModLayerTable.h"
#include "gui/GuiBitmap.h"
#include "gui/GuiButton.h"
#include "gui/GuiCharDisplay.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiMouse.h"
#include "gui/GuiPopupMenu.h"
#include "gui/GuiSystem.h"
#include "gui/GuiWindow.h"

namespace pelm::synth::fx {

// Stores the background and marks the field dirty; it is repainted at once only when redraw is
// set.
void DModAmountField::SetBackgroundBitmap(GuiBitmap* background, bool redraw)
{
    m_pBackground = background;
    SetDirty(true);
    if (redraw)
        Update(true, false);
}

namespace {

constexpr int32_t kCursorArrow = 0;
constexpr int32_t kCursorHand = 10;
// The same count quantises the source parameter in NormToStep and StepToNorm, so steps run from 0
// to 12.
constexpr int32_t kSourceCount = 13;  // the source menu's items
constexpr uint32_t kHighlightColor = 0xCFFFFFFFu;

// Shared images: backgrounds by layout with the amount field, then without; glyphs; close box.
constexpr int32_t kBackWithAmount[2] = {55, 56};
constexpr int32_t kBackWithoutAmount[2] = {57, 58};
constexpr int32_t kGlyphs = 50;
constexpr int32_t kCloseBoxImage = 59;

// The characters draw like the panels' LCD texts: black Arial on the screen's colour.
constexpr const char* kTextFont = "Arial";
constexpr int32_t kTextFontSize = 18;
constexpr uint32_t kTextColor = 0xFF000000u;
constexpr uint32_t kTextInkColor = 0xFF3F3F3Fu;
constexpr uint32_t kTextBackColor = 0xFFA1D1F7u;

// Turns a failed nothrow allocation into a thrown message string, which the catch in OnCreate
// traces.
template <class Control>
Control* Allocate(const char* failure)
{
    auto* control = new (std::nothrow) Control();
    if (!control)
        throw failure;
    return control;
}

// An image that is null or has no width or height is treated as no background.
bool Usable(const GuiBitmap* image) { return image && image->m_iWidth > 0 && image->m_iHeight > 0; }

}  // namespace

DModLayer::DModLayer(FxUnit& unit, int32_t, EffectUnitEditor& editor)
    : m_unit(unit), m_editor(editor)
{
}

DModLayer::~DModLayer()
{
    if (IsCreated())
        Destroy();
}

bool DModLayer::CreateLayer(int32_t x, int32_t y, GuiWindow* window)
{
    return Create(x, y, kWidth, kHeight, window);
}

// Parameter 13 quantised to two steps gives 0 or 1, which indexes the two-entry background arrays.
int32_t DModLayer::GetLayoutIndex() { return NormToStep(m_editor.Param(13), 2); }

GuiBitmap* DModLayer::GetBackground()
{
    const int32_t layout = GetLayoutIndex();
    // Any amount index of 0 or more picks the background that leaves room for the amount field.
    return EffectSkinTable::Get(m_amountParam >= 0 ? kBackWithAmount[layout] : kBackWithoutAmount[layout]);
}

bool DModLayer::OnCreate()
{
    try {
        GuiBitmap* background = GetBackground();
        // Without a usable background the controls get no background patch.
        GuiBitmap* patch = Usable(background) ? background : nullptr;

        m_amountField.reset(Allocate<DModAmountField>("Out of memory for a edit text."));
        GuiTextFieldParam text;
        text.x = dmod_layer::kAmount.x, text.y = dmod_layer::kAmount.y;
        text.width = dmod_layer::kAmount.width, text.height = dmod_layer::kAmount.height;
        text.glyphs = EffectSkinTable::Get(kGlyphs);
        text.background = patch, text.backgroundX = text.x, text.backgroundY = text.y;
        text.lines = 1, text.columns = 13;
        text.coarseDragFactor = 0.5f, text.fineDragFactor = 0.1f;  // 200 pixels, with Shift 1000, over the range
        // The field counts hundredths: OnControlValueChanged multiplies its value by 0.01, so 100
        // stands for 1.0.
        text.minimum = 0, text.maximum = 100;
        text.selectionColor = kTextInkColor, text.caretColor = kTextInkColor, text.backColor = kTextBackColor;
        text.textColor = kTextColor;
        // Any throw from here to the close box is caught below, where the controls built so far
        // are destroyed.
        if (!m_amountField->CreateColored(&text, kAmountKind, 0))
            throw "Failed to create a char edit text.";
        m_amountField->SetFontName(kTextFont);
        m_amountField->SetFontSize(kTextFontSize);
        m_amountField->SetTextColor(kTextColor);
        m_amountField->GetEngine()->SetTextColor(kTextColor);
        m_amountField->SetAcceptedChars(kAmountChars);
        // Its style: keyboard focus unless the host is Tandrel, corner brackets, the hand.
        m_amountField->SetFocusable(!m_unit.IsHostTandrel());
        m_amountField->SetHighlightWidth(3);
        m_amountField->SetBracketUnit(4);
        m_amountField->SetBracketInsets(-3, -2, 2, 0);
        m_amountField->SetHighlightStyle(0);
        m_amountField->SetHighlightColor(kHighlightColor);
        m_amountField->SetCursor(kCursorHand);
        m_amountField->SetListener(this);
        AddControl(m_amountField.get(), false);
        // The field is shown only when the slot has an amount parameter.
        if (m_amountParam < 0)
            m_amountField->Hide(false);
        else
            m_amountField->Show(false);

        m_sourceDisplay.reset(Allocate<GuiCharDisplay>("Out of memory for a char LCD."));
        GuiCharDisplayParam lcd;
        lcd.x = dmod_layer::kSource.x, lcd.y = dmod_layer::kSource.y;
        lcd.width = dmod_layer::kSource.width, lcd.height = dmod_layer::kSource.height;
        lcd.glyphs = EffectSkinTable::Get(kGlyphs);
        lcd.background = patch, lcd.backgroundX = lcd.x, lcd.backgroundY = lcd.y;
        lcd.columns = 13, lcd.lines = 1;
        // A failed display is released before OnDestroy runs, so Destroy is never called on it;
        // the result is the same false return as the catch.
        if (!m_sourceDisplay->Create(&lcd, kSourceKind, 0)) {
            m_sourceDisplay.reset();
            OnDestroy();
            return false;
        }
        m_sourceDisplay->SetTextColor(kTextColor, false);
        m_sourceDisplay->SetListener(this);
        AddControl(m_sourceDisplay.get(), false);
        m_sourceDisplay->Show(false);

        m_closeBox.reset(Allocate<GuiButton>("Out of memory for a button."));
        GuiButtonParam box;
        box.x = dmod_layer::kCloseX, box.y = dmod_layer::kCloseY;
        box.strip = EffectSkinTable::Get(kCloseBoxImage);
        box.background = patch, box.backgroundX = dmod_layer::kClosePatchX, box.backgroundY = dmod_layer::kClosePatchY;
        box.frames = 1;
        if (!m_closeBox->Create(&box, kCloseKind, 0))
            throw "Failed to create a button.";
        m_closeBox->SetListener(this);
        AddControl(m_closeBox.get(), false);
        m_closeBox->Show(false);
    } catch (const char* failure) {
        GuiTrace("DModLayer::OnCreate() - %s", failure);
        OnDestroy();
        return false;
    }
    return true;
}

bool DModLayer::OnDestroy()
{
    // An edit in progress is ended before the controls are removed and destroyed.
    if (m_amountField && m_amountField->IsEditing())
        m_amountField->EndEdit();
    RemoveAllControls();
    // Each existing control is destroyed and released; a second call finds every pointer null and
    // skips it.
    auto drop = [](auto& control) {
        if (control) {
            control->Destroy();
            control.reset();
        }
    };
    drop(m_closeBox);
    drop(m_sourceDisplay);
    drop(m_amountField);
    return true;
}

bool DModLayer::OnMouseMove(GuiMouse* mouse, int32_t, int32_t, GuiModifiers)
{
    // The mouse passed in is used, falling back to the global mouse.
    if (GuiMouse* m = mouse ? mouse : GuiGetMouse())
        m->SetCursor(kCursorArrow);
    return true;
}

int32_t DModLayer::GetParamIndex(int32_t kind, int32_t index) const
{
    // Only controls at index 0 map to parameters, and a slot index of -1 is returned as is.
    if (index != 0)
        return -1;
    if (kind == kSourceKind)
        return m_sourceParam;
    if (kind == kAmountKind)
        return m_amountParam;
    return -1;
}

void DModLayer::GetParams(int32_t* source, int32_t* amount, int32_t* value) const
{
    if (source)
        *source = m_sourceParam;
    if (amount)
        *amount = m_amountParam;
    if (value)
        *value = m_valueParam;
}

void DModLayer::SetParams(int32_t source, int32_t amount, int32_t value)
{
    m_sourceParam = source;
    m_amountParam = amount;
    m_valueParam = value;
    // Before creation there is no field, so only the indices are stored.
    if (m_amountField) {
        if (amount < 0) {
            m_amountField->Hide(false);
        } else {
            // The background is re-read for the current layout, because the slot may now have an
            // amount where before it had none.
            GuiBitmap* background = EffectSkinTable::Get(kBackWithAmount[GetLayoutIndex()]);
            m_amountField->SetBackgroundBitmap(Usable(background) ? background : nullptr, true);
            m_amountField->Show(false);
        }
    }
    // Deferred: the controls are repainted at the next tick.
    UpdateAllControls(false);
}

void DModLayer::UpdateAllControls(bool now)
{
    if (!now) {
        m_refreshPending = true;
        return;
    }
    // The flag is cleared before syncing, so a request made during the sync waits for the next
    // tick.
    m_refreshPending = false;
    SyncAllControls();
    RedrawAll(false);
}

void DModLayer::OnTick(int32_t elapsedMs)
{
    // A pending full refresh runs before the controls' own timed refresh.
    if (m_refreshPending)
        UpdateAllControls(true);
    RefreshControls(elapsedMs);
}

void DModLayer::RefreshControls(int32_t elapsedMs)
{
    if (m_amountField)
        m_amountField->Refresh(elapsedMs);
    if (m_sourceDisplay)
        m_sourceDisplay->Refresh(elapsedMs);
    if (m_closeBox)
        m_closeBox->Refresh(elapsedMs);
}

void DModLayer::SyncAllControls()
{
    if (GuiOffscreenContext* context = GetContext()) {
        // The whole layer is cleared first, so with no usable background it stays blank behind the
        // controls.
        context->ClearRect(0, 0, kWidth, kHeight);
        GuiBitmap* background = GetBackground();
        if (Usable(background))
            context->PutBitmap(0, 0, kWidth, kHeight, background, 0, 0);
    }
    // The current values are pushed without redraw; the Update calls below then repaint each
    // control.
    if (m_sourceParam >= 0)
        OnParameterChanged(m_sourceParam, m_editor.Param(m_sourceParam), false);
    if (m_amountParam > 0)
        OnParameterChanged(m_amountParam, m_editor.Param(m_amountParam), false);
    if (m_valueParam > 0)
        OnParameterChanged(m_valueParam, m_editor.Param(m_valueParam), false);
    for (GuiControl* control : {static_cast<GuiControl*>(m_amountField.get()),
                                 static_cast<GuiControl*>(m_sourceDisplay.get()),
                                 static_cast<GuiControl*>(m_closeBox.get())})
        if (control)
            control->Update(true, false);
}

void DModLayer::OnParameterChanged(int32_t parameter, float value, bool redraw)
{
    if (parameter < 0)
        return;
    if (parameter == m_sourceParam) {
        if (!m_sourceDisplay)
            return;
        char name[64] = {};
        m_unit.GetDModSourceName(NormToStep(value, kSourceCount), name);
        char text[80];
        // Left-aligned and padded with spaces to at least 16 characters, so a shorter name also
        // covers every one of the display's 13 columns.
        std::snprintf(text, sizeof text, "%-16s", name);
        m_sourceDisplay->SetData(text, true);
    } else if (parameter == m_amountParam) {
        if (!m_amountField)
            return;
        char text[32];
        std::snprintf(text, sizeof text, "%4.2f", static_cast<double>(value));
        m_amountField->SetData(text, redraw);
        // Rounded to the nearest hundredth for the field: 0.347 becomes (0.347 + 0.005) × 100 =
        // 35.2, which truncates to 35.
        m_amountField->SetValue(static_cast<int32_t>(std::trunc((value + 0.005f) * 100.0f)), redraw);
    }
}

void DModLayer::OnControlValueChanged(GuiControl* control, int32_t value)
{
    const int32_t kind = control->GetTag();
    if (control->GetIndex() != 0)
        return;
    if (kind == kAmountKind) {
        // With an amount parameter, the value is written as an automated change, so 35 becomes
        // 0.35. Without one, the value is set back on the field.
        if (m_amountParam >= 0)
            m_unit.setParameterAutomated(m_amountParam, static_cast<float>(value) * 0.01f);
        else
            control->SetValue(value, true);
    } else if (kind == kSourceKind) {
        // The menu opens only on a press and only when the slot has a source parameter.
        if ((static_cast<uint32_t>(value) & kGuiValuePressed) != 0 && m_sourceParam >= 0)
            ChooseSource();
    } else if (kind == kCloseKind) {
        // Only asks the editor to drop the layer; the layer itself is left as it is here.
        m_editor.SetDModWanted(false);
    }
}

void DModLayer::ChooseSource()
{
    const int32_t current = NormToStep(m_editor.Param(m_sourceParam), kSourceCount);
    // The menu opens at the source display's position, offset by the layer's rectangle.
    const int32_t chosen = m_editor.TrackDModSourceMenu(current, GetRect().left + dmod_layer::kSource.x,
                                                           GetRect().top + dmod_layer::kSource.y);
    // The source is the unit's own setting: the host is not told.
    if (chosen >= 0 && chosen < kSourceCount)
        m_unit.setParameter(m_sourceParam, StepToNorm(chosen, kSourceCount) + 0.00002f);
}

void DModLayer::OnControlDataChanged(GuiControl* control, const void* data)
{
    if (control->GetTag() != kAmountKind || control->GetIndex() != 0 || !data)
        return;
    const char* text = static_cast<const char*>(data);
    // Typed text is parsed with atof and written as it stands, with no clamp to the field's 0 to
    // 100 range.
    if (m_amountParam >= 0)
        m_unit.setParameterAutomated(m_amountParam, static_cast<float>(std::atof(text)));
    else
        control->SetData(text, true);
}

bool DModLayer::OnControlMouseDown(GuiControl* control, int32_t, int32_t, GuiModifiers flags)
{
    // Without the control key the press goes on to the control; with it, the control's parameter
    // is reverted and the press is consumed.
    if ((flags & kGuiControlKey) == 0)
        return false;
    const int32_t param = GetParamIndex(control->GetTag(), control->GetIndex());
    if (param >= 0)
        m_unit.RevertParam(param);
    return true;
}

bool DModLayer::OnControlMouseMove(GuiControl* control, int32_t, int32_t, GuiModifiers)
{
    const int32_t kind = control->GetTag();
    // The hand shows over the layer's three control kinds and over any control tagged 'knob'. The
    // false return lets the control handle the move as well.
    const bool hand = kind == kCloseKind || kind == kSourceKind || kind == kAmountKind ||
                      kind == GuiTag('k', 'n', 'o', 'b');
    if (GuiMouse* mouse = GuiGetMouse())
        mouse->SetCursor(hand ? kCursorHand : kCursorArrow);
    return false;
}

}  // namespace pelm::synth::fx
