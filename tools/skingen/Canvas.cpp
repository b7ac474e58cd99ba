/*
 * Wraps a cairo ARGB32 image and its context, adds colour, rounded-rectangle and text helpers, and
 * writes or reads PNG files through libpng. Cairo keeps pixels premultiplied by alpha, so Pixel
 * and WritePng divide the colour back out, and both flush the surface first so that pending
 * drawing has reached memory. Each text helper selects its font on a saved context and restores
 * it, leaving the caller's font, colour and path as they were. WritePng builds every row in memory
 * before opening the file, and a PngWriter releases libpng and the file when it returns or throws.
 */
#include "Canvas.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace skingen {

Canvas::Canvas(int width, int height)
    : m_width(width), m_height(height),
      m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      m_cr(cairo_create(m_surface))
{
    // Cairo hands back an error surface rather than null when it cannot allocate, so the status
    // check is where a bad size is caught.
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot make a " + std::to_string(width) + " x " + std::to_string(height) + " image");
}

Canvas::~Canvas()
{
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

uint32_t Canvas::Pixel(int x, int y)
{
    // Drawing through m_cr may still be pending; the flush makes it visible in the data read
    // below.
    cairo_surface_flush(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    int stride = cairo_image_surface_get_stride(m_surface);
    // ARGB32 pixels are stored as native-endian 32-bit words, so one uint32_t read gives
    // 0xAARRGGBB on any byte order.
    uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
    uint32_t a = p >> 24;
    // A fully transparent pixel returns 0, which also avoids dividing by a zero alpha.
    if (a == 0)
        return 0;
    // Undoes premultiplication with rounding. For example, a = 128 and stored c = 64 give (16320 +
    // 64) / 128 = 128.
    auto un = [a](uint32_t c) { return (c * 255 + a / 2) / a; };
    return (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
}

void Canvas::Paste(const Canvas& other, int x, int y, double scale)
{
    cairo_surface_flush(other.m_surface);
    cairo_save(m_cr);
    cairo_translate(m_cr, x, y);
    // Scaling after the translation keeps (x, y) in this canvas's pixels and multiplies only the
    // pasted image's size.
    cairo_scale(m_cr, scale, scale);
    cairo_set_source_surface(m_cr, other.m_surface, 0, 0);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
}

void Canvas::CopyFrom(const Canvas& other, int sx, int sy)
{
    cairo_surface_flush(other.m_surface);
    cairo_save(m_cr);
    // SOURCE replaces pixels, alpha included. Where the other canvas has no pixels, this one is
    // left transparent.
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    // The negative offset puts the other canvas's (sx, sy) at this canvas's (0, 0).
    cairo_set_source_surface(m_cr, other.m_surface, -sx, -sy);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
}

void SetColour(cairo_t* cr, uint32_t argb)
{
    cairo_set_source_rgba(cr, ((argb >> 16) & 255) / 255.0, ((argb >> 8) & 255) / 255.0, (argb & 255) / 255.0,
                          (argb >> 24) / 255.0);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // The radius is clamped to half the shorter side so the corners cannot overlap. For example, w
    // = 10, h = 30 and r = 8 give r = 5.
    r = std::min(r, std::min(w, h) / 2);
    // Starting a new sub-path stops cairo from joining the first arc to the current point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

namespace {

void SelectFont(cairo_t* cr, const Font& font)
{
    cairo_select_font_face(cr, font.family, CAIRO_FONT_SLANT_NORMAL,
                           font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_matrix_t matrix;
    // Only x is scaled. Size 20 with squeeze 0.8 makes glyphs 16 wide and 20 tall.
    cairo_matrix_init_scale(&matrix, font.size * font.squeeze, font.size);
    cairo_set_font_matrix(cr, &matrix);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    // With metric hinting off, advances are not rounded to whole pixels, so measured widths match
    // what DrawLabel places.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

}  // namespace

double TextWidth(cairo_t* cr, const Font& font, const std::string& text)
{
    cairo_save(cr);
    SelectFont(cr, font);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_restore(cr);
    // The advance, not the inked width, so spacing and trailing blanks count.
    return extents.x_advance;
}

double CapHeight(cairo_t* cr, const Font& font)
{
    cairo_save(cr);
    SelectFont(cr, font);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, "H", &extents);
    cairo_restore(cr);
    // y_bearing is negative above the baseline, so its negation is the cap height.
    return -extents.y_bearing;
}

void DrawLabel(cairo_t* cr, const Font& font, uint32_t argb, double x, double cy, Align align,
               const std::string& text)
{
    cairo_save(cr);
    SelectFont(cr, font);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_text_extents_t cap;
    cairo_text_extents(cr, "H", &cap);
    double left = x;
    if (align == Align::Centre)
        left = x - extents.x_advance / 2;
    else if (align == Align::Right)
        left = x - extents.x_advance;
    SetColour(cr, argb);
    // The baseline goes half a cap height below cy, rounded to a whole pixel. For example, cy = 50
    // with a cap height of 14 puts the baseline at 57.
    cairo_move_to(cr, std::round(left), std::round(cy - cap.y_bearing / 2));
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
}

namespace {

struct PngWriter {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriter()
    {
        png_destroy_write_struct(&png, &info);
        if (file)
            fclose(file);
    }
};

}  // namespace

void WritePng(const Canvas& canvas, const std::string& path, bool half, int level)
{
    cairo_surface_flush(canvas.surface());
    const unsigned char* data = cairo_image_surface_get_data(canvas.surface());
    const int stride = cairo_image_surface_get_stride(canvas.surface());
    // In half mode an odd last row or column is dropped. For example, a width of 101 gives 50.
    const int factor = half ? 2 : 1;
    const int width = canvas.width() / factor;
    const int height = canvas.height() / factor;

    // Straight RGBA rows; a half-size image averages premultiplied 2 x 2 blocks.
    std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx) {
                    uint32_t p = *reinterpret_cast<const uint32_t*>(data + (y * factor + dy) * stride +
                                                                     (x * factor + dx) * 4);
                    sum[0] += (p >> 16) & 255;
                    sum[1] += (p >> 8) & 255;
                    sum[2] += p & 255;
                    sum[3] += p >> 24;
                }
            const uint32_t n = factor * factor;
            // For example, alphas 255, 255, 0 and 0 average to (510 + 2) / 4 = 128.
            const uint32_t a = (sum[3] + n / 2) / n;
            uint8_t* out = &rows[(static_cast<size_t>(y) * width + x) * 4];
            for (int c = 0; c < 3; ++c)
                out[c] = a == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(255, (sum[c] * 255 + sum[3] / 2) / sum[3]));
            out[3] = static_cast<uint8_t>(a);
        }

    PngWriter writer;
    writer.file = fopen(path.c_str(), "wb");
    if (!writer.file)
        throw std::runtime_error("cannot write " + path);
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    writer.info = writer.png ? png_create_info_struct(writer.png) : nullptr;
    if (!writer.info)
        throw std::runtime_error("libpng could not start for " + path);
    // libpng jumps back here on an error. The throw then lets PngWriter's destructor free
    // everything.
    if (setjmp(png_jmpbuf(writer.png)))
        throw std::runtime_error("libpng failed writing " + path);
    png_init_io(writer.png, writer.file);
    png_set_compression_level(writer.png, level);
    png_set_IHDR(writer.png, writer.info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer.png, writer.info);
    for (int y = 0; y < height; ++y)
        png_write_row(writer.png, &rows[static_cast<size_t>(y) * width * 4]);
    png_write_end(writer.png, nullptr);
}

std::vector<uint8_t> ReadPngRgba(const std::string& path, int& width, int& height)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error("cannot read " + path);
    image.format = PNG_FORMAT_RGBA;
    // RGBA format makes this width * height * 4. A row stride of 0 below asks for packed rows.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        throw std::runtime_error("cannot decode " + path);
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return pixels;
}

}  // namespace skingen
