#pragma once
// The skinned vertical scroll bar: a back arrow on top, a forward arrow at the
// bottom (a strip of four frames: back, back pressed, forward, forward
// pressed), a rounded track and a thumb sized by the page. It never moves by
// itself: presses, thumb drags and the auto-repeat (first repeat 500 ms after
// the press, then every 30 ms, driven by the owner's Refresh) report the
// wanted value with OnControlValueChanged, and the owner sets it.

#include <cstdint>

#include "gui/GuiControl.h"

namespace pelm::synth {

struct ScrollBarLayoutRecord {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t backgroundX = 0, backgroundY = 0;
    GuiBitmap* background = nullptr;
    GuiBitmap* arrows = nullptr;
    int32_t vertical = 1;
    uint32_t firstColor = 0;
    uint32_t thumbColor = 0xFFFFFFFFu;
    int32_t initialValue = 0;
    int32_t spare = 100;
    int32_t pageSize = 1;
    int32_t insetLeft = 0, insetTop = 0, insetRight = 0, insetBottom = 0;
};

class SkinnedScrollBar : public GuiControl {
public:
    // Press modes.
    enum : int32_t { kNone = 0, kThumb = 1, kForward = 2, kBack = 3, kPageBack = 4, kPageForward = 5 };
    static constexpr int32_t kFirstRepeatMs = 500;
    static constexpr int32_t kRepeatMs = 30;
    static constexpr int32_t kMinimumThumb = 10;
    static constexpr uint32_t kTrackColor = 0xFF242835u;

    SkinnedScrollBar() = default;

    // False without a record.
    bool Create(const ScrollBarLayoutRecord* record, int32_t tag, int32_t index);
    using GuiControl::Create;
    void Destroy() override;
    void Paint(GuiDrawContext* dc) override;
    void SetValue(int32_t value, bool redraw) override;
    void SetMin(int32_t value, bool redraw) override;
    void SetMax(int32_t value, bool redraw) override;
    // The auto-repeat of a held arrow or page zone, then the control's own refresh.
    void Refresh(int32_t elapsedMs) override;
    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    void OnCaptureLost(GuiMouse* mouse) override;

    void SetPageSize(int32_t page, bool redraw);
    int32_t GetPageSize() const { return m_iPageSize; }
    int32_t GetTrackLength() const { return m_iTrack; }
    int32_t GetThumbLength() const { return m_iThumb; }
    int32_t GetTravel() const { return m_iTravel; }
    // The thumb's top in control coordinates; 0 with nothing to scroll.
    int32_t GetThumbPosition() const;
    // Enabled and the track is longer than the thumb.
    bool IsScrollable() const;
    int32_t GetPressMode() const { return m_iMode; }

private:
    void Layout(bool redraw);
    // Clamped; reported only when it differs from the value.
    void Request(int32_t value);
    bool Press(int32_t x, int32_t y, GuiModifiers flags);
    int32_t ZoneAt(int32_t c) const;

    int32_t m_iBackgroundX = 0, m_iBackgroundY = 0;
    GuiBitmap* m_pBackground = nullptr;
    GuiBitmap* m_pArrows = nullptr;
    bool m_bVertical = true;
    uint32_t m_uFirstColor = 0;
    uint32_t m_uThumbColor = 0xFFFFFFFFu;
    int32_t m_iSpare = 100;
    int32_t m_iPageSize = 1;
    int32_t m_iInsetLeft = 0, m_iInsetTop = 0, m_iInsetRight = 0, m_iInsetBottom = 0;
    int32_t m_iMode = kNone;
    int32_t m_iPositions = 1;
    int32_t m_iTrack = 1, m_iThumb = 1, m_iThickness = 0, m_iTravel = 1;
    int32_t m_iLastCoordinate = 0;
    int32_t m_iThumbStart = 0;
    int32_t m_iCountdown = kFirstRepeatMs;
    int32_t m_iArrowSize = 0;
};

}  // namespace pelm::synth
