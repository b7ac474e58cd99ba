// Windows and layers: redraw bookkeeping, the mouse and wheel roads, the
// layer stack and the layer lifecycle, on the memory back-end.
#include "gui/GuiWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "GuiTestSupport.h"
#include "WindowFixture.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiBlockingLayer.h"
#include "gui/GuiPixelRules.h"

using pelm::platform::InputKind;
using guitest::RecordingControl;
using guitest::RecordingLayer;
using guitest::WindowTest;

namespace {

void Paint(GuiWindowLayer& layer, uint32_t argb)
{
    guitest::FillBitmap(*layer.GetContext()->GetBitmap(), argb);
}

// A recording layer that also notes the kinds the rig's layer leaves out.
class EveryKindLayer : public RecordingLayer {
public:
    using RecordingLayer::RecordingLayer;
    bool OnLButtonDblClk(GuiMouse*, int32_t x, int32_t y, GuiModifiers) override { return Note("LDbl", x, y); }
    bool OnRButtonDblClk(GuiMouse*, int32_t x, int32_t y, GuiModifiers) override { return Note("RDbl", x, y); }
    bool OnRButtonUp(GuiMouse*, int32_t x, int32_t y, GuiModifiers) override { return Note("RUp", x, y); }
    bool OnMButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers) override { return Note("MDown", x, y); }
    bool OnMButtonDblClk(GuiMouse*, int32_t x, int32_t y, GuiModifiers) override { return Note("MDbl", x, y); }
    bool OnMButtonUp(GuiMouse*, int32_t x, int32_t y, GuiModifiers) override { return Note("MUp", x, y); }
};

}  // namespace

TEST_F(WindowTest, RedrawClampsTheStartAndComposesVisibleLayersBottomUp)
{
    auto lower = MakeLayer("lower", GuiRect{0, 0, 200, 100});
    auto upper = MakeLayer("upper", GuiRect{10, 10, 60, 60});
    Paint(*lower, 0xFF0000FF);
    Paint(*upper, 0x80FF0000);
    window.shown.clear();
    const GuiRect r{-5, -5, 20, 15};
    window.Redraw(&r, true);
    GuiBitmap& base = *window.GetBaseLayer()->GetContext()->GetBitmap();
    // Widths measured from the clamped start: 0..19 x 0..14 recomposed, nothing else.
    EXPECT_EQ(guitest::PixelAt(base, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(guitest::PixelAt(base, 19, 14), guitest::PixelAt(base, 12, 12));
    EXPECT_NE(guitest::PixelAt(base, 12, 12), 0xFF0000FFu);  // the upper layer over the lower one
    EXPECT_EQ(guitest::PixelAt(base, 20, 14), 0u);
    EXPECT_EQ(guitest::PixelAt(base, 19, 15), 0u);
    ASSERT_EQ(window.shown.size(), 1u);
    EXPECT_EQ(window.shown[0], r);

    upper->Hide(false);
    window.FlushRedraw();  // the hide queued the upper layer's area
    EXPECT_EQ(guitest::PixelAt(base, 12, 12), 0xFF0000FFu);
    // The window's picture in the memory back-end follows the base bitmap.
    const auto* picture = backend.Find(window.GetHandle());
    EXPECT_EQ(picture->picture[12 * 200 + 12], 0xFF0000FFu);
    Drop(upper);
    Drop(lower);
}

TEST_F(WindowTest, UnionAndListBookkeeping)
{
    const GuiRect a{10, 10, 20, 20}, b{30, 30, 40, 40};
    window.QueueRedraw(&a);
    window.QueueRedraw(&b);
    EXPECT_EQ(window.GetDirtyUnion(), (GuiRect{10, 10, 40, 40}));
    window.FlushRedraw();
    EXPECT_EQ(window.GetDirtyUnion(), GuiRect{});
    window.QueueRedraw(&b);  // after a flush the union starts from the new rectangle
    EXPECT_EQ(window.GetDirtyUnion(), b);
    window.QueueRedraw(nullptr);
    EXPECT_EQ(window.GetDirtyUnion(), (GuiRect{0, 0, 200, 100}));
    window.FlushRedraw();

    window.SetRedrawMode(GuiWindow::kRedrawList);
    window.SetRedrawMode(7);  // ignored
    const GuiRect q1{0, 0, 10, 10}, q2{20, 20, 30, 30}, q3{40, 40, 50, 50}, big{15, 15, 60, 60};
    window.QueueRedraw(&q1);
    window.QueueRedraw(&q1);   // contained in a queued one: appended again
    window.QueueRedraw(&q2);
    window.QueueRedraw(&q3);
    window.QueueRedraw(&big);  // contains q2 and q3: only q2 is replaced
    const std::vector<GuiRect> expected = {q1, q1, big, q3};
    EXPECT_EQ(window.GetDirtyList(), expected);
    window.shown.clear();
    window.FlushRedraw();
    EXPECT_EQ(window.shown, expected);  // drawn in order, q1 twice
    EXPECT_TRUE(window.GetDirtyList().empty());
}

TEST_F(WindowTest, MouseRoadThroughLayersAndControls)
{
    auto lower = MakeLayer("lower", GuiRect{0, 0, 200, 100}, true);
    auto upper = MakeLayer("upper", GuiRect{50, 20, 150, 80}, false);
    RecordingControl first("first", &log, false), second("second", &log, true), hidden("hidden", &log),
        disabled("disabled", &log);
    disabled.Place(upper.get(), 0, 0, 100, 60);
    first.Place(upper.get(), 10, 10, 40, 40);
    second.Place(upper.get(), 20, 20, 40, 40);
    hidden.Place(upper.get(), 0, 0, 100, 60);
    hidden.Hide(false);
    disabled.Disable(false);

    // (50 + 25, 20 + 25) lies on both controls: the first added gets it first
    // and declines, the second takes it; GetControlAt answers the last added.
    Click(InputKind::LButtonDown, 75, 45);
    EXPECT_EQ(log, (guitest::EventLog{"first LDown 15,15", "second LDown 5,5"}));
    EXPECT_EQ(upper->GetControlAt(25, 25, true), &second);
    EXPECT_EQ(upper->GetControlAt(25, 25, false), &hidden);

    // Only the hidden and the disabled control lie here: neither is asked;
    // the upper layer declines, the lower one takes it.
    log.clear();
    Click(InputKind::RButtonDown, 140, 70);
    EXPECT_EQ(log, (guitest::EventLog{"upper RDown 90,50", "lower RDown 140,70"}));
    log.clear();
    upper->takes = true;
    Click(InputKind::MouseMove, 140, 70);
    EXPECT_EQ(log, (guitest::EventLog{"upper Move 90,50"}));

    // The wheel takes the same road with its axis and delta.
    log.clear();
    pelm::platform::InputEvent wheel;
    wheel.kind = InputKind::MouseWheel;
    wheel.screenX = 100 + 5;
    wheel.screenY = 50 + 5;
    wheel.axis = 0;
    wheel.delta = -240;
    backend.Inject(window.GetHandle(), wheel);
    EXPECT_EQ(log, (guitest::EventLog{"lower Wheel0:-240 5,5"}));

    // A control holding the capture gets events wherever the pointer is.
    log.clear();
    second.BeginCapture();
    Click(InputKind::MouseMove, 0, 0);
    Click(InputKind::LButtonUp, 199, 99);
    EXPECT_EQ(log, (guitest::EventLog{"second Move -70,-40", "second LUp 129,59"}));
    second.EndCapture();

    // A capturing layer gets events in its own coordinates outside its
    // rectangle, and its controls see none.
    log.clear();
    GuiGetMouse()->SetCapture(upper.get(), &window);
    Click(InputKind::LButtonDown, 75, 45);
    Click(InputKind::LButtonDown, 5, 5);
    EXPECT_EQ(log, (guitest::EventLog{"upper LDown 25,25", "upper LDown -45,-15"}));
    GuiGetMouse()->ReleaseCapture();
    Drop(upper);
    Drop(lower);
}

TEST_F(WindowTest, StackOperations)
{
    auto a = MakeLayer("a", GuiRect{0, 0, 10, 10});
    auto b = MakeLayer("b", GuiRect{0, 0, 10, 10});
    auto c = MakeLayer("c", GuiRect{0, 0, 10, 10});
    // The base layer is index 0.
    EXPECT_EQ(window.GetLayerIndex(window.GetBaseLayer()), 0);
    EXPECT_EQ(window.GetLayerIndex(c.get()), 3);
    EXPECT_FALSE(window.AddLayer(a.get(), false));  // already there: not moved
    EXPECT_EQ(window.GetLayerIndex(a.get()), 1);
    EXPECT_FALSE(window.AddLayer(nullptr, false));

    struct Case {
        GuiWindowLayer* layer;
        int32_t mode;
        std::vector<GuiWindowLayer*> order;  // above the base layer
    };
    const Case cases[] = {
        {c.get(), GuiWindow::kLayerUp, {a.get(), b.get(), c.get()}},  // on top already: unchanged
        {a.get(), GuiWindow::kLayerToTop, {b.get(), c.get(), a.get()}},
        {a.get(), GuiWindow::kLayerDown, {b.get(), a.get(), c.get()}},
        {b.get(), GuiWindow::kLayerUp, {a.get(), b.get(), c.get()}},
        {c.get(), 9, {a.get(), b.get(), c.get()}},
    };
    for (const Case& k : cases) {
        window.shown.clear();
        EXPECT_TRUE(window.MoveLayer(k.layer, k.mode, true));
        EXPECT_EQ(window.shown.size(), 1u);  // redrawn when asked, also when nothing moved
        for (size_t i = 0; i < k.order.size(); ++i)
            EXPECT_EQ(window.GetLayer(static_cast<int32_t>(i + 1)), k.order[i]) << "mode " << k.mode;
    }
    EXPECT_TRUE(window.MoveLayer(c.get(), GuiWindow::kLayerToBottom, false));
    EXPECT_EQ(window.GetLayer(0), c.get());
    RecordingLayer stranger("x", &log);
    EXPECT_FALSE(window.MoveLayer(&stranger, GuiWindow::kLayerToTop, true));  // "Layer is not found."
    EXPECT_EQ(window.GetLayerCount(), 4);
    EXPECT_TRUE(window.RemoveLayer(b.get(), false));
    EXPECT_FALSE(window.RemoveLayer(b.get(), false));
    EXPECT_EQ(b->GetWindow(), nullptr);
    Drop(a);
    Drop(c);
}

TEST_F(WindowTest, LayerLifecycle)
{
    auto layer = MakeLayer("l", GuiRect{100, 50, 300, 150});
    window.shown.clear();
    ASSERT_TRUE(layer->Resize(150, 120, true));
    ASSERT_EQ(window.shown.size(), 1u);
    EXPECT_EQ(window.shown[0], (GuiRect{100, 50, 300, 170}));  // the union of old and new
    EXPECT_EQ(layer->GetRect(), (GuiRect{100, 50, 250, 170}));
    EXPECT_EQ(layer->GetWidth(), 150);

    window.shown.clear();
    layer->MoveTo(90, 40, true);
    EXPECT_EQ(layer->GetRect(), (GuiRect{90, 40, 240, 160}));
    ASSERT_EQ(window.shown.size(), 1u);
    EXPECT_EQ(window.shown[0], (GuiRect{90, 40, 250, 170}));

    // A refused Destroy leaves it created and visible, focus and capture released.
    RecordingControl field("field", &log);
    field.Place(layer.get(), 0, 0, 10, 10);
    window.SetKeyFocus(layer.get());
    GuiGetMouse()->SetCapture(layer.get(), &window);
    layer->allowDestroy = false;
    EXPECT_FALSE(layer->Destroy());
    EXPECT_TRUE(layer->IsCreated());
    EXPECT_TRUE(layer->IsVisible());
    EXPECT_EQ(GuiGetMouse()->GetCaptureHolder(), nullptr);
    EXPECT_EQ(window.GetKeyFocus()->GetListener(), nullptr);
    layer->allowDestroy = true;
    window.RemoveLayer(layer.get(), false);
    EXPECT_TRUE(layer->Destroy());
    EXPECT_FALSE(layer->IsCreated());
    EXPECT_EQ(field.GetLayer(), nullptr);  // controls removed with it
    EXPECT_FALSE(layer->Show(true));
    EXPECT_FALSE(layer->Resize(10, 10, false));
}

TEST_F(WindowTest, AnInjectedClickReachesTheScreenEntryAtItsScreenPoint)
{
    backend.records.clear();
    backend.InjectMouse(window.GetHandle(), InputKind::LButtonDown, 130, 70);
    ASSERT_EQ(window.screenDowns.size(), 1u);
    EXPECT_EQ(window.screenDowns[0], (GuiPoint{130, 70}));
    EXPECT_EQ(GuiGetMouse()->GetLastClientPoint(), (GuiPoint{30, 20}));
    GuiPoint cursor;
    ASSERT_TRUE(GuiGetMouse()->GetCursorPosition(&cursor));
    EXPECT_EQ(cursor, (GuiPoint{130, 70}));

    // Cursor, focus and grab changes reach the back-end in order; a right
    // press without capture takes the keyboard.
    GuiGetMouse()->SetCursor(10);
    GuiGetMouse()->SetCursor(18);  // outside the table: ignored
    GuiGetMouse()->SetCursor(-1);
    backend.InjectMouse(window.GetHandle(), InputKind::RButtonDown, 130, 70);
    RecordingLayer holder("h", &log);
    GuiGetMouse()->SetCapture(&holder, &window);
    GuiGetMouse()->ReleaseCapture();
    using Record = pelm::platform::MemoryWindowBackend::Record;
    ASSERT_EQ(backend.records.size(), 4u);
    EXPECT_EQ(backend.records[0].kind, Record::Cursor);
    EXPECT_EQ(backend.records[0].value, static_cast<int32_t>(pelm::platform::CursorShape::Hand));
    EXPECT_EQ(backend.records[1].kind, Record::Focus);
    EXPECT_EQ(backend.records[2].kind, Record::Grab);
    EXPECT_EQ(backend.records[2].window, window.GetHandle());
    EXPECT_EQ(backend.records[3].kind, Record::Release);
}

TEST_F(WindowTest, AMouseBlockingLayerKeepsClicksAndMovesFromTheLayersUnderIt)
{
    EveryKindLayer lower("lower", &log, true);
    ASSERT_TRUE(lower.Create(0, 0, 200, 100, &window));
    lower.Show(false);
    GuiBlockingLayer blocking;
    ASSERT_TRUE(blocking.Create(50, 20, 100, 60, &window));
    blocking.Show(false);
    RecordingControl declining("control", &log, false);
    declining.Place(&blocking, 0, 0, 10, 10);

    const struct {
        InputKind kind;
        const char* under;  // what the lower layer notes, or nothing
    } rows[] = {
        {InputKind::LButtonDown, nullptr},   {InputKind::LButtonDblClk, nullptr}, {InputKind::LButtonUp, nullptr},
        {InputKind::RButtonDown, nullptr},   {InputKind::RButtonDblClk, nullptr}, {InputKind::RButtonUp, nullptr},
        {InputKind::MButtonDown, nullptr},   {InputKind::MButtonDblClk, nullptr}, {InputKind::MButtonUp, nullptr},
        {InputKind::MouseMove, nullptr},     {InputKind::MouseWheel, "lower Wheel1:120 100,50"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        log.clear();
        pelm::platform::InputEvent event;
        event.kind = row.kind;
        event.screenX = 100 + 100;
        event.screenY = 50 + 50;
        event.axis = 1;
        event.delta = 120;
        backend.Inject(window.GetHandle(), event);
        EXPECT_EQ(log, row.under ? guitest::EventLog{row.under} : guitest::EventLog{});
    }

    // Its controls are still asked first; beside it the lower layer gets the click.
    log.clear();
    Click(InputKind::LButtonDown, 55, 25);
    Click(InputKind::LButtonDown, 20, 90);
    EXPECT_EQ(log, (guitest::EventLog{"control LDown 5,5", "lower LDown 20,90"}));
    window.RemoveLayer(&blocking, false);
    window.RemoveLayer(&lower, false);
}

namespace {

// Pixels that exercise every branch of the compositing rule: opaque, cleared
// and partly transparent runs, and single odd pixels.
void PaintPattern(GuiWindowLayer& layer, uint32_t seed)
{
    GuiBitmap& bitmap = *layer.GetContext()->GetBitmap();
    uint32_t state = seed;
    for (int32_t y = 0; y < bitmap.m_iHeight; ++y)
        for (int32_t x = 0; x < bitmap.m_iWidth; ++x) {
            state = state * 1664525u + 1013904223u;
            const uint32_t alphas[4] = {0xFF000000u, 0u, 0x80000000u, (state >> 8) & 0xFF000000u};
            const uint32_t kind = ((x / 7 + y / 5) + (state >> 30)) % 4;
            guitest::SetPixel(bitmap, x, y, kind == 1 ? 0u : alphas[kind] | (state & 0x00FFFFFFu));
        }
}

// The picture the rule gives at a window point: the visible layers from the
// bottom up over a cleared pixel.
uint32_t ComposedAt(const std::vector<GuiWindowLayer*>& layers, int32_t x, int32_t y)
{
    uint32_t pixel = 0;
    for (GuiWindowLayer* layer : layers) {
        const GuiRect& r = layer->GetRect();
        if (!layer->IsVisible() || x < r.left || y < r.top || x >= r.right || y >= r.bottom)
            continue;
        const uint32_t source = guitest::PixelAt(*layer->GetContext()->GetBitmap(), x - r.left, y - r.top);
        GuiCompositeRowScalar(&pixel, &source, 1);
    }
    return pixel;
}

}  // namespace

// The composition works through the area in bands of rows; every pixel must
// still be the rule's result over all visible layers, also after a change in
// a layer that lies under another.
TEST_F(WindowTest, ComposesEveryPixelOfTheAreaByTheRuleAlsoAfterAChangeUnderAnotherLayer)
{
    auto bottom = MakeLayer("bottom", GuiRect{0, 0, 200, 100});
    auto middle = MakeLayer("middle", GuiRect{-15, 7, 130, 93});
    auto top = MakeLayer("top", GuiRect{40, -3, 190, 120});
    PaintPattern(*bottom, 1);
    PaintPattern(*middle, 2);
    PaintPattern(*top, 3);
    const std::vector<GuiWindowLayer*> layers{bottom.get(), middle.get(), top.get()};
    GuiBitmap& base = *window.GetBaseLayer()->GetContext()->GetBitmap();
    auto expectComposed = [&](const GuiRect& area, const char* when) {
        int32_t wrong = 0;
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 200; ++x) {
                const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
                const uint32_t expected = inside ? ComposedAt(layers, x, y) : 0x12345678u;
                wrong += guitest::PixelAt(base, x, y) != expected;
            }
        EXPECT_EQ(wrong, 0) << when;
    };
    const GuiRect areas[] = {{0, 0, 200, 100}, {3, 1, 197, 99}, {-4, 60, 50, 140}, {120, 5, 121, 95}};
    for (const GuiRect& area : areas) {
        guitest::FillBitmap(base, 0x12345678u);
        window.Redraw(&area, true);
        expectComposed(GuiRect{std::max(area.left, 0), std::max(area.top, 0), std::min<int32_t>(area.right, 200),
                               std::min<int32_t>(area.bottom, 100)},
                       "area");
    }

    // A change in the bottom layer under the two others, queued and flushed.
    guitest::FillBitmap(base, 0x12345678u);
    window.RedrawAll(true);
    GuiBitmap& lower = *bottom->GetContext()->GetBitmap();
    for (int32_t y = 20; y < 90; ++y)
        for (int32_t x = 30; x < 160; ++x)
            guitest::SetPixel(lower, x, y, 0xFF000000u | static_cast<uint32_t>(x * 977 + y * 131));
    bottom->RedrawArea(30, 20, 130, 70, false);
    window.FlushRedraw();
    expectComposed(GuiRect{0, 0, 200, 100}, "after the change under the upper layers");
    // The middle layer hidden: its area is recomposed from the other two.
    middle->Hide(false);
    window.FlushRedraw();
    expectComposed(GuiRect{0, 0, 200, 100}, "after hiding the middle layer");
    Drop(top);
    Drop(middle);
    Drop(bottom);
}

namespace {

// A layer that tells the window where its ink may be: rectangles of layer
// coordinates, every pixel outside them 0.
class SparseLayer : public RecordingLayer {
public:
    using RecordingLayer::RecordingLayer;
    bool FindInkedColumns(int32_t top, int32_t bottom, int32_t from, int32_t to, int32_t* left,
                          int32_t* right) const override
    {
        std::vector<GuiRect> hit;
        for (const GuiRect& r : inked)
            if (r.top < bottom && r.bottom > top && r.right > from && r.left < to)
                hit.push_back(r);
        if (hit.empty())
            return false;
        std::sort(hit.begin(), hit.end(), [](const GuiRect& a, const GuiRect& b) { return a.left < b.left; });
        int32_t end = hit[0].right;
        for (const GuiRect& r : hit)
            if (r.left <= end)
                end = std::max(end, r.right);
        *left = std::max(hit[0].left, from);
        *right = std::min(end, to);
        return true;
    }
    std::vector<GuiRect> inked;
};

}  // namespace

// A layer's column runs without ink are not read, yet the picture is the
// rule's over every pixel: composing a 0 pixel still changes the one below.
// Two sparse layers whose ink differs, with a layer over a few rows only
// between them, check that the 0 pixels of several layers add up in the
// right order around the ink of the others.
TEST_F(WindowTest, SkippingLayersPixelsOutsideTheirInkGivesTheRulesPicture)
{
    struct Case {
        const char* name;
        GuiRect rect;                // the sparse layer, window coordinates
        std::vector<GuiRect> inked;  // layer coordinates
    };
    const Case cases[] = {
        {"no ink at all", {0, 0, 200, 100}, {}},
        {"ink at both edges of the layer", {0, 0, 200, 100}, {{0, 0, 1, 100}, {199, 0, 200, 100}}},
        {"ink in a few rows only", {0, 0, 200, 100}, {{10, 40, 60, 41}, {30, 70, 190, 99}}},
        {"overlapping runs of different rows", {0, 0, 200, 100}, {{5, 0, 50, 30}, {40, 20, 90, 60}, {89, 59, 91, 61}}},
        {"a layer reaching past the window", {-30, -8, 190, 130}, {{0, 0, 45, 138}, {100, 90, 220, 138}}},
        {"ink everywhere", {0, 0, 200, 100}, {{0, 0, 200, 100}}},
    };
    for (const Case& c : cases) {
        auto bottom = MakeLayer("bottom", GuiRect{0, 0, 200, 100});
        PaintPattern(*bottom, 7);
        // White and half-transparent pixels below, which a 0 pixel changes.
        for (int32_t x = 0; x < 200; x += 3)
            guitest::SetPixel(*bottom->GetContext()->GetBitmap(), x, x / 2, x % 2 ? 0xFFFFFFFFu : 0x40FFFFFFu);
        auto makeSparse = [&](const char* name, std::vector<GuiRect> inked, int32_t seed) {
            auto layer = std::make_unique<SparseLayer>(name, &log);
            EXPECT_TRUE(layer->Create(c.rect.left, c.rect.top, c.rect.Width(), c.rect.Height(), &window));
            layer->Show(false);
            layer->inked = inked;
            GuiBitmap& ink = *layer->GetContext()->GetBitmap();
            PaintPattern(*layer, seed);
            for (int32_t y = 0; y < ink.m_iHeight; ++y)
                for (int32_t x = 0; x < ink.m_iWidth; ++x) {
                    const bool inside = std::any_of(inked.begin(), inked.end(), [&](const GuiRect& r) {
                        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                    });
                    if (!inside)
                        guitest::SetPixel(ink, x, y, 0u);
                }
            return layer;
        };
        auto sparse = makeSparse("sparse", c.inked, 11);
        auto strip = MakeLayer("strip", GuiRect{20, 33, 150, 58});
        PaintPattern(*strip, 5);
        std::vector<GuiRect> shifted;
        for (const GuiRect& r : c.inked)
            shifted.push_back(GuiRect{r.left + 23, r.top + 11, r.right + 23, r.bottom + 11});
        auto second = makeSparse("second sparse", shifted, 13);
        auto top = MakeLayer("top", GuiRect{40, -3, 190, 120});
        PaintPattern(*top, 3);
        const std::vector<GuiWindowLayer*> layers{bottom.get(), sparse.get(), strip.get(), second.get(), top.get()};
        GuiBitmap& base = *window.GetBaseLayer()->GetContext()->GetBitmap();
        for (const GuiRect& area : {GuiRect{0, 0, 200, 100}, GuiRect{17, 3, 121, 97}}) {
            guitest::FillBitmap(base, 0x12345678u);
            window.Redraw(&area, true);
            int32_t wrong = 0;
            for (int32_t y = 0; y < 100; ++y)
                for (int32_t x = 0; x < 200; ++x) {
                    const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
                    wrong += guitest::PixelAt(base, x, y) != (inside ? ComposedAt(layers, x, y) : 0x12345678u);
                }
            EXPECT_EQ(wrong, 0) << c.name << ", area from " << area.left << "," << area.top;
        }
        // Hidden, the sparse layer adds nothing.
        window.RedrawAll(true);
        sparse->Hide(true);
        int32_t wrong = 0;
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 200; ++x)
                wrong += guitest::PixelAt(base, x, y) !=
                         ComposedAt({bottom.get(), strip.get(), second.get(), top.get()}, x, y);
        EXPECT_EQ(wrong, 0) << c.name << ", hidden";
        for (auto* layer : {sparse.get(), second.get()})
            window.RemoveLayer(layer, false);
        sparse.reset();
        second.reset();
        Drop(top);
        Drop(strip);
        Drop(bottom);
    }
}
