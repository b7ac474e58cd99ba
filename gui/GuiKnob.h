#pragma once
// Rotary controls: a knob drawn from a vertical strip of pre-rendered frames,
// the same knob with a coloured ring of three arcs around it, and a selector
// knob with a few detent positions.
//
// A knob never changes its own value during a drag: it reports what the
// gesture asks for (OnControlBeginEdit at the press, OnControlValueChanged,
// OnControlEndEdit when the capture ends) and shows a new value only when its
// owner calls SetValue. The gesture follows the process-wide knob mode read at
// the press (GuiGetKnobMode: 0 circular, 1 relative circular, 2 linear); Alt
// held at the press swaps circular and linear (relative counts as circular),
// Shift gives fine linear steps, Ctrl asks the listener for a default value.
//  - Circular: the value jumps to the pointer's place along the arc. Crossing
//    the gap at the bottom pins the value at the end it came from until the
//    pointer comes back within half the arc of where it left.
//  - Relative circular: turning the pointer around the centre adds to the
//    value, one full range per 300 degrees of turning.
//  - Linear: moving up adds the coarse step per pixel, snapping to its grid.
// Relative and linear accumulate past the ends: the pointer must travel back
// as far before the value leaves an end.

#include <cstdint>

#include "gui/GuiControl.h"
#include "gui/GuiGesture.h"

class GuiBitmap;

struct GuiKnobParam {
    int32_t x = 0, y = 0;
    int32_t width = 0;   // 0: the strip's width
    int32_t height = 0;  // control height and frame pitch; 0: strip height / frames
    GuiBitmap* strip = nullptr;       // frames stacked top to bottom; required
    GuiBitmap* background = nullptr;  // drawn under the frame when set
    int32_t backgroundX = 0, backgroundY = 0;
    int32_t frames = 1;  // at least 1
    int32_t reserved = 0;
    int32_t minimum = 0, maximum = 0;
    int32_t coarseStep = 0;  // value per pixel in linear mode, and the grid it snaps to
};

class GuiKnob : public GuiControl {
public:
    // The knobs' arc: from 246 degrees, 312 degrees clockwise.
    static constexpr float kArcStart = 4.2935100f;
    static constexpr float kArcSweep = -5.4454274f;

    GuiKnob() = default;
    ~GuiKnob() override;

    // False, changing nothing, for a null record or strip, or a frame count
    // below 1. The record is copied; the control is not added to a layer.
    bool Create(const GuiKnobParam* param, int32_t tag, int32_t index);
    using GuiControl::Create;

    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnRButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    void OnCaptureLost(GuiMouse* mouse) override;
    void Paint(GuiDrawContext* dc) override;
    void SetBackBitmap(GuiBitmap* bitmap, bool markDirty) override;
    void SetValue(int32_t value, bool markDirty) override;

    // Where a point (control coordinates) lies along the arc: 0 at the start, 1 at the end.
    float AngleToFraction(int32_t x, int32_t y) const;
    // The strip frame a value shows: trunc(value / maximum x frames - 1 / (frames - 1)),
    // 0 when negative or not finite (maximum 0, or one frame).
    static int32_t FrameOf(int32_t value, int32_t maximum, int32_t frames);

    const GuiKnobParam& GetParam() const { return m_param; }
    int32_t GetGestureMode() const { return m_iGestureMode; }

protected:
    GuiKnobParam m_param;
    GuiPoint m_ptReference;
    int32_t m_iAccumulator = 0;
    int32_t m_iLastValue = 0;
    int32_t m_iGestureMode = 0;
    GuiKnobArc m_arc = GuiKnobArc::FromRadians(kArcStart, kArcSweep);
    float m_fLastFraction = 0.0f;
    float m_fFrameHeight = 0.0f;
};

struct GuiAmountKnobParam : GuiKnobParam {
    int32_t marginX = 0, marginY = 0;  // room for the ring around the frame
};

// A knob with a ring of three arcs: the ring colour over the whole range, the
// range colour between the range points, and the ring colour again between
// the amount points. SetData moves the points.
class GuiAmountKnob : public GuiKnob {
public:
    // SetData kinds: {kind, value}.
    enum : int32_t { kRangeStart = 0, kAmountStart = 1, kRangeEnd = 2, kAmountEnd = 3 };

    GuiAmountKnob() = default;
    ~GuiAmountKnob() override;

    // As the knob; a record width (height) of 0 widens (heightens) the control
    // by twice the margin. After it the ring shows the range colour along the
    // whole range and no amount.
    bool Create(const GuiAmountKnobParam* param, int32_t tag, int32_t index);
    using GuiKnob::Create;

    void Paint(GuiDrawContext* dc) override;
    // data: two int32 {kind, value}; other kinds change nothing.
    void SetData(const void* data, bool markDirty) override;
    void PaintAmount(GuiDrawContext* dc);

    // The ring's angle of a value: counter-clockwise radians, the minimum at
    // 240 degrees, the maximum 300 degrees further clockwise.
    float RingAngle(int32_t value) const;

protected:
    int32_t m_iMarginX = 0;
    int32_t m_iMarginY = 0;
    int32_t m_iFrameWidth = 1;
    int32_t m_iFrameHeight = 1;
    int32_t m_iRingRadius = 24;
    int32_t m_iAmountEnd = 0;
    int32_t m_iRangeStart = 0;
    int32_t m_iAmountStart = 0;
    int32_t m_iRangeEnd = 1;
    uint32_t m_uRangeColor = 0xFF000000u;
    uint32_t m_uRingColor = 0xFF00CFFFu;
};

struct GuiSelectKnobParam {
    int32_t x = 0, y = 0;
    int32_t width = 0;   // 0: the strip's width
    int32_t height = 0;  // 0: strip height / positions
    GuiBitmap* strip = nullptr;  // one frame per position; required
    GuiBitmap* background = nullptr;
    int32_t backgroundX = 0, backgroundY = 0;
    int32_t positions = 1;  // at least 1
    int32_t reserved = 0;
    int32_t pixelsPerPosition = 16;  // vertical pixels per position in linear mode
    float startAngle = 135.0f;       // degrees, counter-clockwise from the positive x axis
    float sweep = -90.0f;            // degrees, negative = clockwise
};

// A selector knob: the value is the position, and the frame shown. Circular
// mode picks the position under the pointer's angle (the gap gives the end it
// is nearer); relative mode turns a fraction; linear mode moves one position
// per `pixels per position` pixels.
class GuiSelectKnob : public GuiControl {
public:
    GuiSelectKnob() = default;
    ~GuiSelectKnob() override;

    // False for a null record or strip, or fewer than 1 position.
    virtual bool Create(const GuiSelectKnobParam* param, int32_t tag, int32_t index);
    using GuiControl::Create;

    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnRButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    void OnCaptureLost(GuiMouse* mouse) override;
    void Paint(GuiDrawContext* dc) override;
    void SetValue(int32_t value, bool markDirty) override;

    float AngleToFraction(int32_t x, int32_t y) const;
    // trunc(f x positions - 1 / (2 x positions)), kept within 0 .. positions - 1.
    int32_t PositionOf(float fraction) const;

    const GuiSelectKnobParam& GetParam() const { return m_param; }
    int32_t GetGestureMode() const { return m_iGestureMode; }

protected:
    GuiSelectKnobParam m_param;
    GuiPoint m_ptReference;
    int32_t m_iAccumulator = 0;
    int32_t m_iLastValue = 0;
    int32_t m_iGestureMode = 0;
    GuiKnobArc m_arc;
    float m_fLastFraction = 0.0f;
    float m_fFractionAccumulator = 0.0f;
};

// The gesture mode of a press: the process-wide knob mode, or with Alt held
// circular when that mode is linear and linear otherwise.
int32_t GuiKnobGestureMode(GuiModifiers flags);
