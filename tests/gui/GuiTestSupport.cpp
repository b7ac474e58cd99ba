/*
 * Builds PNG files in memory with libpng and reads and writes single pixels of a GuiBitmap for the
 * GUI tests. EncodePng is the one encoder. EncodeBitmap turns a bitmap's ARGB words into RGBA
 * bytes for it, SaveScreenshot writes that result to a folder named by an environment variable,
 * and FrameStripPng encodes strips of solid frames. FrameColour and FrameOfColour map a frame
 * number to such a frame's colour and back. PixelAt and SetPixel lock the bitmap around each
 * single access, and FillBitmap and InkBox are built on them.
 */
#include "GuiTestSupport.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace guitest {
namespace {

// libpng's write callback: it appends each piece of output to the vector that EncodePng set as the
// io pointer.
void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The output is a vector in memory, so there is nothing to flush.
void NoFlush(png_structp) {}

}  // namespace

std::vector<uint8_t> EncodePng(int32_t width, int32_t height, int colorType, int bitDepth,
                               const std::vector<uint8_t>& samples, const std::vector<uint8_t>& palette,
                               const std::vector<uint8_t>& trns, bool interlaced)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here. The structures are freed, and an empty vector
    // signals the failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, width, height, bitDepth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    // Only whole RGB triples are used, so a trailing one or two bytes are dropped; an empty
    // palette writes no PLTE chunk.
    for (size_t i = 0; i + 2 < palette.size(); i += 3)
        colours.push_back(png_color{palette[i], palette[i + 1], palette[i + 2]});
    if (!colours.empty())
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    if (!trns.empty()) {
        if (colorType == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
        } else {
            png_color_16 key{};
            // Big-endian pairs, so bytes 0x01, 0x2C give the key 300. Grey uses bytes 0–1 and RGB
            // uses bytes 0–5.
            auto word = [&](size_t at) { return static_cast<png_uint_16>(trns[at] << 8 | trns[at + 1]); };
            if (colorType == PNG_COLOR_TYPE_GRAY) {
                key.gray = word(0);
            } else {
                key.red = word(0);
                key.green = word(2);
                key.blue = word(4);
            }
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
    }
    png_write_info(png, info);
    // Read after png_write_info, so the width, depth and colour type set above decide it. samples
    // must hold rowBytes x height bytes, with row y starting at rowBytes x y.
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows(height);
    for (int32_t y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(samples.data() + rowBytes * y);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> EncodeBitmap(GuiBitmap& bitmap)
{
    std::vector<uint8_t> samples;
    samples.reserve(static_cast<size_t>(bitmap.m_iWidth) * bitmap.m_iHeight * 4);
    for (int32_t y = 0; y < bitmap.m_iHeight; ++y)
        for (int32_t x = 0; x < bitmap.m_iWidth; ++x) {
            const uint32_t p = PixelAt(bitmap, x, y);
            // Reorders the ARGB word into R, G, B, A bytes: 0x80FF2010 gives FF 20 10 80.
            samples.insert(samples.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                           static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 24)});
        }
    return EncodePng(bitmap.m_iWidth, bitmap.m_iHeight, PNG_COLOR_TYPE_RGBA, 8, samples);
}

void SaveScreenshot(GuiBitmap& bitmap, const std::string& name)
{
    const char* folder = std::getenv("HALVO_SCREENSHOT_DIR");
    // If the variable is unset or empty, or the bitmap has no width, nothing is written and
    // nothing fails.
    if (!folder || !*folder || bitmap.m_iWidth <= 0)
        return;
    // Asked for pictures are made or reported: a missing folder is made, an
    // unwritable one fails the test that drew the picture.
    std::error_code error;
    // An error in making the folder is kept in error and not reported here; the write below then
    // fails and is reported instead.
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    const std::vector<uint8_t> bytes = EncodeBitmap(bitmap);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file.good())
        ADD_FAILURE() << "cannot write the screenshot " << path.string();
}

uint32_t PixelAt(GuiBitmap& bitmap, int32_t x, int32_t y)
{
    // Outside the bitmap the answer is 0, the same value as a transparent black pixel.
    if (x < 0 || y < 0 || x >= bitmap.m_iWidth || y >= bitmap.m_iHeight)
        return 0;
    const uint8_t* bits = bitmap.Lock();
    // GetStride is used as the row length in bytes, so the row start is found in bytes before
    // pixels are indexed.
    const uint32_t value = reinterpret_cast<const uint32_t*>(bits + static_cast<size_t>(y) * bitmap.GetStride())[x];
    bitmap.Unlock();
    return value;
}

void SetPixel(GuiBitmap& bitmap, int32_t x, int32_t y, uint32_t argb)
{
    // Writes outside the bitmap are dropped.
    if (x < 0 || y < 0 || x >= bitmap.m_iWidth || y >= bitmap.m_iHeight)
        return;
    uint8_t* bits = bitmap.Lock();
    reinterpret_cast<uint32_t*>(bits + static_cast<size_t>(y) * bitmap.GetStride())[x] = argb;
    bitmap.Unlock();
}

void FillBitmap(GuiBitmap& bitmap, uint32_t argb)
{
    for (int32_t y = 0; y < bitmap.m_iHeight; ++y)
        for (int32_t x = 0; x < bitmap.m_iWidth; ++x)
            SetPixel(bitmap, x, y, argb);
}

uint32_t FrameColour(int32_t frame)
{
    // Puts the frame number in the green byte, with alpha, red and blue fixed: frame 3 gives
    // 0xFF4003A5. Only the low 8 bits are kept, so frame 259 gives the same colour as frame 3.
    return 0xFF000000u | 0x40u << 16 | static_cast<uint32_t>(frame & 0xFF) << 8 | 0xA5u;
}

int32_t FrameOfColour(uint32_t argb)
{
    // Alpha, red and blue must have the fixed values; the mask leaves out the green byte, which is
    // returned.
    if ((argb & 0xFFFF00FFu) != (0xFF000000u | 0x40u << 16 | 0xA5u))
        return -1;
    return static_cast<int32_t>((argb >> 8) & 0xFF);
}

std::vector<uint8_t> FrameStripPng(int32_t width, int32_t height, int32_t frames)
{
    std::vector<uint8_t> samples;
    // Frames are stacked top to bottom, each width x height pixels, so the image is height x
    // frames rows tall.
    for (int32_t k = 0; k < frames; ++k) {
        const uint32_t c = FrameColour(k);
        for (int32_t i = 0; i < width * height; ++i)
            samples.insert(samples.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                           static_cast<uint8_t>(c), 0xFF});
    }
    return EncodePng(width, height * frames, PNG_COLOR_TYPE_RGBA, 8, samples);
}

Box InkBox(GuiBitmap& bitmap)
{
    // Starts inverted, with left and top at the far edge and right and bottom at 0, so the first
    // inked pixel sets all four; a single inked pixel at (2, 5) gives {2, 5, 3, 6}.
    Box box{bitmap.m_iWidth, bitmap.m_iHeight, 0, 0};
    for (int32_t y = 0; y < bitmap.m_iHeight; ++y)
        for (int32_t x = 0; x < bitmap.m_iWidth; ++x)
            if (PixelAt(bitmap, x, y) >> 24) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    // If right is still 0, no pixel had alpha, and the all-zero box is returned.
    return box.right == 0 ? Box{} : box;
}

}  // namespace guitest
