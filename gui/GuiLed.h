#pragma once
// A clickable lamp or multi-state indicator drawn from a frame strip: the
// value is the frame. A click reports OnControlBeginEdit, value | 0x80000000,
// then on release (or any loss of the capture) the plain value at that
// moment and OnControlEndEdit, once each. The owner decides what the click
// does and sets the new value.

#include <cstdint>

#include "gui/GuiControl.h"

struct GuiLedParam {
    int32_t x = 0, y = 0;
    int32_t width = 0;   // 0: the strip's width
    int32_t height = 0;  // 0: strip height / frames
    GuiBitmap* strip = nullptr;  // frames stacked top to bottom; required
    GuiBitmap* background = nullptr;
    int32_t backgroundX = 0, backgroundY = 0;
    int32_t reserved = 0;
    int32_t frames = 1;  // at least 1
};

class GuiLed : public GuiControl {
public:
    // Record fields by number for GetProperty / SetProperty.
    enum : int32_t {
        kPropX = 0, kPropY, kPropWidth, kPropHeight, kPropStrip, kPropBackground,
        kPropBackgroundX, kPropBackgroundY, kPropReserved, kPropFrames
    };

    GuiLed() = default;
    ~GuiLed() override;

    // False for a null record or strip, or a frame count below 1. Range 0 .. frames - 1.
    bool Create(const GuiLedParam* param, int32_t tag, int32_t index);
    using GuiControl::Create;
    // The base teardown, then the record copy zeroed.
    void Destroy() override;

    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnRButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    void OnCaptureLost(GuiMouse* mouse) override;
    void Paint(GuiDrawContext* dc) override;
    void SetValue(int32_t value, bool markDirty) override;

    // One field of the record copy; 0 for the bitmaps (4, 5) and unknown numbers.
    // Neither moves the rectangle nor changes the range.
    int32_t GetProperty(int32_t n) const override;
    // 4 and 5 take the bitmap argument; numbers above 9 are ignored.
    void SetProperty(int32_t n, int32_t value, GuiBitmap* bitmap);
    void SetProperty(int32_t n, int32_t value) override { SetProperty(n, value, nullptr); }

    const GuiLedParam& GetParam() const { return m_param; }

protected:
    GuiLedParam m_param{0, 0, 0, 0, nullptr, nullptr, 0, 0, 0, 0};
};
