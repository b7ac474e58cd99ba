// The effect panel controls on a memory back-end window: the key table, the
// focus click and its brackets, the horizontal slide switch and the
// stretched tap editor under the mouse, and the frames, brackets, shade box
// and opacity they paint, read back from fixture strips.

#include "fxeditor/FxControls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gui/ControlTestFixture.h"
#include "gui/GuiKey.h"

namespace {

using namespace pelm::synth::fx;
using pelm::platform::InputEvent;
using pelm::platform::InputKind;

// One tag for every control in these tests; none of them tells controls apart by tag.
constexpr int32_t kTag = GuiTag('f', 'x', 't', 's');

// Logs data reports of the switch as "data N" and keeps the tap records.
class FxListener : public guitest::RecordingListener {
public:
    // The tap editor's data is a whole GuiTapEditorRecord, so it is recognised first and copied
    // into taps. Any other control's data is read as a 32-bit integer through memcpy and logged as
    // "data N", next to the lines the base listener writes.
    void OnControlDataChanged(GuiControl* control, const void* data) override
    {
        if (dynamic_cast<GuiTapEditor*>(control)) {
            taps.push_back(*static_cast<const GuiTapEditorRecord*>(data));
            return;
        }
        int32_t value = 0;
        std::memcpy(&value, data, sizeof value);
        log.push_back("data " + std::to_string(value));
    }
    std::vector<GuiTapEditorRecord> taps;
};

// A strip of frames laid side by side, frame k the solid colour encoding k.
GuiBitmap* SideBySideStrip(GuiBitmap& bitmap, int32_t width, int32_t height, int32_t frames)
{
    // The bitmap is width x frames wide. For example, 20 wide and 3 frames gives 60 x 10, with
    // frame 2 filling x 40..59.
    EXPECT_TRUE(bitmap.Create(width * frames, height));
    for (int32_t k = 0; k < frames; ++k)
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                guitest::SetPixel(bitmap, k * width + x, y, guitest::FrameColour(k));
    return &bitmap;
}

// NameOf indexes its array by this enum's value, so the two orders must match.
enum class Kind { Knob, AmtKnob, Fader, Led, Slide, HSlide, Switch };

const char* NameOf(Kind kind)
{
    static const char* names[] = {"knob", "amount knob", "fader", "LED", "slide switch", "horizontal slide switch",
                                  "switch"};
    return names[static_cast<int>(kind)];
}

class FxControlTest : public guitest::ControlTest {
protected:
    void SetUp() override
    {
        // Fixture strips: knob 20 x 20 with 11 frames, LED 16 x 8 with 3, slide 12 x 10 with 3,
        // horizontal slide 20 x 10 with 3 frames side by side, switch 14 x 6 with 6 (two frames
        // per position), and a single 10 x 12 fader handle.
        ControlTest::SetUp();
        guitest::Strip(knobStrip, 20, 20, 11);
        guitest::Strip(ledStrip, 16, 8, 3);
        guitest::Strip(slideStrip, 12, 10, 3);
        SideBySideStrip(hslideStrip, 20, 10, 3);
        guitest::Strip(switchStrip, 14, 6, 6);
        guitest::Strip(handle, 10, 12, 1);
    }
    void TearDown() override
    {
        // Destroys every made control before the base fixture's own teardown runs.
        controls.clear();
        ControlTest::TearDown();
    }

    // A created, placed control of that kind at (x, y); value ranges: the
    // knobs and the fader 0..1000, the others 0..2.
    GuiControl* Make(Kind kind, int32_t x = 40, int32_t y = 30)
    {
        // Each case fills only the fields the tests rely on and leaves the rest at the record's
        // defaults.
        std::unique_ptr<GuiControl> made;
        bool created = false;
        switch (kind) {
        case Kind::Knob: {
            auto knob = std::make_unique<FxKnob>();
            GuiKnobParam p;
            p.x = x, p.y = y, p.strip = &knobStrip, p.frames = 11, p.maximum = 1000, p.coarseStep = 10;
            created = knob->Create(&p, kTag, 0);
            made = std::move(knob);
            break;
        }
        case Kind::AmtKnob: {
            auto knob = std::make_unique<FxAmountKnob>();
            GuiAmountKnobParam p;
            p.x = x, p.y = y, p.strip = &knobStrip, p.frames = 11, p.maximum = 1000, p.coarseStep = 10;
            p.marginX = p.marginY = 3;
            created = knob->Create(&p, kTag, 0);
            made = std::move(knob);
            break;
        }
        case Kind::Fader: {
            auto fader = std::make_unique<FxGainFader>();
            GuiFaderParam p;
            p.x = x, p.y = y, p.width = 60, p.height = 12, p.handle = &handle, p.handleWidth = 0, p.handleHeight = 0;
            // The fader is 60 wide with 60 pixels of travel, steps 10 coarse and 1 fine over
            // 0..1000.
            p.travel = 60, p.minimum = 0, p.maximum = 1000, p.step = 10, p.fineStep = 1;
            created = fader->Create(&p, kTag, 0);
            made = std::move(fader);
            break;
        }
        case Kind::Led: {
            auto led = std::make_unique<FxLed>();
            GuiLedParam p;
            p.x = x, p.y = y, p.strip = &ledStrip, p.frames = 3;
            created = led->Create(&p, kTag, 0);
            made = std::move(led);
            break;
        }
        case Kind::Slide: {
            auto slide = std::make_unique<FxSlideSwitch>();
            GuiSlideSwitchParam p;
            p.x = x, p.y = y, p.strip = &slideStrip, p.positions = 3;
            created = slide->Create(&p, kTag, 0);
            made = std::move(slide);
            break;
        }
        case Kind::HSlide: {
            auto slide = std::make_unique<FxHorizontalSlideSwitch>();
            GuiSlideSwitchParam p;
            p.x = x, p.y = y, p.strip = &hslideStrip, p.positions = 3;
            created = slide->Create(&p, kTag, 0);
            made = std::move(slide);
            break;
        }
        case Kind::Switch: {
            auto sw = std::make_unique<FxSwitch>();
            GuiSwitchParam p;
            p.x = x, p.y = y, p.strip = &switchStrip, p.positions = 3;
            created = sw->Create(&p, kTag, 0);
            made = std::move(sw);
            break;
        }
        }
        // A failed Create is reported, but the control is still placed and returned, so the test
        // goes on with it.
        EXPECT_TRUE(created) << NameOf(kind);
        GuiControl* control = made.get();
        // The fixture keeps ownership in controls. The returned pointer stays valid until controls
        // is cleared.
        Place(*control);
        controls.push_back(std::move(made));
        return control;
    }

    // The keyboard flag, whatever the class.
    static void SetFlag(GuiControl* control, bool on)
    {
        // Tries each FxControlMixin instantiation in turn. A control of none of these types is
        // left as it is.
        if (auto* c = dynamic_cast<FxControlMixin<GuiKnob>*>(control))
            c->SetKeyboardFlag(on);
        else if (auto* a = dynamic_cast<FxControlMixin<GuiAmountKnob>*>(control))
            a->SetKeyboardFlag(on);
        else if (auto* f = dynamic_cast<FxControlMixin<GuiFader>*>(control))
            f->SetKeyboardFlag(on);
        else if (auto* l = dynamic_cast<FxControlMixin<GuiLed>*>(control))
            l->SetKeyboardFlag(on);
        else if (auto* s = dynamic_cast<FxControlMixin<GuiSlideSwitch>*>(control))
            s->SetKeyboardFlag(on);
        else if (auto* h = dynamic_cast<FxControlMixin<GuiHorizontalSlideSwitch>*>(control))
            h->SetKeyboardFlag(on);
        else if (auto* w = dynamic_cast<FxControlMixin<GuiSwitch>*>(control))
            w->SetKeyboardFlag(on);
    }

    // Sends the key through the back-end to the window, so it follows the window's focus routing.
    // KeyTable instead calls OnKeyDown on the control directly.
    void Key(int32_t vk, uint32_t flags = 0, bool repeat = false)
    {
        InputEvent event;
        event.kind = InputKind::KeyDown;
        event.keyCode = vk;
        event.flags = flags;
        event.repeat = repeat;
        backend.Inject(window.GetHandle(), event);
    }

    // Reads the layer's bitmap, which is where Update draws the controls.
    uint32_t Pixel(int32_t x, int32_t y) { return guitest::PixelAt(*layer->GetContext()->GetBitmap(), x, y); }

    GuiBitmap knobStrip, ledStrip, slideStrip, hslideStrip, switchStrip, handle;
    FxListener fx;
    std::vector<std::unique_ptr<GuiControl>> controls;
};

// ---- keys ----

TEST_F(FxControlTest, KeyTable)
{
    constexpr uint32_t kShift = kGuiShiftKey;
    // Down and Repeat choose OnKeyDown or OnKeyRepeat. Captured first presses the mouse on the
    // control. Disabled disables it. NoDataReport clears the switch's data-report flag.
    enum Mode { Down, Repeat, Captured, Disabled, NoDataReport };
    struct Row {
        Kind kind;
        Mode mode;
        int32_t key;
        uint32_t flags;
        int32_t start;
        const char* report;  // "" for none
        bool consumed;
    };
    // Worked values from 500: coarse left gives 0x1ea = 490, Shift down 0x1f3 = 499, right 0x1fe =
    // 510, Shift right 0x1f5 = 501. Up from 995 clamps to 0x3e8 = 1000, and up at 1000 reports
    // nothing but is still consumed. 0x80000000 is the pressed bit, so the LED's "80000001" is
    // value 1 pressed.
    const Row rows[] = {
        // Knobs: coarse 10, fine 1 (Shift and the numeric pad), clamped before "changed".
        {Kind::Knob, Down, kGuiKeyLeft, 0, 0, "", true},
        {Kind::Knob, Down, kGuiKeyLeft, 0, 500, "value 000001ea", true},
        {Kind::Knob, Down, kGuiKeyDown, kShift, 500, "value 000001f3", true},
        {Kind::Knob, Down, kGuiKeyRight, 0, 500, "value 000001fe", true},
        {Kind::Knob, Down, kGuiKeyRight, kShift, 500, "value 000001f5", true},
        {Kind::Knob, Down, kGuiKeyUp, 0, 995, "value 000003e8", true},
        {Kind::Knob, Down, kGuiKeyUp, 0, 1000, "", true},
        {Kind::Knob, Down, kGuiKeyNumPadPlus, 0, 500, "value 000001f5", true},
        {Kind::Knob, Down, kGuiKeyNumPadPlus, kShift, 500, "value 000001f5", true},
        {Kind::Knob, Down, kGuiKeyNumPadMinus, 0, 0, "", true},
        {Kind::Knob, Down, 189, 0, 500, "", false},  // the main keyboard's minus
        {Kind::Knob, Down, kGuiKeySpace, 0, 500, "", false},
        {Kind::Knob, Down, kGuiKeyEscape, 0, 500, "", false},
        {Kind::Knob, Repeat, kGuiKeyUp, 0, 500, "value 000001fe", true},
        {Kind::Knob, Captured, kGuiKeyUp, 0, 500, "", false},
        {Kind::Knob, Disabled, kGuiKeyUp, 0, 500, "value 000001fe", true},
        {Kind::AmtKnob, Down, kGuiKeyLeft, 0, 1000, "value 000003de", true},
        {Kind::AmtKnob, Down, kGuiKeyNumPadMinus, 0, 500, "value 000001f3", true},
        {Kind::AmtKnob, Repeat, kGuiKeyRight, kShift, 0, "value 00000001", true},
        {Kind::AmtKnob, Down, kGuiKeyEscape, 0, 0, "", false},
        // Fader: left and right only.
        {Kind::Fader, Down, kGuiKeyLeft, 0, 500, "value 000001ea", true},
        {Kind::Fader, Down, kGuiKeyRight, kShift, 500, "value 000001f5", true},
        {Kind::Fader, Down, kGuiKeyRight, 0, 1000, "", true},
        {Kind::Fader, Down, kGuiKeyUp, 0, 500, "", false},
        {Kind::Fader, Down, kGuiKeyNumPadMinus, 0, 0, "", true},
        {Kind::Fader, Down, kGuiKeyNumPadPlus, 0, 1000, "", true},
        {Kind::Fader, Repeat, kGuiKeyLeft, 0, 500, "value 000001ea", true},
        {Kind::Fader, Down, kGuiKeyEscape, 0, 500, "", false},
        // LED: the pressed bit; space reports the value as it stands and is not consumed.
        {Kind::Led, Down, kGuiKeyUp, 0, 0, "value 80000001", true},
        {Kind::Led, Down, kGuiKeyUp, 0, 2, "", true},
        {Kind::Led, Down, kGuiKeyDown, 0, 1, "value 80000000", true},
        {Kind::Led, Down, kGuiKeySpace, 0, 1, "value 80000001", false},
        {Kind::Led, Down, kGuiKeyLeft, 0, 1, "", false},
        {Kind::Led, Down, kGuiKeyNumPadPlus, 0, 1, "", false},
        {Kind::Led, Repeat, kGuiKeyUp, 0, 0, "", false},
        {Kind::Led, Down, kGuiKeyEscape, 0, 1, "", false},
        // Slide switches: plain positions; space toggles bit 0, clamped.
        {Kind::Slide, Down, kGuiKeyUp, 0, 0, "value 00000001", true},
        {Kind::Slide, Down, kGuiKeyNumPadPlus, 0, 2, "", true},
        {Kind::Slide, Down, kGuiKeyDown, 0, 0, "", true},
        {Kind::Slide, Down, kGuiKeyNumPadMinus, 0, 2, "value 00000001", true},
        {Kind::Slide, Down, kGuiKeySpace, 0, 2, "", true},
        {Kind::Slide, Down, kGuiKeySpace, 0, 0, "value 00000001", true},
        {Kind::Slide, Down, kGuiKeySpace, 0, 1, "value 00000000", true},
        {Kind::Slide, Down, kGuiKeyRight, 0, 0, "", false},
        {Kind::Slide, Repeat, kGuiKeyUp, 0, 0, "", false},
        {Kind::Slide, Down, kGuiKeyEscape, 0, 1, "", true},
        {Kind::HSlide, Down, kGuiKeyUp, 0, 1, "value 00000002", true},
        {Kind::HSlide, Down, kGuiKeySpace, 0, 2, "", true},
        {Kind::HSlide, Captured, kGuiKeyUp, 0, 1, "", false},
        // Switch: steps as data by default, else with the pressed bit; deaf while disabled.
        {Kind::Switch, Down, kGuiKeyRight, 0, 0, "data 1", true},
        {Kind::Switch, Down, kGuiKeyUp, 0, 2, "", true},
        {Kind::Switch, Down, kGuiKeyNumPadMinus, 0, 2, "data 1", true},
        {Kind::Switch, Down, kGuiKeyLeft, 0, 0, "", true},
        {Kind::Switch, NoDataReport, kGuiKeyUp, 0, 1, "value 80000002", true},
        {Kind::Switch, Down, kGuiKeySpace, 0, 1, "value 80000001", true},
        {Kind::Switch, Down, kGuiKeyEscape, 0, 1, "", true},
        {Kind::Switch, Repeat, kGuiKeyRight, 0, 0, "", false},
        {Kind::Switch, Disabled, kGuiKeyRight, 0, 0, "", false},
        {Kind::Switch, Captured, kGuiKeyRight, 0, 0, "", false},
    };
    // Each row builds a fresh control, and clearing controls at the end destroys it, so no state
    // carries between rows.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(NameOf(row.kind)) + " key " + std::to_string(row.key) + " mode " +
                     std::to_string(row.mode) + " from " + std::to_string(row.start));
        GuiControl* control = Make(row.kind);
        control->SetListener(&fx);
        control->SetValue(row.start, false);
        ASSERT_EQ(control->GetValue(), row.start);
        if (row.mode == Disabled)
            control->Disable(false);
        if (row.mode == NoDataReport)
            dynamic_cast<FxSwitch*>(control)->SetDataReportFlag(false);
        if (row.mode == Captured) {
            const GuiRect r = control->GetRect();
            // A press inside the rectangle holds the control by the mouse. The key is then refused
            // and reports nothing.
            Mouse(InputKind::LButtonDown, r.left + 1, r.top + 1);
        }
        fx.log.clear();
        // The Repeat rows show a knob or fader stepping on a held key, while the LED, slide
        // switches and switch ignore repeats.
        const bool consumed = row.mode == Repeat ? control->OnKeyRepeat(nullptr, row.key, 0, row.flags)
                                                 : control->OnKeyDown(nullptr, row.key, 0, row.flags);
        EXPECT_EQ(consumed, row.consumed);
        const guitest::EventLog expected =
            *row.report ? guitest::EventLog{row.report} : guitest::EventLog{};
        EXPECT_EQ(fx.log, expected);
        // The control's own value waits for its owner.
        EXPECT_EQ(control->GetValue(), row.start);
        if (row.mode == Captured)
            Mouse(InputKind::LButtonUp, control->GetRect().left + 1, control->GetRect().top + 1);
        controls.clear();
    }
}

TEST_F(FxControlTest, TypedCharactersStopAtKnobsAndFaders)
{
    struct Row {
        Kind kind;
        bool consumed;
        const char* report;
    };
    // The framework switch would report a typed space as a press.
    const Row rows[] = {{Kind::Knob, true, ""}, {Kind::AmtKnob, true, ""}, {Kind::Fader, true, ""},
                        {Kind::Led, false, ""}, {Kind::Slide, false, ""}, {Kind::Switch, false, ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(NameOf(row.kind));
        // The knobs and fader consume 'a', space and '+' without reporting. The LED, slide switch
        // and switch pass all three on.
        GuiControl* control = Make(row.kind);
        control->SetListener(&fx);
        fx.log.clear();
        for (int32_t c : {'a', ' ', '+'})
            EXPECT_EQ(control->OnChar(nullptr, c), row.consumed) << c;
        EXPECT_TRUE(fx.log.empty());
        controls.clear();
    }
}

// Through the window: a click with the keyboard flag takes the focus, the
// arrows and numeric pad step the knob while it is not held, Esc lets go.
TEST_F(FxControlTest, FocusedKnobStepsFromTheKeyboardUntilEsc)
{
    // Default placement (40, 30) with a 20 x 20 knob strip, so (50, 40) is the knob's centre.
    auto* knob = static_cast<FxKnob*>(Make(Kind::Knob));
    knob->SetKeyboardFlag(true);
    knob->SetListener(&fx);
    knob->SetValue(500, false);
    // Writes each reported value back, so every key steps from the previous result.
    fx.onValue = [](GuiControl* c, int32_t v) { c->SetValue(v, true); };

    Mouse(InputKind::LButtonDown, 50, 40);
    EXPECT_TRUE(knob->HasKeyFocus());
    fx.log.clear();
    Key(39);  // held by the mouse: ignored
    EXPECT_TRUE(fx.log.empty());
    Mouse(InputKind::LButtonUp, 50, 40);
    // Resets to 500 so the key steps below start from a known value.
    knob->SetValue(500, false);
    fx.log.clear();
    Key(39);
    Key(107);
    Key(109, kGuiShiftKey);
    Key(38, 0, true);
    // The four keys step 500 to 510, then 511, back to 510, and finally 520 on the repeat.
    EXPECT_EQ(fx.log, (guitest::EventLog{"value 000001fe", "value 000001ff", "value 000001fe", "value 00000208"}));
    Key(27);
    EXPECT_FALSE(knob->HasKeyFocus());
    fx.log.clear();
    Key(39);
    EXPECT_TRUE(fx.log.empty());

    // Without the flag Esc leaves a focus given by other means alone.
    knob->SetKeyboardFlag(false);
    // Focus given directly, not by a click on a control with the keyboard flag.
    knob->SetKeyFocus(0);
    Key(27);
    EXPECT_TRUE(knob->HasKeyFocus());
}

// ---- mouse ----

TEST_F(FxControlTest, HorizontalSlideSwitchPicksFromTheRightEndUp)
{
    struct Row {
        int32_t width, positions;
        std::vector<std::pair<int32_t, int32_t>> xToPosition;
    };
    // With 60 wide and 3 positions the step is 20: x 0..19 gives 2, 20..39 gives 1 and 40..59
    // gives 0. Points outside clamp, so x -7 gives 2 and x 75 gives 0.
    const Row rows[] = {
        {60, 3, {{0, 2}, {19, 2}, {20, 1}, {39, 1}, {40, 0}, {59, 0}, {-7, 2}, {75, 0}}},
        {100, 2, {{0, 1}, {49, 1}, {50, 0}, {99, 0}}},
        // Narrower than its positions: a step of 0 pixels counts as 1.
        {2, 3, {{0, 2}, {1, 1}, {2, 0}}},
        {84, 1, {{0, 0}, {83, 0}}},
    };
    for (const Row& row : rows) {
        // Built from the record alone and never placed, so PositionAt is fed x values counted from
        // the control's left edge.
        FxHorizontalSlideSwitch slide;
        GuiSlideSwitchParam p;
        p.strip = &hslideStrip;
        p.width = row.width;
        p.height = 10;
        p.positions = row.positions;
        ASSERT_TRUE(slide.Create(&p, kTag, 0));
        for (auto [x, position] : row.xToPosition)
            EXPECT_EQ(slide.PositionAt(x, 5), position) << row.width << " wide, " << row.positions << ", x " << x;
    }
}

TEST_F(FxControlTest, HorizontalSlideSwitchPressAndDrag)
{
    auto* slide = static_cast<FxHorizontalSlideSwitch*>(Make(Kind::HSlide, 40, 30));
    ASSERT_EQ(slide->GetRect().Width(), 20);  // strip width / positions
    slide->SetListener(&fx);
    fx.onValue = [](GuiControl* c, int32_t v) { c->SetValue(v, true); };

    // 20 wide, 3 positions: step 6; 0..5 gives 2, 6..11 gives 1, 12..17 and past gives 0.
    Mouse(InputKind::LButtonDown, 41, 35);
    Mouse(InputKind::MouseMove, 47, 35);
    Mouse(InputKind::MouseMove, 50, 35);  // the same position: no report
    Mouse(InputKind::MouseMove, 75, 35);
    Mouse(InputKind::LButtonUp, 75, 35);
    Mouse(InputKind::MouseMove, 41, 35);  // released: nothing
    EXPECT_EQ(fx.log,
              (guitest::EventLog{"begin", "value 00000002", "value 00000001", "value 00000000", "end"}));

    // Without the drag flag only the press moves it.
    slide->SetDragFlag(false);
    fx.log.clear();
    // Local x 7 gives position 1. The move back to 41 is ignored without the drag flag.
    Mouse(InputKind::LButtonDown, 47, 35);
    Mouse(InputKind::MouseMove, 41, 35);
    Mouse(InputKind::LButtonUp, 41, 35);
    EXPECT_EQ(fx.log, (guitest::EventLog{"begin", "value 00000001", "end"}));
}

// A drag whose capture is taken away still ends its edit, once.
TEST_F(FxControlTest, DragsLosingTheCaptureEndTheirEdit)
{
    // The fader, slide switch and horizontal slide switch each lose the capture between a move and
    // the button-up. The log must open with "begin" and close with the single "end".
    for (Kind kind : {Kind::Fader, Kind::Slide, Kind::HSlide}) {
        SCOPED_TRACE(NameOf(kind));
        GuiControl* control = Make(kind);
        control->SetListener(&fx);
        fx.log.clear();
        const GuiRect r = control->GetRect();
        Mouse(InputKind::LButtonDown, r.left + 2, r.top + 2);
        Mouse(InputKind::MouseMove, r.left + 4, r.top + 3);
        InputEvent lost;
        lost.kind = InputKind::CaptureLost;
        backend.Inject(window.GetHandle(), lost);
        Mouse(InputKind::LButtonUp, r.left + 4, r.top + 3);
        ASSERT_FALSE(fx.log.empty());
        EXPECT_EQ(fx.log.front(), "begin");
        EXPECT_EQ(std::count(fx.log.begin(), fx.log.end(), "end"), 1);
        EXPECT_EQ(fx.log.back(), "end");
        controls.clear();
    }
}

TEST_F(FxControlTest, StretchedTapEditorMapsPointsBack)
{
    FxTapEditor taps;
    FxTapEditorParam p;
    p.x = 0, p.y = 0, p.width = 200, p.height = 60;
    p.tapCount = 2;
    p.centreX = 100.0f, p.centreY = 55.0f, p.innerRadius = 10.0f, p.outerRadius = 40.0f;
    p.tapSize = 4.0f, p.pressDistance = 5.0f;
    p.normalFill = 0xFF2050E0u;
    p.normalPenWidth = 1.0f;
    // Drawn points sit twice as far from centreX as the framework's ring puts them.
    p.horizontalScale = 2.0f;
    ASSERT_TRUE(taps.Create(&p, kTag, 0));

    // trunc((x - cx) / s + cx + 0.5).
    for (auto [x, back] : {std::pair{100, 100}, {120, 110}, {80, 90}, {0, 50}, {181, 141}})
        EXPECT_EQ(taps.Unstretch(x), back) << x;

    taps.SetListener(&fx);
    layer->AddControl(&taps, false);
    taps.Show(true);
    // Tap 0 a quarter of the way round on the outer ring: on the framework's
    // ring at (100 - 28.28, 26.72), drawn at twice the distance from the centre.
    const GuiTapEditorRecord place{2, 0, 0.25f, 1.0f};
    taps.SetData(&place, true);
    taps.Update(true, true);
    const GuiPointF ring = taps.GetTapPosition(0);
    // Stretch goes the other way: 100 + 2 x (71.716 - 100) is about 43.43.
    const float drawnX = taps.Stretch(ring.x);
    EXPECT_NEAR(drawnX, 100.0f - 2.0f * 28.284f, 0.01f);
    // The drawn tap carries the fill colour. The framework position beside it stays fully
    // transparent, alpha 0.
    EXPECT_EQ(Pixel(static_cast<int32_t>(std::lround(drawnX)), static_cast<int32_t>(std::lround(ring.y))),
              0xFF2050E0u);
    EXPECT_EQ(Pixel(static_cast<int32_t>(std::lround(ring.x)), static_cast<int32_t>(std::lround(ring.y))) >> 24, 0u);

    // A press on the drawn tap picks it; its report is the unstretched point.
    Mouse(InputKind::LButtonDown, static_cast<int32_t>(std::lround(drawnX)), static_cast<int32_t>(ring.y));
    ASSERT_EQ(fx.taps.size(), 1u);
    EXPECT_EQ(fx.taps[0].tap, 0);
    EXPECT_NEAR(fx.taps[0].a, 0.25f, 0.02f);
    EXPECT_NEAR(fx.taps[0].b, 1.0f, 0.05f);
    // Dragging 20 pixels right moves the tap 10 framework pixels.
    Mouse(InputKind::MouseMove, static_cast<int32_t>(std::lround(drawnX)) + 20, static_cast<int32_t>(ring.y));
    ASSERT_EQ(fx.taps.size(), 2u);
    const GuiTapPoint moved = taps.PointToTap(ring.x + 10.0f, ring.y);
    EXPECT_NEAR(fx.taps[1].a, moved.angle, 0.02f);
    Mouse(InputKind::LButtonUp, static_cast<int32_t>(std::lround(drawnX)) + 20, static_cast<int32_t>(ring.y));
    // A press where the unstretched tap would be picks nothing.
    Mouse(InputKind::LButtonDown, static_cast<int32_t>(std::lround(ring.x)), static_cast<int32_t>(ring.y));
    Mouse(InputKind::LButtonUp, static_cast<int32_t>(std::lround(ring.x)), static_cast<int32_t>(ring.y));
    EXPECT_EQ(fx.taps.size(), 2u);
    // Destroyed explicitly after being added to the layer, before the local editor goes out of
    // scope.
    taps.Destroy();
}

TEST_F(FxControlTest, CreationRefusesRecordsItCannotDraw)
{
    // Each record lacks one thing a control needs to draw: a strip, a frame count, positions or a
    // handle. A null record is refused as well.
    GuiKnobParam noStrip;
    noStrip.frames = 99;
    GuiKnobParam noFrames;
    noFrames.strip = &knobStrip;
    noFrames.frames = 0;
    GuiAmountKnobParam amtNoStrip;
    GuiLedParam ledNoFrames;
    ledNoFrames.strip = &ledStrip;
    ledNoFrames.frames = 0;
    GuiSlideSwitchParam noPositions;
    noPositions.strip = &slideStrip;
    noPositions.positions = 0;
    GuiSlideSwitchParam slideNoStrip;
    GuiSwitchParam switchNoPositions;
    switchNoPositions.strip = &switchStrip;
    switchNoPositions.positions = 0;
    GuiFaderParam noHandle;
    FxTapEditorParam zeroScale;
    // Unstretch divides by this scale, so 0 and NaN are both refused at creation.
    zeroScale.horizontalScale = 0.0f;
    FxTapEditorParam nanScale;
    nanScale.horizontalScale = std::nanf("");

    FxKnob knob;
    EXPECT_FALSE(knob.Create(&noStrip, kTag, 0));
    EXPECT_FALSE(knob.Create(&noFrames, kTag, 0));
    EXPECT_FALSE(knob.Create(static_cast<const GuiKnobParam*>(nullptr), kTag, 0));
    FxAmountKnob amt;
    EXPECT_FALSE(amt.Create(&amtNoStrip, kTag, 0));
    FxLed led;
    EXPECT_FALSE(led.Create(&ledNoFrames, kTag, 0));
    FxSlideSwitch slide;
    EXPECT_FALSE(slide.Create(&noPositions, kTag, 0));
    EXPECT_FALSE(slide.Create(&slideNoStrip, kTag, 0));
    FxHorizontalSlideSwitch hslide;
    EXPECT_FALSE(hslide.Create(&noPositions, kTag, 0));
    FxSwitch sw;
    EXPECT_FALSE(sw.Create(&switchNoPositions, kTag, 0));
    FxGainFader fader;
    EXPECT_FALSE(fader.Create(&noHandle, kTag, 0));
    FxTapEditor taps;
    EXPECT_FALSE(taps.Create(&zeroScale, kTag, 0));
    EXPECT_FALSE(taps.Create(&nanScale, kTag, 0));
    for (const GuiControl* c : std::initializer_list<const GuiControl*>{&knob, &amt, &led, &slide, &hslide, &sw,
                                                                          &fader, &taps})
        EXPECT_FALSE(c->IsCreated());
}

// ---- pixels ----

TEST_F(FxControlTest, FramesFollowTheValue)
{
    struct Row {
        Kind kind;
        int32_t value;
        int32_t frame;
    };
    // Knob (11 frames, 0..1000): trunc(value / 1000 x 11 - 1 / 10).
    const Row rows[] = {
        {Kind::Knob, 0, 0},     {Kind::Knob, 90, 0},     {Kind::Knob, 200, 2},  {Kind::Knob, 500, 5},
        {Kind::Knob, 910, 9},   {Kind::Knob, 950, 10},   {Kind::Knob, 1000, 10}, {Kind::AmtKnob, 910, 9},
        {Kind::Led, 0, 0},      {Kind::Led, 2, 2},       {Kind::Led, 7, 2},     {Kind::Slide, 1, 1},
        {Kind::Slide, 2, 2},    {Kind::HSlide, 0, 0},    {Kind::HSlide, 2, 2},  {Kind::Switch, 1, 2},
        {Kind::Switch, 2, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(NameOf(row.kind)) + " at " + std::to_string(row.value));
        GuiControl* control = Make(row.kind);
        // The value is set with a repaint, and Update then brings the frame onto the layer.
        // FrameAt reads the frame colour at the control's centre.
        control->SetValue(row.value, true);
        control->Update(true, true);
        const GuiRect r = control->GetRect();
        EXPECT_EQ(FrameAt((r.left + r.right) / 2, (r.top + r.bottom) / 2), row.frame);
        controls.clear();
    }
}

TEST_F(FxControlTest, DisabledControlsDrawAtTheirOpacity)
{
    for (Kind kind : {Kind::Knob, Kind::Led, Kind::HSlide, Kind::Switch}) {
        SCOPED_TRACE(NameOf(kind));
        GuiControl* control = Make(kind);
        const GuiRect r = control->GetRect();
        const int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        // Enabled, the centre pixel is fully opaque.
        EXPECT_EQ(Pixel(cx, cy) >> 24, 0xFFu);
        control->Disable(true);
        control->Update(false, true);
        // Disabled, it drops to half of 0xFF, 127.5, within 1.
        EXPECT_NEAR(static_cast<double>(Pixel(cx, cy) >> 24), 127.5, 1.0);
        controls.clear();
    }
}

// Every pixel fully inside one of the eight bracket rectangles is the
// highlight colour; every pixel no rectangle touches is the control's own.
void ExpectBrackets(GuiBitmap& bitmap, const GuiRect& control, const BracketGeometry& g, uint32_t colour,
                    const GuiRect& area)
{
    // Both tests pass a geometry, colour and area. Pixels that are only partly covered by a
    // rectangle are not checked either way.
    const BracketRects rects = BracketRectsOf(control, g);
    int32_t lit = 0;
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x) {
            bool full = false, touched = false;
            for (const GuiRect& b : rects.rects) {
                // Filled half a pixel up and left: the first row and column are partly covered.
                full |= x >= b.left && x <= b.right - 2 && y >= b.top && y <= b.bottom - 2;
                // A pixel counts as touched one row and column further up and left, where the
                // half-pixel shift reaches.
                touched |= x >= b.left - 1 && x <= b.right - 1 && y >= b.top - 1 && y <= b.bottom - 1;
            }
            const uint32_t pixel = guitest::PixelAt(bitmap, x, y);
            if (full) {
                ++lit;
                EXPECT_EQ(pixel, colour) << x << "," << y;
            } else if (!touched) {
                EXPECT_NE(pixel, colour) << x << "," << y;
            }
        }
    // More than 4 fully lit pixels per rectangle on average, so brackets thinner than that fail.
    EXPECT_GT(lit, 8 * 4);
}

TEST_F(FxControlTest, FocusBracketsAndTheirErasure)
{
    const uint32_t colour = 0xFF00FF40u;
    auto* knob = static_cast<FxKnob*>(Make(Kind::Knob, 40, 30));
    auto* led = static_cast<FxLed*>(Make(Kind::Led, 120, 30));
    knob->SetHighlightColor(colour);
    knob->SetHighlightWidth(4);
    const BracketGeometry g{8, -2, -2, 2, 2};
    knob->SetBracketGeometry(g);
    knob->SetKeyboardFlag(true);
    knob->SetListener(&fx);
    led->SetListener(&fx);
    // The knob's 40..60 x 30..50 rectangle widened by the highlight width of 4 on each side.
    const GuiRect area{36, 26, 64, 54};

    // The first click takes the focus; the brackets show from the next update.
    Mouse(InputKind::LButtonDown, 50, 40);
    Mouse(InputKind::LButtonUp, 50, 40);
    ASSERT_TRUE(knob->HasKeyFocus());
    // The brackets appear only on this update, after the click has given the focus.
    knob->Update(false, true);
    GuiBitmap& bitmap = *layer->GetContext()->GetBitmap();
    ExpectBrackets(bitmap, knob->GetRect(), g, colour, area);
    // Right-hand brackets end at right + ex - 4, the bottom ones at bottom + ey.
    EXPECT_EQ(Pixel(56, 29), colour);
    EXPECT_NE(Pixel(58, 29), colour);
    EXPECT_EQ(Pixel(39, 50), colour);
    EXPECT_NE(Pixel(39, 52), colour);

    // A click on a control without the keyboard flag takes the focus away,
    // and the knob's repaint clears its halo.
    Mouse(InputKind::LButtonDown, 125, 33);
    Mouse(InputKind::LButtonUp, 125, 33);
    EXPECT_FALSE(knob->HasKeyFocus());
    EXPECT_FALSE(led->HasKeyFocus());
    knob->Update(false, true);
    // Inside the halo but outside the knob's own 20 x 20, every pixel must be back to 0.
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x) {
            const bool inside = x >= 40 && x < 60 && y >= 30 && y < 50;
            if (!inside) {
                ASSERT_EQ(Pixel(x, y), 0u) << x << "," << y;
            }
        }
}

TEST_F(FxControlTest, FaderShadeBoxUnderItsBrackets)
{
    auto* fader = static_cast<FxGainFader*>(Make(Kind::Fader, 40, 30));
    fader->SetHighlightColor(0xFFFFFFFFu);
    fader->SetHighlightWidth(6);
    const BracketGeometry g{6, -5, 0, 0, -1};
    fader->SetBracketGeometry(g);
    fader->SetValue(1000, true);  // the handle at the right end
    const GuiRect r = fader->GetRect();
    // Placed at (40, 30) and 60 x 12.
    ASSERT_EQ(r, (GuiRect{40, 30, 100, 42}));
    fader->SetKeyFocus(0);
    fader->Update(false, true);
    GuiBitmap& bitmap = *layer->GetContext()->GetBitmap();
    // The area is the rectangle widened by the highlight width of 6 on the left and right only.
    ExpectBrackets(bitmap, r, g, 0xFFFFFFFFu, GuiRect{34, 30, 106, 42});
    // The shade box runs from (left - 5, top) to (right, bottom - 1), over a cleared halo.
    EXPECT_EQ(Pixel(44, 35), 0x20000000u);
    EXPECT_EQ(Pixel(60, 36), 0x20000000u);
    EXPECT_EQ(Pixel(60, 41) >> 24, 0u);
    EXPECT_EQ(Pixel(101, 36) >> 24, 0u);
    // The halo widens the fader sideways only.
    fader->ReleaseKeyFocus();
    // A marker one row above the rectangle must survive the repaint, while the shade pixels inside
    // go back to 0.
    guitest::SetPixel(bitmap, 60, 29, 0xFF123456u);
    fader->Update(false, true);
    EXPECT_EQ(Pixel(44, 35), 0u);
    EXPECT_EQ(Pixel(60, 36), 0u);
    EXPECT_EQ(Pixel(60, 29), 0xFF123456u);
}

}  // namespace
