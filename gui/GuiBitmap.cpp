/*
 * Keeps 32-bit pixels in a vector, filled from PNG data through libpng or from uncompressed 8, 24
 * and 32-bit bitmap resources, and stored as 0xAARRGGBB, B G R A in memory. Every loader begins
 * with Release, so a failed load leaves the bitmap empty. Lock and Unlock are counted: the first
 * Lock publishes a LockedData view over the vector and the last Unlock clears it. Create, Enlarge
 * and Release replace or free the vector, so no locked pointer survives them. CreateDibSection
 * copies a clipped rectangle into one pixel buffer owned by the bitmap, which DeleteDibSection
 * must release before the next copy.
 */
#include "gui/GuiBitmap.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/BufferedFile.h"
#include "gui/GuiSystem.h"

namespace {

// Bounded cursor over the PNG bytes: the read callback never reads past the end.
struct PngCursor {
    const uint8_t* data;
    size_t size;
    size_t position;
};

void ReadPngBytes(png_structp png, png_bytep out, png_size_t count)
{
    auto* cursor = static_cast<PngCursor*>(png_get_io_ptr(png));
    // The position only ever grows by counts that fit, so size - position cannot wrap. png_error
    // reaches OnPngError, which jumps back to Decode's setjmp.
    if (count > cursor->size - cursor->position)
        png_error(png, "read past the end of the data");
    std::memcpy(out, cursor->data + cursor->position, count);
    cursor->position += count;
}

// libpng's own handlers print; ours stay silent and return to the decoder's setjmp.
[[noreturn]] void OnPngError(png_structp png, png_const_charp)
{
    // Returns nonzero from the setjmp in Decode, which then answers "malformed".
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // The reader lives in LoadPngData's frame, above the setjmp, so it is destroyed on every exit,
    // including after a longjmp out of libpng.
    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Reads the header and the pixels into the bitmap. Answers the failure text,
// or null on success. No object with a destructor is created between the
// setjmp and a possible longjmp, so the jump skips nothing.
const char* Decode(PngReader& reader, PngCursor& cursor, GuiBitmap& bitmap, std::vector<png_bytep>& rows)
{
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (!reader.png)
        return "Failed to create png_struct.";
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info)
        return "Failed to create png_info.";
    // Any libpng error from here on lands here. If it comes after the Lock below, the lock is not
    // undone here: LoadPngData's Release on failure resets the count and frees the pixels.
    if (setjmp(png_jmpbuf(reader.png)))
        return "The PNG data is malformed.";
    // libpng itself rejects a header larger than kMaxSide on either side. The check below also
    // refuses a zero width or height.
    png_set_user_limits(reader.png, GuiBitmap::kMaxSide, GuiBitmap::kMaxSide);
    png_set_read_fn(reader.png, &cursor, ReadPngBytes);
    png_read_info(reader.png, reader.info);

    const png_uint_32 width = png_get_image_width(reader.png, reader.info);
    const png_uint_32 height = png_get_image_height(reader.png, reader.info);
    const int bitDepth = png_get_bit_depth(reader.png, reader.info);
    const int colorType = png_get_color_type(reader.png, reader.info);
    if (width == 0 || height == 0 || width > GuiBitmap::kMaxSide || height > GuiBitmap::kMaxSide)
        return "The PNG size is out of range.";

    // The transforms reduce every colour type and depth to 8-bit four-channel pixels in B G R A
    // order: transparency becomes alpha, palette and grey become RGB, 16-bit is stripped, opaque
    // types get an 0xFF filler, and BGR swaps the order.
    if (png_get_valid(reader.png, reader.info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(reader.png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(reader.png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(reader.png);
    if (bitDepth > 8)
        png_set_strip_16(reader.png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(reader.png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA))
        png_set_filler(reader.png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(reader.png);
    // Interlaced images are gathered across all passes, because png_read_image fills every row at
    // once.
    png_set_interlace_handling(reader.png);
    png_read_update_info(reader.png, reader.info);
    // Checks that the transforms really produced 4 bytes per pixel before rows of that width are
    // written into the bitmap.
    if (png_get_rowbytes(reader.png, reader.info) != static_cast<png_size_t>(width) * 4)
        return "The PNG pixel layout is not supported.";

    if (!bitmap.Create(static_cast<int32_t>(width), static_cast<int32_t>(height)))
        return "Failed to create.";
    uint8_t* first = bitmap.Lock();
    if (!first)
        return "Failed to create.";
    const int32_t stride = bitmap.GetStride();
    rows.resize(height);
    // Each libpng row pointer goes straight into the bitmap's vector at its stride, so no copy is
    // needed.
    for (png_uint_32 row = 0; row < height; ++row)
        rows[row] = first + static_cast<size_t>(row) * stride;
    png_read_image(reader.png, rows.data());
    // Through the end chunk: a stream cut anywhere is refused, not half taken.
    png_read_end(reader.png, nullptr);
    bitmap.Unlock();
    return nullptr;
}

}  // namespace

GuiBitmap::~GuiBitmap()
{
    Release();
}

bool GuiBitmap::Create(int32_t width, int32_t height)
{
    Release();
    // A zero side is allowed: Create(0, 0) succeeds with no pixels, and Lock then answers null.
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
        return false;
    try {
        m_image.assign(static_cast<size_t>(width) * height, 0u);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_iWidth = width;
    m_iHeight = height;
    return true;
}

void GuiBitmap::Release()
{
    // The section pointer points into m_dibStorage, so it is cleared together with it. The lock
    // count is zeroed so that a late Unlock is ignored.
    m_hWin32Bitmap = nullptr;
    m_dibStorage.reset();
    m_lockedData = LockedData{};
    m_iWidth = 0;
    m_iHeight = 0;
    m_iLockCount = 0;
    // Swapping with an empty vector frees the capacity, which clear alone would keep.
    std::vector<uint32_t>().swap(m_image);
}

uint8_t* GuiBitmap::Lock()
{
    // An empty bitmap answers null without counting a lock.
    if (m_image.empty())
        return nullptr;
    if (m_iLockCount == 0)
        m_lockedData = LockedData{m_iWidth, m_iHeight, m_iWidth * 4, reinterpret_cast<uint8_t*>(m_image.data())};
    ++m_iLockCount;
    return m_lockedData.scan0;
}

void GuiBitmap::Unlock()
{
    if (m_iLockCount <= 0)
        return;
    if (--m_iLockCount == 0)
        m_lockedData = LockedData{};
}

bool GuiBitmap::Resize(int32_t width, int32_t height)
{
    Release();
    return Create(width, height);
}

bool GuiBitmap::Enlarge(int32_t factor)
{
    if (factor < 1 || m_image.empty())
        return false;
    if (factor == 1)
        return true;
    // The sizes are computed in 64 bits so that a large factor cannot overflow before the kMaxSide
    // check. On any failure the old pixels stay untouched.
    const int64_t newWidth = static_cast<int64_t>(m_iWidth) * factor;
    const int64_t newHeight = static_cast<int64_t>(m_iHeight) * factor;
    if (newWidth > kMaxSide || newHeight > kMaxSide)
        return false;
    std::vector<uint32_t> enlarged;
    try {
        enlarged.resize(static_cast<size_t>(newWidth * newHeight));
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int32_t oldWidth = m_iWidth;
    // Pass one widens each source row into the first of its factor rows; pass
    // two repeats that row below it.
    for (int32_t y = 0; y < m_iHeight; ++y) {
        const uint32_t* src = &m_image[static_cast<size_t>(y) * oldWidth];
        uint32_t* dst = &enlarged[static_cast<size_t>(y) * factor * newWidth];
        // For factor 3, a row a b becomes a a a b b b, which is then copied into the next two
        // rows.
        for (int64_t x = 0; x < newWidth; ++x)
            dst[x] = src[x / factor];
        for (int32_t k = 1; k < factor; ++k)
            std::memcpy(dst + k * newWidth, dst, static_cast<size_t>(newWidth) * 4);
    }
    // The height is saved because Release zeroes it.
    const int32_t height = m_iHeight;
    Release();
    m_image = std::move(enlarged);
    m_iWidth = static_cast<int32_t>(newWidth);
    m_iHeight = static_cast<int32_t>(height * factor);
    return true;
}

GuiPixelBuffer* GuiBitmap::CreateDibSection(int32_t x, int32_t y, int32_t width, int32_t height)
{
    try {
        if (m_hWin32Bitmap)
            throw "m_hWin32Bitmap is already created.";
        if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
            throw "Failed to call CreateDIBSection().";
        if (!m_dibStorage)
            m_dibStorage = std::make_unique<GuiPixelBuffer>();
        GuiPixelBuffer* section = m_dibStorage.get();
        section->width = width;
        section->height = height;
        // The part of the rectangle inside the bitmap.
        int32_t dstX = 0, dstY = 0, copyW = width, copyH = height, srcX = x, srcY = y;
        // The rectangle is clipped to the bitmap. For x=-2 and width 10 over a bitmap 5 wide, dstX
        // is 2, copyW becomes 8 and then 5, so buffer columns 2..6 get bitmap columns 0..4. A
        // rectangle wholly outside gives copyW or copyH of 0 or less, and the buffer stays all
        // zero.
        if (srcX < 0) {
            dstX = -srcX;
            copyW += srcX;
            srcX = 0;
        }
        if (srcY < 0) {
            dstY = -srcY;
            copyH += srcY;
            srcY = 0;
        }
        copyW = std::min(copyW, m_iWidth - srcX);
        copyH = std::min(copyH, m_iHeight - srcY);
        // Only a rectangle reaching outside the bitmap needs the zeroed margin;
        // a whole repaint is overwritten row by row anyway.
        const auto size = static_cast<size_t>(width) * height;
        if (copyW == width && copyH == height)
            section->pixels.resize(size);
        else
            section->pixels.assign(size, 0u);
        if (copyW > 0 && copyH > 0) {
            const uint8_t* bits = Lock();
            const int32_t stride = GetStride();
            for (int32_t row = 0; row < copyH; ++row)
                std::memcpy(&section->pixels[static_cast<size_t>(dstY + row) * width + dstX],
                            bits + static_cast<size_t>(srcY + row) * stride + static_cast<size_t>(srcX) * 4,
                            static_cast<size_t>(copyW) * 4);
            Unlock();
        }
        // The buffer stays owned by the bitmap and is reused by the next call. It remains valid
        // until Release.
        m_hWin32Bitmap = section;
        return m_hWin32Bitmap;
    } catch (const char* message) {
        GuiTrace("GuiBitmap::CreateDibSection() - %s", message);
    } catch (const std::bad_alloc&) {
        GuiTrace("GuiBitmap::CreateDibSection() - %s", "Failed to call CreateDIBSection().");
    }
    return nullptr;
}

bool GuiBitmap::DeleteDibSection()
{
    if (!m_hWin32Bitmap) {
        GuiTrace("GuiBitmap::DeleteDibSection() - %s", "m_hWin32Bitmap is invalid.");
        return false;
    }
    // Only clears the marker; the storage is kept for reuse and freed by Release.
    m_hWin32Bitmap = nullptr;
    return true;
}

bool GuiBitmap::LoadResource(const char* name)
{
    Release();
    try {
        GuiResourceHandle resource = GuiLoadNamedResource("PNG", name);
        if (!resource)
            throw "The specified resource is not found.";
        const auto* data = static_cast<const uint8_t*>(GuiLockResource(resource));
        const uint32_t size = GuiSizeofResource(resource);
        if (!data)
            throw "Failed to lock the resource.";
        // The 8-byte PNG signature is checked before any decoding.
        if (size < 8 || png_sig_cmp(data, 0, 8) != 0)
            throw "The data is not PNG format.";
        return LoadPngData(data, size);
    } catch (const char* message) {
        GuiTrace("GuiBitmap::LoadResource() - %s", message);
    }
    return false;
}

bool GuiBitmap::LoadPngData(const uint8_t* data, size_t size)
{
    Release();
    if (!data || size == 0)
        return false;
    PngReader reader;
    PngCursor cursor{data, size, 0};
    std::vector<png_bytep> rows;
    const char* failure = nullptr;
    try {
        // Decode runs inside the try, so an allocation failure in Create or in the row vector
        // becomes a plain failure.
        failure = Decode(reader, cursor, *this, rows);
    } catch (const std::bad_alloc&) {
        failure = "Failed to create.";
    }
    if (failure) {
        GuiTrace("GuiBitmap::LoadPngData() - %s", failure);
        Release();
        return false;
    }
    return true;
}

bool GuiBitmap::LoadPngFile(const char* path, void* buffer, int64_t bufferSize)
{
    Release();
    std::vector<uint8_t> own;
    FILE* file = nullptr;
    bool result = false;
    try {
        uint64_t fileSize = 0;
        if (!path || !GetFileSizeOf(path, &fileSize))
            throw "Failed to obtain the file size.";
        uint8_t* bytes = static_cast<uint8_t*>(buffer);
        // The caller's buffer is used only when it is non-null and large enough; otherwise the
        // file is read into a vector owned here. An empty file reads nothing and then fails in
        // LoadPngData on a size of 0.
        if (!bytes || bufferSize < 0 || static_cast<uint64_t>(bufferSize) < fileSize) {
            try {
                own.resize(static_cast<size_t>(fileSize));
            } catch (const std::exception&) {
                throw "Failed to allocate mamory for PNG data.";
            }
            bytes = own.data();
        }
        file = std::fopen(path, "rb");
        if (!file)
            throw "Failed to open the file.";
        if (std::fread(bytes, 1, static_cast<size_t>(fileSize), file) != fileSize)
            throw "Failed to read data from the file.";
        result = LoadPngData(bytes, static_cast<size_t>(fileSize));
    } catch (const char* message) {
        GuiTrace("GuiBitmap::LoadPngFile() - %s", message);
    }
    // Every throw is caught inside this function, so the file is closed on all paths.
    if (file)
        std::fclose(file);
    return result;
}

bool GuiBitmap::LoadBitmapResource(const char* name)
{
    Release();
    try {
        GuiResourceHandle resource = GuiLoadNamedResource("BITMAP", name);
        if (!resource)
            throw "Failed to load bitmap resource.";
        const auto* data = static_cast<const uint8_t*>(GuiLockResource(resource));
        const size_t size = GuiSizeofResource(resource);
        if (!data || size < 40)
            throw "Failed to lock resource.";
        auto read32 = [data](size_t at) {
            // The top byte is widened to unsigned before the shift, so shifting into bit 31 stays
            // defined.
            return static_cast<int32_t>(data[at] | data[at + 1] << 8 | data[at + 2] << 16 |
                                        static_cast<uint32_t>(data[at + 3]) << 24);
        };
        // The resource is read as a bare DIB: the info header starts at offset 0, with width at 4,
        // height at 8, bit count at 14 and used colours at 32.
        const uint32_t headerSize = static_cast<uint32_t>(read32(0));
        const int32_t width = read32(4);
        const int32_t height = read32(8);
        const int32_t bitCount = data[14] | data[15] << 8;
        const uint32_t usedColours = static_cast<uint32_t>(read32(32));
        // A zero or negative height is refused, so only bottom-up rows are read. Unsupported bit
        // counts, or 24 and 32-bit data with used colours set, still answer true with all-zero
        // pixels.
        if (width <= 0 || height <= 0 || !Create(width, height))
            throw "Failed to create Bitmap object.";
        // Every read below stays inside the resource; data that is too short
        // for its header leaves the pixels at 0 rather than reading past it.
        auto fits = [size](uint64_t offset, uint64_t bytes) { return offset <= size && bytes <= size - offset; };
        uint8_t* first = Lock();
        const int32_t stride = GetStride();
        auto targetRow = [&](int32_t sourceRow) {
            // DIB rows are stored bottom-up, so source row 0 lands on the last target row.
            return reinterpret_cast<uint32_t*>(first + static_cast<size_t>(height - 1 - sourceRow) * stride);
        };
        const uint64_t colourTable = 40;
        if (bitCount == 8) {
            const uint64_t entries = usedColours == 0 ? 256 : usedColours;
            const uint64_t bits = headerSize + entries * 4;
            // Each row is padded to 4 bytes; a width of 5 gives 8.
            const uint64_t rowBytes = (static_cast<uint64_t>(width) + 3) & ~uint64_t{3};
            if (entries <= 256 && fits(colourTable, entries * 4) && fits(bits, rowBytes * height)) {
                for (int32_t row = 0; row < height; ++row) {
                    const uint8_t* src = data + bits + rowBytes * row;
                    uint32_t* dst = targetRow(row);
                    for (int32_t x = 0; x < width; ++x) {
                        const uint8_t index = src[x];
                        // An index beyond the table's entries falls back to entry 0. Table entries
                        // are B G R, with a fourth byte that is not read.
                        const uint8_t* entry = data + colourTable + (index < entries ? index * 4u : 0u);
                        dst[x] = 0xFF000000u | entry[2] << 16 | entry[1] << 8 | entry[0];
                    }
                }
            }
        } else if (usedColours == 0 && bitCount == 24) {
            // For a width of 5 this is 18 rounded down to 16, which covers the 15 used bytes. The
            // check below refuses any row the rounding would cut short.
            const uint64_t rowBytes = ((static_cast<uint64_t>(width) + 1) * 3) & ~uint64_t{3};
            if (fits(headerSize, rowBytes * height) && rowBytes >= static_cast<uint64_t>(width) * 3) {
                for (int32_t row = 0; row < height; ++row) {
                    const uint8_t* src = data + headerSize + rowBytes * row;
                    uint32_t* dst = targetRow(row);
                    for (int32_t x = 0; x < width; ++x)
                        dst[x] = 0xFF000000u | src[3 * x + 2] << 16 | src[3 * x + 1] << 8 | src[3 * x];
                }
            }
        } else if (usedColours == 0 && bitCount == 32) {
            // Thirty-two-bit rows have no padding and are copied as stored, alpha included.
            const uint64_t rowBytes = static_cast<uint64_t>(width) * 4;
            if (fits(headerSize, rowBytes * height))
                for (int32_t row = 0; row < height; ++row)
                    std::memcpy(targetRow(row), data + headerSize + rowBytes * row, rowBytes);
        }
        Unlock();
        return true;
    } catch (const char* message) {
        GuiTrace("GuiBitmap::LoadBitmapResource() - %s", message);
    }
    return false;
}
