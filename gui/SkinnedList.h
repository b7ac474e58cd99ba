#pragma once
// The skinned list: the list control with its own creation record, rows
// drawn in a named font over a filled row background (selected rows in their
// own colours, outlined rows framed in white), corner-bracket focus, a wheel
// that asks the owner to scroll, and its own key navigation with Escape.
// Every repaint draws the whole page.

#include <cstdint>

#include "gui/GuiList.h"
#include "gui/GuiEditTextEngine.h"

namespace pelm::synth {

struct ListLayoutRecord {
    GuiListParam list;                      // its selected colour is the selected-row background
    uint32_t selectedTextColor = 0xFFFFFFFFu;
    uint32_t textColor = 0xFFFFFFFFu;
    uint32_t spareColor = 0;
    uint32_t rowBackgroundColor = 0;
    bool namedFont = true;
    GuiGlyphWidthTable* glyphWidths = nullptr;  // gets the glyph strip and the font family
};

class SkinnedList : public GuiList {
public:
    static constexpr const char* kFontFamily = "Arial";

    SkinnedList();

    // False without a record or glyph strip, or with a width or height below 1.
    bool Create(const ListLayoutRecord* record, int32_t tag, int32_t index);
    using GuiControl::Create;

    void Paint(GuiDrawContext* dc) override;
    void PaintHighlight(GuiDrawContext* dc) override;
    void Erase(GuiDrawContext* dc) override;
    // The base press; a press on a row also takes the key focus.
    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    // Ends the press without selecting again.
    bool OnLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    // Vertical steps ask for the top line - 1 (up) or + 1 (down) with a scroll request.
    bool OnMouseWheel(GuiMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta,
                      GuiModifiers flags) override;
    // Enter 13, Escape 27, Left 28, Right 29, Up 30, Down 31.
    bool DoKeyDown(int32_t key, int32_t extra, GuiModifiers flags) override;
    void PaintItemContent(GuiDrawContext* dc, GuiListItem* row, int32_t i, int32_t width,
                          int32_t height) override;

    void SetFontSize(int32_t size) { m_iFontSize = size; SetDirty(true); }
    void SetFocusable(bool on) { m_bFocusable = on; }
    const char* FontFamily() const;

protected:
    // The filled (and outlined) row background, and the text colour of the row.
    uint32_t PaintRowBackground(GuiDrawContext* dc, const GuiListItem* row, int32_t width, int32_t height);
    // The row text box: x from the text start, y a quarter down, half the height.
    GuiRect TextBox(int32_t width, int32_t height) const;

    bool m_bNamedFont = true;
    GuiGlyphWidthTable* m_pGlyphWidths = nullptr;
    uint32_t m_uSelectedTextColor = 0xFFFFFFFFu;
    uint32_t m_uTextColor = 0xFFFFFFFFu;
    uint32_t m_uSpareColor = 0;
    uint32_t m_uRowBackgroundColor = 0;
    int32_t m_iFontSize = 24;
};

}  // namespace pelm::synth
