/*
 * Holds small helpers that turn pointer movement into control values: clamped value setting, knob
 * angles measured on an arc, two-point turn angles, vertical drag stepping and a guard against
 * jumps across a knob's gap. They keep no state of their own; callers hold the accumulators and
 * the last accepted fraction between events.
 */
#include "gui/GuiGesture.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/GuiControl.h"
#include "gui/GuiKey.h"

// Clamps the value to the control's min and max and returns when nothing changes. Otherwise it
// calls the GuiControl base SetValue directly, bypassing any override, and marks the control dirty
// when asked.
void GuiSetClampedValue(GuiControl* control, int32_t value, bool markDirty)
{
    value = std::max(value, control->GetMin());
    value = std::min(value, control->GetMax());
    if (value == control->GetValue())
        return;
    control->GuiControl::SetValue(value, false);
    if (markDirty)
        control->SetDirty(true);
}

void GuiReleaseKeyListener()
{
    if (GuiKey* key = GuiGetKey())
        key->ReleaseFocus();
}

GuiKnobArc GuiKnobArc::FromRadians(float start, float sweep)
{
    GuiKnobArc arc;
    arc.start = start;
    arc.sweep = sweep;
    // deadZone is half of the circle the arc leaves out: a sweep of 3π/2 leaves π/2, so deadZone
    // is π/4.
    arc.deadZone = (kGuiTwoPi - std::fabs(sweep)) * 0.5f;
    arc.reciprocal = 1.0f / sweep;
    return arc;
}

float GuiKnobArc::Fraction(int32_t x, int32_t y, int32_t width, int32_t height) const
{
    const auto dx = static_cast<float>(x - width / 2);
    const auto dy = static_cast<float>(y - height / 2);
    // Screen y points down, so dy is negated to make angles grow counterclockwise; the result is
    // then moved into 0 to 2π.
    float a = std::atan2(-dy, dx);
    if (a < 0.0f)
        a += kGuiTwoPi;
    auto wrap = [](float angle) {
        if (angle < 0.0f)
            return angle + kGuiTwoPi;
        if (angle > kGuiTwoPi)
            return angle - kGuiTwoPi;
        return angle;
    };
    if (sweep < 0.0f) {
        float along = a - start - sweep;
        const float w = wrap(along);
        // A negative sweep is measured back from the arc's end. Points in the gap snap to the
        // nearer end (the half past the arc gives 1, the other 0); for example, start π and sweep
        // -π at angle π/2 give 0.5.
        if (w > deadZone - sweep)
            return 1.0f;
        if (w > -sweep)
            return 0.0f;
        if (along > deadZone - sweep)
            along -= kGuiTwoPi;
        else if (along < -deadZone)
            along += kGuiTwoPi;
        return along * reciprocal + 1.0f;
    }
    float along = a - start;
    const float w = wrap(along);
    // Points in the gap snap to the nearer end. With start 0 and sweep π, angle π/2 gives 0.5,
    // 3π/2 gives 1 and 7π/4 gives 0.
    if (w > deadZone + sweep)
        return 0.0f;
    if (w > sweep)
        return 1.0f;
    if (along > deadZone + sweep)
        along -= kGuiTwoPi;
    else if (along < -deadZone)
        along += kGuiTwoPi;
    return along * reciprocal;
}

GuiTurn GuiTurnAngles(GuiPoint from, GuiPoint to, int32_t width, int32_t height)
{
    // Both angles are measured from straight up around the centre, increasing toward +x.
    const int32_t cx = width / 2, cy = height / 2;
    const int32_t ux = from.x - cx, uy = from.y - cy;
    const int32_t px = to.x - cx, py = to.y - cy;
    GuiTurn turn;
    turn.alpha = std::atan2(static_cast<float>(ux), static_cast<float>(-uy));
    turn.beta = std::atan2(static_cast<float>(px), static_cast<float>(-py));
    // The cross product's sign gives the turn direction. Beta is shifted by a full turn so that
    // beta minus alpha has that sign across the ±π seam: from (1,10) to (-1,10) relative to the
    // centre, alpha ≈ π-0.1 and beta ≈ -π+0.1 become ≈ π+0.1.
    const int64_t cross = static_cast<int64_t>(ux) * py - static_cast<int64_t>(uy) * px;
    if (cross > 0 && turn.alpha > turn.beta)
        turn.beta += kGuiTwoPi;
    else if (cross < 0 && turn.beta > turn.alpha)
        turn.beta -= kGuiTwoPi;
    return turn;
}

int32_t GuiLinearDrag(int32_t accumulator, int32_t referenceY, int32_t y, int32_t step, bool fine)
{
    if (fine)
        step = 1;
    int64_t next = accumulator;
    // A value off the step grid first snaps toward zero and gains one step on a downward drag.
    // With accumulator 27, step 10, reference 100 and y 102: 27 becomes 20, then 30, then 30-20 =
    // 10.
    if (!fine && step > 0 && next % step != 0) {
        next -= next % step;
        if (y > referenceY)
            next += step;
    }
    // Moving up adds: each pixel above the reference adds one step. The sum is clamped to the
    // int32 range.
    next += (static_cast<int64_t>(referenceY) - y) * step;
    next = std::clamp<int64_t>(next, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(next);
}

float GuiPinFraction(float* lastAccepted, float fraction)
{
    // A jump of more than half the range is taken to be the pointer crossing the gap. The value
    // stays pinned at the end it was near, without updating lastAccepted: from 0.9, a reading of
    // 0.1 returns 1.
    if (*lastAccepted - fraction > 0.5f)
        return 1.0f;
    if (fraction - *lastAccepted > 0.5f)
        return 0.0f;
    *lastAccepted = fraction;
    return fraction;
}
