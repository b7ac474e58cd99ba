/*
 * Cuts the cells of a bead image into compact stamps and blends them into a target image. The
 * image is a grid of cells by cells tiles. For each tile, Prepare keeps the smallest box around
 * its non-transparent pixels and pre-converts that box into two buffers, one per blend rule.
 * StampCut clips a stamp to the target and blends it with the chosen rule. Prepare must run before
 * StampCut.
 */
#include "editor/CableBeadStamps.h"

#include <algorithm>

#include "gui/GuiBitmap.h"
#include "gui/GuiPixelRules.h"

namespace pelm::synth::halvo {

void CableBeadStamps::Prepare(GuiBitmap* image, int32_t cells, int32_t width, int32_t height)
{
    // Everything is emptied first, so a rejected image or failed lock leaves no stamps.
    m_cells = 0;
    m_cell.clear();
    m_maximum.clear();
    m_subtract.clear();
    if (!image || cells <= 0 || width <= 0 || height <= 0 || cells * width > image->m_iWidth ||
        cells * height > image->m_iHeight)
        return;
    const uint8_t* bits = image->Lock();
    if (!bits)
        return;
    const int32_t stride = image->GetStride();
    auto pixel = [&](int32_t x, int32_t y) {
        return reinterpret_cast<const uint32_t*>(bits + static_cast<size_t>(y) * stride)[x];
    };
    m_cells = cells;
    m_cell.resize(static_cast<size_t>(cells) * static_cast<size_t>(cells));
    for (int32_t row = 0; row < cells; ++row) {
        for (int32_t column = 0; column < cells; ++column) {
            const int32_t cellX = column * width, cellY = row * height;
            // The smallest rectangle holding every pixel with alpha.
            int32_t x0 = width, y0 = height, x1 = 0, y1 = 0;
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    if (pixel(cellX + x, cellY + y) >> 24) {
                        x0 = std::min(x0, x);
                        x1 = std::max(x1, x + 1);
                        y0 = std::min(y0, y);
                        y1 = std::max(y1, y + 1);
                    }
            Cell& cell = m_cell[static_cast<size_t>(row) * static_cast<size_t>(cells) + static_cast<size_t>(column)];
            if (x0 >= x1)
                continue;  // wholly transparent: stamps nothing
            // The box width is rounded up to a multiple of 4: 5 pixels become 8. The offset is the
            // stamp's start in both buffers.
            cell = Cell{x0, y0, (x1 - x0 + 3) / 4 * 4, y1 - y0, m_maximum.size()};
            for (int32_t y = y0; y < y1; ++y)
                for (int32_t x = x0; x < x0 + cell.width; ++x) {
                    // Padding columns beyond the box are zero and are not read from the image.
                    const uint32_t p = x < x1 ? pixel(cellX + x, cellY + y) : 0u;
                    m_maximum.push_back(GuiMaximumReady(p));
                    m_subtract.push_back(GuiSubtractReady(p));
                }
        }
    }
    image->Unlock();
}

void CableBeadStamps::StampCut(const StampTarget& target, int32_t x, int32_t y, const Cell& cell,
                                BeadRule rule) const
{
    const int32_t x1 = std::min(x + cell.width, target.width), y1 = std::min(y + cell.height, target.height);
    // Clips to the target. For example, x = -3 with width 8 skips 3 source columns and copies 5,
    // starting at target column 0.
    const int32_t skipX = std::max(-x, 0), skipY = std::max(-y, 0);
    x += skipX;
    y += skipY;
    if (x >= x1 || y >= y1)
        return;
    const std::vector<uint32_t>& pixels = rule == BeadRule::Maximum ? m_maximum : m_subtract;
    // Source rows are cell.width pixels apart, so the skipped rows and columns are stepped over
    // here.
    const uint32_t* from = pixels.data() + cell.offset + static_cast<size_t>(skipY) * cell.width + skipX;
    uint8_t* to = target.bits + static_cast<size_t>(y) * target.stride + static_cast<size_t>(x) * 4;
    (rule == BeadRule::Maximum ? GuiMaximumBytesRect : GuiSubtractBytesRect)(
        to, target.stride, reinterpret_cast<const uint8_t*>(from), cell.width * 4, x1 - x, y1 - y);
}

}  // namespace pelm::synth::halvo
