#pragma once
// The skinned text button: a strip button, or without a strip a rounded body
// with an outline, carrying an aligned label that lights when exactly one of
// "pressed" and "value is not 0" holds.

#include <cstdint>
#include <string>

#include "gui/GuiButton.h"
#include "gui/GuiEditTextEngine.h"

namespace pelm::synth {

// The button record followed by the label's settings. Alignments: 0 left /
// top, 1 centre, 2 right / bottom; offsets in pixels from the aligned edge.
struct SkinnedTextButtonParam {
    GuiButtonParam button;
    const GuiGlyphWidthTable* glyphWidths = nullptr;  // its font size replaces the button's
    const char* label = nullptr;
    uint32_t litLabelColor = 0xFFFFFFFFu;
    uint32_t labelColor = 0xFFFFFFFFu;
    int32_t horizontalAlignment = 1;
    int32_t horizontalOffset = 0;
    int32_t verticalAlignment = 1;
    int32_t verticalOffset = 0;
};

class SkinnedTextButton : public GuiButton {
public:
    SkinnedTextButton() = default;

    // False without a record; copies the label and its settings.
    bool Create(const SkinnedTextButtonParam* param, int32_t tag, int32_t index);
    using GuiButton::Create;
    void Paint(GuiDrawContext* dc) override;

    // Nothing without a string.
    void SetText(const char* text, bool redraw);
    const std::string& GetText() const { return m_label; }
    void SetFontName(const std::string& family) { m_fontFamily = family; SetDirty(true); }
    void SetFontSize(float size) { m_fFontSize = size; SetDirty(true); }
    // The outline and the fill of the body drawn when there is no strip.
    void SetTextColor(uint32_t argb) { m_uOutlineColor = argb; SetDirty(true); }
    void SetBackColor(uint32_t argb) { m_uBodyColor = argb; SetDirty(true); }
    // Kept for the panels that set them; the drawing does not use them.
    void SetTextScale(float scale) { m_fTextScale = scale; }
    void SetTextOffset(float offset) { m_fTextOffset = offset; }
    void SetDisabledOpacity(float opacity) { m_fDisabledOpacity = opacity; }
    // The colour the label is drawn in now.
    uint32_t LabelColor() const;

private:
    void PaintLabel(GuiDrawContext* dc);

    const GuiGlyphWidthTable* m_pGlyphWidths = nullptr;
    std::string m_label;
    uint32_t m_uLabelColor = 0xFFFFFFFFu;
    uint32_t m_uLitLabelColor = 0xFFFFFFFFu;
    int32_t m_iHorizontalAlignment = 1, m_iHorizontalOffset = 0;
    int32_t m_iVerticalAlignment = 1, m_iVerticalOffset = 0;
    std::string m_fontFamily = "Consolas";
    float m_fFontSize = 12.0f;
    float m_fTextScale = 1.0f;
    float m_fTextOffset = 0.0f;
    uint32_t m_uOutlineColor = 0xFFFFFFFFu;
    uint32_t m_uBodyColor = 0xFF000000u;
};

}  // namespace pelm::synth
