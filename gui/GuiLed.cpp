/*
 * Implements the strip lamp. Create fills a zero width or height from the strip and sets the
 * integer range to the frame indices, so the value always names a frame. A press opens an edit and
 * reports the value with the pressed flag; the release only ends the capture, and the capture-lost
 * handler sends the closing plain report and ends the edit. Paint picks the frame by offsetting
 * into the strip. The property accessors touch only the record copy.
 */
#include "gui/GuiLed.h"

#include "gui/GuiBitmap.h"
#include "gui/GuiGesture.h"
#include "gui/GuiDrawContext.h"

GuiLed::~GuiLed()
{
    if (m_bCreated)
        GuiLed::Destroy();
}

bool GuiLed::Create(const GuiLedParam* param, int32_t tag, int32_t index)
{
    if (!param || !param->strip || param->frames < 1)
        return false;
    m_param = *param;
    // Example: a strip 20 wide and 120 high with 4 frames gives a 20 by 30 control.
    m_param.width = m_param.width ? m_param.width : m_param.strip->m_iWidth;
    m_param.height = m_param.height ? m_param.height : m_param.strip->m_iHeight / m_param.frames;
    m_rect = GuiMakeRect(m_param.x, m_param.y, m_param.width, m_param.height);
    SetMin(0, true);
    SetMax(m_param.frames - 1, true);
    FinishCreate(m_rect, tag, index);
    return true;
}

void GuiLed::Destroy()
{
    GuiControl::Destroy();
    // With the strip now null, Paint skips the frame draw.
    m_param = GuiLedParam{0, 0, 0, 0, nullptr, nullptr, 0, 0, 0, 0};
}

bool GuiLed::OnLButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlMouseDown(this, x, y, flags))
        return true;
    GuiReleaseKeyListener();
    BeginCapture();
    BeginEdit();
    // The flag lets the listener tell this press report from the plain value sent when the gesture
    // ends. Example: value 2 is reported as 0x80000002.
    ReportValue(static_cast<int32_t>(static_cast<uint32_t>(m_iValue) | kGuiValuePressed));
    return true;
}

bool GuiLed::OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    // A fast second click is handled as another press, so it is not lost as a double-click.
    return OnLButtonDown(mouse, x, y, flags);
}

bool GuiLed::OnLButtonUp(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    // A listener that consumes the release keeps the gesture going.
    if (m_pListener && m_pListener->OnControlMouseUp(this, x, y, flags))
        return true;
    EndCapture();  // the gesture ends in OnCaptureLost
    return true;
}

void GuiLed::OnCaptureLost(GuiMouse*)
{
    // A press the listener consumed never reached BeginEdit, so there is no edit to close.
    if (!IsGestureRunning())
        return;
    // The value now, after whatever the owner did on the press.
    ReportValue(m_iValue);
    EndEdit();
}

bool GuiLed::OnRButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener)
        m_pListener->OnControlRightButtonDown(this, x, y, flags);
    return true;
}

bool GuiLed::OnMouseMove(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener)
        m_pListener->OnControlMouseMove(this, x, y, flags);
    return true;
}

void GuiLed::Paint(GuiDrawContext* dc)
{
    if (!dc || !m_bShown)
        return;
    dc->ClearRect(&m_rect);
    const int32_t width = m_rect.Width(), height = m_rect.Height();
    if (m_param.background)
        dc->PutBitmap(m_rect.left, m_rect.top, width, height, m_param.background, m_param.backgroundX,
                      m_param.backgroundY);
    if (m_param.strip)
        dc->PutBitmap(m_rect.left, m_rect.top, width, height, m_param.strip, 0, m_iValue * height);
}

void GuiLed::SetValue(int32_t value, bool markDirty)
{
    GuiSetClampedValue(this, value, markDirty);
}

int32_t GuiLed::GetProperty(int32_t n) const
{
    switch (n) {
    case kPropX: return m_param.x;
    case kPropY: return m_param.y;
    case kPropWidth: return m_param.width;
    case kPropHeight: return m_param.height;
    case kPropBackgroundX: return m_param.backgroundX;
    case kPropBackgroundY: return m_param.backgroundY;
    case kPropReserved: return m_param.reserved;
    case kPropFrames: return m_param.frames;
    default: return 0;
    }
}

// Width and height written here do not resize m_rect, so Paint keeps the size and frame pitch set
// by Create.
void GuiLed::SetProperty(int32_t n, int32_t value, GuiBitmap* bitmap)
{
    switch (n) {
    case kPropX: m_param.x = value; break;
    case kPropY: m_param.y = value; break;
    case kPropWidth: m_param.width = value; break;
    case kPropHeight: m_param.height = value; break;
    case kPropStrip: m_param.strip = bitmap; break;
    case kPropBackground: m_param.background = bitmap; break;
    case kPropBackgroundX: m_param.backgroundX = value; break;
    case kPropBackgroundY: m_param.backgroundY = value; break;
    case kPropReserved: m_param.reserved = value; break;
    case kPropFrames: m_param.frames = value; break;
    default: break;
    }
}
