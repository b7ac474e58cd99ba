#pragma once
// 32-bit ARGB bitmaps in memory: straight (not premultiplied) pixels, bytes
// in memory blue, green, red, alpha, rows top to bottom, stride = width x 4.
// Loaded from the library's PNG resources, from PNG files or data, or from
// Windows bitmap data; drawing contexts read and write the pixels while the
// bitmap is locked.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A top-down copy of a rectangle of a bitmap, zero where the rectangle leaves
// it: what the presenter reads (the Win32 form is a DIB section).
struct GuiPixelBuffer {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // width x height, rows width x 4 bytes apart
};

class GuiBitmap {
public:
    // Largest width or height a bitmap accepts; bigger requests (from a
    // corrupt header, say) fail before anything is allocated.
    static constexpr int32_t kMaxSide = 16384;

    GuiBitmap() = default;
    virtual ~GuiBitmap();
    GuiBitmap(const GuiBitmap&) = delete;
    GuiBitmap& operator=(const GuiBitmap&) = delete;

    // Releases, then makes a bitmap of that size with every pixel 0. False for
    // a negative size or one above kMaxSide.
    virtual bool Create(int32_t width, int32_t height);
    // A Windows bitmap resource (type "BITMAP"): 8-, 24- and 32-bit data
    // converted, other depths left at 0; stored bottom-up.
    virtual bool LoadBitmapResource(const char* name);
    // The PNG resource of that name (type "PNG"; names compare without regard to case).
    virtual bool LoadResource(const char* name);
    // Decodes size bytes of PNG data. Malformed or truncated data answers
    // false and leaves the bitmap empty.
    virtual bool LoadPngData(const uint8_t* data, size_t size);
    // Reads the whole file into buffer when it is large enough (else into a
    // buffer of its own) and decodes it.
    virtual bool LoadPngFile(const char* path, void* buffer, int64_t bufferSize);
    // Empties the bitmap: no size, no pixels, not locked, no DIB section.
    virtual void Release();

    // Pointer to the first row, or null for an empty bitmap. Counted: the
    // pixels stay locked until as many Unlock calls.
    uint8_t* Lock();
    void Unlock();
    // Bytes per row of the locked pixels; 0 while unlocked.
    int32_t GetStride() const { return m_lockedData.stride; }
    int32_t GetLockCount() const { return m_iLockCount; }
    // Releases and creates at the new size; the content is lost.
    bool Resize(int32_t width, int32_t height);
    // Enlarges in place by repeating each pixel in a factor x factor block.
    bool Enlarge(int32_t factor);
    // A copy of the rectangle, zero outside the bitmap, kept in
    // m_hWin32Bitmap; null when one exists already or the size is not positive.
    GuiPixelBuffer* CreateDibSection(int32_t x, int32_t y, int32_t width, int32_t height);
    bool DeleteDibSection();

    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;

private:
    struct LockedData {
        int32_t width = 0;
        int32_t height = 0;
        int32_t stride = 0;
        uint8_t* scan0 = nullptr;
    };

    // Decoding proper; throws a text on refusal.
    void DecodePng(const uint8_t* data, size_t size);

    int32_t m_iLockCount = 0;
    std::vector<uint32_t> m_image;
    LockedData m_lockedData;
    GuiPixelBuffer* m_hWin32Bitmap = nullptr;  // the section while one exists
    // Its storage, kept between sections: the presenter copies a rectangle
    // every frame, and a fresh allocation each time costs more than the copy.
    std::unique_ptr<GuiPixelBuffer> m_dibStorage;
};
