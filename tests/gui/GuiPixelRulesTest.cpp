// The exact pixel rules of the offscreen context: composite, composite at an
// opacity, maximum and subtract (also clipped at negative coordinates),
// clearing, scrolling and bitmap text.
#include "gui/GuiDrawContext.h"
#include "gui/GuiPixelRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "GuiTestSupport.h"

using guitest::PixelAt;
using guitest::SetPixel;

namespace {

enum class Rule { Composite, CompositeAlpha, Maximum, Subtract };

// Source, destination and opacity with the result worked out by hand from
// the rules (see GuiPixelRules.h for the formulas).
struct PixelCase {
    Rule rule;
    uint32_t src, dst;
    float opacity;
    uint32_t expected;
};

const PixelCase kPixelCases[] = {
    // alpha 0 over alpha 0: s = 255, n = 65280; colours (255 x 65280 + 255 x 255) >> 24 = 0; alpha (255 + 255) >> 8 = 1.
    {Rule::Composite, 0x00000000, 0x00000000, 1, 0x01000000},
    // opaque over transparent: (Sc x 256 + 255) x 65535 >> 24 gives Sc back; alpha capped at 255.
    {Rule::Composite, 0xFF102030, 0x00000000, 1, 0xFF102030},
    {Rule::Composite, 0xFFFFFFFF, 0xFF000000, 1, 0xFFFFFFFF},
    {Rule::Composite, 0xFF000000, 0xFFFFFFFF, 1, 0xFF000000},
    // half alpha: s = 33023, n = 32512. red (255 x 32512 + 65535 x 33023) >> 24 = 129;
    // blue (65535 x 32512 + 255 x 33023) >> 24 = 127; alpha min(255, (65535 + 33023) >> 8).
    {Rule::Composite, 0x80FF0000, 0xFF0000FF, 1, 0xFF81007F},
    // transparent white over a transparent colour: weighted almost wholly toward the
    // destination, red (49407 x 65280 + 65535 x 255) >> 24 = 193, green 129, blue 65.
    {Rule::Composite, 0x00FFFFFF, 0x00C08040, 1, 0x01C18141},
    // opacity 0.5: trunc(255 x 0.5) = 127, s = 32767, n = 32768: 128 and 128.
    {Rule::CompositeAlpha, 0xFF00FF00, 0xFFFF0000, 0.5f, 0xFF808000},
    // trunc(1 x 0.5) = 0, s = 255: colours (255 x 65280 + 65535 x 255) >> 24 = 1.
    {Rule::CompositeAlpha, 0x01FFFFFF, 0x00000000, 0.5f, 0x01010101},
    {Rule::CompositeAlpha, 0xFF102030, 0x00000000, 1.0f, 0xFF102030},
    // opacity 0: s = 255, and even black picks up 1 from the +255 rounding terms.
    {Rule::CompositeAlpha, 0xFF102030, 0xFF000000, 0.0f, 0xFF010101},
    // opacity outside 0..1 is held to the range.
    {Rule::CompositeAlpha, 0xFF102030, 0x00000000, 7.0f, 0xFF102030},
    {Rule::Maximum, 0x80104080, 0x20208010, 1, 0x80208080},
    {Rule::Maximum, 0x00FFFFFF, 0x01020304, 1, 0x01020304},  // alpha 0 leaves it
    {Rule::Maximum, 0xFF000000, 0x00FFFFFF, 1, 0xFFFFFFFF},
    {Rule::Subtract, 0x40FFFFFF, 0xFF803010, 1, 0xBF400000},
    {Rule::Subtract, 0x00FFFFFF, 0x12345678, 1, 0x12345678},
    {Rule::Subtract, 0xFF000000, 0xFFFFFFFF, 1, 0x00000000},
};

void Apply(GuiOffscreenContext& context, const PixelCase& c, int32_t x, int32_t y, int32_t w, int32_t h,
           GuiBitmap* src, int32_t sx, int32_t sy)
{
    switch (c.rule) {
    case Rule::Composite: context.PutBitmap(x, y, w, h, src, sx, sy); break;
    case Rule::CompositeAlpha: context.PutBitmapAlpha(x, y, w, h, src, c.opacity, sx, sy); break;
    case Rule::Maximum: context.DrawBitmap(x, y, w, h, src, sx, sy); break;
    case Rule::Subtract: context.CopyBitmap(x, y, w, h, src, sx, sy); break;
    }
}

}  // namespace

TEST(GuiPixelRules, TableOfPixelPairsWholeAndClipped)
{
    for (const PixelCase& c : kPixelCases) {
        SCOPED_TRACE(testing::Message() << std::hex << "rule " << static_cast<int>(c.rule) << " src " << c.src
                                        << " dst " << c.dst);
        // Whole: 9 pixels, so the vector loop and its scalar tail both run.
        GuiOffscreenContext whole(9, 1);
        GuiBitmap src;
        ASSERT_TRUE(src.Create(9, 1));
        guitest::FillBitmap(src, c.src);
        guitest::FillBitmap(*whole.GetBitmap(), c.dst);
        Apply(whole, c, 0, 0, 9, 1, &src, 0, 0);
        for (int32_t x = 0; x < 9; ++x)
            EXPECT_EQ(PixelAt(*whole.GetBitmap(), x, 0), c.expected);

        // Clipped: a 4 x 4 source placed at (-1, -2) reaches the destination's
        // (0..2, 0..1) from its own (1..3, 2..3); a negative source start
        // moves the destination start instead.
        GuiOffscreenContext clipped(5, 5);
        guitest::FillBitmap(*clipped.GetBitmap(), c.dst);
        GuiBitmap marked;
        ASSERT_TRUE(marked.Create(4, 4));
        guitest::FillBitmap(marked, c.dst ^ 0x00FFFFFFu);  // would show if the wrong part were taken
        for (int32_t y = 2; y < 4; ++y)
            for (int32_t x = 1; x < 4; ++x)
                SetPixel(marked, x, y, c.src);
        Apply(clipped, c, -1, -2, 4, 4, &marked, 0, 0);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 5; ++x)
                EXPECT_EQ(PixelAt(*clipped.GetBitmap(), x, y), x < 3 && y < 2 ? c.expected : c.dst) << x << "," << y;

        GuiOffscreenContext shifted(5, 5);
        guitest::FillBitmap(*shifted.GetBitmap(), c.dst);
        Apply(shifted, c, 0, 0, 4, 4, &src, -7, 0);  // columns 7, 8 of the 9 x 1 source at x 7, 8: outside
        Apply(shifted, c, 0, 0, 9, 1, &src, -3, 0);  // 6 source pixels from x 3, cut at the width 5
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(PixelAt(*shifted.GetBitmap(), x, 0), x < 3 ? c.dst : c.expected) << x;
    }
}

TEST(GuiPixelRules, VectorRowsEqualTheScalarRules)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<uint32_t> word;
    const uint32_t extremes[] = {0x00000000, 0xFFFFFFFF, 0xFF000000, 0x00FFFFFF, 0x80808080, 0x01010101};
    for (int32_t count = 0; count < 37; ++count) {
        std::vector<uint32_t> src(count), dst(count);
        for (int32_t i = 0; i < count; ++i) {
            src[i] = i % 3 == 0 ? extremes[(i / 3) % 6] : word(random);
            dst[i] = i % 5 == 0 ? extremes[(i / 5) % 6] : word(random);
        }
        for (float opacity : {-1.0f, 0.0f, 0.3f, 0.5f, 0.999f, 1.0f}) {
            std::vector<uint32_t> a = dst, b = dst;
            GuiCompositeRowAlpha(a.data(), src.data(), count, opacity);
            GuiCompositeRowAlphaScalar(b.data(), src.data(), count, opacity);
            EXPECT_EQ(a, b) << count << " at " << opacity;
        }
        std::vector<uint32_t> a = dst, b = dst;
        GuiCompositeRow(a.data(), src.data(), count);
        GuiCompositeRowScalar(b.data(), src.data(), count);
        EXPECT_EQ(a, b) << count;
        a = b = dst;
        GuiMaximumRow(a.data(), src.data(), count);
        GuiMaximumRowScalar(b.data(), src.data(), count);
        EXPECT_EQ(a, b) << "maximum " << count;
        a = b = dst;
        GuiSubtractRow(a.data(), src.data(), count);
        GuiSubtractRowScalar(b.data(), src.data(), count);
        EXPECT_EQ(a, b) << "subtract " << count;
    }
}

// The maximum and subtract rules over rectangles, rows apart by different
// strides in source and destination, in the form this processor uses and in
// the SSE2 form, against the scalar rule row by row; the pixels between the
// rows stay untouched. The byte forms take the source made ready for them
// and must give the pixel rule's result on the original source.
TEST(GuiPixelRules, VectorRectanglesEqualTheScalarRulesRowByRow)
{
    using RectRule = void (*)(uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, int32_t);
    using RowRule = void (*)(uint32_t*, const uint32_t*, int32_t);
    using Ready = uint32_t (*)(uint32_t);
    struct Form {
        const char* name;
        RectRule rect;
        RowRule scalar;
        Ready ready;
    };
    const Ready asIs = [](uint32_t p) { return p; };
    const GuiRectRules& sse2 = kGuiRectRulesSse2;
    const Form forms[] = {{"maximum", GuiMaximumRect, GuiMaximumRowScalar, asIs},
                          {"maximum sse2", sse2.maximum, GuiMaximumRowScalar, asIs},
                          {"subtract", GuiSubtractRect, GuiSubtractRowScalar, asIs},
                          {"subtract sse2", sse2.subtract, GuiSubtractRowScalar, asIs},
                          {"maximum bytes", GuiMaximumBytesRect, GuiMaximumRowScalar, GuiMaximumReady},
                          {"maximum bytes sse2", sse2.maximumBytes, GuiMaximumRowScalar, GuiMaximumReady},
                          {"subtract bytes", GuiSubtractBytesRect, GuiSubtractRowScalar, GuiSubtractReady},
                          {"subtract bytes sse2", sse2.subtractBytes, GuiSubtractRowScalar, GuiSubtractReady}};
    std::mt19937 random(13);
    std::uniform_int_distribution<uint32_t> word;
    constexpr int32_t kRows = 5, kSrcStride = 40, kDstStride = 23;  // in pixels
    for (const Form& form : forms) {
        for (int32_t count : {0, 1, 3, 4, 7, 8, 9, 12, 16, 17, 23}) {
            std::vector<uint32_t> src(kRows * kSrcStride), dst(kRows * kDstStride);
            for (uint32_t& p : src)
                p = word(random) % 3 == 0 ? word(random) & 0x00FFFFFFu : word(random);  // some transparent
            for (uint32_t& p : dst)
                p = word(random);
            std::vector<uint32_t> expected = dst;
            for (int32_t row = 0; row < kRows; ++row)
                form.scalar(expected.data() + row * kDstStride, src.data() + row * kSrcStride, count);
            std::vector<uint32_t> ready(src.size());
            std::transform(src.begin(), src.end(), ready.begin(), form.ready);
            form.rect(reinterpret_cast<uint8_t*>(dst.data()), kDstStride * 4,
                      reinterpret_cast<const uint8_t*>(ready.data()), kSrcStride * 4, count, kRows);
            EXPECT_EQ(dst, expected) << form.name << " " << count;
        }
    }
}

// Opaque source groups take a copy instead of the blend: runs of opaque
// pixels of every length and offset, broken by one translucent or one
// transparent pixel, over every destination, give the blending rule's pixels.
TEST(GuiPixelRules, OpaqueSpansEqualTheBlendingRule)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<uint32_t> word;
    constexpr int32_t kCount = 23;
    for (uint32_t breaker : {0x00000000u, 0x00FFFFFFu, 0xFEFFFFFFu, 0x80102030u}) {
        for (int32_t start = 0; start < 8; ++start) {
            for (int32_t length = 0; length <= kCount - start; ++length) {
                std::vector<uint32_t> src(kCount), dst(kCount);
                for (int32_t i = 0; i < kCount; ++i) {
                    const bool opaque = i >= start && i < start + length;
                    src[i] = opaque ? word(random) | 0xFF000000u : (i % 2 ? breaker : word(random) & 0xFEFFFFFFu);
                    dst[i] = i % 7 == 0 ? 0u : word(random);
                }
                std::vector<uint32_t> a = dst, b = dst;
                GuiCompositeRow(a.data(), src.data(), kCount);
                GuiCompositeRowScalar(b.data(), src.data(), kCount);
                ASSERT_EQ(a, b) << std::hex << "breaker " << breaker << std::dec << " run " << start << "+" << length;
                for (int32_t i = start; i < start + length; ++i)
                    ASSERT_EQ(a[i], src[i]) << i;
            }
        }
    }
}

// Cleared source groups (every byte 0, most of a layer drawn over the panel)
// take a short cut: runs of them of every length and offset, broken by a
// transparent pixel that keeps its colour or by a faint or a random one, over
// destinations with channels at 255 and alphas below 255, give the blending
// rule's pixels (255 becomes 254, the alpha rises by one).
TEST(GuiPixelRules, ClearedSpansEqualTheBlendingRule)
{
    std::mt19937 random(17);
    std::uniform_int_distribution<uint32_t> word;
    constexpr int32_t kCount = 23;
    const uint32_t destinations[] = {0xFFFFFFFFu, 0xFEFEFEFEu, 0x7FFF00FEu, 0x00000000u};
    for (uint32_t breaker : {0x00FFFFFFu, 0x01000000u, 0x80102030u}) {
        for (int32_t start = 0; start < 8; ++start) {
            for (int32_t length = 0; length <= kCount - start; ++length) {
                std::vector<uint32_t> src(kCount), dst(kCount);
                for (int32_t i = 0; i < kCount; ++i) {
                    const bool cleared = i >= start && i < start + length;
                    src[i] = cleared ? 0u : (i % 2 ? breaker : word(random) | 0x01000000u);
                    dst[i] = i % 3 ? destinations[i % 4] : word(random);
                }
                std::vector<uint32_t> a = dst, b = dst;
                GuiCompositeRow(a.data(), src.data(), kCount);
                GuiCompositeRowScalar(b.data(), src.data(), kCount);
                ASSERT_EQ(a, b) << std::hex << "breaker " << breaker << std::dec << " run " << start << "+" << length;
            }
        }
    }
}

// Composing onto cleared pixels without reading them gives what clearing and
// then the composite rule give, for every alpha, in the vectorised and the
// scalar form, over rows of every length up to a few vector widths.
TEST(GuiPixelRules, CompositeOntoClearEqualsClearingThenCompositing)
{
    std::mt19937 random(29);
    std::uniform_int_distribution<uint32_t> word;
    for (int32_t count = 0; count <= 19; ++count) {
        for (uint32_t alpha = 0; alpha < 256; alpha += count == 19 ? 1 : 51) {
            std::vector<uint32_t> src(count), dirty(count);
            for (int32_t i = 0; i < count; ++i) {
                // Runs of the chosen alpha (vector blocks of one kind) broken by other pixels.
                src[i] = (i % 7 == 3 ? word(random) : alpha << 24) | (word(random) & 0x00FFFFFFu);
                dirty[i] = word(random);
            }
            std::vector<uint32_t> expected(count, 0u);
            GuiCompositeRowScalar(expected.data(), src.data(), count);
            std::vector<uint32_t> vector = dirty, scalar = dirty;
            GuiCompositeRowOntoClear(vector.data(), src.data(), count);
            GuiCompositeRowOntoClearScalar(scalar.data(), src.data(), count);
            ASSERT_EQ(vector, expected) << "count " << count << " alpha " << alpha;
            ASSERT_EQ(scalar, expected) << "count " << count << " alpha " << alpha;
            // Then rows of 0 pixels composed over it, in the same pass.
            for (uint32_t times : {1u, 2u, 3u, 255u, 256u}) {
                std::vector<uint32_t> after = expected, fused = dirty;
                GuiCompositeRowTransparent(after.data(), count, times);
                GuiCompositeRowOntoClear(fused.data(), src.data(), count, times);
                ASSERT_EQ(fused, after) << "count " << count << " alpha " << alpha << " times " << times;
            }
        }
    }
}

// Composing a row of 0 pixels changes the destination (a colour of 255 drops
// to 254, the alpha rises by one); the pass that skips reading them must do
// exactly that, for every byte value in every place and at every row length.
TEST(GuiPixelRules, TheTransparentPassEqualsCompositingZeroPixels)
{
    std::mt19937 random(31);
    std::uniform_int_distribution<uint32_t> word;
    for (int32_t count = 0; count <= 19; ++count) {
        for (int32_t place = 0; place < 4; ++place) {
            for (uint32_t value = 0; value < 256; ++value) {
                std::vector<uint32_t> dst(count);
                for (int32_t i = 0; i < count; ++i) {
                    const uint32_t v = (value + static_cast<uint32_t>(i) * 37u) & 0xFFu;
                    dst[i] = (word(random) & ~(0xFFu << (8 * place))) | v << (8 * place);
                }
                const std::vector<uint32_t> zeros(count, 0u);
                std::vector<uint32_t> expected = dst, vector = dst, pass = dst;
                GuiCompositeRowScalar(expected.data(), zeros.data(), count);
                GuiCompositeRow(vector.data(), zeros.data(), count);
                GuiCompositeRowTransparent(pass.data(), count);
                ASSERT_EQ(vector, expected) << "count " << count << " byte " << place << " value " << value;
                ASSERT_EQ(pass, expected) << "count " << count << " byte " << place << " value " << value;
                // Several such rows composed in turn, in one pass.
                std::vector<uint32_t> turns = dst;
                int32_t done = 0;
                for (uint32_t times : {0u, 1u, 2u, 3u, 7u, 254u, 255u, 300u}) {
                    for (; done < static_cast<int32_t>(std::min(times, 255u)); ++done)
                        GuiCompositeRowScalar(turns.data(), zeros.data(), count);
                    std::vector<uint32_t> once = dst;
                    GuiCompositeRowTransparent(once.data(), count, times);
                    ASSERT_EQ(once, turns) << "count " << count << " byte " << place << " times " << times;
                }
            }
        }
    }
}

TEST(GuiPixelRules, ClearRectTruncatesAndCuts)
{
    GuiOffscreenContext context(6, 4);
    guitest::FillBitmap(*context.GetBitmap(), 0xFF336699);
    context.ClearRect(-1.7f, 1.9f, 3.9f, 9.0f);  // trunc: x -1, width 3 -> columns 0..1; rows 1..3
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(PixelAt(*context.GetBitmap(), x, y), (x < 2 && y >= 1) ? 0u : 0xFF336699u) << x << "," << y;
    const GuiRect rect{4, 0, 10, 1};
    context.ClearRect(&rect);
    EXPECT_EQ(PixelAt(*context.GetBitmap(), 5, 0), 0u);
    EXPECT_EQ(PixelAt(*context.GetBitmap(), 3, 0), 0xFF336699u);
}

TEST(GuiPixelRules, ScrollEqualsACopyThroughATemporaryBuffer)
{
    const int32_t w = 9, h = 7;
    const GuiRect areas[] = {{1, 1, 7, 6}, {-2, -1, 5, 4}, {0, 0, w, h}};
    const std::pair<int32_t, int32_t> shifts[] = {{2, 0}, {-2, 0}, {0, 3}, {0, -3}, {1, 1}, {-3, 2}, {4, -1}};
    for (const GuiRect& area : areas)
        for (auto [dx, dy] : shifts) {
            SCOPED_TRACE(testing::Message() << "area " << area.left << "," << area.top << " by " << dx << "," << dy);
            GuiOffscreenContext context(w, h);
            std::vector<uint32_t> reference(w * h);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    reference[y * w + x] = 0xFF000000u | static_cast<uint32_t>(y << 8 | x);
                    SetPixel(*context.GetBitmap(), x, y, reference[y * w + x]);
                }
            const std::vector<uint32_t> before = reference;
            for (int32_t y = std::max(0, area.top); y < std::min(h, area.bottom); ++y)
                for (int32_t x = std::max(0, area.left); x < std::min(w, area.right); ++x)
                    if (x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h)
                        reference[(y + dy) * w + x + dx] = before[y * w + x];
            context.ScrollRect(&area, dx, dy);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    ASSERT_EQ(PixelAt(*context.GetBitmap(), x, y), reference[y * w + x]) << x << "," << y;
        }
}

TEST(GuiPixelRules, BitmapTextStopsAtZeroAndSkipsHighBytes)
{
    // Glyph k of a 2 x 2 strip is the solid colour encoding k.
    GuiBitmap strip;
    ASSERT_TRUE(strip.Create(2, 256));
    for (int32_t k = 0; k < 128; ++k)
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 2; ++x)
                SetPixel(strip, x, 2 * k + y, guitest::FrameColour(k));
    GuiOffscreenContext context(16, 2);
    const char text[] = "A\x90" "B\0C";
    context.DrawBitmapText(1, 0, text, 10, &strip, 0, 0);  // 0: the strip's width and a 128th of its height
    EXPECT_EQ(guitest::FrameOfColour(PixelAt(*context.GetBitmap(), 1, 1)), 'A');
    EXPECT_EQ(PixelAt(*context.GetBitmap(), 3, 0), 0u);  // byte 0x90: nothing drawn, x advanced
    EXPECT_EQ(guitest::FrameOfColour(PixelAt(*context.GetBitmap(), 6, 1)), 'B');
    EXPECT_EQ(guitest::FrameOfColour(PixelAt(*context.GetBitmap(), 5, 0)), 'B');
    EXPECT_EQ(PixelAt(*context.GetBitmap(), 7, 0), 0u);  // stopped at the zero byte
    context.DrawBitmapText(10, 0, "CCCC", 2, &strip, 2, 2);
    EXPECT_EQ(guitest::FrameOfColour(PixelAt(*context.GetBitmap(), 13, 0)), 'C');
    EXPECT_EQ(PixelAt(*context.GetBitmap(), 14, 0), 0u);  // maxChars 2
}
