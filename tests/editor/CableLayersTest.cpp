// The patch cable layers on the real panel and plug-in: the jack hit tests,
// the curve and swing tables against their formulas, dragging cables with
// the mouse against the plug-in's cable list, Shift stepping the style, the
// ways a drag ends, the cables of a loaded program drawn on the next tick,
// and cable edits from the audio thread while the user drags.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "PanelRig.h"
#include "stress/StressSupport.h"
#include "editor/CableGeometry.h"
#include "editor/CableLayers.h"
#include "editor/ToolTipLayer.h"
#include "gui/GuiMouse.h"
#include "gui/GuiPixelRules.h"
#include "gui/GuiSystem.h"

namespace halvo::test {
namespace {

using pelm::synth::halvo::BeadRule;
using pelm::synth::halvo::CableBeadPen;
using pelm::synth::halvo::CableCurveWeights;
using pelm::synth::halvo::CablePoint;
using pelm::synth::halvo::CableSwingTable;
using pelm::synth::halvo::ActiveCableLayer;
using pelm::synth::halvo::StaticCableLayer;
using pelm::synth::halvo::kNoJackAtPoint;
namespace panel = pelm::synth::halvo::panel;
using pelm::synth::PluginMutex;

using Cable = std::tuple<int32_t, int32_t, int32_t>;  // jack A, jack B, style
using CableVector = std::vector<Cable>;

constexpr uint32_t kPlugColour = 0xFF20C040u;
constexpr uint32_t kBeadColour = 0xFFE0A010u;
// A point of the panel that lies in no jack's square.
constexpr GuiPoint kEmpty{1100, 760};

std::vector<uint8_t> SolidPng(int32_t width, int32_t height, uint32_t argb)
{
    std::vector<uint8_t> samples;
    for (int32_t i = 0; i < width * height; ++i)
        samples.insert(samples.end(), {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)});
    return guitest::EncodePng(width, height, 2, 8, samples);
}

uint32_t g_now = 1000;
uint32_t TestClock() { return g_now; }

GuiPoint JackCentre(int32_t jack)
{
    const auto& p = panel::kJackPositionTable[static_cast<size_t>(jack)];
    return GuiPoint{p.x, p.y};
}

// The middle (t = 1/2) of a cable hanging from a to b, from the curve's formula.
GuiPoint CurveMiddle(GuiPoint a, GuiPoint b, CablePoint c)
{
    return GuiPoint{int32_t(0.25f * a.x + 0.5f * c.x + 0.25f * b.x), int32_t(0.25f * a.y + 0.5f * c.y + 0.25f * b.y)};
}
GuiPoint RestingMiddle(GuiPoint a, GuiPoint b)
{
    const CablePoint c{std::min(a.x, b.x) + std::abs(a.x - b.x) * 0.5f, std::max(a.y, b.y) + 60.0f};
    return CurveMiddle(a, b, c);
}

class CableRig : public PanelRig {
protected:
    void SetUp() override
    {
        PanelRig::SetUp();
        previousClock = GuiSetClockSource(&TestClock);
    }
    void TearDown() override
    {
        PanelRig::TearDown();
        GuiSetClockSource(previousClock);
    }
    // The fixture plug and bead: one opaque colour each.
    static void UseFixtureCableImages()
    {
        OverrideSkin("Jackcover", SolidPng(48, 48, kPlugColour));
        OverrideSkin("BallYellowEdit", SolidPng(16, 16, kBeadColour));
    }
    void TickAfter(uint32_t ms)
    {
        g_now += ms;
        Tick();
    }
    CableVector Cables()
    {
        CableVector cables;
        std::lock_guard<PluginMutex> lock(Synth()->GetMutex());
        for (int32_t i = 0; i < Synth()->GetCableCount(); ++i) {
            int32_t a = -1, b = -1;
            Synth()->GetCableJacks(i, &a, &b);
            cables.emplace_back(a, b, Synth()->GetCableStyle(i));
        }
        return cables;
    }
    void Plug(const CableVector& cables)
    {
        for (const auto& [a, b, style] : cables)
            Synth()->ConnectCableLocked(a, b, style, 0);
    }
    void Unplug()
    {
        for (int32_t j = 0; j < 35; ++j)
            Synth()->DisconnectJackLocked(j, 0);
    }
    ActiveCableLayer& Active() { return *editor->GetActiveCableLayer(); }
    StaticCableLayer& Static() { return *editor->GetStaticCableLayer(); }
    GuiBitmap& StaticPicture() { return *Static().GetContext()->GetBitmap(); }
    GuiMouseListener* CaptureHolder() { return GuiGetMouse() ? GuiGetMouse()->GetCaptureHolder() : nullptr; }

    GuiClockSource previousClock = nullptr;
};

// ---- geometry ----

TEST(CableGeometry, HitSquaresAreClosedForPressAndHalfOpenForHover)
{
    using pelm::synth::halvo::FindJackAt;
    using pelm::synth::halvo::HoverJackAt;
    const auto& table = panel::kJackPositionTable;
    const GuiPoint j0 = JackCentre(0);
    struct Case {
        int32_t dx, dy;
        int32_t press, hover;
    } cases[] = {
        {34, 0, 0, kNoJackAtPoint},  {0, 34, 0, kNoJackAtPoint}, {33, 0, 0, 0}, {0, 33, 0, 0},
        {-34, -34, 0, 0},            {-35, 0, -1, kNoJackAtPoint}, {35, 0, -1, kNoJackAtPoint},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindJackAt(table, j0.x + c.dx, j0.y + c.dy), c.press) << c.dx << "," << c.dy;
        EXPECT_EQ(HoverJackAt(table, j0.x + c.dx, j0.y + c.dy), c.hover) << c.dx << "," << c.dy;
    }
    // Jacks 22 (1752, 362) and 24 (1816, 400) overlap: the lower id wins for both tests.
    EXPECT_EQ(FindJackAt(table, 1784, 380), 22);
    EXPECT_EQ(HoverJackAt(table, 1784, 380), 22);
    EXPECT_EQ(FindJackAt(table, 1840, 420), 24);
}

TEST(CableGeometry, SwingTableAndCurveWeightsFollowTheirFormulas)
{
    const CableSwingTable swing;
    double envelope = 0.0;
    for (int k = 0; k < 50; ++k) {
        envelope = 0.7 * envelope + 0.3;
        const double d = (49.0 - k) / 49.0;
        const double expected = (1.0 + 2.0 * std::sin(6.0 * M_PI * k / 50.0) * std::pow(d, 4)) * envelope;
        EXPECT_NEAR(swing.weight[static_cast<size_t>(k)], expected, 1e-4) << "step " << k;
    }
    EXPECT_NEAR(swing.weight[4], 2.0131, 1e-4);
    EXPECT_NEAR(swing.weight[49], 1.0, 1e-4);

    const CableCurveWeights weights;
    for (int i = 0; i <= 20; ++i) {
        const double t = i / 20.0;
        EXPECT_NEAR(weights.start[static_cast<size_t>(i)], (1 - t) * (1 - t), 1e-6);
        EXPECT_NEAR(weights.middle[static_cast<size_t>(i)], t * (1 - t), 1e-6);
        EXPECT_NEAR(weights.end[static_cast<size_t>(i)], t * t, 1e-6);
    }
}

TEST(CableGeometry, ABeadLineStampsOneBeadPerStepAndLeavesItsEndToTheNextSegment)
{
    GuiBitmap bead;
    const auto png = SolidPng(1, 1, kBeadColour);
    ASSERT_TRUE(bead.LoadPngData(png.data(), png.size()));
    CableBeadPen pen;
    pen.SetImage(&bead, 1);
    struct Case {
        float x0, y0, x1, y1;
        std::vector<GuiPoint> lit;
    } cases[] = {
        {2, 3, 6, 5, {{2, 3}, {3, 3}, {4, 4}, {5, 4}}},  // x major: four beads, (6, 5) excluded
        {5, 6, 4, 2, {{5, 6}, {4, 5}, {4, 4}, {4, 3}}},  // y major, going up and left
        {3, 3, 3, 3, {{3, 3}}},                          // a point is one bead
    };
    for (const Case& c : cases) {
        GuiOffscreenContext dc(10, 10);
        pen.Line(dc, c.x0, c.y0, c.x1, c.y1, pelm::synth::halvo::BeadRule::Maximum);
        int32_t count = 0;
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 10; ++x)
                count += guitest::PixelAt(*dc.GetBitmap(), x, y) == kBeadColour;
        EXPECT_EQ(count, static_cast<int32_t>(c.lit.size())) << c.x0 << "," << c.y0;
        for (const GuiPoint& p : c.lit)
            EXPECT_EQ(guitest::PixelAt(*dc.GetBitmap(), p.x, p.y), kBeadColour) << p.x << "," << p.y;
    }
}

// A bead of soft, uneven cells (transparent rows and columns, a row half
// transparent, transparent pixels that still carry a colour, one cell
// transparent throughout) stamped across a small picture and over its edges
// with both rules: each stamp leaves the picture the whole cell leaves when
// drawn through the context's own maximum or subtract rule.
TEST(CableGeometry, ABeadLeavesThePictureOfItsWholeCellUnderBothRulesAlsoAtTheEdges)
{
    constexpr int32_t kCellWidth = 7, kCellHeight = 6, kWidth = 21, kHeight = 15;
    std::mt19937 random(5);
    std::uniform_int_distribution<uint32_t> word;
    GuiBitmap bead;
    ASSERT_TRUE(bead.Create(2 * kCellWidth, 2 * kCellHeight));
    for (int32_t y = 0; y < bead.m_iHeight; ++y)
        for (int32_t x = 0; x < bead.m_iWidth; ++x) {
            const int32_t cx = x % kCellWidth, cy = y % kCellHeight;
            const bool emptyCell = x >= kCellWidth && y >= kCellHeight;
            const bool clear = emptyCell || cy == 0 || cy == kCellHeight - 1 || cx == 0 || (cy == 2 && cx % 2 == 0);
            guitest::SetPixel(bead, x, y, clear ? word(random) & 0x00FFFFFFu : word(random) | 0x01000000u);
        }
    CableBeadPen pen;
    pen.SetImage(&bead, 2);
    GuiOffscreenContext stamped(kWidth, kHeight), expected(kWidth, kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint32_t p = word(random);
            guitest::SetPixel(*stamped.GetBitmap(), x, y, p);
            guitest::SetPixel(*expected.GetBitmap(), x, y, p);
        }
    int32_t count = 0;
    for (float y = -6.5f; y < kHeight + 6.0f; y += 0.75f)
        for (float x = -7.5f; x < kWidth + 7.0f; x += 1.25f) {
            const auto rule = ++count % 2 ? BeadRule::Maximum : BeadRule::Subtract;
            pen.Bead(stamped, x, y, rule);
            const int32_t left = int32_t(x) - kCellWidth / 2, top = int32_t(y) - kCellHeight / 2;
            const int32_t srcX = x > 0 && x - std::trunc(x) >= 0.5f ? kCellWidth : 0;
            const int32_t srcY = y > 0 && y - std::trunc(y) >= 0.5f ? kCellHeight : 0;
            if (rule == BeadRule::Maximum)
                expected.DrawBitmap(left, top, kCellWidth, kCellHeight, &bead, srcX, srcY);
            else
                expected.CopyBitmap(left, top, kCellWidth, kCellHeight, &bead, srcX, srcY);
            bool same = true;
            for (int32_t py = 0; py < kHeight && same; ++py)
                for (int32_t px = 0; px < kWidth && same; ++px)
                    same = guitest::PixelAt(*stamped.GetBitmap(), px, py) == guitest::PixelAt(*expected.GetBitmap(), px, py);
            ASSERT_TRUE(same) << "bead at " << x << ", " << y << (rule == BeadRule::Maximum ? " maximum" : " subtract");
        }
}

// ---- dragging against the plug-in's cable list ----

TEST_F(CableRig, DragGesturesPlugAndUnplugAgainstThePluginsCableList)
{
    using pelm::platform::InputKind;
    struct Step {
        InputKind kind;
        GuiPoint at;
        CableVector after;
    };
    auto at = [](int32_t jack, int32_t dx = 0, int32_t dy = 0) {
        const GuiPoint c = JackCentre(jack);
        return GuiPoint{c.x + dx, c.y + dy};
    };
    CableVector seventeen;
    for (int32_t j = 0; j < 34; j += 2)
        seventeen.emplace_back(j, j + 1, 1);
    const CableVector twoCables{{1, 5, 2}, {6, 12, 0}};
    struct Gesture {
        const char* what;
        CableVector before;
        std::vector<Step> steps;
    } gestures[] = {
        {"free jack to free jack plugs on entering, unplugs on leaving",
         {},
         {{InputKind::LButtonDown, at(1), {}},
          {InputKind::MouseMove, at(5, 20, -20), {{1, 5, 0}}},
          {InputKind::MouseMove, at(5, 30, 30), {{1, 5, 0}}},
          {InputKind::MouseMove, kEmpty, {}},
          {InputKind::LButtonUp, kEmpty, {}}}},
        {"two outputs are joined all the same (the plug-in decides what sounds)",
         {},
         {{InputKind::LButtonDown, at(1), {}}, {InputKind::MouseMove, at(6), {{1, 6, 0}}},
          {InputKind::LButtonUp, at(6), {{1, 6, 0}}}}},
        {"a release over empty panel leaves no cable",
         {},
         {{InputKind::LButtonDown, at(7), {}}, {InputKind::MouseMove, kEmpty, {}}, {InputKind::LButtonUp, kEmpty, {}}}},
        {"a picked-up end released in its own square stays as it was",
         twoCables,
         {{InputKind::LButtonDown, at(5, 10, 10), twoCables},
          {InputKind::MouseMove, at(5, -20, 12), twoCables},
          {InputKind::LButtonUp, at(5, -20, 12), twoCables}}},
        {"a picked-up end moved to a free jack is re-plugged there at the end of the list",
         twoCables,
         {{InputKind::LButtonDown, at(5), twoCables},
          {InputKind::MouseMove, at(9), {{6, 12, 0}, {1, 9, 2}}},
          {InputKind::LButtonUp, at(9), {{6, 12, 0}, {1, 9, 2}}}}},
        {"over an occupied jack or the fixed jack nothing changes",
         twoCables,
         {{InputKind::LButtonDown, at(5), twoCables},
          {InputKind::MouseMove, at(12), twoCables},
          {InputKind::MouseMove, at(1), twoCables},
          {InputKind::MouseMove, at(6, 4, 4), twoCables},
          {InputKind::LButtonUp, at(6, 4, 4), twoCables}}},
        {"with 17 cables the free jack cannot be plugged onto a used one",
         seventeen,
         {{InputKind::LButtonDown, at(34), seventeen},
          {InputKind::MouseMove, at(0), seventeen},
          {InputKind::MouseMove, at(33), seventeen},
          {InputKind::LButtonUp, at(33), seventeen}}},
    };
    OpenPanel();
    for (const Gesture& g : gestures) {
        Unplug();
        Plug(g.before);
        ASSERT_EQ(Cables(), g.before) << g.what;
        for (size_t i = 0; i < g.steps.size(); ++i) {
            Mouse(g.steps[i].kind, g.steps[i].at.x, g.steps[i].at.y);
            EXPECT_EQ(Cables(), g.steps[i].after) << g.what << ", step " << i;
            TickAfter(16);
        }
        EXPECT_EQ(CaptureHolder(), nullptr) << g.what;
        EXPECT_EQ(Active().GetFixedJack(), -1) << g.what;
        EXPECT_EQ(editor->GetHeldFixedJack(), -1) << g.what;
    }
}

TEST_F(CableRig, HoverAndDragShowTheHandAndTheJackNames)
{
    using pelm::platform::InputKind;
    OpenPanel();
    Plug({{10, 12, 0}});
    const GuiPoint eg = JackCentre(10);
    Mouse(InputKind::MouseMove, eg.x + 32, eg.y);
    EXPECT_EQ(LastCursor(), static_cast<int32_t>(pelm::platform::CursorShape::Hand));
    EXPECT_EQ(editor->GetJackToolTip().lines[0], "EG1 OUT");
    EXPECT_EQ(editor->GetJackToolTip().lines[1], "VCA IN");
    EXPECT_EQ(editor->GetJackToolTip().left, eg.x - 17);
    EXPECT_EQ(editor->GetJackToolTip().top, eg.y - 17 - 80);
    // The names are shown in the editor's tool tip box at that place on the next tick.
    Tick();
    pelm::synth::ToolTipLayer& tip = *editor->GetToolTipLayer();
    ASSERT_TRUE(tip.IsVisible());
    EXPECT_STREQ(tip.GetLine(0), "EG1 OUT");
    EXPECT_STREQ(tip.GetLine(1), "VCA IN");
    EXPECT_EQ(tip.GetRect().left, eg.x - 17);
    EXPECT_EQ(tip.GetRect().top, eg.y - 17 - 80);
    // A new cable from a free jack: the fixed jack and "NONE" until it snaps.
    const GuiPoint mg = JackCentre(1);
    Mouse(InputKind::LButtonDown, mg.x, mg.y);
    Mouse(InputKind::MouseMove, kEmpty.x, kEmpty.y);
    EXPECT_EQ(editor->GetJackToolTip().lines[0], "MG TRI OUT");
    EXPECT_EQ(editor->GetJackToolTip().lines[1], "NONE");
    EXPECT_EQ(editor->GetJackToolTip().top, kEmpty.y - 80);
    const GuiPoint vco = JackCentre(5);
    Mouse(InputKind::MouseMove, vco.x + 10, vco.y + 10);
    EXPECT_EQ(editor->GetJackToolTip().lines[0], "VCO FREQ IN");
    EXPECT_EQ(editor->GetJackToolTip().lines[1], "MG TRI OUT");
    EXPECT_EQ(editor->GetJackToolTip().left, vco.x + 68);
    Mouse(InputKind::LButtonUp, vco.x, vco.y);
    // Jack 34 sits at x 1962: a 20-character box (372 wide) ends at the picture's right edge.
    const GuiPoint esp = JackCentre(34);
    Mouse(InputKind::MouseMove, esp.x, esp.y);
    EXPECT_EQ(editor->GetJackToolTip().lines[0], "ESP TRIG OUT");
    Mouse(InputKind::LButtonDown, esp.x, esp.y);
    Mouse(InputKind::MouseMove, JackCentre(20).x, JackCentre(20).y);  // "ESP FV CONV CV OUT"
    EXPECT_EQ(editor->GetJackToolTip().width, 18 * 18 + 12);
    EXPECT_EQ(editor->GetJackToolTip().left + editor->GetJackToolTip().width, 2048);
    Mouse(InputKind::LButtonUp, JackCentre(20).x, JackCentre(20).y);
}

TEST_F(CableRig, FourShiftPressesBringTheStyleBackAndEachRestartsTheSwing)
{
    using pelm::platform::InputKind;
    OpenPanel();
    const GuiPoint from = JackCentre(1);
    const GuiPoint to{from.x + 300, from.y + 200};
    Mouse(InputKind::LButtonDown, from.x, from.y);
    Mouse(InputKind::MouseMove, to.x, to.y);
    const int32_t start = Active().GetStyle();
    const CablePoint midpoint{static_cast<float>((to.x + from.x) / 2), static_cast<float>((to.y + from.y) / 2)};
    const CablePoint rest = pelm::synth::halvo::RestingControlPoint(
        CablePoint{float(from.x), float(from.y)}, CablePoint{float(to.x), float(to.y)});
    for (int press = 1; press <= 4; ++press) {
        for (int i = 0; i < 60; ++i)  // the swing settles at rest
            TickAfter(32);
        EXPECT_NEAR(Active().GetControlPoint().y, rest.y, 0.01);
        Mouse(InputKind::MouseMove, to.x, to.y, kGuiShiftKey);
        TickAfter(32);
        EXPECT_EQ(Active().GetStyle(), (start + press) % 4);
        // Restarted from the straight midpoint: the first step closes 30 % toward rest.
        EXPECT_NEAR(Active().GetControlPoint().x, midpoint.x + (rest.x - midpoint.x) * 0.3f, 0.01);
        EXPECT_NEAR(Active().GetControlPoint().y, midpoint.y + (rest.y - midpoint.y) * 0.3f, 0.01);
        Mouse(InputKind::MouseMove, to.x, to.y);  // Shift let go
        TickAfter(32);
    }
    EXPECT_EQ(Active().GetStyle(), start);
    // The style goes with a cable plugged by this drag.
    Mouse(InputKind::MouseMove, to.x, to.y, kGuiShiftKey);
    TickAfter(32);
    const GuiPoint target = JackCentre(5);
    Mouse(InputKind::MouseMove, target.x, target.y, kGuiShiftKey);
    Mouse(InputKind::LButtonUp, target.x, target.y);
    EXPECT_EQ(Cables(), (CableVector{{1, 5, (start + 1) % 4}}));
}

TEST_F(CableRig, RightOrMiddlePressOrLostCaptureEndsADragLikeARelease)
{
    using pelm::platform::InputKind;
    struct Case {
        const char* what;
        InputKind end;
        bool overJack;
    } cases[] = {
        {"left release", InputKind::LButtonUp, true},  {"right press", InputKind::RButtonDown, true},
        {"middle press", InputKind::MButtonDown, true}, {"capture lost", InputKind::CaptureLost, true},
        {"capture lost off the jacks", InputKind::CaptureLost, false},
    };
    OpenPanel();
    for (const Case& c : cases) {
        Unplug();
        const GuiPoint from = JackCentre(1), to = c.overJack ? JackCentre(5) : kEmpty;
        Mouse(InputKind::LButtonDown, from.x, from.y);
        Mouse(InputKind::MouseMove, to.x, to.y);
        TickAfter(32);
        Mouse(c.end, to.x, to.y);
        const CableVector expected = c.overJack ? CableVector{{1, 5, Active().GetStyle()}} : CableVector{};
        EXPECT_EQ(Cables(), expected) << c.what;
        EXPECT_EQ(CaptureHolder(), nullptr) << c.what;
        EXPECT_EQ(editor->GetHeldFixedJack(), -1) << c.what;
        EXPECT_EQ(editor->GetHeldMovingJack(), -1) << c.what;
        // The drag is over: later moves change nothing, and the next tick erases the drawn cable.
        Mouse(InputKind::MouseMove, JackCentre(9).x, JackCentre(9).y);
        EXPECT_EQ(Cables(), expected) << c.what;
        TickAfter(32);
        EXPECT_TRUE(guitest::InkBox(*Active().GetContext()->GetBitmap()).Empty()) << c.what;
        EXPECT_FALSE(Static().IsDirty()) << c.what;
    }
}

// ---- drawing ----

TEST_F(CableRig, AProgramWithCablesIsDrawnOnTheNextTick)
{
    UseFixtureCableImages();
    OpenPanel();
    const CableVector patch{{1, 5, 0}, {19, 30, 3}, {29, 0, 1}, {22, 24, 2}, {8, 34, 0}};
    Plug(patch);
    const std::vector<uint8_t> chunk = host->GetChunk(true);
    Unplug();
    TickAfter(16);
    EXPECT_TRUE(guitest::InkBox(StaticPicture()).Empty());
    ASSERT_NE(host->SetChunk(chunk, true), 0);
    ASSERT_EQ(Cables(), patch);
    TickAfter(16);
    const CableCurveWeights weights;
    for (const auto& [a, b, style] : patch) {
        const GuiPoint pa = JackCentre(a), pb = JackCentre(b);
        // The plug's corner on the side away from the cable.
        for (const GuiPoint& p : {pa, pb}) {
            const GuiPoint other = p.x == pa.x && p.y == pa.y ? pb : pa;
            const int32_t side = other.x >= p.x ? -20 : 20;
            EXPECT_EQ(guitest::PixelAt(StaticPicture(), p.x + side, p.y - 20), kPlugColour) << a << "-" << b;
        }
        const GuiPoint mid = RestingMiddle(pa, pb);
        EXPECT_EQ(guitest::PixelAt(StaticPicture(), mid.x, mid.y), kBeadColour) << a << "-" << b;
    }
    // Far from every cable and plug the layer stays transparent.
    EXPECT_EQ(guitest::PixelAt(StaticPicture(), 200, 200), 0u);
    // The composed picture shows the cables over the panel.
    EXPECT_EQ(guitest::PixelAt(Picture(), 1240 - 20, 362 - 20), kPlugColour);
}

// A redraw clears only what the one before drew: after a patch of other,
// longer cables, the first patch is drawn again bit for bit as on a fresh
// layer, with no pixel left of the cables that went or moved (the real
// skin's beads and plugs, soft edges included).
TEST_F(CableRig, ARedrawLeavesNoPixelOfThePreviousCables)
{
    auto bytes = [](GuiBitmap& bitmap) {
        const uint8_t* bits = bitmap.Lock();
        std::vector<uint8_t> copy(bits, bits + static_cast<size_t>(bitmap.GetStride()) * bitmap.m_iHeight);
        bitmap.Unlock();
        return copy;
    };
    auto firstDifference = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        const auto at = std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin();
        return std::to_string(at / 4 % 2048) + "," + std::to_string(at / 4 / 2048);
    };
    OpenPanel();
    const CableVector patch{{1, 5, 0}, {19, 30, 3}, {22, 24, 2}};
    Plug(patch);
    TickAfter(16);
    const std::vector<uint8_t> fresh = bytes(StaticPicture());
    ASSERT_FALSE(guitest::InkBox(StaticPicture()).Empty());
    // Both ends of the first two cables elsewhere, long cables across the panel, plugs on other jacks.
    const CableVector others{{1, 25, 1}, {19, 0, 2}, {29, 17, 3}, {6, 14, 0}, {8, 33, 2}, {10, 12, 0}, {2, 34, 1}};
    for (int round = 0; round < 2; ++round) {
        Unplug();
        Plug(others);
        TickAfter(16);
        ASSERT_NE(bytes(StaticPicture()), fresh);
        Unplug();
        Plug(patch);
        TickAfter(16);
        const std::vector<uint8_t> again = bytes(StaticPicture());
        EXPECT_EQ(again == fresh, true) << "round " << round << ", first stale pixel at "
                                        << firstDifference(again, fresh);
    }
    // No cable at all: the layer is empty again.
    Unplug();
    TickAfter(16);
    EXPECT_TRUE(guitest::InkBox(StaticPicture()).Empty());
}

TEST_F(CableRig, TheDraggedCableIsDrawnAndAPickedUpCableLeavesTheStaticLayer)
{
    using pelm::platform::InputKind;
    UseFixtureCableImages();
    OpenPanel();
    Plug({{1, 5, 0}});
    TickAfter(16);
    const GuiPoint a = JackCentre(1), b = JackCentre(5);
    const GuiPoint resting = RestingMiddle(a, b);
    EXPECT_EQ(guitest::PixelAt(StaticPicture(), resting.x, resting.y), kBeadColour);
    // Picking the end at jack 5 up: the static layer drops the cable, the active layer draws it.
    Mouse(InputKind::LButtonDown, b.x, b.y);
    const GuiPoint to{b.x + 200, b.y + 300};
    Mouse(InputKind::MouseMove, to.x, to.y);
    for (int i = 0; i < 60; ++i)
        TickAfter(32);
    EXPECT_EQ(guitest::PixelAt(StaticPicture(), resting.x, resting.y), 0u);
    EXPECT_EQ(guitest::PixelAt(StaticPicture(), a.x - 20, a.y - 20), kPlugColour);  // the held end's plug stays
    GuiBitmap& active = *Active().GetContext()->GetBitmap();
    EXPECT_EQ(guitest::PixelAt(active, to.x - 20, to.y - 20), kPlugColour);
    // Settled: the swing ends at weight 1, the cable at rest.
    const GuiPoint mid = RestingMiddle(a, to);
    EXPECT_EQ(guitest::PixelAt(active, mid.x, mid.y), kBeadColour);
    EXPECT_EQ(guitest::PixelAt(Picture(), mid.x, mid.y), kBeadColour);
    Mouse(InputKind::LButtonUp, to.x, to.y);
    TickAfter(32);
    EXPECT_TRUE(guitest::InkBox(active).Empty());
    EXPECT_TRUE(Cables().empty());
}

TEST_F(CableRig, ScreenshotsOfAPatchAndADragAtTwoViewScales)
{
    using pelm::platform::InputKind;
    OpenPanel();
    // Short, long and crossing cables, and two outputs joined (stored and drawn, silent).
    Plug({{10, 12, 0}, {1, 25, 1}, {19, 0, 2}, {29, 17, 3}, {6, 14, 0}, {31, 24, 1}, {8, 33, 2}});
    TickAfter(16);
    guitest::SaveScreenshot(Picture(), "cables.png");
    const GuiPoint from = JackCentre(23);
    Mouse(InputKind::LButtonDown, from.x, from.y);
    Mouse(InputKind::MouseMove, 1500, 760);
    for (int i = 0; i < 5; ++i)  // mid-swing
        TickAfter(32);
    guitest::SaveScreenshot(Picture(), "cable_drag.png");
    SaveViewShots("cable_drag_view_");
    // The drag still ends cleanly after the rescale.
    Mouse(InputKind::LButtonUp, 1500, 760);
    EXPECT_EQ(CaptureHolder(), nullptr);
}

// The window reads a cable layer only where the layer reports ink: every
// pixel of either layer other than 0 must lie there, through new patches
// over old ones, a drag (mid-swing, settled, moved, released) and a view
// size change; and the composed picture stays the rule's over every layer.
TEST_F(CableRig, EveryInkedPixelOfTheCableLayersLiesWhereTheyReportInk)
{
    using pelm::platform::InputKind;
    auto untracked = [](const GuiWindowLayer& layer) {
        GuiBitmap& bitmap = *layer.GetContext()->GetBitmap();
        const uint8_t* bits = bitmap.Lock();
        int32_t count = 0;
        for (int32_t y = 0; y < bitmap.m_iHeight; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(bits + static_cast<size_t>(y) * bitmap.GetStride());
            int32_t x = 0, left = 0, right = 0;
            while (x < bitmap.m_iWidth) {
                if (!layer.FindInkedColumns(y, y + 1, x, bitmap.m_iWidth, &left, &right))
                    left = right = bitmap.m_iWidth;
                for (; x < left; ++x)
                    count += row[x] != 0u;
                x = right;
            }
        }
        bitmap.Unlock();
        return count;
    };
    auto expectTracked = [&](const char* when) {
        EXPECT_EQ(untracked(Static()), 0) << "static layer, " << when;
        EXPECT_EQ(untracked(Active()), 0) << "active layer, " << when;
    };
    // The picture by the rule: every visible layer composed over a cleared base.
    auto expectRulesPicture = [&](const char* when) {
        editor->RedrawAll(true);
        GuiBitmap& base = Picture();
        std::vector<uint32_t> expected(static_cast<size_t>(base.m_iWidth) * base.m_iHeight, 0u);
        for (int32_t i = 0; i < editor->GetLayerCount(); ++i) {
            const GuiWindowLayer* layer = editor->GetLayer(i);
            if (!layer->IsVisible() || !layer->GetContext())
                continue;
            GuiBitmap& source = *layer->GetContext()->GetBitmap();
            const GuiRect& r = layer->GetRect();
            const int32_t x0 = std::max(r.left, 0), x1 = std::min(r.left + source.m_iWidth, base.m_iWidth);
            for (int32_t y = std::max(r.top, 0); y < std::min(r.top + source.m_iHeight, base.m_iHeight); ++y)
                for (int32_t x = x0; x < x1; ++x) {
                    const uint32_t pixel = guitest::PixelAt(source, x - r.left, y - r.top);
                    GuiCompositeRow(&expected[static_cast<size_t>(y) * base.m_iWidth + x], &pixel, 1);
                }
        }
        int32_t wrong = 0;
        for (int32_t y = 0; y < base.m_iHeight; ++y)
            for (int32_t x = 0; x < base.m_iWidth; ++x)
                wrong += guitest::PixelAt(base, x, y) != expected[static_cast<size_t>(y) * base.m_iWidth + x];
        EXPECT_EQ(wrong, 0) << when;
    };
    OpenPanel();
    expectTracked("fresh");
    Plug({{1, 5, 0}, {19, 30, 3}, {22, 24, 2}});
    TickAfter(16);
    expectTracked("a patch");
    Unplug();
    Plug({{1, 25, 1}, {19, 0, 2}, {29, 17, 3}, {6, 14, 0}, {8, 33, 2}});
    TickAfter(16);
    expectTracked("another patch over the first");
    expectRulesPicture("another patch over the first");
    const GuiPoint from = JackCentre(25);
    Mouse(InputKind::LButtonDown, from.x, from.y);
    Mouse(InputKind::MouseMove, 1500, 760);
    for (int i = 0; i < 5; ++i)
        TickAfter(32);
    expectTracked("mid-swing");
    expectRulesPicture("mid-swing");
    for (int i = 0; i < 40; ++i)
        TickAfter(32);
    Mouse(InputKind::MouseMove, 300, 1200);
    for (int i = 0; i < 3; ++i)
        TickAfter(32);
    expectTracked("moved on");
    Mouse(InputKind::LButtonUp, 300, 1200);
    TickAfter(32);
    expectTracked("released");
    expectRulesPicture("released");
    editor->SetViewSize(5);
    Tick();
    Plug({{10, 12, 0}});
    TickAfter(16);
    expectTracked("another view size");
    Static().Hide(true);
    expectRulesPicture("static layer hidden");
    Static().Show(true);
    expectRulesPicture("static layer shown again");
}

// ---- audio thread ----

TEST_F(CableRig, CableEditsFromTheAudioThreadWhileTheUserDragsKeepTheListSound)
{
    using pelm::platform::InputKind;
    OpenPanel();
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<float> left, right;
        uint8_t n = 0;
        while (!stop.load()) {
            const uint8_t a = n % 35, b = (n * 7 + 3) % 35;
            ++n;
            // NRPN 4/a, data entry b: connect a to b; NRPN 5: disconnect both.
            const uint8_t msb = (n % 3 == 0) ? 5 : 4;
            host->SendMidi({{{0xB0, 99, msb}, 0}, {{0xB0, 98, a}, 0}, {{0xB0, 6, b}, 0}});
            host->ProcessReplacing(64, left, right);
            std::this_thread::sleep_for(std::chrono::microseconds(500));  // a block's time, roughly
        }
    });
    const int32_t jacks[] = {1, 5, 9, 12, 19, 24, 30};
    // As long as HALVO_STRESS_SECONDS asks (2 s unset), at least ten drags.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(StressSeconds());
    for (int round = 0; round < 10 || std::chrono::steady_clock::now() < until; ++round) {
        const GuiPoint from = JackCentre(jacks[round % 7]), to = JackCentre(jacks[(round * 3 + 1) % 7]);
        Mouse(InputKind::LButtonDown, from.x, from.y);
        Mouse(InputKind::MouseMove, to.x, to.y);
        TickAfter(16);
        Mouse(InputKind::MouseMove, kEmpty.x, kEmpty.y, round % 2 ? kGuiShiftKey : 0);
        TickAfter(16);
        Mouse(InputKind::MouseMove, to.x + 4, to.y + 4);
        Mouse(round % 4 == 3 ? InputKind::RButtonDown : InputKind::LButtonUp, to.x, to.y);
        TickAfter(16);
    }
    stop.store(true);
    audio.join();
    // Every cable joins two different panel jacks, and no jack carries two.
    std::vector<int32_t> uses(35, 0);
    for (const auto& [a, b, style] : Cables()) {
        ASSERT_TRUE(a >= 0 && a < 35 && b >= 0 && b < 35 && a != b);
        EXPECT_LE(++uses[static_cast<size_t>(a)] + ++uses[static_cast<size_t>(b)], 2);
    }
    EXPECT_EQ(CaptureHolder(), nullptr);
}

}  // namespace
}  // namespace halvo::test
