/*
 * The skinned list control. A layout record creates it and fixes the slot height from the rows per
 * page. Painting covers the halo backdrop, the rows and the corner focus marks. The mouse, wheel
 * and key handlers move the selection or ask the listener to scroll. Row painting is split:
 * PaintRowBackground fills a row and chooses its text colour, TextBox places the text, and
 * PaintItemContent passes both to DrawText.
 */
#include "gui/SkinnedList.h"

#include "gui/GuiDrawContext.h"
#include "platform/Locks.h"
#include "gui/GuiWindowLayer.h"

namespace pelm::synth {

SkinnedList::SkinnedList()
{
    // An opaque white default, so the focus marks show unless the colour is set to zero.
    m_uHighlightColor = 0xFFFFFFFFu;
}

bool SkinnedList::Create(const ListLayoutRecord* record, int32_t tag, int32_t index)
{
    if (!record)
        return false;
    const GuiListParam& param = record->list;
    // Fewer than one row per page is refused, which also keeps the slot height division off zero.
    if (param.rowsPerPage < 1)
        return false;
    // The slot height is the list height shared among the rows per page, so 300 over 6 rows gives
    // 50.
    if (!CreateList(param, static_cast<float>(param.width),
                    static_cast<float>(param.height) / static_cast<float>(param.rowsPerPage), tag, index))
        return false;
    m_uSelectedTextColor = record->selectedTextColor;
    m_uTextColor = record->textColor;
    m_uSpareColor = record->spareColor;
    m_uRowBackgroundColor = record->rowBackgroundColor;
    m_bNamedFont = record->namedFont;
    m_pGlyphWidths = record->glyphWidths;
    if (m_pGlyphWidths) {
        m_pGlyphWidths->glyphs = param.glyphs;
        // The shared glyph-width record is given this list's glyphs and the default family,
        // replacing any family it held.
        m_pGlyphWidths->fontFamily = kFontFamily;
    }
    // A text offset of zero means centring. With a slot of 50, glyph height 20 and vertical inset
    // 3, this gives 25 - 10 - 3 = 12.
    if (m_param.textY == 0)
        m_param.textY = static_cast<int32_t>(m_fSlotHeight / 2.0f) - m_param.glyphHeight / 2 - m_param.insetY;
    return true;
}

const char* SkinnedList::FontFamily() const
{
    // The default family is used when there is no glyph-width record or its family is empty.
    return m_pGlyphWidths && !m_pGlyphWidths->fontFamily.empty() ? m_pGlyphWidths->fontFamily.c_str()
                                                                   : kFontFamily;
}

void SkinnedList::Paint(GuiDrawContext* dc)
{
    if (!dc || !m_bCreated || !m_bShown)
        return;
    // The UI lock is held for the whole paint, including the push of the area to the layer.
    UiLock lock;
    m_bPartialRepaint = false;
    const GuiRect area = m_haloRect;
    dc->ClearRect(&area);
    if (m_param.background)
        dc->PutBitmap(&area, m_param.background, m_param.backgroundX - m_iHaloWidth,
                      m_param.backgroundY - m_iHaloWidth);
    PaintSlots(dc, true);
    // Sends the halo area to the layer with the control's immediate flag.
    if (m_pLayer)
        m_pLayer->RedrawRect(&area, m_bImmediate);
    if (HasKeyFocus())
        PaintHighlight(dc);
}

void SkinnedList::PaintHighlight(GuiDrawContext* dc)
{
    if (!dc || !m_bCreated || !m_bShown || m_uHighlightColor == 0)
        return;
    // The marks are a fixed 10 long and 4 thick. The right-hand marks end 4 pixels short of the
    // right edge, while the bottom ones reach the bottom edge.
    const int32_t l = m_haloRect.left, t = m_haloRect.top, r = m_haloRect.right, b = m_haloRect.bottom;
    dc->SetFillColor(m_uHighlightColor);
    dc->FillRect(l, t, 10, 4);
    dc->FillRect(l, t + 4, 4, 6);
    dc->FillRect(r - 14, t, 10, 4);
    dc->FillRect(r - 8, t + 4, 4, 6);
    dc->FillRect(l, b - 4, 10, 4);
    dc->FillRect(l, b - 10, 4, 6);
    dc->FillRect(r - 14, b - 4, 10, 4);
    dc->FillRect(r - 8, b - 10, 4, 6);
}

void SkinnedList::Erase(GuiDrawContext* dc)
{
    if (!dc)
        return;
    // Restores only the backdrop over the halo area, without rows or focus marks.
    dc->ClearRect(&m_haloRect);
    if (m_param.background)
        dc->PutBitmap(&m_haloRect, m_param.background, m_param.backgroundX - m_iHaloWidth,
                      m_param.backgroundY - m_iHaloWidth);
}

bool SkinnedList::OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    // The base list handles the press first. The key focus is taken only when the point is on an
    // item and the list does not already hold focus at index 0.
    GuiList::OnLButtonDown(mouse, x, y, flags);
    if (!(HasKeyFocus() && m_iKeyFocusIndex == 0) && GetItemAt(x, y) != -1)
        SetKeyFocus(0);
    return true;
}

bool SkinnedList::OnLButtonUp(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    // The capture ends before the listener is asked, so it is released even when the listener
    // takes the release.
    EndCapture();
    if (m_pListener && m_pListener->OnControlMouseUp(this, x, y, flags))
        return true;
    m_iPressItem = -1;
    m_iPressed = 0;
    m_iGesture = kGestureNone;
    return true;
}

bool SkinnedList::OnMouseMove(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    // The listener hears moves only over an item, and its answer is ignored.
    if (m_pListener && GetItemAt(x, y) != -1)
        m_pListener->OnControlMouseMove(this, x, y, flags);
    return MovePressed(x, y);
}

bool SkinnedList::OnMouseWheel(GuiMouse*, int32_t, int32_t, int32_t axis, int32_t delta, GuiModifiers)
{
    // Only axis 1 scrolls. The list does not move itself: it asks for a top line one above
    // (positive delta) or one below the current one.
    if (axis != 1)
        return false;
    SendListEvent(kEventScrollRequest, delta > 0 ? m_iTopLine - 1 : m_iTopLine + 1, nullptr);
    return true;
}

bool SkinnedList::DoKeyDown(int32_t key, int32_t, GuiModifiers)
{
    enum { kEnter = 13, kEscape = 27, kLeft = 28, kRight = 29, kUp = 30, kDown = 31 };
    if (key == kEscape) {
        if (m_bFocusable && HasKeyFocus())
            ReleaseKeyFocus();
        return true;
    }
    const bool arrow = key >= kLeft && key <= kDown;
    const int32_t s = GetFirstSelected();
    // An arrow with nothing selected selects the first item.
    if (s == -1 && arrow) {
        MoveSelectionTo(0);
        return true;
    }
    if (s != -1 && key == kEnter) {
        Activate(s);
        return true;
    }
    // Any other key is passed on together with the current selection.
    if (!arrow)
        return SendUnhandledKey(s, key, 0);
    const int32_t count = GetItemCount(), columns = m_param.columns;
    int32_t n = s;
    // Moves that would leave the item range keep the selection where it is. With 4 columns and 10
    // items, Down from 7 would reach 11, so it stays at 7. Left and Right step across row ends.
    switch (key) {
    case kLeft: n = s > 0 ? s - 1 : s; break;
    case kRight: n = s < count - 1 ? s + 1 : s; break;
    case kUp: n = s - columns >= 0 ? s - columns : s; break;
    default: n = s + columns < count ? s + columns : s; break;
    }
    MoveSelectionTo(n);
    return true;
}

GuiRect SkinnedList::TextBox(int32_t width, int32_t height) const
{
    const int32_t px = m_param.insetX, py = m_param.insetY;
    // With width 200, height 50, insets 5 and text offset 10, the box runs from (15, 15) to (190,
    // 35): the middle half of the inner height.
    const int32_t w = width - 2 * px, h = height - 2 * py;
    const int32_t x = m_param.textX + px, y = py + h / 4;
    return GuiRect{x, y, x + (w - m_param.textX - px), y + h / 2};
}

uint32_t SkinnedList::PaintRowBackground(GuiDrawContext* dc, const GuiListItem* row, int32_t width,
                                          int32_t height)
{
    const int32_t px = m_param.insetX, py = m_param.insetY;
    const int32_t w = width - 2 * px, h = height - 2 * py;
    dc->SetFillColor(row->selected ? m_param.selectedColor : m_uRowBackgroundColor);
    // The fill starts 2 below the inset, is 5 shorter and 1 wider than the inner area, and the
    // outline follows the same box.
    dc->FillRect(px, py + 2, w + 1, h - 5);
    if (row->outline) {
        dc->SetPenColor(0xFFFFFFFFu);
        dc->FrameRect(px, py + 2, w + 1, h - 5);
    }
    uint32_t color = row->selected ? m_uSelectedTextColor : m_uTextColor;
    // Rows that cannot be selected keep their colour but scale its alpha by the disabled opacity;
    // 0xFF at 0.5 becomes 127.
    if (!row->selectable) {
        const auto alpha = static_cast<uint32_t>(static_cast<float>(color >> 24) * m_fDisabledOpacity);
        color = (alpha << 24) | (color & 0x00FFFFFFu);
    }
    return color;
}

void SkinnedList::PaintItemContent(GuiDrawContext* dc, GuiListItem* row, int32_t, int32_t width,
                                    int32_t height)
{
    // The row background is painted first because it also supplies the text colour.
    const uint32_t color = PaintRowBackground(dc, row, width, height);
    const GuiRect box = TextBox(width, height);
    dc->DrawText(box.left, box.top, box.Width(), box.Height(), row->Text(), FontFamily(),
                 static_cast<float>(m_iFontSize), color, 1);
}

}  // namespace pelm::synth
