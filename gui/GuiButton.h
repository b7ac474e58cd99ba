#pragma once
// Push buttons: a strip-image button and a drawn text button. Both report
// their (unchanged) value once, when released over themselves; moving out
// before the release reports nothing. They never change their own value.

#include <cstdint>
#include <string>

#include "gui/GuiControl.h"

class GuiBitmap;

// The strip holds 2 x frames images: for each value a released, then a pressed image.
struct GuiButtonParam {
    int32_t x = 0, y = 0;
    int32_t width = 0;   // 0: the strip's width
    int32_t height = 0;  // 0: the strip's height / (2 x frames)
    GuiBitmap* strip = nullptr;
    GuiBitmap* background = nullptr;  // drawn under the button when set
    int32_t backgroundX = 0, backgroundY = 0;
    int32_t frames = 1;
};

// The press-and-release behaviour both buttons share (adds no operations of
// its own): pressed while the mouse is held over the control, the value
// reported once on a release over it, nothing when released elsewhere.
class GuiPushButton : public GuiControl {
public:
    // The listener's OnControlMouseDown first (true consumes); then pressed,
    // capture, cursor.
    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    // As a press.
    bool OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    // Only while holding the capture: reports the value when pressed, then releases.
    bool OnLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    // While holding the capture: pressed inside the control, released outside.
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    void OnCaptureLost(GuiMouse* mouse) override;

    bool IsPressed() const { return m_uPressed != 0; }

protected:
    uint32_t m_uPressed = 0;  // kGuiValuePressed while pressed
};

class GuiButton : public GuiPushButton {
public:
    GuiButton() = default;
    ~GuiButton() override;

    // False for a null record; the record is copied.
    bool Create(const GuiButtonParam* param, int32_t tag, int32_t index);
    using GuiControl::Create;
    void Destroy() override;

    // Frame 2 x value (+1 pressed); disabled: at the disabled opacity, no highlight.
    void Paint(GuiDrawContext* dc) override;
    // Clamped to 0 .. frames - 1.
    void SetValue(int32_t value, bool redraw) override;

    void SetBackColor(uint32_t argb);
    const GuiButtonParam& GetParam() const { return m_param; }

protected:
    GuiButtonParam m_param;
    uint32_t m_uBackColor = 0;
};

struct GuiTextButtonParam {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t cornerRadius = 0;
    const char* fontFamily = "Arial";
    int32_t fontHeight = 20;  // the label is drawn at trunc(fontHeight x 0.82) points
    uint32_t faceColor = 0xFFFFFFFFu;
    uint32_t faceColorPressed = 0xFF000000u;
    uint32_t textColor = 0xFF000000u;
    uint32_t textColorPressed = 0xFF000000u;
    GuiBitmap* background = nullptr;
    const char* label = "";
    int32_t backgroundX = 0, backgroundY = 0;
};

class GuiTextButton : public GuiPushButton {
public:
    GuiTextButton() = default;
    ~GuiTextButton() override;

    // False for a null record; the record, family and label are copied.
    bool Create(const GuiTextButtonParam* param, int32_t tag, int32_t index);
    using GuiControl::Create;
    void Destroy() override;

    // A rounded face and a centred label; pressed colours while pressed;
    // disabled: the normal colours at the disabled opacity.
    void Paint(GuiDrawContext* dc) override;
    // Clamped to 0 .. 1.
    void SetValue(int32_t value, bool redraw) override;

    const std::string& GetLabel() const { return m_label; }
    void SetLabel(const std::string& label);

protected:
    GuiTextButtonParam m_param;
    std::string m_fontFamily;
    std::string m_label;
};
