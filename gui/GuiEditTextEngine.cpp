/*
 * Keeps the text, caret and selection of a single-line field, edits them from typed characters,
 * the key table and mouse drags, and paints them into an offscreen surface on each Draw. Edits
 * change state and then report through ApplySelection, MoveCaret, Redraw and direct listener
 * calls, so the listener sees text, caret and selection news in the order each edit makes them.
 * Draw measures the font's per-character pitch on first use or after a size change. PositionOf and
 * the selection and caret rectangles all depend on that pitch, so a click before the first Draw
 * lands at position 0. Tick drives the caret blink from the system clock.
 */
#include "gui/GuiEditTextEngine.h"

#include <algorithm>

#include "gui/GuiDrawContext.h"
#include "gui/GuiSystem.h"

namespace {

// Shift bit of the modifier flags, tested with a mask.
constexpr int32_t kShift = 1;
// Compared with the whole flags value, so the letter shortcuts fire only while Ctrl is the sole
// modifier; Ctrl+Shift+A does nothing.
constexpr int32_t kCtrlOnly = 2;
// The refresh period a first tick stands for.
constexpr uint32_t kFirstTickMs = 20;
// DrawText's code for left-aligned text.
constexpr int32_t kDrawTextLeft = 1;

// A cleared surface of width x height, kept from the last draw when it has that size.
GuiOffscreenContext* ClearedSurface(std::unique_ptr<GuiOffscreenContext>& surface, int32_t width, int32_t height)
{
    GuiBitmap* bitmap = surface ? surface->GetBitmap() : nullptr;
    // A missing surface, or one whose bitmap has another size, is replaced by a new one; a surface
    // of the right size is only wiped, so a box of steady size reuses one surface across draws.
    if (!bitmap || bitmap->m_iWidth != width || bitmap->m_iHeight != height)
        surface = std::make_unique<GuiOffscreenContext>(width, height);
    else
        surface->ClearRect(0, 0, width, height);
    // A surface that failed to allocate gives null, and each caller then skips its drawing.
    return surface->IsValid() ? surface.get() : nullptr;
}

}  // namespace

GuiEditTextEngine::GuiEditTextEngine(GuiEditTextEngineListener* listener, int32_t capacity)
    : m_pListener(listener)
{
    // A negative capacity reserves nothing instead of turning into a huge size_t.
    m_text.reserve(static_cast<size_t>(std::max(capacity, 0)));
}

GuiEditTextEngine::~GuiEditTextEngine() = default;

void GuiEditTextEngine::Redraw()
{
    if (m_pListener)
        m_pListener->OnNeedsRedraw(this);
}

void GuiEditTextEngine::ApplySelection(int32_t start, int32_t end)
{
    // A report goes out only when the bounds change and the selection was or becomes non-empty;
    // 3..3 to 4..4 stays silent, while 3..5 to 3..3 reports.
    const bool wasVisible = m_iSelEnd > m_iSelStart;
    const bool changed = start != m_iSelStart || end != m_iSelEnd;
    m_iSelStart = start;
    m_iSelEnd = end;
    // Moving an empty selection along with the caret is no visible change.
    if (changed && (wasVisible || end > start) && m_pListener) {
        m_pListener->OnSelectionChanged(this, start, end);
        m_pListener->OnNeedsRedraw(this);
    }
}

void GuiEditTextEngine::MoveCaret(int32_t p)
{
    // Reports and redraws even when p equals the current caret.
    m_iCaret = p;
    if (m_pListener)
        m_pListener->OnCaretMoved(this, p);
    Redraw();
}

std::string GuiEditTextEngine::GetSelectedText() const
{
    if (!HasSelection())
        return std::string();
    // Substring from start, of end - start characters; a selection 1..4 of "hello" gives "ell".
    return m_text.substr(static_cast<size_t>(m_iSelStart), static_cast<size_t>(m_iSelEnd - m_iSelStart));
}

void GuiEditTextEngine::DeleteSelection()
{
    const int32_t start = m_iSelStart;
    // Needs a non-empty selection; "hello" with 1..3 selected becomes "hlo" with the caret at 1.
    m_text.erase(static_cast<size_t>(start), static_cast<size_t>(m_iSelEnd - start));
    m_iCaret = start;
    Redraw();
    if (m_pListener)
        m_pListener->OnTextChanged(this);
    Redraw();
    // Collapsing the selection at the deleted range's start reports it, since the selection was
    // visible.
    ApplySelection(start, start);
    Redraw();
}

void GuiEditTextEngine::InsertChar(int32_t c)
{
    // Only printable single-byte characters become text.
    if (c < 32 || c > 126)
        return;
    // An accepted set, when given, drops any character outside it before the selection is touched.
    if (!m_accepted.empty() && m_accepted.find(static_cast<char>(c)) == std::string::npos)
        return;
    // The selection goes before the limit check, so typing over a selection at the limit still
    // removes it.
    if (HasSelection())
        DeleteSelection();
    // The limit is checked after that deletion: with limit 5, length 5 and two characters
    // selected, the text drops to 3 and the character is inserted.
    if (m_bLimit && GetLength() >= m_iLimit)
        return;
    m_text.insert(static_cast<size_t>(m_iCaret), 1, static_cast<char>(c));
    ++m_iCaret;
    // Collapses the selection onto the new caret; moving an empty selection makes no selection
    // report.
    ApplySelection(m_iCaret, m_iCaret);
    if (m_pListener)
        m_pListener->OnTextChanged(this);
    Redraw();
}

void GuiEditTextEngine::KeyLeftRight(bool right, bool shift)
{
    const int32_t length = GetLength();
    if (!HasSelection()) {
        // At either end the key does nothing, even with Shift.
        if (right ? m_iCaret >= length : m_iCaret <= 0)
            return;
        m_iCaret += right ? 1 : -1;
        if (shift)
            ApplySelection(right ? m_iCaret - 1 : m_iCaret, right ? m_iCaret : m_iCaret + 1);
        else
            ApplySelection(m_iCaret, m_iCaret);
        Redraw();
        return;
    }
    if (!shift) {
        // Without Shift, an existing selection collapses to its edge in the key's direction and
        // the caret goes there.
        m_iCaret = right ? m_iSelEnd : m_iSelStart;
        ApplySelection(m_iCaret, m_iCaret);
        Redraw();
        return;
    }
    // Shift: the edge at the caret moves, the caret follows it.
    int32_t start = m_iSelStart, end = m_iSelEnd;
    if (!right) {
        // Selection 2..5 with the caret at 2: Shift+Left gives 1..5, caret 1; with the caret at 5
        // it gives 2..4, caret 4. Shrinking to start == end leaves no selection.
        if (m_iCaret == start) {
            if (start >= 1)
                --start;
            m_iCaret = start;
        } else {
            if (end > start)
                --end;
            m_iCaret = end;
        }
    } else {
        if (m_iCaret == end) {
            if (end < length)
                ++end;
            m_iCaret = end;
        } else {
            if (start < end)
                ++start;
            m_iCaret = start;
        }
    }
    ApplySelection(start, end);
    Redraw();
}

void GuiEditTextEngine::HandleKey(int32_t key, GuiModifiers flags)
{
    // Key codes outside 8..127 are dropped before any state is read.
    if (key < 8 || key > 127)
        return;
    const bool shift = (flags & kShift) != 0;
    const int32_t length = GetLength();
    switch (key) {
    // Backspace removes the selection, or else the character before the caret; at position 0 it
    // only redraws.
    case 8:
        if (HasSelection()) {
            DeleteSelection();
        } else if (m_iCaret > 0) {
            --m_iCaret;
            m_text.erase(static_cast<size_t>(m_iCaret), 1);
            ApplySelection(m_iCaret, m_iCaret);
            if (m_pListener)
                m_pListener->OnTextChanged(this);
        }
        Redraw();
        return;
    // Delete removes the selection, or else the character at the caret, which keeps its position.
    case 127:
        if (HasSelection()) {
            DeleteSelection();
        } else if (m_iCaret < length) {
            m_text.erase(static_cast<size_t>(m_iCaret), 1);
            if (m_pListener)
                m_pListener->OnTextChanged(this);
        }
        Redraw();
        return;
    case 13:
        if (m_pListener)
            m_pListener->OnEnter(this, flags);
        return;
    case 27:
        if (m_pListener)
            m_pListener->OnEscape(this, flags);
        return;
    case 28:
    case 29: KeyLeftRight(key == 29, shift); return;
    // Up goes to the start; with Shift it selects from 0 to the old selection end or caret, so
    // caret 4 and Shift+Up give 0..4 with the caret at 0.
    case 30: {
        const int32_t end = HasSelection() ? m_iSelEnd : m_iCaret;
        m_iCaret = 0;
        ApplySelection(0, shift ? end : 0);
        Redraw();
        return;
    }
    // Down goes to the end; with Shift it selects from the old selection start or caret to the
    // length.
    case 31: {
        const int32_t start = HasSelection() ? m_iSelStart : m_iCaret;
        m_iCaret = length;
        ApplySelection(shift ? start : length, length);
        Redraw();
        return;
    }
    default: break;
    }
    // Letter shortcuts: Control alone.
    if (flags != kCtrlOnly)
        return;
    switch (key) {
    case 'A':
    case 'a':
        // Select-all runs only on non-empty text not already fully selected, so a repeat makes no
        // second report.
        if (length > 0 && (m_iSelStart != 0 || m_iSelEnd != length)) {
            m_iCaret = length;
            ApplySelection(0, length);
        }
        return;
    case 'C':
    case 'c':
        // Without a selection the listener receives an empty string.
        if (m_pListener)
            m_pListener->OnCopy(this, GetSelectedText());
        return;
    case 'X':
    case 'x':
        // The engine leaves the text as it is; removing the cut range is up to the listener.
        if (m_pListener)
            m_pListener->OnCut(this, GetSelectedText());
        return;
    case 'V':
    case 'v':
        // No text comes with the paste; the listener supplies and inserts it.
        if (m_pListener)
            m_pListener->OnPaste(this, flags);
        return;
    default: return;
    }
}

void GuiEditTextEngine::SetText(const char* text)
{
    const bool hadSelection = HasSelection();
    m_text = text ? text : "";
    const int32_t length = GetLength();
    // Caret and collapsed selection all move to the end of the new text.
    m_iCaret = m_iSelStart = m_iSelEnd = length;
    if (m_pListener)
        m_pListener->OnTextChanged(this);
    Redraw();
    // The selection is set directly rather than through ApplySelection, so its collapse is
    // reported here, and only when one was visible.
    if (hadSelection && m_pListener) {
        m_pListener->OnSelectionChanged(this, length, length);
        Redraw();
    }
}

void GuiEditTextEngine::SetCaret(int32_t p)
{
    if (p < 0 || p > GetLength())
        return;
    // The caret is reported before an empty selection follows it; a non-empty selection keeps its
    // bounds.
    MoveCaret(p);
    // An empty selection stays where the caret is.
    if (!HasSelection())
        m_iSelStart = m_iSelEnd = p;
}

void GuiEditTextEngine::SetSelection(int32_t start, int32_t end)
{
    if (start == m_iSelStart && end == m_iSelEnd)
        return;
    // Rejects empty, reversed or out-of-range selections; start must also be below the length, so
    // empty text takes no selection.
    if (start < 0 || start >= GetLength() || start >= end || end > GetLength())
        return;
    ApplySelection(start, end);
}

void GuiEditTextEngine::SetAcceptedChars(const char* chars)
{
    m_accepted = chars ? chars : "";
}

// Only the two colours and the limit are kept; the strip and glyph sizes are not stored.
void GuiEditTextEngine::SetGlyphFont(GuiBitmap*, uint32_t selectionColor, uint32_t caretColor, int32_t, int32_t,
                                      int32_t limit)
{
    m_uSelectionColor = selectionColor;
    m_uCaretColor = caretColor;
    m_iLimit = limit;
}

void GuiEditTextEngine::SetFont(int32_t boxWidth, int32_t boxHeight, uint32_t selectionColor, uint32_t caretColor,
                                 const std::string& family, int32_t size)
{
    m_iBoxWidth = boxWidth;
    m_iBoxHeight = boxHeight;
    m_uSelectionColor = selectionColor;
    m_uCaretColor = caretColor;
    m_fontFamily = family;
    SetFontSize(size);
}

void GuiEditTextEngine::SetFontSize(int32_t size)
{
    m_iFontSize = size;
    // Until the next Draw measures again, PositionOf returns 0 for every x.
    m_bMeasured = false;
}

void GuiEditTextEngine::SetProportional(bool on, const GuiProportionalFont* font)
{
    m_bProportional = on;
    // Only the pointer is stored, so the record has to outlive its use by TextWidth.
    m_pFont = font;
}

int32_t GuiEditTextEngine::TextWidth() const
{
    if (!m_pFont)
        return 0;
    int32_t width = 0;
    for (char c : m_text)
        width += m_pFont->widths[static_cast<unsigned char>(c) & 127];
    return width;
}

// ---- mouse ----

int32_t GuiEditTextEngine::PositionOf(int32_t x) const
{
    if (!m_bMeasured || m_iPitch == 0)
        return 0;
    // Rounds to the nearest cell boundary: with pitch 8, text start 2 and no shift, x 13 gives (4
    // - 2 + 13) / 8 = 1 and x 15 gives 2.
    const int32_t p = (m_iPitch / 2 - m_iTextStart + (x - m_iDrawShift)) / m_iPitch;
    return std::clamp(p, 0, GetLength());
}

void GuiEditTextEngine::MouseDown(int32_t x)
{
    const int32_t p = PositionOf(x);
    MoveCaret(p);
    // The anchor stays fixed for the drag until MouseUp sets it back to -1.
    m_iDragAnchor = p;
    ApplySelection(p, p);
}

void GuiEditTextEngine::MouseDrag(int32_t x)
{
    // A drag without a preceding MouseDown is ignored.
    if (m_iDragAnchor < 0)
        return;
    const int32_t p = PositionOf(x);
    const int32_t start = std::min(p, m_iDragAnchor), end = std::max(p, m_iDragAnchor);
    MoveCaret(p);
    if (start == end)
        ApplySelection(p, p);  // back on the anchor: nothing selected
    else if ((start != m_iSelStart || end != m_iSelEnd) && start < GetLength() && end <= GetLength())
        ApplySelection(start, end);
}

// ---- blink ----

void GuiEditTextEngine::Tick()
{
    const uint32_t now = timeGetTime();
    // The first tick counts as kFirstTickMs; unsigned subtraction keeps the difference right
    // across a wrap of the clock.
    uint32_t elapsed = m_bTicked ? now - m_uLastTick : kFirstTickMs;
    m_uLastTick = now;
    m_bTicked = true;
    const bool wasVisible = IsCaretVisible();
    // The blink counts down in milliseconds over a 1000 ms cycle and the caret shows while it is
    // at least 500; 600 with 150 ms elapsed gives 450, so the caret hides and a redraw goes out.
    m_iBlink -= static_cast<int32_t>(elapsed % 1000u);
    // Wraps into the cycle: 100 with 300 ms elapsed gives -200, then 800.
    while (m_iBlink < 0)
        m_iBlink += 1000;
    if (IsCaretVisible() != wasVisible)
        Redraw();
}

// ---- drawing ----

void GuiEditTextEngine::Measure(GuiDrawContext* dc, float size)
{
    const GuiTextSize one = dc->MeasureText("A", m_fontFamily, size, true);
    const GuiTextSize two = dc->MeasureText("AB", m_fontFamily, size, true);
    // The advance of one character is the difference of the two widths: "A" 12 and "AB" 20 give
    // pitch 8 and text start (12 - 8) / 2 = 2.
    m_iPitch = two.width - one.width;
    // What remains of "A" besides one advance is the layout's padding on
    // both sides; the first cell starts after the left half.
    m_iTextStart = (one.width - m_iPitch) / 2;
    // A zero pitch leaves the engine unmeasured, so the next Draw measures again.
    m_bMeasured = m_iPitch != 0;
    m_fMeasuredSize = size;
}

void GuiEditTextEngine::DrawSelectedTextInverted(GuiOffscreenContext* surface, int32_t width, int32_t height,
                                                  float size)
{
    GuiOffscreenContext* selected = ClearedSurface(m_pSelectionSurface, width, height);
    if (!selected)
        return;
    // The same rectangle as the selection fill in Draw, so both layers line up.
    const GuiRect area =
        GuiMakeRect(m_iSelStart * m_iPitch + m_iTextStart, 0, (m_iSelEnd - m_iSelStart) * m_iPitch, m_iBoxHeight);
    selected->SetFillColor(m_uSelectionColor);
    selected->FillRect(&area);
    // Keeps alpha and flips red, green and blue: 0xFFFFFFFF becomes 0xFF000000.
    const uint32_t inverse = (m_uTextColor & 0xFF000000u) | (~m_uTextColor & 0x00FFFFFFu);
    selected->DrawText(0, 0, m_iBoxWidth, m_iBoxHeight, m_text, m_fontFamily, size, inverse, kDrawTextLeft);
    // The filled selection is opaque, so putting it back replaces those pixels.
    const int32_t left = std::clamp(area.left, 0, width);
    const int32_t right = std::clamp(area.right, left, width);
    const int32_t bottom = std::min(area.bottom, height);
    if (right > left && bottom > 0)
        surface->PutBitmap(left, 0, right - left, bottom, selected->GetBitmap(), left, 0);
}

void GuiEditTextEngine::Draw(GuiDrawContext* dc, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!dc || width <= 0 || height <= 0)
        return;
    // 1. Alignment of a proportional text inside the box.
    int32_t shift = 0;
    if (m_bProportional) {
        // A text wider than the box is counted as the box width, so the shift never goes negative;
        // width 100, text 60, centred gives 20.
        const int32_t textWidth = std::min(TextWidth(), width);
        if (m_iAlignment == 1)
            shift = (width - textWidth) / 2;
        else if (m_iAlignment == 2)
            shift = width - textWidth;
    }
    // PositionOf subtracts this so clicks match the shifted text.
    m_iDrawShift = shift;
    // 2. The own surface, the size of the box.
    GuiOffscreenContext* surface = ClearedSurface(m_pSurface, width, height);
    if (!surface)
        return;
    // 3. Caret pitch and text start, measured at the size the text is drawn.
    const float size = static_cast<float>(std::min(height, m_iFontSize));
    if (!m_bMeasured || m_fMeasuredSize != size)
        Measure(surface, size);
    // 4. Selection.
    if (HasSelection()) {
        const GuiRect area = GuiMakeRect(m_iSelStart * m_iPitch + m_iTextStart, 0,
                                         (m_iSelEnd - m_iSelStart) * m_iPitch, m_iBoxHeight);
        surface->SetFillColor(m_uSelectionColor);
        surface->FillRect(&area);
    }
    // 5. Text.
    if (!m_text.empty())
        surface->DrawText(0, 0, m_iBoxWidth, m_iBoxHeight, m_text, m_fontFamily, size, m_uTextColor, kDrawTextLeft);
    // A selection filled in the text's own colour would hide the selected
    // characters (the footer's name field: white on white, all selected as a
    // rename begins); they are drawn again there in the inverse colour.
    if (HasSelection() && !m_text.empty() && m_uSelectionColor == m_uTextColor)
        DrawSelectedTextInverted(surface, width, height, size);
    // 6. Caret: 4 pixels wide, ending just before the character cell.
    if (!HasSelection() && IsCaretVisible()) {
        // Pitch 8, text start 2 and caret 3 give cx 25, so the caret fills x 21..24.
        const int32_t cx = m_iTextStart - 1 + m_iPitch * m_iCaret;
        if (cx < width) {
            const GuiRect caret = GuiMakeRect(cx - 4, 0, 4, height);
            surface->SetFillColor(m_uCaretColor);
            surface->FillRect(&caret);
        }
    }
    // 7. Into the context; a shifted text keeps to the box.
    dc->PutBitmap(x + shift, y, width - shift, height, surface->GetBitmap(), 0, 0);
}
