// Vector drawing and text through the drawing contexts, checked by geometry
// (where pixels are drawn), not by golden pictures; the outside-surface
// context; construction failures.
#include "gui/GuiDrawContext.h"

#include <gtest/gtest.h>

#include <cmath>

#include "GuiTestSupport.h"
#include "gui/EditorScaleTable.h"
#include "support/TestEnvironment.h"
#include "platform/Fonts.h"
#include "platform/MessageBoxBackend.h"

using guitest::PixelAt;

namespace {

constexpr float kPi = 3.14159265f;

// Shifts out the top byte of the pixel; the colour constants here put alpha there, as the 0xFF
// fills that read back as 255 show.
uint32_t AlphaAt(GuiBitmap& bitmap, int32_t x, int32_t y)
{
    return PixelAt(bitmap, x, y) >> 24;
}

}  // namespace

TEST(GuiDrawContextVectors, FillRectFormsDifferByTheHalfPixel)
{
    // Two identical contexts, so the only difference between the bitmaps is which FillRect
    // overload drew them.
    GuiOffscreenContext exact(12, 12), offset(12, 12);
    exact.SetFillColor(0xFF2060A0);
    offset.SetFillColor(0xFF2060A0);
    const GuiRect rect{2, 2, 8, 8};
    exact.FillRect(&rect);
    // The rect {2, 2, 8, 8} is read as edges and covers pixels 2..7, while this form takes a width
    // and height of 6 each from the same corner; both span six pixels but land half a pixel apart.
    offset.FillRect(2, 2, 6, 6);
    GuiBitmap& a = *exact.GetBitmap();
    GuiBitmap& b = *offset.GetBitmap();
    // The path form covers pixels 2..7 fully and nothing else.
    for (int32_t x = 0; x < 12; ++x)
        EXPECT_EQ(AlphaAt(a, x, 5), (x >= 2 && x < 8) ? 255u : 0u) << x;
    // A fully covered pixel holds the fill colour exactly, alpha included, with no antialiasing
    // blend.
    EXPECT_EQ(PixelAt(a, 4, 4), 0xFF2060A0u);
    // The int form fills (1.5, 1.5) .. (7.5, 7.5): half-covered pixels at 1 and 7.
    EXPECT_GT(AlphaAt(b, 1, 5), 64u);
    // The 64..192 bounds bracket half coverage (about 128) without depending on the rasteriser's
    // exact edge values.
    EXPECT_LT(AlphaAt(b, 1, 5), 192u);
    EXPECT_GT(AlphaAt(b, 7, 5), 64u);
    EXPECT_LT(AlphaAt(b, 7, 5), 192u);
    EXPECT_EQ(AlphaAt(b, 4, 5), 255u);
    // Pixel 8 lies wholly past the 7.5 edge, so it gets no ink.
    EXPECT_EQ(AlphaAt(b, 8, 5), 0u);
}

TEST(GuiDrawContextVectors, PieGeometriesCoverTheirQuadrantOnly)
{
    // geometryA picks FillPie (start angle and sweep) over FillPieBetween (start and end angle
    // plus a direction); a and b are in radians.
    struct Case {
        const char* name;
        bool geometryA;
        float a, b;
        bool clockwise;
        int32_t quadrantX, quadrantY;  // sign of the covered quadrant on the screen (y down)
    };
    // With y pointing down, a sweep from 0 to pi/2 lands in the lower right quadrant (+1, +1).
    // That is clockwise on screen, so only FillPieBetween's clockwise flag or a start of pi/2 can
    // reach the upper right.
    const Case cases[] = {
        {"A start 0 sweep 90 deg: clockwise on screen", true, 0, kPi / 2, false, 1, 1},
        {"A start 90 deg: screen 270, up then right", true, kPi / 2, kPi / 2, false, 1, -1},
        {"B 0 to 90 deg counter-clockwise", false, 0, kPi / 2, false, 1, -1},
        {"B 0 to 90 deg clockwise", false, 0, kPi / 2, true, 1, 1},
        {"B 180 to 270 deg clockwise", false, kPi, 1.5f * kPi, true, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A 41 x 41 bitmap centred at 20 with radius 12 keeps the whole pie inside the bitmap.
        GuiOffscreenContext context(41, 41);
        context.SetFillColor(0xFFFFFFFF);
        if (c.geometryA)
            context.FillPie(20, 20, 12, c.a, c.b);
        else
            context.FillPieBetween(20, 20, 12, c.a, c.b, c.clockwise);
        GuiBitmap& bitmap = *context.GetBitmap();
        for (int32_t qx : {-1, 1})
            for (int32_t qy : {-1, 1}) {
                // Each probe is 6 pixels along both axes, about 8.5 from the centre: well inside
                // radius 12 and away from the straight edges on the axes, so it must read exactly
                // 0 or 255.
                const uint32_t alpha = AlphaAt(bitmap, 20 + qx * 6, 20 + qy * 6);
                if (qx == c.quadrantX && qy == c.quadrantY)
                    EXPECT_EQ(alpha, 255u) << qx << "," << qy;
                else
                    EXPECT_EQ(alpha, 0u) << qx << "," << qy;
            }
        // An offset of 15 per axis is about 21 from the centre, past radius 12 yet still inside
        // the 41-pixel bitmap (20 + 15 = 35).
        EXPECT_EQ(AlphaAt(bitmap, 20 + c.quadrantX * 15, 20 + c.quadrantY * 15), 0u);  // outside the radius
    }
}

TEST(GuiDrawContextVectors, ClearPieClearsInsideAndKeepsTheOutsideExactly)
{
    // Both forms clear a full circle from 0 to 2 pi, once each.
    for (bool between : {false, true}) {
        GuiOffscreenContext context(40, 40);
        GuiBitmap& bitmap = *context.GetBitmap();
        // The alpha byte grows with x (x * 6 + 1, from 1 at x = 0 to 235 at x = 39) and the low
        // bits take y, so any stray write outside the pie changes a value the test can see.
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 40; ++x)
                guitest::SetPixel(bitmap, x, y, (static_cast<uint32_t>(x * 6 + 1) << 24) | 0x00123456u | y);
        // A separate snapshot, because clearing rewrites the context's bitmap in place.
        GuiBitmap before;
        ASSERT_TRUE(before.Create(40, 40));
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 40; ++x)
                guitest::SetPixel(before, x, y, PixelAt(bitmap, x, y));
        const auto smoothing = context.GetSmoothing();
        if (between)
            context.ClearPieBetween(20, 20, 10, 0, 2 * kPi, true);
        else
            context.ClearPie(20, 20, 10, 0, 2 * kPi);
        // ClearPie leaves smoothing at HighQuality, while ClearPieBetween restores whatever was
        // set before.
        EXPECT_EQ(context.GetSmoothing(), between ? smoothing : pelm::platform::Smoothing::HighQuality);
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                const float d = std::hypot(x + 0.5f - 20.5f, y + 0.5f - 20.5f);
                // The band from 8.5 to 12.5 around radius 10 is left unchecked for edge
                // antialiasing. Example: pixel (20, 28) is 8 away and must be cleared, (20, 29) is
                // 9 away and is skipped.
                if (d < 8.5f) {
                    ASSERT_EQ(AlphaAt(bitmap, x, y), 0u) << x << "," << y;
                } else if (d > 12.5f) {
                    // Outside the band the whole pixel must match the snapshot, not just its
                    // alpha.
                    ASSERT_EQ(PixelAt(bitmap, x, y), PixelAt(before, x, y)) << x << "," << y;
                }
            }
    }
}

TEST(GuiDrawContextVectors, LinesArcsAndFramesDrawInsideTheirBoxes)
{
    GuiOffscreenContext context(50, 50);
    context.SetPenColor(0xFFFF8000);
    context.SetPenWidth(2.0f);
    // MoveTo only sets the current point; each LineTo draws from it and then moves it to the
    // line's end, which the second LineTo relies on.
    context.MoveTo(5, 5);
    context.LineTo(45, 5);
    // A 2-pixel pen centred on y = 5 covers row 5 fully, and row 10 is 5 pixels away.
    EXPECT_EQ(AlphaAt(*context.GetBitmap(), 25, 5), 255u);
    EXPECT_EQ(AlphaAt(*context.GetBitmap(), 25, 10), 0u);
    context.LineTo(45, 45);  // from the end of the last line
    EXPECT_EQ(AlphaAt(*context.GetBitmap(), 45, 25), 255u);

    GuiOffscreenContext frame(50, 50);
    frame.SetPenColor(0xFF00FF00);
    frame.FrameRoundRect(10, 10, 30, 30, 6);
    const guitest::Box box = guitest::InkBox(*frame.GetBitmap());
    // The bounds leave a pixel or two of slack beyond the 10..40 box for the pen's spread at the
    // edges.
    EXPECT_GE(box.left, 9);
    EXPECT_LE(box.right, 42);
    EXPECT_EQ(AlphaAt(*frame.GetBitmap(), 25, 25), 0u);  // a frame, not a fill
    // With a corner radius of 6, the frame's path curves away from the box corner, so pixel (10,
    // 10) stays empty.
    EXPECT_EQ(AlphaAt(*frame.GetBitmap(), 10, 10), 0u);  // the rounded corner is cut

    GuiOffscreenContext circle(50, 50);
    circle.SetPenColor(0xFF0000FF);
    circle.FrameCircle(25, 25, 15);
    // (25, 10) lies on the circle, 15 above the centre.
    EXPECT_GT(AlphaAt(*circle.GetBitmap(), 25, 10), 0u);
    EXPECT_EQ(AlphaAt(*circle.GetBitmap(), 25, 25), 0u);
}

// Arial comes with its own metrics (the package list installs Liberation Sans).
TEST(GuiDrawContextText, FamiliesResolveToTheirFiles)
{
    // The size check comes first so compare is never given a start position before the string.
    const auto ends = [](const std::string& path, const std::string& tail) {
        return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
    };
    EXPECT_TRUE(ends(pelm::platform::ResolveFontFamily("Arial").path, "/LiberationSans-Regular.ttf"));
    EXPECT_TRUE(ends(pelm::platform::ResolveFontFamily("arial").path, "/LiberationSans-Regular.ttf"));
    EXPECT_TRUE(ends(pelm::platform::ResolveFontFamily("Consolas").path, "/DejaVuSansMono.ttf"));
    // An unknown family still yields a non-empty path, so drawing always has some font file to
    // open.
    EXPECT_FALSE(pelm::platform::ResolveFontFamily("No Such Family 123").path.empty());
    EXPECT_FLOAT_EQ(pelm::platform::FontPixelSize(9.0f), 12.0f);
}

// The editor scales the layers up by the display scale as a whole, so text
// drawn into a layer must keep its size in skin pixels on a denser display;
// only the unscaled measure follows the display's density.
TEST(GuiDrawContextText, DrawnTextKeepsItsSizeAtEveryDisplayScale)
{
    const std::string text = "Warm Bass Lead";
    // Each call draws into a fresh context, so the returned ink box holds only this text in one of
    // the two drawing modes.
    const auto inkAt = [&](bool boxed) {
        GuiOffscreenContext context(260, 60);
        if (boxed)
            context.DrawText(10, 10, 240, 40, text, "Arial", 12.0f, 0xFFFFFFFF, 1);
        else
            context.DrawTextAt(10.0f, 10.0f, text, "Arial", 12.0f, 0xFFFFFFFF);
        return guitest::InkBox(*context.GetBitmap());
    };
    ScopedEnvironment env;
    env.Set("HALVO_DISPLAY_SCALE", "1");
    // The scale is re-read only here, so each change to the variable must be followed by this
    // call.
    GuiRefreshDisplayScale();
    const guitest::Box boxedAtOne = inkAt(true), atAtOne = inkAt(false);
    GuiOffscreenContext probe(8, 8);
    // Scale-1 baselines for both measure modes, taken before the loop changes the scale.
    const int32_t unscaledAtOne = probe.MeasureText(text, "Arial", 12.0f, false).width;
    const int32_t scaledAtOne = probe.MeasureText(text, "Arial", 12.0f, true).width;
    ASSERT_FALSE(boxedAtOne.Empty());
    ASSERT_FALSE(atAtOne.Empty());
    // Scale "1" repeats the baseline, which also checks that drawing twice gives the same ink.
    for (const char* scale : {"1", "1.5", "2"}) {
        SCOPED_TRACE(scale);
        env.Set("HALVO_DISPLAY_SCALE", scale);
        GuiRefreshDisplayScale();
        for (const auto& [drawn, atOne] : {std::pair{inkAt(true), boxedAtOne}, std::pair{inkAt(false), atAtOne}}) {
            EXPECT_NEAR(drawn.left, atOne.left, 1);
            EXPECT_NEAR(drawn.top, atOne.top, 1);
            EXPECT_NEAR(drawn.right, atOne.right, 1);
            EXPECT_NEAR(drawn.bottom, atOne.bottom, 1);
        }
        EXPECT_EQ(probe.MeasureText(text, "Arial", 12.0f, true).width, scaledAtOne);
        const float displayScale = std::strtof(scale, nullptr);
        // The unscaled width grows with the display scale. Example: a width W at scale 1 must come
        // out within 4 of 2W at scale 2, the tolerance also doubling.
        EXPECT_NEAR(probe.MeasureText(text, "Arial", 12.0f, false).width, unscaledAtOne * displayScale,
                    2.0f * displayScale);
    }
    // Sets scale 1 again and refreshes it so later tests do not inherit the last scale from the
    // loop.
    env.Set("HALVO_DISPLAY_SCALE", "1");
    GuiRefreshDisplayScale();
}

TEST(GuiDrawContextText, AlignmentCodesPlaceTheTextInTheBox)
{
    const int32_t boxX = 20, boxY = 10, boxW = 200, boxH = 40;
    struct Case {
        int32_t align;
        const char* where;
    };
    // Code 7 is checked against the left edge, like 1; the branches below treat any code other
    // than 0 and 2 that way.
    for (const Case& c : {Case{0, "centre"}, Case{2, "right"}, Case{1, "left"}, Case{7, "left"}}) {
        SCOPED_TRACE(c.where);
        GuiOffscreenContext context(240, 60);
        context.DrawText(boxX, boxY, boxW, boxH, "Halvo", "Arial", 12.0f, 0xFFFFFFFF, c.align);
        const guitest::Box ink = guitest::InkBox(*context.GetBitmap());
        ASSERT_FALSE(ink.Empty());
        const GuiTextSize size = context.MeasureText("Halvo", "Arial", 12.0f, true);
        // Integer division gives 2 pixels of padding.
        const int32_t padding = 16 / 6;  // 12 pt = 16 px em, a sixth of it either side
        const int32_t middle = (ink.top + ink.bottom) / 2;
        // The box's vertical middle is 10 + 20 = 30, so the ink's middle may be off by at most 4.
        EXPECT_NEAR(middle, boxY + boxH / 2, 4);
        if (c.align == 0)
            EXPECT_NEAR((ink.left + ink.right) / 2, boxX + boxW / 2, 2);
        else if (c.align == 2)
            EXPECT_NEAR(ink.right, boxX + boxW - padding, 2);
        else
            EXPECT_NEAR(ink.left, boxX + padding, 2);
        // The measured width includes the padding on both sides, so it is never narrower than the
        // ink.
        EXPECT_LE(ink.right - ink.left, size.width);
    }
}

TEST(GuiDrawContextText, MeasuredWidthMatchesTheDrawnExtent)
{
    GuiOffscreenContext context(200, 40);
    const GuiTextSize a = context.MeasureText("A", "Arial", 12.0f, false);
    const GuiTextSize ab = context.MeasureText("AB", "Arial", 12.0f, false);
    EXPECT_GT(ab.width, a.width);
    EXPECT_GT(a.height, 12);
    context.DrawTextAt(10, 5, "AB", "Arial", 12.0f, 0xFF000000);
    const guitest::Box ink = guitest::InkBox(*context.GetBitmap());
    // Ink lies inside the measured box and spans it but for the padding.
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 10 + ab.width);
    // The padding is 2 * 16 / 6 = 32 / 6 = 5 in integer math, because the multiplication runs
    // first.
    EXPECT_NEAR(ink.right - ink.left, ab.width - 2 * 16 / 6, 3);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.bottom, 5 + ab.height);

    // Latin-1 bytes draw as their characters; empty text and a size of 0 draw nothing.
    const GuiTextSize accented = context.MeasureText("\xC9t\xE9", "Arial", 12.0f, false);
    EXPECT_GT(accented.width, context.MeasureText("t", "Arial", 12.0f, false).width);
    // Empty text still measures a full line height, the same as "AB".
    EXPECT_EQ(context.MeasureText("", "Arial", 12.0f, false).height, ab.height);
    EXPECT_EQ(context.MeasureText("AB", "Arial", 0.0f, false).width, 0);
}

TEST(GuiDrawContextText, RecorderSeesEveryTextCall)
{
    // Keeps a copy of each text call handed to the recorder.
    struct Recorder : GuiDrawRecorder {
        std::vector<GuiTextCall> calls;
        void OnText(const GuiTextCall& call) override { calls.push_back(call); }
    } recorder;
    GuiSetDrawRecorder(&recorder);
    GuiOffscreenContext context(50, 20);
    context.DrawText(1, 2, 30, 10, "one", "Consolas", 9.0f, 0xFF112233, 2);
    context.DrawTextAt(4.5f, 6.0f, "two", "Arial", 10.0f, 0xFF445566);
    // Once the recorder is removed, the third call below must not reach it, so exactly two calls
    // are expected.
    GuiSetDrawRecorder(nullptr);
    context.DrawTextAt(4.5f, 6.0f, "three", "Arial", 10.0f, 0xFF445566);
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_TRUE(recorder.calls[0].boxed);
    EXPECT_EQ(recorder.calls[0].text, "one");
    EXPECT_EQ(recorder.calls[0].family, "Consolas");
    EXPECT_EQ(recorder.calls[0].width, 30);
    EXPECT_EQ(recorder.calls[0].align, 2);
    EXPECT_FALSE(recorder.calls[1].boxed);
    EXPECT_FLOAT_EQ(recorder.calls[1].x, 4.5f);
    EXPECT_EQ(recorder.calls[1].argb, 0xFF445566u);
    // Each record also carries the context that drew it.
    EXPECT_EQ(recorder.calls[1].context, &context);
}

TEST(GuiDrawContext, SurfaceContextCopiesWithoutAlphaAndClampsToTheSurface)
{
    // An 8 x 6 surface inside a wider buffer: the guard columns must stay untouched.
    std::vector<uint32_t> memory(10 * 6, 0xDEADBEEF);
    // Width 8, height 6, and a row stride of 40 bytes (10 pixels of 4 bytes), so columns 8 and 9
    // of each row are guard space outside the surface.
    GuiSurface surface{memory.data(), 8, 6, 10 * 4};
    GuiDrawContext context(&surface);
    ASSERT_TRUE(context.IsValid());
    GuiBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(5, 5));
    guitest::FillBitmap(bitmap, 0x10ABCDEF);
    // Taking the source from (1, 1) of a 5 x 5 bitmap leaves 4 x 4. At (5, 4) the 8 x 6 surface
    // keeps only columns 5..7 and rows 4..5. The copied value keeps its 0x10 alpha and is not
    // blended.
    context.PutBitmap(5, 4, 5, 5, &bitmap, 1, 1);  // 4 x 4 of the bitmap, cut to 3 x 2 of the surface
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 10; ++x)
            EXPECT_EQ(memory[y * 10 + x], (x >= 5 && x < 8 && y >= 4) ? 0x10ABCDEFu : 0xDEADBEEFu) << x << "," << y;
    // Creating a section succeeds, so PutBitmap did not leave one held on the bitmap.
    EXPECT_NE(bitmap.CreateDibSection(0, 0, 1, 1), nullptr);  // the copy's section was deleted again
    context.PutBitmapAlpha(-3, -3, 4, 4, &bitmap, 0.5f, 0, 0);
    EXPECT_EQ(memory[0], 0xDEADBEEFu);  // the bitmap's section is taken: the copy is skipped
    bitmap.DeleteDibSection();
    // With the section gone the copy runs. A 4 x 4 box at (-3, -3) clips to pixel (0, 0) alone,
    // and the 0.5 opacity still stores the source value unchanged.
    context.PutBitmapAlpha(-3, -3, 4, 4, &bitmap, 0.5f, 0, 0);
    EXPECT_EQ(memory[0], 0x10ABCDEFu);
    EXPECT_EQ(memory[1], 0xDEADBEEFu);
    context.ClearRect(0, 0, 2, 2);  // opaque white on a surface
    // memory[10] is pixel (0, 1), the start of the second row given the 10-pixel stride.
    EXPECT_EQ(memory[10], 0xFFFFFFFFu);
}

TEST(GuiDrawContext, ConstructionFailuresShowTheBoxAndDrawNothing)
{
    pelm::platform::MemoryMessageBoxBackend boxes;
    // Message boxes go to a memory backend for the two constructions below, and the previous
    // backend is put back before the checks.
    pelm::platform::MessageBoxBackend* previous = pelm::platform::SetMessageBoxBackend(&boxes);
    // A negative width fails bitmap creation and an empty surface fails Graphics creation, each
    // showing exactly one box.
    GuiOffscreenContext broken(-4, 4);
    GuiSurface empty{};
    GuiDrawContext noSurface(&empty);
    pelm::platform::SetMessageBoxBackend(previous);

    ASSERT_EQ(boxes.requests.size(), 2u);
    EXPECT_EQ(boxes.requests[0].caption, "QEL Error");
    EXPECT_EQ(boxes.requests[0].text, "Failed to create offscreen bitmap.");
    EXPECT_EQ(boxes.requests[1].text, "Failed to create Graphics.");
    EXPECT_FALSE(broken.IsValid());
    EXPECT_FALSE(noSurface.IsValid());
    GuiBitmap source;
    ASSERT_TRUE(source.Create(2, 2));
    // Each drawing call on a failed context must do nothing, and measuring returns a width of 0.
    for (GuiDrawContext* context : {static_cast<GuiDrawContext*>(&broken), &noSurface}) {
        context->FillRect(0, 0, 5, 5);
        context->FillCircle(1, 1, 3);
        context->ClearPie(1, 1, 3, 0, 1);
        context->PutBitmap(0, 0, 2, 2, &source, 0, 0);
        context->DrawText(0, 0, 10, 10, "x", "Arial", 9, 0xFFFFFFFF, 0);
        EXPECT_EQ(context->MeasureText("x", "Arial", 9, false).width, 0);
    }
    // Scrolling a failed context with a null rect must return quietly, and its bitmap stays at
    // width 0.
    broken.ScrollRect(nullptr, 1, 1);
    EXPECT_EQ(broken.GetBitmap()->m_iWidth, 0);
}

TEST(GuiDrawContext, SamplePanelComposesLayersVectorsAndText)
{
    // A small panel as a layer stack would draw it: a background, a
    // translucent layer composited over it, vector shapes and text. The
    // picture goes to HALVO_SCREENSHOT_DIR for a look when that is set.
    GuiOffscreenContext base(320, 160);
    base.SetFillColor(0xFF202428);
    const GuiRect all{0, 0, 320, 160};
    base.FillRect(&all);
    base.SetFillColor(0xFF3A4048);
    base.FillRoundRect(8, 8, 304, 144, 10);
    GuiOffscreenContext layer(320, 160);
    // The fill's alpha byte is 0x80, so the disc composites over the panel half-transparent.
    layer.SetFillColor(0x80F0A030);
    layer.FillCircle(60, 80, 40);
    layer.SetPenColor(0xFFFFFFFF);
    layer.SetPenWidth(3);
    layer.DrawArc(60, 80, 46, 0.75f * kPi, 1.5f * kPi);
    // A quarter disc of radius 20 from angle 0 to pi/2, which is the lower right on screen, is
    // cleared to alpha 0 through the disc.
    layer.ClearPie(60, 80, 20, 0, kPi / 2);
    layer.DrawText(110, 30, 200, 30, "HALVO Synthesizer", "Arial", 14, 0xFFFFFFFF, 0);
    layer.DrawText(110, 70, 200, 20, "Consolas 10 pt \xE9", "Consolas", 10, 0xFF80FF80, 1);
    layer.DrawText(110, 100, 200, 20, "right aligned", "Arial", 9, 0xFFB0C0FF, 2);
    // Composites the layer over the base.
    layer.CopyAllTo(&base);
    GuiBitmap& picture = *base.GetBitmap();
    guitest::SaveScreenshot(picture, "sample_panel.png");
    guitest::SaveScreenshot(*layer.GetBitmap(), "sample_layer.png");
    // The layer's half-transparent disc lies over the panel colour; the
    // cleared quarter shows the panel unchanged (composited alpha 0 on opaque).
    const uint32_t disc = PixelAt(picture, 40, 80);
    // (40, 80) is 20 left of the disc's centre, outside the cleared lower-right quarter, so the
    // layer colour raises the red channel.
    EXPECT_GT((disc >> 16) & 0xFF, 0x80u);
    // (65, 85) is 5 right of and 5 below the centre, inside the cleared quarter. The mask ignores
    // alpha and compares only the colour.
    EXPECT_EQ(PixelAt(picture, 65, 85) & 0x00FFFFFFu, 0x003A4048u);
    // (2, 2) lies outside the rounded rect that starts at 8, so only the background fill shows
    // there.
    EXPECT_EQ(PixelAt(picture, 2, 2), 0xFF202428u);

    GuiBitmap twice;
    ASSERT_TRUE(twice.Create(320, 160));
    {
        GuiOffscreenContext copy(320, 160);
        base.CopyAllTo(&copy);
        copy.GetBitmap()->Enlarge(2);
        guitest::SaveScreenshot(*copy.GetBitmap(), "sample_panel_2x.png");
        // The test expects pixel (40, 80) to fill the 2 x 2 block starting at (80, 160), and
        // checks that block's lower right pixel, (81, 161).
        EXPECT_EQ(PixelAt(*copy.GetBitmap(), 81, 161), PixelAt(picture, 40, 80));
    }
}
