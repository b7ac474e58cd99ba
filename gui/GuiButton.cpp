/*
 * Carries out the press-and-release cycle shared by both push buttons, and the setup and painting
 * of the strip button and the text button. A left press or double-click first asks the listener,
 * then marks the button pressed and takes the capture. Each move while captured sets or clears the
 * pressed state as the pointer leaves or re-enters the control's rectangle. A release while
 * captured reports the value only if the button is still pressed, then ends the capture, and
 * losing the capture clears the state without a report. Paint picks what to draw from m_iValue,
 * m_uPressed and whether the control is enabled.
 */
#include "gui/GuiButton.h"

#include <algorithm>

#include "gui/GuiBitmap.h"
#include "gui/GuiDrawContext.h"


// ---- GuiPushButton ----

bool GuiPushButton::OnLButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    // A listener that consumes the press leaves the button unpressed and without capture, so the
    // moves and release that follow answer false.
    if (m_pListener && m_pListener->OnControlMouseDown(this, x, y, flags))
        return true;
    m_uPressed = kGuiValuePressed;
    SetDirty(true);
    BeginCapture();
    return true;
}

bool GuiPushButton::OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    return OnLButtonDown(mouse, x, y, flags);
}

bool GuiPushButton::OnMouseMove(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlMouseMove(this, x, y, flags))
        return true;
    if (!HoldsCapture())
        return false;
    // x and y are relative to the control, so the test runs from 0: for a button 40 wide, x = 39
    // is inside and x = 40 is outside.
    const bool inside = x >= 0 && x < m_rect.Width() && y >= 0 && y < m_rect.Height();
    const uint32_t pressed = inside ? kGuiValuePressed : 0u;
    // The button is marked dirty only when the state flips, so a drag that stays inside does not
    // repaint on every move.
    if (pressed != m_uPressed) {
        m_uPressed = pressed;
        SetDirty(true);
    }
    return true;
}

bool GuiPushButton::OnLButtonUp(GuiMouse*, int32_t, int32_t, GuiModifiers)
{
    if (!HoldsCapture())
        return false;
    // A release outside the rectangle finds m_uPressed already 0 from the last move, so nothing is
    // reported, but the capture still ends.
    if (m_uPressed) {
        m_uPressed = 0;
        ReportValue(m_iValue);
        SetDirty(true);
    }
    EndCapture();
    return true;
}

void GuiPushButton::OnCaptureLost(GuiMouse*)
{
    if (m_uPressed) {
        m_uPressed = 0;
        SetDirty(true);
    }
}

// ---- GuiButton ----

GuiButton::~GuiButton()
{
    if (m_bCreated)
        GuiButton::Destroy();
}

bool GuiButton::Create(const GuiButtonParam* param, int32_t tag, int32_t index)
{
    if (!param)
        return false;
    m_param = *param;
    // At least one frame, so the height division and m_iMax (frames - 1) never see zero or a
    // negative count.
    m_param.frames = std::max(m_param.frames, 1);
    if (m_param.strip) {
        if (m_param.width == 0)
            m_param.width = m_param.strip->m_iWidth;
        if (m_param.height == 0)
            m_param.height = m_param.strip->m_iHeight / (2 * m_param.frames);
    }
    m_rect = m_haloRect = GuiMakeRect(m_param.x, m_param.y, m_param.width, m_param.height);
    m_iTag = tag;
    m_iIndex = index;
    m_iMax = m_param.frames - 1;
    m_uPressed = 0;
    m_bEnabled = true;
    m_bCreated = true;
    m_bDirty = true;
    return true;
}

void GuiButton::Destroy()
{
    m_param = GuiButtonParam{};
    m_bCreated = false;
    m_uPressed = 0;
    GuiControl::Destroy();
}

void GuiButton::Paint(GuiDrawContext* dc)
{
    if (!m_bShown || !dc)
        return;
    // Layers go on in order over the cleared rectangle: back colour, background bitmap, then the
    // strip image.
    dc->ClearRect(&m_rect);
    if (m_uBackColor) {
        dc->SetFillColor(m_uBackColor);
        dc->FillRect(&m_rect);
    }
    if (m_param.background)
        dc->PutBitmap(&m_rect, m_param.background, m_param.backgroundX, m_param.backgroundY);
    if (!m_param.strip)
        return;
    // For example, value 1 while pressed gives frame 3, and with a height of 20 the image starts
    // at row 60 of the strip.
    const int32_t frame = 2 * m_iValue + (m_uPressed ? 1 : 0);
    const int32_t sourceY = frame * m_rect.Height();
    if (m_bEnabled) {
        dc->PutBitmap(&m_rect, m_param.strip, 0, sourceY);
        if (HasKeyFocus())
            PaintHighlight(dc);
    } else {
        dc->PutBitmapAlpha(&m_rect, m_param.strip, m_fDisabledOpacity, 0, sourceY);
    }
}

void GuiButton::SetValue(int32_t value, bool redraw)
{
    // The max keeps the upper bound at 0 or above so the clamp bounds stay ordered; with 4 frames,
    // a value of 7 becomes 3.
    value = std::clamp(value, 0, std::max(m_param.frames - 1, 0));
    // An unchanged value returns before marking the control dirty.
    if (value == m_iValue)
        return;
    m_iValue = value;
    if (redraw)
        SetDirty(true);
}

void GuiButton::SetBackColor(uint32_t argb)
{
    if (argb == m_uBackColor)
        return;
    m_uBackColor = argb;
    SetDirty(true);
}

// ---- GuiTextButton ----

GuiTextButton::~GuiTextButton()
{
    if (m_bCreated)
        GuiTextButton::Destroy();
}

bool GuiTextButton::Create(const GuiTextButtonParam* param, int32_t tag, int32_t index)
{
    if (!param)
        return false;
    m_param = *param;
    // A null family or label falls back to "Arial" or an empty label.
    m_fontFamily = param->fontFamily ? param->fontFamily : "Arial";
    m_label = param->label ? param->label : "";
    // The copies own the texts; the record no longer points at the caller's.
    m_param.fontFamily = nullptr;
    m_param.label = nullptr;
    m_rect = m_haloRect = GuiMakeRect(m_param.x, m_param.y, m_param.width, m_param.height);
    m_iTag = tag;
    m_iIndex = index;
    m_uPressed = 0;
    m_bEnabled = true;
    m_bCreated = true;
    m_bDirty = true;
    return true;
}

void GuiTextButton::Destroy()
{
    m_param = GuiTextButtonParam{};
    m_bCreated = false;
    m_uPressed = 0;
    GuiControl::Destroy();
}

void GuiTextButton::Paint(GuiDrawContext* dc)
{
    if (!m_bShown || !dc)
        return;
    dc->ClearRect(&m_rect);
    if (m_param.background)
        dc->PutBitmap(&m_rect, m_param.background, m_param.backgroundX, m_param.backgroundY);
    // The size is truncated to a whole number: fontHeight 20 gives 16.4, then 16.
    const auto labelSize = static_cast<float>(static_cast<int32_t>(static_cast<float>(m_param.fontHeight) * 0.82f));
    uint32_t face = m_param.faceColor, text = m_param.textColor;
    // Pressed colours apply only while enabled; a disabled button shows its normal colours faded,
    // whether or not it is pressed.
    if (m_bEnabled && m_uPressed) {
        face = m_param.faceColorPressed;
        text = m_param.textColorPressed;
    } else if (!m_bEnabled) {
        auto fade = [this](uint32_t argb) {
            // Only the alpha byte is scaled and the colour bytes are kept: alpha 255 at an opacity
            // of 0.5 gives 127.5, truncated to 127.
            const auto alpha = static_cast<uint32_t>(static_cast<float>(argb >> 24) * m_fDisabledOpacity);
            return (alpha << 24) | (argb & 0x00FFFFFFu);
        };
        face = fade(face);
        text = fade(text);
    }
    dc->SetFillColor(face);
    dc->FillRoundRect(static_cast<float>(m_rect.left), static_cast<float>(m_rect.top),
                      static_cast<float>(m_rect.Width()), static_cast<float>(m_rect.Height()),
                      static_cast<float>(m_param.cornerRadius));
    dc->DrawText(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), m_label, m_fontFamily, labelSize, text, 0);
    if (m_bEnabled && HasKeyFocus())
        PaintHighlight(dc);
}

void GuiTextButton::SetValue(int32_t value, bool redraw)
{
    value = std::clamp(value, 0, 1);
    if (value == m_iValue)
        return;
    m_iValue = value;
    if (redraw)
        SetDirty(true);
}

void GuiTextButton::SetLabel(const std::string& label)
{
    // Setting the same label again causes no repaint.
    if (label == m_label)
        return;
    m_label = label;
    SetDirty(true);
}
