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

#include "gui/QelControl.h"

struct QelSlideSwitchParam {
    int32_t x = 0, y = 0;
    int32_t width = 0, height = 0;  // 0: from the strip
    CQelBmp* strip = nullptr;       // one frame per position; required
    CQelBmp* background = nullptr;
    int32_t backgroundX = 0, backgroundY = 0;
    int32_t positions = 1;  // at least 1
};

class CQelCtrlSlideSwitch : public CQelControl {
public:
    CQelCtrlSlideSwitch() = default;
    ~CQelCtrlSlideSwitch() override;

    // False for a null record or strip, or fewer than 1 position. Default
    // size: the strip's width, strip height / positions. Range 0 .. positions - 1.
    bool Create(const QelSlideSwitchParam* param, int32_t tag, int32_t index);
    using CQelControl::Create;

    bool OnLButtonDown(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags) override;
    bool OnLButtonDblClk(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags) override;
    bool OnLButtonUp(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags) override;
    bool OnRButtonDown(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags) override;
    bool OnMouseMove(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags) override;
    void OnCaptureLost(CQelMouse* mouse) override;
    void Paint(CQelDrawContext* dc) override;
    void SetValue(int32_t value, bool markDirty) override;

    // The position under a point (control coordinates), within the range.
    virtual int32_t PositionAt(int32_t x, int32_t y) const;

    const QelSlideSwitchParam& GetParam() const { return m_param; }

protected:
    // Where frame `frame` starts in the strip.
    virtual QelPoint FrameOrigin(int32_t frame) const;
    bool CreateSized(const QelSlideSwitchParam* param, int32_t tag, int32_t index, int32_t width, int32_t height);

    QelSlideSwitchParam m_param;
};

class CQelCtrlHorizontalSlideSwitch : public CQelCtrlSlideSwitch {
public:
    // As the vertical one; default size: strip width / positions, the strip's height.
    virtual bool Create(const QelSlideSwitchParam* param, int32_t tag, int32_t index);
    using CQelControl::Create;

    int32_t PositionAt(int32_t x, int32_t y) const override;

protected:
    QelPoint FrameOrigin(int32_t frame) const override;
};
