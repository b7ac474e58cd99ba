/*
 * Draws a wheel control as one frame of a vertical bitmap strip, with the frame picked from the
 * value. Create fills in the default size and sets the range. A left press takes the capture and
 * opens an edit. Each mouse move turns vertical travel into a value on the step grid and reports
 * it only when it changes. Losing the capture closes the edit, and with spring-back set it reports
 * the rest value first; Paint draws the background, then the frame FrameShown picks.
 */
#include "gui/GuiWheel.h"

#include <algorithm>

#include "gui/GuiBitmap.h"
#include "gui/GuiGesture.h"
#include "gui/GuiDrawContext.h"

GuiWheel::~GuiWheel()
{
    // Destroy runs only when m_bCreated is set, so an uncreated wheel is not torn down.
    if (m_bCreated)
        GuiControl::Destroy();
}

bool GuiWheel::Create(const GuiWheelParam* param, int32_t tag, int32_t index)
{
    if (!param || !param->strip || param->frames < 1)
        return false;
    m_param = *param;
    m_param.width = m_param.width ? m_param.width : m_param.strip->m_iWidth;
    // For example, a 1280-row strip holding 20 frames gives a 64-row control, and Paint also uses
    // that height as the frame pitch.
    m_param.height = m_param.height ? m_param.height : m_param.strip->m_iHeight / m_param.frames;
    m_rect = GuiMakeRect(m_param.x, m_param.y, m_param.width, m_param.height);
    SetMin(m_param.minimum, true);
    SetMax(m_param.maximum, true);
    FinishCreate(m_rect, tag, index);
    return true;
}

int32_t GuiWheel::FrameShown() const
{
    // The arithmetic is 64-bit so a full int32 range cannot overflow, and an inverted range shows
    // frame 0. For example, with range 0..127, 64 frames and value 64, the frame is 64 x 64 / 128
    // = 32; reversed, the position is 63 and the frame is 31.
    const int64_t span = static_cast<int64_t>(m_iMax) - m_iMin + 1;
    if (span <= 0)
        return 0;
    const int64_t position = m_bReversed ? static_cast<int64_t>(m_iMax) - m_iValue : m_iValue;
    return static_cast<int32_t>((position - m_iMin) * m_param.frames / span);
}

bool GuiWheel::OnLButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlMouseDown(this, x, y, flags))
        return true;
    GuiReleaseKeyListener();
    // The capture first: a capture this wheel still held ends its old gesture
    // before the new one begins.
    BeginCapture();
    BeginEdit();
    int32_t fallback = 0;
    // With the control key held and a listener that supplies a default, the value is reset to that
    // default before the drag starts from it.
    if ((flags & kGuiControlKey) && m_pListener && m_pListener->GetControlDefaultValue(this, &fallback))
        SetValue(fallback, true);
    m_ptReference = GuiPoint{x, y};
    // The drag starts from the current value, so the first move adds to it rather than jumping.
    m_iAccumulator = m_iLastValue = m_iValue;
    return true;
}

bool GuiWheel::OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    return OnLButtonDown(mouse, x, y, flags);
}

bool GuiWheel::OnRButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    return m_pListener && m_pListener->OnControlRightButtonDown(this, x, y, flags);
}

bool GuiWheel::OnMouseMove(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlMouseMove(this, x, y, flags))
        return true;
    if (!HoldsCapture())
        return false;
    m_iAccumulator = GuiLinearDrag(m_iAccumulator, m_ptReference.y, y, m_param.step, (flags & kGuiShiftKey) != 0);
    // The upper bound is raised to at least the minimum so std::clamp never gets an inverted
    // range.
    const int32_t value = std::clamp(m_iAccumulator, GetMin(), std::max(GetMin(), GetMax()));
    if (value != m_iLastValue) {
        m_iLastValue = value;
        ReportValue(value);
    }
    // The reference point follows the pointer, so each move adds only the travel made since the
    // previous move.
    m_ptReference = GuiPoint{x, y};
    return true;
}

bool GuiWheel::OnLButtonUp(GuiMouse*, int32_t, int32_t, GuiModifiers)
{
    if (!HoldsCapture())
        return false;
    EndCapture();  // the gesture ends in OnCaptureLost
    return true;
}

void GuiWheel::OnCaptureLost(GuiMouse*)
{
    if (!IsGestureRunning())
        return;
    // The rest value is reported before EndEdit, so it falls inside the same edit.
    if (m_param.springBack)
        ReportValue(m_param.restValue);
    EndEdit();
}

void GuiWheel::Paint(GuiDrawContext* dc)
{
    if (!dc || !m_bShown)
        return;
    const int32_t left = m_rect.left, top = m_rect.top, width = m_rect.Width();
    const int32_t height = m_iVisibleHeight == -1 ? m_rect.Height() : m_iVisibleHeight;
    dc->ClearRect(left, top, width, height);
    if (m_param.background) {
        dc->PutBitmap(left, top, width, height, m_param.background, m_param.backgroundX, m_param.backgroundY);
    } else {
        dc->SetFillColor(0xFF000000u);
        dc->FillRoundRect(static_cast<float>(left), static_cast<float>(top), static_cast<float>(width),
                          static_cast<float>(height), 0.0f);
    }
    // The source row uses the control's full height as the frame pitch, even when only
    // m_iVisibleHeight rows are drawn.
    dc->PutBitmap(left, top, width, height, m_param.strip, 0, FrameShown() * m_rect.Height());
}

void GuiWheel::SetValue(int32_t value, bool markDirty)
{
    GuiSetClampedValue(this, value, markDirty);
}

void GuiWheel::SetReversed(bool reversed)
{
    if (reversed == m_bReversed)
        return;
    m_bReversed = reversed;
    SetDirty(true);
}

void GuiWheel::SetVisibleHeight(int32_t height)
{
    if (height == m_iVisibleHeight)
        return;
    m_iVisibleHeight = height;
    SetDirty(true);
}
