#pragma once
// Drawing contexts. GuiDrawContext draws onto an outside pixel surface (the
// window presenter's picture: copies replace its pixels, alpha ignored);
// GuiOffscreenContext draws into a GuiBitmap of its own. Bitmap transfers
// between offscreen contexts follow exact integer pixel rules (composite,
// composite at an opacity, maximum, subtract, clear, scroll); vector shapes
// and text are anti-aliased through cairo and merged "source over".
//
// Coordinates are pixels of the target. Colours are 32-bit ARGB, alpha in
// the top byte. Angles of pies and arcs are radians:
//  - geometry A (start, sweep): box (cx - r - 0.5, cy - r - 0.5, 2r + 1, 2r + 1),
//    screen angle 360 - start x 57.295776 brought into [0, 360), sweep
//    x 57.295776 clockwise on the screen;
//  - geometry B (from, to, clockwise): box (cx - r, cy - r, 2r + 1, 2r + 1),
//    screen angle from x 57.295776, sweep (to - from) x 57.295776, negated
//    (counter-clockwise) when clockwise is false.
// Text sizes are points on a 96-dpi bitmap: drawn text has the same size in
// skin pixels at every display scale.
// Contexts have no lock: one thread at a time (the framework's UI lock).

#include <cstdint>
#include <memory>
#include <string>

#include "gui/GuiBitmap.h"
#include "gui/GuiGeometry.h"
#include "platform/VectorRenderer.h"

// The outside pixel surface a GuiDrawContext draws on (a window's picture).
struct GuiSurface {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;  // bytes per row
};

struct GuiTextSize {
    int32_t width = 0;
    int32_t height = 0;
};

class GuiDrawContext;

// One text call as a test sees it: DrawText (boxed, with its box and
// alignment) or DrawTextAt (its origin in x, y).
struct GuiTextCall {
    const GuiDrawContext* context = nullptr;
    bool boxed = false;
    float x = 0, y = 0;
    int32_t width = 0, height = 0;
    std::string text;
    std::string family;
    float size = 0;
    uint32_t argb = 0;
    int32_t align = 0;
};

// Test seam: sees every DrawText and DrawTextAt of every context (the text
// is drawn as well). Install with GuiSetDrawRecorder; null removes it.
class GuiDrawRecorder {
public:
    virtual ~GuiDrawRecorder() = default;
    virtual void OnText(const GuiTextCall& call) = 0;
};
void GuiSetDrawRecorder(GuiDrawRecorder* recorder);

class GuiDrawContext {
public:
    // The radian-to-degree factor of the pie and arc operations.
    static constexpr float kDegreesPerRadian = 57.295776f;

    // With a null surface the context has no drawing objects (how the
    // offscreen context starts). A surface without pixels shows the "QEL
    // Error" box and leaves a context that draws nothing.
    explicit GuiDrawContext(GuiSurface* dc);
    virtual ~GuiDrawContext();
    GuiDrawContext(const GuiDrawContext&) = delete;
    GuiDrawContext& operator=(const GuiDrawContext&) = delete;

    // The int and GuiRect forms forward to the float forms.
    virtual void MoveTo(int32_t x, int32_t y);
    virtual void MoveTo(float x, float y);
    virtual void LineTo(int32_t x, int32_t y);
    // A pen line from the current point; the end becomes the current point.
    virtual void LineTo(float x, float y);
    virtual void ClearRect(const GuiRect* rect);
    virtual void ClearRect(int32_t x, int32_t y, int32_t width, int32_t height);
    virtual void ClearRect(float x, float y, float width, float height);
    // Fills the rectangle path exactly (no offset).
    virtual void FillRect(const GuiRect* rect);
    // Fills at (x - 0.5, y - 0.5) through DoFillRect.
    virtual void FillRect(int32_t x, int32_t y, int32_t width, int32_t height);
    virtual void FillRoundRect(float x, float y, float width, float height, float radius);
    virtual void FrameRect(const GuiRect* rect);
    virtual void FrameRect(int32_t x, int32_t y, int32_t width, int32_t height);
    virtual void FrameRoundRect(float x, float y, float width, float height, float radius);
    virtual void FillCircle(float cx, float cy, float r);
    virtual void FrameCircle(float cx, float cy, float r);
    virtual void FillPie(float cx, float cy, float r, float start, float sweep);
    virtual void FillPieBetween(float cx, float cy, float r, float from, float to, bool clockwise);
    virtual void DrawArc(float cx, float cy, float r, float start, float sweep);
    virtual void DrawArcBetween(float cx, float cy, float r, float from, float to, bool clockwise);
    // Clears the pie to 0x00000000; switches smoothing to high quality for good.
    virtual void ClearPie(float cx, float cy, float r, float start, float sweep);
    // Clears the pie without touching the smoothing.
    virtual void ClearPieBetween(float cx, float cy, float r, float from, float to, bool clockwise);
    virtual void PutBitmap(const GuiRect* rect, GuiBitmap* bitmap, int32_t srcX, int32_t srcY);
    virtual void PutBitmap(int32_t x, int32_t y, int32_t width, int32_t height, GuiBitmap* bitmap, int32_t srcX,
                           int32_t srcY);
    virtual void PutBitmapAlpha(const GuiRect* rect, GuiBitmap* bitmap, float opacity, int32_t srcX, int32_t srcY);
    virtual void PutBitmapAlpha(int32_t x, int32_t y, int32_t width, int32_t height, GuiBitmap* bitmap, float opacity,
                                int32_t srcX, int32_t srcY);
    // Nothing here; the offscreen context draws with the maximum rule.
    virtual void DrawBitmap(int32_t x, int32_t y, int32_t width, int32_t height, GuiBitmap* bitmap, int32_t srcX,
                            int32_t srcY);
    // Does nothing in either class (kept so that the later operations keep their places).
    virtual void Reserved();
    // Here: opaque white; offscreen: pixels set to 0.
    virtual void DoClearRect(float x, float y, float width, float height);
    virtual void DoFillRect(float x, float y, float width, float height);
    // Here: the source replaces the surface's pixels, clamped to both;
    // offscreen: the composite rule.
    virtual void DoPutBitmap(int32_t x, int32_t y, int32_t width, int32_t height, GuiBitmap* bitmap, int32_t srcX,
                             int32_t srcY);
    // Here: DoPutBitmap without the opacity; offscreen: composite at the opacity.
    virtual void DoPutBitmapAlpha(int32_t x, int32_t y, int32_t width, int32_t height, GuiBitmap* bitmap,
                                  float opacity, int32_t srcX, int32_t srcY);

    void SetFillColor(uint32_t argb);
    void SetPenColor(uint32_t argb);
    void SetPenWidth(float width);
    void SetSmoothing(pelm::platform::Smoothing smoothing);
    pelm::platform::Smoothing GetSmoothing() const;

    // Vertically centred; align 0 centre, 2 right, anything else left.
    void DrawText(int32_t x, int32_t y, int32_t width, int32_t height, const std::string& text,
                  const std::string& fontFamily, float size, uint32_t argb, int32_t align);
    // With the layout origin (top left of the measured box) at (x, y).
    void DrawTextAt(float x, float y, const std::string& text, const std::string& fontFamily, float size,
                    uint32_t argb);
    // The measured box, truncated. Scaled measures what the draw calls draw;
    // unscaled measures at the display's density (the em times the display
    // scale). Bytes >= 128 are Latin-1.
    GuiTextSize MeasureText(const std::string& text, const std::string& fontFamily, float size, bool scaled);
    // Text from a vertical strip of 128 glyphs indexed by character code
    // (glyph width 0: the strip's width; height 0: a 128th of its height), up
    // to a zero byte or maxChars characters; bytes >= 128 draw nothing but advance.
    void DrawBitmapText(int32_t x, int32_t y, const char* text, int32_t maxChars, GuiBitmap* glyphs,
                        int32_t glyphWidth, int32_t glyphHeight);

    // False when construction failed: such a context draws nothing.
    bool IsValid() const { return m_pGraphics != nullptr; }

protected:
    // The pixels the vector operations draw on; an empty view draws nothing.
    pelm::platform::PixelView BeginPixels();
    void EndPixels();
    // Makes the drawing objects; false (and none) when that fails.
    bool MakeGraphics();

    GuiSurface* m_hDC = nullptr;
    GuiBitmap* m_pTargetBitmap = nullptr;  // the offscreen bitmap, null over a surface
    std::unique_ptr<pelm::platform::VectorRenderer> m_pGraphics;
    float m_fCurrentX = 0.0f;
    float m_fCurrentY = 0.0f;
    uint32_t m_uFillColor = 0;
    uint32_t m_uPenColor = 0;
    float m_fPenWidth = 1.0f;
    // What the brush and pen draw with: opaque black until set.
    uint32_t m_uBrushArgb = 0xFF000000u;
    uint32_t m_uPenArgb = 0xFF000000u;
};

class GuiOffscreenContext : public GuiDrawContext {
public:
    // A bitmap of that size, all pixels 0, anti-aliased drawing. A size the
    // bitmap refuses shows the "QEL Error" box and leaves a context that draws nothing.
    GuiOffscreenContext(int32_t width, int32_t height);
    ~GuiOffscreenContext() override;

    void DrawBitmap(int32_t x, int32_t y, int32_t width, int32_t height, GuiBitmap* bitmap, int32_t srcX,
                    int32_t srcY) override;
    void DoClearRect(float x, float y, float width, float height) override;
    void DoPutBitmap(int32_t x, int32_t y, int32_t width, int32_t height, GuiBitmap* bitmap, int32_t srcX,
                     int32_t srcY) override;
    void DoPutBitmapAlpha(int32_t x, int32_t y, int32_t width, int32_t height, GuiBitmap* bitmap, float opacity,
                          int32_t srcX, int32_t srcY) override;
    // Moves the pixels of the area (cut to the bitmap) by (dx, dy), cut to the
    // bitmap; overlapping areas copy correctly; uncovered pixels keep their content.
    virtual void ScrollRect(const GuiRect* area, int32_t dx, int32_t dy);
    // The target's PutBitmap of the own bitmap.
    virtual void CopyTo(GuiDrawContext* target, int32_t x, int32_t y, int32_t width, int32_t height, int32_t srcX,
                        int32_t srcY);
    virtual void CopyAllTo(GuiDrawContext* target);

    // The subtract rule: each destination byte becomes max(0, byte - source alpha).
    void CopyBitmap(int32_t x, int32_t y, int32_t width, int32_t height, GuiBitmap* bitmap, int32_t srcX,
                    int32_t srcY);
    // The composite rule of PutBitmap over pixels taken as cleared, without
    // reading them: ClearRect and then PutBitmap of the same rectangle where
    // the source covers all of it (where it does not, nothing is written).
    // Then, row by row, PutTransparent times times.
    void PutBitmapOntoClear(int32_t x, int32_t y, int32_t width, int32_t height, GuiBitmap* bitmap, int32_t srcX,
                            int32_t srcY, uint32_t thenTransparent = 0);
    // What PutBitmap of a source whose pixels are all 0 does to the rectangle
    // (cut at the bitmap's edges), without reading the source; times such
    // puts in one pass.
    void PutTransparent(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t times = 1);
    GuiBitmap* GetBitmap() const { return m_pBitmap; }
    // A new size; the content is lost, smoothing back to anti-alias.
    void Resize(int32_t width, int32_t height);

private:
    GuiBitmap* m_pBitmap = nullptr;
    bool m_bOwnsBitmap = false;
};
