/*
 * Draws a framed two-colour box holding a controller number, and makes it blink. Create checks the
 * parameter record, allocates a zeroed text buffer one byte longer than the column count, and
 * fills in any size left at 0 from the character image; Destroy frees the buffer and resets the
 * record. SetData copies text into that buffer and SetValue switches blinking on or off. Refresh
 * advances the blink phase on each tick and marks the control dirty only when the fill colour
 * flips; Paint then erases the box and draws the fill, the frame and the text.
 */
#include "editor/ControllerNumberDisplay.h"

#include <cstring>
#include <new>

#include "gui/GuiBitmap.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiSystem.h"

namespace pelm::synth {

// Sizes of 1 rather than 0 fill the record before Create and after Destroy.
ControllerNumberDisplayParam ControllerNumberDisplay::InitialParam()
{
    ControllerNumberDisplayParam param;
    param.width = param.height = 1;
    param.charWidth = param.charHeight = 1;
    param.m_iNumColumns = 1;
    return param;
}

ControllerNumberDisplay::ControllerNumberDisplay() : m_param(InitialParam()) {}

ControllerNumberDisplay::~ControllerNumberDisplay() = default;

bool ControllerNumberDisplay::Create(const ControllerNumberDisplayParam* param, int32_t tag, int32_t index)
{
    std::unique_ptr<char[]> text;
    try {
        if (!param)
            throw "pParam is invalid.";
        if (!param->m_pBmpChar)
            throw "m_pBmpChar is invalid.";
        if (param->m_iNumColumns < 1)
            throw "m_iNumColumns is smaller than 0.";
        text.reset(new (std::nothrow) char[static_cast<size_t>(param->m_iNumColumns) + 1]);
        if (!text)
            throw "Failed to allocate memory for text buffer.";
    } catch (const char* failure) {
        GuiTrace("ControllerNumberDisplay::Create() - %s", failure);
        return false;
    }
    std::memset(text.get(), 0, static_cast<size_t>(param->m_iNumColumns) + 1);
    m_text = std::move(text);
    m_param = *param;
    // Defaults are derived in this order so that width uses the derived character width. For
    // example, 2 columns over a 14-pixel-wide image give a width of 28.
    if (m_param.charWidth == 0)
        m_param.charWidth = m_param.m_pBmpChar->m_iWidth;
    if (m_param.charHeight == 0)
        m_param.charHeight = m_param.m_pBmpChar->m_iHeight / 128;
    if (m_param.width == 0)
        m_param.width = m_param.charWidth * m_param.m_iNumColumns;
    if (m_param.height == 0)
        m_param.height = m_param.charHeight;
    GuiControl::Create(m_param.x, m_param.y, m_param.width, m_param.height, tag);
    m_iIndex = index;
    m_iValue = 0;
    m_uFillColor = m_param.steadyColor;
    m_uBlinkPhase = 0;
    return true;
}

void ControllerNumberDisplay::Destroy()
{
    m_text.reset();
    m_param = InitialParam();
    GuiControl::Destroy();
}

void ControllerNumberDisplay::Erase(GuiDrawContext* dc)
{
    if (!dc)
        return;
    dc->ClearRect(&m_rect);
    if (m_param.background)
        dc->PutBitmap(&m_rect, m_param.background, m_param.backgroundX, m_param.backgroundY);
}

void ControllerNumberDisplay::Paint(GuiDrawContext* dc)
{
    if (!dc || !m_bShown)
        return;
    Erase(dc);
    const int32_t x = m_rect.left, y = m_rect.top;
    const int32_t width = m_rect.right - m_rect.left, height = m_rect.bottom - m_rect.top;
    // Whole-pixel rectangles, so the two-pixel frame stays sharp.
    auto fill = [dc](int32_t left, int32_t top, int32_t w, int32_t h) {
        const GuiRect r{left, top, left + w, top + h};
        dc->FillRect(&r);
    };
    dc->SetFillColor(m_uFillColor);
    // The fill is inset one pixel, and the frame pieces then cover two pixels on each side: the
    // left column spans the full height, the top row starts at x + 2, the right column starts at y
    // + 2, and the bottom row runs width - 4 between them.
    fill(x + 1, y + 1, width - 2, height - 2);
    dc->SetFillColor(m_param.frameColor);
    fill(x, y, 2, height);
    fill(x + 2, y, width - 2, 2);
    fill(m_rect.right - 2, y + 2, 2, height - 2);
    fill(x + 2, m_rect.bottom - 2, width - 4, 2);
    // The text is drawn in white at 80% of the font size over the whole box.
    dc->DrawText(x, y, width, height, GetText(), m_fontFamily, m_fFontSize * 0.8f, 0xFFFFFFFFu, 0);
}

void ControllerNumberDisplay::Refresh(int32_t elapsedMs)
{
    GuiControl::Refresh(elapsedMs);
    if (m_iValue == 0)
        return;
    const uint32_t old = m_uBlinkPhase;
    // A negative elapsed time counts as 0. The colour flips on crossing 250 ms: old 240 plus 20
    // gives 260 and the steady colour, while old 490 plus 20 wraps to 10 and the blink colour.
    const uint32_t phase = (old + static_cast<uint32_t>(elapsedMs > 0 ? elapsedMs : 0)) % kBlinkPeriodMs;
    m_uBlinkPhase = phase;
    if (phase >= kBlinkHalfMs && old < kBlinkHalfMs) {
        m_uFillColor = m_param.steadyColor;
        SetDirty(true);
    } else if (phase < kBlinkHalfMs && old >= kBlinkHalfMs) {
        m_uFillColor = m_param.blinkColor;
        SetDirty(true);
    }
}

void ControllerNumberDisplay::SetValue(int32_t value, bool redraw)
{
    // Any non-zero value counts as 1, so 1 and 5 are the same state.
    const int32_t blinking = value != 0 ? 1 : 0;
    if (blinking == m_iValue)
        return;
    m_iValue = blinking;
    m_uFillColor = blinking ? m_param.blinkColor : m_param.steadyColor;
    m_uBlinkPhase = 0;
    if (redraw)
        SetDirty(true);
}

void ControllerNumberDisplay::SetData(const void* text, bool redraw)
{
    if (!m_text)
        return;
    const size_t columns = static_cast<size_t>(m_param.m_iNumColumns);
    // The whole buffer, including the spare byte, is zeroed first, so text cut at the column count
    // is still terminated: "123" in two columns shows "12".
    std::memset(m_text.get(), 0, columns + 1);
    if (text)
        std::strncpy(m_text.get(), static_cast<const char*>(text), columns);
    if (redraw)
        SetDirty(true);
}

}  // namespace pelm::synth
