#include "editor/ToolTipLayer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "gui/GuiDrawContext.h"
#include "gui/GuiWindow.h"

namespace pelm::synth {

namespace {
// The frame is drawn this far inside the layer and is this wide.
constexpr int32_t kFrameInset = 2;
constexpr int32_t kFrameWidth = 2;
// The scaled copy's last screen column blends the picture's last pixels with
// the blank past its edge, or is cut off: at the smallest editor scale (0.2)
// that takes up to the last 8 skin pixels. A box kept this far inside keeps
// its whole frame on the screen at every scale.
constexpr int32_t kRightEdgeMargin = 8;
}  // namespace

ToolTipLayer::ToolTipLayer(std::string fontFamily, uint32_t backgroundColor, uint32_t textColor)
    : m_uBackgroundColor(backgroundColor), m_uTextColor(textColor), m_fontFamily(std::move(fontFamily))
{
}

bool ToolTipLayer::OnCreate()
{
    SetLine(0, "", false);
    SetLine(1, "", false);
    m_bRedrawPending = true;
    return true;
}

void ToolTipLayer::SetLine(int32_t line, const char* text, bool redraw)
{
    if (line != 0 && line != 1)
        return;
    auto& field = m_lines[static_cast<size_t>(line)];
    field.fill(0);
    if (text)
        std::memcpy(field.data(), text, std::min<size_t>(std::strlen(text), kLineCapacity - 1));
    if (redraw)
        SetDirty(true);
}

const char* ToolTipLayer::GetLine(int32_t line) const
{
    return line == 0 || line == 1 ? m_lines[static_cast<size_t>(line)].data() : "";
}

void ToolTipLayer::Tick(int32_t)
{
    if (m_bFrozen)
        return;
    // One drawing serves a pending redraw and a dirty box alike.
    if (m_bRedrawPending || m_bDirty) {
        m_bRedrawPending = false;
        m_bDirty = false;
        Draw();
    }
}

void ToolTipLayer::SetWidthInChars(int32_t chars, bool redraw)
{
    const int32_t width = std::min(chars, kMaxWidthInChars);
    if (width != m_iWidthInChars) {
        m_iWidthInChars = width;
        SetDirty(true);
    }
    if (redraw)
        SetDirty(true);
}

int32_t ToolTipLayer::MeasureWidth(const char* line1, const char* line2) const
{
    int32_t chars = m_iWidthInChars;
    if (line1 || line2)
        chars = static_cast<int32_t>(std::max(line1 ? std::strlen(line1) : 0, line2 ? std::strlen(line2) : 0));
    return (m_iFontSize - m_iNarrowing) * chars + m_iMarginRight + m_iMarginLeft;
}

int32_t ToolTipLayer::GetBoxWidth() const
{
    return (m_iFontSize - m_iNarrowing) * m_iWidthInChars + m_iMarginRight + m_iMarginLeft;
}

int32_t ToolTipLayer::GetBoxHeight() const
{
    return m_iMarginBottom + 2 * m_iFontSize + 16 + m_iMarginTop;
}

void ToolTipLayer::RequestRedraw(bool now)
{
    m_bRedrawPending = true;
    if (now)
        Draw();
}

void ToolTipLayer::Draw()
{
    GuiDrawContext* dc = GetContext();
    if (!dc)
        return;
    const int32_t w = GetBoxWidth(), h = GetBoxHeight();
    // The box is drawn from the frame inset to w + inset: that right edge
    // stays inside the picture (the window's base layer, else the layer
    // itself) by the margin the scaled copy needs.
    const GuiWindowLayer* base = GetWindow() ? GetWindow()->GetBaseLayer() : nullptr;
    const int32_t limit = (base ? base->GetRect().right : GetRect().right) - kRightEdgeMargin;
    if (GetRect().left + w + kFrameInset > limit)
        MoveTo(limit - w - kFrameInset, GetRect().top, false);

    dc->ClearRect(0, 0, GetWidth(), GetHeight());
    dc->SetFillColor(m_uTextColor);
    const GuiRect frame{kFrameInset, kFrameInset, kFrameInset + w, kFrameInset + h};
    dc->FillRect(&frame);
    const int32_t inside = kFrameInset + kFrameWidth;
    const GuiRect box{inside, inside, w, h};
    dc->ClearRect(&box);
    dc->SetFillColor(m_uBackgroundColor);
    dc->FillRect(&box);
    for (int32_t i = 0; i < 2; ++i) {
        const char* text = m_lines[static_cast<size_t>(i)].data();
        if (!*text)
            continue;
        dc->DrawTextAt(static_cast<float>(m_iMarginLeft + 2),
                       static_cast<float>((m_iFontSize + 4) * i + m_iMarginTop + 2), text, m_fontFamily,
                       static_cast<float>(m_iFontSize), m_uTextColor);
    }
    RedrawAll(false);
}

}  // namespace pelm::synth
