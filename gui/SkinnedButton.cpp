/*
 * Draws the skinned button and handles its press. Paint clears and backfills the halo-widened
 * area, copies the strip frame for the current value and pressed state, adds the focus brackets
 * when enabled and focused, and lays the label over it. OnLButtonDown marks the press and takes
 * the mouse capture.
 */
#include "gui/SkinnedButton.h"

#include "gui/GuiBitmap.h"
#include "gui/GuiDrawContext.h"

namespace pelm::synth {

namespace {
// DrawText's code for centred text.
constexpr int32_t kDrawTextCentre = 0;
}  // namespace

void SkinnedButton::SetBracketInsets(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    m_iInsetLeft = left;
    m_iInsetTop = top;
    m_iInsetRight = right;
    m_iInsetBottom = bottom;
}

void SkinnedButton::Paint(GuiDrawContext* dc)
{
    if (!dc || !m_bCreated || !m_bShown)
        return;
    const int32_t halo = m_iHaloWidth;
    const GuiRect area = GuiInflateRect(m_rect, halo, halo);
    dc->ClearRect(&area);
    // The backdrop lines up with the panel behind the halo as well.
    if (m_param.background)
        dc->PutBitmap(&area, m_param.background, m_param.backgroundX - halo, m_param.backgroundY - halo);
    if (m_param.strip) {
        // Each value owns two strip frames stacked vertically, released then pressed, each as tall
        // as the control; value 1 pressed is frame 3, read from y = 3 x height.
        const int32_t frame = m_iValue * 2 + (m_uPressed ? 1 : 0);
        const int32_t sourceY = frame * m_rect.Height();
        if (m_bEnabled) {
            dc->PutBitmap(&m_rect, m_param.strip, 0, sourceY);
            if (HasKeyFocus())
                PaintHighlight(dc);
        } else {
            // A disabled button is drawn at the disabled opacity and never shows the focus
            // brackets.
            dc->PutBitmapAlpha(&m_rect, m_param.strip, m_fDisabledOpacity, 0, sourceY);
        }
    }
    if (!m_label.empty()) {
        const auto dx = static_cast<int32_t>(m_fLabelX), dy = static_cast<int32_t>(m_fLabelY);
        // The label box starts at the offsets and shrinks by them, keeping the right and bottom
        // edges; the size is scaled by 0.8, so the default 19 draws at 15.2.
        dc->DrawText(m_rect.left + dx, m_rect.top + dy, m_rect.Width() - dx, m_rect.Height() - dy, m_label,
                     m_labelFamily, m_fLabelSize * 0.8f, m_uLabelColor, kDrawTextCentre);
    }
}

void SkinnedButton::PaintHighlight(GuiDrawContext* dc)
{
    // A zero highlight colour or a bracket unit of zero or less draws nothing.
    if (!dc || !m_bCreated || !m_bShown || m_uHighlightColor == 0 || m_iBracketUnit <= 0)
        return;
    // With the default unit 5 each bracket arm is 20 long; every corner is a 4-thick bar of that
    // length plus a 4-wide bar of length minus 4 joined to it. The right and bottom corners are
    // placed 4 inside the edge plus the insets.
    const int32_t length = 4 * m_iBracketUnit;
    const int32_t x0 = m_rect.left + m_iInsetLeft, y0 = m_rect.top + m_iInsetTop;
    const int32_t x1 = m_rect.right + m_iInsetRight - 4, y1 = m_rect.bottom + m_iInsetBottom - 4;
    dc->SetFillColor(m_uHighlightColor);
    dc->FillRect(x0, y0, length, 4);
    dc->FillRect(x0, y0 + 4, 4, length - 4);
    dc->FillRect(x1 - length, y0, length, 4);
    dc->FillRect(x1 - 4, y0 + 4, 4, length - 4);
    dc->FillRect(x0, y1, length, 4);
    dc->FillRect(x0, y1 - length + 4, 4, length - 4);
    dc->FillRect(x1 - length, y1, length, 4);
    dc->FillRect(x1 - 4, y1 - length + 4, 4, length - 4);
}

bool SkinnedButton::OnLButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    // A listener that answers true takes the whole press: no focus change, no pressed state, no
    // capture.
    if (m_pListener && m_pListener->OnControlMouseDown(this, x, y, flags))
        return true;
    if (!m_bFocusUntouched) {
        if (m_bFocusable)
            SetKeyFocus(0);
        else
            ReleaseKeyFocusOf(nullptr);
    }
    m_uPressed = kGuiValuePressed;
    SetDirty(true);
    BeginCapture();
    return true;
}

}  // namespace pelm::synth
