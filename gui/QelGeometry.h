#pragma once
// Rectangles, points and modifier flags shared by the whole framework.
// Coordinates come in four kinds: screen, client (the window's base bitmap),
// layer and control; every input event enters a window in screen coordinates
// and each receiver converts it.

#include <algorithm>
#include <cstdint>

// A rectangle as left, top, right, bottom; right and bottom are exclusive.
struct QelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const QelRect&) const = default;
};

struct QelPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const QelPoint&) const = default;
};

// Modifier keys held during a mouse, key or drag event: a set of these bits.
using QelCtrlFlags = uint32_t;
constexpr QelCtrlFlags kQelCtrlShift = 1;
constexpr QelCtrlFlags kQelCtrlCtrl = 2;
constexpr QelCtrlFlags kQelCtrlAlt = 4;

inline void QelSetRect(QelRect* r, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    *r = QelRect{left, top, right, bottom};
}

inline void QelSetPoint(QelPoint* p, int32_t x, int32_t y)
{
    *p = QelPoint{x, y};
}

inline int32_t QelRectWidth(const QelRect& r)
{
    return r.right - r.left;
}

inline int32_t QelRectHeight(const QelRect& r)
{
    return r.bottom - r.top;
}

inline QelRect QelMakeRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    return QelRect{x, y, x + width, y + height};
}

// True when the rectangle holds no pixel.
inline bool QelIsRectEmpty(const QelRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

inline bool QelPtInRect(const QelRect& r, const QelPoint& p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The common part of two rectangles; false (and an empty result) when they do not meet.
inline bool QelIntersectRect(QelRect* out, const QelRect& a, const QelRect& b)
{
    QelRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    if (QelIsRectEmpty(r)) {
        *out = QelRect{};
        return false;
    }
    *out = r;
    return true;
}

// The smaller left and top and the larger right and bottom of a and b; an
// empty rectangle takes part like any other (callers test for it first).
inline void QelUnionRect(QelRect* out, const QelRect& a, const QelRect& b)
{
    *out = QelRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
}

inline bool QelRectContains(const QelRect& outer, const QelRect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

inline QelRect QelOffsetRect(const QelRect& r, int32_t dx, int32_t dy)
{
    return QelRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

inline QelRect QelInflateRect(const QelRect& r, int32_t dx, int32_t dy)
{
    return QelRect{r.left - dx, r.top - dy, r.right + dx, r.bottom + dy};
}
