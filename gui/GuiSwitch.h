#pragma once
// A multi-position switch drawn from a frame strip. A press reports
// OnControlBeginEdit, then value | 0x80000000; the release (or any loss of
// the capture) reports the plain value, then OnControlEndEdit, exactly once
// per press. The switch never moves itself: the owner decides the new
// position from the report and calls SetValue. With the space-key flag, a
// space typed while it holds the key focus reports value | 0x80000000.

#include <cstdint>

#include "gui/GuiButton.h"

// The strip holds 2 x positions images: a released and a pressed image per position.
struct GuiSwitchParam {
    int32_t x = 0, y = 0;
    int32_t width = 0;   // 0: the strip's width
    int32_t height = 0;  // 0: the strip's height / (2 x positions)
    GuiBitmap* strip = nullptr;
    GuiBitmap* background = nullptr;
    int32_t backgroundX = 0, backgroundY = 0;
    int32_t positions = 1;
};

class GuiSwitch : public GuiControl {
public:
    GuiSwitch() = default;
    ~GuiSwitch() override;

    // False for a null record or strip or fewer than 1 position.
    bool Create(const GuiSwitchParam* param, int32_t tag, int32_t index);
    using GuiControl::Create;
    void Destroy() override;
    void ResetParams() override;

    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnRButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    void OnCaptureLost(GuiMouse* mouse) override;
    bool DoChar(int32_t character) override;
    void Paint(GuiDrawContext* dc) override;
    // Bit 31 set: shown pressed; the position is the value without bit 31,
    // clamped to the range.
    void SetValue(int32_t value, bool redraw) override;

    void SetOneFramePerPosition(bool on) { m_bOneFramePerPosition = on; }
    void SetDisabledFrame(bool on) { m_bDisabledFrame = on; }
    void SetSpaceKey(bool on) { m_bSpaceKey = on; }
    void SetFocusable(bool on) { m_bFocusable = on; }
    bool IsPressed() const { return m_uPressed != 0; }
    int32_t GetPositions() const { return m_iPositions; }

protected:
    GuiBitmap* m_pStrip = nullptr;
    GuiBitmap* m_pBackground = nullptr;
    int32_t m_iBackgroundX = 0, m_iBackgroundY = 0;
    int32_t m_iPositions = 0;
    bool m_bOneFramePerPosition = false;
    bool m_bDisabledFrame = false;
    bool m_bSpaceKey = false;
    int32_t m_iFrameCount = 0;
    uint32_t m_uPressed = 0;
};
