#pragma once
// A horizontal level meter: a bar cut from the fully lit meter image and a
// held peak mark. Its owner feeds it values (SetFloatValue) and ages it
// (Refresh with the milliseconds since the previous tick): a value raises the
// bar at once and arms the peak mark for the hold time; the bar then falls at
// the fall rate and the mark goes when the hold time has run out. A click
// reports only OnControlBeginEdit and OnControlEndEdit.

#include <cstdint>

#include "gui/GuiControl.h"

struct GuiLevelMeterParam {
    int32_t x = 0, y = 0;
    int32_t width = 1, height = 1;  // 0: the meter bitmap's
    GuiBitmap* meter = nullptr;       // the fully lit image; required
    GuiBitmap* background = nullptr;
    int32_t backgroundX = 0, backgroundY = 0;
    int32_t reserved = 0;
    float minimum = -60.0f, maximum = 0.0f;
    // 0: values are linear amplitudes, shown as 10 x log10(v x v); otherwise
    // values are in the meter's units already.
    float directInput = 0.0f;
    float fallRate = 3000.0f;  // units per second
    int32_t peakHold = 0;      // milliseconds the peak mark stays
};

class GuiLevelMeter : public GuiControl {
public:
    GuiLevelMeter() = default;
    ~GuiLevelMeter() override;

    // False for a null record or meter bitmap.
    bool Create(const GuiLevelMeterParam* param, int32_t tag, int32_t index);
    using GuiControl::Create;

    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    void OnCaptureLost(GuiMouse* mouse) override;
    void Paint(GuiDrawContext* dc) override;
    // Ages the peak hold and lets the bar fall by the elapsed time, then the base refresh.
    void Refresh(int32_t elapsedMs) override;
    // Raises the bar (never lowers it) to the value within the range and
    // re-arms the peak at or above the held one. Non-finite values change nothing.
    void SetFloatValue(float value, bool markDirty);
    void SetFloatValue(float value) override { SetFloatValue(value, true); }

    float GetPeakLevel() const { return m_fPeakLevel; }
    int32_t GetPeakHoldRemaining() const { return m_iPeakHoldRemaining; }
    const GuiLevelMeterParam& GetParam() const { return m_param; }

protected:
    // trunc((level - minimum) / (maximum - minimum) x width); -1 when not finite.
    int32_t PixelsOf(float level) const;

    GuiLevelMeterParam m_param;
    float m_fPeakLevel = -40.0f;
    int32_t m_iPeakHoldRemaining = 0;
};
