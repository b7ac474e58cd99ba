/*
 * Implements the tap editor's geometry, hit testing, drag reporting and drawing. GetTapPosition
 * maps a tap's angle and radius fractions to control coordinates, and PointToTap maps a point
 * back. NearestTap, with HitTap built on it, searches the taps by distance. A press picks the
 * nearest tap within pressDistance; the drag that follows moves a virtual point by the pointer's
 * motion (a tenth of it with Shift) and reports that point's fractions for the dragged tap. Taps
 * change only through SetData, and Paint draws the background and then PaintTaps.
 */
#include "gui/GuiTapEditor.h"

#include <algorithm>
#include <cmath>

#include "gui/GuiDrawContext.h"
#include "gui/GuiKey.h"

namespace {

// Modifier bit tested in OnMouseMove for fine dragging.
constexpr GuiModifiers kShift = 1;

float Distance(float dx, float dy)
{
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

GuiTapEditor::~GuiTapEditor()
{
    if (m_bCreated)
        GuiTapEditor::Destroy();
}

bool GuiTapEditor::Create(const GuiTapEditorParam* param, int32_t tag, int32_t index)
{
    if (!param)
        return false;
    m_param = *param;
    // A negative tap count gives no taps.
    m_taps.assign(static_cast<size_t>(std::max(param->tapCount, 0)), GuiTapPoint{});
    m_iDraggedTap = m_iHighlightedTap = -1;
    FinishCreate(GuiMakeRect(param->x, param->y, param->width, param->height), tag, index);
    return true;
}

void GuiTapEditor::Destroy()
{
    m_taps.clear();
    // Also frees the storage.
    m_taps.shrink_to_fit();
    m_param = GuiTapEditorParam{};
    m_iDraggedTap = m_iHighlightedTap = -1;
    m_bCreated = false;
    GuiControl::Destroy();
}

// ---- geometry ----

GuiPointF GuiTapEditor::GetTapPosition(int32_t tap) const
{
    if (tap < 0 || tap >= GetTapCount())
        return GuiPointF{m_param.centreX, m_param.centreY};
    const GuiTapPoint& point = m_taps[static_cast<size_t>(tap)];
    // Angle 0 gives alpha = pi (left), 0.5 gives pi/2 (above) and 1 gives 0 (right); y is
    // subtracted because it grows downward. With centre (50, 47), radii 10 and 45 and both
    // fractions 0.5, r = 27.5 and the tap sits at (50, 19.5).
    const float alpha = (1.0f - point.angle) * kPi;
    const float r = m_param.innerRadius + (m_param.outerRadius - m_param.innerRadius) * point.radius;
    return GuiPointF{m_param.centreX + std::cos(alpha) * r, m_param.centreY - std::sin(alpha) * r};
}

GuiTapPoint GuiTapEditor::PointToTap(float x, float y) const
{
    float dy = m_param.centreY - y;
    // Keeping dy just above zero holds atan2 within (0, pi], so a point below the centre maps to
    // an angle near 1 when it lies right of the centre and near 0 when it lies left; its radius
    // then uses the horizontal distance alone.
    if (dy <= 0.0f)
        dy = 0.0000001f;
    const float dx = x - m_param.centreX;
    GuiTapPoint point;
    // This is the inverse of GetTapPosition: (50, 19.5) gives atan2(27.5, 0) = pi/2, so angle 0.5,
    // and radius (27.5 - 10) / 35 = 0.5.
    point.angle = std::clamp(1.0f - std::atan2(dy, dx) / kPi, 0.0f, 1.0f);
    const float span = m_param.outerRadius - m_param.innerRadius;
    // A ring without width puts every point on it.
    const float radius = span != 0.0f ? (Distance(dx, dy) - m_param.innerRadius) / span : 0.0f;
    point.radius = std::clamp(radius, 0.0f, 1.0f);
    return point;
}

int32_t GuiTapEditor::NearestTap(float x, float y, float reach, float* distance) const
{
    // best starts at reach, so distance receives reach when no tap is nearer; distance must not be
    // null.
    float best = reach;
    int32_t found = -1;
    for (int32_t i = 0; i < GetTapCount(); ++i) {
        const GuiPointF p = GetTapPosition(i);
        const float d = Distance(x - p.x, y - p.y);
        // The strict comparison keeps the lower index on ties and rejects a tap lying exactly at
        // reach.
        if (d < best) {
            best = d;
            found = i;
        }
    }
    *distance = best;
    return found;
}

int32_t GuiTapEditor::HitTap(float x, float y) const
{
    float best = 0.0f;
    // The sum of the sides only bounds the search; the tap size decides the hit, and a tap exactly
    // at that distance counts.
    const int32_t found = NearestTap(x, y, static_cast<float>(m_rect.Width() + m_rect.Height()), &best);
    return found >= 0 && best <= m_param.tapSize ? found : -1;
}

// ---- data ----

void GuiTapEditor::SetData(const void* data, bool markDirty)
{
    const auto* record = static_cast<const GuiTapEditorRecord*>(data);
    if (record && record->tap >= 0 && record->tap < GetTapCount()) {
        GuiTapPoint& tap = m_taps[static_cast<size_t>(record->tap)];
        switch (record->kind) {
        case 0: tap.angle = record->a; break;
        case 1: tap.radius = record->a; break;
        case 2:
            tap.angle = record->a;
            tap.radius = record->b;
            break;
        case 3: m_iHighlightedTap = record->tap; break;
        default: break;
        }
    }
    // The dirty mark follows markDirty even for a rejected record.
    if (markDirty)
        SetDirty(true);
}

// ---- mouse ----

void GuiTapEditor::Report(int32_t tap, float x, float y)
{
    if (!m_pListener)
        return;
    const GuiTapPoint point = PointToTap(x, y);
    // The record lives on the stack, so the listener can read it only during the call.
    const GuiTapEditorRecord record{2, tap, point.angle, point.radius};
    m_pListener->OnControlDataChanged(this, &record);
}

bool GuiTapEditor::OnLButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlMouseDown(this, x, y, flags))
        return true;
    // Whatever holds the key focus loses it, not just this control.
    if (GuiKey* key = GuiGetKey())
        key->ReleaseFocus();
    BeginCapture();
    const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    float best = 0.0f;
    // Any tap is a candidate at first; pressDistance then decides.
    const int32_t found = NearestTap(fx, fy, 10000.0f, &best);
    // A press that picks nothing keeps the capture until the release and reports nothing.
    if (found < 0 || best > m_param.pressDistance)
        return true;
    m_fVirtualX = m_fLastX = fx;
    m_fVirtualY = m_fLastY = fy;
    m_iDraggedTap = found;
    // The tap jumps to the pointer at once.
    Report(found, fx, fy);
    return true;
}

bool GuiTapEditor::OnMouseMove(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlMouseMove(this, x, y, flags))
        return true;
    if (!HoldsCapture() || m_iDraggedTap < 0)
        return false;
    // Shift moves the virtual point a tenth as far: 10 pixels of pointer motion move it 1.
    const float scale = (flags & kShift) ? 0.1f : 1.0f;
    const float dx = (static_cast<float>(x) - m_fLastX) * scale;
    const float dy = (static_cast<float>(y) - m_fLastY) * scale;
    // The last pointer place is kept even without a listener, so each move measures from the real
    // pointer while the virtual point carries the scaled sum.
    m_fLastX = static_cast<float>(x);
    m_fLastY = static_cast<float>(y);
    if (m_pListener) {
        m_fVirtualX += dx;
        m_fVirtualY += dy;
        Report(m_iDraggedTap, m_fVirtualX, m_fVirtualY);
    }
    return true;
}

bool GuiTapEditor::OnLButtonUp(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    return EndCaptureWithMouseUp(x, y, flags);
}

void GuiTapEditor::OnCaptureLost(GuiMouse*)
{
    // Any capture loss ends the drag, so later moves report nothing.
    m_iDraggedTap = -1;
    if (m_iValue != 0)
        ReportValue(1);
}

// ---- painting ----

void GuiTapEditor::Paint(GuiDrawContext* dc)
{
    if (!dc || !m_bShown)
        return;
    dc->ClearRect(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
    if (m_param.background)
        dc->PutBitmap(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), m_param.background,
                      m_param.backgroundX, m_param.backgroundY);
    PaintTaps(dc);
}

void GuiTapEditor::PaintTaps(GuiDrawContext* dc)
{
    if (!dc)
        return;
    for (int32_t i = 0; i < GetTapCount(); ++i) {
        const GuiPointF p = GetTapPosition(i);
        const bool highlighted = i == m_iHighlightedTap;
        // The highlighted tap gets the tap size as its pen width and a smaller radius: with
        // tapSize 2.5 that is 0.75, against 1.25 for the others.
        dc->SetPenWidth(highlighted ? m_param.tapSize : m_param.normalPenWidth);
        dc->SetPenColor(highlighted ? m_param.highlightPen : m_param.normalPen);
        // Set for a derived editor's fill; the outline is all this class draws.
        dc->SetFillColor(highlighted ? m_param.highlightFill : m_param.normalFill);
        const float radius = (highlighted ? 0.3f : 0.5f) * m_param.tapSize;
        // Tap positions are in control coordinates, so the control's top-left corner is added.
        dc->DrawArc(static_cast<float>(m_rect.left) + p.x, static_cast<float>(m_rect.top) + p.y, radius, 0.0f,
                    360.0f);
    }
}
