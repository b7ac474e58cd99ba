/*
 * Implements a text field with three creation kinds that share one class. In the plain kind,
 * vertical drags and some keys change an integer value in steps; the colored and proportional
 * kinds enter an entry mode with float drag factors and key focus. While editing, typed
 * characters, mouse presses, drags and drawing go to the owned edit engine, whose enter, escape,
 * copy, cut and paste handlers are defined here. Entering reports the typed text through
 * OnControlDataChanged, while the shown text changes only through SetData. Outside editing, Paint
 * draws the shown text through an offscreen surface kept at the control's size.
 */
#include "gui/GuiTextField.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gui/GuiBitmap.h"
#include "gui/GuiClipboard.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiKey.h"
#include "gui/GuiMouse.h"
#include "gui/GuiSystem.h"
#include "gui/GuiWindowLayer.h"

namespace {

// Modifier bits tested in mouse and key handlers, and cursor codes passed to SetCursor.
constexpr int32_t kShift = 1;
constexpr int32_t kCtrl = 2;
constexpr int32_t kCursorArrow = 0;
constexpr int32_t kCursorText = 4;
// Room the engine reserves, and the most clipboard text a paste takes.
constexpr int32_t kEngineCapacity = 1024;
constexpr uint32_t kPasteLimit = 2048;

}  // namespace

// The engine receives this field and kEngineCapacity at construction, so it exists before Create
// and survives Destroy.
GuiTextField::GuiTextField()
    : m_engine(std::make_unique<GuiEditTextEngine>(this, kEngineCapacity))
{
}

GuiTextField::~GuiTextField()
{
    if (m_bCreated)
        GuiTextField::Destroy();
}

int32_t GuiTextField::DrawTextAlignment(int32_t alignment)
{
    // DrawText centres with 0 and right-aligns with 2; anything else is left.
    switch (alignment) {
    // Engine alignment 1 maps to 0 (centre) and 2 to 2 (right); 0 or any other value maps to 1,
    // which is drawn left.
    case 1: return 0;
    case 2: return 2;
    default: return 1;
    }
}

// ---- creation ----

bool GuiTextField::CreateKind(const GuiTextFieldParam* param, int32_t tag, int32_t index, Kind kind)
{
    // Each failed check throws its message into the catch below, which traces it and answers
    // false; the trace sink discards it.
    try {
        if (!param)
            throw "pParam is invalid.";
        if (!param->glyphs)
            throw "m_pBmpChar is invalid.";
        if (param->columns < 1)
            throw "m_iColumns is smaller than 0.";
        if (param->lines < 1)
            throw "m_iLines is smaller than 0.";
    } catch (const char* message) {
        GuiTrace("GuiTextField::Create() - %s", message);
        return false;
    }
    // Only the proportional kind with the flag set and a font given uses the font's widths.
    const bool withFont = kind == Kind::Proportional && param->proportional != 0 && param->font;
    m_pBmpChar = param->glyphs;
    m_pBackground = param->background;
    m_iBackgroundX = param->backgroundX;
    m_iBackgroundY = param->backgroundY;
    m_iLines = param->lines;
    m_iColumns = param->columns;
    m_iDragStep = param->dragStep;
    m_iGlyphWidth = param->glyphWidth != 0 ? param->glyphWidth : m_pBmpChar->m_iWidth;
    // A zero glyph height defaults to one 128th of the glyph bitmap's height.
    m_iGlyphHeight = param->glyphHeight != 0 ? param->glyphHeight : m_pBmpChar->m_iHeight / 128;
    m_uSelectionColor = GuiEditTextEngine::kDefaultSelectionColor;
    m_uCaretColor = GuiEditTextEngine::kDefaultCaretColor;
    m_uBackColor = param->backColor;
    m_bProportional = false;
    m_pFont = nullptr;
    // Colored and proportional kinds enter entry mode: focusable, with their own colours and drag
    // factors.
    m_bEntryMode = kind != Kind::Plain;
    if (m_bEntryMode) {
        m_uSelectionColor = param->selectionColor;
        m_uCaretColor = param->caretColor;
        m_fCoarseDragFactor = param->coarseDragFactor;
        m_fFineDragFactor = param->fineDragFactor;
        SetHighlightWidth(3);
        m_bFocusable = true;
    }
    int32_t width = param->width;
    if (kind == Kind::Proportional) {
        m_bProportional = param->proportional != 0;
        m_pFont = param->font;
        m_uTextColor = param->textColor;
        if (withFont) {
            // This writes into the caller's font object, which then shares the glyph bitmap.
            m_pFont->glyphs = m_pBmpChar;
            // The glyph width becomes the font's width for 'W'.
            m_iGlyphWidth = m_pFont->widths[static_cast<unsigned char>('W')];
        }
        // The proportional line pitch is four fifths of the glyph height.
        m_iGlyphHeight = static_cast<int32_t>(static_cast<float>(m_iGlyphHeight) * 0.8f);
        // After the 0.8 pitch (20 becomes 16, truncated), a missing width with 10 columns and a
        // glyph width of 8 gives 79 with the font and 81 without.
        if (width == 0)
            width = withFont ? m_iGlyphWidth * m_iColumns - 1 : m_iColumns * m_iGlyphWidth + 1;
    } else if (width == 0) {
        // Plain fields are exactly columns times glyph width; colored fields are one pixel wider.
        width = m_iColumns * m_iGlyphWidth + (kind == Kind::Colored ? 1 : 0);
    }
    // The default height uses the glyph height after any reduction above.
    const int32_t height = param->height != 0 ? param->height : m_iLines * m_iGlyphHeight;

    m_text.clear();
    m_bEditing = false;
    m_bPressed = false;
    SetMin(param->minimum, true);
    SetMax(param->maximum, true);
    // Every kind stops at its column count while the limit flag is set.
    m_engine->SetLimit(m_iColumns);
    if (kind == Kind::Proportional) {
        m_engine->SetProportional(m_bProportional, m_pFont);
        m_engine->SetTextColor(m_uTextColor);
        m_engine->SetGlyphFont(m_pBmpChar, m_uSelectionColor, m_uCaretColor, m_iGlyphWidth, m_iGlyphHeight,
                               m_iColumns);
    }
    m_engine->SetFont(width, height, m_uSelectionColor, m_uCaretColor, "Consolas", m_iGlyphHeight);
    FinishCreate(GuiMakeRect(param->x, param->y, width, height), tag, index);
    SetHighlightWidth(m_iHaloWidth);
    return true;
}

bool GuiTextField::Create(const GuiTextFieldParam* param, int32_t tag, int32_t index)
{
    return CreateKind(param, tag, index, Kind::Plain);
}

bool GuiTextField::CreateColored(const GuiTextFieldParam* param, int32_t tag, int32_t index)
{
    return CreateKind(param, tag, index, Kind::Colored);
}

bool GuiTextField::CreateProportional(const GuiTextFieldParam* param, int32_t tag, int32_t index)
{
    return CreateKind(param, tag, index, Kind::Proportional);
}

void GuiTextField::Destroy()
{
    if (m_bEditing)
        StopEditing();
    // The focus is released only when this field is the key listener.
    if (GuiKey* key = GuiGetKey(); key && key->GetListener() == static_cast<GuiKeyListener*>(this))
        key->ReleaseFocus();
    m_bCreated = false;
    GuiControl::Destroy();
}

// ---- text and editing ----

void GuiTextField::SetData(const void* text, bool redraw)
{
    const char* chars = static_cast<const char*>(text);
    // Null clears the text; while editing, the engine's text is replaced as well, dropping what
    // was typed.
    m_text = chars ? chars : "";
    if (m_bEditing)
        m_engine->SetText(m_text.c_str());
    if (redraw)
        SetDirty(true);
}

const void* GuiTextField::GetData() const
{
    // The pointer stays valid only until the chosen text next changes.
    return m_bEditing ? m_engine->GetText().c_str() : m_text.c_str();
}

bool GuiTextField::BeginEdit(const char* text)
{
    // The focus is taken even when an edit is already running, in which case the answer is false.
    if (!HasKeyFocus())
        SetKeyFocus(1);
    if (m_bEditing)
        return false;
    m_bEditing = true;
    // A null text starts the edit from the shown text.
    m_engine->SetText(text ? text : m_text.c_str());
    SetDirty(true);
    return true;
}

void GuiTextField::StopEditing()
{
    // Not editing first, so the focus loss that the release brings reports nothing.
    m_bEditing = false;
    // Ends any engine drag before the focus goes.
    m_engine->MouseUp();
    ReleaseKeyFocus();
    SetDirty(true);
}

void GuiTextField::EndEdit()
{
    if (m_bEditing)
        StopEditing();
}

void GuiTextField::DoKeyFocusLost()
{
    if (!m_bEditing)
        return;
    // The typed text is copied before the edit state changes, so the report does not depend on
    // what StopEditing does to the engine.
    const std::string typed = m_engine->GetText();
    m_bEditing = false;
    // The discard flag suppresses the report on focus loss; OnEnter reports regardless.
    if (!m_bDiscardOnFocusLoss && m_pListener)
        m_pListener->OnControlDataChanged(this, typed.c_str());
    StopEditing();
    if (GuiMouse* mouse = GuiGetMouse())
        mouse->SetCursor(kCursorArrow);
}

void GuiTextField::OnEnter(GuiEditTextEngine*, GuiModifiers)
{
    const std::string typed = m_engine->GetText();
    m_bEditing = false;
    if (m_pListener)
        m_pListener->OnControlDataChanged(this, typed.c_str());
    StopEditing();
}

void GuiTextField::OnEscape(GuiEditTextEngine*, GuiModifiers)
{
    // Escape drops the typed text without any report.
    StopEditing();
}

bool GuiTextField::PutOnClipboard(const std::string& text)
{
    GuiClipboard clipboard;
    if (!clipboard.Open(m_pLayer ? static_cast<const void*>(m_pLayer->GetWindow()) : nullptr))
        return false;
    // The clipboard is emptied first, SetText runs only if that succeeds, and the clipboard is
    // closed either way.
    const bool ok = clipboard.Empty() && clipboard.SetText(text);
    clipboard.Close();
    return ok;
}

void GuiTextField::OnCopy(GuiEditTextEngine*, const std::string& selected)
{
    // Nothing selected leaves the clipboard as it is.
    if (!selected.empty())
        PutOnClipboard(selected);
}

// The deletion is key 127 handed to the engine, the same code that DoKeyDown passes on rather than
// treating as typed.
void GuiTextField::OnCut(GuiEditTextEngine*, const std::string& selected)
{
    // The selection leaves the text only once it is safely on the clipboard.
    if (!selected.empty() && PutOnClipboard(selected))
        m_engine->HandleKey(127, 0);
}

void GuiTextField::OnPaste(GuiEditTextEngine*, GuiModifiers)
{
    // Zeroed and one byte longer than the most that is read, so a terminator always follows the
    // text.
    char buffer[kPasteLimit + 1] = {};
    GuiClipboard clipboard;
    if (!clipboard.Open(m_pLayer ? static_cast<const void*>(m_pLayer->GetWindow()) : nullptr))
        return;
    const bool read = clipboard.GetText(buffer, kPasteLimit);
    clipboard.Close();
    if (!read)
        return;
    // One line of plain characters: the text ends at its end or at the first
    // control character; any byte of 128 or more refuses the whole paste.
    size_t length = 0;
    while (length < kPasteLimit && buffer[length] != '\0') {
        const auto byte = static_cast<unsigned char>(buffer[length]);
        if (byte >= 128)
            return;
        if (byte < 32)
            break;
        ++length;
    }
    // Bytes after the first control character are still scanned: a byte of 128 or more there still
    // refuses the paste, while "12", a tab and "abc" paste just "12".
    for (size_t i = length; i < kPasteLimit && buffer[i] != '\0'; ++i)
        if (static_cast<unsigned char>(buffer[i]) >= 128)
            return;
    std::string text(buffer, length);
    // With the limit flag on, 12 characters under a limit of 8 become the first 8.
    if (m_engine->GetLimitFlag() && static_cast<int32_t>(text.size()) > m_engine->GetLimit())
        text.resize(static_cast<size_t>(std::max(m_engine->GetLimit(), 0)));
    // The pasted text replaces what is being typed; the shown text stays the
    // owner's until the edit is entered.
    m_engine->SetText(text.c_str());
    SetDirty(true);
}

// ---- mouse ----

void GuiTextField::TakeOrDropKeyFocus()
{
    if (m_bFocusable)
        SetKeyFocus(0);
    else
        ReleaseKeyFocusOf(nullptr);
}

bool GuiTextField::EditingPress(int32_t x)
{
    // While editing, a press places the caret through the engine and captures the mouse so that
    // moves go to MouseDrag.
    BeginCapture();
    m_engine->MouseDown(x);
    return true;
}

bool GuiTextField::OnLButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_bEditing)
        return EditingPress(x);
    if (m_bEntryMode) {
        if (m_pListener && m_pListener->OnControlMouseDown(this, x, y, flags))
            return true;
        // The time, start point and float accumulator set up the drag that OnMouseMove measures;
        // the accumulator lets fractional factors add up across moves.
        m_uLastDragTime = timeGetTime();
        m_iLastReported = m_iValue;
        m_fDragAccumulator = static_cast<float>(m_iValue);
        m_dragPoint = GuiPoint{x, y};
        BeginCapture();
        TakeOrDropKeyFocus();
        return true;
    }
    // Plain mode marks the press and settles the focus before the listener sees it.
    m_bPressed = true;
    TakeOrDropKeyFocus();
    if (m_pListener && m_pListener->OnControlMouseDown(this, x, y, flags))
        return true;
    int32_t defaultValue = 0;
    // Ctrl with a default value supplied by the listener resets the value before the drag starts.
    if ((flags & kCtrl) && m_pListener && m_pListener->GetControlDefaultValue(this, &defaultValue))
        SetValue(defaultValue, true);
    m_dragPoint = GuiPoint{x, y};
    // The drag state starts from the current value, including any default just set.
    m_iDragAccumulator = m_iLastReported = m_iValue;
    GuiControl::BeginEdit();
    BeginCapture();
    return true;
}

bool GuiTextField::OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_bEditing) {
        // Selects everything and puts the caret on the last character index.
        m_engine->SetSelection(0, m_engine->GetLength());
        m_engine->SetCaret(m_engine->GetLength() - 1);
        return true;
    }
    if (!m_bEntryMode) {
        // Plain fields only notify; the answer is ignored and the click is always handled.
        if (m_pListener)
            m_pListener->OnControlDoubleClick(this, x, y, flags);
        return true;
    }
    if (m_pListener && m_pListener->OnControlDoubleClick(this, x, y, flags))
        return true;
    // Without double-click editing, the second click acts as a press.
    if (!m_bDoubleClickEdits)
        return OnLButtonDown(mouse, x, y, flags);
    if (!HasKeyFocus())
        SetKeyFocus(1);
    // The edit starts from the shown text, and all of it is selected.
    if (!m_bEditing)
        BeginEdit(m_text.c_str());
    m_engine->SetSelection(0, m_engine->GetLength());
    return true;
}

bool GuiTextField::OnLButtonUp(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_bEditing) {
        // Editing shows the text cursor, and the capture loss finishes the engine drag.
        if (GuiMouse* mouse = GuiGetMouse())
            mouse->SetCursor(kCursorText);
        EndCapture();
        return true;
    }
    m_bPressed = false;
    // The listener's answer is ignored.
    if (m_pListener)
        m_pListener->OnControlMouseUp(this, x, y, flags);
    EndCapture();
    return true;
}

bool GuiTextField::OnRButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    // Unhandled without a listener.
    return m_pListener && m_pListener->OnControlRightButtonDown(this, x, y, flags);
}

bool GuiTextField::OnMouseMove(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (!HoldsCapture())
        return false;
    if (m_bEditing) {
        m_engine->MouseDrag(x);
        return true;
    }
    if (m_pListener && m_pListener->OnControlMouseMove(this, x, y, flags))
        return true;
    // dy is positive for upward motion, which raises the value.
    const int32_t dy = m_dragPoint.y - y;
    m_dragPoint = GuiPoint{x, y};
    if (dy == 0)
        return true;
    int32_t value = 0;
    if (m_bEntryMode) {
        const float speed = GetDragSpeedFactor();
        const float step = (flags & kShift) ? m_fFineDragFactor : m_fCoarseDragFactor * speed;
        // With coarse factor 0.5 and speed factor 1, 3 pixels up add 1.5; the sum is truncated
        // toward zero. Neither accumulator is clamped, so a drag past the range must come back
        // before the value moves again.
        m_fDragAccumulator += static_cast<float>(dy) * step;
        value = std::clamp(static_cast<int32_t>(m_fDragAccumulator), GetMin(), GetMax());
    } else {
        const int32_t step = (flags & kShift) ? 1 : m_iDragStep;
        // Without Shift the first move lands on the step grid in the
        // direction of the motion, later ones move by whole steps.
        if (!(flags & kShift) && m_iDragStep != 0) {
            // With step 10 and accumulator 23, one pixel up snaps to 20 and adds 10, giving 30;
            // one pixel down snaps to 30 and subtracts 10, giving 20.
            const int32_t offGrid = m_iDragAccumulator % m_iDragStep;
            if (offGrid != 0) {
                m_iDragAccumulator -= offGrid;
                if (dy < 0)
                    m_iDragAccumulator += m_iDragStep;
            }
        }
        // Shift moves by 1 per pixel, otherwise by the step per pixel: 3 pixels up with step 10
        // add 30.
        m_iDragAccumulator += dy * step;
        value = std::clamp(m_iDragAccumulator, GetMin(), GetMax());
    }
    // Only a change from the last reported value is reported.
    if (value != m_iLastReported) {
        m_iLastReported = value;
        ReportValue(value);
    }
    return true;
}

void GuiTextField::OnCaptureLost(GuiMouse*)
{
    m_bPressed = false;
    if (!m_bEntryMode) {
        // Plain fields end the gesture and tell the listener only when one was running; entry mode
        // tells it every time.
        const bool wasRunning = IsGestureRunning();
        GuiControl::EndEdit();
        if (wasRunning && m_pListener)
            m_pListener->OnControlCaptureLost(this);
    } else if (m_pListener) {
        m_pListener->OnControlCaptureLost(this);
    }
    if (m_bEditing)
        m_engine->MouseUp();
}

// ---- keys ----

bool GuiTextField::DoKeyDown(int32_t key, int32_t, GuiModifiers flags)
{
    if (m_bEditing) {
        // Keys are swallowed while a mouse drag holds the capture.
        if (HoldsCapture())
            return true;
        // Typed characters arrive through DoChar.
        if (key >= 32 && key != 127 && flags != kCtrl)
            return true;
        // Keys below 32, key 127, and any key with exactly Ctrl reach the engine; other keys of 32
        // or more, including those with Ctrl and Shift, were swallowed above.
        m_engine->HandleKey(key, flags);
        return true;
    }
    int32_t value = 0;
    // Keys 28 and 31 step down and 29 and 30 step up by the drag step; the result is clamped and
    // reported only when the value changes, and other keys are left unhandled.
    switch (key) {
    case 28:
    case 31: value = m_iValue - m_iDragStep; break;
    case 29:
    case 30: value = m_iValue + m_iDragStep; break;
    default: return false;
    }
    value = std::clamp(value, GetMin(), GetMax());
    if (value != m_iValue)
        ReportValue(value);
    return true;
}

bool GuiTextField::DoChar(int32_t character)
{
    if (!m_bEditing)
        return false;
    // Characters reach the engine only while editing.
    m_engine->InsertChar(character);
    return true;
}

// ---- owner settings ----

void GuiTextField::SetFontName(const std::string& family)
{
    // The family is used only when drawing the text outside editing; the engine is not told.
    m_fontFamily = family;
    SetDirty(true);
}

void GuiTextField::SetFontSize(int32_t size)
{
    m_iFontSize = size;
    m_engine->SetFontSize(size);
    SetDirty(true);
}

void GuiTextField::SetLineHeight(int32_t height)
{
    // This is the size that TextSize falls back to; the engine's metrics are untouched.
    m_iGlyphHeight = height;
    SetDirty(true);
}

void GuiTextField::SetTextColor(uint32_t argb)
{
    m_uTextColor = argb;
    m_engine->SetTextColor(argb);
    SetDirty(true);
}

void GuiTextField::SetCaretColor(uint32_t argb)
{
    m_uCaretColor = argb;
    m_engine->SetCaretColor(argb);
    SetDirty(true);
}

// ---- drawing ----

int32_t GuiTextField::TextSize() const
{
    // A font size of 0 falls back to the glyph height, and the result never exceeds the control's
    // height: glyph height 16 in a 12-pixel control gives 12.
    const int32_t size = m_iFontSize != 0 ? m_iFontSize : m_iGlyphHeight;
    return std::min(m_rect.Height(), size);
}

void GuiTextField::PaintBackground(GuiDrawContext* dc)
{
    const int32_t halo = m_iHaloWidth;
    const GuiRect area = GuiInflateRect(m_rect, halo, halo);
    dc->ClearRect(&area);
    if (m_pBackground) {
        // The halo-wide area is filled from the bitmap shifted by the halo, so the bitmap lines up
        // with the control's rectangle; a zero back colour fills nothing.
        dc->PutBitmap(&area, m_pBackground, m_iBackgroundX - halo, m_iBackgroundY - halo);
    } else if (m_uBackColor != 0) {
        dc->SetFillColor(m_uBackColor);
        dc->FillRect(&area);
    }
}

void GuiTextField::Paint(GuiDrawContext* dc)
{
    if (!m_bShown || !dc)
        return;
    PaintBackground(dc);
    const int32_t width = m_rect.Width(), height = m_rect.Height();
    if (m_bEditing) {
        m_engine->Draw(dc, m_rect.left, m_rect.top, width, height);
    } else if (!m_text.empty() && width > 0 && height > 0) {
        GuiBitmap* bitmap = m_pSurface ? m_pSurface->GetBitmap() : nullptr;
        // The surface is rebuilt when missing or when the control's size has changed; otherwise it
        // is cleared and reused.
        if (!bitmap || bitmap->m_iWidth != width || bitmap->m_iHeight != height)
            m_pSurface = std::make_unique<GuiOffscreenContext>(width, height);
        else
            m_pSurface->ClearRect(0, 0, width, height);
        uint32_t argb = m_uTextColor;
        if (!m_bEnabled) {
            // Disabled text scales the alpha: 0xFF at opacity 0.5 gives 127.
            const auto alpha = static_cast<uint32_t>(static_cast<float>(argb >> 24) * m_fDisabledOpacity);
            argb = (std::min(alpha, 255u) << 24) | (argb & 0x00FFFFFFu);
        }
        // The shown text uses the engine's alignment even outside editing.
        m_pSurface->DrawText(0, m_iTextYOffset, width, height, m_text, m_fontFamily, static_cast<float>(TextSize()),
                             argb, DrawTextAlignment(m_engine->GetAlignment()));
        dc->PutBitmap(&m_rect, m_pSurface->GetBitmap(), 0, 0);
    }
    if (HasKeyFocus())
        PaintHighlight(dc);
}

void GuiTextField::Erase(GuiDrawContext* dc)
{
    if (!dc)
        return;
    // Clears the control rectangle; PaintBackground then clears and fills the halo-wide area.
    dc->ClearRect(&m_rect);
    PaintBackground(dc);
}

void GuiTextField::Refresh(int32_t elapsedMs)
{
    // The engine ticks only while editing.
    if (m_bEditing)
        m_engine->Tick();
    GuiControl::Refresh(elapsedMs);
}
