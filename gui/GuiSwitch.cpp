/*
 * Implements a multi-position switch that draws one frame of a vertical image strip for each state
 * and reports presses to its listener instead of moving itself. Create sizes the control from the
 * strip and sets the value range to 0..positions-1. A left press captures the mouse, begins a
 * gesture and reports the value with kGuiValuePressed set. The capture loss that the release
 * causes then reports the plain value and ends the gesture. SetValue splits an incoming value into
 * the pressed bit and a clamped position, and Paint turns those two into a frame index.
 */
#include "gui/GuiSwitch.h"

#include <algorithm>

#include "gui/GuiBitmap.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiWindowLayer.h"

GuiSwitch::~GuiSwitch()
{
    if (m_bCreated)
        GuiSwitch::Destroy();
}

bool GuiSwitch::Create(const GuiSwitchParam* param, int32_t tag, int32_t index)
{
    if (!param || !param->strip || param->positions < 1)
        return false;
    m_pStrip = param->strip;
    m_pBackground = param->background;
    m_iBackgroundX = param->backgroundX;
    m_iBackgroundY = param->backgroundY;
    m_iPositions = param->positions;
    // Two frames per position, released then pressed; with the default height, a 120-pixel strip
    // with 3 positions gives 6 frames of 20 pixels.
    m_iFrameCount = 2 * param->positions;
    m_uPressed = 0;
    m_bOneFramePerPosition = false;
    m_bDisabledFrame = false;
    const int32_t width = param->width ? param->width : m_pStrip->m_iWidth;
    const int32_t height = param->height ? param->height : m_pStrip->m_iHeight / m_iFrameCount;
    m_rect = m_haloRect = GuiMakeRect(param->x, param->y, width, height);
    // The value is a position index, so 4 positions give the range 0..3.
    SetMin(0, true);
    SetMax(m_iPositions - 1, true);
    m_iTag = tag;
    m_iIndex = index;
    m_bEnabled = true;
    m_bCreated = true;
    m_bDirty = true;
    m_bSpaceKey = true;
    return true;
}

void GuiSwitch::Destroy()
{
    m_bCreated = true;
    GuiControl::Destroy();
    ResetParams();
}

void GuiSwitch::ResetParams()
{
    m_pStrip = nullptr;
    m_pBackground = nullptr;
    m_iBackgroundX = m_iBackgroundY = 0;
    m_iPositions = 0;
    m_bOneFramePerPosition = m_bDisabledFrame = m_bSpaceKey = false;
    m_iFrameCount = 0;
    m_uPressed = 0;
}

bool GuiSwitch::OnLButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (!m_bEnabled)
        return false;
    // A listener that consumes the press leaves the switch without capture, pressed state or
    // report.
    if (m_pListener && m_pListener->OnControlMouseDown(this, x, y, flags))
        return true;
    if (m_bFocusable)
        SetKeyFocus(0);
    else
        ReleaseKeyFocusOf(nullptr);
    BeginCapture();
    m_uPressed = kGuiValuePressed;
    SetDirty(true);
    // A press while a gesture still runs (a second press without a release
    // in between) does not begin another one.
    BeginEdit();
    // The report carries the pressed bit while the position itself stays unchanged.
    ReportValue(static_cast<int32_t>(static_cast<uint32_t>(m_iValue) | kGuiValuePressed));
    return true;
}

bool GuiSwitch::OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    // Each click of a double click counts as a press of its own.
    return OnLButtonDown(mouse, x, y, flags);
}

bool GuiSwitch::OnLButtonUp(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    // A listener that consumes the release keeps the gesture going.
    if (m_pListener && m_pListener->OnControlMouseUp(this, x, y, flags))
        return true;
    // Without the capture no press is pending, so there is nothing to end.
    if (!HoldsCapture())
        return false;
    EndCapture();  // ends in OnCaptureLost
    return true;
}

void GuiSwitch::OnCaptureLost(GuiMouse*)
{
    // The pressed look clears on every capture loss, even one with no gesture running.
    m_uPressed = 0;
    SetDirty(true);
    // Only a running gesture reports: one release and one end per press.
    if (!IsGestureRunning())
        return;
    ReportValue(m_iValue);
    EndEdit();
}

bool GuiSwitch::OnMouseMove(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    // Moves never change the position; they are only passed on, and they always count as handled.
    if (m_pListener)
        m_pListener->OnControlMouseMove(this, x, y, flags);
    return true;
}

bool GuiSwitch::OnRButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener)
        m_pListener->OnControlRightButtonDown(this, x, y, flags);
    return true;
}

bool GuiSwitch::DoChar(int32_t character)
{
    // Space (32) reports the pressed bit alone: no gesture begins and no plain-value release
    // follows, and it is ignored while a mouse press holds the capture; the answer is false even
    // after a report.
    if (m_bSpaceKey && !HoldsCapture() && character == 32)
        ReportValue(static_cast<int32_t>(static_cast<uint32_t>(GetValue()) | kGuiValuePressed));
    return false;
}

void GuiSwitch::Paint(GuiDrawContext* dc)
{
    if (!m_bShown || !dc)
        return;
    dc->ClearRect(&m_rect);
    if (m_pBackground)
        dc->PutBitmap(&m_rect, m_pBackground, m_iBackgroundX, m_iBackgroundY);
    if (!m_pStrip)
        return;
    // Two frames per position: position 2 pressed gives 2*2+1 = 5, drawn from y = 5*height; with
    // one frame per position the index is the position alone, and the pressed state does not show.
    int32_t frame = m_bOneFramePerPosition ? m_iValue : 2 * m_iValue + (m_uPressed ? 1 : 0);
    const int32_t height = m_rect.Height();
    if (m_bEnabled) {
        dc->PutBitmap(&m_rect, m_pStrip, 0, frame * height);
    } else if (m_bDisabledFrame) {
        // The disabled image follows the last position's frames, at index positions (one frame
        // each) or 2*positions, so the strip needs that extra image; it is drawn at full opacity.
        frame = m_bOneFramePerPosition ? m_iPositions : 2 * m_iPositions;
        dc->PutBitmapAlpha(&m_rect, m_pStrip, 1.0f, 0, frame * height);
    } else {
        // Otherwise the current frame is faded by the disabled opacity.
        dc->PutBitmapAlpha(&m_rect, m_pStrip, m_fDisabledOpacity, 0, frame * height);
    }
    if (HasKeyFocus())
        PaintHighlight(dc);
}

void GuiSwitch::SetValue(int32_t value, bool redraw)
{
    // Bit 31 gives the pressed state; redraw only decides whether a change marks the control
    // dirty, and the state changes either way.
    const uint32_t pressed = (static_cast<uint32_t>(value) & kGuiValuePressed) ? kGuiValuePressed : 0u;
    if (pressed != m_uPressed) {
        m_uPressed = pressed;
        if (redraw)
            SetDirty(true);
    }
    // With 3 positions, 0x80000001 is pressed at position 1 and 7 becomes 2; -1 has bit 31 set, so
    // it is shown pressed at the maximum.
    const int32_t position =
        std::clamp(static_cast<int32_t>(static_cast<uint32_t>(value) & ~kGuiValuePressed), GetMin(), GetMax());
    if (position != m_iValue) {
        m_iValue = position;
        if (redraw)
            SetDirty(true);
    }
}
