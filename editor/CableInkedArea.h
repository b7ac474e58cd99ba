#pragma once
// Where a cable layer put ink: for each row, which blocks of 32 pixels
// something was drawn into. Every other pixel of the layer is 0, so the next
// full redraw clears only those blocks instead of the whole layer, and the
// window's composition reads only those blocks of the layer.

#include <cstdint>
#include <vector>

class GuiBitmap;

namespace pelm::synth::halvo {

class CableInkedArea {
public:
    static constexpr int32_t kBlock = 32;

    // Records a drawn rectangle (clipped to the bitmap the area was sized for).
    void Mark(int32_t left, int32_t top, int32_t width, int32_t height);
    // Clears the marked blocks of the bitmap to transparent and forgets them.
    // A bitmap of another size than the last one (or the first one seen) is
    // cleared whole, and the area sized to it.
    void ClearInked(GuiBitmap& bitmap);
    // Every block counts as inked: the next ClearInked clears the whole bitmap.
    void MarkAll() { m_all = true; }
    // The bitmap (width x height) is known to hold only 0 pixels: no block is inked.
    void Forget(int32_t width, int32_t height);
    // The first run [*left, *right) of columns from..to - 1 whose blocks hold
    // ink in some row of top..bottom - 1, cut to from..to; false when none
    // does. For a bitmap of another size than the area's, or with every block
    // counted as inked, the whole range.
    bool FindInked(int32_t width, int32_t height, int32_t top, int32_t bottom, int32_t from, int32_t to,
                   int32_t* left, int32_t* right) const;

private:
    // The bits of the blocks of word `word` inked in some row of top..bottom - 1.
    uint64_t InkedWord(int32_t word, int32_t top, int32_t bottom) const;

    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_words = 0;  // 64-bit words of block bits per row
    bool m_all = true;
    std::vector<uint64_t> m_rows;
};

}  // namespace pelm::synth::halvo
