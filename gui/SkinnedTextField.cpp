/*
 * Adds value stepping by keys and by vertical drag to an entry field, plus a corner-bracket focus
 * highlight. Press, move and capture loss form one gesture: the press stores the value baseline
 * and takes capture, moves add scaled pixel steps to a float accumulator, and capture loss ends
 * the edit. While editing, the same events go to the text engine instead.
 */
#include "gui/SkinnedTextField.h"

#include <algorithm>

#include "gui/GuiDrawContext.h"
#include "gui/GuiSystem.h"

namespace pelm::synth {

namespace {
// The modifier bit that switches a drag to the fine factor.
constexpr int32_t kShift = 1;
constexpr uint32_t kFilledHighlight = 0x13FFFFFFu;
// The list event a value drag also sends.
constexpr int32_t kListEventValue = 0;
}  // namespace

void SkinnedTextField::SetBracketInsets(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    m_iInsetLeft = left;
    m_iInsetTop = top;
    m_iInsetRight = right;
    m_iInsetBottom = bottom;
}

void SkinnedTextField::PaintHighlight(GuiDrawContext* dc)
{
    // Nothing is drawn without a colour, with style none, or with a bracket unit of 0 or less.
    if (!dc || !m_bCreated || !m_bShown || m_uHighlightColor == 0 || m_iHighlightStyle == kHighlightNone ||
        m_iBracketUnit <= 0)
        return;
    // Each corner bar is four units long and 4 px thick; the filled style lets the side bars reach
    // twice as far.
    const int32_t length = 4 * m_iBracketUnit;
    const int32_t reach = m_iHighlightStyle == kHighlightFilled ? 2 * length : length;
    const int32_t x0 = m_rect.left + m_iInsetLeft, y0 = m_rect.top + m_iInsetTop;
    // x1 and y1 are the left and top edges of the right and bottom bars, 4 px in from the edge and
    // moved by the insets.
    const int32_t x1 = m_rect.right - 4 + m_iInsetRight, y1 = m_rect.bottom - 4 + m_iInsetBottom;
    if (m_iHighlightStyle == kHighlightFilled) {
        dc->SetFillColor(kFilledHighlight);
        dc->FillRect(x0, y0, x1 - x0, y1 - y0);
    }
    dc->SetFillColor(m_uHighlightColor);
    dc->FillRect(x0, y0, length, 4);
    dc->FillRect(x1 - length, y0, length, 4);
    dc->FillRect(x0, y1, length, 4);
    dc->FillRect(x1 - length, y1, length, 4);
    // The side bars: down from the top bar, up from the bottom bar, meeting
    // at most in the middle of a short field.
    const int32_t upperEnd = std::min(y1, y0 + reach);
    // With y0 0, y1 96 and reach 32, the side bars run from 4 to 32 and from 68 to 96. With y1 40
    // the lower bar starts at upperEnd 32, so the bars do not overlap.
    const int32_t lowerStart = std::max(upperEnd, y1 - reach + 4);
    for (const int32_t x : {x0, x1 - 4}) {
        if (upperEnd > y0 + 4)
            dc->FillRect(x, y0 + 4, 4, upperEnd - (y0 + 4));
        if (y1 > lowerStart)
            dc->FillRect(x, lowerStart, 4, y1 - lowerStart);
    }
}

void SkinnedTextField::Hide(bool redraw)
{
    GuiTextField::Hide(redraw);
    if (m_bCreated && redraw)
        Update(false, true);
}

bool SkinnedTextField::DoKeyDown(int32_t key, int32_t extra, GuiModifiers flags)
{
    // While a press holds the capture, keys are swallowed.
    if (HoldsCapture())
        return true;
    if (m_bEditing)
        return GuiTextField::DoKeyDown(key, extra, flags);
    int32_t value = 0;
    switch (key) {
    // Escape is consumed even when there is no focus to give up.
    case 27:
        if (m_bFocusable && HasKeyFocus())
            ReleaseKeyFocus();
        return true;
    case 28:
    // Left and Down lower the value by the drag step, and Right and Up raise it.
    case 31: value = m_iValue - m_iDragStep; break;
    case 29:
    case 30: value = m_iValue + m_iDragStep; break;
    default: return false;
    }
    // Reported even when it stays: the owner may hold another value than the field shows.
    ReportValue(std::clamp(value, GetMin(), GetMax()));
    return true;
}

bool SkinnedTextField::OnLButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlMouseDown(this, x, y, flags))
        return true;
    // The press time is taken from the Windows multimedia millisecond clock.
    m_uLastDragTime = timeGetTime();
    if (m_bEditing) {
        m_engine->MouseDown(x);
        BeginCapture();
        return true;
    }
    m_iLastReported = m_iValue;
    // The accumulator starts at the value so that fractional drag steps add up across moves.
    m_fDragAccumulator = static_cast<float>(m_iValue);
    m_dragPoint = GuiPoint{x, y};
    BeginCapture();
    TakeOrDropKeyFocus();
    GuiControl::BeginEdit();
    // With press-only off, the listener's double-click filter sees every press after capture is
    // already taken, and may end the handling there.
    if (m_iValuePressOnly == 0) {
        if (m_pListener && m_pListener->OnControlDoubleClick(this, x, y, flags))
            return true;
        if (m_bDoubleClickEdits) {
            BeginEdit(m_text.c_str());
            m_engine->SetSelection(0, m_engine->GetLength());
        }
    }
    return true;
}

bool SkinnedTextField::OnMouseMove(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (!HoldsCapture())
        return false;
    if (m_pListener && m_pListener->OnControlMouseMove(this, x, y, flags))
        return true;
    // Screen y grows downward, so moving up gives a positive dy and raises the value.
    const int32_t dy = m_dragPoint.y - y;
    m_dragPoint = GuiPoint{x, y};
    if (m_bEditing) {
        m_engine->MouseDrag(x);
        return true;
    }
    if (dy == 0)
        return true;
    const float multiplier = m_uDragMultiplier == 0 ? 1.0f : static_cast<float>(m_uDragMultiplier);
    // Shift uses the fine factor alone, and otherwise the coarse factor times the multiplier:
    // coarse 0.5, multiplier 4 and dy 3 add 6.
    const float step = (flags & kShift) ? m_fFineDragFactor : m_fCoarseDragFactor * multiplier;
    m_fDragAccumulator += static_cast<float>(dy) * step;
    // The accumulator itself is not clamped, so after dragging past an end the pointer must come
    // back that far before the value moves.
    const int32_t value = std::clamp(static_cast<int32_t>(m_fDragAccumulator), GetMin(), GetMax());
    // Only a changed value is reported, and then once to the control and once as a list event.
    if (value != m_iLastReported) {
        ReportValue(value);
        if (m_pListener)
            m_pListener->OnListEvent(this, kListEventValue, value, nullptr);
        m_iLastReported = value;
    }
    return true;
}

void SkinnedTextField::OnCaptureLost(GuiMouse*)
{
    m_bPressed = false;
    if (m_pListener)
        m_pListener->OnControlCaptureLost(this);
    // The edit begun by the press is ended here, after the listener is told; its return value is
    // ignored.
    GuiControl::EndEdit();
    if (m_bEditing)
        m_engine->MouseUp();
}

}  // namespace pelm::synth
