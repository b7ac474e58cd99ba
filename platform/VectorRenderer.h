#pragma once
// The bridge to cairo for anti-aliased vector drawing and text on the
// framework's straight (not premultiplied) ARGB pixels. Each operation draws
// onto a premultiplied scratch surface covering only its bounding box, merged
// back "source over"; clear operations clear the shape instead. One renderer
// per drawing context: it owns its cairo objects and font faces, so two
// contexts never share one.

#include <cstdint>
#include <map>
#include <string>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_font_face cairo_font_face_t;

namespace pelm::platform {

// Pixels to draw on: 32-bit ARGB words (blue, green, red, alpha in memory).
struct PixelView {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;  // bytes per row
};

enum class Smoothing { None, AntiAlias, HighQuality };

struct TextMetrics {
    float width = 0;    // advance plus the padding of 1/6 em on each side
    float height = 0;   // line height
    float ascent = 0;
    float padding = 0;  // 1/6 em
};

// Angles are in degrees, clockwise on the screen from the positive x axis; a
// negative sweep runs counter-clockwise. Pies and arcs are parts of the
// ellipse inscribed in the box (x, y, width, height).
class VectorRenderer {
public:
    VectorRenderer();
    ~VectorRenderer();
    VectorRenderer(const VectorRenderer&) = delete;
    VectorRenderer& operator=(const VectorRenderer&) = delete;

    void SetSmoothing(Smoothing smoothing) { m_smoothing = smoothing; }
    Smoothing GetSmoothing() const { return m_smoothing; }
    // Large plain rectangles are filled from a scratch that holds only their
    // edges, giving the pixels of the general road; off, every fill takes
    // the general road (the tests compare the two).
    void SetPlainRectFolding(bool on) { m_foldPlainRects = on; }

    void DrawLine(const PixelView& view, float x0, float y0, float x1, float y1, uint32_t argb, float width);
    void FillRoundRect(const PixelView& view, float x, float y, float w, float h, float radius, uint32_t argb);
    void FrameRoundRect(const PixelView& view, float x, float y, float w, float h, float radius, uint32_t argb,
                        float width);
    void FillPie(const PixelView& view, float x, float y, float w, float h, float startDeg, float sweepDeg,
                 uint32_t argb);
    void DrawArc(const PixelView& view, float x, float y, float w, float h, float startDeg, float sweepDeg,
                 uint32_t argb, float width);
    // Sets the pie's pixels to 0 (anti-aliased edge: alpha reduced).
    void ClearPie(const PixelView& view, float x, float y, float w, float h, float startDeg, float sweepDeg);

    // Text is UTF-8; emPixels the font's em in pixels. Without a usable font
    // nothing is drawn and the metrics are 0.
    TextMetrics MeasureText(const std::string& text, const std::string& family, float emPixels);
    // Draws with the layout origin at (x, y): the top left of the measured box.
    void DrawText(const PixelView& view, float x, float y, const std::string& text, const std::string& family,
                  float emPixels, uint32_t argb);

private:
    cairo_font_face_t* FaceFor(const std::string& family);
    bool SelectFont(cairo_t* cr, const std::string& family, float emPixels);

    Smoothing m_smoothing = Smoothing::AntiAlias;
    bool m_foldPlainRects = true;
    cairo_surface_t* m_measureSurface = nullptr;
    cairo_t* m_measure = nullptr;
    std::map<std::string, cairo_font_face_t*> m_faces;  // by font file
};

// Latin-1 bytes to UTF-8 (ASCII unchanged, each byte >= 128 one character).
std::string Latin1ToUtf8(const std::string& text);

}  // namespace pelm::platform
