#pragma once
// Slide switches with a few positions, one strip frame per position. The
// vertical switch picks the position by pointer height, the top band being
// the highest value; a captured drag above or below the control gives the
// nearest end. It reports plain positions (no pressed bit) between
// OnControlBeginEdit and OnControlEndEdit, only when the position under the
// pointer differs from the shown one, so the owner's SetValue stops repeats.
// A gesture always ends with one OnControlEndEdit, also when the capture is
// taken away mid-drag. Disabled, it ignores presses and paints its frame at
// the disabled opacity.
//
// The horizontal switch lays its frames side by side (its default size is a
// strip width / positions) and picks by pointer x, the left band being the
// lowest value.

#include <cstdint>

#include "gui/GuiControl.h"

struct GuiSlideSwitchParam {
    int32_t x = 0, y = 0;
    int32_t width = 0, height = 0;  // 0: from the strip
    GuiBitmap* strip = nullptr;       // one frame per position; required
    GuiBitmap* background = nullptr;
    int32_t backgroundX = 0, backgroundY = 0;
    int32_t positions = 1;  // at least 1
};

class GuiSlideSwitch : public GuiControl {
public:
    GuiSlideSwitch() = default;
    ~GuiSlideSwitch() override;

    // False for a null record or strip, or fewer than 1 position. Default
    // size: the strip's width, strip height / positions. Range 0 .. positions - 1.
    bool Create(const GuiSlideSwitchParam* param, int32_t tag, int32_t index);
    using GuiControl::Create;

    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnRButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    void OnCaptureLost(GuiMouse* mouse) override;
    void Paint(GuiDrawContext* dc) override;
    void SetValue(int32_t value, bool markDirty) override;

    // The position under a point (control coordinates), within the range.
    virtual int32_t PositionAt(int32_t x, int32_t y) const;

    const GuiSlideSwitchParam& GetParam() const { return m_param; }

protected:
    // Where frame `frame` starts in the strip.
    virtual GuiPoint FrameOrigin(int32_t frame) const;
    bool CreateSized(const GuiSlideSwitchParam* param, int32_t tag, int32_t index, int32_t width, int32_t height);

    GuiSlideSwitchParam m_param;
};

class GuiHorizontalSlideSwitch : public GuiSlideSwitch {
public:
    // As the vertical one; default size: strip width / positions, the strip's height.
    virtual bool Create(const GuiSlideSwitchParam* param, int32_t tag, int32_t index);
    using GuiControl::Create;

    int32_t PositionAt(int32_t x, int32_t y) const override;

protected:
    GuiPoint FrameOrigin(int32_t frame) const override;
};
