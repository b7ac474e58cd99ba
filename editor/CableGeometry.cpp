/*
 * Computes the shapes a patch cable is drawn from, and stamps it. Curve evaluates 21 points of a
 * quadratic curve from precomputed weights and joins each pair with StampLine. StampLine stamps
 * one bead per pixel step along the major axis through CableBeadStamps, and Curve adds a last bead
 * at the far end. Bead, Line and Curve each lock the context's bitmap once for the whole call
 * through LockedTarget, and the private Stamp helpers draw into that lock. When an inked area is
 * set, each segment's grown rectangle is marked into it.
 */
#include "editor/CableGeometry.h"

#include <algorithm>
#include <cmath>

#include "editor/CableInkedArea.h"
#include "gui/GuiBitmap.h"
#include "gui/GuiDrawContext.h"

namespace pelm::synth::halvo {

CableCurveWeights::CableCurveWeights()
{
    for (int32_t i = 0; i < kPoints; ++i) {
        // t runs 0, 0.05, ... 1; at i = 10 (t = 0.5) each of the three weights is 0.25.
        const float t = static_cast<float>(i) / 20.0f;
        start[static_cast<size_t>(i)] = (1.0f - t) * (1.0f - t);
        middle[static_cast<size_t>(i)] = t * (1.0f - t);
        end[static_cast<size_t>(i)] = t * t;
    }
}

CablePoint CableCurveWeights::At(int32_t i, CablePoint p0, CablePoint c, CablePoint p2) const
{
    const auto k = static_cast<size_t>(i);
    // The middle weight is doubled here, giving the quadratic Bezier point: i = 10 yields 0.25 p0
    // + 0.5 c + 0.25 p2, i = 0 yields p0 and i = 20 yields p2.
    return CablePoint{start[k] * p0.x + 2.0f * middle[k] * c.x + end[k] * p2.x,
                      start[k] * p0.y + 2.0f * middle[k] * c.y + end[k] * p2.y};
}

CableSwingTable::CableSwingTable()
{
    constexpr double kPi = 3.14159265358979323846;
    double envelope = 0.0;
    for (int32_t k = 0; k < kSteps; ++k) {
        // After k + 1 steps the envelope is 1 - 0.7^(k+1): 0.3 at k = 0 and nearly 1 by k = 49.
        envelope = envelope * 0.7 + 0.3;
        const double decay = static_cast<double>(kSteps - 1 - k) / (kSteps - 1);
        // decay falls from 1 at k = 0 to 0 at k = 49, and swing runs three sine periods over the
        // 50 steps. Raised to the fourth power, decay damps the overshoot early, so the weight is
        // 0.3 at k = 0 and nearly 1 at k = 49.
        const double swing = std::sin(6.0 * kPi * k / kSteps);
        weight[static_cast<size_t>(k)] =
            static_cast<float>((1.0 + 2.0 * swing * decay * decay * decay * decay) * envelope);
    }
}

int32_t FindJackAt(const JackPositionTable& table, int32_t x, int32_t y, int32_t radius)
{
    // The first match in table order wins, so overlapping squares resolve to the lower index; with
    // radius 34 the closed square is 69 pixels wide.
    for (size_t j = 0; j < table.size(); ++j) {
        const JackPosition& p = table[j];
        if (p.x - radius <= x && x <= p.x + radius && p.y - radius <= y && y <= p.y + radius)
            return static_cast<int32_t>(j);
    }
    return -1;
}

int32_t HoverJackAt(const JackPositionTable& table, int32_t x, int32_t y, int32_t radius)
{
    for (size_t j = 0; j < table.size(); ++j) {
        const JackPosition& p = table[j];
        // With radius 34 this square is 68 pixels wide, one fewer than FindJackAt's, so a point on
        // the right or bottom edge can be pressed but does not hover.
        if (p.x - radius <= x && x < p.x + radius && p.y - radius <= y && y < p.y + radius)
            return static_cast<int32_t>(j);
    }
    return kNoJackAtPoint;
}

CablePoint RestingControlPoint(CablePoint p0, CablePoint p2)
{
    // Min plus half the distance is the midpoint of the x values; y grows downward, so the sag is
    // added. Example: p0 = (100, 200) and p2 = (300, 150) give (200, 260).
    return CablePoint{std::min(p0.x, p2.x) + std::fabs(p0.x - p2.x) * 0.5f, std::max(p0.y, p2.y) + kCableSag};
}

void CableBeadPen::SetImage(GuiBitmap* bead, int32_t subdivision)
{
    // An image without pixels counts as none, leaving both cell sizes 0 so every stamp returns at
    // once.
    m_image = bead && bead->m_iWidth > 0 && bead->m_iHeight > 0 ? bead : nullptr;
    m_subdivision = std::max(subdivision, 1);
    // Integer division drops any remainder: an 80 x 80 image at subdivision 8 gives 10 x 10 cells.
    m_cellWidth = m_image ? m_image->m_iWidth / m_subdivision : 0;
    m_cellHeight = m_image ? m_image->m_iHeight / m_subdivision : 0;
    m_stamps.Prepare(m_image, m_subdivision, m_cellWidth, m_cellHeight);
}

namespace {

// The grid cell of a sub-pixel fraction; a negative coordinate's fraction
// takes the first cell.
int32_t CellOf(float v, int32_t subdivision)
{
    // With subdivision 8, v = 12.3 gives 0.3 * 8 = 2.4, which is cell 2; v = -0.3 gives -2.4,
    // truncated to -2 and clamped to 0.
    const float fraction = v - std::trunc(v);
    return std::clamp(static_cast<int32_t>(fraction * static_cast<float>(subdivision)), 0, subdivision - 1);
}

// Far beyond any picture: such a point draws nothing (and converts safely).
bool IsDrawable(float v) { return std::isfinite(v) && std::fabs(v) < 1.0e6f; }

// The context's picture locked for the stamps while it lives; empty when
// there is none.
class LockedTarget {
public:
    explicit LockedTarget(GuiOffscreenContext& dc)
        : m_bitmap(dc.GetBitmap())
    {
        // No bitmap, or a failed Lock, leaves the target's bits null, and Stamp then returns
        // without drawing.
        if (uint8_t* bits = m_bitmap ? m_bitmap->Lock() : nullptr)
            target = StampTarget{bits, m_bitmap->GetStride(), m_bitmap->m_iWidth, m_bitmap->m_iHeight};
    }
    ~LockedTarget()
    {
        // Only what the constructor locked is unlocked; copying is deleted so the unlock happens
        // once.
        if (target.bits)
            m_bitmap->Unlock();
    }
    LockedTarget(const LockedTarget&) = delete;
    LockedTarget& operator=(const LockedTarget&) = delete;

    StampTarget target;

private:
    GuiBitmap* m_bitmap;
};

}  // namespace

void CableBeadPen::StampBead(const StampTarget& target, float x, float y, BeadRule rule) const
{
    if (IsDrawable(x) && IsDrawable(y))
        StampDrawableBead(target, x, y, rule);
}

void CableBeadPen::StampDrawableBead(const StampTarget& target, float x, float y, BeadRule rule) const
{
    if (m_cellWidth <= 0 || m_cellHeight <= 0)
        return;
    const bool oneCell = m_subdivision == 1;
    // The truncated point is the bead's centre: the cell starts half a cell up and left of it.
    m_stamps.Stamp(target, static_cast<int32_t>(x) - m_cellWidth / 2, static_cast<int32_t>(y) - m_cellHeight / 2,
                   oneCell ? 0 : CellOf(x, m_subdivision), oneCell ? 0 : CellOf(y, m_subdivision), rule);
}

void CableBeadPen::StampLine(const StampTarget& target, float x0, float y0, float x1, float y1, BeadRule rule) const
{
    if (!IsDrawable(x0) || !IsDrawable(y0) || !IsDrawable(x1) || !IsDrawable(y1))
        return;
    const float dx = std::fabs(x1 - x0), dy = std::fabs(y1 - y0);
    if (dx == 0.0f && dy == 0.0f) {
        StampBead(target, x0, y0, rule);
        return;
    }
    // One bead per pixel step along the major axis; the step is taken in
    // double precision and stored back as a float.
    float major = dx > dy ? x0 : y0, minor = dx > dy ? y0 : x0;
    const float majorEnd = dx > dy ? x1 : y1;
    // dx and dy are lengths, so the slope keeps the sign of the minor axis's change while major
    // steps by 1 toward its end.
    const float slope = dx > dy ? (y1 - y0) / dx : (x1 - x0) / dy;
    const double step = majorEnd < major ? -1.0 : 1.0;
    // Between two drawable ends every bead converts safely.
    while (step > 0 ? major < majorEnd : major > majorEnd) {
        // Example (0, 0) to (3, 1): x is major and the slope is 1/3, so beads fall at (0, 0), (1,
        // 0.33) and (2, 0.67), and the loop stops at 3. When dx == dy, y is the major axis.
        if (dx > dy)
            StampDrawableBead(target, major, minor, rule);
        else
            StampDrawableBead(target, minor, major, rule);
        minor += slope;
        major = static_cast<float>(static_cast<double>(major) + step);
    }
}

void CableBeadPen::Bead(GuiOffscreenContext& dc, float x, float y, BeadRule rule) const
{
    const LockedTarget locked(dc);
    StampBead(locked.target, x, y, rule);
}

void CableBeadPen::Line(GuiOffscreenContext& dc, float x0, float y0, float x1, float y1, BeadRule rule) const
{
    const LockedTarget locked(dc);
    StampLine(locked.target, x0, y0, x1, y1, rule);
}

void CableBeadPen::Curve(GuiOffscreenContext& dc, const CableCurveWeights& weights, CablePoint p0, CablePoint c,
                         CablePoint p2, BeadRule rule, SegmentRects* segments) const
{
    const LockedTarget locked(dc);
    const int32_t width = locked.target.width, height = locked.target.height;
    CablePoint previous = p0;
    // Point 0 equals p0, so the first segment has zero length and stamps one bead at p0.
    for (int32_t i = 0; i < CableCurveWeights::kPoints; ++i) {
        const CablePoint point = weights.At(i, p0, c, p2);
        StampLine(locked.target, previous.x, previous.y, point.x, point.y, rule);
        if (segments || m_inked) {
            GuiRect r;
            if (IsDrawable(previous.x) && IsDrawable(previous.y) && IsDrawable(point.x) && IsDrawable(point.y)) {
                const auto ax = static_cast<int32_t>(previous.x), ay = static_cast<int32_t>(previous.y);
                const auto bx = static_cast<int32_t>(point.x), by = static_cast<int32_t>(point.y);
                // Each side grows by a whole cell plus a pixel, covering any bead centred between
                // the truncated ends; the clamp keeps the rectangle inside the target.
                r.left = std::clamp(std::min(ax, bx) - m_cellWidth - 1, 0, width);
                r.top = std::clamp(std::min(ay, by) - m_cellHeight - 1, 0, height);
                r.right = std::clamp(std::max(ax, bx) + m_cellWidth + 1, 0, width);
                r.bottom = std::clamp(std::max(ay, by) + m_cellHeight + 1, 0, height);
            }
            if (segments)
                (*segments)[static_cast<size_t>(i)] = r;
            if (m_inked)
                m_inked->Mark(r.left, r.top, r.Width(), r.Height());
        }
        previous = point;
    }
    // Lines leave out their end, so without this p2 would get no bead.
    StampBead(locked.target, p2.x, p2.y, rule);
    if (m_inked && IsDrawable(p2.x) && IsDrawable(p2.y)) {
        const auto x = static_cast<int32_t>(p2.x), y = static_cast<int32_t>(p2.y);
        // This rectangle is not clamped; Mark clips it to the area's size.
        m_inked->Mark(x - m_cellWidth - 1, y - m_cellHeight - 1, 2 * m_cellWidth + 2, 2 * m_cellHeight + 2);
    }
}

}  // namespace pelm::synth::halvo
