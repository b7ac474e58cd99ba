/*
 * Implements three rotary controls that share the gesture code. GuiKnob maps its value to a frame
 * of a vertical bitmap strip. GuiAmountKnob adds margins and coloured ring arcs for a range and an
 * amount, drawn under the strip frame. GuiSelectKnob steps through a fixed number of positions. A
 * press picks a gesture mode, takes the capture, begins an edit and remembers a reference point;
 * moves report values to the listener only when they change; losing the capture resets the cursor
 * and ends the edit. The shown value changes only through SetValue, which clamps it to the range.
 */
#include "gui/GuiKnob.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gui/EditorScaleTable.h"
#include "gui/GuiBitmap.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiKey.h"
#include "gui/GuiMouse.h"
#include "gui/GuiSystem.h"

namespace {

// These are the values of GuiGetKnobMode and of m_iGestureMode.
constexpr int32_t kModeCircular = 0;
constexpr int32_t kModeRelative = 1;
constexpr int32_t kModeLinear = 2;

// trunc(range x fraction) for a fraction the arc produced (0..1).
int32_t ValueOfFraction(int32_t minimum, int32_t maximum, float fraction)
{
    // Example: minimum 0, maximum 127 and fraction 0.5 give 63.5, truncated to 63.
    return static_cast<int32_t>(static_cast<float>(maximum - minimum) * fraction);
}

// The size a strip control takes: the record's, or the strip's width and a
// frame's height.
GuiRect StripRect(int32_t x, int32_t y, int32_t width, int32_t height, const GuiBitmap& strip, int32_t frames)
{
    // Example: a strip 40 wide and 2000 tall with 50 frames and zero width and height gives a 40 x
    // 40 rect.
    return GuiMakeRect(x, y, width ? width : strip.m_iWidth, height ? height : strip.m_iHeight / frames);
}

}  // namespace

int32_t GuiKnobGestureMode(GuiModifiers flags)
{
    const int32_t mode = GuiGetKnobMode();
    // With Alt held, linear becomes circular, while circular and relative both become linear.
    if (flags & kGuiAltKey)
        return mode == kModeLinear ? kModeCircular : kModeLinear;
    return mode;
}

// ---- GuiKnob ----

GuiKnob::~GuiKnob()
{
    if (m_bCreated)
        GuiControl::Destroy();
}

bool GuiKnob::Create(const GuiKnobParam* param, int32_t tag, int32_t index)
{
    // A frame count below 1 would divide by zero for the height and the frame.
    if (!param || !param->strip || param->frames < 1)
        return false;
    m_param = *param;
    m_rect = StripRect(m_param.x, m_param.y, m_param.width, m_param.height, *m_param.strip, m_param.frames);
    SetMin(m_param.minimum, true);
    SetMax(m_param.maximum, true);
    // Kept as a float for the source offset in Paint.
    m_fFrameHeight = static_cast<float>(m_rect.Height());
    // The dead zone and reciprocal are derived once here instead of on every Fraction call.
    m_arc = GuiKnobArc::FromRadians(kArcStart, kArcSweep);
    FinishCreate(m_rect, tag, index);
    return true;
}

float GuiKnob::AngleToFraction(int32_t x, int32_t y) const
{
    return m_arc.Fraction(x, y, m_rect.Width(), m_rect.Height());
}

int32_t GuiKnob::FrameOf(int32_t value, int32_t maximum, int32_t frames)
{
    // Example: value 64, maximum 127 and 64 frames give 32.252 - 0.0159, which is frame 32; value
    // 127 gives 63.98, capped at frame 63. With one frame the subtraction is 1/0, so the result is
    // minus infinity and frame 0 is shown.
    const float frame = static_cast<float>(value) / static_cast<float>(maximum) * static_cast<float>(frames) -
                        1.0f / static_cast<float>(frames - 1);
    // Negative, NaN (0 / 0) and infinite results all show the first frame.
    if (!(frame >= 0.0f) || !std::isfinite(frame))
        return 0;
    return static_cast<int32_t>(std::min(frame, static_cast<float>(frames - 1)));
}

bool GuiKnob::OnLButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlMouseDown(this, x, y, flags))
        return true;
    int32_t fallback = 0;
    // A Ctrl press first resets the knob to the listener's default value, when the listener
    // supplies one.
    if ((flags & kGuiControlKey) && m_pListener && m_pListener->GetControlDefaultValue(this, &fallback))
        SetValue(fallback, true);
    // The capture first: a capture this knob still held ends its old gesture
    // before the new one begins.
    BeginCapture();
    m_ptReference = GuiPoint{x, y};
    // Every mode starts from the shown value.
    m_iAccumulator = m_iLastValue = m_iValue;
    m_iGestureMode = GuiKnobGestureMode(flags);
    switch (m_iGestureMode) {
    case kModeCircular:
        m_fLastFraction = AngleToFraction(x, y);
        m_iLastValue = ValueOfFraction(m_param.minimum, m_param.maximum, m_fLastFraction);
        BeginEdit();
        // The value under the pointer is reported at once, so the knob jumps to where it was
        // pressed.
        ReportValue(m_iLastValue);
        break;
    case kModeRelative:
        // Relative mode reports nothing until the pointer turns.
        BeginEdit();
        break;
    default:
        BeginEdit();
        ReportValue(m_iAccumulator);
        break;
    }
    // This takes the keyboard from a text field.
    GuiReleaseKeyListener();
    return true;
}

bool GuiKnob::OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlDoubleClick(this, x, y, flags))
        return true;
    // A double-click the listener does not consume acts as a press.
    return OnLButtonDown(mouse, x, y, flags);
}

bool GuiKnob::OnLButtonUp(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    // A listener that consumes the release keeps the gesture going.
    if (m_pListener && m_pListener->OnControlMouseUp(this, x, y, flags))
        return true;
    if (!HoldsCapture())
        return false;
    EndCapture();  // ends the gesture in OnCaptureLost
    return true;
}

bool GuiKnob::OnRButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    // The listener's result is ignored, and the click is always consumed.
    if (m_pListener)
        m_pListener->OnControlRightButtonDown(this, x, y, flags);
    return true;
}

bool GuiKnob::OnMouseMove(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlMouseMove(this, x, y, flags))
        return true;
    if (!HoldsCapture())
        return true;
    const GuiPoint point{x, y};
    if (m_iGestureMode == kModeCircular) {
        // GuiPinFraction holds an end when the pointer crosses the gap, so the value does not wrap
        // from maximum to minimum.
        const float fraction = GuiPinFraction(&m_fLastFraction, AngleToFraction(x, y));
        const int32_t value = ValueOfFraction(m_param.minimum, m_param.maximum, fraction);
        if (value != m_iLastValue) {
            m_iLastValue = value;
            ReportValue(value);
        }
    } else if (m_iGestureMode == kModeRelative) {
        const GuiTurn turn = GuiTurnAngles(m_ptReference, point, m_rect.Width(), m_rect.Height());
        // A turn of 5.2359881 radians (300 degrees) covers the whole range, so a quarter turn
        // moves the value about three tenths of the range.
        const auto delta = static_cast<int32_t>(static_cast<float>(GetMax() - GetMin()) *
                                                (turn.beta / 5.2359881f - turn.alpha / 5.2359881f));
        const auto next = static_cast<int32_t>(
            std::clamp<int64_t>(static_cast<int64_t>(m_iAccumulator) + delta, INT32_MIN, INT32_MAX));
        // Small turns add up: the reference stays until the value moves.
        if (next == m_iAccumulator)
            return true;
        m_ptReference = point;
        m_iAccumulator = next;
        // The accumulator may run past the range and only the report is clamped. The std::max
        // keeps the clamp bounds ordered even when the maximum is below the minimum.
        ReportValue(std::clamp(next, GetMin(), std::max(GetMin(), GetMax())));
    } else {
        m_iAccumulator =
            GuiLinearDrag(m_iAccumulator, m_ptReference.y, y, m_param.coarseStep, (flags & kGuiShiftKey) != 0);
        const int32_t value = std::clamp(m_iAccumulator, GetMin(), std::max(GetMin(), GetMax()));
        if (value != m_iLastValue) {
            m_iLastValue = value;
            ReportValue(value);
        }
        // The reference follows every move, so each call sees only the pixels moved since the last
        // one.
        m_ptReference = point;
    }
    return true;
}

void GuiKnob::OnCaptureLost(GuiMouse* mouse)
{
    // Cursor 0 restores the default cursor that the gesture may have changed.
    if (mouse)
        mouse->SetCursor(0);
    EndEdit();
}

void GuiKnob::Paint(GuiDrawContext* dc)
{
    if (!dc || !m_bShown)
        return;
    const int32_t width = m_rect.Width(), height = m_rect.Height();
    const GuiBitmap* back = m_param.background;
    auto* offscreen = dynamic_cast<GuiOffscreenContext*>(dc);
    // The fast path is used only when the background rectangle lies wholly inside the back image
    // and the context is an offscreen one.
    if (offscreen && back && m_param.backgroundX >= 0 && m_param.backgroundY >= 0 &&
        m_param.backgroundX + width <= back->m_iWidth && m_param.backgroundY + height <= back->m_iHeight) {
        // The back image covers the knob: put over cleared pixels without
        // clearing them first.
        offscreen->PutBitmapOntoClear(m_rect.left, m_rect.top, width, height, m_param.background,
                                      m_param.backgroundX, m_param.backgroundY);
    } else {
        dc->ClearRect(static_cast<float>(m_rect.left), static_cast<float>(m_rect.top), static_cast<float>(width),
                      static_cast<float>(height));
        if (back)
            dc->PutBitmap(m_rect.left, m_rect.top, width, height, m_param.background, m_param.backgroundX,
                          m_param.backgroundY);
    }
    const int32_t frame = FrameOf(m_iValue, m_iMax, m_param.frames);
    // The source row is the frame index times the frame height.
    dc->PutBitmap(m_rect.left, m_rect.top, width, height, m_param.strip, 0,
                  static_cast<int32_t>(static_cast<float>(frame) * m_fFrameHeight));
}

void GuiKnob::SetBackBitmap(GuiBitmap* bitmap, bool markDirty)
{
    m_param.background = bitmap;
    if (markDirty)
        SetDirty(true);
}

void GuiKnob::SetValue(int32_t value, bool markDirty)
{
    GuiSetClampedValue(this, value, markDirty);
}

// ---- GuiAmountKnob ----

GuiAmountKnob::~GuiAmountKnob()
{
    if (m_bCreated)
        GuiControl::Destroy();
}

bool GuiAmountKnob::Create(const GuiAmountKnobParam* param, int32_t tag, int32_t index)
{
    try {
        if (!GuiKnob::Create(param, tag, index))
            throw "Failed to call GuiKnob::Create().";
    } catch (const char* message) {
        GuiTrace("GuiAmountKnob::Create() - %s", message);
        return false;
    }
    m_iMarginX = param->marginX;
    m_iMarginY = param->marginY;
    m_iFrameWidth = param->strip->m_iWidth;
    // The frame size comes from the strip, not from the rect, which may be enlarged just below.
    m_iFrameHeight = param->strip->m_iHeight / param->frames;
    if (param->width == 0)
        m_rect.right += 2 * m_iMarginX;
    if (param->height == 0)
        m_rect.bottom += 2 * m_iMarginY;
    m_haloRect = m_rect;
    m_iRangeStart = param->minimum;
    m_iRangeEnd = param->maximum;
    // The amount starts collapsed at the middle: 0..127 gives 63 for both ends.
    m_iAmountStart = m_iAmountEnd = (param->minimum + param->maximum) / 2;
    m_uRangeColor = 0xFFA8B5ECu;
    m_uRingColor = 0xFF2965D4u;
    return true;
}

float GuiAmountKnob::RingAngle(int32_t value) const
{
    const auto span = static_cast<float>(m_iMax - m_iMin);
    // The minimum maps to 240 degrees and the maximum to -60. Example: range 0..100 and value 50
    // give 90 degrees, which is 1.5707963 radians.
    return (240.0f - static_cast<float>(value - m_iMin) * 300.0f / span) * 0.017453292f;
}

void GuiAmountKnob::PaintAmount(GuiDrawContext* dc)
{
    // Without this check a zero span would divide by zero in RingAngle.
    if (!dc || m_iMax == m_iMin)  // no range, no ring
        return;
    const auto cx = static_cast<float>(m_rect.left + 30);
    const auto cy = static_cast<float>(m_rect.top + 26);
    const auto radius = static_cast<float>(m_iRingRadius);
    // The ring is as thick as both horizontal margins together.
    dc->SetPenWidth(static_cast<float>(2 * m_iMarginX));
    auto arc = [&](uint32_t colour, int32_t from, int32_t to) {
        dc->SetPenColor(colour);
        // The sweep is the start angle minus the end angle: 0 to 100 on a 0..100 range gives 240 -
        // (-60) = 300 degrees.
        dc->DrawArc(cx, cy, radius, RingAngle(from), RingAngle(from) - RingAngle(to));
    };
    // The arcs are drawn in order (whole ring, range, amount), each over the one before.
    arc(m_uRingColor, 0, m_iMax);
    arc(m_uRangeColor, m_iRangeStart, m_iRangeEnd);
    arc(m_uRingColor, m_iAmountStart, m_iAmountEnd);
}

void GuiAmountKnob::Paint(GuiDrawContext* dc)
{
    if (!dc || !m_bShown)
        return;
    dc->ClearRect(static_cast<float>(m_rect.left), static_cast<float>(m_rect.top),
                  static_cast<float>(m_rect.Width()), static_cast<float>(m_rect.Height()));
    if (m_param.background)
        dc->PutBitmap(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), m_param.background,
                      m_param.backgroundX, m_param.backgroundY);
    PaintAmount(dc);
    const int32_t frame = FrameOf(m_iValue, m_iMax, m_param.frames);
    // The frame is inset by the margins, so the ring shows around it.
    dc->PutBitmap(m_rect.left + m_iMarginX, m_rect.top + m_iMarginY, m_iFrameWidth, m_iFrameHeight, m_param.strip,
                  0, frame * m_iFrameHeight);
}

void GuiAmountKnob::SetData(const void* data, bool markDirty)
{
    if (!data)
        return;
    int32_t pair[2];
    // The data holds two int32 values, a selector and a new value. Copying them avoids any
    // alignment needs on the source.
    std::memcpy(pair, data, sizeof pair);
    int32_t* point = nullptr;
    switch (pair[0]) {
    case kRangeStart: point = &m_iRangeStart; break;
    case kAmountStart: point = &m_iAmountStart; break;
    case kRangeEnd: point = &m_iRangeEnd; break;
    case kAmountEnd: point = &m_iAmountEnd; break;
    // An unknown selector changes nothing.
    default: return;
    }
    if (*point == pair[1])
        return;
    *point = pair[1];
    if (markDirty)
        SetDirty(true);
}

// ---- GuiSelectKnob ----

GuiSelectKnob::~GuiSelectKnob()
{
    if (m_bCreated)
        GuiControl::Destroy();
}

bool GuiSelectKnob::Create(const GuiSelectKnobParam* param, int32_t tag, int32_t index)
{
    // A position count below 1 would divide by zero for the frame height.
    if (!param || !param->strip || param->positions < 1)
        return false;
    m_param = *param;
    m_rect = StripRect(m_param.x, m_param.y, m_param.width, m_param.height, *m_param.strip, m_param.positions);
    SetMin(0, true);
    SetMax(m_param.positions - 1, true);
    // The record gives degrees; the arc works in radians.
    m_arc = GuiKnobArc::FromRadians(m_param.startAngle / 180.0f * 3.1415927f, m_param.sweep / 180.0f * 3.1415927f);
    FinishCreate(m_rect, tag, index);
    return true;
}

float GuiSelectKnob::AngleToFraction(int32_t x, int32_t y) const
{
    return m_arc.Fraction(x, y, m_rect.Width(), m_rect.Height());
}

int32_t GuiSelectKnob::PositionOf(float fraction) const
{
    const auto positions = static_cast<float>(m_param.positions);
    // Example with 5 positions: fraction 0.5 gives 2.5 - 0.1 = 2.4, position 2; fraction 1 gives
    // 4.9, capped at 4; fraction 0.1 gives 0.4, position 0.
    const float p = fraction * positions - 1.0f / (2.0f * positions);
    // Kept in range before the conversion, so no fraction (even NaN from a
    // zero sweep) converts out of range.
    if (!(p >= 0.0f))
        return 0;
    if (p >= static_cast<float>(m_param.positions - 1))
        return m_param.positions - 1;
    return static_cast<int32_t>(p);
}

bool GuiSelectKnob::OnLButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlMouseDown(this, x, y, flags))
        return true;
    BeginCapture();
    // A count of 0 or less is raised to 1, so the linear division below never divides by zero.
    const int32_t pixels = std::max(m_param.pixelsPerPosition, 1);
    m_ptReference = GuiPoint{x, y};
    // Linear mode starts in the middle of the current position's band: value 3 with 10 pixels
    // gives 35, so 5 pixels up or 6 down change the position.
    m_iAccumulator = m_iValue * pixels + pixels / 2;
    m_iGestureMode = GuiKnobGestureMode(flags);
    switch (m_iGestureMode) {
    case kModeCircular:
        m_fLastFraction = AngleToFraction(x, y);
        m_iLastValue = PositionOf(m_fLastFraction);
        BeginEdit();
        ReportValue(m_iLastValue);
        break;
    case kModeRelative: {
        m_iAccumulator = m_iValue;
        const int32_t last = m_param.positions - 1;
        m_fFractionAccumulator =
            last > 0 ? static_cast<float>(std::clamp(m_iValue, 0, last)) / static_cast<float>(last) : 0.0f;
        BeginEdit();
        break;
    }
    default:
        BeginEdit();
        break;
    }
    // The key listener is dropped without being told, unlike the GuiReleaseKeyListener call in
    // GuiKnob.
    if (GuiKey* key = GuiGetKey(); key && key->GetListener())
        key->ReleaseFocus();
    return true;
}

bool GuiSelectKnob::OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    return OnLButtonDown(mouse, x, y, flags);
}

bool GuiSelectKnob::OnLButtonUp(GuiMouse*, int32_t, int32_t, GuiModifiers)
{
    if (!HoldsCapture())
        return false;
    EndCapture();
    return true;
}

bool GuiSelectKnob::OnRButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener)
        m_pListener->OnControlRightButtonDown(this, x, y, flags);
    return true;
}

bool GuiSelectKnob::OnMouseMove(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlMouseMove(this, x, y, flags))
        return true;
    if (!HoldsCapture())
        return true;
    const GuiPoint point{x, y};
    if (m_iGestureMode == kModeCircular) {
        const int32_t position = PositionOf(GuiPinFraction(&m_fLastFraction, AngleToFraction(x, y)));
        if (position != m_iLastValue) {
            m_iLastValue = position;
            ReportValue(position);
        }
    } else if (m_iGestureMode == kModeRelative) {
        const GuiTurn turn = GuiTurnAngles(m_ptReference, point, m_rect.Width(), m_rect.Height());
        // Half the turn, in radians, is taken as a change of fraction.
        float delta = (turn.beta - turn.alpha) * 0.5f;
        // An arc of more than a quarter turn turns slower.
        if (-1.5707964f > m_arc.sweep)
            delta *= 0.333f;
        const float fraction = m_fFractionAccumulator + delta;
        const int32_t position = PositionOf(fraction);
        // Until the position changes, neither the reference nor the fraction moves, so small turns
        // add up.
        if (position == m_iAccumulator)
            return true;
        m_ptReference = point;
        m_fFractionAccumulator = fraction;
        m_iAccumulator = position;
        ReportValue(std::clamp(position, GetMin(), std::max(GetMin(), GetMax())));
    } else {
        // Moving the pointer up adds one unit per pixel.
        m_iAccumulator = static_cast<int32_t>(std::clamp<int64_t>(
            static_cast<int64_t>(m_iAccumulator) + m_ptReference.y - y, INT32_MIN, INT32_MAX));
        const int32_t position =
            std::clamp(m_iAccumulator / std::max(m_param.pixelsPerPosition, 1), GetMin(), std::max(GetMin(), GetMax()));
        // Compared with the shown value: the owner's SetValue ends the repetition.
        if (position != m_iValue)
            ReportValue(position);
        m_ptReference = point;
    }
    return true;
}

void GuiSelectKnob::OnCaptureLost(GuiMouse* mouse)
{
    if (mouse)
        mouse->SetCursor(0);
    EndEdit();
}

void GuiSelectKnob::Paint(GuiDrawContext* dc)
{
    if (!dc || !m_bShown)
        return;
    dc->ClearRect(&m_rect);
    const int32_t width = m_rect.Width(), height = m_rect.Height();
    if (m_param.background)
        dc->PutBitmap(m_rect.left, m_rect.top, width, height, m_param.background, m_param.backgroundX,
                      m_param.backgroundY);
    // The frame index is the value itself, so position p is read from row p x height.
    dc->PutBitmap(m_rect.left, m_rect.top, width, height, m_param.strip, 0, m_iValue * height);
}

void GuiSelectKnob::SetValue(int32_t value, bool markDirty)
{
    GuiSetClampedValue(this, value, markDirty);
}
