/*
 * Runs a horizontal fader's value, handle placement and mouse gestures. Create copies the record,
 * fills zero grab sizes from the handle bitmap, then sets range and value before placing the
 * handle; SetValue and PlaceHandle keep m_iHandlePosition in step with m_iValue. A press in the
 * handle's row takes the capture and begins an edit, each move feeds an unclamped accumulator
 * whose clamped value is reported, and the release or a lost capture ends the edit.
 */
#include "gui/GuiFader.h"

#include <algorithm>

#include "gui/GuiBitmap.h"
#include "gui/GuiGesture.h"
#include "gui/GuiDrawContext.h"

GuiFader::~GuiFader()
{
    if (m_bCreated)
        GuiFader::Destroy();
}

bool GuiFader::Create(const GuiFaderParam* param, int32_t tag, int32_t index)
{
    if (!param || !param->handle)
        return false;
    m_param = *param;
    GuiBitmap* handle = m_param.handle;
    m_param.handleWidth = m_param.handleWidth ? m_param.handleWidth : handle->m_iWidth;
    m_param.handleHeight = m_param.handleHeight ? m_param.handleHeight : handle->m_iHeight;
    // The right and bottom edges grow by the bitmap's overhang past the grab area: width 100, a
    // 25-pixel bitmap and a 23-pixel grab width give right = x + 102.
    m_rect = GuiRect{m_param.x, m_param.y, m_param.x + m_param.width + handle->m_iWidth - m_param.handleWidth,
                     m_param.y + m_param.height + handle->m_iHeight - m_param.handleHeight};
    SetMin(m_param.minimum, true);
    SetMax(m_param.maximum, true);
    SetValue(m_param.initialValue, true);
    // Needed even though SetValue places the handle, because SetValue returns early when the value
    // equals the current one, as an initial value of 0 on a fresh fader does.
    PlaceHandle();
    m_bDragging = false;
    FinishCreate(m_rect, tag, index);
    return true;
}

void GuiFader::Destroy()
{
    m_param = GuiFaderParam{};
    m_bCreated = false;
    m_bDragging = false;
    GuiControl::Destroy();
}

void GuiFader::PlaceHandle()
{
    // 64-bit so maximum - minimum + 1 cannot overflow; a span of zero or less parks the handle at
    // 0. Defaults travel 78, grab width 23, range 0..48 and value 24 give 56 x 24 / 49 = 27.
    const int64_t span = static_cast<int64_t>(m_iMax) - m_iMin + 1;
    m_iHandlePosition =
        span > 0 ? static_cast<int32_t>((static_cast<int64_t>(m_param.travel) - m_param.handleWidth + 1) *
                                        (static_cast<int64_t>(m_iValue) - m_iMin) / span)
                 : 0;
}

void GuiFader::SetValue(int32_t value, bool markDirty)
{
    // The upper bound is never below the minimum, so an inverted range clamps to the minimum
    // instead of handing std::clamp its bounds in the wrong order.
    value = std::clamp(value, m_iMin, std::max(m_iMin, m_iMax));
    if (value == m_iValue)
        return;
    m_iValue = value;
    PlaceHandle();
    if (markDirty)
        SetDirty(true);
}

bool GuiFader::OnLButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlMouseDown(this, x, y, flags))
        return true;
    GuiReleaseKeyListener();
    int32_t fallback = 0;
    if ((flags & kGuiControlKey) && m_pListener && m_pListener->GetControlDefaultValue(this, &fallback)) {
        // A Control-click resets the fader: one whole gesture that reports the default.
        SetValue(fallback, true);
        BeginEdit();
        ReportValue(m_iValue);
        EndEdit();
        return true;
    }
    BeginCapture();
    if (y < m_param.handleY || y >= m_param.handleY + m_param.handleHeight) {
        m_bDragging = false;  // held until the release; no edit begins
        return true;
    }
    BeginEdit();
    const int32_t handleLeft = m_param.handleX + m_iHandlePosition;
    int32_t value = m_iValue;
    // Example with minimum 0: travel 78 and grab width 23 give a track of 55, and a click 30
    // pixels right of handleX gives 48 x (30 - 11) / 55 = 16.
    if (x < handleLeft || x >= handleLeft + m_param.handleWidth) {
        // A click on the track puts the handle's centre under the pointer.
        const int64_t track = static_cast<int64_t>(m_param.travel) - m_param.handleWidth;
        if (track != 0)
            value = static_cast<int32_t>(std::clamp<int64_t>(
                (static_cast<int64_t>(m_iMax) - m_iMin) * (x - m_param.handleWidth / 2 - m_param.handleX) / track,
                INT32_MIN, INT32_MAX));
    }
    m_iAccumulator = value;
    ReportValue(std::clamp(value, m_iMin, std::max(m_iMin, m_iMax)));
    m_iReferenceX = x;
    m_bDragging = true;
    return true;
}

bool GuiFader::OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    return OnLButtonDown(mouse, x, y, flags);
}

bool GuiFader::OnMouseMove(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlMouseMove(this, x, y, flags))
        return true;
    if (!HoldsCapture() || !m_bDragging)
        return false;
    const int32_t step = (flags & kGuiShiftKey) ? m_param.fineStep : m_param.step;
    // The accumulator is kept only within int32, not within the range, so after a drag past the
    // maximum, moving back first undoes the overshoot before the reported value falls.
    m_iAccumulator = static_cast<int32_t>(std::clamp<int64_t>(
        m_iAccumulator + (static_cast<int64_t>(x) - m_iReferenceX) * step, INT32_MIN, INT32_MAX));
    ReportValue(std::clamp(m_iAccumulator, m_iMin, std::max(m_iMin, m_iMax)));
    m_iReferenceX = x;
    return true;
}

bool GuiFader::OnLButtonUp(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    // A listener that consumes the release keeps the gesture going.
    if (m_pListener && m_pListener->OnControlMouseUp(this, x, y, flags))
        return true;
    if (!HoldsCapture())
        return false;
    EndEdit();
    m_bDragging = false;
    EndCapture();
    return true;
}

void GuiFader::OnCaptureLost(GuiMouse*)
{
    // A capture taken away mid-drag still closes the owner's gesture.
    m_bDragging = false;
    EndEdit();
}

void GuiFader::Paint(GuiDrawContext* dc)
{
    if (!dc || !m_bShown)
        return;
    GuiBitmap* handle = m_param.handle;
    if (m_param.background)
        dc->PutBitmap(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), m_param.background,
                      m_param.backgroundX, m_param.backgroundY);
    else
        dc->ClearRect(&m_rect);
    // The handle is drawn at the bitmap's full size, which may be larger than the grab area used
    // for hits.
    if (handle)
        dc->PutBitmap(m_rect.left + m_param.handleX + m_iHandlePosition, m_rect.top + m_param.handleY,
                      handle->m_iWidth, handle->m_iHeight, handle, 0, 0);
}
