#pragma once
// Rectangles, points and modifier flags shared by the whole framework.
// Coordinates come in four kinds: screen, client (the window's base bitmap),
// layer and control; every input event enters a window in screen coordinates
// and each receiver converts it.

#include <algorithm>
#include <cstdint>

// A rectangle as left, top, right, bottom; right and bottom are exclusive.
struct GuiRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const GuiRect&) const = default;
};

struct GuiPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const GuiPoint&) const = default;
};

// Modifier keys held during a mouse, key or drag event: a set of these bits.
using GuiModifiers = uint32_t;
constexpr GuiModifiers kGuiShiftKey = 1;
constexpr GuiModifiers kGuiControlKey = 2;
constexpr GuiModifiers kGuiAltKey = 4;

inline void GuiSetRect(GuiRect* r, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    *r = GuiRect{left, top, right, bottom};
}

inline void GuiSetPoint(GuiPoint* p, int32_t x, int32_t y)
{
    *p = GuiPoint{x, y};
}

inline int32_t GuiRectWidth(const GuiRect& r)
{
    return r.right - r.left;
}

inline int32_t GuiRectHeight(const GuiRect& r)
{
    return r.bottom - r.top;
}

inline GuiRect GuiMakeRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    return GuiRect{x, y, x + width, y + height};
}

// True when the rectangle holds no pixel.
inline bool GuiIsRectEmpty(const GuiRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

inline bool GuiPtInRect(const GuiRect& r, const GuiPoint& p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The common part of two rectangles; false (and an empty result) when they do not meet.
inline bool GuiIntersectRect(GuiRect* out, const GuiRect& a, const GuiRect& b)
{
    GuiRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    if (GuiIsRectEmpty(r)) {
        *out = GuiRect{};
        return false;
    }
    *out = r;
    return true;
}

// The smaller left and top and the larger right and bottom of a and b; an
// empty rectangle takes part like any other (callers test for it first).
inline void GuiUnionRect(GuiRect* out, const GuiRect& a, const GuiRect& b)
{
    *out = GuiRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
}

inline bool GuiRectContains(const GuiRect& outer, const GuiRect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

inline GuiRect GuiOffsetRect(const GuiRect& r, int32_t dx, int32_t dy)
{
    return GuiRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

inline GuiRect GuiInflateRect(const GuiRect& r, int32_t dx, int32_t dy)
{
    return GuiRect{r.left - dx, r.top - dy, r.right + dx, r.bottom + dy};
}
