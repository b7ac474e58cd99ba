#pragma once
// A wheel (pitch bend, modulation) dragged up and down: linear drag on the
// step grid as a knob's linear mode, nothing reported at the press. With
// spring-back set, the end of the gesture reports the rest value (the owner
// sets it, as every reported value). The frame can be chosen reversed
// (maximum - value) and only the top rows of each frame painted.

#include <cstdint>

#include "gui/GuiControl.h"

struct GuiWheelParam {
    int32_t x = 0, y = 0;
    int32_t width = 0;   // 0: the strip's width
    int32_t height = 0;  // frame pitch and control height; 0: strip height / frames
    GuiBitmap* strip = nullptr;       // frames stacked top to bottom; required
    GuiBitmap* background = nullptr;  // without one the wheel's area is filled opaque black
    int32_t backgroundX = 0, backgroundY = 0;
    int32_t frames = 1;  // at least 1
    int32_t minimum = 0, maximum = 0;
    int32_t step = 1;  // value per pixel, and the grid it snaps to
    int32_t restValue = 0;
    bool springBack = false;
};

class GuiWheel : public GuiControl {
public:
    GuiWheel() = default;
    ~GuiWheel() override;

    // False for a null record or strip, or a frame count below 1.
    bool Create(const GuiWheelParam* param, int32_t tag, int32_t index);
    using GuiControl::Create;

    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    // A right press is the listener's to take (a menu on the control); untaken, it passes on.
    bool OnRButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    void OnCaptureLost(GuiMouse* mouse) override;
    void Paint(GuiDrawContext* dc) override;
    void SetValue(int32_t value, bool markDirty) override;

    // True: the frame follows maximum - value.
    virtual void SetReversed(bool reversed);
    // The painted height; -1: the control's height. The frame pitch stays the control's height.
    virtual void SetVisibleHeight(int32_t height);

    // (pos - minimum) x frames / (maximum - minimum + 1), pos the value or, reversed, maximum - value.
    int32_t FrameShown() const;
    const GuiWheelParam& GetParam() const { return m_param; }

protected:
    GuiWheelParam m_param;
    GuiPoint m_ptReference;
    int32_t m_iAccumulator = 0;
    int32_t m_iLastValue = 0;
    bool m_bReversed = false;
    int32_t m_iVisibleHeight = -1;
};
