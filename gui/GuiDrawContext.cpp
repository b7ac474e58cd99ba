/*
 * Implements the surface and offscreen drawing contexts. Vector shapes and text call BeginPixels,
 * which gives the renderer a view of either the outside surface or the locked offscreen bitmap,
 * and then EndPixels. Bitmap operations between offscreen bitmaps go through ClipTransfer and
 * TransferRect/TransferRows, which clip against both bitmaps, lock both and run one pixel rule per
 * rectangle or per row. Pie and arc radians are turned into degrees by ScreenStartA (geometry A)
 * and SweepB (geometry B). Each text draw is first reported to the installed recorder, if any.
 */
#include "gui/GuiDrawContext.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "gui/EditorScaleTable.h"
#include "gui/GuiPixelRules.h"
#include "gui/GuiSystem.h"
#include "platform/Fonts.h"

using pelm::platform::PixelView;
using pelm::platform::Smoothing;

namespace {

// The pointer is read once per text call in Record, so a recorder stored or cleared from another
// thread is seen either whole or not at all.
std::atomic<GuiDrawRecorder*> g_recorder{nullptr};

// Rectangle of one bitmap transfer after clipping against both bitmaps.
struct Transfer {
    int32_t x, y, width, height, srcX, srcY;
};

// A negative destination start moves the source start right (down); a
// negative source start then moves the destination; both ends are cut at the
// destination's and the source's edges.
bool ClipTransfer(Transfer& t, int32_t dstWidth, int32_t dstHeight, int32_t srcWidth, int32_t srcHeight)
{
    // The arithmetic uses 64 bits so that sums such as dstWidth - x or w + x cannot overflow for
    // extreme int32 inputs. Example: x = -3, width 10, srcX 0 gives sx 3, w 7, x 0, after which w
    // is cut to dstWidth and srcWidth - 3.
    int64_t x = t.x, y = t.y, w = t.width, h = t.height, sx = t.srcX, sy = t.srcY;
    if (x < 0) {
        sx -= x;
        w += x;
        x = 0;
    }
    if (sx < 0) {
        x -= sx;
        w += sx;
        sx = 0;
    }
    if (y < 0) {
        sy -= y;
        h += y;
        y = 0;
    }
    if (sy < 0) {
        y -= sy;
        h += sy;
        sy = 0;
    }
    // The width is cut so that neither the destination row nor the source row runs past its
    // bitmap's right edge.
    w = std::min({w, dstWidth - x, srcWidth - sx});
    h = std::min({h, dstHeight - y, srcHeight - sy});
    // An empty or fully clipped transfer touches no bitmap and takes no locks.
    if (w <= 0 || h <= 0)
        return false;
    t = Transfer{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w),
                 static_cast<int32_t>(h),  static_cast<int32_t>(sx), static_cast<int32_t>(sy)};
    return true;
}

// Runs rectOp(dst, dstStride, src, srcStride, width, height) once over the
// clipped rectangle with both bitmaps locked; nothing when either cannot be locked.
template <class RectOp>
void TransferRect(GuiBitmap* dst, Transfer t, GuiBitmap* src, RectOp rectOp)
{
    if (!dst || !src)
        return;
    if (!ClipTransfer(t, dst->m_iWidth, dst->m_iHeight, src->m_iWidth, src->m_iHeight))
        return;
    // The destination is locked first. If the source lock fails, the destination is unlocked again
    // so no lock is left held.
    uint8_t* dstBits = dst->Lock();
    if (!dstBits)
        return;
    const int32_t dstStride = dst->GetStride();
    uint8_t* srcBits = src->Lock();
    if (!srcBits) {
        dst->Unlock();
        return;
    }
    const int32_t srcStride = src->GetStride();
    // Both start pointers are moved to the clipped corner at 4 bytes per pixel, and the offsets
    // use size_t so large rows do not overflow int.
    rectOp(dstBits + static_cast<size_t>(t.y) * dstStride + static_cast<size_t>(t.x) * 4, dstStride,
           srcBits + static_cast<size_t>(t.srcY) * srcStride + static_cast<size_t>(t.srcX) * 4, srcStride, t.width,
           t.height);
    src->Unlock();
    dst->Unlock();
}

// Runs rowOp(dstRow, srcRow, width) over each row of the clipped rectangle.
template <class RowOp>
void TransferRows(GuiBitmap* dst, Transfer t, GuiBitmap* src, RowOp rowOp)
{
    // Wraps the row op in a rectangle op that hands both pointers and strides to GuiEachRow.
    TransferRect(dst, t, src,
                 [&rowOp](uint8_t* to, int32_t toStride, const uint8_t* from, int32_t fromStride, int32_t width,
                          int32_t height) { GuiEachRow(to, toStride, from, fromStride, width, height, rowOp); });
}

float ScreenStartA(float start)
{
    // Geometry A: the radian start is measured the other way round on screen, so it becomes 360
    // minus its degrees, brought into [0, 360). Example: start pi/2 gives 360 - 90 = 270. A
    // non-finite result starts at 0.
    float degrees = 360.0f - start * GuiDrawContext::kDegreesPerRadian;
    if (!std::isfinite(degrees))
        return 0.0f;
    degrees = std::fmod(degrees, 360.0f);
    if (degrees < 0.0f)
        degrees += 360.0f;
    return degrees;
}

float SweepB(float from, float to, bool clockwise)
{
    // Example: from 0, to pi/2 gives 90 degrees when clockwise is true and -90 when it is false.
    const float sweep = (to - from) * GuiDrawContext::kDegreesPerRadian;
    return clockwise ? sweep : -sweep;
}

void Record(const GuiTextCall& call)
{
    if (GuiDrawRecorder* recorder = g_recorder.load())
        recorder->OnText(call);
}

}  // namespace

void GuiSetDrawRecorder(GuiDrawRecorder* recorder)
{
    g_recorder.store(recorder);
}

// ---- GuiDrawContext ----

GuiDrawContext::GuiDrawContext(GuiSurface* dc)
    : m_hDC(dc)
{
    // A null surface is how the offscreen context starts: it builds its own renderer afterwards.
    if (!dc)
        return;
    try {
        // Each row must hold width 4-byte pixels, so a stride below width * 4 is refused. Any
        // failure goes through the local catch, shows the message box and leaves m_pGraphics null,
        // so IsValid is false.
        if (!dc->pixels || dc->width <= 0 || dc->height <= 0 || dc->stride < dc->width * 4)
            throw "Failed to create Graphics.";
        if (!MakeGraphics())
            throw "Failed to create Graphics.";
        // A window surface draws without smoothing until asked.
        m_pGraphics->SetSmoothing(Smoothing::None);
    } catch (const char* message) {
        GuiMessageBox(message, "QEL Error", 0, 4);
    }
}

GuiDrawContext::~GuiDrawContext() = default;

bool GuiDrawContext::MakeGraphics()
{
    try {
        // Only an allocation failure is caught; the renderer is then left null and every draw
        // becomes a no-op.
        m_pGraphics = std::make_unique<pelm::platform::VectorRenderer>();
    } catch (const std::bad_alloc&) {
        m_pGraphics.reset();
        return false;
    }
    return true;
}

PixelView GuiDrawContext::BeginPixels()
{
    PixelView view;
    // With no renderer the view stays empty, and callers skip drawing on an empty view.
    if (!m_pGraphics)
        return view;
    // An offscreen target is locked here, and each caller pairs this with EndPixels, which unlocks
    // it. A surface needs no lock.
    if (m_pTargetBitmap) {
        uint8_t* bits = m_pTargetBitmap->Lock();
        if (!bits)
            return view;
        view.pixels = reinterpret_cast<uint32_t*>(bits);
        view.width = m_pTargetBitmap->m_iWidth;
        view.height = m_pTargetBitmap->m_iHeight;
        view.stride = m_pTargetBitmap->GetStride();
    } else if (m_hDC) {
        view.pixels = m_hDC->pixels;
        view.width = m_hDC->width;
        view.height = m_hDC->height;
        view.stride = m_hDC->stride;
    }
    return view;
}

void GuiDrawContext::EndPixels()
{
    if (m_pTargetBitmap)
        m_pTargetBitmap->Unlock();
}

void GuiDrawContext::MoveTo(int32_t x, int32_t y)
{
    MoveTo(static_cast<float>(x), static_cast<float>(y));
}

void GuiDrawContext::MoveTo(float x, float y)
{
    m_fCurrentX = x;
    m_fCurrentY = y;
}

void GuiDrawContext::LineTo(int32_t x, int32_t y)
{
    LineTo(static_cast<float>(x), static_cast<float>(y));
}

void GuiDrawContext::LineTo(float x, float y)
{
    const PixelView view = BeginPixels();
    if (view.pixels)
        m_pGraphics->DrawLine(view, m_fCurrentX, m_fCurrentY, x, y, m_uPenArgb, m_fPenWidth);
    EndPixels();
    // The end point becomes the current point even when nothing was drawn.
    MoveTo(x, y);
}

void GuiDrawContext::ClearRect(const GuiRect* rect)
{
    if (rect)
        ClearRect(static_cast<float>(rect->left), static_cast<float>(rect->top), static_cast<float>(rect->Width()),
                  static_cast<float>(rect->Height()));
}

void GuiDrawContext::ClearRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    ClearRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height));
}

void GuiDrawContext::ClearRect(float x, float y, float width, float height)
{
    DoClearRect(x, y, width, height);
}

void GuiDrawContext::FillRect(const GuiRect* rect)
{
    // The rectangle form fills at the exact coordinates, while the int form below goes through
    // DoFillRect, which shifts by half a pixel.
    if (rect)
        FillRoundRect(static_cast<float>(rect->left), static_cast<float>(rect->top),
                      static_cast<float>(rect->Width()), static_cast<float>(rect->Height()), 0.0f);
}

void GuiDrawContext::FillRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    DoFillRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height));
}

void GuiDrawContext::FillRoundRect(float x, float y, float width, float height, float radius)
{
    const PixelView view = BeginPixels();
    if (view.pixels)
        m_pGraphics->FillRoundRect(view, x, y, width, height, radius, m_uBrushArgb);
    EndPixels();
}

void GuiDrawContext::FrameRect(const GuiRect* rect)
{
    if (rect)
        FrameRoundRect(static_cast<float>(rect->left), static_cast<float>(rect->top),
                       static_cast<float>(rect->Width()), static_cast<float>(rect->Height()), 0.0f);
}

void GuiDrawContext::FrameRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    FrameRoundRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                   static_cast<float>(height), 0.0f);
}

void GuiDrawContext::FrameRoundRect(float x, float y, float width, float height, float radius)
{
    const PixelView view = BeginPixels();
    if (view.pixels)
        m_pGraphics->FrameRoundRect(view, x, y, width, height, radius, m_uPenArgb, m_fPenWidth);
    EndPixels();
}

void GuiDrawContext::FillCircle(float cx, float cy, float r)
{
    // 6.2831855 is 2 pi, so this is a full turn in geometry B from angle 0.
    FillPieBetween(cx, cy, r, 0.0f, 6.2831855f, false);
}

void GuiDrawContext::FrameCircle(float cx, float cy, float r)
{
    DrawArcBetween(cx, cy, r, 0.0f, 6.2831855f, false);
}

void GuiDrawContext::FillPie(float cx, float cy, float r, float start, float sweep)
{
    const PixelView view = BeginPixels();
    if (view.pixels)
        m_pGraphics->FillPie(view, cx - r - 0.5f, cy - r - 0.5f, 2 * r + 1, 2 * r + 1, ScreenStartA(start),
                             sweep * kDegreesPerRadian, m_uBrushArgb);
    EndPixels();
}

void GuiDrawContext::FillPieBetween(float cx, float cy, float r, float from, float to, bool clockwise)
{
    const PixelView view = BeginPixels();
    if (view.pixels)
        m_pGraphics->FillPie(view, cx - r, cy - r, 2 * r + 1, 2 * r + 1, from * kDegreesPerRadian,
                             SweepB(from, to, clockwise), m_uBrushArgb);
    EndPixels();
}

void GuiDrawContext::DrawArc(float cx, float cy, float r, float start, float sweep)
{
    const PixelView view = BeginPixels();
    if (view.pixels)
        m_pGraphics->DrawArc(view, cx - r - 0.5f, cy - r - 0.5f, 2 * r + 1, 2 * r + 1, ScreenStartA(start),
                             sweep * kDegreesPerRadian, m_uPenArgb, m_fPenWidth);
    EndPixels();
}

void GuiDrawContext::DrawArcBetween(float cx, float cy, float r, float from, float to, bool clockwise)
{
    const PixelView view = BeginPixels();
    if (view.pixels)
        m_pGraphics->DrawArc(view, cx - r, cy - r, 2 * r + 1, 2 * r + 1, from * kDegreesPerRadian,
                             SweepB(from, to, clockwise), m_uPenArgb, m_fPenWidth);
    EndPixels();
}

void GuiDrawContext::ClearPie(float cx, float cy, float r, float start, float sweep)
{
    // The smoothing is switched before the clear and is not restored afterwards.
    if (m_pGraphics)
        m_pGraphics->SetSmoothing(Smoothing::HighQuality);
    const PixelView view = BeginPixels();
    if (view.pixels)
        m_pGraphics->ClearPie(view, cx - r - 0.5f, cy - r - 0.5f, 2 * r + 1, 2 * r + 1, ScreenStartA(start),
                              sweep * kDegreesPerRadian);
    EndPixels();
}

void GuiDrawContext::ClearPieBetween(float cx, float cy, float r, float from, float to, bool clockwise)
{
    const PixelView view = BeginPixels();
    if (view.pixels)
        m_pGraphics->ClearPie(view, cx - r, cy - r, 2 * r + 1, 2 * r + 1, from * kDegreesPerRadian,
                              SweepB(from, to, clockwise));
    EndPixels();
}

void GuiDrawContext::PutBitmap(const GuiRect* rect, GuiBitmap* bitmap, int32_t srcX, int32_t srcY)
{
    if (rect)
        PutBitmap(rect->left, rect->top, rect->Width(), rect->Height(), bitmap, srcX, srcY);
}

void GuiDrawContext::PutBitmap(int32_t x, int32_t y, int32_t width, int32_t height, GuiBitmap* bitmap,
                                int32_t srcX, int32_t srcY)
{
    DoPutBitmap(x, y, width, height, bitmap, srcX, srcY);
}

void GuiDrawContext::PutBitmapAlpha(const GuiRect* rect, GuiBitmap* bitmap, float opacity, int32_t srcX,
                                     int32_t srcY)
{
    if (rect)
        PutBitmapAlpha(rect->left, rect->top, rect->Width(), rect->Height(), bitmap, opacity, srcX, srcY);
}

void GuiDrawContext::PutBitmapAlpha(int32_t x, int32_t y, int32_t width, int32_t height, GuiBitmap* bitmap,
                                     float opacity, int32_t srcX, int32_t srcY)
{
    DoPutBitmapAlpha(x, y, width, height, bitmap, opacity, srcX, srcY);
}

// Draws nothing on a surface context.
void GuiDrawContext::DrawBitmap(int32_t, int32_t, int32_t, int32_t, GuiBitmap*, int32_t, int32_t) {}

void GuiDrawContext::Reserved() {}

void GuiDrawContext::DoClearRect(float x, float y, float width, float height)
{
    const PixelView view = BeginPixels();
    if (view.pixels)
        m_pGraphics->FillRoundRect(view, x, y, width, height, 0.0f, 0xFFFFFFFFu);
    EndPixels();
}

void GuiDrawContext::DoFillRect(float x, float y, float width, float height)
{
    // The half-pixel shift lines integer edges up with pixel boundaries, so the fill covers whole
    // pixels.
    FillRoundRect(x - 0.5f, y - 0.5f, width, height, 0.0f);
}

void GuiDrawContext::DoPutBitmap(int32_t x, int32_t y, int32_t width, int32_t height, GuiBitmap* bitmap,
                                  int32_t srcX, int32_t srcY)
{
    // Copying needs the surface itself, so an offscreen context never reaches this code: it
    // overrides DoPutBitmap.
    if (!m_pGraphics || !m_hDC || !bitmap)
        return;
    const GuiPixelBuffer* section = bitmap->CreateDibSection(srcX, srcY, width, height);
    if (!section)
        return;
    // The transfer is cut at the bitmap's edges and at the surface's; the
    // source replaces the surface's pixels, alpha not applied.
    int64_t copyW = std::min<int64_t>(width, int64_t{bitmap->m_iWidth} - srcX);
    // Example: width 20 from srcX 0 of a 30-wide bitmap drawn at x = -5 gives copyW 20, then fromX
    // 5, copyW 15 and toX 0. The height is cut the same way.
    int64_t copyH = std::min<int64_t>(height, int64_t{bitmap->m_iHeight} - srcY);
    int64_t fromX = 0, fromY = 0, toX = x, toY = y;
    if (toX < 0) {
        fromX = -toX;
        copyW += toX;
        toX = 0;
    }
    if (toY < 0) {
        fromY = -toY;
        copyH += toY;
        toY = 0;
    }
    copyW = std::min<int64_t>(copyW, m_hDC->width - toX);
    copyH = std::min<int64_t>(copyH, m_hDC->height - toY);
    // The copyW > 0 test keeps a fully clipped width from reaching memcpy as a huge size_t.
    // Section rows are indexed by section->width, skipping fromX and fromY pixels cut at the
    // surface's left and top.
    for (int64_t row = 0; row < copyH && copyW > 0; ++row)
        std::memcpy(reinterpret_cast<uint8_t*>(m_hDC->pixels) + (toY + row) * m_hDC->stride + toX * 4,
                    &section->pixels[static_cast<size_t>((fromY + row) * section->width + fromX)],
                    static_cast<size_t>(copyW) * 4);
    // The section is released on every path that created it.
    bitmap->DeleteDibSection();
}

void GuiDrawContext::DoPutBitmapAlpha(int32_t x, int32_t y, int32_t width, int32_t height, GuiBitmap* bitmap,
                                       float, int32_t srcX, int32_t srcY)
{
    // The opacity is dropped, so the source replaces the surface's pixels exactly as in
    // DoPutBitmap.
    DoPutBitmap(x, y, width, height, bitmap, srcX, srcY);
}

void GuiDrawContext::SetFillColor(uint32_t argb)
{
    m_uFillColor = argb;
    // Drawing uses m_uBrushArgb; m_uFillColor keeps the value as it was set.
    m_uBrushArgb = argb;
}

void GuiDrawContext::SetPenColor(uint32_t argb)
{
    m_uPenColor = argb;
    m_uPenArgb = argb;
}

void GuiDrawContext::SetPenWidth(float width)
{
    m_fPenWidth = width;
}

void GuiDrawContext::SetSmoothing(Smoothing smoothing)
{
    if (m_pGraphics)
        m_pGraphics->SetSmoothing(smoothing);
}

Smoothing GuiDrawContext::GetSmoothing() const
{
    return m_pGraphics ? m_pGraphics->GetSmoothing() : Smoothing::None;
}

GuiTextSize GuiDrawContext::MeasureText(const std::string& text, const std::string& fontFamily, float size,
                                         bool scaled)
{
    if (!m_pGraphics)
        return GuiTextSize{};
    // Unscaled answers what a device at the display's density would measure:
    // the em grows with the display scale. Scaled is what the layers draw.
    const float em = pelm::platform::FontPixelSize(size) * (scaled ? 1.0f : GuiGetDisplayScale());
    const pelm::platform::TextMetrics metrics = m_pGraphics->MeasureText(
        pelm::platform::Latin1ToUtf8(text), pelm::platform::Latin1ToUtf8(fontFamily), em);
    // Both sizes are truncated toward zero.
    return GuiTextSize{static_cast<int32_t>(metrics.width), static_cast<int32_t>(metrics.height)};
}

void GuiDrawContext::DrawText(int32_t x, int32_t y, int32_t width, int32_t height, const std::string& text,
                               const std::string& fontFamily, float size, uint32_t argb, int32_t align)
{
    GuiTextCall call;
    call.context = this;
    call.boxed = true;
    call.x = static_cast<float>(x);
    call.y = static_cast<float>(y);
    call.width = width;
    call.height = height;
    call.text = text;
    call.family = fontFamily;
    call.size = size;
    call.argb = argb;
    call.align = align;
    // Recording comes before the renderer check, so the recorder also sees calls on a context that
    // draws nothing.
    Record(call);
    if (!m_pGraphics)
        return;
    // The text is measured with scaled true so the box matches the em that DrawText below uses.
    const GuiTextSize measured = MeasureText(text, fontFamily, size, true);
    // Example: y 10, height 20 and a measured height of 14 give top 10 + 10 - 7 = 13. With align
    // 0, x 0, width 100 and a measured width of 40, left is 30.
    const int32_t top = y + height / 2 - measured.height / 2;
    int32_t left = x;
    if (align == 0)
        left = x + (width - measured.width) / 2;
    else if (align == 2)
        left = x + width - measured.width;
    const PixelView view = BeginPixels();
    if (view.pixels)
        m_pGraphics->DrawText(view, static_cast<float>(left), static_cast<float>(top),
                              pelm::platform::Latin1ToUtf8(text), pelm::platform::Latin1ToUtf8(fontFamily),
                              pelm::platform::FontPixelSize(size), argb);
    EndPixels();
}

void GuiDrawContext::DrawTextAt(float x, float y, const std::string& text, const std::string& fontFamily,
                                 float size, uint32_t argb)
{
    GuiTextCall call;
    call.context = this;
    call.x = x;
    call.y = y;
    call.text = text;
    call.family = fontFamily;
    call.size = size;
    call.argb = argb;
    // There is no renderer check here: BeginPixels returns an empty view without one, so nothing
    // is drawn.
    Record(call);
    const PixelView view = BeginPixels();
    if (view.pixels)
        m_pGraphics->DrawText(view, x, y, pelm::platform::Latin1ToUtf8(text), pelm::platform::Latin1ToUtf8(fontFamily),
                              pelm::platform::FontPixelSize(size), argb);
    EndPixels();
}

void GuiDrawContext::DrawBitmapText(int32_t x, int32_t y, const char* text, int32_t maxChars, GuiBitmap* glyphs,
                                     int32_t glyphWidth, int32_t glyphHeight)
{
    if (!text || !glyphs)
        return;
    if (glyphWidth == 0)
        glyphWidth = glyphs->m_iWidth;
    // Zero sizes default to the strip's width and to a 128th of its height.
    if (glyphHeight == 0)
        glyphHeight = glyphs->m_iHeight / 128;
    for (int32_t i = 0; i < maxChars && text[i] != '\0'; ++i) {
        const auto code = static_cast<unsigned char>(text[i]);
        // Glyph c sits at source row c * glyphHeight: with glyphHeight 8, 'A' (65) is read from
        // srcY 520. Bytes >= 128 draw nothing, but x still advances.
        if (code < 128)
            PutBitmap(x, y, glyphWidth, glyphHeight, glyphs, 0, code * glyphHeight);
        x += glyphWidth;
    }
}

// ---- GuiOffscreenContext ----

GuiOffscreenContext::GuiOffscreenContext(int32_t width, int32_t height)
    : GuiDrawContext(nullptr)
{
    try {
        // The inner catch turns an allocation failure into the same message path as a refused
        // size.
        try {
            m_pBitmap = new GuiBitmap();
        } catch (const std::bad_alloc&) {
            throw "Failed to create offscreen bitmap.";
        }
        m_bOwnsBitmap = true;
        if (!m_pBitmap->Create(width, height))
            throw "Failed to create offscreen bitmap.";
        // The target bitmap is set only after Create succeeds, so BeginPixels never locks a bitmap
        // that was never created.
        m_pTargetBitmap = m_pBitmap;
        if (!MakeGraphics())
            throw "Failed to create a Graphics object.";
        m_pGraphics->SetSmoothing(Smoothing::AntiAlias);
    } catch (const char* message) {
        GuiMessageBox(message, "QEL Error", 0, 4);
    }
}

GuiOffscreenContext::~GuiOffscreenContext()
{
    if (m_pBitmap) {
        // The bitmap is released before it is deleted, and it is deleted only when this context
        // made it.
        m_pBitmap->Release();
        if (m_bOwnsBitmap)
            delete m_pBitmap;
    }
}

void GuiOffscreenContext::DrawBitmap(int32_t x, int32_t y, int32_t width, int32_t height, GuiBitmap* bitmap,
                                      int32_t srcX, int32_t srcY)
{
    if (m_pGraphics)
        TransferRect(m_pBitmap, Transfer{x, y, width, height, srcX, srcY}, bitmap, GuiMaximumRect);
}

void GuiOffscreenContext::DoClearRect(float x, float y, float width, float height)
{
    // Non-finite values are rejected before conversion, since casting NaN or infinity to an
    // integer is undefined.
    if (!m_pBitmap || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height))
        return;
    // Clamping to plus or minus 1e9 keeps the cast defined; values truncate toward zero, so x 2.7
    // becomes 2.
    auto trunc = [](float v) { return static_cast<int64_t>(std::clamp(v, -1e9f, 1e9f)); };
    int64_t x0 = trunc(x), y0 = trunc(y), w0 = trunc(width), h0 = trunc(height);
    // A negative start shortens the rectangle: x -3 with width 10 clears columns 0 to 6.
    if (x0 < 0) {
        w0 += x0;
        x0 = 0;
    }
    if (y0 < 0) {
        h0 += y0;
        y0 = 0;
    }
    w0 = std::min<int64_t>(w0, m_pBitmap->m_iWidth - x0);
    h0 = std::min<int64_t>(h0, m_pBitmap->m_iHeight - y0);
    if (w0 <= 0 || h0 <= 0)
        return;
    uint8_t* bits = m_pBitmap->Lock();
    if (!bits)
        return;
    const int32_t stride = m_pBitmap->GetStride();
    for (int64_t row = 0; row < h0; ++row)
        std::memset(bits + (y0 + row) * stride + x0 * 4, 0, static_cast<size_t>(w0) * 4);
    m_pBitmap->Unlock();
}

void GuiOffscreenContext::DoPutBitmap(int32_t x, int32_t y, int32_t width, int32_t height, GuiBitmap* bitmap,
                                       int32_t srcX, int32_t srcY)
{
    if (m_pGraphics)
        TransferRows(m_pBitmap, Transfer{x, y, width, height, srcX, srcY}, bitmap, GuiCompositeRow);
}

void GuiOffscreenContext::PutBitmapOntoClear(int32_t x, int32_t y, int32_t width, int32_t height, GuiBitmap* bitmap,
                                             int32_t srcX, int32_t srcY, uint32_t thenTransparent)
{
    if (!m_pGraphics)
        return;
    // The lambda captures the extra-put count so every row gets the same number of transparent
    // puts.
    TransferRows(m_pBitmap, Transfer{x, y, width, height, srcX, srcY}, bitmap,
                 [thenTransparent](uint32_t* dst, const uint32_t* src, int32_t count) {
                     GuiCompositeRowOntoClear(dst, src, count, thenTransparent);
                 });
}

void GuiOffscreenContext::PutTransparent(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t times)
{
    if (!m_pGraphics || !m_pBitmap)
        return;
    // Clipping is done in 64 bits so x + width cannot overflow. Example: x -4 with width 10 covers
    // columns 0 to 5.
    const int64_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{x} + width, m_pBitmap->m_iWidth);
    const int64_t y1 = std::min<int64_t>(int64_t{y} + height, m_pBitmap->m_iHeight);
    if (x0 >= x1 || y0 >= y1)
        return;
    uint8_t* bits = m_pBitmap->Lock();
    if (!bits)
        return;
    const int32_t stride = m_pBitmap->GetStride();
    for (int64_t row = y0; row < y1; ++row)
        GuiCompositeRowTransparent(reinterpret_cast<uint32_t*>(bits + row * stride) + x0,
                                   static_cast<int32_t>(x1 - x0), times);
    m_pBitmap->Unlock();
}

void GuiOffscreenContext::DoPutBitmapAlpha(int32_t x, int32_t y, int32_t width, int32_t height, GuiBitmap* bitmap,
                                            float opacity, int32_t srcX, int32_t srcY)
{
    if (m_pGraphics)
        TransferRows(m_pBitmap, Transfer{x, y, width, height, srcX, srcY}, bitmap,
                     [opacity](uint32_t* dst, const uint32_t* src, int32_t count) {
                         GuiCompositeRowAlpha(dst, src, count, opacity);
                     });
}

void GuiOffscreenContext::CopyBitmap(int32_t x, int32_t y, int32_t width, int32_t height, GuiBitmap* bitmap,
                                      int32_t srcX, int32_t srcY)
{
    if (m_pGraphics)
        TransferRect(m_pBitmap, Transfer{x, y, width, height, srcX, srcY}, bitmap, GuiSubtractRect);
}

void GuiOffscreenContext::ScrollRect(const GuiRect* area, int32_t dx, int32_t dy)
{
    if (!area || !m_pBitmap)
        return;
    const GuiRect bounds{0, 0, m_pBitmap->m_iWidth, m_pBitmap->m_iHeight};
    GuiRect source;
    // The source is the area cut to the bitmap, and the target is that source shifted and cut
    // again. Every target pixel therefore reads from (row - dy, col - dx) inside the source.
    if (!GuiIntersectRect(&source, *area, bounds))
        return;
    GuiRect target;
    if (!GuiIntersectRect(&target, GuiOffsetRect(source, dx, dy), bounds))
        return;
    uint8_t* bits = m_pBitmap->Lock();
    if (!bits)
        return;
    const int32_t stride = m_pBitmap->GetStride();
    const int32_t rows = target.Height();
    const size_t bytes = static_cast<size_t>(target.Width()) * 4;
    // Rows are addressed with size_t offsets; within one row memmove allows the overlap a purely
    // horizontal scroll (dy 0) creates.
    auto copyRow = [&](int32_t row) {
        const int32_t to = target.top + row;
        // memmove copies within a row in the order the overlap needs.
        std::memmove(bits + static_cast<size_t>(to) * stride + static_cast<size_t>(target.left) * 4,
                     bits + static_cast<size_t>(to - dy) * stride + static_cast<size_t>(target.left - dx) * 4,
                     bytes);
    };
    // With dy >= 0 each row is read from a row above it, so copying bottom-up reads every source
    // row before it is overwritten. Example: for dy 1, row 5 is filled from row 4 before row 4 is
    // filled from row 3. For dy < 0 the order runs top-down.
    if (dy >= 0)
        for (int32_t row = rows - 1; row >= 0; --row)
            copyRow(row);
    else
        for (int32_t row = 0; row < rows; ++row)
            copyRow(row);
    m_pBitmap->Unlock();
}

void GuiOffscreenContext::CopyTo(GuiDrawContext* target, int32_t x, int32_t y, int32_t width, int32_t height,
                                  int32_t srcX, int32_t srcY)
{
    if (target)
        target->PutBitmap(x, y, width, height, m_pBitmap, srcX, srcY);
}

void GuiOffscreenContext::CopyAllTo(GuiDrawContext* target)
{
    if (m_pBitmap)
        CopyTo(target, 0, 0, m_pBitmap->m_iWidth, m_pBitmap->m_iHeight, 0, 0);
}

void GuiOffscreenContext::Resize(int32_t width, int32_t height)
{
    if (!m_pBitmap || !m_pGraphics)
        return;
    m_pBitmap->Resize(width, height);
    // Smoothing is set back to anti-alias after the resize, as in the constructor.
    m_pGraphics->SetSmoothing(Smoothing::AntiAlias);
}
