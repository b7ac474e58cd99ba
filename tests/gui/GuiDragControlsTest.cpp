// The fader, level meter, LED, slide switches and wheel: gestures and their
// reports (recording listener on the memory back-end), the frame or extent
// each control paints (fixture strips whose frame k is a colour encoding k),
// the meter aged by its owner's ticks, and creation refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ControlTestFixture.h"
#include "gui/GuiFader.h"
#include "gui/GuiKnob.h"
#include "gui/GuiLed.h"
#include "gui/GuiSlideSwitch.h"
#include "gui/GuiLevelMeter.h"
#include "gui/GuiWheel.h"
#include "gui/GuiPixelRules.h"

using pelm::platform::InputKind;
using guitest::ControlTest;
using guitest::EventLog;
using guitest::Strip;
using guitest::Value;

namespace {

// One pointer event of a gesture, at a client point.
struct Step {
    // flags carries modifier bits such as kGuiShiftKey or kGuiControlKey for that event.
    InputKind kind;
    int32_t x, y;
    uint32_t flags = 0;
};

class DragControlTest : public ControlTest {
protected:
    // The log is cleared first, so each run is checked against only its own reports.
    void Run(const std::vector<Step>& steps)
    {
        listener.log.clear();
        for (const Step& s : steps)
            Mouse(s.kind, s.x, s.y, s.flags);
    }
    // Reads the raw layer pixel, for checks FrameAt cannot make, such as a pixel still 0 after the
    // layer was cleared.
    uint32_t PixelAt(int32_t x, int32_t y) { return guitest::PixelAt(*layer->GetContext()->GetBitmap(), x, y); }
};

// The effect editor's fader: 156 x 20, a 46 x 24 handle, travel 156, 0..16383
// from 8192, step 148, fine step 32; at (20, 30).
struct FaderFixture {
    FaderFixture()
    {
        Strip(handle, 46, 24, 1);
        param.x = 20;
        param.y = 30;
        param.width = 156;
        param.height = 20;
        param.handle = &handle;
        // A handle size of 0 takes the size of the handle bitmap, 46 x 24.
        param.handleWidth = 0;  // the bitmap's
        param.handleHeight = 0;
        param.travel = 156;
        param.maximum = 16383;
        param.initialValue = 8192;
        param.step = 148;
        param.fineStep = 32;
    }
    GuiBitmap handle;
    GuiFaderParam param;
};

}  // namespace

TEST_F(DragControlTest, FaderPlacesItsHandleAndReportsClicksAndDrags)
{
    FaderFixture f;
    GuiFader fader;
    ASSERT_TRUE(fader.Create(&f.param, GuiTag('f', 'a', 'd', 'r'), 0));
    EXPECT_EQ(fader.GetRect(), (GuiRect{20, 30, 176, 50}));
    Place(fader);
    // The handle's 111 possible positions (156 - 46 + 1) span 0..16383: 111 x 8192 / 16384 = 55
    // after truncation.
    const int32_t handleAt = (156 - 46 + 1) * 8192 / (16383 + 1);
    EXPECT_EQ(fader.GetHandlePosition(), handleAt);
    EXPECT_EQ(FrameAt(20 + handleAt, 40), 0);
    // Column 55 is the handle's left edge. One column to the left, FrameAt finds no frame colour
    // and returns -1.
    EXPECT_EQ(FrameAt(20 + handleAt - 1, 40), -1);
    fader.SetValue(20000, true);  // clamped: the handle at the end of its travel
    fader.Update(false, true);
    // 111 x 16383 / 16384 truncates to 110. The handle's last column, 110 + 45 = 155, is still
    // inside the 156-wide fader.
    EXPECT_EQ(fader.GetHandlePosition(), (156 - 46 + 1) * 16383 / 16384);
    EXPECT_EQ(FrameAt(20 + fader.GetHandlePosition() + 45, 40), 0);
    fader.SetValue(8192, true);

    // What a click on the track reports: the handle's centre under the pointer.
    auto trackRaw = [](int32_t x) { return 16383 * (x - 23) / (156 - 46); };
    auto track = [&](int32_t x) { return std::clamp(trackRaw(x), 0, 16383); };
    // 20 + 55 + 10 = 85 lies inside the handle, which covers columns 75..120.
    const int32_t onHandle = 20 + handleAt + 10, y = 40;
    struct Gesture {
        const char* name;
        std::vector<Step> steps;
        EventLog reports;
    };
    const Gesture gestures[] = {
        {"press on the handle keeps the value",
         {{InputKind::LButtonDown, onHandle, y}, {InputKind::LButtonUp, onHandle, y}},
         {"begin", Value(8192), "end"}},
        {"track left of the handle", {{InputKind::LButtonDown, 20 + 23, y}, {InputKind::LButtonUp, 20 + 23, y}},
         {"begin", Value(track(23)), "end"}},
        {"track further left, clamped", {{InputKind::LButtonDown, 20 + 5, y}, {InputKind::LButtonUp, 20 + 5, y}},
         {"begin", Value(0), "end"}},
        {"track at the right end", {{InputKind::LButtonDown, 20 + 133, y}, {InputKind::LButtonUp, 20 + 133, y}},
         {"begin", Value(16383), "end"}},
        {"track further right, clamped",
         {{InputKind::LButtonDown, 20 + 150, y}, {InputKind::LButtonUp, 20 + 150, y}},
         {"begin", Value(16383), "end"}},
        {"drag 10 pixels right",
         {{InputKind::LButtonDown, onHandle, y}, {InputKind::MouseMove, onHandle + 10, y},
          {InputKind::LButtonUp, onHandle + 10, y}},
         {"begin", Value(8192), Value(8192 + 10 * 148), "end"}},
        {"drag 10 pixels right with Shift",
         {{InputKind::LButtonDown, onHandle, y}, {InputKind::MouseMove, onHandle + 10, y, kGuiShiftKey},
          {InputKind::LButtonUp, onHandle + 10, y}},
         {"begin", Value(8192), Value(8192 + 10 * 32), "end"}},
        {"every move reports, also at the clamped end",
         {{InputKind::LButtonDown, 20 + 150, y}, {InputKind::MouseMove, 20 + 151, y},
          {InputKind::MouseMove, 20 + 140, y}, {InputKind::LButtonUp, 20 + 140, y}},
         {"begin", Value(16383), Value(16383), Value(std::min(trackRaw(150) + 148 - 11 * 148, 16383)), "end"}},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        Run(g.steps);
        EXPECT_EQ(listener.log, g.reports);
        EXPECT_EQ(GuiGetMouse()->GetCaptureHolder(), nullptr);
        EXPECT_FALSE(fader.IsDragging());
        // The listener does not echo values, so the fader keeps 8192 while each gesture reports
        // others.
        EXPECT_EQ(fader.GetValue(), 8192);  // the fader waits for its owner
    }
}

TEST_F(DragControlTest, FaderGesturesAreBalanced)
{
    // The record's defaults: 100 x 30, a 23 x 10 grab area in the row y 10..19.
    GuiBitmap handle;
    GuiFaderParam param;
    param.x = 20;
    param.y = 20;
    param.handle = Strip(handle, 23, 10, 1);
    param.handleY = 10;
    GuiFader fader;
    ASSERT_TRUE(fader.Create(&param, GuiTag('f', 'a', 'd', 'r'), 0));
    EXPECT_EQ(fader.GetRect(), (GuiRect{20, 20, 120, 50}));
    Place(fader);
    // Row 35 is fader row 15, inside the grab row 10..19.
    const int32_t row = 20 + 15;
    struct Gesture {
        const char* name;
        std::vector<Step> steps;
        bool dropCapture;  // the capture is taken away after the steps
        EventLog reports;
    };
    const Gesture gestures[] = {
        {"press above the handle's row: nothing begins or ends",
         {{InputKind::LButtonDown, 25, 22}, {InputKind::MouseMove, 40, 22}, {InputKind::LButtonUp, 40, 22}}, false, {}},
        {"press below it", {{InputKind::LButtonDown, 25, 45}, {InputKind::LButtonUp, 25, 45}}, false, {}},
        {"capture taken away mid-drag ends the edit once",
         {{InputKind::LButtonDown, 25, row}, {InputKind::MouseMove, 27, row}}, true,
         {"begin", Value(0), Value(std::min(2 * 128, 48)), "end"}},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        Run(g.steps);
        if (g.dropCapture) {
            GuiGetMouse()->DropCapture();
            // After DropCapture, this move and the release reach no drag and add nothing to the
            // log.
            Mouse(InputKind::MouseMove, 40, row);  // no drag any more
            Mouse(InputKind::LButtonUp, 40, row);
        }
        EXPECT_EQ(listener.log, g.reports);
        EXPECT_EQ(GuiGetMouse()->GetCaptureHolder(), nullptr);
    }

    // Ctrl with a listener that supplies a default: one whole gesture to it.
    listener.suppliesDefault = true;
    listener.defaultValue = 24;
    // Ctrl with a default-supplying listener reports begin, the default 24, and end, with no drag
    // values.
    Run({{InputKind::LButtonDown, 25, row, kGuiControlKey}, {InputKind::LButtonUp, 25, row}});
    EXPECT_EQ(listener.log, (EventLog{"begin", Value(24), "end"}));
    EXPECT_EQ(fader.GetValue(), 24);
    // The handle moves to (78 - 23 + 1) x 24 / 49 = 56 x 24 / 49 = 27 after truncation.
    EXPECT_EQ(fader.GetHandlePosition(), (78 - 23 + 1) * 24 / 49);
}

TEST_F(DragControlTest, MeterRisesAtOnceFallsWithTheTicksAndHoldsItsPeak)
{
    GuiBitmap lit;
    Strip(lit, 100, 4, 1);
    GuiLevelMeterParam param;
    param.x = 50;
    param.y = 20;
    param.width = 0;  // the bitmap's size
    param.height = 0;
    param.meter = &lit;
    param.minimum = -40.0f;
    param.maximum = 0.0f;
    param.fallRate = 60.0f;
    // The level falls by fallRate dB per second of ticks (60 x 0.1 s = 6 dB per 100 ms tick). The
    // peak mark holds for 3000 ms.
    param.peakHold = 3000;
    GuiLevelMeter meter;

    // The dB mapping of linear amplitudes, within the range.
    auto decibels = [](float v) {
        // 10 log10(v squared) equals 20 log10 of the magnitude: 0.5 gives about -6.02, 0.001 gives
        // -60 clamped to -40, 2.0 gives +6 clamped to 0, and 0 gives minus infinity clamped to
        // -40.
        const float square = v * v;
        return std::clamp(static_cast<float>(10.0 * std::log10(static_cast<double>(square))), -40.0f, 0.0f);
    };
    for (float v : {1.0f, 0.5f, 0.1f, 0.001f, 2.0f, -0.25f, 0.0f}) {
        // The meter is re-created for each value, because the bar only rises and a lower value
        // would not show on a meter already holding a higher one.
        ASSERT_TRUE(meter.Create(&param, GuiTag('v', 'u', 'm', 't'), 0));
        meter.SetFloatValue(v, true);
        EXPECT_EQ(meter.GetFloatValue(), decibels(v)) << v;
    }
    ASSERT_TRUE(meter.Create(&param, GuiTag('v', 'u', 'm', 't'), 0));
    EXPECT_EQ(meter.GetRect(), (GuiRect{50, 20, 150, 24}));
    Place(meter);
    auto litPixels = [&] {
        int32_t n = 0;
        // Counts the lit columns from the left in row 21 that show frame colour 0.
        while (n < 100 && guitest::FrameOfColour(PixelAt(50 + n, 21)) == 0)
            ++n;
        return n;
    };
    // For example, level -6 gives (34 / 40) x 100 = 85 pixels.
    auto expectedPixels = [](float level) { return static_cast<int32_t>((level + 40.0f) / 40.0f * 100.0f); };

    meter.SetFloatValue(1.0f, true);  // 0 dB: the whole bar, the peak armed
    meter.Refresh(0);
    EXPECT_EQ(litPixels(), 100);
    EXPECT_EQ(meter.GetPeakHoldRemaining(), 3000);

    meter.Refresh(100);  // falls 6 dB
    const float level = 0.0f - 100.0f * 0.001f * 60.0f;
    EXPECT_EQ(meter.GetFloatValue(), level);
    EXPECT_EQ(litPixels(), expectedPixels(level));
    EXPECT_EQ(guitest::FrameOfColour(PixelAt(50 + 99, 21)), 0);  // the peak mark at the top

    meter.SetFloatValue(0.1f, true);  // -20 dB does not lower the bar
    EXPECT_EQ(meter.GetFloatValue(), level);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        meter.SetFloatValue(bad, true);
        EXPECT_EQ(meter.GetFloatValue(), level) << bad;
        EXPECT_EQ(meter.GetPeakLevel(), 0.0f) << bad;
        // NaN and both infinities are ignored: the level, the peak 0 and the hold 2900 (3000 minus
        // one 100 ms tick) stay unchanged.
        EXPECT_EQ(meter.GetPeakHoldRemaining(), 2900) << bad;
    }

    for (int32_t tick = 0; tick < 29; ++tick)
        meter.Refresh(100);  // 3000 ms in all: the hold has run out
    EXPECT_EQ(meter.GetPeakHoldRemaining(), 0);
    EXPECT_EQ(meter.GetPeakLevel(), -40.0f);
    EXPECT_EQ(meter.GetFloatValue(), -40.0f);  // fallen to the bottom, no lower
    EXPECT_EQ(litPixels(), 0);
    // Column 99 is 0, fully transparent: the peak mark is no longer drawn.
    EXPECT_EQ(PixelAt(50 + 99, 21), 0u);  // the mark is gone

    // A click reports only its begin and end.
    Run({{InputKind::LButtonDown, 60, 21}, {InputKind::LButtonUp, 60, 21}});
    EXPECT_EQ(listener.log, (EventLog{"begin", "end"}));
}

TEST_F(DragControlTest, LedClickReportsPressedThenReleasedValue)
{
    GuiBitmap strip;
    GuiLedParam param;
    param.x = 30;
    param.y = 30;
    param.strip = Strip(strip, 20, 20, 8);
    param.frames = 8;
    param.reserved = 7;
    GuiLed led;
    // Created with id 2. Eight 20 x 20 frames give the 20 x 20 rectangle, and the range is 0..7.
    ASSERT_TRUE(led.Create(&param, GuiTag('l', 'e', 'd', ' '), 2));
    EXPECT_EQ(led.GetRect(), (GuiRect{30, 30, 50, 50}));
    EXPECT_EQ(led.GetMax(), 7);
    Place(led);
    led.SetValue(5, true);
    led.Update(false, true);
    EXPECT_EQ(FrameAt(40, 40), 5);

    // The pointer leaves the LED before the release, yet the click still reports. Only the press
    // and release matter, not where the pointer goes between them.
    Run({{InputKind::LButtonDown, 40, 40}, {InputKind::MouseMove, 45, 45}, {InputKind::LButtonUp, 45, 45}});
    EXPECT_EQ(listener.log, (EventLog{"begin", Value(0x80000005u), Value(5), "end"}));
    // The release reports the value after what the owner did on the press.
    listener.onValue = [](GuiControl* control, int32_t value) {
        if (static_cast<uint32_t>(value) & kGuiValuePressed)
            control->SetValue(3, true);
    };
    Run({{InputKind::LButtonDown, 40, 40}, {InputKind::LButtonUp, 40, 40}});
    EXPECT_EQ(listener.log, (EventLog{"begin", Value(0x80000005u), Value(3), "end"}));
    listener.onValue = nullptr;
    // The capture taken away mid-press ends the click once.
    Run({{InputKind::LButtonDown, 40, 40}});
    GuiGetMouse()->DropCapture();
    Mouse(InputKind::LButtonUp, 40, 40);
    // The owner left the LED at 3, so the next press reports 3 pressed. Dropping the capture then
    // closes the click with the plain value and end.
    EXPECT_EQ(listener.log, (EventLog{"begin", Value(0x80000003u), Value(3), "end"}));

    // Record fields by number; neither the rectangle nor the range moves.
    GuiBitmap other;
    led.SetProperty(GuiLed::kPropX, 90);
    led.SetProperty(GuiLed::kPropStrip, 0, &other);
    led.SetProperty(GuiLed::kPropFrames, 16);
    led.SetProperty(10, 1);  // no such field
    const int32_t expected[] = {90, 30, 20, 20, 0, 0, 0, 0, 7, 16, 0};
    for (int32_t n = 0; n <= 10; ++n)
        EXPECT_EQ(led.GetProperty(n), expected[n]) << n;
    EXPECT_EQ(led.GetParam().strip, &other);
    EXPECT_EQ(led.GetRect(), (GuiRect{30, 30, 50, 50}));
    EXPECT_EQ(led.GetMax(), 7);
    led.Destroy();
    // After Destroy, every property reads 0.
    EXPECT_EQ(led.GetProperty(GuiLed::kPropFrames), 0);
}

TEST_F(DragControlTest, SlideSwitchPicksItsBandsTopHighest)
{
    GuiBitmap strip;
    GuiSlideSwitchParam param;
    param.x = 40;
    param.y = 20;
    param.strip = Strip(strip, 20, 60, 3);
    param.positions = 3;
    GuiSlideSwitch sw;
    ASSERT_TRUE(sw.Create(&param, GuiTag('s', 'l', 'd', 'e'), 0));
    // Each strip frame is the 20 x 60 control face. The three positions share its height as
    // 20-pixel bands, with the top band giving the highest position.
    EXPECT_EQ(sw.GetRect(), (GuiRect{40, 20, 60, 80}));
    Place(sw);
    // The band under each control y: 0-19 top (2), 20-39 (1), 40-59 (0);
    // a captured drag below the control gives 0, above it 2.
    struct Row {
        int32_t y, position;
    };
    const Row rows[] = {{0, 2}, {19, 2}, {20, 1}, {39, 1}, {40, 0}, {59, 0}, {75, 0}, {-5, 2}, {-30, 2}};
    for (const Row& row : rows)
        EXPECT_EQ(sw.PositionAt(5, row.y), row.position) << row.y;

    sw.SetValue(1, true);
    struct Gesture {
        const char* name;
        std::vector<Step> steps;
        EventLog reports;
    };
    const Gesture gestures[] = {
        {"press on the shown position reports nothing new",
         {{InputKind::LButtonDown, 45, 20 + 25}, {InputKind::LButtonUp, 45, 20 + 25}}, {"begin", "end"}},
        {"press on the top band", {{InputKind::LButtonDown, 45, 20 + 5}, {InputKind::LButtonUp, 45, 20 + 5}},
         {"begin", Value(2), "end"}},
        {"drag down past the control, repeated until the owner sets it",
         {{InputKind::LButtonDown, 45, 20 + 25},
          {InputKind::MouseMove, 45, 20 + 45},
          {InputKind::MouseMove, 45, 95},
          {InputKind::MouseMove, 45, 20 + 30},
          {InputKind::LButtonUp, 45, 20 + 30}},
         {"begin", Value(0), Value(0), "end"}},
        {"drag above the control", {{InputKind::LButtonDown, 45, 20 + 25}, {InputKind::MouseMove, 45, 2}, {InputKind::LButtonUp, 45, 2}},
         {"begin", Value(2), "end"}},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        Run(g.steps);
        EXPECT_EQ(listener.log, g.reports);
        EXPECT_EQ(GuiGetMouse()->GetCaptureHolder(), nullptr);
    }
    // The owner's SetValue stops the repeats.
    listener.onValue = [](GuiControl* control, int32_t value) { control->SetValue(value, true); };
    Run({{InputKind::LButtonDown, 45, 20 + 45}, {InputKind::MouseMove, 45, 20 + 50}, {InputKind::MouseMove, 45, 90},
         {InputKind::LButtonUp, 45, 90}});
    // Once the listener echoes 0, later moves that land in band 0 report nothing more.
    EXPECT_EQ(listener.log, (EventLog{"begin", Value(0), "end"}));
    listener.onValue = nullptr;
    sw.Update(false, true);
    EXPECT_EQ(FrameAt(50, 30), 0);

    // The capture taken away mid-drag ends the edit once.
    Run({{InputKind::LButtonDown, 45, 20 + 5}});
    GuiGetMouse()->DropCapture();
    // The capture is gone, so this move reports nothing.
    Mouse(InputKind::MouseMove, 45, 20 + 25);
    Mouse(InputKind::LButtonUp, 45, 20 + 25);
    EXPECT_EQ(listener.log, (EventLog{"begin", Value(2), "end"}));

    // Disabled: presses do nothing; the frame is drawn at the disabled opacity.
    sw.SetValue(2, true);
    sw.Disable(true);
    // A disabled switch refuses the press and returns false.
    EXPECT_FALSE(sw.OnLButtonDown(GuiGetMouse(), 5, 5, 0));
    Run({{InputKind::LButtonDown, 45, 20 + 45}, {InputKind::LButtonUp, 45, 20 + 45}});
    EXPECT_TRUE(listener.log.empty());
    guitest::FillBitmap(*layer->GetContext()->GetBitmap(), 0);
    sw.Update(true, true);
    uint32_t faded = 0;
    const uint32_t frame = guitest::FrameColour(2);
    // The expected pixel is frame 2 composited at opacity 0.5 onto the cleared layer.
    GuiCompositeRowAlphaScalar(&faded, &frame, 1, 0.5f);
    EXPECT_EQ(PixelAt(50, 30), faded);
}

TEST_F(DragControlTest, HorizontalSlideSwitchLaysItsFramesSideBySide)
{
    // Three 21 x 16 frames side by side.
    GuiBitmap strip;
    ASSERT_TRUE(strip.Create(63, 16));
    for (int32_t x = 0; x < 63; ++x)
        for (int32_t y = 0; y < 16; ++y)
            guitest::SetPixel(strip, x, y, guitest::FrameColour(x / 21));
    GuiSlideSwitchParam param;
    param.x = 30;
    param.y = 40;
    param.strip = &strip;
    param.positions = 3;
    GuiHorizontalSlideSwitch sw;
    ASSERT_TRUE(sw.Create(&param, GuiTag('h', 's', 'l', 'd'), 0));
    EXPECT_EQ(sw.GetRect(), (GuiRect{30, 40, 51, 56}));  // one frame: strip width / positions
    Place(sw);
    for (int32_t value : {0, 1, 2}) {
        sw.SetValue(value, true);
        sw.Update(false, true);
        EXPECT_EQ(FrameAt(40, 48), value);
    }
    // Left band lowest; a drag beyond either side gives that end.
    const int32_t rows[][2] = {{0, 0}, {6, 0}, {7, 1}, {13, 1}, {14, 2}, {20, 2}, {40, 2}, {-8, 0}};
    for (const auto& row : rows)
        EXPECT_EQ(sw.PositionAt(row[0], 8), row[1]) << row[0];
}

TEST_F(DragControlTest, WheelDragsOnItsGridAndSpringsBack)
{
    GuiBitmap strip;
    GuiWheelParam param;
    param.x = 60;
    param.y = 10;
    param.strip = Strip(strip, 20, 50, 80);
    param.frames = 80;
    param.maximum = 1280;
    param.step = 10;
    param.restValue = 640;
    param.springBack = true;
    GuiWheel wheel;
    ASSERT_TRUE(wheel.Create(&param, GuiTag('w', 'h', 'e', 'e'), 0));
    EXPECT_EQ(wheel.GetRect(), (GuiRect{60, 10, 80, 60}));
    Place(wheel);

    // The frame: (pos - minimum) x frames / (range + 1), pos = maximum - value when reversed.
    struct Row {
        bool reversed;
        int32_t value;
    };
    const Row rows[] = {{false, 0}, {false, 1280}, {false, 640}, {true, 0}, {true, 1280}, {true, 640}};
    for (const Row& row : rows) {
        wheel.SetReversed(row.reversed);
        wheel.SetValue(row.value, true);
        wheel.Update(false, true);
        const int32_t pos = row.reversed ? 1280 - row.value : row.value;
        // For example, value 640 gives 640 x 80 / 1281 = 39, and 1280 gives 79, the last frame.
        EXPECT_EQ(FrameAt(70, 30), pos * 80 / 1281) << row.reversed << " " << row.value;
    }
    // Only the visible height is painted; the rows below keep what was there.
    wheel.SetVisibleHeight(30);
    guitest::FillBitmap(*layer->GetContext()->GetBitmap(), 0);
    wheel.Update(false, true);
    // Row 29 of the control is painted, but row 30 keeps the cleared 0.
    EXPECT_EQ(FrameAt(70, 10 + 29), 640 * 80 / 1281);
    EXPECT_EQ(PixelAt(70, 10 + 30), 0u);
    wheel.SetVisibleHeight(-1);

    wheel.SetValue(640, true);
    struct Gesture {
        const char* name;
        int32_t start;
        std::vector<Step> steps;
        EventLog reports;
    };
    const Gesture gestures[] = {
        {"5 pixels up, then released: the rest value", 640,
         {{InputKind::LButtonDown, 70, 30}, {InputKind::MouseMove, 70, 25}, {InputKind::LButtonUp, 70, 25}},
         {"begin", Value(690), Value(640), "end"}},
        {"off the grid, one pixel down", 645,
         {{InputKind::LButtonDown, 70, 30}, {InputKind::MouseMove, 70, 31}, {InputKind::LButtonUp, 70, 31}},
         {"begin", Value(640), Value(640), "end"}},
        {"Shift steps by one", 645,
         {{InputKind::LButtonDown, 70, 30}, {InputKind::MouseMove, 70, 28, kGuiShiftKey}, {InputKind::LButtonUp, 70, 28}},
         {"begin", Value(647), Value(640), "end"}},
        {"past the top and back: the pointer must come back as far", 1270,
         {{InputKind::LButtonDown, 70, 30},
          {InputKind::MouseMove, 70, 27},
          {InputKind::MouseMove, 70, 29},
          {InputKind::MouseMove, 70, 31},
          {InputKind::LButtonUp, 70, 31}},
         {"begin", Value(1280), Value(1260), Value(640), "end"}},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        wheel.SetValue(g.start, true);
        Run(g.steps);
        EXPECT_EQ(listener.log, g.reports);
        // The listener does not echo, so the wheel keeps its starting value.
        EXPECT_EQ(wheel.GetValue(), g.start);  // the owner sets the rest value, not the wheel
    }

    // Ctrl with a default starts from it; without spring-back the end reports nothing more.
    GuiWheel plain;
    param.x = 100;
    param.springBack = false;
    // The second wheel sits at x 100..120 with id 1 and no spring-back.
    ASSERT_TRUE(plain.Create(&param, GuiTag('w', 'h', 'e', 'e'), 1));
    Place(plain);
    listener.suppliesDefault = true;
    listener.defaultValue = 100;
    Run({{InputKind::LButtonDown, 110, 30, kGuiControlKey}, {InputKind::MouseMove, 110, 29}, {InputKind::LButtonUp, 110, 29}});
    // Ctrl starts the drag from the default 100 without reporting it. One pixel up gives 110, and
    // the release reports nothing more.
    EXPECT_EQ(listener.log, (EventLog{"begin", Value(110), "end"}));
    EXPECT_EQ(plain.GetValue(), 100);
}

TEST_F(DragControlTest, CreationRefusesMissingBitmapsAndZeroCounts)
{
    GuiBitmap strip;
    Strip(strip, 10, 10, 4);
    struct Row {
        const char* name;
        std::function<bool(int32_t count, GuiBitmap* bitmap)> create;  // count: frames or positions
    };
    const Row rows[] = {
        {"knob", [](int32_t n, GuiBitmap* b) { GuiKnobParam p; p.strip = b; p.frames = n; return GuiKnob().Create(&p, 0, 0); }},
        {"amount knob", [](int32_t n, GuiBitmap* b) { GuiAmountKnobParam p; p.strip = b; p.frames = n; return GuiAmountKnob().Create(&p, 0, 0); }},
        {"select knob", [](int32_t n, GuiBitmap* b) { GuiSelectKnobParam p; p.strip = b; p.positions = n; return GuiSelectKnob().Create(&p, 0, 0); }},
        {"LED", [](int32_t n, GuiBitmap* b) { GuiLedParam p; p.strip = b; p.frames = n; return GuiLed().Create(&p, 0, 0); }},
        {"slide switch", [](int32_t n, GuiBitmap* b) { GuiSlideSwitchParam p; p.strip = b; p.positions = n; return GuiSlideSwitch().Create(&p, 0, 0); }},
        {"horizontal slide switch", [](int32_t n, GuiBitmap* b) { GuiSlideSwitchParam p; p.strip = b; p.positions = n; return GuiHorizontalSlideSwitch().Create(&p, 0, 0); }},
        {"wheel", [](int32_t n, GuiBitmap* b) { GuiWheelParam p; p.strip = b; p.frames = n; return GuiWheel().Create(&p, 0, 0); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Count 4 with a bitmap creates the control. A zero count or a null bitmap is refused.
        EXPECT_TRUE(row.create(4, &strip));
        EXPECT_FALSE(row.create(0, &strip));  // the size would divide by zero
        EXPECT_FALSE(row.create(4, nullptr));
    }
    EXPECT_FALSE(GuiKnob().Create(static_cast<const GuiKnobParam*>(nullptr), 0, 0));
    EXPECT_FALSE(GuiLed().Create(static_cast<const GuiLedParam*>(nullptr), 0, 0));
    // Default records with no handle or meter bitmap are refused.
    GuiFaderParam fader;  // no handle bitmap
    EXPECT_FALSE(GuiFader().Create(&fader, 0, 0));
    GuiLevelMeterParam meter;  // no meter bitmap
    EXPECT_FALSE(GuiLevelMeter().Create(&meter, 0, 0));
}
