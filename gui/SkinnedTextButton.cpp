/*
 * Draws a button either from a strip of stacked frames or as a rounded, outlined body, with a text
 * label over it. Create copies the label settings and then hands the button record to
 * GuiButton::Create. Paint picks the strip frame from the value and the pressed state, then
 * PaintLabel measures the text and places it with AlignedOffset in the colour from LabelColor.
 */
#include "gui/SkinnedTextButton.h"

#include <algorithm>

#include "gui/GuiBitmap.h"
#include "gui/GuiDrawContext.h"

namespace pelm::synth {

namespace {
constexpr float kCornerRadius = 8.0f;
constexpr float kOutlineWidth = 2.0f;

// Places an extent within the room: 0 puts it at the offset, 1 centres it and adds the offset, and
// any other value measures the offset back from the far edge. With room 100, extent 40 and offset
// 5 these give 5, 35 and 55.
int32_t AlignedOffset(int32_t alignment, int32_t offset, int32_t room, int32_t extent)
{
    switch (alignment) {
    case 0: return offset;
    case 1: return (room - extent) / 2 + offset;
    default: return room - offset - extent;
    }
}
}  // namespace

bool SkinnedTextButton::Create(const SkinnedTextButtonParam* param, int32_t tag, int32_t index)
{
    if (!param)
        return false;
    m_pGlyphWidths = param->glyphWidths;
    // A null label is stored as empty, so PaintLabel draws nothing.
    m_label = param->label ? param->label : "";
    m_uLitLabelColor = param->litLabelColor;
    m_uLabelColor = param->labelColor;
    m_iHorizontalAlignment = param->horizontalAlignment;
    m_iHorizontalOffset = param->horizontalOffset;
    m_iVerticalAlignment = param->verticalAlignment;
    m_iVerticalOffset = param->verticalOffset;
    // The button's own creation runs last and decides the result.
    return GuiButton::Create(&param->button, tag, index);
}

void SkinnedTextButton::SetText(const char* text, bool redraw)
{
    if (!text)
        return;
    m_label = text;
    if (redraw)
        SetDirty(true);
}

uint32_t SkinnedTextButton::LabelColor() const
{
    // Lit while pressed or while on, but not both: a pressed lit button shows what a release would do.
    const bool lit = (m_uPressed != 0) != (m_iValue != 0);
    uint32_t argb = lit ? m_uLitLabelColor : m_uLabelColor;
    if (!m_bEnabled) {
        // The alpha is scaled by the disabled opacity and capped at 255 for opacities above 1:
        // 0xFF at 0.5 gives 127.
        const auto alpha = static_cast<uint32_t>(static_cast<float>(argb >> 24) * m_fDisabledOpacity);
        argb = (std::min(alpha, 255u) << 24) | (argb & 0x00FFFFFFu);
    }
    return argb;
}

void SkinnedTextButton::Paint(GuiDrawContext* dc)
{
    if (!dc || !m_bShown)
        return;
    dc->ClearRect(&m_rect);
    if (m_param.background)
        dc->PutBitmap(&m_rect, m_param.background, m_param.backgroundX, m_param.backgroundY);
    // The strip stacks frames one control height apart: value 1 while pressed gives frame 3, at 3
    // * height.
    const int32_t frame = m_iValue * 2 + (m_uPressed ? 1 : 0);
    const int32_t sourceY = frame * m_rect.Height();
    const auto left = static_cast<float>(m_rect.left), top = static_cast<float>(m_rect.top);
    const auto width = static_cast<float>(m_rect.Width()), height = static_cast<float>(m_rect.Height());
    // A disabled button without a strip draws no body, only the label.
    if (!m_bEnabled) {
        if (m_param.strip)
            dc->PutBitmapAlpha(&m_rect, m_param.strip, m_fDisabledOpacity, 0, sourceY);
    } else if (!m_param.strip) {
        dc->SetFillColor(m_uBodyColor);
        dc->FillRoundRect(left, top, width, height, kCornerRadius);
        dc->SetPenColor(m_uOutlineColor);
        dc->SetPenWidth(kOutlineWidth);
        dc->FrameRoundRect(left, top, width, height, kCornerRadius);
    } else {
        dc->PutBitmap(&m_rect, m_param.strip, 0, sourceY);
    }
    PaintLabel(dc);
    if (HasKeyFocus())
        PaintHighlight(dc);
}

void SkinnedTextButton::PaintLabel(GuiDrawContext* dc)
{
    if (m_label.empty())
        return;
    // The glyph table's font size replaces the button's own, and the label is drawn at 80 % of it.
    const float base = m_pGlyphWidths ? static_cast<float>(m_pGlyphWidths->fontSize) : m_fFontSize;
    const float size = base * 0.8f;
    const GuiTextSize extent = dc->MeasureText(m_label, m_fontFamily, size, true);
    const int32_t dx = AlignedOffset(m_iHorizontalAlignment, m_iHorizontalOffset, m_rect.Width(), extent.width);
    const int32_t dy = AlignedOffset(m_iVerticalAlignment, m_iVerticalOffset, m_rect.Height(), extent.height);
    // Negative offsets are raised to 0, so a label wider or taller than the button starts at its
    // left or top edge.
    const int32_t x = m_rect.left + std::max(dx, 0), y = m_rect.top + std::max(dy, 0);
    dc->DrawTextAt(static_cast<float>(x), static_cast<float>(y), m_label, m_fontFamily, size, LabelColor());
}

}  // namespace pelm::synth
