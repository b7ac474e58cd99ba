// The editor's scaled copy against the area average worked out pixel by
// pixel: every enlargement and reduction path, row tails of every length and
// padded rows, whose padding must stay untouched.
#include "gui/GuiScaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Each channel of destination pixel (X, Y): the source pixels weighted by the
// area they share with it, in units of 1 / (n x n) of a source pixel, rounded
// half up (the weights add up to d x d).
uint32_t AreaAverage(const std::vector<uint32_t>& src, int32_t srcWidth, int32_t n, int32_t d, int32_t X, int32_t Y)
{
    auto overlap = [n, d](int32_t destination, int32_t source) {
        const int64_t from = std::max<int64_t>(int64_t{destination} * d, int64_t{source} * n);
        const int64_t to = std::min<int64_t>(int64_t{destination + 1} * d, int64_t{source + 1} * n);
        return std::max<int64_t>(to - from, 0);
    };
    uint64_t sums[4] = {0, 0, 0, 0};
    for (int32_t y = Y * d / n; y <= ((Y + 1) * d - 1) / n; ++y)
        for (int32_t x = X * d / n; x <= ((X + 1) * d - 1) / n; ++x) {
            const uint64_t weight = static_cast<uint64_t>(overlap(X, x) * overlap(Y, y));
            const uint32_t p = src[static_cast<size_t>(y) * srcWidth + x];
            for (int ch = 0; ch < 4; ++ch)
                sums[ch] += ((p >> (8 * ch)) & 0xFF) * weight;
        }
    const uint64_t area = static_cast<uint64_t>(d) * d;
    uint32_t out = 0;
    for (int ch = 0; ch < 4; ++ch)
        out |= static_cast<uint32_t>((2 * sums[ch] + area) / (2 * area)) << (8 * ch);
    return out;
}

struct ScaleCase {
    int32_t n, d;        // scale n / d
    int32_t blocksWide;  // source width in d-pixel blocks
    int32_t blocksHigh;
};

const ScaleCase kScaleCases[] = {
    // Doubling: row tails of 0..3 pixels after the groups of four.
    {2, 1, 1, 2}, {2, 1, 3, 2}, {2, 1, 4, 3}, {2, 1, 5, 1}, {2, 1, 6, 2}, {2, 1, 7, 3}, {2, 1, 33, 5},
    {4, 2, 9, 2},  // the same scale given unreduced
    {3, 1, 5, 3},  // other whole-number enlargements
    {1, 1, 9, 4},  // plain copy
    // Halving: row tails of 0 and 1 pixels after the pairs, and given unreduced.
    {1, 2, 1, 2}, {1, 2, 2, 1}, {1, 2, 3, 3}, {1, 2, 8, 2}, {1, 2, 9, 4}, {2, 4, 5, 2},
    // Area averages; a scale again after others, and a narrower call after a
    // wider one (the kept taps and sums must not leak into the next call).
    {3, 2, 7, 3}, {53, 25, 2, 2}, {11, 25, 3, 2}, {6, 25, 2, 1}, {13, 20, 4, 2}, {3, 2, 2, 2}, {13, 20, 1, 1},
};

TEST(GuiScaler, ScaledCopyEqualsTheAreaAverage)
{
    std::mt19937 random(7);
    for (const ScaleCase& c : kScaleCases) {
        SCOPED_TRACE(testing::Message() << c.n << "/" << c.d << ", " << c.blocksWide << " x " << c.blocksHigh
                                        << " blocks");
        const int32_t width = c.blocksWide * c.d, height = c.blocksHigh * c.d;
        // Pixels with every channel at random, alpha included, so a swapped or
        // dropped channel shows.
        std::vector<uint32_t> src(static_cast<size_t>(width) * height);
        for (uint32_t& p : src)
            p = random();
        // Padded rows on both sides.
        const int32_t srcPitch = width + 3, dstWidth = c.blocksWide * c.n, dstHeight = c.blocksHigh * c.n;
        const int32_t dstPitch = dstWidth + 5;
        std::vector<uint32_t> padded(static_cast<size_t>(srcPitch) * height, 0xDEADBEEFu);
        for (int32_t y = 0; y < height; ++y)
            std::copy_n(&src[static_cast<size_t>(y) * width], width, &padded[static_cast<size_t>(y) * srcPitch]);
        const uint32_t kUntouched = 0x5A5A5A5Au;
        std::vector<uint32_t> dst(static_cast<size_t>(dstPitch) * dstHeight, kUntouched);

        GuiScaleBlocks(padded.data(), srcPitch * 4, width, height, c.n, c.d, dst.data(), dstPitch * 4);

        int32_t wrong = 0;
        for (int32_t Y = 0; Y < dstHeight; ++Y) {
            for (int32_t X = 0; X < dstWidth && wrong < 5; ++X) {
                const uint32_t want = AreaAverage(src, width, c.n, c.d, X, Y);
                const uint32_t got = dst[static_cast<size_t>(Y) * dstPitch + X];
                if (got != want) {
                    ADD_FAILURE() << "pixel (" << X << ", " << Y << "): " << std::hex << got << " instead of " << want;
                    ++wrong;
                }
            }
            for (int32_t X = dstWidth; X < dstPitch; ++X)
                ASSERT_EQ(dst[static_cast<size_t>(Y) * dstPitch + X], kUntouched) << "padding of row " << Y;
        }
    }
}

}  // namespace
