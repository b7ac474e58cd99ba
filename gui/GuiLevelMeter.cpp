/*
 * Implements the meter's state and drawing. m_fValue is the bar and m_fPeakLevel with
 * m_iPeakHoldRemaining is the held mark. SetFloatValue can only raise them, and Refresh lowers the
 * bar and expires the mark. Paint turns both into pixel widths through PixelsOf. Create starts the
 * bar and the peak at the minimum, so the meter begins empty.
 */
#include "gui/GuiLevelMeter.h"

#include <algorithm>
#include <cmath>

#include "gui/GuiBitmap.h"
#include "gui/GuiGesture.h"
#include "gui/GuiDrawContext.h"

GuiLevelMeter::~GuiLevelMeter()
{
    if (m_bCreated)
        GuiControl::Destroy();
}

bool GuiLevelMeter::Create(const GuiLevelMeterParam* param, int32_t tag, int32_t index)
{
    if (!param || !param->meter)
        return false;
    m_param = *param;
    m_param.width = m_param.width ? m_param.width : m_param.meter->m_iWidth;
    m_param.height = m_param.height ? m_param.height : m_param.meter->m_iHeight;
    m_rect = GuiMakeRect(m_param.x, m_param.y, m_param.width, m_param.height);
    SetFloatMin(m_param.minimum);
    SetFloatMax(m_param.maximum);
    m_fValue = m_fPeakLevel = m_param.minimum;
    m_iPeakHoldRemaining = 0;
    FinishCreate(m_rect, tag, index);
    return true;
}

void GuiLevelMeter::SetFloatValue(float value, bool markDirty)
{
    // A NaN would stick (every comparison fails) and an infinity pins the bar.
    if (!std::isfinite(value))
        return;
    if (m_param.directInput == 0.0f) {
        const float square = value * value;
        // Example: amplitude 0.5 squares to 0.25 and gives about -6.02. Amplitude 0 gives minus
        // infinity, which the max with the current level below absorbs.
        value = static_cast<float>(10.0 * std::log10(static_cast<double>(square)));
    }
    // A smaller value leaves the bar where it is; only Refresh brings it down.
    value = std::max(value, m_fValue);
    value = std::max(value, GetFloatMin());
    value = std::min(value, GetFloatMax());
    // An equal value also re-arms the hold. With a peakHold of 0 the remaining time stays 0, so
    // Paint never draws the mark.
    if (value >= m_fPeakLevel) {
        m_iPeakHoldRemaining = m_param.peakHold;
        m_fPeakLevel = value;
    }
    if (value != m_fValue) {
        m_fValue = value;
        if (markDirty)
            SetDirty(true);
    }
}

void GuiLevelMeter::Refresh(int32_t elapsedMs)
{
    if (m_iPeakHoldRemaining > 0) {
        // Example: a 500 ms hold aged by 200 ms ticks goes to 300, 100, then -100, and the mark
        // clears on the third tick.
        m_iPeakHoldRemaining -= elapsedMs;
        if (m_iPeakHoldRemaining <= 0) {
            m_fPeakLevel = GetFloatMin();
            m_iPeakHoldRemaining = 0;
            SetDirty(true);
        }
    }
    // Example: a fall rate of 3000 units per second over a 16 ms tick drops the bar 48 units,
    // never below the minimum.
    const float level =
        std::max(GetFloatMin(), m_fValue - static_cast<float>(elapsedMs) * 0.001f * m_param.fallRate);
    if (level != m_fValue) {
        m_fValue = level;
        SetDirty(true);
    }
    GuiControl::Refresh(elapsedMs);
}

int32_t GuiLevelMeter::PixelsOf(float level) const
{
    // Example: range -60 to 0, width 100, level -15 gives 45 / 60 x 100 = 75 pixels.
    const float pixels =
        (level - GetFloatMin()) / (GetFloatMax() - GetFloatMin()) * static_cast<float>(m_rect.Width());
    // A zero range gives no finite result: nothing is drawn.
    if (!std::isfinite(pixels))
        return -1;
    return static_cast<int32_t>(std::clamp(pixels, -1.0f, static_cast<float>(m_rect.Width())));
}

void GuiLevelMeter::Paint(GuiDrawContext* dc)
{
    if (!dc || !m_bShown)
        return;
    const int32_t left = m_rect.left, top = m_rect.top, height = m_rect.Height();
    dc->ClearRect(&m_rect);
    if (m_param.background)
        dc->PutBitmap(left, top, m_rect.Width(), height, m_param.background, m_param.backgroundX,
                      m_param.backgroundY);
    const int32_t lit = PixelsOf(m_fValue);
    if (lit > 0)
        dc->PutBitmap(left, top, lit, height, m_param.meter, 0, 0);
    if (m_iPeakHoldRemaining > 0) {
        const int32_t peak = PixelsOf(m_fPeakLevel);
        if (peak > 0)
            dc->PutBitmap(left + peak - 1, top, 1, height, m_param.meter, peak - 1, 0);
    }
}

bool GuiLevelMeter::OnLButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlMouseDown(this, x, y, flags))
        return true;
    GuiReleaseKeyListener();
    BeginCapture();
    BeginEdit();
    return true;
}

bool GuiLevelMeter::OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    return OnLButtonDown(mouse, x, y, flags);
}

bool GuiLevelMeter::OnLButtonUp(GuiMouse*, int32_t, int32_t, GuiModifiers)
{
    EndEdit();
    EndCapture();
    return true;
}

void GuiLevelMeter::OnCaptureLost(GuiMouse*)
{
    EndEdit();
}
