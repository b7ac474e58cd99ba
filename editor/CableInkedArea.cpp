/*
 * Records which parts of a layer bitmap may be non-zero, as one bit per 32-pixel block per row,
 * packed 64 to a word. Mark sets bits for drawn rectangles, ClearInked zeroes just those pixels
 * and then their bits, and FindInked finds the columns of a band that need composing. m_all starts
 * true and is set again by MarkAll; it counts every block as inked until a full clear or Forget.
 * Both of these resize the area, and a bitmap of a size other than the area's is treated as wholly
 * inked.
 */
#include "editor/CableInkedArea.h"

#include <algorithm>
#include <cstring>

#include "gui/GuiBitmap.h"

namespace pelm::synth::halvo {

void CableInkedArea::Mark(int32_t left, int32_t top, int32_t width, int32_t height)
{
    // While everything counts as inked, a single mark adds nothing.
    if (m_all)
        return;
    const int32_t x0 = std::max(left, 0), x1 = std::min(left + width, m_width);
    const int32_t y0 = std::max(top, 0), y1 = std::min(top + height, m_height);
    if (x0 >= x1 || y0 >= y1)
        return;
    // Example: x0 = 40 and x1 = 130 cover blocks 1 (32..63) to 4 (128..159).
    const int32_t first = x0 / kBlock, last = (x1 - 1) / kBlock;
    for (int32_t word = first / 64; word <= last / 64; ++word) {
        // The bits of blocks first..last that fall into this word.
        const int32_t low = std::max(first - word * 64, 0), high = std::min(last - word * 64, 63);
        // For low 1 and high 4, ~0 >> 59 keeps bits 0..4 and ~0 << 1 drops bit 0, giving 0x1E.
        const uint64_t bits = (~uint64_t{0} >> (63 - high)) & (~uint64_t{0} << low);
        for (int32_t y = y0; y < y1; ++y)
            m_rows[static_cast<size_t>(y) * static_cast<size_t>(m_words) + static_cast<size_t>(word)] |= bits;
    }
}

void CableInkedArea::Forget(int32_t width, int32_t height)
{
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    // A word holds 64 blocks, 2048 pixels, rounded up: a width of 1000 needs one word.
    m_words = (m_width + kBlock * 64 - 1) / (kBlock * 64);
    m_rows.assign(static_cast<size_t>(m_words) * static_cast<size_t>(m_height), 0);
    m_all = false;
}

uint64_t CableInkedArea::InkedWord(int32_t word, int32_t top, int32_t bottom) const
{
    uint64_t bits = 0;
    for (int32_t y = top; y < bottom; ++y)
        bits |= m_rows[static_cast<size_t>(y) * static_cast<size_t>(m_words) + static_cast<size_t>(word)];
    return bits;
}

bool CableInkedArea::FindInked(int32_t width, int32_t height, int32_t top, int32_t bottom, int32_t from, int32_t to,
                               int32_t* left, int32_t* right) const
{
    if (from >= to || top >= bottom)
        return false;
    // Marks made for another size say nothing about this bitmap, so the whole range is returned
    // unclipped.
    if (m_all || width != m_width || height != m_height) {
        *left = from;
        *right = to;
        return true;
    }
    const int32_t x0 = std::max(from, 0), x1 = std::min(to, m_width);
    const int32_t y0 = std::max(top, 0), y1 = std::min(bottom, m_height);
    if (x0 >= x1 || y0 >= y1)
        return false;
    const int32_t last = (x1 - 1) / kBlock;
    int32_t block = x0 / kBlock;
    // The first inked block.
    while (block <= last) {
        // Rows are ORed first so one scan serves the whole band, and the shift makes bit 0 the
        // current block. A zero word skips to the first block of the next word.
        const uint64_t bits = InkedWord(block / 64, y0, y1) >> (block % 64);
        if (bits == 0) {
            block = (block / 64 + 1) * 64;
            continue;
        }
        block += __builtin_ctzll(bits);
        break;
    }
    // A set bit found in the same word but past x1 also ends up here.
    if (block > last)
        return false;
    // The end of its run.
    int32_t end = block;
    while (end <= last) {
        // Inverted, the lowest set bit is the first uninked block; the run may pass last and is
        // cut to x1 below.
        const uint64_t clear = ~InkedWord(end / 64, y0, y1) >> (end % 64);
        if (clear != 0) {
            end += __builtin_ctzll(clear);
            break;
        }
        end = (end / 64 + 1) * 64;
    }
    *left = std::max(block * kBlock, x0);
    *right = std::min(end * kBlock, x1);
    // Example: blocks 2 and 3 inked, from 70, to 500 gives block 2 and end 4, so [70, 128).
    return true;
}

void CableInkedArea::ClearInked(GuiBitmap& bitmap)
{
    uint8_t* bits = bitmap.Lock();
    // Nothing is cleared and the marks stay for a later call.
    if (!bits)
        return;
    const int32_t stride = bitmap.GetStride();
    const bool resized = bitmap.m_iWidth != m_width || bitmap.m_iHeight != m_height;
    if (m_all || resized) {
        // For a full clear, each row's whole width is zeroed and the area is rebuilt empty for
        // this bitmap's size.
        for (int32_t y = 0; y < bitmap.m_iHeight; ++y)
            std::memset(bits + static_cast<size_t>(y) * stride, 0, static_cast<size_t>(bitmap.m_iWidth) * 4);
        m_width = std::max(bitmap.m_iWidth, 0);
        m_height = std::max(bitmap.m_iHeight, 0);
        m_words = (m_width + kBlock * 64 - 1) / (kBlock * 64);
        m_rows.assign(static_cast<size_t>(m_words) * static_cast<size_t>(m_height), 0);
        m_all = false;
        bitmap.Unlock();
        return;
    }
    for (int32_t y = 0; y < m_height; ++y) {
        uint64_t* row = &m_rows[static_cast<size_t>(y) * static_cast<size_t>(m_words)];
        uint8_t* line = bits + static_cast<size_t>(y) * stride;
        // Each run of marked blocks is one memset.
        int32_t block = 0;
        const int32_t blocks = m_words * 64;
        while (block < blocks) {
            const uint64_t word = row[block / 64] >> (block % 64);
            if (word == 0) {
                block = (block / 64 + 1) * 64;
                continue;
            }
            block += __builtin_ctzll(word);
            int32_t end = block;
            // A run grows bit by bit and may cross into the next word.
            while (end < blocks && (row[end / 64] >> (end % 64) & 1u))
                ++end;
            // The last block can pass the width: at width 1000, block 31 spans 992..1023 and is
            // cut to 992..999.
            const int32_t x0 = block * kBlock, x1 = std::min(end * kBlock, m_width);
            std::memset(line + static_cast<size_t>(x0) * 4, 0, static_cast<size_t>(x1 - x0) * 4);
            block = end;
        }
        // A row's bits are dropped once its pixels are cleared.
        std::fill(row, row + m_words, uint64_t{0});
    }
    bitmap.Unlock();
}

}  // namespace pelm::synth::halvo
