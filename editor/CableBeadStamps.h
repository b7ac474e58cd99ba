#pragma once
// A cable's bead image made ready for stamping thousands of times a redraw.
// Each cell of the image (an n x n grid of the bead at sub-pixel offsets) is
// cut down to the rows and columns that hold any alpha, padded with 0 pixels
// to a whole number of four-pixel groups, and kept twice: ready for the
// maximum rule and ready for the subtract rule (see GuiPixelRules.h). Neither
// rule changes a pixel under a transparent one, so a stamp leaves exactly the
// picture the whole cell would.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gui/GuiPixelRules.h"

class GuiBitmap;

namespace pelm::synth::halvo {

// How a bead meets the pixels under it: the maximum of each channel, or
// each channel reduced by the bead's alpha (the cut that lets a later cable
// lie cleanly over an earlier one).
enum class BeadRule { Maximum, Subtract };

// A locked 32-bit picture a stamp draws into.
struct StampTarget {
    uint8_t* bits = nullptr;
    int32_t stride = 0;  // bytes
    int32_t width = 0;
    int32_t height = 0;
};

class CableBeadStamps {
public:
    // Copies the cells of width x height pixels of the image, cells x cells of
    // them; no image or no cell leaves nothing to stamp.
    void Prepare(GuiBitmap* image, int32_t cells, int32_t width, int32_t height);
    // Stamps cell (column, row) with its top left corner at (left, top),
    // cut at the target's edges. Inline: a cable's redraw stamps thousands of
    // beads, nearly all of them whole.
    void Stamp(const StampTarget& target, int32_t left, int32_t top, int32_t column, int32_t row,
               BeadRule rule) const
    {
        if (column < 0 || column >= m_cells || row < 0 || row >= m_cells || !target.bits)
            return;
        const Cell& cell =
            m_cell[static_cast<size_t>(row) * static_cast<size_t>(m_cells) + static_cast<size_t>(column)];
        const int32_t x = left + cell.x, y = top + cell.y;
        if (x < 0 || y < 0 || x + cell.width > target.width || y + cell.height > target.height)
            return StampCut(target, x, y, cell, rule);
        uint8_t* to = target.bits + static_cast<size_t>(y) * static_cast<size_t>(target.stride) +
                      static_cast<size_t>(x) * 4;
        if (rule == BeadRule::Maximum)
            GuiMaximumBytesRect(to, target.stride, Pixels(m_maximum, cell), cell.width * 4, cell.width, cell.height);
        else
            GuiSubtractBytesRect(to, target.stride, Pixels(m_subtract, cell), cell.width * 4, cell.width,
                                 cell.height);
    }

private:
    struct Cell {
        int32_t x = 0, y = 0;           // the kept area's place in the cell
        int32_t width = 0, height = 0;  // 0: the cell is wholly transparent
        size_t offset = 0;              // first pixel in m_maximum and m_subtract
    };
    static const uint8_t* Pixels(const std::vector<uint32_t>& pixels, const Cell& cell)
    {
        return reinterpret_cast<const uint8_t*>(pixels.data() + cell.offset);
    }
    // A cell at (x, y) that reaches over an edge of the target.
    void StampCut(const StampTarget& target, int32_t x, int32_t y, const Cell& cell, BeadRule rule) const;
    int32_t m_cells = 0;
    std::vector<Cell> m_cell;
    std::vector<uint32_t> m_maximum;
    std::vector<uint32_t> m_subtract;
};

}  // namespace pelm::synth::halvo
