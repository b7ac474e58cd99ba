// The character LCD: number formatting and the value drag as one table, the
// in-place editor as a table of gestures and key sequences typed through the
// window (the LCD's key sink), the caret blink on elapsed time, glyphs cut
// from a fixture strip whose glyph c is a colour encoding c, and the ways the
// editor loses the keyboard.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "ControlTestFixture.h"
#include "gui/GuiCharDisplay.h"
#include "gui/GuiDrawContext.h"

using pelm::platform::InputEvent;
using pelm::platform::InputKind;
using guitest::EventLog;

namespace {

class LcdListener : public GuiControlListener {
public:
    void OnControlValueChanged(GuiControl*, int32_t value) override
    {
        log.push_back(static_cast<uint32_t>(value) == kGuiValuePressed ? "pressed" : "v" + std::to_string(value));
    }
    void OnControlDataChanged(GuiControl*, const void* data) override
    {
        log.push_back(std::string("text ") + static_cast<const char*>(data));
    }
    void OnControlBeginEdit(GuiControl*) override { log.push_back("begin"); }
    void OnControlEndEdit(GuiControl*) override { log.push_back("end"); }
    EventLog log;
};

constexpr int32_t kGlyphW = 6, kGlyphH = 9;  // the effect panels' strip: 6 x 1152
constexpr int32_t kLeft = 20, kTop = 30;     // the LCD's place in the layer (and window)

class CharLcdTest : public guitest::ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        const std::vector<uint8_t> png = guitest::FrameStripPng(kGlyphW, kGlyphH, 128);
        ASSERT_TRUE(strip.LoadPngData(png.data(), png.size()));
    }
    void TearDown() override
    {
        lcd.Destroy();
        ControlTest::TearDown();
    }
    void Make(int32_t columns, const char* text, int32_t minimum = 0, int32_t maximum = 100, int32_t step = 1,
              int32_t fineStep = 1)
    {
        GuiCharDisplayParam param;
        param.x = kLeft;
        param.y = kTop;
        param.width = 100;
        param.height = 0;
        param.glyphs = &strip;
        param.columns = columns;
        param.minimum = minimum;
        param.maximum = maximum;
        param.step = step;
        param.fineStep = fineStep;
        ASSERT_TRUE(lcd.Create(&param, GuiTag('c', 'l', 'c', 'd'), 0));
        Place(lcd);
        lcd.SetListener(&owner);
        lcd.SetData(text, true);
    }
    // Mouse at a point of the LCD (control coordinates).
    void MouseOn(InputKind kind, int32_t x, int32_t y = 4, uint32_t flags = 0)
    {
        Click(kind, kLeft + x, kTop + y, flags);
    }
    void DoubleClick(int32_t x)
    {
        MouseOn(InputKind::LButtonDown, x);
        MouseOn(InputKind::LButtonUp, x);
        MouseOn(InputKind::LButtonDblClk, x);
        MouseOn(InputKind::LButtonUp, x);
    }
    void Key(InputKind kind, int32_t code)
    {
        InputEvent event;
        event.kind = kind;
        (kind == InputKind::Char ? event.character : event.keyCode) = code;
        backend.Inject(window.GetHandle(), event);
    }
    // Types a sequence: plain characters, or <BS> <DEL> <ENTER> <ESC> <LEFT> <RIGHT> <UP> <DOWN>,
    // each as the window system delivers it (key down, character for printable keys, key up).
    void Type(const std::string& keys)
    {
        static const std::pair<const char*, int32_t> named[] = {{"<BS>", 8},    {"<DEL>", 46},  {"<ENTER>", 13},
                                                                {"<ESC>", 27},  {"<LEFT>", 37}, {"<UP>", 38},
                                                                {"<RIGHT>", 39}, {"<DOWN>", 40}};
        for (size_t i = 0; i < keys.size();) {
            bool done = false;
            for (const auto& [name, code] : named)
                if (keys.compare(i, std::strlen(name), name) == 0) {
                    Key(InputKind::KeyDown, code);
                    Key(InputKind::KeyUp, code);
                    i += std::strlen(name);
                    done = true;
                    break;
                }
            if (done)
                continue;
            const int32_t c = static_cast<unsigned char>(keys[i++]);
            Key(InputKind::KeyDown, c >= 'a' && c <= 'z' ? c - 32 : c);
            Key(InputKind::Char, c);
            Key(InputKind::KeyUp, c >= 'a' && c <= 'z' ? c - 32 : c);
        }
    }
    // The glyph code painted at a pixel row of a column (the caret is glyph 0); -1 for none.
    int32_t GlyphAt(int32_t column, int32_t row = 0)
    {
        lcd.Update(false, true);
        return guitest::FrameOfColour(
            guitest::PixelAt(*layer->GetContext()->GetBitmap(), kLeft + column * kGlyphW + 2, kTop + row));
    }

    GuiBitmap strip;
    GuiCharDisplay lcd;
    LcdListener owner;
};

}  // namespace

TEST_F(CharLcdTest, FormatsNumbersIntoItsColumnsAndDragsTheValue)
{
    struct Format {
        int32_t columns;
        bool isFloat;
        double value;
        const char* text;
    };
    const Format formats[] = {
        {4, false, 12345, "1234"}, {4, false, -7, "-7"},      {6, false, -2147483648.0, "-21474"},
        {4, true, 0.5, "0.50"},    {13, true, 0.5, "0.500000"}, {3, true, -1.25, "-1."},
    };
    for (const Format& row : formats) {
        Make(row.columns, "");
        if (row.isFloat)
            lcd.SetFloatValue(static_cast<float>(row.value), true);
        else
            lcd.SetValue(static_cast<int32_t>(row.value), true);
        EXPECT_STREQ(lcd.GetText(), row.text) << row.value;
        lcd.Destroy();
    }

    // The normal display is the text in the monospaced face at 0.8 x the glyph height.
    struct Recorder : GuiDrawRecorder {
        std::vector<GuiTextCall> calls;
        void OnText(const GuiTextCall& call) override { calls.push_back(call); }
    } recorder;
    Make(4, "ABCDEFG");
    lcd.SetTextColor(0xFFFFA040u, true);
    GuiSetDrawRecorder(&recorder);
    lcd.Update(false, true);
    GuiSetDrawRecorder(nullptr);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].text, "ABCD");
    EXPECT_EQ(recorder.calls[0].family, "Consolas");
    EXPECT_FLOAT_EQ(recorder.calls[0].size, 7.0f);  // trunc(9 x 0.8)
    EXPECT_EQ(recorder.calls[0].argb, 0xFFFFA040u);
    EXPECT_EQ(lcd.GetRect(), GuiMakeRect(kLeft, kTop, 100, 9));
    lcd.Destroy();

    // Drags: each row presses the LCD, moves to the given offsets from the
    // press (up is negative; a Shift flag per move) and releases; the
    // accumulator is not clamped, and the value itself never changes.
    struct Move {
        int32_t dy;
        uint32_t flags;
    };
    struct Drag {
        int32_t step, fineStep;
        std::vector<Move> moves;
        EventLog reports;
    };
    const Drag drags[] = {
        {1, 1, {{-7, 0}}, {"begin", "pressed", "v57", "end"}},
        // past the maximum: one report, then none until the value changes again
        {1, 1, {{-50, 0}, {-60, 0}, {-70, 0}, {-67, 0}, {-47, 0}}, {"begin", "pressed", "v100", "v97", "end"}},
        {1, 1, {{60, 0}, {70, 0}}, {"begin", "pressed", "v0", "end"}},
        // Shift takes the fine step, per move
        {10, 1, {{-3, 1}, {-5, 0}, {-5, 1}, {-6, 1}}, {"begin", "pressed", "v53", "v73", "v74", "end"}},
        {10, 1, {{0, 0}}, {"begin", "pressed", "end"}},
    };
    for (const Drag& row : drags) {
        Make(4, "", 0, 100, row.step, row.fineStep);
        lcd.SetValue(50, true);
        owner.log.clear();
        MouseOn(InputKind::LButtonDown, 10, 4);
        for (const Move& move : row.moves)
            MouseOn(InputKind::MouseMove, 10, 4 + move.dy, move.flags);
        MouseOn(InputKind::LButtonUp, 10, 4 + row.moves.back().dy);
        EXPECT_EQ(owner.log, row.reports) << row.moves.size();
        EXPECT_EQ(lcd.GetValue(), 50);
        EXPECT_STREQ(lcd.GetText(), "50");
        lcd.Destroy();
    }
}

TEST_F(CharLcdTest, InPlaceEditorTakesTheKeysOfItsWindow)
{
    struct Row {
        const char* name;
        int32_t columns;
        const char* text;
        int32_t selectFrom, selectTo;  // a mouse drag after the double click (x), -1: none
        const char* keys;
        EventLog reports;              // after the double click's own reports
        const char* editText;          // nullptr: the editor is closed
        int32_t caret;
        int32_t selectionEnd;          // -1: no selection
    };
    const Row rows[] = {
        {"overwrite at the last column", 4, "ABCD", -1, -1, "X", {}, "ABCX", 4, -1},
        {"past the last column nothing is typed", 4, "ABCD", -1, -1, "XY<ENTER>", {"text ABCX"}, "ABCX", 4, -1},
        {"backspace after typing", 4, "ABCD", -1, -1, "X<BS><ENTER>", {"text ABC"}, "ABC", 3, -1},
        {"delete on the caret", 4, "ABCD", -1, -1, "<DEL>", {}, "ABC", 3, -1},
        {"backspace at the first column", 4, "ABCD", -1, -1, "<UP><BS><BS>", {}, "ABCD", 0, -1},
        // left half of B to left half of C selects B..C
        {"delete over a mouse selection", 6, "ABCDEF", 7, 13, "<DEL><ENTER>", {"text ADEF"}, "ADEF", 1, -1},
        {"a character over a selection", 6, "ABCDEF", 7, 13, "Z", {}, "ADEF", 1, -1},
        {"mouse selection stays within the columns", 6, "ABCDEF", 7, 90, "", {}, "ABCDEF", 1, 5},
        {"arrows move the caret", 6, "ABCDEF", -1, -1, "<UP>q<RIGHT>r<LEFT><LEFT>", {}, "qBrDEF", 1, -1},
        {"down goes after the text", 6, "ABC", -1, -1, "<UP><DOWN>", {}, "ABC", 3, -1},
        {"typed after a shorter text", 4, "50", -1, -1, "7<ENTER>", {"text 50 7"}, "50 7", 4, -1},
        {"escape closes without a report", 4, "ABCD", -1, -1, "X<ESC>Y<ENTER>", {}, nullptr, 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Make(row.columns, row.text);
        DoubleClick(2);
        ASSERT_TRUE(lcd.IsEditing());
        EXPECT_EQ(lcd.GetCaret(), row.columns - 1);  // on the last column, no selection
        EXPECT_FALSE(lcd.HasSelection());
        owner.log.clear();
        if (row.selectFrom >= 0) {
            MouseOn(InputKind::LButtonDown, row.selectFrom);
            MouseOn(InputKind::MouseMove, row.selectTo);
            MouseOn(InputKind::LButtonUp, row.selectTo);
        }
        Type(row.keys);
        EXPECT_EQ(owner.log, row.reports);
        if (!row.editText) {
            EXPECT_FALSE(lcd.IsEditing());
        } else {
            ASSERT_TRUE(lcd.IsEditing());
            EXPECT_STREQ(lcd.GetEditText(), row.editText);
            EXPECT_EQ(lcd.GetCaret(), row.caret);
            EXPECT_EQ(lcd.HasSelection(), row.selectionEnd >= 0);
            if (row.selectionEnd >= 0) {
                EXPECT_EQ(lcd.GetSelectionStart(), 1);
                EXPECT_EQ(lcd.GetSelectionEnd(), row.selectionEnd);
            }
        }
        // The edited text reaches the LCD only through its owner.
        EXPECT_STREQ(lcd.GetText(), row.text);
        lcd.Destroy();
    }
}

TEST_F(CharLcdTest, EditorDrawsGlyphRowsAndBlinksItsCaretOnlyWhileOpen)
{
    Make(4, "AB\x90");
    DoubleClick(2);
    // Glyph c is cut from rows 9c..9c+8: both its first and last row show it.
    EXPECT_EQ(GlyphAt(0, 0), 'A');
    EXPECT_EQ(GlyphAt(0, kGlyphH - 1), 'A');
    EXPECT_EQ(GlyphAt(1, kGlyphH - 1), 'B');
    EXPECT_EQ(GlyphAt(2), -1);  // a code of 128 or more draws nothing
    EXPECT_EQ(GlyphAt(3), 0);   // the caret on the last column
    Type("<LEFT><LEFT>");
    EXPECT_EQ(lcd.GetCaret(), 1);
    EXPECT_EQ(GlyphAt(1), 0);

    // 250 ms half period: countdown below zero toggles; a key restarts it.
    struct Step {
        int32_t elapsed;
        bool visible;
    };
    const Step steps[] = {{249, true}, {1, true}, {1, false}, {248, false}, {2, true}, {1000, false}};
    for (const Step& step : steps) {
        lcd.Refresh(step.elapsed);
        EXPECT_EQ(lcd.IsCaretVisible(), step.visible) << step.elapsed;
        EXPECT_EQ(GlyphAt(1), step.visible ? 0 : 'B');
    }
    Type("<RIGHT>");
    EXPECT_TRUE(lcd.IsCaretVisible());
    lcd.Refresh(250);
    EXPECT_TRUE(lcd.IsCaretVisible());

    Type("<ESC>");
    ASSERT_FALSE(lcd.IsEditing());
    for (int32_t i = 0; i < 8; ++i) {
        lcd.Refresh(300);
        EXPECT_TRUE(lcd.IsCaretVisible());
    }
}

TEST_F(CharLcdTest, EditorEndsWhenItsKeyboardGoesElsewhere)
{
    auto open = [&] {
        Make(4, "ABCD");
        DoubleClick(2);
        ASSERT_TRUE(lcd.IsEditing());
        ASSERT_EQ(GuiGetKeySink(window.GetHandle()), static_cast<GuiKeySink*>(&lcd));
        EXPECT_EQ(backend.focused, window.GetHandle());
    };
    struct FieldControl : GuiControl {
    } field;
    field.Create(150, 0, 40, 20, GuiTag('f', 'l', 'd', ' '));
    layer->AddControl(&field, false);

    const char* const ways[] = {"window loses the input focus", "a text field takes the keys",
                                "a click on an empty place", "destroyed"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        open();
        const std::string name = way;
        if (name == "window loses the input focus") {
            InputEvent event;
            event.kind = InputKind::FocusOut;
            backend.Inject(window.GetHandle(), event);
        } else if (name == "a text field takes the keys") {
            field.SetKeyFocus(0);
            EXPECT_TRUE(field.HasKeyFocus());
        } else if (name == "a click on an empty place") {
            // The layer takes nothing; the window hands the keyboard to a listener of its own.
            GuiKey* key = GuiGetKey();
            key->SetFocus(layer.get(), window.GetHandle());
        } else {
            lcd.Destroy();
            EXPECT_EQ(lcd.GetText(), nullptr);
        }
        EXPECT_FALSE(lcd.IsEditing());
        EXPECT_EQ(lcd.GetEditText(), nullptr);
        EXPECT_EQ(GuiGetKeySink(window.GetHandle()), nullptr);
        // Keys no longer reach the LCD.
        owner.log.clear();
        Type("Z<ENTER>");
        EXPECT_TRUE(owner.log.empty());
        field.ReleaseKeyFocus();
        lcd.Destroy();
    }
    field.Destroy();

    // Enter leaves the editor open without the keyboard; a press on the
    // columns gives it back, a press past the typed column closes it.
    open();
    owner.log.clear();
    Type("<ENTER>");
    EXPECT_TRUE(lcd.IsEditing());
    Type("Z<ENTER>");
    EXPECT_EQ(owner.log, (EventLog{"text ABCD"}));
    MouseOn(InputKind::LButtonDown, 2);
    MouseOn(InputKind::LButtonUp, 2);
    EXPECT_EQ(lcd.GetCaret(), 0);
    Type("WXYZ");
    EXPECT_STREQ(lcd.GetEditText(), "WXYZ");
    owner.log.clear();
    MouseOn(InputKind::LButtonDown, 2);
    EXPECT_FALSE(lcd.IsEditing());
    EXPECT_EQ(owner.log, (EventLog{"begin", "pressed"}));
    MouseOn(InputKind::LButtonUp, 2);
    EXPECT_EQ(owner.log, (EventLog{"begin", "pressed", "end"}));
}

TEST_F(CharLcdTest, CreationNeedsAStripAndAColumn)
{
    GuiCharDisplayParam param;
    EXPECT_FALSE(lcd.Create(nullptr, 0, 0));
    EXPECT_FALSE(lcd.Create(&param, 0, 0));  // no glyph strip
    param.glyphs = &strip;
    param.columns = 0;
    EXPECT_FALSE(lcd.Create(&param, 0, 0));
    EXPECT_FALSE(lcd.IsCreated());
    param.columns = 13;
    param.x = kLeft;
    param.y = kTop;
    param.width = 100;
    param.height = 20;
    ASSERT_TRUE(lcd.Create(&param, 0, 0));
    EXPECT_EQ(lcd.GetRect().Height(), 20);
    EXPECT_EQ(lcd.GetTextSize(), 7);
    // Without a listener a double click is a press: no editor.
    layer->AddControl(&lcd, false);
    lcd.Show(true);
    DoubleClick(2);
    EXPECT_FALSE(lcd.IsEditing());
}

TEST_F(CharLcdTest, LooksLikeADisplayInBothStates)
{
    // A real glyph strip at the double-resolution size of the effect panels
    // (12 x 18 glyphs): the monospaced face, glyph 0 a block caret.
    constexpr int32_t gw = 12, gh = 18;
    GuiOffscreenContext glyphs(gw, gh * 128);
    glyphs.SetFillColor(0xFF9CFF6Au);
    const GuiRect caret = GuiMakeRect(1, 2, gw - 2, gh - 3);
    glyphs.FillRect(&caret);
    for (int32_t c = 33; c < 127; ++c)
        glyphs.DrawTextAt(0.0f, static_cast<float>(c * gh), std::string(1, static_cast<char>(c)), "Consolas", 11.0f,
                          0xFF9CFF6Au);
    GuiBitmap face;
    ASSERT_TRUE(face.Create(170, 32));
    guitest::FillBitmap(face, 0xFF14241Au);

    std::unique_ptr<guitest::RecordingLayer> panel = MakeLayer("panel", GuiRect{0, 0, 200, 100});
    GuiCharDisplay lcds[2];
    const char* texts[2] = {"1200", "Cutoff  440Hz"};
    for (int32_t i = 0; i < 2; ++i) {
        GuiCharDisplayParam param;
        param.x = 10;
        param.y = 8 + i * 46;
        param.width = i == 0 ? 60 : 170;
        param.height = 32;
        param.glyphs = glyphs.GetBitmap();
        param.background = &face;
        param.columns = i == 0 ? 4 : 13;
        ASSERT_TRUE(lcds[i].Create(&param, GuiTag('c', 'l', 'c', 'd'), i));
        lcds[i].SetListener(&owner);
        lcds[i].SetTextColor(0xFF9CFF6Au, false);
        panel->AddControl(&lcds[i], false);
        lcds[i].Show(true);
        lcds[i].SetData(texts[i], true);
        lcds[i].Update(false, true);
        // The text stays inside the display.
        const guitest::Box ink = guitest::InkBox(*panel->GetContext()->GetBitmap());
        EXPECT_GE(ink.left, param.x);
        EXPECT_GE(ink.top, 8);
        EXPECT_LE(ink.right, param.x + param.width);
        EXPECT_LE(ink.bottom, param.y + param.height);
    }
    // The second one in its editor, its caret after "440".
    Click(InputKind::LButtonDown, 20, 60);
    Click(InputKind::LButtonUp, 20, 60);
    Click(InputKind::LButtonDblClk, 20, 60);
    Click(InputKind::LButtonUp, 20, 60);
    ASSERT_TRUE(lcds[1].IsEditing());
    Type("<UP><RIGHT><RIGHT><RIGHT><RIGHT><RIGHT><RIGHT><RIGHT><RIGHT>880<LEFT>");
    EXPECT_STREQ(lcds[1].GetEditText(), "Cutoff  880Hz");
    lcds[1].Update(false, true);
    window.RedrawAll(true);
    guitest::SaveScreenshot(*window.GetBaseLayer()->GetContext()->GetBitmap(), "char_lcd.png");
    for (GuiCharDisplay& one : lcds)
        one.Destroy();
    Drop(panel);
}
