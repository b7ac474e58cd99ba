/*
 * Plots an equaliser's combined response on a log-frequency, linear-gain grid, with a small square
 * handle for each band that the mouse can drag. Create copies the parameters and precomputes the
 * log10 frequency bounds that every axis conversion uses; SetData fills band fields and filter
 * coefficients one record at a time. Paint clears, lays the background, then draws the curve from
 * the summed band responses and the handles over it. A drag does not change the bands here: it
 * sends the wanted place or width to the listener as a record, and the bands change only through
 * SetData.
 */
#include "gui/GuiEqGraph.h"

#include <algorithm>
#include <cmath>

#include "gui/GuiDrawContext.h"
#include "gui/GuiKey.h"

namespace {

// Shift scales drag movement to a tenth; Alt turns horizontal movement into width changes.
constexpr GuiModifiers kShift = 1, kAlt = 4;

}  // namespace

GuiEqGraph::~GuiEqGraph()
{
    // Called by qualified name, so this class's Destroy runs and then the base teardown.
    if (m_bCreated)
        GuiEqGraph::Destroy();
}

bool GuiEqGraph::Create(const GuiEqGraphParam* param, int32_t tag, int32_t index)
{
    if (!param)
        return false;
    m_param = *param;
    m_iPlotWidth = param->width;
    m_iPlotHeight = param->height;
    // The display and drag bounds must be positive for these logs to be finite.
    m_fLogDisplayLow = std::log10(param->displayLow);
    m_fLogDisplayHigh = std::log10(param->displayHigh);
    m_fLogDragLow = std::log10(param->dragLow);
    m_fLogDragHigh = std::log10(param->dragHigh);
    // A negative band count leaves no bands.
    m_bands.assign(static_cast<size_t>(std::max(param->bandCount, 0)), GuiEqBand{});
    m_iDraggedBand = m_iHighlightedBand = -1;
    FinishCreate(GuiMakeRect(param->x, param->y, param->width, param->height), tag, index);
    return true;
}

void GuiEqGraph::Destroy()
{
    m_bands.clear();
    m_bands.shrink_to_fit();
    m_param = GuiEqGraphParam{};
    m_iDraggedBand = m_iHighlightedBand = -1;
    m_bCreated = false;
    GuiControl::Destroy();
}

// ---- axes ----

float GuiEqGraph::FreqToX(float frequency) const
{
    // Out-of-range or NaN frequencies give -1. Inside: display 20..20000 Hz and width 300 put 200
    // Hz at (2.301 - 1.301) / 3 * 300 = 100.
    if (!(frequency >= m_param.displayLow && frequency <= m_param.displayHigh))
        return -1.0f;
    return (std::log10(frequency) - m_fLogDisplayLow) / (m_fLogDisplayHigh - m_fLogDisplayLow) *
           static_cast<float>(m_iPlotWidth);
}

float GuiEqGraph::XToFreq(float x) const
{
    // A plot without width has only its left edge.
    const float position = m_iPlotWidth > 0 ? x / static_cast<float>(m_iPlotWidth) : 0.0f;
    const float e = position * (m_fLogDisplayHigh - m_fLogDisplayLow) + m_fLogDisplayLow;
    // An exponent of 0 or below, a frequency at or below 1 Hz, gives 0.0001 instead.
    return e > 0.0f ? std::pow(10.0f, e) : 0.0001f;
}

float GuiEqGraph::GainToY(float gain) const
{
    if (!(gain >= m_param.displayFloor && gain <= m_param.displayCeiling))
        return -1.0f;
    // The ceiling is at the top: floor -12, ceiling 12 and height 240 put a gain of 6 at (1 -
    // 18/24) * 240 = 60.
    return (1.0f - (gain - m_param.displayFloor) / (m_param.displayCeiling - m_param.displayFloor)) *
           static_cast<float>(m_iPlotHeight);
}

float GuiEqGraph::DragGainAt(float y) const
{
    // At least 1, so a plot without height divides by 1.
    const float height = static_cast<float>(std::max(m_iPlotHeight, 1));
    const float gain = (height - y) / height * (m_param.displayCeiling - m_param.displayFloor) + m_param.displayFloor;
    // The upper bound is raised to the floor when it lies below it, since std::clamp needs low <=
    // high.
    return std::clamp(gain, m_param.dragFloor, std::max(m_param.dragFloor, m_param.dragCeiling));
}

float GuiEqGraph::DragFrequencyAt(float x) const
{
    // As with the gain, the high bound is raised to the low bound if below it.
    return std::clamp(XToFreq(x), m_param.dragLow, std::max(m_param.dragLow, m_param.dragHigh));
}

// ---- response ----

float GuiEqGraph::GetResponse(float frequency, bool limited) const
{
    // Angle per sample, 2 pi f / sample rate; the cosines and sines give the unit-circle points
    // for one and two samples of delay.
    const float w = frequency * 6.2831855f / m_fSampleRate;
    const float c1 = std::cos(w), s1 = std::sin(w), c2 = std::cos(2.0f * w), s2 = std::sin(2.0f * w);
    float sum = 0.0f;
    for (const GuiEqBand& band : m_bands) {
        // N = b0 + b1 e^-jw + b2 e^-2jw, D = 1 + a1 e^-jw + a2 e^-2jw
        const float nRe = band.b0 + band.b1 * c1 + band.b2 * c2;
        const float nIm = -(band.b1 * s1 + band.b2 * s2);
        const float dRe = 1.0f + band.a1 * c1 + band.a2 * c2;
        const float dIm = -(band.a1 * s1 + band.a2 * s2);
        // Squared magnitude of N / D for this band.
        const float ratio = (nRe * nRe + nIm * nIm) / (dRe * dRe + dIm * dIm);
        // 10 * 0.4343 * ln is 10 * log10, so each band adds its power gain in decibels and the sum
        // is the response of the bands in series; a ratio of 4 adds about 6.02 dB.
        sum += static_cast<float>(10.0 * 0.4343 * std::log(static_cast<double>(ratio)));
    }
    // Limiting clamps into the display range, raising the ceiling to the floor if it lies below.
    if (limited)
        sum = std::clamp(sum, m_param.displayFloor, std::max(m_param.displayFloor, m_param.displayCeiling));
    return sum;
}

// ---- data ----

void GuiEqGraph::SetData(const void* data, bool markDirty)
{
    const auto* record = static_cast<const GuiEqGraphRecord*>(data);
    // A record with a band index out of range changes nothing but still marks the control dirty
    // when asked; the sample rate and highlight kinds also need a valid index.
    if (record && record->band >= 0 && record->band < GetBandCount()) {
        GuiEqBand& band = m_bands[static_cast<size_t>(record->band)];
        const float* v = record->values;
        switch (record->kind) {
        case 0: band.frequency = v[0]; break;
        case 1: band.width = v[0]; break;
        case 2: band.gain = v[0]; break;
        case 3:
            band.b0 = v[0];
            band.b1 = v[1];
            band.b2 = v[2];
            band.a1 = v[3];
            band.a2 = v[4];
            break;
        case 4: m_fSampleRate = v[0]; break;
        case 5: m_iHighlightedBand = record->band; break;
        default: break;
        }
    }
    if (markDirty)
        SetDirty(true);
}

// ---- painting ----

void GuiEqGraph::Paint(GuiDrawContext* dc)
{
    if (!dc || !m_bShown)
        return;
    dc->ClearRect(m_rect.left, m_rect.top, m_iPlotWidth, m_iPlotHeight);
    if (m_param.background)
        dc->PutBitmap(m_rect.left, m_rect.top, m_iPlotWidth, m_iPlotHeight, m_param.background, m_param.backgroundX,
                      m_param.backgroundY);
    PaintCurve(dc);
    PaintHandles(dc);
}

void GuiEqGraph::PaintCurve(GuiDrawContext* dc)
{
    if (!dc)
        return;
    dc->SetPenColor(m_param.curveColor);
    dc->SetPenWidth(1.0f);
    const auto left = static_cast<float>(m_rect.left), top = static_cast<float>(m_rect.top);
    const auto bottomRow = static_cast<float>(m_rect.Height() - 1);
    // The curve starts at the plot's left edge.
    float previous = GainToY(GetResponse(XToFreq(0.0f), false));
    dc->MoveTo(left, top + previous);
    // The curve breaks where it leaves the plot and ends at half the sample rate.
    for (int32_t x = 1; x <= m_iPlotWidth; ++x) {
        const float frequency = XToFreq(static_cast<float>(x));
        // Stops at half the sample rate, where the response is no longer defined for these
        // filters.
        if (frequency >= 0.5f * m_fSampleRate)
            break;
        const float row = GainToY(GetResponse(frequency, false));
        // A segment is drawn only when both ends lie in rows 0 .. height - 1; GainToY's -1 for
        // gains off the display counts as outside and breaks the line.
        const bool inside = previous >= 0.0f && previous <= bottomRow && row >= 0.0f && row <= bottomRow;
        if (inside)
            dc->LineTo(left + static_cast<float>(x), top + row);
        else
            dc->MoveTo(left + static_cast<float>(x), top + row);
        previous = row;
    }
}

void GuiEqGraph::PaintHandles(GuiDrawContext* dc)
{
    if (!dc)
        return;
    dc->SetPenWidth(4.0f);
    for (int32_t i = 0; i < GetBandCount(); ++i) {
        const GuiEqBand& band = m_bands[static_cast<size_t>(i)];
        const auto hx = static_cast<int32_t>(FreqToX(band.frequency));
        const auto hy = static_cast<int32_t>(GainToY(band.gain));
        const bool highlighted = i == m_iHighlightedBand;
        dc->SetPenColor(highlighted ? m_param.highlightPen : m_param.normalPen);
        dc->SetFillColor(highlighted ? m_param.highlightFill : m_param.normalFill);
        // The -2 centres the 5 by 5 square on the handle point.
        const int32_t x = m_rect.left - 2 + hx, y = m_rect.top - 2 + hy;
        dc->ClearRect(x, y, 5, 5);
        dc->FillRect(x, y, 5, 5);
        dc->FrameRect(x, y, 5, 5);
    }
}

// ---- mouse ----

int32_t GuiEqGraph::HitBand(float x, float y) const
{
    // Starts above any distance inside the plot, so the nearest band wins and is then checked
    // against kHandleReach.
    float best = static_cast<float>(m_rect.Width() + m_rect.Height());
    int32_t found = -1;
    for (int32_t i = 0; i < GetBandCount(); ++i) {
        const GuiEqBand& band = m_bands[static_cast<size_t>(i)];
        const float dx = x - FreqToX(band.frequency), dy = y - GainToY(band.gain);
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found >= 0 && best <= kHandleReach ? found : -1;
}

void GuiEqGraph::ReportPlace(float x, float y)
{
    // Reports frequency and gain together, each clamped to the drag bounds; the caller makes sure
    // a listener exists.
    GuiEqGraphRecord record;
    record.kind = 0;
    record.band = m_iDraggedBand;
    record.values[0] = DragFrequencyAt(x);
    record.values[1] = DragGainAt(y);
    m_pListener->OnControlDataChanged(this, &record);
}

bool GuiEqGraph::OnLButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    // A listener that handles the press itself ends all handling here.
    if (m_pListener && m_pListener->OnControlMouseDown(this, x, y, flags))
        return true;
    if (GuiKey* key = GuiGetKey())
        key->ReleaseFocus();
    // Capture is taken even when no handle is hit, so the release still comes back here.
    BeginCapture();
    // The first band in index order whose handle is within reach on both axes.
    for (int32_t i = 0; i < GetBandCount(); ++i) {
        const GuiEqBand& band = m_bands[static_cast<size_t>(i)];
        const auto hx = static_cast<int32_t>(FreqToX(band.frequency));
        const auto hy = static_cast<int32_t>(GainToY(band.gain));
        // A box test of 6 pixels on each axis; the first band in index order that passes is taken.
        if (std::abs(x - hx) > 6 || std::abs(y - hy) > 6)
            continue;
        m_iDraggedBand = i;
        // The virtual position is where later moves accumulate, so scaled Shift moves drift from
        // the pointer rather than snapping back to it.
        m_fVirtualX = static_cast<float>(x);
        m_fVirtualY = static_cast<float>(y);
        // Seeds the width accumulator from the band's current width, so Alt drags continue from
        // it.
        m_fWidthAccumulator = band.width * 9.5f + 0.5f;
        m_iLastX = x;
        m_iLastY = y;
        // The handle jumps to the pointer.
        if (m_pListener)
            ReportPlace(m_fVirtualX, m_fVirtualY);
        break;
    }
    return true;
}

bool GuiEqGraph::OnMouseMove(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlMouseMove(this, x, y, flags))
        return true;
    if (!HoldsCapture() || m_iDraggedBand < 0)
        return false;
    // A 10-pixel move with Shift counts as 1.
    const float scale = (flags & kShift) ? 0.1f : 1.0f;
    const float dx = static_cast<float>(x - m_iLastX) * scale;
    const float dy = static_cast<float>(y - m_iLastY) * scale;
    m_iLastX = x;
    m_iLastY = y;
    if (!m_pListener)
        return true;
    if (flags & kAlt) {
        // Only horizontal movement changes the width, by 0.1 per scaled pixel; the virtual
        // position stays put during Alt drags.
        m_fWidthAccumulator += 0.1f * dx;
        GuiEqGraphRecord record;
        record.kind = 1;
        record.band = m_iDraggedBand;
        record.values[0] = m_fWidthAccumulator;
        m_pListener->OnControlDataChanged(this, &record);
        return true;
    }
    m_fVirtualX += dx;
    m_fVirtualY += dy;
    ReportPlace(m_fVirtualX, m_fVirtualY);
    return true;
}

bool GuiEqGraph::OnLButtonUp(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    return EndCaptureWithMouseUp(x, y, flags);
}

void GuiEqGraph::OnCaptureLost(GuiMouse*)
{
    // Losing capture ends any drag; a non-zero value is then reported as 1.
    m_iDraggedBand = -1;
    if (m_iValue != 0)
        ReportValue(1);
}
