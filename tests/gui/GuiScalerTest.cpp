// The editor's scaled copy against the area average worked out pixel by
// pixel: every enlargement and reduction path, row tails of every length and
// padded rows, whose padding must stay untouched. Then every fast path
// against the general one, pixel for pixel, at the editor's view sizes.
#include "gui/GuiScaler.h"
#include "gui/GuiScalerTaps.h"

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

// The view sizes' scales first, then others the editor can be given: a
// reduction with more than four taps a pixel, enlargements, the largest
// denominator of the tap tables and one past it.
struct FastPathScale {
    int32_t n, d;
};

const FastPathScale kFastPathScales[] = {
    {2, 5}, {9, 20}, {1, 2}, {11, 20}, {3, 5}, {13, 20}, {1, 5}, {6, 25}, {7, 20}, {53, 25}, {3, 2}, {2, 1},
    {1, 64}, {63, 64}, {1, 65},
};

// Shapes in blocks, with source pixels past the last whole block (which no
// path reads) and the region's place inside a larger bitmap.
struct FastPathShape {
    int32_t blocksWide, blocksHigh;
    int32_t spareX, spareY;
    int32_t left, top;
};

const FastPathShape kFastPathShapes[] = {
    {1, 1, 0, 0, 0, 0}, {1, 3, 0, 0, 1, 0}, {3, 1, 0, 0, 0, 2}, {2, 2, 1, 1, 3, 1}, {7, 5, 0, 0, 2, 3},
    {13, 3, 0, 1, 1, 1}, {41, 2, 3, 0, 0, 0}, {4, 9, 0, 0, 5, 4},
};

enum class Content { Random, White, ZeroOrFull };

uint32_t Pixel(Content content, std::mt19937& random)
{
    switch (content) {
    case Content::White:
        return 0xFFFFFFFFu;  // the largest sums
    case Content::ZeroOrFull:
        return (random() & 1) ? 0xFFFFFFFFu : 0u;  // many sums at a rounding step
    case Content::Random:
        break;
    }
    return random();
}

// The scaler's own pick, and the tap tables with each set of kernels the
// processor runs (the pick takes the widest).
enum class FastPath { Pick, BaselineTaps, BestTaps };

std::vector<FastPath> FastPaths()
{
    std::vector<FastPath> paths = {FastPath::Pick, FastPath::BaselineTaps};
    if (GuiHasWideTapKernels())
        paths.push_back(FastPath::BestTaps);
    return paths;
}

void ExpectSamePixels(FastPath path, int32_t n, int32_t d, int32_t width, int32_t height, int32_t left, int32_t top,
                      Content content, std::mt19937& random)
{
    // The source region inside a bitmap with margins on every side, the
    // destination inside a larger one whose margins must stay untouched.
    const int32_t srcPitch = left + width + 3, srcRows = top + height + 2;
    std::vector<uint32_t> source(static_cast<size_t>(srcPitch) * srcRows);
    for (uint32_t& p : source)
        p = Pixel(content, random);
    const int32_t dstWidth = width / d * n, dstHeight = height / d * n;
    const int32_t dstLeft = 2, dstTop = 1, dstPitch = dstLeft + dstWidth + 3, dstRows = dstTop + dstHeight + 2;
    const uint32_t kUntouched = 0xA5C3E1F0u;
    std::vector<uint32_t> fast(static_cast<size_t>(dstPitch) * dstRows, kUntouched), general = fast;
    const uint32_t* region = &source[static_cast<size_t>(top) * srcPitch + left];
    const size_t dstOrigin = static_cast<size_t>(dstTop) * dstPitch + dstLeft;

    if (path == FastPath::Pick) {
        GuiScaleBlocks(region, srcPitch * 4, width, height, n, d, &fast[dstOrigin], dstPitch * 4);
    } else {
        const bool taken = GuiScaleBlocksByTaps(
            region, srcPitch * 4, width, height, n, d, &fast[dstOrigin], dstPitch * 4,
            path == FastPath::BestTaps ? GuiTapKernelSet::Best : GuiTapKernelSet::Baseline);
        ASSERT_EQ(taken, d >= 2 && d <= kGuiTapMaxDenominator);
        if (!taken) {
            EXPECT_EQ(fast, general) << "written by a refused call";
            return;
        }
    }
    GuiScaleBlocksGeneral(region, srcPitch * 4, width, height, n, d, &general[dstOrigin], dstPitch * 4);

    int32_t wrong = 0;
    for (int32_t y = 0; y < dstRows; ++y)
        for (int32_t x = 0; x < dstPitch && wrong < 5; ++x) {
            const size_t at = static_cast<size_t>(y) * dstPitch + x;
            const bool inside = x >= dstLeft && x < dstLeft + dstWidth && y >= dstTop && y < dstTop + dstHeight;
            const uint32_t want = inside ? general[at] : kUntouched;
            if (fast[at] != want) {
                ADD_FAILURE() << "pixel (" << x - dstLeft << ", " << y - dstTop << "): " << std::hex << fast[at]
                              << " instead of " << want;
                ++wrong;
            }
        }
}

TEST(GuiScaler, FastPathsGiveTheGeneralPathsPixels)
{
    std::mt19937 random(11);
    for (FastPath path : FastPaths())
        for (const FastPathScale& scale : kFastPathScales)
            for (const FastPathShape& shape : kFastPathShapes)
                for (Content content : {Content::Random, Content::White, Content::ZeroOrFull}) {
                    SCOPED_TRACE(testing::Message()
                                 << "path " << static_cast<int>(path) << ", " << scale.n << "/" << scale.d << ", "
                                 << shape.blocksWide << " x " << shape.blocksHigh << " blocks, content "
                                 << static_cast<int>(content));
                    ExpectSamePixels(path, scale.n, scale.d, shape.blocksWide * scale.d + shape.spareX,
                                     shape.blocksHigh * scale.d + shape.spareY, shape.left, shape.top, content, random);
                }
}

// The whole window at each view size, widened to whole blocks as the editor
// copies it (the pick's kernels are the widest ones).
TEST(GuiScaler, FastPathsGiveTheGeneralPathsPixelsOnTheWholeWindow)
{
    std::mt19937 random(13);
    for (FastPath path : {FastPath::Pick, FastPath::BaselineTaps})
        for (const FastPathScale& scale : {FastPathScale{2, 5}, FastPathScale{9, 20}, FastPathScale{1, 2},
                                           FastPathScale{11, 20}, FastPathScale{3, 5}, FastPathScale{13, 20}}) {
            SCOPED_TRACE(testing::Message() << "path " << static_cast<int>(path) << ", " << scale.n << "/" << scale.d);
            const int32_t width = (2048 + scale.d - 1) / scale.d * scale.d;
            const int32_t height = (1400 + scale.d - 1) / scale.d * scale.d;
            ExpectSamePixels(path, scale.n, scale.d, width, height, 0, 0, Content::Random, random);
        }
}

}  // namespace
