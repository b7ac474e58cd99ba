#pragma once
// A multi-position switch drawn from a frame strip. A press reports
// OnControlBeginEdit, then value | 0x80000000; the release (or any loss of
// the capture) reports the plain value, then OnControlEndEdit, exactly once
// per press. The switch never moves itself: the owner decides the new
// position from the report and calls SetValue. With the space-key flag, a
// space typed while it holds the key focus reports value | 0x80000000.

#include <cstdint>

#include "gui/QelCtrlButton.h"

// The strip holds 2 x positions images: a released and a pressed image per position.
struct QelSwitchParam {
    int32_t x = 0, y = 0;
    int32_t width = 0;   // 0: the strip's width
    int32_t height = 0;  // 0: the strip's height / (2 x positions)
    CQelBmp* strip = nullptr;
    CQelBmp* background = nullptr;
    int32_t backgroundX = 0, backgroundY = 0;
    int32_t positions = 1;
};

class CQelCtrlSwitch : public CQelControl {
public:
    CQelCtrlSwitch() = default;
    ~CQelCtrlSwitch() override;

    // False for a null record or strip or fewer than 1 position.
    bool Create(const QelSwitchParam* param, int32_t tag, int32_t index);
    using CQelControl::Create;
    void Destroy() override;
    void ResetParams() override;

    bool OnLButtonDown(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags) override;
    bool OnLButtonDblClk(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags) override;
    bool OnLButtonUp(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags) override;
    bool OnMouseMove(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags) override;
    bool OnRButtonDown(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags) override;
    void OnCaptureLost(CQelMouse* mouse) override;
    bool DoChar(int32_t character) override;
    void Paint(CQelDrawContext* dc) override;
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
    CQelBmp* m_pStrip = nullptr;
    CQelBmp* m_pBackground = nullptr;
    int32_t m_iBackgroundX = 0, m_iBackgroundY = 0;
    int32_t m_iPositions = 0;
    bool m_bOneFramePerPosition = false;
    bool m_bDisabledFrame = false;
    bool m_bSpaceKey = false;
    int32_t m_iFrameCount = 0;
    uint32_t m_uPressed = 0;
};
