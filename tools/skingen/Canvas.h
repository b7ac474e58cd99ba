#pragma once
// Drawing helpers over cairo and the deterministic PNG writer.

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace skingen {

// An ARGB image owned together with its cairo context.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return m_cr; }
    cairo_surface_t* surface() const { return m_surface; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Straight (not premultiplied) 0xAARRGGBB of one pixel.
    uint32_t Pixel(int x, int y);
    // Draws another canvas at (x, y), alpha-composited.
    void Paste(const Canvas& other, int x, int y, double scale = 1.0);
    // Copies a rectangle of another canvas into this one at (0, 0), replacing pixels.
    void CopyFrom(const Canvas& other, int sx, int sy);

private:
    int m_width;
    int m_height;
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

void SetColour(cairo_t* cr, uint32_t argb);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

enum class Align { Left, Centre, Right };

struct Font {
    const char* family = "DejaVu Sans";
    bool bold = true;
    double size = 22;     // pixel size (em)
    double squeeze = 1.0; // horizontal scale, for narrow labels
};

// Width of a text in pixels.
double TextWidth(cairo_t* cr, const Font& font, const std::string& text);
// Cap height ("H") in pixels.
double CapHeight(cairo_t* cr, const Font& font);
// Draws a text whose capitals are vertically centred on cy.
void DrawLabel(cairo_t* cr, const Font& font, uint32_t argb, double x, double cy, Align align,
               const std::string& text);

// Writes the canvas, or the half-size image made by averaging 2 x 2 blocks,
// as an 8-bit RGBA PNG with a fixed compression level and no time or text
// chunks, so equal pictures give equal files. Throws on failure.
void WritePng(const Canvas& canvas, const std::string& path, bool half = false, int level = 6);

// Decoded straight RGBA of a PNG file (used by checks and tests).
std::vector<uint8_t> ReadPngRgba(const std::string& path, int& width, int& height);

}  // namespace skingen
