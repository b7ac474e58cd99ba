#pragma once
// Pieces the rotary and drag controls share: the clamped value store, the
// position of a point along a knob's arc, the turn between two pointer
// positions, and the linear drag on a step grid. Everything is computed in
// single precision in the order written: the values a knob reports depend on
// float rounding (straight above a 312-degree arc is 0.49999994, not 0.5).

#include <cstdint>

#include "gui/GuiGeometry.h"

class GuiControl;

constexpr float kGuiTwoPi = 6.2831855f;

// The shared SetValue of the knobs, LEDs, slide switches and wheel: raised to
// GetMin(), then lowered to GetMax(); stored (and marked dirty when asked)
// only when it differs. The listener is not told.
void GuiSetClampedValue(GuiControl* control, int32_t value, bool markDirty);

// Clears the process-wide key listener (a text field loses the keyboard) when
// the key object exists.
void GuiReleaseKeyListener();

// An arc of a knob: start counter-clockwise from the positive x axis with y
// up, sweep negative for clockwise, both in radians.
struct GuiKnobArc {
    float start = 0.0f;
    float sweep = -1.0f;
    float deadZone = 0.0f;    // half the gap: (2 pi - |sweep|) / 2
    float reciprocal = -1.0f;  // 1 / sweep

    // From the start and sweep; the derived members as the knobs compute them.
    static GuiKnobArc FromRadians(float start, float sweep);
    // Where (x, y) lies along the arc, 0 at the start, 1 at the end, for a
    // control of that size (centre at the integer halves). In the gap: the half
    // next to the end gives 1, the half next to the start and its middle 0.
    float Fraction(int32_t x, int32_t y, int32_t width, int32_t height) const;
};

// The pointer's turn around the centre of a width x height control from
// `from` to `to`: the two angles clockwise from straight up (atan2(x, -y)),
// the second one moved by a full turn so that the difference follows the
// turning direction (the sign of the cross product).
struct GuiTurn {
    float alpha = 0.0f;
    float beta = 0.0f;
};
GuiTurn GuiTurnAngles(GuiPoint from, GuiPoint to, int32_t width, int32_t height);

// One move of a linear drag: with fine (Shift) a step of 1 and no snapping;
// otherwise an accumulator off the step grid is first cut back to the grid
// (toward zero) and, when the pointer moved down, raised by one step. Then
// moving up by one pixel adds one step. The result is not clamped to the
// control's range (it saturates at the int32 limits only). A step of 0 or
// less has no grid.
int32_t GuiLinearDrag(int32_t accumulator, int32_t referenceY, int32_t y, int32_t step, bool fine);

// One circular move: a jump of more than half the arc from the last accepted
// fraction is a crossing of the gap and gives the end the pointer came from
// (1 or 0), leaving the last accepted fraction as it was; otherwise the
// fraction is accepted.
float GuiPinFraction(float* lastAccepted, float fraction);
