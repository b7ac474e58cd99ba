/*
 * Draws shapes and text with cairo onto straight ARGB pixels, without cairo ever touching the view
 * itself. Each drawing call takes its integer box from BoxOf and draws into a Scratch, a
 * premultiplied cairo surface covering just that box and shifted so view coordinates still apply.
 * It then merges the Scratch back pixel by pixel through Merger and SourceOver. Large plain
 * rectangles draw only their edges, and MergeFolded repeats the middle. ClearPie copies the area
 * in, clears it through a clip and copies back only the pixels that changed. Text takes font faces
 * from a per-file cache and is measured on a 1x1 context, which DrawText reads again.
 */
#include "platform/VectorRenderer.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/Fonts.h"

namespace pelm::platform {
namespace {

// cairo_arc takes radians, while every angle of this renderer is in degrees.
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

struct Box {
    // Half-open: columns x0 up to but not including x1, and rows likewise.
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

// Integer box around a float extent, one pixel of margin for anti-aliasing,
// cut to the view.
Box BoxOf(const PixelView& view, double x0, double y0, double x1, double y1)
{
    // A NaN or negative value becomes 0, because !(v > 0) also holds for NaN. A value at or past
    // the limit becomes the limit, so the cast never sees an out-of-range double.
    auto clampTo = [](double v, int32_t limit) {
        if (!(v > 0))
            return 0;
        return v >= limit ? limit : static_cast<int32_t>(v);
    };
    Box box;
    // For an extent from x 10.3 to 20.6 this gives x0 = floor(10.3) - 1 = 9 and x1 = ceil(20.6) +
    // 2 = 23, so columns 9 to 22, before clamping to the view.
    box.x0 = clampTo(std::floor(std::min(x0, x1)) - 1, view.width);
    box.y0 = clampTo(std::floor(std::min(y0, y1)) - 1, view.height);
    box.x1 = clampTo(std::ceil(std::max(x0, x1)) + 2, view.width);
    box.y1 = clampTo(std::ceil(std::max(y0, y1)) + 2, view.height);
    return box;
}

// AntiAlias and any other value leave cairo's default antialiasing.
cairo_antialias_t AntialiasOf(Smoothing smoothing)
{
    switch (smoothing) {
    case Smoothing::None: return CAIRO_ANTIALIAS_NONE;
    case Smoothing::HighQuality: return CAIRO_ANTIALIAS_BEST;
    default: return CAIRO_ANTIALIAS_DEFAULT;
    }
}

void SetColour(cairo_t* cr, uint32_t argb)
{
    // Alpha sits in bits 24-31, red in 16-23, green in 8-15 and blue in 0-7. cairo takes each as a
    // straight 0..1 value.
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          (argb >> 24) / 255.0);
}

uint32_t* RowOf(const PixelView& view, int32_t y)
{
    // The stride is in bytes, so the offset is added to a byte pointer. The size_t product keeps y
    // * stride from overflowing int32.
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(view.pixels) + static_cast<size_t>(y) * view.stride);
}

// A premultiplied source pixel over a straight destination pixel, answered straight.
uint32_t SourceOver(uint32_t src, uint32_t dst)
{
    const uint32_t sa = src >> 24;
    if (sa == 255)
        return src;  // opaque: premultiplied and straight agree
    // With d straight and da its alpha: outA = a + da(1 - a), and each channel = (s + d·da(1 - a))
    // / outA. For a half-transparent source (a ≈ 0.502) over an opaque pixel, outA = 1 and each
    // channel is s + 0.498·d.
    const double a = sa / 255.0;
    const double da = (dst >> 24) / 255.0;
    const double keep = da * (1.0 - a);
    const double outA = a + keep;
    // Both pixels are fully transparent; answering 0 also avoids dividing by zero below.
    if (outA <= 0.0)
        return 0;
    uint32_t result = static_cast<uint32_t>(std::lround(outA * 255.0)) << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double s = ((src >> shift) & 0xFF) / 255.0;
        const double d = ((dst >> shift) & 0xFF) / 255.0;
        // The clamp catches premultiplied channels whose rounding left them above their alpha.
        const double c = std::clamp((s + d * keep) / outA, 0.0, 1.0);
        result |= static_cast<uint32_t>(std::lround(c * 255.0)) << shift;
    }
    return result;
}

uint32_t Premultiply(uint32_t straight)
{
    const uint32_t a = straight >> 24;
    if (a == 255)
        return straight;
    uint32_t result = a << 24;
    for (int shift = 0; shift <= 16; shift += 8)
        result |= ((((straight >> shift) & 0xFF) * a + 127) / 255) << shift;
    return result;
}

uint32_t Unpremultiply(uint32_t premultiplied)
{
    const uint32_t a = premultiplied >> 24;
    if (a == 0)
        return 0;
    if (a == 255)
        return premultiplied;
    uint32_t result = a << 24;
    for (int shift = 0; shift <= 16; shift += 8)
        result |= std::min<uint32_t>(255, (((premultiplied >> shift) & 0xFF) * 255 + a / 2) / a) << shift;
    return result;
}

// Source over, pixel by pixel: a filled area gives long runs of one source
// pixel over one destination pixel, so the last pair's result is kept rather
// than worked out again. A 0 source pixel changes nothing.
class Merger {
public:
    void Merge(uint32_t src, uint32_t& dst)
    {
        if (!src)
            return;
        // The cache starts with m_src 0, and a 0 source returns early, so the first non-zero
        // source always computes a result.
        if (src != m_src || dst != m_dst) {
            m_src = src;
            m_dst = dst;
            m_result = SourceOver(src, dst);
        }
        dst = m_result;
    }

private:
    uint32_t m_src = 0, m_dst = 0, m_result = 0;
};

// Owns a cairo ARGB32 surface the size of a box, plus a context on it. Ok() is false when either
// could not be made, and the destructor frees whichever exists.
class Scratch {
public:
    Scratch(const Box& box, Smoothing smoothing)
        : m_box(box)
    {
        m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, box.x1 - box.x0, box.y1 - box.y0);
        if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS)
            return;
        m_cr = cairo_create(m_surface);
        if (cairo_status(m_cr) != CAIRO_STATUS_SUCCESS)
            return;
        // After this shift, a shape given in view coordinates lands at the right place on the
        // smaller surface.
        cairo_translate(m_cr, -box.x0, -box.y0);
        cairo_set_antialias(m_cr, AntialiasOf(smoothing));
        m_ok = true;
    }
    ~Scratch()
    {
        if (m_cr)
            cairo_destroy(m_cr);
        if (m_surface)
            cairo_surface_destroy(m_surface);
    }
    bool Ok() const { return m_ok; }
    cairo_t* Cr() const { return m_cr; }

    uint32_t* Row(int32_t y)
    {
        // Flushing makes cairo finish pending drawing before the pixels are read or written
        // directly.
        cairo_surface_flush(m_surface);
        return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(m_surface) +
                                           static_cast<size_t>(y) * cairo_image_surface_get_stride(m_surface));
    }
    // Needed after writing pixels directly, so cairo uses them in its next drawing.
    void MarkDirty() { cairo_surface_mark_dirty(m_surface); }
    // A row without flushing first.
    const uint32_t* RowData(int32_t y) const
    {
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(m_surface) +
                                                 static_cast<size_t>(y) * cairo_image_surface_get_stride(m_surface));
    }

    // Merges what was drawn "source over" into the view.
    void MergeOver(const PixelView& view)
    {
        Merger merger;
        for (int32_t y = m_box.y0; y < m_box.y1; ++y) {
            // Scratch row 0 is view row box.y0, and scratch column 0 is view column box.x0.
            const uint32_t* src = Row(y - m_box.y0);
            uint32_t* dst = RowOf(view, y);
            for (int32_t x = m_box.x0; x < m_box.x1; ++x)
                merger.Merge(src[x - m_box.x0], dst[x]);
        }
    }

    // The same for a scratch drawn with `foldX` columns and `foldY` rows taken
    // out of the middle of the shape (see FillPlainRect): column kFoldEdge of
    // the scratch stands for every column taken out, and row kFoldEdge for
    // every row.
    void MergeFolded(const PixelView& view, int32_t foldX, int32_t foldY)
    {
        // width and height are those of the full box in the view; the scratch is foldX columns and
        // foldY rows smaller.
        const int32_t width = m_box.x1 - m_box.x0 + foldX, height = m_box.y1 - m_box.y0 + foldY;
        // For a box 100 wide, foldX is 91 and the scratch has 9 columns. View columns 0-3 take
        // scratch 0-3, columns 4-95 all take scratch column 4, and columns 96-99 take scratch 5-8.
        // Without a fold, middleEnd stays at kFoldEdge and the middle loop is skipped.
        const int32_t middleEnd = foldX > 0 ? width - kFoldEdge : kFoldEdge;
        Merger merger;
        // RowData does not flush, so one flush here covers every row read below; nothing draws on
        // the scratch meanwhile.
        Row(0);  // flushes once
        for (int32_t y = 0; y < height; ++y) {
            // Rows map the same way as columns: the first kFoldEdge rows are as they are, the last
            // kFoldEdge rows shift up by foldY, and every row between repeats row kFoldEdge.
            const int32_t row = foldY == 0 || y < kFoldEdge ? y : y >= height - kFoldEdge ? y - foldY : kFoldEdge;
            const uint32_t* src = RowData(row);
            // dst is offset to the box's left edge, so x counts from the box, like the scratch.
            uint32_t* dst = RowOf(view, m_box.y0 + y) + m_box.x0;
            int32_t x = 0;
            // The min covers an unfolded box narrower than kFoldEdge.
            for (; x < std::min(kFoldEdge, width); ++x)
                merger.Merge(src[x], dst[x]);
            if (foldX > 0) {
                const uint32_t middle = src[kFoldEdge];
                for (; x < middleEnd; ++x)
                    merger.Merge(middle, dst[x]);
            }
            for (; x < width; ++x)
                merger.Merge(src[x - foldX], dst[x]);
        }
    }

    // Columns or rows kept at each side of a folded scratch: the margin of
    // BoxOf and the partly covered pixels of an edge all lie in them.
    static constexpr int32_t kFoldEdge = 4;

private:
    Box m_box;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    bool m_ok = false;
};

bool Usable(const PixelView& view)
{
    // A row must hold at least width 4-byte pixels.
    return view.pixels && view.width > 0 && view.height > 0 && view.stride >= view.width * 4;
}

void ArcInBox(cairo_t* cr, double x, double y, double w, double h, double startDeg, double sweepDeg)
{
    if (w <= 0 || h <= 0)
        return;
    // The path is stored in device space, so restoring the unscaled matrix before any stroke keeps
    // the pen round instead of stretched by w/2 and h/2.
    cairo_save(cr);
    cairo_translate(cr, x + w / 2, y + h / 2);
    cairo_scale(cr, w / 2, h / 2);
    const double from = startDeg * kDegToRad;
    const double to = (startDeg + sweepDeg) * kDegToRad;
    // cairo_arc first draws a line from the current point to the arc's start. That line gives
    // PiePath its first radius and joins the sides of RoundRectPath. Negative sweeps run
    // counter-clockwise through cairo_arc_negative.
    if (sweepDeg >= 0)
        cairo_arc(cr, 0, 0, 1, from, to);
    else
        cairo_arc_negative(cr, 0, 0, 1, from, to);
    cairo_restore(cr);
}

// The rounded rectangle as one closed figure: a line and a quarter arc per
// side, clockwise from the top edge; radius 0 is the plain rectangle.
void RoundRectPath(cairo_t* cr, double x, double y, double w, double h, double r)
{
    const double d = 2 * r;
    cairo_new_path(cr);
    cairo_move_to(cr, x + r, y);
    cairo_line_to(cr, x + w - d, y);
    // With radius 0 every arc is skipped, and the lines alone trace the rectangle.
    if (d > 0)
        ArcInBox(cr, x + w - d, y, d, d, 270, 90);
    cairo_line_to(cr, x + w, y + r);
    cairo_line_to(cr, x + w, y + h - d);
    if (d > 0)
        ArcInBox(cr, x + w - d, y + h - d, d, d, 0, 90);
    cairo_line_to(cr, x + w - d, y + h);
    cairo_line_to(cr, x + r, y + h);
    if (d > 0)
        ArcInBox(cr, x, y + h - d, d, d, 90, 90);
    cairo_line_to(cr, x, y + h - d);
    cairo_line_to(cr, x, y + r);
    if (d > 0)
        ArcInBox(cr, x, y, d, d, 180, 90);
    cairo_close_path(cr);
}

void PiePath(cairo_t* cr, double x, double y, double w, double h, double startDeg, double sweepDeg)
{
    cairo_new_path(cr);
    // The pie starts at the centre of the box; closing the path draws the second radius back to
    // it.
    cairo_move_to(cr, x + w / 2, y + h / 2);
    ArcInBox(cr, x, y, w, h, startDeg, sweepDeg);
    cairo_close_path(cr);
}

void ApplyTextOptions(cairo_t* cr)
{
    // Unhinted outlines and metrics, so a measured width equals the drawn advance.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

}  // namespace

VectorRenderer::VectorRenderer()
{
    // A 1x1 surface nothing is drawn on: it only gives m_measure a context for font and text
    // extents.
    m_measureSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    m_measure = cairo_create(m_measureSurface);
    ApplyTextOptions(m_measure);
}

VectorRenderer::~VectorRenderer()
{
    cairo_destroy(m_measure);
    cairo_surface_destroy(m_measureSurface);
    // A font file that failed is cached as null, so only real faces are destroyed.
    for (auto& [file, face] : m_faces)
        if (face)
            cairo_font_face_destroy(face);
}

namespace {

// One shape on a scratch surface over its box (margin m around the extent),
// filled (width < 0) or stroked, merged back "source over".
template <class Path>
void RenderShape(const PixelView& view, Smoothing smoothing, double x0, double y0, double x1, double y1, double margin,
                 uint32_t argb, float width, Path path)
{
    if (!Usable(view))
        return;
    // The margin holds what a stroke reaches beyond its path: half the width on either side.
    const Box box = BoxOf(view, x0 - margin, y0 - margin, x1 + margin, y1 + margin);
    if (box.Empty())
        return;
    Scratch scratch(box, smoothing);
    if (!scratch.Ok())
        return;
    cairo_t* cr = scratch.Cr();
    cairo_new_path(cr);
    path(cr);
    SetColour(cr, argb);
    // A negative width asks for a fill; the callers pass -1.
    if (width < 0) {
        cairo_fill(cr);
    } else {
        cairo_set_line_width(cr, width);
        cairo_stroke(cr);
    }
    scratch.MergeOver(view);
}

}  // namespace

void VectorRenderer::DrawLine(const PixelView& view, float x0, float y0, float x1, float y1, uint32_t argb,
                              float width)
{
    // The margin is the width, at least 1 pixel. A negative width becomes 0, so the call still
    // strokes rather than fills.
    RenderShape(view, m_smoothing, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1),
                std::max(1.0f, width), argb, std::max(width, 0.0f), [&](cairo_t* cr) {
                    cairo_move_to(cr, x0, y0);
                    cairo_line_to(cr, x1, y1);
                });
}

namespace {

// A plain rectangle filled over a large area: its pixels repeat the ones just
// inside the edges, so the scratch holds only the edges (the middle columns
// and rows taken out, the right and bottom edges moved in by whole pixels,
// which the rasteriser draws the same) and the merge repeats them. False when
// the rectangle is too small for that to pay.
bool FillPlainRect(const PixelView& view, Smoothing smoothing, float x, float y, float w, float h, uint32_t argb)
{
    // The scratch keeps kEdge columns at each side plus one middle column to repeat, 9 in all. A
    // side is folded only when its box is over 64 pixels.
    constexpr int32_t kEdge = Scratch::kFoldEdge, kKept = 2 * kEdge + 1, kLarge = 64;
    // Rejects empty, negative, NaN and infinite rectangles, and unusable views. Answering false
    // hands these to the general road.
    if (!(w > 0) || !(h > 0) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(x + w) ||
        !std::isfinite(y + h) || !Usable(view))
        return false;
    const Box box = BoxOf(view, x, y, x + w, y + h);
    // A box 100 wide folds out 100 - 9 = 91 columns.
    const int32_t foldX = box.x1 - box.x0 > kLarge ? box.x1 - box.x0 - kKept : 0;
    const int32_t foldY = box.y1 - box.y0 > kLarge ? box.y1 - box.y0 - kKept : 0;
    if (foldX == 0 && foldY == 0)
        return false;
    Scratch scratch(Box{box.x0, box.y0, box.x1 - foldX, box.y1 - foldY}, smoothing);
    if (!scratch.Ok())
        return true;
    cairo_t* cr = scratch.Cr();
    cairo_new_path(cr);
    // x and y stay as given, so the left and top edges keep their sub-pixel coverage. The right
    // and bottom edges move in by whole pixels and cover the same way. For x 10.5 and w 100: box
    // 9..113, foldX 95, right edge at 15.5 in scratch column 6, merged back to view column 110.
    RoundRectPath(cr, x, y, static_cast<double>(w) - foldX, static_cast<double>(h) - foldY, 0.0);
    SetColour(cr, argb);
    cairo_fill(cr);
    scratch.MergeFolded(view, foldX, foldY);
    return true;
}

}  // namespace

void VectorRenderer::FillRoundRect(const PixelView& view, float x, float y, float w, float h, float radius,
                                   uint32_t argb)
{
    // Only an exact radius of 0 with folding on tries the folded road. A false answer from it
    // falls through to the general one.
    if (radius == 0.0f && m_foldPlainRects && FillPlainRect(view, m_smoothing, x, y, w, h, argb))
        return;
    RenderShape(view, m_smoothing, x, y, x + w, y + h, 0.0, argb, -1.0f,
                [&](cairo_t* cr) { RoundRectPath(cr, x, y, w, h, radius); });
}

void VectorRenderer::FrameRoundRect(const PixelView& view, float x, float y, float w, float h, float radius,
                                    uint32_t argb, float width)
{
    RenderShape(view, m_smoothing, x, y, x + w, y + h, std::max(1.0f, width), argb, std::max(width, 0.0f),
                [&](cairo_t* cr) { RoundRectPath(cr, x, y, w, h, radius); });
}

void VectorRenderer::FillPie(const PixelView& view, float x, float y, float w, float h, float startDeg,
                             float sweepDeg, uint32_t argb)
{
    // An empty box is skipped here; RenderShape would still build a scratch for it.
    if (w <= 0 || h <= 0)
        return;
    RenderShape(view, m_smoothing, x, y, x + w, y + h, 0.0, argb, -1.0f,
                [&](cairo_t* cr) { PiePath(cr, x, y, w, h, startDeg, sweepDeg); });
}

void VectorRenderer::DrawArc(const PixelView& view, float x, float y, float w, float h, float startDeg,
                             float sweepDeg, uint32_t argb, float width)
{
    if (w <= 0 || h <= 0)
        return;
    RenderShape(view, m_smoothing, x, y, x + w, y + h, std::max(1.0f, width), argb, std::max(width, 0.0f),
                [&](cairo_t* cr) { ArcInBox(cr, x, y, w, h, startDeg, sweepDeg); });
}

void VectorRenderer::ClearPie(const PixelView& view, float x, float y, float w, float h, float startDeg,
                              float sweepDeg)
{
    if (!Usable(view) || w <= 0 || h <= 0)
        return;
    // A clear needs no extra margin: BoxOf already adds one to two pixels around the pie.
    const Box box = BoxOf(view, x, y, x + w, y + h);
    if (box.Empty())
        return;
    Scratch scratch(box, m_smoothing);
    if (!scratch.Ok())
        return;
    // The area goes onto the scratch premultiplied, is cleared through the
    // pie as a clip, and only the pixels that changed come back: everything
    // outside the pie keeps its exact straight value.
    const int32_t w0 = box.x1 - box.x0;
    std::vector<uint32_t> before(static_cast<size_t>(w0) * (box.y1 - box.y0));
    for (int32_t y0 = box.y0; y0 < box.y1; ++y0) {
        uint32_t* row = scratch.Row(y0 - box.y0);
        const uint32_t* src = RowOf(view, y0);
        for (int32_t x0 = box.x0; x0 < box.x1; ++x0)
            row[x0 - box.x0] = before[static_cast<size_t>(y0 - box.y0) * w0 + (x0 - box.x0)] = Premultiply(src[x0]);
    }
    // Marks the directly written pixels, so the clear paints over them and not over stale data.
    scratch.MarkDirty();
    cairo_t* cr = scratch.Cr();
    PiePath(cr, x, y, w, h, startDeg, sweepDeg);
    // With antialiasing, the clip covers edge pixels partly, and CLEAR then only lowers their
    // alpha.
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    for (int32_t y0 = box.y0; y0 < box.y1; ++y0) {
        const uint32_t* row = scratch.Row(y0 - box.y0);
        uint32_t* dst = RowOf(view, y0);
        for (int32_t x0 = box.x0; x0 < box.x1; ++x0) {
            const uint32_t after = row[x0 - box.x0];
            // Writing back only changed pixels matters because Premultiply followed by
            // Unpremultiply is not exact: 200 at alpha 128 returns as 199. A pixel of alpha 0
            // premultiplies to 0 and so keeps its colour bytes, even inside the pie.
            if (after != before[static_cast<size_t>(y0 - box.y0) * w0 + (x0 - box.x0)])
                dst[x0] = Unpremultiply(after);
        }
    }
}

cairo_font_face_t* VectorRenderer::FaceFor(const std::string& family)
{
    const FontFile file = ResolveFontFamily(family);
    if (file.path.empty())
        return nullptr;
    // Faces are keyed by file and face index, so two faces in one collection file stay apart.
    const std::string key = file.path + "#" + std::to_string(file.index);
    auto found = m_faces.find(key);
    if (found != m_faces.end())
        return found->second;
    cairo_font_face_t* face = nullptr;
    if (FcPattern* pattern = FcPatternCreate()) {
        FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.path.c_str()));
        FcPatternAddInteger(pattern, FC_INDEX, file.index);
        face = cairo_ft_font_face_create_for_pattern(pattern);
        FcPatternDestroy(pattern);
        if (face && cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
            cairo_font_face_destroy(face);
            face = nullptr;
        }
    }
    // A face that could not be made is stored as null too, so a broken file is not tried again on
    // every call.
    m_faces.emplace(key, face);
    return face;
}

bool VectorRenderer::SelectFont(cairo_t* cr, const std::string& family, float emPixels)
{
    // Rejects zero, negative, NaN and infinite sizes before any font is looked up.
    if (!(emPixels > 0) || !std::isfinite(emPixels))
        return false;
    cairo_font_face_t* face = FaceFor(family);
    if (!face)
        return false;
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, emPixels);
    // Every context has its own font state, so the options go onto each one selected.
    ApplyTextOptions(cr);
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

TextMetrics VectorRenderer::MeasureText(const std::string& text, const std::string& family, float emPixels)
{
    TextMetrics metrics;
    if (!m_measure || !SelectFont(m_measure, family, emPixels))
        return metrics;
    cairo_font_extents_t font;
    cairo_font_extents(m_measure, &font);
    cairo_text_extents_t extents;
    cairo_text_extents(m_measure, text.c_str(), &extents);
    // The padding of 1/6 em on either side is what a caret placed from
    // measured widths expects to find before the first glyph.
    metrics.padding = emPixels / 6.0f;
    // At 12 pixels per em the padding is 2, so an advance of 50 measures 54. height is the font's
    // line height, not the ink of the text.
    metrics.width = static_cast<float>(extents.x_advance) + 2 * metrics.padding;
    metrics.height = static_cast<float>(font.height);
    metrics.ascent = static_cast<float>(font.ascent);
    return metrics;
}

void VectorRenderer::DrawText(const PixelView& view, float x, float y, const std::string& text,
                              const std::string& family, float emPixels, uint32_t argb)
{
    if (!Usable(view) || text.empty())
        return;
    const TextMetrics metrics = MeasureText(text, family, emPixels);
    // A height of 0 means MeasureText found no usable font. It also leaves m_measure holding the
    // selected font, which the ink extents below rely on.
    if (metrics.height <= 0)
        return;
    cairo_text_extents_t ink;
    cairo_text_extents(m_measure, text.c_str(), &ink);
    const double ox = x + metrics.padding;
    // oy is the baseline: one ascent below the top of the measured box.
    const double oy = y + metrics.ascent;
    // The left edge includes the pen origin even when the ink starts right of it. The right edge
    // is whichever is further out, the advance or the ink. One more pixel is added on each side.
    const Box box = BoxOf(view, ox + std::min(0.0, ink.x_bearing) - 1, oy + ink.y_bearing - 1,
                          ox + std::max(ink.x_advance, ink.x_bearing + ink.width) + 1,
                          oy + ink.y_bearing + ink.height + 1);
    if (box.Empty())
        return;
    // Text uses fixed anti-aliasing whatever the renderer's smoothing, and the scratch's context
    // needs its own font selection.
    Scratch scratch(box, Smoothing::AntiAlias);
    if (!scratch.Ok() || !SelectFont(scratch.Cr(), family, emPixels))
        return;
    SetColour(scratch.Cr(), argb);
    cairo_move_to(scratch.Cr(), ox, oy);
    cairo_show_text(scratch.Cr(), text.c_str());
    scratch.MergeOver(view);
}

std::string Latin1ToUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const unsigned char c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // Each byte from 0x80 up becomes two bytes: 0xE9 gives 0xC3 (0xC0 | 3) and then 0xA9
            // (0x80 | 0x29).
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace pelm::platform
