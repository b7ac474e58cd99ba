// The control base and the simple controls: tables of gestures and the
// reports they produce (recording listener), the frame each control shows
// (fixture strips whose frame k is a colour encoding k), repaint and halo
// areas, and the drag speed factor on the injected clock.
#include <gtest/gtest.h>

#include "ControlTestFixture.h"
#include "GuiTestSupport.h"
#include "gui/GuiButton.h"
#include "gui/GuiKeyboard.h"
#include "gui/GuiSwitch.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiPixelRules.h"

using pelm::platform::InputKind;
using guitest::EventLog;

using guitest::ControlTest;
using guitest::Strip;
using guitest::Value;

TEST_F(ControlTest, ButtonFiresOnlyWhenReleasedOverItself)
{
    GuiBitmap strip;
    GuiButton button;
    GuiButtonParam param;
    param.x = 20;
    param.y = 10;
    // Four 30 x 20 frames stacked vertically. The frame shown is value x 2 + pressed, so value 1
    // shows frame 2 when released and frame 3 when pressed.
    param.strip = Strip(strip, 30, 20, 4);  // 2 values x (released, pressed)
    param.frames = 2;
    ASSERT_TRUE(button.Create(&param, GuiTag('b', 't', 'n', ' '), 3));
    EXPECT_EQ(button.GetRect(), (GuiRect{20, 10, 50, 30}));  // height from the strip: 80 / 4
    Place(button);
    button.SetValue(1, true);
    // The first call sets 1. The second is clamped to frames - 1 = 1, so every gesture below runs
    // with the button at value 1.
    button.SetValue(7, true);  // clamped to frames - 1
    EXPECT_EQ(button.GetValue(), 1);

    // The button spans x 20..50 and y 10..30, so (90, 60) lies outside it and (30, 20) inside it.
    struct Gesture {
        const char* name;
        std::vector<std::pair<InputKind, GuiPoint>> steps;
        EventLog reports;
    };
    const Gesture gestures[] = {
        {"press, release", {{InputKind::LButtonDown, {25, 15}}, {InputKind::LButtonUp, {25, 15}}}, {Value(1)}},
        {"press, leave, release",
         {{InputKind::LButtonDown, {25, 15}}, {InputKind::MouseMove, {90, 60}}, {InputKind::LButtonUp, {90, 60}}},
         {}},
        {"press, leave, come back, release",
         {{InputKind::LButtonDown, {25, 15}},
          {InputKind::MouseMove, {90, 60}},
          {InputKind::MouseMove, {30, 20}},
          {InputKind::LButtonUp, {30, 20}}},
         {Value(1)}},
        {"double click counts as a press", {{InputKind::LButtonDblClk, {25, 15}}, {InputKind::LButtonUp, {25, 15}}},
         {Value(1)}},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        // Only the log is cleared between gestures. Each gesture must end with the capture
        // released so that the next one starts from rest, as checked below.
        listener.log.clear();
        for (auto [kind, point] : g.steps) {
            Mouse(kind, point.x, point.y);
            // Update with force off paints only what changed, so FrameAt reads what the last event
            // drew.
            button.Update(false, true);
            if (kind == InputKind::LButtonDown || kind == InputKind::LButtonDblClk) {
                EXPECT_EQ(FrameAt(30, 20), 3);  // value 1, pressed
            }
        }
        // Only a release over the button reports, and it reports the value alone, with no begin
        // and end pair.
        EXPECT_EQ(listener.log, g.reports);
        EXPECT_EQ(GuiGetMouse()->GetCaptureHolder(), nullptr);
        EXPECT_EQ(FrameAt(30, 20), 2);  // value 1, released: the button never changes its value
    }
}

// Two 20 x 10 frames at (40, 30). With highlight width 3 and the key focus, the halo reaches 3
// pixels out, so (38, 28) is inside the halo but outside the button.
TEST_F(ControlTest, DisabledButtonDrawsFadedWithoutHighlight)
{
    GuiBitmap strip;
    GuiButton button;
    GuiButtonParam param;
    param.x = 40;
    param.y = 30;
    param.strip = Strip(strip, 20, 10, 2);
    ASSERT_TRUE(button.Create(&param, GuiTag('b', 't', 'n', ' '), 0));
    Place(button);
    button.SetHighlightWidth(3);
    button.SetKeyFocus(0);
    button.Update(true, true);
    GuiBitmap& pixels = *layer->GetContext()->GetBitmap();
    EXPECT_EQ(guitest::PixelAt(pixels, 45, 35), guitest::FrameColour(0));
    EXPECT_NE(guitest::PixelAt(pixels, 38, 28) >> 24, 0u);  // the halo around it

    button.Disable(true);
    // The layer is cleared to 0 so that a halo drawn outside the rectangle would show as a
    // non-zero pixel at (38, 28).
    guitest::FillBitmap(pixels, 0);
    button.Update(true, true);
    uint32_t expected = 0;
    const uint32_t source = guitest::FrameColour(0);
    // The expected disabled pixel is frame 0 composited at opacity 0.5 onto a transparent pixel.
    GuiCompositeRowAlphaScalar(&expected, &source, 1, 0.5f);
    EXPECT_EQ(guitest::PixelAt(pixels, 45, 35), expected);
    EXPECT_EQ(guitest::PixelAt(pixels, 38, 28), 0u);  // no highlight
    // A disabled control gets no left-button events.
    listener.log.clear();
    Mouse(InputKind::LButtonDown, 45, 35);
    Mouse(InputKind::LButtonUp, 45, 35);
    EXPECT_TRUE(listener.log.empty());
}

TEST_F(ControlTest, SwitchReportsPressAndReleaseAndWaitsForItsOwner)
{
    GuiBitmap strip;
    GuiSwitch sw;
    GuiSwitchParam param;
    param.x = 10;
    param.y = 10;
    // Six frames for three positions, two per position (released, pressed): position p shows frame
    // 2p, or 2p + 1 when pressed.
    param.strip = Strip(strip, 16, 16, 6);  // 3 positions
    param.positions = 3;
    // Create refuses both a null record and a record with zero positions.
    EXPECT_FALSE(sw.Create(nullptr, 0, 0));
    GuiSwitchParam noPositions = param;
    noPositions.positions = 0;
    EXPECT_FALSE(sw.Create(&noPositions, 0, 0));
    ASSERT_TRUE(sw.Create(&param, GuiTag('s', 'w', ' ', ' '), 0));
    Place(sw);
    sw.SetValue(2, true);
    sw.Update(false, true);
    EXPECT_EQ(FrameAt(15, 15), 4);

    Mouse(InputKind::LButtonDown, 15, 15);
    sw.Update(false, true);
    EXPECT_EQ(FrameAt(15, 15), 5);  // pressed image of position 2
    Mouse(InputKind::LButtonUp, 15, 15);
    sw.Update(false, true);
    // A click reports begin, then position 2 with the high bit set for the press, then the plain
    // position, then end. The switch's own value does not change.
    EXPECT_EQ(listener.log, (EventLog{"begin", Value(0x80000002u), Value(2), "end"}));
    EXPECT_EQ(FrameAt(15, 15), 4);  // still position 2 until the owner sets another
    EXPECT_EQ(sw.GetValue(), 2);

    // The owner echoing a pressed value: the pressed image of that position.
    sw.SetValue(static_cast<int32_t>(0x80000001u), true);
    sw.Update(false, true);
    EXPECT_EQ(FrameAt(15, 15), 3);
    sw.SetValue(1, true);
    // 9 is clamped to positions - 1 = 2, which shows frame 4.
    sw.SetValue(9, true);  // clamped
    sw.Update(false, true);
    EXPECT_EQ(FrameAt(15, 15), 4);

    // The capture taken away mid-press ends the gesture once; the release adds nothing.
    listener.log.clear();
    Mouse(InputKind::LButtonDown, 15, 15);
    GuiGetMouse()->DropCapture();
    // The capture was dropped after the press, so this release reaches no gesture; the log holds
    // only the four entries the drop produced.
    Mouse(InputKind::LButtonUp, 15, 15);
    EXPECT_EQ(listener.log, (EventLog{"begin", Value(0x80000002u), Value(2), "end"}));

    // Space while it holds the key focus.
    listener.log.clear();
    sw.SetKeyFocus(0);
    pelm::platform::InputEvent space;
    space.kind = InputKind::Char;
    space.character = 32;
    // A Char event with character 32 while the switch holds the key focus reports only the pressed
    // value, with no begin or end around it.
    backend.Inject(window.GetHandle(), space);
    EXPECT_EQ(listener.log, (EventLog{Value(0x80000002u)}));
}

namespace {

// Three keys over three segments of a 30 x 10 keyboard: key 0 at x 0..9
// (segment 0, bit 1), key 1 at x 10..19 (segments 0 and 1, bit 2), key 2 at
// x 20..24 (segment 2, bit 1); x 25..29 is no key.
struct KeyboardFixture {
    KeyboardFixture()
    {
        // 0xFF marks a column with no key. The whole map is filled with it first, so columns
        // 25..29 keep it after the loop writes x / 10 into columns 0..24.
        hitMap.assign(30 * 10, 0xFF);
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 25; ++x)
                hitMap[y * 30 + x] = static_cast<uint8_t>(x / 10);
        param.x = 100;
        param.y = 40;
        param.keys = Strip(keys, 30, 10, 8);
        param.keyCount = 3;
        param.segmentCount = 3;
        param.segments = segments;
        param.keyMap = keyMap;
        param.hitMap = hitMap.data();
        // Key k plays baseNote + k: 60, 61 and 62.
        param.baseNote = 60;
    }
    GuiBitmap keys;
    GuiRect segments[3] = {{0, 0, 10, 10}, {10, 0, 20, 10}, {20, 0, 30, 10}};
    GuiKeyMapEntry keyMap[3] = {{0, -1, 1, 0}, {0, 1, 2, 0}, {2, -1, 1, 0}};
    std::vector<uint8_t> hitMap;
    GuiKeyboardParam param;
};

}  // namespace

TEST_F(ControlTest, KeyboardReportsNotesWithBalancedGestures)
{
    KeyboardFixture fixture;
    GuiKeyboard keyboard;
    // The cast selects the keyboard-record overload of Create; a null record is refused.
    EXPECT_FALSE(keyboard.Create(static_cast<const GuiKeyboardParam*>(nullptr), 0, 0));
    ASSERT_TRUE(keyboard.Create(&fixture.param, GuiTag('k', 'e', 'y', 's'), 0));
    Place(keyboard);
    // x0 is the keyboard's left edge, and y0 is a row inside its 40..50 span. The table's x values
    // are added to x0.
    const int32_t x0 = 100, y0 = 45;

    struct Gesture {
        const char* name;
        std::vector<std::pair<InputKind, int32_t>> steps;  // x in the keyboard
        EventLog reports;
    };
    const Gesture gestures[] = {
        {"one key", {{InputKind::LButtonDown, 5}, {InputKind::LButtonUp, 5}},
         {"begin", Value(0x80000000u | 60), Value(60), "end"}},
        {"a glide presses the new key before releasing the old one",
         {{InputKind::LButtonDown, 5}, {InputKind::MouseMove, 8}, {InputKind::MouseMove, 12}, {InputKind::LButtonUp, 12}},
         {"begin", Value(0x80000000u | 60), Value(0x80000000u | 61), Value(60), Value(61), "end"}},
        {"a press outside every key reports nothing", {{InputKind::LButtonDown, 27}, {InputKind::LButtonUp, 27}}, {}},
        {"from outside onto a key and off again",
         {{InputKind::LButtonDown, 27}, {InputKind::MouseMove, 22}, {InputKind::MouseMove, 28}, {InputKind::LButtonUp, 28}},
         {"begin", Value(0x80000000u | 62), Value(62), "end"}},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        listener.log.clear();
        for (auto [kind, x] : g.steps)
            Mouse(kind, x0 + x, y0);
        EXPECT_EQ(listener.log, g.reports);
        // Every gesture, including one that reports nothing, must leave no capture holder.
        EXPECT_EQ(GuiGetMouse()->GetCaptureHolder(), nullptr);
    }
}

TEST_F(ControlTest, KeyboardShowsTheFrameItsSegmentsBitsSelect)
{
    KeyboardFixture fixture;
    GuiKeyboard keyboard;
    ASSERT_TRUE(keyboard.Create(&fixture.param, GuiTag('k', 'e', 'y', 's'), 0));
    Place(keyboard);
    struct Step {
        uint32_t note;
        int32_t frames[3];  // the frame each segment shows afterwards
    };
    const Step steps[] = {
        {0x80000000u | 61, {2, 2, 0}},  // key 1 lights segments 0 and 1 with bit 2
        {0x80000000u | 60, {3, 2, 0}},  // key 0 adds bit 1 in segment 0
        {0x80000000u | 62, {3, 2, 1}},
        {61, {1, 0, 1}},                // key 1 released: only the other bits stay
        {59, {1, 0, 1}},                // below the base note: nothing
        {0x80000000u | 63, {1, 0, 1}},  // at base + key count: nothing
        {60, {0, 0, 1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.note);
        // The high bit presses the note, and its absence releases it.
        keyboard.SetValue(static_cast<int32_t>(step.note), true);
        // Segments due together, some showing the same frame, are put
        // together: every column shows its own segment's frame, also when
        // the whole keyboard is repainted.
        for (bool whole : {false, true}) {
            keyboard.Update(whole, true);
            for (int32_t x = 0; x < 30; ++x)
                EXPECT_EQ(FrameAt(100 + x, 45), step.frames[x / 10]) << "column " << x << (whole ? ", whole" : "");
        }
    }
    // Only the changed segment is repainted and redrawn.
    window.SetRedrawMode(GuiWindow::kRedrawList);
    keyboard.SetValue(static_cast<int32_t>(0x80000000u | 62), true);
    keyboard.Update(false, false);
    EXPECT_EQ(keyboard.GetChangedExtent(), (GuiRect{20, 0, 30, 10}));
    ASSERT_EQ(window.GetDirtyList().size(), 1u);
    // The changed extent is in keyboard coordinates. The control's position (100, 40) moves it to
    // the window rectangle 120..130 x 40..50.
    EXPECT_EQ(window.GetDirtyList()[0], (GuiRect{120, 40, 130, 50}));
}

TEST_F(ControlTest, RepaintEraseAndHaloAreas)
{
    // RecordingControl counts its paints and erases. List redraw mode lets the test read back the
    // window's dirty rectangles.
    guitest::RecordingControl control("c", &log);
    control.Create(30, 20, 40, 10, GuiTag('t', 'e', 's', 't'));
    control.Enable(false);
    layer->AddControl(&control, false);
    control.Show(true);
    window.SetRedrawMode(GuiWindow::kRedrawList);

    control.Update(false, false);
    EXPECT_EQ(control.paints, 1);
    control.Update(false, false);  // not dirty: nothing
    EXPECT_EQ(control.paints, 1);
    control.Update(true, false);  // forced
    EXPECT_EQ(control.paints, 2);

    window.FlushRedraw();
    control.Hide(true);
    control.Refresh(16);
    control.Refresh(16);
    // Two refreshes of the hidden control erase it once and queue a single dirty rectangle, equal
    // to its own rectangle.
    EXPECT_EQ(control.erases, 1);
    ASSERT_EQ(window.GetDirtyList().size(), 1u);
    EXPECT_EQ(window.GetDirtyList()[0], (GuiRect{30, 20, 70, 30}));

    window.FlushRedraw();
    control.Show(true);
    control.SetHighlightWidth(3);
    control.Update(true, false);
    ASSERT_EQ(window.GetDirtyList().size(), 1u);
    // Highlight width 3 widens the dirty area by 3 on each side: 30 - 3 = 27 to 70 + 3 = 73, and
    // 20 - 3 = 17 to 30 + 3 = 33.
    EXPECT_EQ(window.GetDirtyList()[0], (GuiRect{27, 17, 73, 33}));
    EXPECT_TRUE(control.MoveTo(50, 60, true));
    EXPECT_EQ(control.GetRect(), (GuiRect{50, 60, 90, 70}));
    // The halo follows the moved rectangle, 3 pixels out on each side.
    EXPECT_EQ(control.GetHaloRect(), (GuiRect{47, 57, 93, 73}));
    // A negative width gives no halo: the halo rectangle equals the rectangle.
    control.SetHighlightWidth(-2);
    EXPECT_EQ(control.GetHaloRect(), control.GetRect());
    layer->RemoveControl(&control);
    EXPECT_FALSE(control.MoveTo(0, 0, true));  // moved, but no layer
}

namespace {

// The test sets this time by hand. Installed through GuiSetClockSource, Now is what
// GetDragSpeedFactor reads.
uint32_t g_now = 0;
uint32_t Now()
{
    return g_now;
}

}  // namespace

TEST(GuiControlBase, DragSpeedFactorFollowsTheInjectedClock)
{
    // The previous source is restored at the end. A failing EXPECT does not return early, so the
    // restore always runs and later tests keep their clock.
    const GuiClockSource previous = GuiSetClockSource(Now);
    GuiControl control;
    struct Row {
        uint32_t advance;
        float factor;
    };
    g_now = 1000;
    EXPECT_FLOAT_EQ(control.GetDragSpeedFactor(), 0.05f);  // 1000 ms after the start (0)
    // The factor measures the gap since the previous call. A gap of at most 100 ms gives 1. A
    // longer gap gives 50 / gap, with the gap capped at 1600 ms, so 2000 ms gives 50 / 1600 =
    // 0.03125, the same as 1600 ms.
    const Row rows[] = {{50, 1.0f},  {100, 1.0f},     {101, 50.0f / 101.0f}, {400, 0.125f},
                        {2000, 0.03125f}, {1600, 0.03125f}, {0, 1.0f}};
    for (const Row& row : rows) {
        g_now += row.advance;
        EXPECT_FLOAT_EQ(control.GetDragSpeedFactor(), row.factor) << row.advance;
    }
    g_now -= 500;  // the clock went back
    // A time earlier than the previous call is treated like a short gap and gives 1.
    EXPECT_FLOAT_EQ(control.GetDragSpeedFactor(), 1.0f);
    GuiSetClockSource(previous);
}

TEST_F(ControlTest, TextButtonDrawsItsLabelAtTheFontHeightRule)
{
    // The recorder captures each text draw. Two are expected: the released face drawn when the
    // button is placed, and the pressed face after the press.
    struct Recorder : GuiDrawRecorder {
        std::vector<GuiTextCall> calls;
        void OnText(const GuiTextCall& call) override { calls.push_back(call); }
    } recorder;
    std::string label = "Save";
    std::string family = "Arial";
    GuiTextButtonParam param;
    param.x = 10;
    param.y = 50;
    param.width = 80;
    param.height = 30;
    param.cornerRadius = 8;
    param.fontFamily = family.c_str();
    param.fontHeight = 17;  // 17 x 0.82 = 13.94: drawn at 13 points
    param.faceColor = 0xFF3A4048;
    param.faceColorPressed = 0xFFE0E0E0;
    param.textColor = 0xFFFFFFFF;
    param.textColorPressed = 0xFF101010;
    param.label = label.c_str();
    GuiTextButton button;
    ASSERT_TRUE(button.Create(&param, GuiTag('t', 'b', 't', 'n'), 0));
    label = "changed";  // the record's texts were copied
    family = "Consolas";
    // The recorder is installed only around Place and the press, so the later panel redraw adds no
    // calls.
    GuiSetDrawRecorder(&recorder);
    Place(button);
    Mouse(InputKind::LButtonDown, 50, 65);
    button.Update(false, true);
    GuiSetDrawRecorder(nullptr);
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0].text, "Save");
    EXPECT_EQ(recorder.calls[0].family, "Arial");
    EXPECT_FLOAT_EQ(recorder.calls[0].size, 13.0f);
    EXPECT_EQ(recorder.calls[0].align, 0);
    EXPECT_EQ(recorder.calls[0].argb, 0xFFFFFFFFu);
    EXPECT_EQ(recorder.calls[1].argb, 0xFF101010u);  // pressed
    // (14, 65) lies inside the face, left of the label. After the press it shows faceColorPressed.
    EXPECT_EQ(guitest::PixelAt(*layer->GetContext()->GetBitmap(), 14, 65), 0xFFE0E0E0u);
    Mouse(InputKind::LButtonUp, 50, 65);
    // The release over the button reports value 0, with no begin or end around it.
    EXPECT_EQ(listener.log, (EventLog{Value(0)}));

    // A row of controls as a panel shows them, for a look.
    GuiBitmap strip;
    GuiSwitch sw;
    GuiSwitchParam switchParam;
    switchParam.x = 110;
    switchParam.y = 55;
    switchParam.strip = Strip(strip, 20, 20, 4);
    switchParam.positions = 2;
    ASSERT_TRUE(sw.Create(&switchParam, GuiTag('s', 'w', ' ', ' '), 0));
    Place(sw);
    button.SetHighlightWidth(4);
    button.SetKeyFocus(0);
    button.Update(true, true);
    window.RedrawAll(true);
    guitest::SaveScreenshot(*window.GetBaseLayer()->GetContext()->GetBitmap(), "controls_row.png");
}

TEST_F(ControlTest, ADestroyedControlLeavesNoKeyFocusHolderBehind)
{
    GuiBitmap strip;
    GuiButtonParam param;
    param.strip = Strip(strip, 10, 10, 2);
    // The check runs once with the control left on the layer and once with it removed first. In
    // both cases destroying the focus holder must clear the window's key focus listener.
    for (bool removeFirst : {false, true}) {
        auto button = std::make_unique<GuiButton>();
        ASSERT_TRUE(button->Create(&param, GuiTag('b', 't', 'n', ' '), 0));
        Place(*button);
        button->SetKeyFocus(0);
        ASSERT_EQ(window.GetKeyFocus()->GetListener(), static_cast<GuiKeyFocusListener*>(button.get()));
        if (removeFirst)
            layer->RemoveControl(button.get());
        button.reset();
        EXPECT_EQ(window.GetKeyFocus()->GetListener(), nullptr) << removeFirst;
    }
}
