#pragma once
// Reading a composed picture's pixels for comparisons between pictures.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gui/GuiBitmap.h"
#include "gui/GuiGeometry.h"

namespace halvo::test {

// The pixels of one rectangle of the picture, row after row.
inline std::vector<uint32_t> PixelsIn(GuiBitmap& picture, const GuiRect& r)
{
    std::vector<uint32_t> out;
    const uint8_t* bits = picture.Lock();
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(bits + static_cast<size_t>(y) * picture.GetStride());
        out.insert(out.end(), row + r.left, row + r.right);
    }
    picture.Unlock();
    return out;
}

// The whole picture's pixels, row after row.
inline std::vector<uint32_t> Pixels(GuiBitmap& picture)
{
    return PixelsIn(picture, GuiRect{0, 0, picture.m_iWidth, picture.m_iHeight});
}

}  // namespace halvo::test
