#pragma once
// The skinned push button of the newer panels: the strip button with a
// halo-wide backdrop, an optional drawn label, focus shown as four corner
// brackets, and a flag that leaves the key focus alone on a press (so a list
// keeps typing while its buttons are clicked).

#include <cstdint>
#include <string>

#include "gui/GuiButton.h"

namespace pelm::synth {

class SkinnedButton : public GuiButton {
public:
    SkinnedButton() = default;

    // Backdrop over the halo area, frame 2 x value (+1 pressed), the label.
    void Paint(GuiDrawContext* dc) override;
    // Corner brackets 4 pixels thick and 4 x the bracket unit long.
    void PaintHighlight(GuiDrawContext* dc) override;
    // Pre-filter, key focus (unless left untouched), pressed, capture.
    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;

    void SetBracketUnit(int32_t unit) { m_iBracketUnit = unit; }
    void SetBracketInsets(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetLabel(const std::string& text) { m_label = text; SetDirty(true); }
    const std::string& GetLabel() const { return m_label; }
    void SetLabelOffsets(float x, float y) { m_fLabelX = x; m_fLabelY = y; }
    void SetLabelFontSize(float size) { m_fLabelSize = size; }
    // White with alpha 0 until set, so no label shows.
    void SetLabelColor(uint32_t argb) { m_uLabelColor = argb; SetDirty(true); }
    void SetLabelFont(const std::string& family) { m_labelFamily = family; }
    void SetKeyFocusUntouched(bool on) { m_bFocusUntouched = on; }
    void SetFocusable(bool on) { m_bFocusable = on; }
    void SetDisabledOpacity(float opacity) { m_fDisabledOpacity = opacity; }

private:
    int32_t m_iBracketUnit = 5;
    int32_t m_iInsetLeft = 0, m_iInsetTop = 0, m_iInsetRight = 0, m_iInsetBottom = 0;
    float m_fLabelX = 0.0f, m_fLabelY = 0.0f;
    float m_fLabelSize = 19.0f;
    uint32_t m_uLabelColor = 0x00FFFFFFu;
    std::string m_labelFamily = "Consolas";
    std::string m_label;
    bool m_bFocusUntouched = false;
};

}  // namespace pelm::synth
