/*
 * Shows a fixed-width text buffer of columns x lines, and works either as a value control dragged
 * up and down or, after a double-click, as an in-place editor that types over characters. With no
 * editor open, Paint draws the text in a font; with one open, it draws each column from the glyph
 * strip (128 glyphs stacked, one per 7-bit code), taking the edited columns from the edit buffer,
 * plus a blinking caret. A press outside the editor's reach closes the editor and starts a drag
 * that reports values clamped to min..max. A double-click copies the text into the edit buffer and
 * opens a key sink, so the window's keys reach OnKeyDown and OnChar through GuiKey. Enter hands
 * the edit buffer to the listener; Escape or losing key focus closes the editor.
 */
#include "gui/GuiCharDisplay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "gui/GuiBitmap.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiWindow.h"
#include "gui/GuiWindowLayer.h"

namespace {

// The glyph strip's height divided by this count is the height of one glyph.
constexpr int32_t kGlyphCount = 128;
// The modifier bit that selects the fine step while dragging.
constexpr GuiModifiers kShift = 1;
// Keys of the in-place editor (virtual-key codes).
enum : int32_t { kBackspace = 8, kEnter = 13, kEscape = 27, kLeft = 37, kUp = 38, kRight = 39, kDown = 40,
                 kDelete = 46 };

}  // namespace

GuiCharDisplay::~GuiCharDisplay()
{
    // The call names this class's Destroy, which closes the editor and frees the text before
    // GuiControl::Destroy.
    if (m_bCreated)
        GuiCharDisplay::Destroy();
    // Safe to reach without a Create: CloseKeySink returns at once when no sink is open.
    CloseKeySink();
}

bool GuiCharDisplay::Create(const GuiCharDisplayParam* param, int32_t tag, int32_t index)
{
    // The glyph strip is required, because the glyph width, glyph height and text size all come
    // from it.
    if (!param || !param->glyphs)
        return false;
    m_param = *param;
    const int32_t glyphHeight = param->glyphs->m_iHeight / kGlyphCount;
    const int32_t height = param->height ? param->height : glyphHeight;
    SetMin(param->minimum, true);
    SetMax(param->maximum, true);
    SetFloatMin(param->floatMinimum);
    SetFloatMax(param->floatMaximum);
    m_iGlyphWidth = param->glyphs->m_iWidth;
    // For example, a glyph height of 20 gives a text size of 16.
    m_iTextSize = static_cast<int32_t>(static_cast<float>(glyphHeight) * 0.8f);
    // (columns + 1) x lines bytes; a record without a column or a line has no buffer to make.
    if (param->columns < 1 || param->lines < 1)
        return false;
    // Computed in 64 bits so a huge record fails the check instead of wrapping: 16 columns and 2
    // lines give 34 bytes.
    const int64_t bytes = (static_cast<int64_t>(param->columns) + 1) * param->lines;
    if (bytes > std::numeric_limits<int32_t>::max())
        return false;
    // The () fills the buffer with zeros, so every line ends in a zero, and nothrow makes a failed
    // allocation answer false instead of throwing.
    m_text.reset(new (std::nothrow) char[static_cast<size_t>(bytes)]());
    if (!m_text)
        return false;
    FinishCreate(GuiMakeRect(param->x, param->y, param->width, height), tag, index);
    return true;
}

void GuiCharDisplay::SetTextColor(uint32_t argb, bool markDirty)
{
    m_uTextColor = argb;
    if (markDirty)
        SetDirty(true);
}

// ---- text ----

void GuiCharDisplay::SetData(const void* text, bool markDirty)
{
    // Before a successful Create there is no buffer and the call does nothing.
    if (!m_text)
        return;
    const auto* source = static_cast<const char*>(text);
    int32_t n = 0;
    // A null source counts as empty, and only the first columns + 1 bytes are written: with 4
    // columns, "hello" becomes "hell" followed by a zero.
    for (; source && n < m_param.columns && source[n] != 0; ++n)
        m_text[n] = source[n];
    // Zeros up to the columns; the byte after the last column stays 0.
    for (; n <= m_param.columns; ++n)
        m_text[n] = 0;
    if (markDirty)
        SetDirty(true);
}

void GuiCharDisplay::SetValue(int32_t value, bool markDirty)
{
    m_iValue = value;
    // 16 bytes hold any int32 with its sign and terminating zero.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetData(text, markDirty);
}

void GuiCharDisplay::SetFloatValue(float value, bool markDirty)
{
    m_fValue = value;
    char text[64];
    // "%f" prints six decimals (1.5 gives "1.500000"); SetData then cuts the text at the column
    // count.
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    SetData(text, markDirty);
}

// ---- painting ----

int32_t GuiCharDisplay::GlyphHeight() const
{
    // 0 when there is no glyph strip.
    return m_param.glyphs ? m_param.glyphs->m_iHeight / kGlyphCount : 0;
}

void GuiCharDisplay::Paint(GuiDrawContext* dc)
{
    if (!dc || !m_bShown)
        return;
    const int32_t left = m_rect.left, top = m_rect.top;
    dc->ClearRect(&m_rect);
    if (m_param.background)
        dc->PutBitmap(left, top, m_rect.Width(), m_rect.Height(), m_param.background, m_param.backgroundX,
                      m_param.backgroundY);
    if (!m_text)
        return;
    // With no editor open, the text is drawn up to its first zero in a font at m_iTextSize, not
    // from the glyphs.
    if (!m_pEditBuffer) {
        dc->DrawTextAt(static_cast<float>(left), static_cast<float>(top), m_text.get(), "Consolas",
                       static_cast<float>(m_iTextSize), m_uTextColor);
        return;
    }
    const int32_t glyphHeight = GlyphHeight();
    for (int32_t i = 0, x = 0; i < m_param.columns; ++i, x += m_iGlyphWidth) {
        // Columns m_iEditStart..m_iEditEnd come from the edit buffer, offset by the start; drawing
        // stops at the first zero.
        const char c = i >= m_iEditStart && i <= m_iEditEnd ? m_pEditBuffer[i - m_iEditStart] : m_text[i];
        if (c == 0)
            break;
        const auto code = static_cast<unsigned char>(c);
        // Codes from 128 up have no glyph; their column is left empty but still takes its width.
        if (code < kGlyphCount)
            dc->PutBitmap(left + x, top, m_iGlyphWidth, glyphHeight, m_param.glyphs, 0, code * glyphHeight);
    }
    // The caret is glyph 0; a selection hides it and is not drawn.
    if (!m_bSelectionActive && m_iCaretVisible && m_iCaret <= m_iEditEnd)
        dc->PutBitmap(left + m_iCaret * m_iGlyphWidth, top, m_iGlyphWidth, glyphHeight, m_param.glyphs, 0, 0);
}

void GuiCharDisplay::Refresh(int32_t elapsedMs)
{
    // The caret blinks only while the editor is open (and its countdown runs only then).
    if (m_pEditBuffer) {
        // Worked in 64 bits so a large elapsed time cannot overflow. The caret toggles once per
        // expiry, however many periods passed: a countdown of 100 with 350 elapsed gives -250, the
        // remainder keeps that sign, and the addition gives kBlinkPeriodMs - 250 when the period
        // is longer than 250.
        int64_t countdown = static_cast<int64_t>(m_iBlinkCountdown) - elapsedMs;
        if (countdown < 0) {
            m_iCaretVisible ^= 1;
            SetDirty(true);
            countdown %= kBlinkPeriodMs;
            if (countdown < 0)
                countdown += kBlinkPeriodMs;
        }
        m_iBlinkCountdown = static_cast<int32_t>(std::min<int64_t>(countdown, std::numeric_limits<int32_t>::max()));
    }
    Update(false, true);
}

// ---- mouse ----

int32_t GuiCharDisplay::ColumnAt(int32_t x) const
{
    // Rounds to the nearest column edge: with glyphs 10 wide, x = 14 gives column 1 and x = 15
    // gives column 2; a zero width gives 0.
    return m_iGlyphWidth > 0 ? (x + m_iGlyphWidth / 2) / m_iGlyphWidth : 0;
}

bool GuiCharDisplay::OnLButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlMouseDown(this, x, y, flags))
        return true;
    // A caret resting one past the last column fails this test, so a press in that state closes
    // the editor and starts a drag.
    const bool keepsEditor = m_pEditBuffer && m_iCaret >= m_iEditStart && m_iCaret <= m_iEditEnd;
    // A press that keeps the editor open keeps its keyboard, so a caret
    // placed or a selection made with the mouse can be typed over.
    if (!keepsEditor)
        ReleaseKeyObject();
    BeginCapture();
    m_bOpenedByDoubleClick = false;
    m_iDragX = x;
    m_iDragY = y;
    // The drag starts from the current value, so the first move changes the value relative to it.
    m_iDragAccumulator = m_iLastReported = m_iValue;
    if (keepsEditor) {
        m_bSelectionActive = false;
        // Bounded to the columns and the one after them, which keeps the caret inside the buffer.
        m_iSelectionAnchor = m_iCaret = std::clamp(ColumnAt(x), m_iEditStart, m_iEditEnd + 1);
        SetDirty(true);
        GuiKey* key = GuiGetKey();
        GuiWindow* window = m_pLayer ? m_pLayer->GetWindow() : nullptr;
        // Focus is set again only while the sink is open and GuiKey does not already send its keys
        // here.
        if (m_bKeySink && key && window && key->GetListener() != static_cast<GuiKeyListener*>(this))
            key->SetFocus(this, window->GetHandle(), this);
        return true;
    }
    if (m_pEditBuffer) {
        CloseEditor();
        SetDirty(true);
    }
    // The press begins a value drag: the pressed bit alone, no value.
    BeginEdit();
    ReportValue(static_cast<int32_t>(kGuiValuePressed));
    return true;
}

// The flag stops the release that follows from moving the caret or the selection set here.
bool GuiCharDisplay::OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    BeginCapture();
    m_bOpenedByDoubleClick = true;
    // With the editor open, a double-click selects every edit column.
    if (m_pEditBuffer) {
        m_iSelectionStart = m_iEditStart;
        m_iSelectionEnd = m_iEditEnd;
        m_bSelectionActive = true;
        ShowCaret();
        return true;
    }
    // With no listener or no text, a double-click acts as a press and opens no editor.
    if (!m_pListener || !m_text)
        return OnLButtonDown(mouse, x, y, flags);
    if (m_pListener->OnControlDoubleClick(this, x, y, flags))
        return true;
    m_iEditStart = 0;
    // Every column, as far as the buffer reaches with its terminating zero.
    m_iEditEnd = std::min(m_param.columns, kEditBufferSize - 1) - 1;
    m_pEditBuffer.reset(new char[kEditBufferSize]());
    // The last byte stays 0 from the value-initialised buffer, so the copy is always terminated.
    std::strncpy(m_pEditBuffer.get(), m_text.get(), kEditBufferSize - 1);
    m_iSelectionStart = m_iEditStart;
    m_iSelectionEnd = m_iCaret = m_iEditEnd;
    m_bSelectionActive = false;
    m_iCaretVisible = 1;
    m_iBlinkCountdown = kBlinkPeriodMs;
    // When a sink is already open or none can be opened, the press path runs with the new editor
    // in place, and that path places the caret at the clicked column.
    if (!m_bKeySink && OpenKeySink()) {
        SetDirty(true);
        return true;
    }
    return OnLButtonDown(mouse, x, y, flags);
}

bool GuiCharDisplay::OnLButtonUp(GuiMouse*, int32_t x, int32_t, GuiModifiers)
{
    // After a single press, the release puts the caret at the release column, kept within the edit
    // columns; a drag selection leaves the caret where it was.
    if (m_pEditBuffer && !m_bOpenedByDoubleClick) {
        const int32_t column = std::max(ColumnAt(x), m_iEditStart);
        if (!m_bSelectionActive) {
            m_iCaret = std::min(column, m_iEditEnd);
            ShowCaret();
        }
        SetDirty(true);
    }
    if (!HoldsCapture())
        return false;
    EndCapture();
    return true;
}

bool GuiCharDisplay::OnMouseMove(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlMouseMove(this, x, y, flags))
        return true;
    if (!HoldsCapture())
        return false;
    // The selection spans from the anchor set by the press to the pointer's column: with anchor 2
    // and the pointer at column 5 it is 2..5, and moving the pointer to column 0 makes it 0..2.
    if (m_pEditBuffer) {
        m_bSelectionActive = true;
        const int32_t column = std::clamp(ColumnAt(x), m_iEditStart, m_iEditEnd);
        m_iSelectionStart = std::min(m_iSelectionAnchor, column);
        m_iSelectionEnd = std::max(m_iSelectionAnchor, column);
        SetDirty(true);
        return true;
    }
    // Upward moves raise the value: with step 1, moving up 3 pixels adds 3. The product is worked
    // in 64 bits, then saturated to int32.
    const int64_t step = (flags & kShift) ? m_param.fineStep : m_param.step;
    const int64_t accumulator = m_iDragAccumulator + static_cast<int64_t>(m_iDragY - y) * step;
    m_iDragAccumulator = static_cast<int32_t>(std::clamp<int64_t>(accumulator, std::numeric_limits<int32_t>::min(),
                                                                  std::numeric_limits<int32_t>::max()));
    // Only the reported value is clamped, not the accumulator. With min 0 and max 10, an
    // accumulator of 15 reports 10, and the pointer must move back past the overshoot before the
    // value drops. The max keeps the bounds ordered when max is below min.
    const int32_t value = std::clamp(m_iDragAccumulator, m_iMin, std::max(m_iMin, m_iMax));
    if (value != m_iLastReported) {
        m_iLastReported = value;
        ReportValue(value);
    }
    m_iDragX = x;
    m_iDragY = y;
    return true;
}

void GuiCharDisplay::OnCaptureLost(GuiMouse*)
{
    // Ends the edit that the press began with BeginEdit.
    EndEdit();
}

// ---- the in-place editor ----

bool GuiCharDisplay::OpenKeySink()
{
    GuiWindow* window = m_pLayer ? m_pLayer->GetWindow() : nullptr;
    // With no window or a zero handle, no sink opens and the call answers false.
    if (!window || window->GetHandle() == 0)
        return false;
    // The sink takes the window's keyboard from a text field of the window.
    if (GuiKeyFocus* focus = window->GetKeyFocus(); focus && focus->HasFocus())
        focus->OnKillFocusMessage();
    m_bKeySink = true;
    if (GuiKey* key = GuiGetKey()) {
        if (key->GetListener() == static_cast<GuiKeyListener*>(this))
            key->ReleaseFocus();
        key->SetFocus(this, window->GetHandle(), this);
    }
    return true;
}

void GuiCharDisplay::CloseKeySink()
{
    if (!m_bKeySink)
        return;
    m_bKeySink = false;
    if (GuiKey* key = GuiGetKey())
        key->ForgetSink(this);
}

void GuiCharDisplay::CloseEditor()
{
    CloseKeySink();
    // The edited text is dropped, not written back to m_text; only Enter passes it on, to the
    // listener.
    m_pEditBuffer.reset();
    m_bSelectionActive = false;
    SetDirty(true);
}

void GuiCharDisplay::ShowCaret()
{
    m_iCaretVisible = 1;
    m_iBlinkCountdown = kBlinkPeriodMs;
    SetDirty(true);
}

void GuiCharDisplay::MoveCaret(int32_t column)
{
    m_iCaret = column;
    ShowCaret();
}

void GuiCharDisplay::CaretRight()
{
    // With a selection, the caret moves to one past the selection's end, not one past the caret.
    int32_t from = m_iCaret;
    if (m_bSelectionActive) {
        from = m_iSelectionEnd;
        m_bSelectionActive = false;
        SetDirty(true);
    }
    // The caret may rest on m_iEditEnd + 1, one past the last column, where OnChar types nothing.
    const int32_t next = std::min(from + 1, m_iEditEnd + 1);
    if (next != m_iCaret)
        MoveCaret(std::max(next, m_iEditStart));
}

void GuiCharDisplay::DeleteAt(int32_t index)
{
    const auto length = static_cast<int32_t>(std::strlen(m_pEditBuffer.get()));
    if (index < 0 || index >= length)
        return;  // on the terminating zero (or past it) nothing goes
    // The move carries the terminating zero along: deleting index 1 of "abcd" moves "cd" and the
    // zero down and leaves "acd".
    std::memmove(&m_pEditBuffer[index], &m_pEditBuffer[index + 1], static_cast<size_t>(length - index));
}

void GuiCharDisplay::DeleteSelection()
{
    const auto length = static_cast<int32_t>(std::strlen(m_pEditBuffer.get()));
    // Selection columns become buffer indexes, with the end clipped to the text: in "abcdef",
    // selecting 1..3 leaves "aef". A selection entirely past the text removes nothing, but the
    // caret still goes to its start.
    const int32_t first = std::max(m_iSelectionStart - m_iEditStart, 0);
    const int32_t last = std::min(m_iSelectionEnd - m_iEditStart, length - 1);
    if (first <= last)
        std::memmove(&m_pEditBuffer[first], &m_pEditBuffer[last + 1], static_cast<size_t>(length - last));
    m_iCaret = m_iSelectionStart;
    m_bSelectionActive = false;
    SetDirty(true);
}

void GuiCharDisplay::ReleaseKeyObject()
{
    if (GuiKey* key = GuiGetKey())
        key->ReleaseFocus();
}

// Answers false for every key, including the ones it handles.
bool GuiCharDisplay::OnKeyDown(GuiKey*, int32_t code, int32_t)
{
    if (!m_pEditBuffer)
        return false;
    switch (code) {
    case kBackspace:
        if (m_bSelectionActive) {
            DeleteSelection();
        } else if (m_iCaret > m_iEditStart) {
            m_iCaret -= 1;
            DeleteAt(m_iCaret - m_iEditStart);
        }
        SetDirty(true);
        break;
    case kEnter:
        // The owner decides what the text becomes; the editor stays open.
        if (m_pListener)
            m_pListener->OnControlDataChanged(this, m_pEditBuffer.get());
        // Enter lets go of the keyboard but keeps the edit buffer and the sink flag.
        ReleaseKeyObject();
        break;
    case kEscape: CloseEditor(); break;
    case kLeft: {
        int32_t target = m_iCaret - 1;
        if (m_bSelectionActive) {
            target = m_iSelectionStart;
            m_bSelectionActive = false;
            SetDirty(true);
        }
        target = std::max(target, m_iEditStart);
        if (target != m_iCaret)
            MoveCaret(std::min(target, m_iEditEnd + 1));
        break;
    }
    // Up moves the caret to the first edit column and Down moves it to just after the text.
    case kUp:
        m_bSelectionActive = false;
        MoveCaret(m_iEditStart);
        break;
    case kRight: CaretRight(); break;
    case kDown:
        m_bSelectionActive = false;
        MoveCaret(m_iEditStart + static_cast<int32_t>(std::strlen(m_pEditBuffer.get())));
        break;
    case kDelete:
        if (m_bSelectionActive)
            DeleteSelection();
        else
            DeleteAt(m_iCaret - m_iEditStart);
        SetDirty(true);
        break;
    default: break;
    }
    return false;
}

bool GuiCharDisplay::OnChar(GuiKey*, int32_t character, int32_t)
{
    // Every character is taken, whether or not it changes anything.
    if (!m_pEditBuffer)
        return true;
    // Typed over a selection, a character only removes the selection.
    if (m_bSelectionActive) {
        DeleteSelection();
        return true;
    }
    // Overwrite, never insert; there is no column to type into past the last one.
    if (m_iCaret < m_iEditStart || m_iCaret > m_iEditEnd)
        return true;
    const int32_t index = m_iCaret - m_iEditStart;
    // A character typed past the end of a shorter text joins it across blanks.
    for (auto length = static_cast<int32_t>(std::strlen(m_pEditBuffer.get())); length < index; ++length)
        m_pEditBuffer[length] = ' ';
    // Masked to 7 bits, so every typed code has a glyph in the strip.
    m_pEditBuffer[index] = static_cast<char>(character & 0x7F);
    CaretRight();
    SetDirty(true);
    return true;
}

void GuiCharDisplay::OnKeyFocusLost(GuiKey*)
{
    if (m_pEditBuffer)
        CloseEditor();
}

// ---- key sink: what the window hands the LCD while it holds the keyboard ----

int32_t GuiCharDisplay::SendKeyFocusEnd()
{
    if (GuiKey* key = GuiGetKey())
        key->Release();
    return 0;
}

int32_t GuiCharDisplay::SendKeyDown(int32_t code, int32_t extra)
{
    if (GuiKey* key = GuiGetKey())
        key->KeyDown(code, extra);
    return 0;
}

int32_t GuiCharDisplay::SendKeyUp(int32_t code, int32_t extra)
{
    if (GuiKey* key = GuiGetKey())
        key->KeyUp(code, extra);
    return 0;
}

int32_t GuiCharDisplay::SendChar(int32_t character, int32_t extra)
{
    // Only codes 32..127 go on as characters; Backspace, Enter and Escape reach the editor through
    // SendKeyDown alone.
    if (character >= 32 && character <= 127)
        if (GuiKey* key = GuiGetKey())
            key->Char(character, extra);
    return 0;
}

// ---- lifecycle ----

void GuiCharDisplay::DetachLayer()
{
    // The sink closes while the control still belongs to its layer.
    CloseKeySink();
    GuiControl::DetachLayer();
}

void GuiCharDisplay::Destroy()
{
    CloseKeySink();
    if (m_pEditBuffer)
        CloseEditor();
    // After this, SetData does nothing and Paint draws only the background.
    m_text.reset();
    GuiControl::Destroy();
}
