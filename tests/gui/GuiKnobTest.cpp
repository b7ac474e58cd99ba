// Knobs, the amount knob and the select knob driven by synthetic mouse
// gestures in each knob mode. Expected values come from the knob rules
// written out here in single precision (where a point lies on the arc, the
// value of a fraction, the frame of a value), independently of the controls.
#include <gtest/gtest.h>

#include <cmath>

#include "ControlTestFixture.h"
#include "gui/EditorScaleTable.h"
#include "gui/GuiKnob.h"

using pelm::platform::InputKind;
using guitest::ControlTest;
using guitest::EventLog;
using guitest::Strip;
using guitest::Value;

namespace {

constexpr float kTwoPi = 6.2831855f;

// Where a point at (dx, dy) from the centre (y down) lies along an arc with a
// negative sweep, in float, step by step as the knob rule is written.
float ArcFraction(int32_t dx, int32_t dy, float start, float sweep)
{
    const float deadZone = (kTwoPi - std::fabs(sweep)) * 0.5f;
    float a = std::atan2(static_cast<float>(-dy), static_cast<float>(dx));
    if (a < 0.0f)
        a += kTwoPi;
    float along = a - start - sweep;
    float w = along < 0.0f ? along + kTwoPi : (along > kTwoPi ? along - kTwoPi : along);
    if (w > deadZone - sweep)
        return 1.0f;
    if (w > -sweep)
        return 0.0f;
    if (along > deadZone - sweep)
        along -= kTwoPi;
    else if (along < -deadZone)
        along += kTwoPi;
    return along * (1.0f / sweep) + 1.0f;
}

float KnobFraction(int32_t dx, int32_t dy)
{
    return ArcFraction(dx, dy, 4.2935100f, -5.4454274f);
}

int32_t KnobValue(int32_t range, float fraction)
{
    return static_cast<int32_t>(static_cast<float>(range) * fraction);
}

// The frame rule: trunc(value / maximum x frames - 1 / (frames - 1)), 0 when negative or undefined.
int32_t ExpectedFrame(int32_t value, int32_t maximum, int32_t frames)
{
    const float f = static_cast<float>(value) / static_cast<float>(maximum) * static_cast<float>(frames) -
                    1.0f / static_cast<float>(frames - 1);
    return f >= 0.0f && std::isfinite(f) ? static_cast<int32_t>(f) : 0;
}

// Turning from one point to another around the centre: the value change of
// the relative mode for a range, as written (300 degrees per range).
int32_t TurnDelta(GuiPoint u, GuiPoint p, int32_t range)
{
    float alpha = std::atan2(static_cast<float>(u.x), static_cast<float>(-u.y));
    float beta = std::atan2(static_cast<float>(p.x), static_cast<float>(-p.y));
    const int32_t cross = u.x * p.y - u.y * p.x;
    if (cross > 0 && alpha > beta)
        beta += kTwoPi;
    if (cross < 0 && beta > alpha)
        beta -= kTwoPi;
    return static_cast<int32_t>(static_cast<float>(range) * (beta / 5.2359881f - alpha / 5.2359881f));
}

// A 40 x 40 knob at (20, 20): its centre is the client point (40, 40).
constexpr int32_t kCx = 40, kCy = 40;

class KnobTest : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        previousMode = GuiGetKnobMode();
    }
    void TearDown() override
    {
        GuiSetKnobMode(previousMode);
        ControlTest::TearDown();
    }
    // A 0..maximum knob of `frames` frames, coarse step 10, shown at (20, 20).
    void MakeKnob(GuiKnob& knob, int32_t maximum = 1000, int32_t frames = 128)
    {
        GuiKnobParam param;
        param.x = 20;
        param.y = 20;
        param.strip = Strip(strip, 40, 40, frames);
        param.frames = frames;
        param.reserved = 7;
        param.maximum = maximum;
        param.coarseStep = 10;
        ASSERT_TRUE(knob.Create(&param, GuiTag('k', 'n', 'o', 'b'), 0));
        EXPECT_EQ(knob.GetRect(), (GuiRect{20, 20, 60, 60}));  // the height from the strip: 40 x frames / frames
        Place(knob);
    }
    // Press at a client point, the listener's log cleared first.
    void Press(int32_t x, int32_t y, uint32_t flags = 0)
    {
        listener.log.clear();
        Mouse(InputKind::LButtonDown, x, y, flags);
    }

    GuiBitmap strip;
    int32_t previousMode = 2;
};

}  // namespace

TEST_F(KnobTest, CircularPressJumpsToTheArcPlaceAndTheGapGivesTheNearerEnd)
{
    GuiKnob knob;
    MakeKnob(knob);
    GuiSetKnobMode(0);
    struct Row {
        const char* where;
        int32_t dx, dy;
    };
    const Row rows[] = {
        {"straight above", 0, -15}, {"straight right", 15, 0}, {"straight left", -15, 0},
        {"upper right", 11, -9},    {"middle of the gap", 0, 15}, {"gap, start side", -2, 15},
        {"gap, end side", 2, 15},   {"just inside the end", 7, 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        Press(kCx + row.dx, kCy + row.dy);
        Mouse(InputKind::LButtonUp, kCx + row.dx, kCy + row.dy);
        const int32_t expected = KnobValue(1000, KnobFraction(row.dx, row.dy));
        EXPECT_EQ(listener.log, (EventLog{"begin", Value(expected), "end"}));
        EXPECT_EQ(knob.GetValue(), 0);  // the knob waits for its owner
    }
    // The float rounding the press relies on, as the control computes it.
    EXPECT_EQ(KnobValue(1000, knob.AngleToFraction(20, 5)), 499);
    EXPECT_EQ(KnobValue(1000, knob.AngleToFraction(35, 20)), 788);
    EXPECT_EQ(KnobValue(1000, knob.AngleToFraction(5, 20)), 211);
    EXPECT_EQ(knob.AngleToFraction(20, 35), 0.0f);
}

TEST_F(KnobTest, CircularDragPastTheEndHoldsTheMaximumUntilThePointerComesBack)
{
    GuiKnob knob;
    MakeKnob(knob);
    GuiSetKnobMode(0);
    Press(kCx + 15, kCy);
    struct Step {
        int32_t dx, dy;
        bool reports;  // the value the arc place gives, or nothing
        int32_t value = -1;  // a fixed report (the pinned end)
    };
    const Step steps[] = {
        {13, 9, true},             // on along the arc, clockwise
        {2, 15, true, 1000},       // into the gap's end half: the maximum
        {-2, 15, false},           // the start half of the gap: still pinned at the end
        {-15, 0, false},           // round to the left: more than half the arc away
        {0, -15, false},           // straight above is still a hair more than half
        {5, -14, true},            // within half the arc again: the value follows
    };
    EventLog expected{"begin", Value(KnobValue(1000, KnobFraction(15, 0)))};
    for (const Step& step : steps) {
        Mouse(InputKind::MouseMove, kCx + step.dx, kCy + step.dy);
        if (step.reports)
            expected.push_back(Value(step.value >= 0 ? step.value : KnobValue(1000, KnobFraction(step.dx, step.dy))));
    }
    Mouse(InputKind::LButtonUp, kCx + 5, kCy - 14);
    expected.push_back("end");
    EXPECT_EQ(listener.log, expected);
    EXPECT_EQ(GuiGetMouse()->GetCaptureHolder(), nullptr);
}

TEST_F(KnobTest, FrameFollowsTheFrameRule)
{
    struct Row {
        int32_t frames, maximum, value;
    };
    // 128 frames as the synthesizer panel, 99 as the effect editor, one
    // frame, and a knob whose maximum is 0.
    const Row rows[] = {{128, 1000, 0}, {128, 1000, 1000}, {128, 1000, 500}, {128, 1900, 13},
                        {99, 1000, 0},  {99, 1000, 1000},  {99, 1000, 505}, {1, 1000, 600},
                        {128, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.frames << " frames, " << row.value << " of " << row.maximum);
        GuiKnob knob;
        MakeKnob(knob, row.maximum, row.frames);
        knob.SetValue(row.value, true);
        knob.Update(false, true);
        EXPECT_EQ(FrameAt(40, 40), ExpectedFrame(row.value, row.maximum, row.frames));
        layer->RemoveControl(&knob);
    }
    EXPECT_EQ(ExpectedFrame(1000, 1000, 128), 127);  // the last frame at the maximum
}

TEST_F(KnobTest, RelativeTurnsAddToTheStartValueAndAccumulatePastTheEnd)
{
    GuiKnob knob;
    MakeKnob(knob);
    GuiSetKnobMode(1);
    const GuiPoint above{0, -15}, right{15, 0}, below{0, 15};
    const int32_t quarter = TurnDelta(above, right, 1000);

    knob.SetValue(300, true);
    Press(kCx + above.x, kCy + above.y);
    EXPECT_EQ(listener.log, (EventLog{"begin"}));  // nothing reported at the press
    Mouse(InputKind::MouseMove, kCx + right.x, kCy + right.y);
    EXPECT_EQ(listener.log, (EventLog{"begin", Value(300 + quarter)}));
    Mouse(InputKind::LButtonUp, kCx + right.x, kCy + right.y);

    // From 900, two quarter turns clockwise and back: the value stays at the
    // maximum until the turn back has undone what went past it.
    knob.SetValue(900, true);
    Press(kCx + above.x, kCy + above.y);
    const GuiPoint path[] = {right, below, right, above};
    for (GuiPoint p : path)
        Mouse(InputKind::MouseMove, kCx + p.x, kCy + p.y);
    Mouse(InputKind::LButtonUp, kCx, kCy - 15);
    const int32_t back = TurnDelta(below, right, 1000);
    const int32_t past = 900 + quarter + TurnDelta(right, below, 1000);
    EXPECT_GT(past + back, 1000);  // still past the end after one quarter back
    EXPECT_EQ(listener.log, (EventLog{"begin", Value(1000), Value(1000), Value(1000),
                                      Value(past + back + TurnDelta(right, above, 1000)), "end"}));

    // A tiny turn changes nothing and keeps its reference: turns add up.
    knob.SetValue(500, true);
    Press(kCx, kCy - 15);
    Mouse(InputKind::MouseMove, kCx, kCy - 15);  // no turn at all
    Mouse(InputKind::LButtonUp, kCx, kCy - 15);
    EXPECT_EQ(listener.log, (EventLog{"begin", "end"}));
}

TEST_F(KnobTest, LinearGesturesSnapToTheStepGrid)
{
    GuiKnob knob;
    MakeKnob(knob);
    GuiSetKnobMode(2);
    struct Move {
        int32_t dx, dy;
        uint32_t flags;
    };
    struct Gesture {
        const char* name;
        int32_t start;
        std::vector<Move> moves;
        std::vector<int32_t> reports;  // after the press's report of the start value
    };
    const Gesture gestures[] = {
        {"three pixels up", 500, {{0, -3, 0}}, {530}},
        {"off the grid, one pixel down", 13, {{0, 1, 0}}, {10}},
        {"off the grid, one pixel up", 13, {{0, -1, 0}}, {20}},
        {"off the grid, sideways", 13, {{4, 0, 0}}, {10}},
        {"Shift: one per pixel, no snapping", 13, {{0, -1, kGuiShiftKey}, {0, -3, kGuiShiftKey}}, {14, 17}},
        // 1040, 1070, 1020: all the maximum; 980 only once the pointer came back as far.
        {"past the maximum and back", 990, {{0, -5, 0}, {0, -3, 0}, {0, 5, 0}, {0, 4, 0}}, {1000, 980}},
        {"below the minimum", 20, {{0, 5, 0}, {0, 6, 0}}, {0}},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        knob.SetValue(g.start, true);
        Press(kCx, kCy);
        int32_t y = kCy;
        for (const Move& m : g.moves) {
            y += m.dy;
            Mouse(InputKind::MouseMove, kCx + m.dx, y, m.flags);
        }
        Mouse(InputKind::LButtonUp, kCx, y);
        EventLog expected{"begin", Value(g.start)};
        for (int32_t v : g.reports)
            expected.push_back(Value(v));
        expected.push_back("end");
        EXPECT_EQ(listener.log, expected);
    }
}

TEST_F(KnobTest, AltSwapsCircularAndLinearAndCtrlStartsAtTheDefault)
{
    GuiKnob knob;
    MakeKnob(knob);
    knob.SetValue(400, true);
    const int32_t atRight = KnobValue(1000, KnobFraction(15, 0));
    struct Row {
        int32_t hostMode;
        uint32_t flags;
        int32_t mode;  // the gesture's mode
        EventLog pressReports;
    };
    const Row rows[] = {
        {2, kGuiAltKey, 0, {"begin", Value(atRight)}},
        {0, kGuiAltKey, 2, {"begin", Value(400)}},
        {1, kGuiAltKey, 2, {"begin", Value(400)}},
        {1, 0, 1, {"begin"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hostMode);
        GuiSetKnobMode(row.hostMode);
        Press(kCx + 15, kCy, row.flags);
        EXPECT_EQ(knob.GetGestureMode(), row.mode);
        GuiSetKnobMode(row.hostMode == 2 ? 0 : 2);  // a mode change mid-gesture changes nothing
        Mouse(InputKind::MouseMove, kCx + 15, kCy - 1);
        EXPECT_EQ(knob.GetGestureMode(), row.mode);
        Mouse(InputKind::LButtonUp, kCx + 15, kCy - 1);
        listener.log.resize(row.pressReports.size());
        EXPECT_EQ(listener.log, row.pressReports);
    }

    // Ctrl with a listener that supplies a default: the gesture starts from
    // the default, clamped to the range.
    GuiSetKnobMode(2);
    listener.suppliesDefault = true;
    for (int32_t fallback : {250, 4000}) {
        SCOPED_TRACE(fallback);
        listener.defaultValue = fallback;
        Press(kCx, kCy, kGuiControlKey);
        Mouse(InputKind::MouseMove, kCx, kCy - 1);
        Mouse(InputKind::LButtonUp, kCx, kCy - 1);
        const int32_t start = std::min(fallback, 1000);
        EXPECT_EQ(knob.GetValue(), start);
        EventLog expected{"begin", Value(start)};
        if (start < 1000)
            expected.push_back(Value(start + 10));
        expected.push_back("end");
        EXPECT_EQ(listener.log, expected);
    }
    listener.suppliesDefault = false;

    // A listener that consumes the release keeps the capture: the drag goes on.
    knob.SetValue(500, true);
    listener.consumesRelease = true;
    Press(kCx, kCy);
    Mouse(InputKind::LButtonUp, kCx, kCy);
    Mouse(InputKind::MouseMove, kCx, kCy - 1);
    listener.consumesRelease = false;
    Mouse(InputKind::LButtonUp, kCx, kCy - 1);
    EXPECT_EQ(listener.log, (EventLog{"begin", Value(500), Value(510), "end"}));
}

TEST_F(KnobTest, SelectKnobPositionsInCircularAndLinearModes)
{
    GuiSelectKnob knob;
    GuiSelectKnobParam param;
    param.x = 20;
    param.y = 20;
    param.strip = Strip(strip, 40, 40, 4);
    param.positions = 4;
    param.reserved = 7;
    ASSERT_TRUE(knob.Create(&param, GuiTag('s', 'e', 'l', 'k'), 0));
    EXPECT_EQ(knob.GetMax(), 3);
    Place(knob);
    auto position = [](int32_t dx, int32_t dy) {
        const float f = ArcFraction(dx, dy, 135.0f / 180.0f * 3.1415927f, -90.0f / 180.0f * 3.1415927f);
        const float p = f * 4.0f - 1.0f / 8.0f;
        return p < 0.0f ? 0 : std::min(static_cast<int32_t>(p), 3);
    };

    GuiSetKnobMode(0);
    struct Row {
        const char* where;
        int32_t dx, dy;
        int32_t position;  // what the arc gives there
    };
    const Row rows[] = {
        {"upper-left end", -11, -11, 0}, {"straight up", 0, -15, 1},  {"upper-right end", 11, -11, 3},
        {"left", -15, 0, 0},             {"lower left", -6, 14, 0},   {"lower right", 6, 14, 3},
        {"right", 15, 0, 3},             {"between 1 and 2", 4, -15, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        ASSERT_EQ(position(row.dx, row.dy), row.position);
        Press(kCx + row.dx, kCy + row.dy);
        Mouse(InputKind::LButtonUp, kCx + row.dx, kCy + row.dy);
        EXPECT_EQ(listener.log, (EventLog{"begin", Value(row.position), "end"}));
    }

    // Linear: 16 pixels per position, starting from the middle of position
    // 1's band (24): 7 pixels up keep it, the 8th reaches position 2. The
    // report repeats until the owner sets the value.
    GuiSetKnobMode(2);
    knob.SetValue(1, true);
    Press(kCx, kCy);
    EXPECT_EQ(listener.log, (EventLog{"begin"}));
    Mouse(InputKind::MouseMove, kCx, kCy - 7);
    EXPECT_EQ(listener.log, (EventLog{"begin"}));
    Mouse(InputKind::MouseMove, kCx, kCy - 8);
    Mouse(InputKind::MouseMove, kCx + 3, kCy - 8);
    knob.SetValue(2, true);
    Mouse(InputKind::MouseMove, kCx + 5, kCy - 8);
    Mouse(InputKind::LButtonUp, kCx + 5, kCy - 8);
    EXPECT_EQ(listener.log, (EventLog{"begin", Value(2), Value(2), "end"}));
    knob.Update(false, true);
    EXPECT_EQ(FrameAt(40, 40), 2);  // the frame is the value
}

TEST_F(KnobTest, SelectKnobRelativeModeTurnsAFraction)
{
    GuiSelectKnob knob;
    GuiSelectKnobParam param;
    param.x = 20;
    param.y = 20;
    param.strip = Strip(strip, 40, 40, 4);
    param.positions = 4;
    ASSERT_TRUE(knob.Create(&param, GuiTag('s', 'e', 'l', 'k'), 0));
    Place(knob);
    GuiSetKnobMode(1);
    // From position 1 (fraction 1/3) a quarter turn clockwise adds 0.785
    // (the -90 degree arc turns at half speed): position trunc(1.118 x 4 - 0.125) = 4, kept at 3.
    knob.SetValue(1, true);
    Press(kCx, kCy - 15);
    Mouse(InputKind::MouseMove, kCx + 15, kCy);
    Mouse(InputKind::LButtonUp, kCx + 15, kCy);
    EXPECT_EQ(listener.log, (EventLog{"begin", Value(3), "end"}));
    // A small turn that stays within position 1 reports nothing.
    Press(kCx, kCy - 15);
    Mouse(InputKind::MouseMove, kCx + 1, kCy - 15);
    Mouse(InputKind::LButtonUp, kCx + 1, kCy - 15);
    EXPECT_EQ(listener.log, (EventLog{"begin", "end"}));
}

TEST_F(KnobTest, AmountKnobRingShowsRangeAndAmountArcs)
{
    // A strip of transparent frames with one opaque dot in the middle, so the ring shows.
    GuiBitmap dots;
    ASSERT_TRUE(dots.Create(56, 48 * 8));
    for (int32_t k = 0; k < 8; ++k)
        guitest::SetPixel(dots, 28, 48 * k + 24, guitest::FrameColour(k));
    GuiAmountKnobParam param;
    param.x = 40;
    param.y = 20;
    param.strip = &dots;
    param.frames = 8;
    param.maximum = 1000;
    param.coarseStep = 10;
    param.marginX = 2;
    param.marginY = 2;
    GuiAmountKnob knob;
    GuiAmountKnobParam noStrip = param;
    noStrip.strip = nullptr;
    EXPECT_FALSE(knob.Create(&noStrip, GuiTag('a', 'm', 't', 'k'), 0));
    ASSERT_TRUE(knob.Create(&param, GuiTag('a', 'm', 't', 'k'), 0));
    EXPECT_EQ(knob.GetRect(), (GuiRect{40, 20, 100, 72}));  // 56 x 48 and twice the margins
    Place(knob);
    const uint32_t ring = 0xFF2965D4u, range = 0xFFA8B5ECu;
    // The pixel on the ring's circle at a value's angle.
    auto ringPixel = [&](int32_t value) {
        const float a = (240.0f - static_cast<float>(value) * 300.0f / 1000.0f) * 0.017453292f;
        const auto x = static_cast<int32_t>(std::lround(40 + 30 + 24 * std::cos(a)));
        const auto y = static_cast<int32_t>(std::lround(20 + 26 - 24 * std::sin(a)));
        return guitest::PixelAt(*layer->GetContext()->GetBitmap(), x, y);
    };
    // After creation the whole range shows the range colour.
    for (int32_t v : {100, 500, 900})
        EXPECT_EQ(ringPixel(v), range) << v;

    const int32_t rangeStart[2] = {GuiAmountKnob::kRangeStart, 250};
    const int32_t rangeEnd[2] = {GuiAmountKnob::kRangeEnd, 750};
    const int32_t unknown[2] = {7, 0};
    knob.SetData(rangeStart, true);
    knob.SetData(rangeEnd, true);
    knob.SetData(unknown, true);
    knob.Update(false, true);
    struct Row {
        int32_t value;
        uint32_t colour;
    };
    const Row outside[] = {{100, ring}, {200, ring}, {300, range}, {500, range}, {700, range}, {800, ring}, {900, ring}};
    for (const Row& row : outside)
        EXPECT_EQ(ringPixel(row.value), row.colour) << row.value;

    // The amount arc in the ring colour over the range colour.
    const int32_t amountStart[2] = {GuiAmountKnob::kAmountStart, 400};
    const int32_t amountEnd[2] = {GuiAmountKnob::kAmountEnd, 600};
    knob.SetData(amountStart, true);
    knob.SetData(amountEnd, true);
    knob.SetValue(1000, true);
    knob.Update(false, true);
    EXPECT_EQ(ringPixel(300), range);
    EXPECT_EQ(ringPixel(500), ring);
    EXPECT_EQ(ringPixel(700), range);
    EXPECT_EQ(FrameAt(70, 46), ExpectedFrame(1000, 1000, 8));  // the frame on top, inside the margins
    window.RedrawAll(true);
    guitest::SaveScreenshot(*layer->GetContext()->GetBitmap(), "amount_knob_ring.png");
}
