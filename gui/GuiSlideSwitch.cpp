/*
 * Implements vertical and horizontal multi-position switches drawn from one strip of frames.
 * Create checks the record and derives a default size, then CreateSized stores it and sets the
 * range 0 .. positions - 1. A press takes the capture, opens an edit and reports the position
 * under the pointer if it differs from m_iValue; moves report only while the capture is held, and
 * release or capture loss ends the edit. The horizontal class changes only the default size,
 * PositionAt and FrameOrigin.
 */
#include "gui/GuiSlideSwitch.h"

#include <algorithm>

#include "gui/GuiBitmap.h"
#include "gui/GuiGesture.h"
#include "gui/GuiDrawContext.h"

GuiSlideSwitch::~GuiSlideSwitch()
{
    if (m_bCreated)
        GuiControl::Destroy();
}

bool GuiSlideSwitch::CreateSized(const GuiSlideSwitchParam* param, int32_t tag, int32_t index, int32_t width,
                                      int32_t height)
{
    m_param = *param;
    // A zero width or height in the record falls back to the frame size Create derived from the
    // strip.
    m_param.width = param->width ? param->width : width;
    m_param.height = param->height ? param->height : height;
    m_rect = GuiMakeRect(m_param.x, m_param.y, m_param.width, m_param.height);
    SetMin(0, true);
    SetMax(m_param.positions - 1, true);
    FinishCreate(m_rect, tag, index);
    return true;
}

bool GuiSlideSwitch::Create(const GuiSlideSwitchParam* param, int32_t tag, int32_t index)
{
    if (!param || !param->strip || param->positions < 1)
        return false;
    return CreateSized(param, tag, index, param->strip->m_iWidth, param->strip->m_iHeight / param->positions);
}

int32_t GuiSlideSwitch::PositionAt(int32_t, int32_t y) const
{
    // For height 90 and 3 positions the band is 30: y = 10 gives 2, y = 70 gives 0, y = -40 gives
    // 3, clamped to 2, and y = 200 gives -4, clamped to 0.
    const int32_t band = std::max(m_param.height / m_param.positions, 1);
    return std::clamp(GetMax() - y / band, 0, std::max(GetMax(), 0));
}

GuiPoint GuiSlideSwitch::FrameOrigin(int32_t frame) const
{
    // Frames are offset by the control's own height, so a record height other than the strip's
    // frame height shifts the frames read.
    return GuiPoint{0, frame * m_rect.Height()};
}

bool GuiSlideSwitch::OnLButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (!m_bEnabled)
        return false;
    // A listener that takes the press stops the switch from capturing, editing or reporting.
    if (m_pListener && m_pListener->OnControlMouseDown(this, x, y, flags))
        return true;
    GuiReleaseKeyListener();
    BeginCapture();
    BeginEdit();
    const int32_t position = PositionAt(x, y);
    if (position != m_iValue)
        ReportValue(position);
    return true;
}

bool GuiSlideSwitch::OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    return OnLButtonDown(mouse, x, y, flags);
}

bool GuiSlideSwitch::OnMouseMove(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlMouseMove(this, x, y, flags))
        return true;
    if (!HoldsCapture())
        return false;
    const int32_t position = PositionAt(x, y);
    if (position != m_iValue)
        ReportValue(position);
    return true;
}

bool GuiSlideSwitch::OnLButtonUp(GuiMouse*, int32_t, int32_t, GuiModifiers)
{
    if (!HoldsCapture())
        return false;
    EndEdit();
    EndCapture();
    return true;
}

void GuiSlideSwitch::OnCaptureLost(GuiMouse*)
{
    // A capture taken away mid-drag still closes the owner's gesture.
    EndEdit();
}

bool GuiSlideSwitch::OnRButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener)
        m_pListener->OnControlRightButtonDown(this, x, y, flags);
    // The press always counts as handled, with or without a listener.
    return true;
}

void GuiSlideSwitch::Paint(GuiDrawContext* dc)
{
    if (!dc || !m_bShown)
        return;
    // Clamping keeps the strip read inside its frames even when m_iValue is out of range.
    const int32_t frame = std::clamp(m_iValue, 0, std::max(m_param.positions - 1, 0));
    if (m_param.background)
        dc->PutBitmap(&m_rect, m_param.background, m_param.backgroundX, m_param.backgroundY);
    else
        dc->ClearRect(&m_rect);
    const GuiPoint source = FrameOrigin(frame);
    if (m_bEnabled)
        dc->PutBitmap(&m_rect, m_param.strip, source.x, source.y);
    else
        dc->PutBitmapAlpha(&m_rect, m_param.strip, m_fDisabledOpacity, source.x, source.y);
}

void GuiSlideSwitch::SetValue(int32_t value, bool markDirty)
{
    GuiSetClampedValue(this, value, markDirty);
}

// ---- GuiHorizontalSlideSwitch ----

bool GuiHorizontalSlideSwitch::Create(const GuiSlideSwitchParam* param, int32_t tag, int32_t index)
{
    if (!param || !param->strip || param->positions < 1)
        return false;
    return CreateSized(param, tag, index, param->strip->m_iWidth / param->positions, param->strip->m_iHeight);
}

int32_t GuiHorizontalSlideSwitch::PositionAt(int32_t x, int32_t) const
{
    // For width 120 and 4 positions the band is 30: x = 95 gives 3, x = 500 gives 16, clamped to
    // 3, and any negative x gives the left end.
    const int32_t band = std::max(m_param.width / m_param.positions, 1);
    return std::clamp(x < 0 ? 0 : x / band, 0, std::max(GetMax(), 0));
}

GuiPoint GuiHorizontalSlideSwitch::FrameOrigin(int32_t frame) const
{
    return GuiPoint{frame * m_rect.Width(), 0};
}
