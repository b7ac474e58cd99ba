// Bitmaps: PNG decoding and its refusals, counted locks, enlargement, DIB
// copies, Windows bitmap data, and the skin image sets.
#include "gui/GuiBitmap.h"
#include "gui/SkinImageSet.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "GuiTestSupport.h"
#include "platform/Resources.h"
#include "support/TestEnvironment.h"

using guitest::EncodePng;
using guitest::PixelAt;

namespace {

// Reads the pixels row by row from the top-left, so the result lines up with the expected vectors,
// which list the top row first.
std::vector<uint32_t> Pixels(GuiBitmap& bitmap)
{
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < bitmap.m_iHeight; ++y)
        for (int32_t x = 0; x < bitmap.m_iWidth; ++x)
            out.push_back(PixelAt(bitmap, x, y));
    return out;
}

// A refused load must leave nothing behind: zero width and height, and Lock returning null because
// there are no pixels.
void ExpectEmpty(GuiBitmap& bitmap)
{
    EXPECT_EQ(bitmap.m_iWidth, 0);
    EXPECT_EQ(bitmap.m_iHeight, 0);
    EXPECT_EQ(bitmap.Lock(), nullptr);
}

// Each colour type the loader expands, written by libpng itself, with the
// BGRA words it must decode to.
struct DecodeCase {
    const char* name;
    std::vector<uint8_t> png;
    std::vector<uint32_t> expected;
};

// The words read as ARGB values, so blue is the low byte. For example, the tRNS entries {0, 128}
// make palette entry 0 fully transparent and entry 1 half transparent, while entry 2 has no tRNS
// entry and stays opaque (0xFF0000FF). The grey key 7 makes only the pixel of value 7 transparent,
// and the 4-bit bytes 0x0F and 0x80 pack the samples 0, F, 8 plus one padding nibble.
std::vector<DecodeCase> DecodeCases()
{
    return {
        {"palette with tRNS",
         EncodePng(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {0, 128}),
         {0x00FF0000, 0x8000FF00, 0xFF0000FF}},
        {"palette without tRNS", EncodePng(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {1, 0}, {10, 20, 30, 40, 50, 60}),
         {0xFF28323C, 0xFF0A141E}},
        // 4-bit grey 0x0, 0xF, 0x8 scale to 0x00, 0xFF, 0x88.
        {"grey 4-bit", EncodePng(3, 1, PNG_COLOR_TYPE_GRAY, 4, {0x0F, 0x80}),
         {0xFF000000, 0xFFFFFFFF, 0xFF888888}},
        {"grey with tRNS key", EncodePng(2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 9}, {}, {0, 7}),
         {0x00070707, 0xFF090909}},
        {"grey + alpha", EncodePng(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x40, 0x80, 0xC0, 0x00}),
         {0x80404040, 0x00C0C0C0}},
        // 16-bit keeps the high byte of each sample.
        {"RGB 16-bit", EncodePng(1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0xFF, 0x34, 0x01, 0xAB, 0x80}),
         {0xFF1234AB}},
        {"RGB", EncodePng(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 250, 251, 252}), {0xFF010203, 0xFFFAFBFC}},
        {"RGBA", EncodePng(1, 2, PNG_COLOR_TYPE_RGBA, 8, {1, 2, 3, 4, 5, 6, 7, 0}), {0x04010203, 0x00050607}},
        {"RGBA interlaced",
         EncodePng(2, 2, PNG_COLOR_TYPE_RGBA, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, {}, {},
                   true),
         {0x04010203, 0x08050607, 0x0C090A0B, 0x100D0E0F}},
    };
}

// An 8 x 6 RGB image of 144 samples. The cast wraps i * 7 past 255, so the samples keep varying
// across the whole image.
std::vector<uint8_t> SmallRgbPng()
{
    std::vector<uint8_t> samples;
    for (int i = 0; i < 8 * 6 * 3; ++i)
        samples.push_back(static_cast<uint8_t>(i * 7));
    return EncodePng(8, 6, PNG_COLOR_TYPE_RGB, 8, samples);
}

// Rewrites the IHDR's width and height and its CRC, so only the size is wrong.
std::vector<uint8_t> WithDeclaredSize(std::vector<uint8_t> png, uint32_t width, uint32_t height)
{
    // PNG stores its integers big-endian, most significant byte first.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    // The 8-byte signature and the IHDR length put the chunk type at 12, the width at 16 and the
    // height at 20. The CRC covers the type and the 13 data bytes (17 bytes from 12) and sits
    // right after them, at 29.
    put32(16, width);
    put32(20, height);
    // zlib's crc32 called with a null buffer returns the starting value for a new checksum.
    const uint32_t crc = static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), &png[12], 17));
    put32(29, crc);
    return png;
}

}  // namespace

TEST(GuiBitmapPng, DecodesEachColourTypeToStraightBgra)
{
    for (DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.png.empty());
        GuiBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadPngData(c.png.data(), c.png.size()));
        EXPECT_EQ(Pixels(bitmap), c.expected);
        uint8_t* bits = bitmap.Lock();
        // Rows are packed with no padding: 4 bytes per pixel.
        EXPECT_EQ(bitmap.GetStride(), bitmap.m_iWidth * 4);
        EXPECT_EQ(bits[0], static_cast<uint8_t>(c.expected[0]));  // blue first in memory
        bitmap.Unlock();
    }
}

TEST(GuiBitmapPng, RefusesCutBrokenAndOversizedDataWithTheBitmapEmpty)
{
    const std::vector<uint8_t> good = SmallRgbPng();
    GuiBitmap bitmap;
    // Every prefix shorter than the whole file must be refused, the empty one included.
    for (size_t length = 0; length < good.size(); ++length) {
        // A copy of exactly that length, so reading past it shows under the sanitizer.
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        // The bitmap is given pixels before each attempt, so a refusal has to clear it rather than
        // just leave an already empty bitmap empty.
        ASSERT_TRUE(bitmap.Create(3, 3));
        EXPECT_FALSE(bitmap.LoadPngData(cut.data(), cut.size())) << length;
        ExpectEmpty(bitmap);
    }

    std::vector<uint8_t> broken = good;
    broken[broken.size() - 20] ^= 0x5A;  // inside the image data: its CRC no longer matches
    EXPECT_FALSE(bitmap.LoadPngData(broken.data(), broken.size()));
    ExpectEmpty(bitmap);

    // All three IHDRs carry a valid CRC, so only the declared size can cause the refusal: a huge
    // area, a width of 16385 with one row, and a height of 0x7FFFFFFF one pixel wide.
    for (auto [w, h] : {std::pair{100000u, 100000u}, std::pair{16385u, 1u}, std::pair{1u, 0x7FFFFFFFu}}) {
        const std::vector<uint8_t> huge = WithDeclaredSize(good, w, h);
        EXPECT_FALSE(bitmap.LoadPngData(huge.data(), huge.size())) << w << " x " << h;
        ExpectEmpty(bitmap);
    }
    EXPECT_FALSE(bitmap.LoadPngData(nullptr, 10));
    // After all these refusals the same object still decodes good data.
    ASSERT_TRUE(bitmap.LoadPngData(good.data(), good.size()));
    EXPECT_EQ(bitmap.m_iWidth, 8);
}

TEST(GuiBitmapPng, LoadsFilesIntoTheCallersBufferOrItsOwn)
{
    const std::vector<uint8_t> png = SmallRgbPng();
    const ScopedEnvironment sandbox;  // a temporary folder, removed with it
    const std::filesystem::path path = sandbox.root / "small.png";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());

    GuiBitmap bitmap;
    std::vector<uint8_t> buffer(png.size(), 0);
    // The buffer is exactly the file's size, so the file is read into it.
    ASSERT_TRUE(bitmap.LoadPngFile(path.c_str(), buffer.data(), static_cast<int64_t>(buffer.size())));
    EXPECT_EQ(buffer, png);  // read into the caller's buffer
    EXPECT_EQ(bitmap.m_iWidth, 8);

    std::vector<uint8_t> small(4, 0);
    // The load still succeeds with a 4-byte buffer, which implies the bitmap reads into storage of
    // its own when the caller's buffer cannot hold the file.
    ASSERT_TRUE(bitmap.LoadPngFile(path.c_str(), small.data(), static_cast<int64_t>(small.size())));
    EXPECT_EQ(small, std::vector<uint8_t>(4, 0));  // too small: left alone
    EXPECT_FALSE(bitmap.LoadPngFile((path.string() + ".missing").c_str(), nullptr, 0));
    EXPECT_FALSE(bitmap.LoadPngFile(sandbox.root.c_str(), nullptr, 0));  // a folder
    ExpectEmpty(bitmap);
}

TEST(GuiBitmap, LockIsCountedAndDibCopiesAreZeroOutside)
{
    GuiBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(4, 3));
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            guitest::SetPixel(bitmap, x, y, 0xFF000000u | static_cast<uint32_t>(y * 16 + x));
    ASSERT_NE(bitmap.Lock(), nullptr);
    ASSERT_NE(bitmap.Lock(), nullptr);
    bitmap.Unlock();
    EXPECT_EQ(bitmap.GetLockCount(), 1);
    EXPECT_EQ(bitmap.GetStride(), 16);
    bitmap.Unlock();
    EXPECT_EQ(bitmap.GetLockCount(), 0);
    // The stride reads 0 once no lock is held.
    EXPECT_EQ(bitmap.GetStride(), 0);
    bitmap.Unlock();  // one too many: harmless
    EXPECT_EQ(bitmap.GetLockCount(), 0);

    // Half outside to the left and below: (-2, 1) .. (2, 4).
    const GuiPixelBuffer* section = bitmap.CreateDibSection(-2, 1, 4, 3);
    // Columns -2 and -1 lie left of the bitmap and read as 0. Rows 1 and 2 supply columns 0 and 1,
    // and row 3 is below the three rows, so the whole last row is 0.
    ASSERT_NE(section, nullptr);
    const std::vector<uint32_t> expected = {0, 0, 0xFF000010, 0xFF000011,  //
                                            0, 0, 0xFF000020, 0xFF000021,  //
                                            0, 0, 0,          0};
    EXPECT_EQ(section->pixels, expected);
    EXPECT_EQ(bitmap.CreateDibSection(0, 0, 1, 1), nullptr);  // one at a time
    EXPECT_TRUE(bitmap.DeleteDibSection());
    EXPECT_FALSE(bitmap.DeleteDibSection());
    // A zero width gives no section.
    EXPECT_EQ(bitmap.CreateDibSection(0, 0, 0, 1), nullptr);
    // A rectangle wholly outside the bitmap still gives a buffer, filled with zeros.
    const GuiPixelBuffer* outside = bitmap.CreateDibSection(10, 10, 2, 2);
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside->pixels, std::vector<uint32_t>(4, 0));
}

TEST(GuiBitmap, EnlargeRepeatsEachPixelInBlocks)
{
    GuiBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(2, 1));
    guitest::SetPixel(bitmap, 0, 0, 0x11111111);
    guitest::SetPixel(bitmap, 1, 0, 0x22222222);
    // Each pixel becomes a 3 x 3 block, so the 2 x 1 bitmap becomes 6 x 3, with columns 0-2 the
    // first pixel and columns 3-5 the second.
    ASSERT_TRUE(bitmap.Enlarge(3));
    EXPECT_EQ(bitmap.m_iWidth, 6);
    EXPECT_EQ(bitmap.m_iHeight, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(PixelAt(bitmap, x, y), x < 3 ? 0x11111111u : 0x22222222u) << x << "," << y;
    EXPECT_FALSE(bitmap.Enlarge(0));
    ASSERT_TRUE(bitmap.Create(10000, 1));
    // 10000 x 2 would make a side of 20000; the refusal leaves the bitmap at its old size.
    EXPECT_FALSE(bitmap.Enlarge(2));  // past the largest side
    EXPECT_EQ(bitmap.m_iWidth, 10000);
}

TEST(GuiBitmap, WindowsBitmapDataByDepth)
{
    // 2 x 2 images, stored bottom row first.
    auto header = [](int32_t bits, uint32_t used) {
        std::vector<uint8_t> h(40, 0);
        auto put32 = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                h[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        put32(0, 40);
        put32(4, 2);
        put32(8, 2);
        h[12] = 1;
        h[14] = static_cast<uint8_t>(bits);
        put32(32, used);
        return h;
    };
    // With a used count of 0, an 8-bit image carries the full 256-entry table of 4 bytes each,
    // which makes the 1024 bytes.
    std::vector<uint8_t> eight = header(8, 0);
    std::vector<uint8_t> table(1024, 0);
    table[4] = 0x30, table[5] = 0x20, table[6] = 0x10;  // entry 1: blue, green, red
    eight.insert(eight.end(), table.begin(), table.end());
    eight.insert(eight.end(), {1, 0, 0, 0, 0, 1, 0, 0});  // bottom row, then top row (padded to 4)
    std::vector<uint8_t> twentyFour = header(24, 0);
    // Each row holds 6 bytes plus 2 of padding. The stored bottom row begins with B=1, G=2, R=3,
    // which comes out as 0xFF030201 at the bottom-left.
    twentyFour.insert(twentyFour.end(), {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0});
    std::vector<uint8_t> thirtyTwo = header(32, 0);
    // At 32 bits the fourth byte is kept as alpha, so 1, 2, 3, 4 reads as 0x04030201.
    thirtyTwo.insert(thirtyTwo.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    std::vector<uint8_t> four = header(4, 0);
    four.insert(four.end(), 64 + 8, 0xFF);
    std::vector<uint8_t> shortData = header(32, 0);  // no pixel bits at all

    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        std::vector<uint32_t> expected;
    };
    // Both the 4-bit depth and the missing pixel data still load as true, but they give a 2 x 2
    // image of zeros.
    const Case cases[] = {
        {"BMP8", eight, {0xFF000000, 0xFF102030, 0xFF102030, 0xFF000000}},
        {"BMP24", twentyFour, {0xFF090807, 0xFF0C0B0A, 0xFF030201, 0xFF060504}},
        {"BMP32", thirtyTwo, {0x0C0B0A09, 0x100F0E0D, 0x04030201, 0x08070605}},
        {"BMP4", four, {0, 0, 0, 0}},
        {"BMPSHORT", shortData, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pelm::platform::OverrideResource("BITMAP", c.name, c.data);
        GuiBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadBitmapResource(c.name));
        EXPECT_EQ(Pixels(bitmap), c.expected);
    }
    GuiBitmap bitmap;
    EXPECT_FALSE(bitmap.LoadBitmapResource("NOSUCHBITMAP"));
    // The overrides are cleared so that later tests see the ordinary resources.
    pelm::platform::ClearResourceOverrides();
}

namespace {

class FixtureSet : public pelm::synth::SkinImageSet {
public:
    int32_t GetCount() const override { return 4; }
    std::string GetName(int32_t index) const override
    {
        static const char* const names[] = {"TestPlainOnly", "TestBoth", "TestMissing", "TestBroken"};
        return names[index];
    }
};

}  // namespace

// The resources are named by the upper-cased element name, with "_2X" added for the double-size
// image. TestMissing has neither image, and TestBroken has only a cut-off double one.
TEST(SkinImageSet, PrefersTheDoubleImageAndEnlargesThePlainOne)
{
    // Plain-only: 2 x 1, red and blue. Both: a 1 x 1 plain and a 3 x 2 "_2X".
    pelm::platform::OverrideResource("PNG", "TESTPLAINONLY",
                                     EncodePng(2, 1, PNG_COLOR_TYPE_RGB, 8, {255, 0, 0, 0, 0, 255}));
    pelm::platform::OverrideResource("PNG", "TESTBOTH", EncodePng(1, 1, PNG_COLOR_TYPE_RGB, 8, {9, 9, 9}));
    pelm::platform::OverrideResource("PNG", "TESTBOTH_2X",
                                     EncodePng(3, 2, PNG_COLOR_TYPE_RGB, 8, std::vector<uint8_t>(18, 77)));
    pelm::platform::OverrideResource("PNG", "TESTBROKEN_2X", {0x89, 'P', 'N', 'G', 1, 2, 3});

    FixtureSet set;
    EXPECT_FALSE(set.Load());  // the outcome of the last element, which has no usable image
    GuiBitmap* plain = set.GetBitmap(0);
    // The 2 x 1 plain image is doubled to 4 x 2: red in columns 0-1 and blue in columns 2-3.
    ASSERT_EQ(plain->m_iWidth, 4);
    ASSERT_EQ(plain->m_iHeight, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(PixelAt(*plain, x, y), x < 2 ? 0xFFFF0000u : 0xFF0000FFu);
    GuiBitmap* both = set.GetBitmap(1);
    EXPECT_EQ(both->m_iWidth, 3);
    EXPECT_EQ(both->m_iHeight, 2);
    // 77 is 0x4D. The 3 x 2 double image is used as it is, and the 1 x 1 plain one is ignored.
    EXPECT_EQ(PixelAt(*both, 2, 1), 0xFF4D4D4Du);
    EXPECT_EQ(set.GetBitmap(2)->m_iWidth, 0);  // missing: empty, and the others still loaded
    EXPECT_EQ(set.GetBitmap(3)->m_iWidth, 0);
    // The count includes the two elements that stayed empty.
    EXPECT_EQ(set.GetLoadedCount(), 4);
    EXPECT_EQ(set.GetBitmap(4), nullptr);
    // Loaded elements stay locked for the set's life.
    EXPECT_EQ(plain->GetLockCount(), 1);
    EXPECT_EQ(both->GetLockCount(), 1);
    pelm::platform::ClearResourceOverrides();
}
