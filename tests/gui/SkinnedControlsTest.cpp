// The skinned controls: the keyboard's built-in layout against a model of its
// geometry and its two glide orders, the text field's value keys and scaled
// drag, its focus highlight, the text button's body, outline and label, and
// the button's frames and key-focus flag.
#include <gtest/gtest.h>

#include <algorithm>

#include "GuiTestSupport.h"
#include "ControlTestFixture.h"
#include "gui/GuiDrawContext.h"
#include "gui/SkinImageSet.h"
#include "gui/SkinnedButton.h"
#include "gui/SkinnedTextField.h"
#include "gui/SkinnedKeyboard.h"
#include "gui/SkinnedTextButton.h"

using pelm::platform::InputKind;
using pelm::synth::SkinnedButton;
using pelm::synth::SkinnedTextField;
using pelm::synth::SkinnedKeyboard;
using pelm::synth::SkinnedTextButton;
using pelm::synth::SkinnedTextButtonParam;

namespace {

class Listener : public GuiControlListener {
public:
    void OnControlValueChanged(GuiControl*, int32_t value) override
    {
        const auto v = static_cast<uint32_t>(value);
        // The pressed bit is tested on the unsigned copy and then masked off, so a note 24 with
        // kGuiValuePressed set logs "down 24" and the same note without it logs "up 24".
        log.push_back((v & kGuiValuePressed ? "down " : "up ") + std::to_string(v & ~kGuiValuePressed));
    }
    void OnControlBeginEdit(GuiControl*) override { log.push_back("begin"); }
    void OnControlEndEdit(GuiControl*) override { log.push_back("end"); }
    bool OnControlCaptureLost(GuiControl*) override
    {
        log.push_back("lost");
        return false;
    }
    // List events log their kind and value, so the text field's drag step to 11 appears as "list
    // 0:11" right after its "up 11".
    bool OnListEvent(GuiControl*, int32_t kind, int32_t value, void*) override
    {
        log.push_back("list " + std::to_string(kind) + ":" + std::to_string(value));
        return false;
    }
    std::vector<std::string> log;
};

// The keyboard's geometry, worked out from the notes: 52 white keys 30
// pixels wide from A0 (note 21); each black key 16 x 97, placed on the
// boundary of the white keys around it, C# and F# 4 pixels to the left, D#
// and A# 4 pixels to the right, G# centred.
uint8_t ModelKey(int32_t x, int32_t y)
{
    // Points outside the 1560 x 150 keyboard give kNoKey, which the point table below expects as
    // 255.
    if (x < 0 || y < 0 || x >= 1560 || y >= 150)
        return SkinnedKeyboard::kNoKey;
    auto isBlack = [](int32_t note) {
        const int32_t pc = note % 12;
        return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
    };
    // White starts at -1 so that, after A0 (note 21), it holds 0: the index of the last white key
    // seen, which each black key sits just after.
    int32_t white = -1;
    for (int32_t note = 21; note <= 108; ++note) {
        if (!isBlack(note)) {
            ++white;
            continue;
        }
        const int32_t pc = note % 12;
        // C# and F# move 4 left, G# stays centred, and D# and A# (pitch classes 3 and 10) move 4
        // right.
        const int32_t shift = pc == 1 || pc == 6 ? -4 : pc == 8 ? 0 : 4;
        // Black keys are 16 wide around the boundary 30 x (white + 1). For A#0 (note 22), white is
        // 0, so left = 30 + 4 - 8 = 26 and it spans 26..41. For C#1 (note 25), white is 2, so left
        // = 90 - 4 - 8 = 78.
        const int32_t left = 30 * (white + 1) + shift - 8;
        // Black keys take only the top 97 rows; below that, and between black keys, the white pass
        // decides.
        if (y < 97 && x >= left && x < left + 16)
            return static_cast<uint8_t>(note - 21);
    }
    // The second pass returns the white key numbered x / 30. For x 45 that is white 1, B0, note
    // 23, key 2.
    white = -1;
    for (int32_t note = 21; note <= 108; ++note)
        if (!isBlack(note) && ++white == x / 30)
            return static_cast<uint8_t>(note - 21);
    return SkinnedKeyboard::kNoKey;
}

// Every x is checked at six rows, including both sides of the black keys' 96/97 edge and the
// bottom row 149. A table of hand-picked points then follows.
TEST(SkinnedKeyboard, BuiltInLayoutAgreesWithTheKeyGeometry)
{
    for (const int32_t y : {0, 50, 96, 97, 120, 149})
        for (int32_t x = 0; x < 1560; ++x)
            ASSERT_EQ(SkinnedKeyboard::KeyFromPoint(x, y), ModelKey(x, y)) << x << "," << y;
    struct Point {
        int32_t x, y;
        uint8_t key;
    };
    // Point (1531, 0) lies right of A#7 (1496..1511), so it falls to white 51, C8, key 87. The
    // last four points are off the keyboard.
    const Point points[] = {{45, 50, 2},    {70, 50, 3},   {80, 50, 4},     {1529, 120, 86}, {1531, 0, 87},
                            {2700, 10, 255}, {-1, 50, 255}, {10, 150, 255}, {10, -1, 255}};
    for (const Point& p : points)
        EXPECT_EQ(SkinnedKeyboard::KeyFromPoint(p.x, p.y), p.key) << p.x << "," << p.y;
}

// The shared control rig; reports go to the listener above.
class SkinnedControlsTest : public guitest::ControlTest {
protected:
    // Each control reports to this fixture's listener and is shown on the shared layer.
    void Add(GuiControl& control)
    {
        control.SetListener(&reports);
        layer->AddControl(&control, false);
        control.Show(false);
    }
    // Reads a pixel of the layer's offscreen picture, in layer coordinates.
    uint32_t Pixel(int32_t x, int32_t y) { return guitest::PixelAt(*layer->GetContext()->GetBitmap(), x, y); }

    Listener reports;
};

// A glide from one key to another reports the same notes in both modes. Mode 0 presses the new key
// before releasing the old, while mode 1 releases first. Begin and end frame the gesture only once
// a key has been reached.
TEST_F(SkinnedControlsTest, KeyboardGlidesInEitherOrder)
{
    GuiBitmap keys;
    ASSERT_TRUE(keys.Create(8, 8));
    GuiKeyboardParam param;
    param.width = 1560;
    param.height = 150;
    param.keys = &keys;
    // With baseNote 21, a key reports its index plus 21, so key 3 at x 70 logs "down 24".
    param.keyCount = 88;
    param.baseNote = 21;
    struct Row {
        int32_t mode;
        std::vector<GuiPoint> path;  // press at the first point, moves, release
        std::vector<std::string> log;
    };
    // Key 3 (note 24) at x 70, key 5 (note 26) at x 100, key 4 (the black key, note 25) at x 80 high up.
    const Row rows[] = {
        {0, {{70, 120}, {100, 120}}, {"begin", "down 24", "down 26", "up 24", "up 26", "end"}},
        {1, {{70, 120}, {100, 120}}, {"begin", "down 24", "up 24", "down 26", "up 26", "end"}},
        {0, {{70, 120}, {72, 120}, {80, 40}}, {"begin", "down 24", "down 25", "up 24", "up 25", "end"}},
        // Off the keyboard releases the key; coming back presses again.
        {1, {{100, 120}, {1600, 120}, {100, 120}}, {"begin", "down 26", "up 26", "down 26", "up 26", "end"}},
        // A press below the keyboard begins at the first key reached.
        {0, {{100, 170}, {100, 120}}, {"begin", "down 26", "up 26", "end"}},
        {0, {{100, 170}, {200, 170}}, {}},
    };
    // Each row builds its own keyboard, so neither the glide mode nor a held key carries into the
    // next row.
    for (const Row& row : rows) {
        SkinnedKeyboard keyboard;
        ASSERT_TRUE(keyboard.Create(&param, GuiTag('k', 'e', 'y', 's'), 0));
        keyboard.SetGlideMode(row.mode);
        Add(keyboard);
        // Cleared after Add, so the log holds only the gesture's reports.
        reports.log.clear();
        GuiMouse* mouse = GuiGetMouse();
        // The press, moves and release go straight to the keyboard's handlers with the global
        // mouse, not through the back-end. The release uses the path's last point.
        keyboard.OnLButtonDown(mouse, row.path[0].x, row.path[0].y, 0);
        for (size_t i = 1; i < row.path.size(); ++i)
            keyboard.OnMouseMove(mouse, row.path[i].x, row.path[i].y, 0);
        keyboard.OnLButtonUp(mouse, row.path.back().x, row.path.back().y, 0);
        // The row index is worked out from the element's address within the array.
        EXPECT_EQ(reports.log, row.log) << "mode " << row.mode << " row " << (&row - rows);
        keyboard.Destroy();
    }
}

// Text fields at (20, 20), 80 x 40, over a glyph strip 10 wide and 20 x 128 high.
class SkinnedTextFieldTest : public SkinnedControlsTest {
protected:
    void SetUp() override
    {
        SkinnedControlsTest::SetUp();
        ASSERT_TRUE(strip.Create(10, 20 * 128));
    }
    void Place(SkinnedTextField& field, int32_t value, int32_t minimum, int32_t maximum, float coarse = 0.5f)
    {
        GuiTextFieldParam param;
        param.x = 20;
        param.y = 20;
        param.width = 80;
        param.height = 40;
        param.glyphs = &strip;
        param.columns = 8;
        param.minimum = minimum;
        param.maximum = maximum;
        param.dragStep = 2;
        param.coarseDragFactor = coarse;
        param.fineDragFactor = 0.1f;
        ASSERT_TRUE(field.CreateColored(&param, GuiTag('e', 'd', 't', 'x'), 0));
        // The value is set without a report, and before Add hooks up the listener in any case.
        field.SetValue(value, false);
        Add(field);
    }
    // Key-downs go through the back-end to the window, so they reach whichever control holds the
    // key focus.
    void Key(int32_t vk)
    {
        pelm::platform::InputEvent event;
        event.kind = InputKind::KeyDown;
        event.keyCode = vk;
        backend.Inject(window.GetHandle(), event);
    }
    GuiBitmap strip;
};

// The value keys step the value within 0..11, and they report even when clamping leaves it
// unchanged. Other keys report nothing.
TEST_F(SkinnedTextFieldTest, ValueKeysClampAndAlwaysReport)
{
    struct Row {
        int32_t value;
        int32_t vk;  // Left 37, Up 38, Right 39, Down 40
        const char* report;
    };
    // Right from 10 gives 11 and Left from 10 gives 8. Up at the maximum 11 and Down at 0 stay
    // where they are and still report once. Left from 1 stops at 0, and key 65 reports nothing.
    const Row rows[] = {{10, 39, "up 11"}, {10, 37, "up 8"}, {11, 38, "up 11"}, {0, 40, "up 0"}, {1, 37, "up 0"},
                        {5, 65, nullptr}};
    for (const Row& row : rows) {
        SkinnedTextField field;
        Place(field, row.value, 0, 11);
        // (30, 30) lies inside the field's 20..100 x 20..60.
        Click(InputKind::LButtonDown, 30, 30);  // focusable: takes the key focus
        Click(InputKind::LButtonUp, 30, 30);
        ASSERT_TRUE(field.HasKeyFocus());
        reports.log.clear();
        Key(row.vk);
        if (row.report)
            EXPECT_EQ(reports.log, std::vector<std::string>{row.report}) << row.value << " " << row.vk;
        else
            EXPECT_TRUE(reports.log.empty());
        // Checked on every row, so each new field starts with no key focus.
        Key(27);  // Escape gives the key focus up
        EXPECT_FALSE(field.HasKeyFocus());
        field.Destroy();
    }
}

// Pixels times the factor (times the multiplier, unless Shift is held) are reported only as whole
// steps. Each step is reported as a value and as list event 0 with the same value. The release
// logs "lost" then "end".
TEST_F(SkinnedTextFieldTest, DragReportsWholeStepsWithListEventZero)
{
    struct Row {
        float coarse;
        uint8_t multiplier;
        uint32_t flags;
        int32_t pixels;  // one pixel up per move
        std::vector<std::string> log;
    };
    // Row 1: 5 pixels at 0.5 reach 2.5, giving reports at 11 and 12. Row 2: 2 pixels at 0.5 x 2
    // give the same result. The last row: 3 per pixel gives 13, then 16 clamped to 15, and the
    // last two pixels change nothing, so they report nothing.
    const Row rows[] = {
        {0.5f, 1, 0, 5, {"begin", "up 11", "list 0:11", "up 12", "list 0:12", "lost", "end"}},
        {0.5f, 2, 0, 2, {"begin", "up 11", "list 0:11", "up 12", "list 0:12", "lost", "end"}},
        {0.5f, 0, 0, 2, {"begin", "up 11", "list 0:11", "lost", "end"}},     // 0 counts as 1
        {0.5f, 4, 1, 12, {"begin", "up 11", "list 0:11", "lost", "end"}},    // Shift: fine 0.1, no multiplier
        {3.0f, 1, 0, 4, {"begin", "up 13", "list 0:13", "up 15", "list 0:15", "lost", "end"}},  // clamped at 15
    };
    for (const Row& row : rows) {
        SkinnedTextField field;
        Place(field, 10, 0, 15, row.coarse);
        field.SetDragMultiplier(row.multiplier);
        reports.log.clear();
        int32_t y = 40;
        Click(InputKind::LButtonDown, 30, y, row.flags);
        for (int32_t i = 0; i < row.pixels; ++i)
            backend.InjectMouse(window.GetHandle(), InputKind::MouseMove, 130, 50 + --y, row.flags);
        Click(InputKind::LButtonUp, 30, y, row.flags);
        EXPECT_EQ(reports.log, row.log) << "row " << (&row - rows);
        field.Destroy();
    }
}

// With the key focus, style -1 draws no highlight, style 0 draws corner brackets only, and style 1
// also fills the field faintly and draws longer side bars.
TEST_F(SkinnedTextFieldTest, HighlightStyles)
{
    struct Row {
        int32_t style;
        uint32_t corner;  // alpha at the top-left corner bar
        uint32_t centre;  // alpha in the middle of the field
        uint32_t side;    // alpha on the left edge halfway down
    };
    // Unit 3: bars 12 long; the field is 40 high, so the filled style's
    // 24-pixel side bars meet in the middle and the plain ones do not.
    const Row rows[] = {{-1, 0, 0, 0}, {0, 0xFF, 0, 0}, {1, 0xFF, 0x13, 0xFF}};
    for (const Row& row : rows) {
        SkinnedTextField field;
        Place(field, 0, 0, 1);
        field.SetHighlightColor(0xFF00FFC0u);
        field.SetBracketUnit(3);
        field.SetHighlightStyle(row.style);
        // The highlight is drawn only for a field holding the key focus, so focus is given before
        // the forced paint.
        field.SetKeyFocus(0);
        field.Update(true, true);
        EXPECT_EQ(Pixel(21, 21) >> 24, row.corner) << row.style;
        EXPECT_EQ(Pixel(60, 40) >> 24, row.centre) << row.style;
        EXPECT_EQ(Pixel(21, 38) >> 24, row.side) << row.style;
        field.Destroy();
    }
}

// Keeps every text call made while it is installed as the draw recorder.
struct Recorder : GuiDrawRecorder {
    std::vector<GuiTextCall> calls;
    void OnText(const GuiTextCall& call) override { calls.push_back(call); }
};

// The label is lit when exactly one of pressed and value is set, so a pressed button that is
// already on draws its label in the plain colour.
TEST_F(SkinnedControlsTest, TextButtonBodyOutlineAndLitLabel)
{
    Recorder recorder;
    GuiSetDrawRecorder(&recorder);
    struct Row {
        bool pressed;
        int32_t value;
        bool lit;
    };
    const Row rows[] = {{false, 0, false}, {true, 0, true}, {false, 1, true}, {true, 1, false}};
    for (const Row& row : rows) {
        SkinnedTextButton button;
        SkinnedTextButtonParam param;
        param.button.x = 20;
        param.button.y = 20;
        param.button.width = 120;
        param.button.height = 40;
        param.button.frames = 2;
        param.label = "SYNTH";
        param.labelColor = 0xFF808080u;
        param.litLabelColor = 0xFF176E72u;
        ASSERT_TRUE(button.Create(&param, 0, 0));
        button.SetFontName("Arial");
        button.SetFontSize(20.0f);
        Add(button);
        button.SetValue(row.value, false);
        // (80, 40) is the centre of the button at 20..140 x 20..60, so the button stays pressed
        // through the paint.
        if (row.pressed)
            Click(InputKind::LButtonDown, 80, 40);
        // Cleared after the press, so the count of one covers only this paint.
        recorder.calls.clear();
        button.Update(true, true);
        // A black body inside a white 2-pixel outline, corners cut round.
        EXPECT_EQ(Pixel(26, 40), 0xFF000000u);
        // Masking the high nibble of every channel accepts any near-white opaque outline on the
        // top row and the bottom row (59).
        EXPECT_EQ(Pixel(80, 20) & 0xF0F0F0F0u, 0xF0F0F0F0u);
        EXPECT_EQ(Pixel(80, 59) & 0xF0F0F0F0u, 0xF0F0F0F0u);
        // The corner pixel is mostly transparent because the corners are cut round.
        EXPECT_LT(Pixel(20, 20) >> 24, 0x80u);
        ASSERT_EQ(recorder.calls.size(), 1u);
        EXPECT_EQ(recorder.calls[0].text, "SYNTH");
        EXPECT_EQ(recorder.calls[0].argb, row.lit ? 0xFF176E72u : 0xFF808080u)
            << row.pressed << " " << row.value;
        // Released after the checks so that the next row begins with the mouse up.
        if (row.pressed)
            Click(InputKind::LButtonUp, 80, 40);
        button.Destroy();
    }
    // The recorder is a local, so it is uninstalled before it goes out of scope.
    GuiSetDrawRecorder(nullptr);
}

// Alignments 0, 1 and 2 put the label at the start, centre or end of each axis, with the offset
// taken inward from the edge. An offset that would push the label outside is stopped at the
// button's edge.
TEST_F(SkinnedControlsTest, TextButtonLabelAlignment)
{
    Recorder recorder;
    GuiSetDrawRecorder(&recorder);
    GuiGlyphWidthTable table;
    table.fontSize = 15;  // drawn at 12
    struct Row {
        int32_t h, hOffset, v, vOffset;
        bool table;
    };
    // The last row pushes a centred label 300 pixels up and left; the expected clamp at (10, 10)
    // is the button's corner.
    const Row rows[] = {{0, 6, 0, 2, false}, {1, 0, 1, 0, false}, {2, 6, 2, 2, false}, {1, -300, 1, -300, true}};
    for (const Row& row : rows) {
        SkinnedTextButton button;
        SkinnedTextButtonParam param;
        param.button.x = 10;
        param.button.y = 10;
        param.button.width = 160;
        param.button.height = 60;
        param.label = "All Types";
        param.glyphWidths = row.table ? &table : nullptr;
        param.horizontalAlignment = row.h;
        param.horizontalOffset = row.hOffset;
        param.verticalAlignment = row.v;
        param.verticalOffset = row.vOffset;
        ASSERT_TRUE(button.Create(&param, 0, 0));
        button.SetFontName("Arial");
        button.SetFontSize(20.0f);
        Add(button);
        recorder.calls.clear();
        button.Update(true, true);
        ASSERT_EQ(recorder.calls.size(), 1u);
        const GuiTextCall& call = recorder.calls[0];
        // The set size of 20 draws at 16; with the width table, its 15 draws at 12, also four
        // fifths.
        const float size = row.table ? 12.0f : 16.0f;
        EXPECT_FLOAT_EQ(call.size, size);
        const GuiTextSize extent = layer->GetContext()->MeasureText("All Types", "Arial", size, true);
        // Centring divides with integers, so an odd leftover width loses its half pixel, as it
        // does in the expected values.
        const int32_t expectX[] = {10 + 6, 10 + (160 - extent.width) / 2, 10 + 160 - 6 - extent.width};
        const int32_t expectY[] = {10 + 2, 10 + (60 - extent.height) / 2, 10 + 60 - 2 - extent.height};
        if (row.table) {  // an offset pulling the label out of the button stops at its edge
            EXPECT_EQ(call.x, 10.0f);
            EXPECT_EQ(call.y, 10.0f);
        } else {
            EXPECT_EQ(call.x, static_cast<float>(expectX[row.h])) << row.h;
            EXPECT_EQ(call.y, static_cast<float>(expectY[row.v])) << row.v;
        }
        button.Destroy();
    }
    GuiSetDrawRecorder(nullptr);
}

// The button's value picks a pair of frames from the strip, and a press shows the second frame of
// the pair.
TEST_F(SkinnedControlsTest, ButtonShowsPressedFrameOfItsValueAndCanLeaveTheKeyFocus)
{
    GuiBitmap strip;
    const std::vector<uint8_t> png = guitest::FrameStripPng(30, 20, 4);
    ASSERT_TRUE(strip.LoadPngData(png.data(), png.size()));
    GuiButtonParam param;
    param.x = 100;
    param.y = 60;
    param.strip = &strip;
    param.frames = 2;
    SkinnedButton button;
    ASSERT_TRUE(button.Create(&param, GuiTag('b', 't', 'n', ' '), 0));
    Add(button);
    button.SetValue(1, false);
    struct Step {
        InputKind kind;
        int32_t frame;
    };
    // With value 1, the move and the release show frame 2 and the press shows frame 3.
    for (const Step& step : {Step{InputKind::MouseMove, 2}, Step{InputKind::LButtonDown, 3},
                             Step{InputKind::LButtonUp, 2}}) {
        Click(step.kind, 110, 70);
        // Painted without the forced flag, so the frame shown is the one the mouse event left.
        button.Update(false, true);
        EXPECT_EQ(guitest::FrameOfColour(Pixel(115, 70)), step.frame);
    }
    // A press ends typing in a text field, unless the button leaves the key focus alone.
    GuiBitmap glyphs;
    ASSERT_TRUE(glyphs.Create(8, 16 * 128));
    GuiTextFieldParam fieldParam;
    fieldParam.glyphs = &glyphs;
    fieldParam.columns = 6;
    // Each pass edits a fresh text field, then clicks the button. The field keeps editing only
    // while the button leaves the key focus untouched.
    for (const bool untouched : {true, false}) {
        GuiTextField field;
        ASSERT_TRUE(field.CreateColored(&fieldParam, 1, 0));
        layer->AddControl(&field, false);
        field.Show(false);
        ASSERT_TRUE(field.BeginEdit("Pad"));
        button.SetKeyFocusUntouched(untouched);
        Click(InputKind::LButtonDown, 110, 70);
        Click(InputKind::LButtonUp, 110, 70);
        EXPECT_EQ(field.IsEditing(), untouched);
        field.Destroy();
    }
    button.Destroy();
}

// The editor's look with the real skin: part of the footer (type filter
// text button, name field being edited, a skinned button holding the key
// focus) over the keyboard with a chord held.
TEST_F(SkinnedControlsTest, SkinnedControlsOnTheRealSkin)
{
    const char* names[] = {"HeaderBackground", "CmnLcdCharWhite", "ControllerKeyboard", "ButtonSpeaker"};
    GuiBitmap images[4];
    for (int32_t i = 0; i < 4; ++i) {
        // The doubled resource is used when there is one; otherwise the single-size image is
        // enlarged by 2.
        if (!images[i].LoadResource((std::string(names[i]) + "_2x").c_str())) {
            ASSERT_TRUE(images[i].LoadResource(names[i])) << names[i];
            ASSERT_TRUE(images[i].Enlarge(2));
        }
    }
    GuiBitmap& header = images[0];
    GuiWindowLayer panel;
    ASSERT_TRUE(panel.Create(0, 0, 1560, 320, &window));
    GuiOffscreenContext& dc = *panel.GetContext();
    dc.SetFillColor(0xFF1B1E26u);
    dc.FillRect(0, 0, 1560, 320);
    // The header is drawn from source x 200, so each control's background source below is its own
    // place plus 200.
    dc.PutBitmap(0, 0, 1560, 130, &header, 200, 0);

    // The footer's type filter and name field, 200 pixels to the left of their places.
    SkinnedTextButton filter;
    SkinnedTextButtonParam filterParam;
    // The background source at 246 is 46 + 200, matching where the header picture shows behind the
    // filter.
    filterParam.button = GuiButtonParam{46, 30, 130, 38, nullptr, &header, 246, 30, 2};
    filterParam.label = "Bass";
    filterParam.labelColor = 0xFFFFFFFFu;
    filterParam.litLabelColor = 0xFF7FE0E4u;
    ASSERT_TRUE(filter.Create(&filterParam, 0, 0));
    filter.SetFontName("Arial");
    filter.SetFontSize(24.0f);
    filter.SetTextColor(0xFF176E72u);
    filter.SetBackColor(0xFF10282Au);
    GuiTextField name;
    GuiTextFieldParam nameParam;
    nameParam.x = 196;
    nameParam.y = 32;
    nameParam.width = 450;
    nameParam.height = 36;
    nameParam.glyphs = &images[1];
    nameParam.background = &header;
    nameParam.backgroundX = 396;
    nameParam.backgroundY = 32;
    nameParam.glyphWidth = 24;
    nameParam.glyphHeight = 24;
    nameParam.columns = 30;
    nameParam.selectionColor = 0xFF176E72u;
    nameParam.caretColor = 0xFFFFFFFFu;
    ASSERT_TRUE(name.CreateColored(&nameParam, GuiTag('c', 'e', 'd', 'i'), 1));
    name.SetFontName("Arial");
    name.SetTextColor(0xFFFFFFFFu);
    // Colour and width 0 leave the name field with no focus highlight of its own.
    name.SetHighlightColor(0);
    name.SetHighlightWidth(0);
    SkinnedButton speaker;
    const GuiButtonParam speakerParam{700, 40, 0, 0, &images[3], &header, 900, 40, 2};
    ASSERT_TRUE(speaker.Create(&speakerParam, GuiTag('b', 't', 'n', ' '), 0));
    speaker.SetValue(1, false);
    // Focusable, so it can hold the key focus and draw its brackets before the name field takes
    // that focus.
    speaker.SetFocusable(true);

    // The keyboard with its 52 segments and the key map of the main panel.
    const int32_t edges[] = {0,    20,   48,   72,   105,  137,  162,  195,  225,  258,  282,  315,  347,  372,
                             405,  435,  468,  492,  525,  557,  582,  615,  645,  678,  702,  735,  767,  792,
                             825,  855,  888,  912,  945,  977,  1002, 1035, 1065, 1098, 1122, 1155, 1187, 1212,
                             1245, 1275, 1308, 1332, 1365, 1397, 1422, 1455, 1485, 1518, 1560};
    // Each of the 52 segments spans two neighbouring edges over the keyboard's full 150 rows.
    GuiRect segments[52];
    for (int32_t i = 0; i < 52; ++i)
        segments[i] = GuiRect{edges[i], 0, edges[i + 1], 150};
    GuiKeyMapEntry keyMap[88];
    int32_t white = -1;
    // Keys run from note 21, so key + 21 gives the pitch class. White counts the white keys seen
    // so far, as in ModelKey.
    for (int32_t key = 0; key < 88; ++key) {
        const int32_t pc = (key + 21) % 12;
        if (pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10) {
            // A black key's segmentA is the white key after it. Its third value is 4 and it has no
            // second segment.
            keyMap[key] = GuiKeyMapEntry{white + 1, -1, 4, 0};
        } else {
            ++white;
            // A white key uses its own segment and the next one, with 2 for an even white index
            // and 1 for an odd one. White 51 has no next segment.
            keyMap[key] = white == 51 ? GuiKeyMapEntry{51, -1, 1, 0}
                                      : GuiKeyMapEntry{white, white + 1, white % 2 == 0 ? 2 : 1, 0};
        }
    }
    SkinnedKeyboard keyboard;
    GuiKeyboardParam keysParam;
    keysParam.y = 160;
    keysParam.keys = &images[2];
    keysParam.keyCount = 88;
    keysParam.segmentCount = 52;
    keysParam.segments = segments;
    keysParam.keyMap = keyMap;
    keysParam.baseNote = 21;
    ASSERT_TRUE(keyboard.Create(&keysParam, GuiTag('k', 'e', 'y', 's'), 0));
    // The width comes from the segment edges, 0 to 1560, not from a width in the parameters.
    EXPECT_EQ(keyboard.GetRect().Width(), 1560);

    GuiControl* controls[] = {&filter, &name, &speaker, &keyboard};
    for (GuiControl* control : controls) {
        panel.AddControl(control, false);
        control->Show(false);
    }
    // Value 1 lights the filter's label before the first paint.
    filter.SetValue(1, false);
    name.SetData("Init Program", false);
    for (int32_t note : {48, 52, 55, 59, 61})  // C E G B and a C#: white and black keys lit
        keyboard.SetValue(note | static_cast<int32_t>(kGuiValuePressed), true);
    // The button's focus brackets are painted first; then the name field
    // starts editing (and takes the key focus) and is painted over its place.
    speaker.SetKeyFocus(0);
    // The key focus brackets are painted here by all four controls. Only the name field is
    // repainted after it takes the focus, so the speaker's brackets stay in the picture.
    for (GuiControl* control : controls)
        control->Update(true, false);
    ASSERT_TRUE(name.BeginEdit("Warm Bass Lead"));
    EXPECT_TRUE(name.HasKeyFocus());
    EXPECT_FALSE(speaker.HasKeyFocus());
    // In "Warm Bass Lead", 5..9 selects "Bass".
    name.GetEngine()->SetSelection(5, 9);
    name.Update(true, false);
    // Key 27 (note 48) is white 16, which is even, so its map entry carries 2. The check expects
    // that value in the low three bits of its lit segment.
    EXPECT_EQ(keyboard.GetSegmentState(keyMap[48 - 21].segmentA) & 7u, 2u);
    guitest::SaveScreenshot(*dc.GetBitmap(), "skinned_controls_on_skin.png");
    for (GuiControl* control : controls)
        control->Destroy();
    // The panel leaves the window before it is destroyed, and the controls are destroyed before
    // either step.
    window.RemoveLayer(&panel, false);
    panel.Destroy();
}

}  // namespace
