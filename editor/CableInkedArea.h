#pragma once
// Where a full redraw of a cable layer put ink: for each row, which blocks
// of 32 pixels something was drawn into. The next redraw clears only those
// blocks instead of the whole layer, which leaves the same picture because
// every other pixel of the layer is still transparent.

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

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_words = 0;  // 64-bit words of block bits per row
    bool m_all = true;
    std::vector<uint64_t> m_rows;
};

}  // namespace pelm::synth::halvo
