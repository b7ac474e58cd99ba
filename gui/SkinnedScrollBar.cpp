/*
 * Turns pointer presses, drags and held buttons into value requests for a vertical scroll bar and
 * draws its track, thumb and arrows. Create copies a layout record, then Layout derives the track,
 * thumb and travel lengths from the range, page size, insets and arrow size. Press sorts a press
 * into one of five zones with ZoneAt and sets m_iMode. OnMouseMove maps thumb drags back to
 * values, and Refresh counts down m_iCountdown to repeat arrow and page steps. Every step goes
 * through Request and ReportValue; apart from Create, only SetValue assigns m_iValue, so the thumb
 * moves once the owner sets the value.
 */
#include "gui/SkinnedScrollBar.h"

#include <algorithm>

#include "gui/GuiBitmap.h"
#include "gui/GuiDrawContext.h"

namespace pelm::synth {

namespace {

// The zones of a press, top to bottom.
enum Zone { kZoneBack, kZonePageBack, kZoneThumb, kZonePageForward, kZoneForward };

}  // namespace

bool SkinnedScrollBar::Create(const ScrollBarLayoutRecord* record, int32_t tag, int32_t index)
{
    if (!record)
        return false;
    m_iBackgroundX = record->backgroundX;
    m_iBackgroundY = record->backgroundY;
    m_pBackground = record->background;
    m_pArrows = record->arrows;
    m_bVertical = record->vertical != 0;
    m_uFirstColor = record->firstColor;
    m_uThumbColor = record->thumbColor;
    m_iSpare = record->spare;
    m_iPageSize = record->pageSize;
    m_iInsetLeft = record->insetLeft;
    m_iInsetTop = record->insetTop;
    m_iInsetRight = record->insetRight;
    m_iInsetBottom = record->insetBottom;
    // The arrow strip holds four stacked frames, so one arrow is a quarter of its height: an 80 px
    // strip gives 20 px arrows. Without a strip the arrows take no room in the track.
    m_iArrowSize = m_pArrows ? m_pArrows->m_iHeight / 4 : 0;
    m_iValue = record->initialValue;
    // FinishCreate has to set m_rect first, because Layout reads the control's size; Layout(false)
    // then fills the geometry without marking the control dirty.
    FinishCreate(GuiRect{record->x, record->y, record->x + record->width, record->y + record->height}, tag, index);
    Layout(false);
    return true;
}

void SkinnedScrollBar::Destroy()
{
    m_iMode = kNone;
    GuiControl::Destroy();
    m_bEnabled = false;
    m_bDirty = false;
}

void SkinnedScrollBar::Layout(bool redraw)
{
    // The range is inclusive: min 0 and max 9 give 10 positions.
    const int32_t positions = m_iMax - m_iMin + 1;
    const int32_t track = m_rect.Height() - m_iInsetTop - m_iInsetBottom - 2 * m_iArrowSize;
    const int32_t thickness = m_rect.Width() - m_iInsetLeft - m_iInsetRight;
    const int64_t k = static_cast<int64_t>(positions) - 1 + m_iPageSize;
    // The thumb gets the page's share of the range plus one page. For example, track 200, 10
    // positions and page 5 give k = 14 and a thumb of 5 * 200 / 14 = 71. The 64-bit product keeps
    // a large page times a long track from overflowing. A k of 0 or less gives the whole track.
    int32_t thumb = k > 0 ? static_cast<int32_t>(static_cast<int64_t>(m_iPageSize) * track / k) : track;
    // The thumb is at least kMinimumThumb, but the track wins when it is shorter than that.
    thumb = std::min(std::max(thumb, kMinimumThumb), track);
    // The old geometry is compared first, so a redraw is asked for only when something really
    // moved.
    const bool changed = positions != m_iPositions || track != m_iTrack || thickness != m_iThickness ||
                         thumb != m_iThumb;
    m_iPositions = positions;
    m_iTrack = track;
    m_iThickness = thickness;
    m_iThumb = thumb;
    m_iTravel = track - thumb;
    if (changed && redraw)
        SetDirty(true);
}

void SkinnedScrollBar::SetValue(int32_t value, bool redraw)
{
    // An unchanged value returns before SetDirty, so setting the same value never repaints.
    value = std::min(std::max(value, m_iMin), m_iMax);
    if (value == m_iValue)
        return;
    m_iValue = value;
    if (redraw)
        SetDirty(true);
}

void SkinnedScrollBar::SetMin(int32_t value, bool redraw)
{
    m_iMin = value;
    Layout(redraw);
}

void SkinnedScrollBar::SetMax(int32_t value, bool redraw)
{
    m_iMax = value;
    Layout(redraw);
}

void SkinnedScrollBar::SetPageSize(int32_t page, bool redraw)
{
    m_iPageSize = page;
    Layout(redraw);
}

int32_t SkinnedScrollBar::GetThumbPosition() const
{
    if (m_iPositions <= 1)
        return 0;
    const int32_t value = std::min(std::max(m_iValue, m_iMin), m_iMax);
    // Linear map from value to pixel: value 5 in 0..9 with travel 129 gives 5 * 129 / 9 = 71, then
    // shifted past the back arrow and top inset.
    return static_cast<int32_t>(static_cast<int64_t>(value - m_iMin) * m_iTravel / (m_iPositions - 1)) +
           m_iArrowSize + m_iInsetTop;
}

bool SkinnedScrollBar::IsScrollable() const
{
    return m_bEnabled && m_iTrack > m_iThumb;
}

int32_t SkinnedScrollBar::ZoneAt(int32_t c) const
{
    const int32_t height = m_rect.Height();
    // The arrow zones are tested first, so they win over the thumb. A coordinate above the control
    // falls into the page-back zone and one below it into the page-forward zone.
    if (c >= 0 && c < m_iArrowSize)
        return kZoneBack;
    if (c >= height - m_iArrowSize && c < height)
        return kZoneForward;
    const int32_t thumb = GetThumbPosition();
    if (c < thumb)
        return kZonePageBack;
    if (c >= thumb + m_iThumb)
        return kZonePageForward;
    return kZoneThumb;
}

void SkinnedScrollBar::Request(int32_t value)
{
    value = std::min(std::max(value, m_iMin), m_iMax);
    if (value != m_iValue)
        ReportValue(value);
}

bool SkinnedScrollBar::Press(int32_t x, int32_t y, GuiModifiers flags)
{
    // The listener may consume the press before capture is taken.
    if (m_pListener && m_pListener->OnControlMouseDown(this, x, y, flags))
        return true;
    // Capture is taken even when nothing can scroll, so the release still comes here; mode kNone
    // stops Refresh from repeating.
    BeginCapture();
    if (!IsScrollable()) {
        m_iMode = kNone;
        return true;
    }
    const int32_t c = y;
    switch (ZoneAt(c)) {
    case kZoneThumb:
        m_iMode = kThumb;
        m_iLastCoordinate = c;
        // A countdown of 0 keeps Refresh from repeating anything during a thumb drag.
        m_iCountdown = 0;
        m_iThumbStart = GetThumbPosition();
        break;
    case kZoneForward:
        m_iMode = kForward;
        m_iCountdown = kFirstRepeatMs;
        // Only the arrow cases mark the control dirty, because Paint shows the pressed arrow frame
        // from m_iMode.
        SetDirty(true);
        Request(m_iValue + 1);
        break;
    case kZoneBack:
        m_iMode = kBack;
        m_iCountdown = kFirstRepeatMs;
        SetDirty(true);
        Request(m_iValue - 1);
        break;
    case kZonePageBack:
        m_iMode = kPageBack;
        m_iCountdown = kFirstRepeatMs;
        Request(m_iValue - m_iPageSize);
        // The pointer coordinate is kept so Refresh repeats only while the pointer is still beyond
        // the thumb.
        m_iLastCoordinate = c;
        break;
    default:
        m_iMode = kPageForward;
        m_iCountdown = kFirstRepeatMs;
        Request(m_iValue + m_iPageSize);
        m_iLastCoordinate = c;
        break;
    }
    return true;
}

bool SkinnedScrollBar::OnLButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    return Press(x, y, flags);
}

bool SkinnedScrollBar::OnLButtonDblClk(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlDoubleClick(this, x, y, flags))
        return true;
    // A double click that the listener does not take becomes a press with no modifiers.
    return Press(x, y, 0);
}

bool SkinnedScrollBar::OnMouseMove(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (!m_bEnabled)
        return false;
    const int32_t c = y;
    // Moves reach the listener only while scrollable and with x inside the bar. Its result is
    // ignored here, unlike the other pointer events.
    if (IsScrollable() && m_pListener && x >= 0 && x < m_rect.Width())
        m_pListener->OnControlMouseMove(this, x, y, flags);
    if (m_iMode == kThumb) {
        // The thumb follows the pointer's movement from the last event, not the pointer's absolute
        // place. This start is kept unclamped, so after dragging past an end the pointer has to
        // come back as far before the value changes.
        const int32_t start = c - m_iLastCoordinate + m_iThumbStart;
        const int32_t q = std::min(std::max(start - m_iArrowSize - m_iInsetTop, 0), m_iTravel);
        // q is the thumb top's offset into the travel; for example, q 71 of travel 129 with 10
        // positions gives 9 * 71 / 129 = 4, so min + 4.
        Request(m_iTravel > 0 ? m_iMin + static_cast<int32_t>(static_cast<int64_t>(m_iPositions - 1) * q / m_iTravel)
                              : m_iMin);
        m_iThumbStart = start;
        m_iLastCoordinate = c;
    } else if (m_iMode == kPageBack || m_iMode == kPageForward) {
        m_iLastCoordinate = c;
    }
    return true;
}

bool SkinnedScrollBar::OnLButtonUp(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlMouseUp(this, x, y, flags))
        return true;
    // Only releases the capture; the press mode is cleared in OnCaptureLost.
    EndCapture();
    return true;
}

void SkinnedScrollBar::OnCaptureLost(GuiMouse*)
{
    if (m_pListener && m_pListener->OnControlCaptureLost(this))
        return;
    // Clearing the mode stops the auto-repeat, and the repaint shows the arrows unpressed.
    m_iMode = kNone;
    SetDirty(true);
}

void SkinnedScrollBar::Refresh(int32_t elapsedMs)
{
    if (m_iMode != kNone && m_iCountdown > 0) {
        m_iCountdown -= elapsedMs;
        if (m_iCountdown <= 0) {
            // One repeat fires per Refresh call: countdown 10 with 16 ms elapsed gives -6, then
            // 24. If a long frame still leaves it at 0 or below, it restarts at kRepeatMs rather
            // than firing several steps.
            m_iCountdown += kRepeatMs;
            if (m_iCountdown <= 0)
                m_iCountdown = kRepeatMs;
            switch (m_iMode) {
            case kForward: Request(m_iValue + 1); break;
            case kBack: Request(m_iValue - 1); break;
            case kPageBack:
                // Page repeats stop once the thumb has moved over the last pointer position,
                // because the zone there is no longer a page zone.
                if (ZoneAt(m_iLastCoordinate) == kZonePageBack)
                    Request(m_iValue - m_iPageSize);
                break;
            case kPageForward:
                if (ZoneAt(m_iLastCoordinate) == kZonePageForward)
                    Request(m_iValue + m_iPageSize);
                break;
            default: break;
            }
        }
    }
    // The base refresh runs on every call, whether or not a repeat fired.
    GuiControl::Refresh(elapsedMs);
}

void SkinnedScrollBar::Paint(GuiDrawContext* dc)
{
    if (!dc || !m_bShown)
        return;
    const int32_t left = m_rect.left, top = m_rect.top, width = m_rect.Width();
    dc->ClearRect(&m_rect);
    if (m_pBackground)
        dc->PutBitmap(&m_rect, m_pBackground, m_iBackgroundX, m_iBackgroundY);
    dc->SetFillColor(kTrackColor);
    dc->FillRoundRect(static_cast<float>(left), static_cast<float>(top), static_cast<float>(width),
                      static_cast<float>(m_rect.Height()), static_cast<float>(width) * 0.5f);
    const bool scrollable = IsScrollable();
    uint32_t thumbColor = m_uThumbColor;
    // Only the alpha byte is halved: 0xFF becomes 0x7F, and the RGB is kept.
    if (!scrollable)
        thumbColor = ((thumbColor >> 24) / 2) << 24 | (thumbColor & 0x00FFFFFFu);
    // A bar that cannot scroll draws its thumb at the top of the track.
    const int32_t p = scrollable ? GetThumbPosition() : m_iArrowSize + m_iInsetTop;
    dc->SetFillColor(thumbColor);
    dc->FillRoundRect(static_cast<float>(left + m_iInsetLeft), static_cast<float>(top + p),
                      static_cast<float>(m_iThickness), static_cast<float>(m_iThumb),
                      static_cast<float>(m_iThickness) * 0.5f);
    if (m_pArrows) {
        const float opacity = scrollable ? 1.0f : 0.5f;
        const int32_t w = m_pArrows->m_iWidth, h = m_iArrowSize;
        // The source y picks the frame: back at 0 or h when pressed, forward at 2h or 3h when
        // pressed.
        dc->PutBitmapAlpha(left, top, w, h, m_pArrows, opacity, 0, m_iMode == kBack ? h : 0);
        dc->PutBitmapAlpha(left, m_rect.bottom - h, w, h, m_pArrows, opacity, 0, m_iMode == kForward ? 3 * h : 2 * h);
    }
    if (HasKeyFocus())
        PaintHighlight(dc);
}

}  // namespace pelm::synth
