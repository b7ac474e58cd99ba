#pragma once
// A cable's bead image made ready for stamping thousands of times a redraw.
// Each cell of the image (an n x n grid of the bead at sub-pixel offsets) is
// cut down to the rows and columns that hold any alpha, padded with 0 pixels
// to a whole number of four-pixel groups, and kept twice: ready for the
// maximum rule and ready for the subtract rule (see QelPixelRules.h). Neither
// rule changes a pixel under a transparent one, so a stamp leaves exactly the
// picture the whole cell would.

#include <cstddef>
#include <cstdint>
#include <vector>

class CQelBmp;

namespace pelm::z4410::halvo {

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
    void Prepare(CQelBmp* image, int32_t cells, int32_t width, int32_t height);
    // Stamps cell (column, row) with its top left corner at (left, top),
    // cut at the target's edges.
    void Stamp(const StampTarget& target, int32_t left, int32_t top, int32_t column, int32_t row,
               BeadRule rule) const;

private:
    struct Cell {
        int32_t x = 0, y = 0;           // the kept area's place in the cell
        int32_t width = 0, height = 0;  // 0: the cell is wholly transparent
        size_t offset = 0;              // first pixel in m_maximum and m_subtract
    };
    int32_t m_cells = 0;
    std::vector<Cell> m_cell;
    std::vector<uint32_t> m_maximum;
    std::vector<uint32_t> m_subtract;
};

}  // namespace pelm::z4410::halvo
