#pragma once
// The skinned text field: an entry field whose value keys always report
// (clamped, also when the value stays), whose value drag is scaled by a
// multiplier and also reported as list event 0, and whose focus is shown as
// corner brackets, optionally over a faint fill.

#include <cstdint>

#include "gui/GuiTextField.h"

namespace pelm::synth {

class SkinnedTextField : public GuiTextField {
public:
    // Highlight styles: none, brackets over a faint fill; any other value 0 or more: brackets only.
    static constexpr int32_t kHighlightNone = -1;
    static constexpr int32_t kHighlightFilled = 1;

    SkinnedTextField() = default;

    void PaintHighlight(GuiDrawContext* dc) override;
    // A created field with redraw set erases itself at once.
    void Hide(bool redraw) override;
    // Editing: as the field. Otherwise Escape gives up the key focus and the
    // arrows step the value, reported clamped even when unchanged.
    bool DoKeyDown(int32_t key, int32_t extra, GuiModifiers flags) override;
    // A press starts a value drag (begin edit); while editing it places the caret.
    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    // The capture pre-filter, then the end of the gesture.
    void OnCaptureLost(GuiMouse* mouse) override;

    void SetBracketUnit(int32_t unit) { m_iBracketUnit = unit; }
    void SetBracketInsets(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetHighlightStyle(int32_t style) { m_iHighlightStyle = style; }
    // 0: a press also asks the double-click pre-filter and, with double-click
    // editing on, starts editing with everything selected.
    void SetValuePressOnly(int32_t on) { m_iValuePressOnly = on; }
    // 0 counts as 1.
    void SetDragMultiplier(uint8_t multiplier) { m_uDragMultiplier = multiplier; }

private:
    int32_t m_iBracketUnit = 0;
    int32_t m_iInsetLeft = 0, m_iInsetTop = 0, m_iInsetRight = 0, m_iInsetBottom = 0;
    int32_t m_iHighlightStyle = kHighlightNone;
    int32_t m_iValuePressOnly = 1;
    uint8_t m_uDragMultiplier = 1;
};

}  // namespace pelm::synth
