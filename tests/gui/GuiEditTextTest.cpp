// Text entry: the engine's key table driven through a real window's key focus
// and the clipboard store, Enter / Escape / focus loss / paste, the value
// drags of the plain and entry fields, the caret blink on the injected clock,
// and where text, selection and caret are drawn.
#include <gtest/gtest.h>

#include <sstream>

#include "GuiTestSupport.h"
#include "WindowFixture.h"
#include "gui/GuiClipboard.h"
#include "gui/GuiTextField.h"
#include "gui/GuiDrawContext.h"

using pelm::platform::InputEvent;
using pelm::platform::InputKind;
using pelm::platform::MemoryWindowBackend;

namespace {

uint32_t g_now = 0;
uint32_t Now()
{
    return g_now;
}

// A field that also counts the engine's text reports.
class CountingField : public GuiTextField {
public:
    void OnTextChanged(GuiEditTextEngine*) override { ++textChanges; }
    int32_t textChanges = 0;
};

class FieldListener : public GuiControlListener {
public:
    void OnControlValueChanged(GuiControl*, int32_t value) override { values.push_back(value); }
    void OnControlDataChanged(GuiControl*, const void* data) override
    {
        entered.push_back(static_cast<const char*>(data));
    }
    void OnControlBeginEdit(GuiControl*) override { log.push_back("begin"); }
    void OnControlEndEdit(GuiControl*) override { log.push_back("end"); }
    std::vector<int32_t> values;
    std::vector<std::string> entered;
    std::vector<std::string> log;
};

std::string ClipboardText()
{
    GuiClipboard clipboard;
    char buffer[4096] = {};
    if (!clipboard.Open(nullptr))
        return "<closed>";
    const bool ok = clipboard.GetText(buffer, sizeof buffer - 1);
    clipboard.Close();
    return ok ? buffer : "<none>";
}

void SetClipboardText(const std::string& text)
{
    GuiClipboard clipboard;
    ASSERT_TRUE(clipboard.Open(nullptr));
    clipboard.Empty();
    clipboard.SetText(text);
    clipboard.Close();
}

// A glyph strip of 12 x 20 cells and a layer over the window.
class EditTextTest : public guitest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(strip.Create(12, 20 * 128));
        layer = MakeLayer("layer", GuiRect{0, 0, 200, 100});
        SetClipboardText("");
    }
    void TearDown() override
    {
        Drop(layer);
        WindowTest::TearDown();
    }
    GuiTextFieldParam Record(int32_t x, int32_t y, int32_t columns)
    {
        GuiTextFieldParam param;
        param.x = x;
        param.y = y;
        param.glyphs = &strip;
        param.columns = columns;
        param.minimum = 0;
        param.maximum = 100;
        param.dragStep = 5;
        param.selectionColor = 0xFF3050A0u;
        param.caretColor = 0xFFFF0000u;
        param.coarseDragFactor = 1.0f;
        param.fineDragFactor = 0.25f;
        return param;
    }
    // A coloured (entry) field of 10 columns at (x, y), in the layer.
    void Place(GuiTextField& field, int32_t x = 10, int32_t y = 10, bool colored = true)
    {
        const GuiTextFieldParam param = Record(x, y, 10);
        ASSERT_TRUE(colored ? field.CreateColored(&param, GuiTag('e', 't', 'x', 't'), 0)
                            : field.Create(&param, GuiTag('e', 't', 'x', 't'), 0));
        field.SetListener(&listener);
        layer->AddControl(&field, false);
        field.Show(false);
    }
    void Key(int32_t vk, uint32_t flags = 0)
    {
        InputEvent event;
        event.kind = InputKind::KeyDown;
        event.keyCode = vk;
        event.flags = flags;
        backend.Inject(window.GetHandle(), event);
    }
    void Type(const std::string& text)
    {
        for (char c : text) {
            // A key press as the X11 back-end delivers it: the key, then its character.
            Key(c >= 'a' && c <= 'z' ? c - 32 : c);
            InputEvent event;
            event.kind = InputKind::Char;
            event.character = static_cast<unsigned char>(c);
            backend.Inject(window.GetHandle(), event);
        }
    }
    // Keys of a sequence: S+Left, Left, Right, Up, Down, BS, Del, Enter, Esc,
    // C+A / C+C / C+X / C+V, or 'text' typed.
    void Keys(const std::string& sequence)
    {
        std::istringstream in(sequence);
        std::string token;
        while (in >> token) {
            uint32_t flags = 0;
            if (token.rfind("S+", 0) == 0) {
                flags = 1;
                token = token.substr(2);
            } else if (token.rfind("SC+", 0) == 0) {
                Key(token[3], 3);
                continue;
            } else if (token.rfind("C+", 0) == 0) {
                Key(token[2], 2);
                continue;
            }
            if (token.front() == '\'') {
                Type(token.substr(1, token.size() - 2));
                continue;
            }
            const std::pair<const char*, int32_t> keys[] = {{"Left", 37}, {"Right", 39}, {"Up", 38},   {"Down", 40},
                                                            {"BS", 8},    {"Del", 46},   {"Enter", 13}, {"Esc", 27}};
            for (const auto& [name, vk] : keys)
                if (token == name)
                    Key(vk, flags);
        }
    }

    GuiBitmap strip;
    std::unique_ptr<guitest::RecordingLayer> layer;
    FieldListener listener;
};

TEST_F(EditTextTest, KeyTableThroughTheWindowsKeyFocus)
{
    struct Row {
        const char* start;
        int32_t caret, selStart, selEnd;  // selection applied when selEnd > selStart
        bool limitFlag;                   // limit: 4 characters
        const char* accepted;
        const char* keys;
        const char* text;
        int32_t caretAfter, selStartAfter, selEndAfter;
        int32_t textChanges;
        const char* clipboard;
    };
    const Row rows[] = {
        // Selections with Shift and the arrows.
        {"abc", 3, 0, 0, false, nullptr, "S+Left S+Left", "abc", 1, 1, 3, 0, ""},
        {"abc", 3, 0, 0, false, nullptr, "S+Left S+Left Del", "a", 1, 1, 1, 1, ""},
        {"abc", 0, 0, 0, false, nullptr, "S+Right S+Right S+Left", "abc", 1, 0, 1, 0, ""},
        {"abcd", 1, 1, 3, false, nullptr, "Left", "abcd", 1, 1, 1, 0, ""},
        {"abcd", 3, 1, 3, false, nullptr, "Right", "abcd", 3, 3, 3, 0, ""},
        {"abcd", 2, 0, 0, false, nullptr, "S+Down", "abcd", 4, 2, 4, 0, ""},
        {"abcd", 2, 0, 0, false, nullptr, "S+Up", "abcd", 0, 0, 2, 0, ""},
        {"abcd", 2, 0, 0, false, nullptr, "Up 'x' Down 'y'", "xabcdy", 6, 6, 6, 2, ""},
        // Deleting over a selection and at the ends.
        {"abcd", 3, 1, 3, false, nullptr, "BS", "ad", 1, 1, 1, 1, ""},
        {"abcd", 3, 1, 3, false, nullptr, "Del 'z'", "azd", 2, 2, 2, 2, ""},
        {"abc", 0, 0, 0, false, nullptr, "BS Left", "abc", 0, 0, 0, 0, ""},
        {"abc", 3, 0, 0, false, nullptr, "Del Right BS BS", "a", 1, 1, 1, 2, ""},
        // Select all, then typing replaces everything.
        {"hello", 2, 0, 0, false, nullptr, "C+A 'x'", "x", 1, 1, 1, 2, ""},
        {"", 0, 0, 0, false, nullptr, "C+A", "", 0, 0, 0, 0, ""},
        // Shortcuts need Control alone: Shift+Control+A types nothing and selects nothing.
        {"abc", 1, 0, 0, false, nullptr, "SC+A SC+X", "abc", 1, 1, 1, 0, ""},
        // Clipboard: copy leaves the text, cut removes the selection, paste
        // replaces the text being typed.
        {"abcd", 3, 1, 3, false, nullptr, "C+C", "abcd", 3, 1, 3, 0, "bc"},
        {"abcd", 3, 1, 3, false, nullptr, "C+X", "ad", 1, 1, 1, 1, "bc"},
        {"abcd", 3, 1, 3, false, nullptr, "C+X C+V", "bc", 2, 2, 2, 2, "bc"},
        {"abcd", 4, 0, 0, false, nullptr, "C+C C+X", "abcd", 4, 4, 4, 0, ""},
        // The limit (4) holds only while the limit flag is set.
        {"abcd", 4, 0, 0, true, nullptr, "'e'", "abcd", 4, 4, 4, 0, ""},
        {"abcd", 4, 0, 0, false, nullptr, "'ef'", "abcdef", 6, 6, 6, 2, ""},
        {"abcd", 4, 1, 3, true, nullptr, "'x'", "axd", 2, 2, 2, 2, ""},
        {"ab", 2, 0, 0, true, nullptr, "'xyz'", "abxy", 4, 4, 4, 2, ""},
        // Characters outside the accepted set.
        {"12", 2, 0, 0, false, "0123456789", "'a5-'", "125", 3, 3, 3, 1, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.start) + " / " + row.keys);
        SetClipboardText("");
        CountingField field;
        Place(field);
        field.SetData(row.start, false);
        field.SetLimitFlag(row.limitFlag);
        field.GetEngine()->SetLimit(4);
        field.SetAcceptedChars(row.accepted);
        ASSERT_TRUE(field.BeginEdit(nullptr));
        GuiEditTextEngine* engine = field.GetEngine();
        engine->SetCaret(row.caret);
        if (row.selEnd > row.selStart)
            engine->SetSelection(row.selStart, row.selEnd);
        field.textChanges = 0;
        Keys(row.keys);
        EXPECT_EQ(engine->GetText(), row.text);
        EXPECT_EQ(engine->GetCaret(), row.caretAfter);
        EXPECT_EQ(engine->GetSelectionStart(), row.selStartAfter);
        EXPECT_EQ(engine->GetSelectionEnd(), row.selEndAfter);
        EXPECT_EQ(field.textChanges, row.textChanges);
        EXPECT_EQ(ClipboardText(), row.clipboard);
        EXPECT_TRUE(listener.entered.empty());
        field.Destroy();
    }
}

TEST_F(EditTextTest, EnterReportsOnceAndEscapeRestoresTheShownText)
{
    GuiTextField field;
    Place(field);
    field.SetData("Init", false);
    ASSERT_TRUE(field.BeginEdit(nullptr));
    EXPECT_FALSE(field.BeginEdit(nullptr));  // already editing
    // Editing gives our window the keyboard.
    EXPECT_EQ(backend.focused, window.GetHandle());
    Keys("BS BS BS BS 'Lead' Enter");
    ASSERT_EQ(listener.entered.size(), 1u);
    EXPECT_EQ(listener.entered[0], "Lead");
    EXPECT_FALSE(field.IsEditing());
    // ... and ending it gives the keyboard back to the host's window.
    EXPECT_EQ(backend.focused, 0u);
    EXPECT_EQ(backend.records.back().kind, MemoryWindowBackend::Record::ReturnFocus);
    // Keys after the edit reach nobody's text.
    Keys("'zz' Enter");
    EXPECT_EQ(listener.entered.size(), 1u);
    EXPECT_STREQ(static_cast<const char*>(field.GetData()), "Init");  // the owner sets the new text

    ASSERT_TRUE(field.BeginEdit(nullptr));
    Keys("'xyz'");
    EXPECT_STREQ(static_cast<const char*>(field.GetData()), "Initxyz");
    Keys("Esc");
    EXPECT_FALSE(field.IsEditing());
    EXPECT_EQ(listener.entered.size(), 1u);
    EXPECT_STREQ(static_cast<const char*>(field.GetData()), "Init");
    field.Destroy();
}

TEST_F(EditTextTest, LosingTheKeyFocusDiscardsUnlessTheFlagIsCleared)
{
    struct Row {
        bool discard;
        bool byOtherField;  // else the window loses the keyboard to the host
        size_t reports;
    };
    const Row rows[] = {{true, true, 0}, {false, true, 1}, {true, false, 0}, {false, false, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.discard) + " " + std::to_string(row.byOtherField));
        listener.entered.clear();
        GuiTextField first, second;
        Place(first, 10, 10);
        Place(second, 10, 50);
        second.SetData("two", false);
        first.SetDiscardOnFocusLoss(row.discard);
        first.SetData("one", false);
        ASSERT_TRUE(first.BeginEdit(nullptr));
        Keys("'!'");
        if (row.byOtherField) {
            // A double-click on the second field starts editing there.
            Click(InputKind::LButtonDblClk, 20, 55);
            EXPECT_TRUE(second.IsEditing());
            EXPECT_EQ(backend.focused, window.GetHandle());  // the keyboard stayed with the window
        } else {
            InputEvent out;
            out.kind = InputKind::FocusOut;
            backend.Inject(window.GetHandle(), out);
        }
        EXPECT_FALSE(first.IsEditing());
        ASSERT_EQ(listener.entered.size(), row.reports);
        if (row.reports) {
            EXPECT_EQ(listener.entered[0], "one!");
        }
        if (row.byOtherField) {
            Keys("'2'");
            EXPECT_EQ(second.GetEngine()->GetText(), "2");  // typing replaced the selected text
        }
        first.Destroy();
        second.Destroy();
    }
}

TEST_F(EditTextTest, PasteTakesOneLineOfPlainTextCutToTheLimit)
{
    struct Row {
        std::string clipboard;
        bool limitFlag;  // limit: the 10 columns
        std::string text;
    };
    const Row rows[] = {
        {"Bass 1", false, "Bass 1"},
        {"Caf\xE9", false, "old"},           // a byte of 128 or more: nothing changes
        {"ok\n\xFF", false, "old"},          // also after the first line
        {"two\nlines", false, "two"},        // one line only
        {"0123456789ABCDEF", true, "0123456789"},
        {"0123456789ABCDEF", false, "0123456789ABCDEF"},
        {std::string(3000, 'a'), false, std::string(2048, 'a')},
        {"", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.clipboard.substr(0, 20));
        GuiTextField field;
        Place(field);
        field.SetLimitFlag(row.limitFlag);
        field.SetData("old", false);
        ASSERT_TRUE(field.BeginEdit(nullptr));
        SetClipboardText(row.clipboard);
        Keys("C+V");
        EXPECT_EQ(field.GetEngine()->GetText(), row.text);
        EXPECT_EQ(field.GetText(), "old");  // the shown text stays until the owner sets it
        field.Destroy();
    }
}

TEST_F(EditTextTest, PlainValueDragSnapsToTheStepGridThenMovesByWholeSteps)
{
    struct Row {
        int32_t value;
        std::vector<int32_t> moves;  // pointer y steps (negative: up)
        uint32_t flags;
        std::vector<int32_t> reports;
    };
    const Row rows[] = {
        {7, std::vector<int32_t>(10, -1), 0, {10, 15, 20, 25, 30, 35, 40, 45, 50, 55}},
        {7, {1}, 0, {5}},
        {7, {1, 1, 1}, 0, {5, 0}},          // clamped at the minimum
        {95, {-3}, 0, {100}},               // clamped at the maximum
        {7, {-2, 1}, 1, {9, 8}},            // Shift: steps of 1, no snapping
        {10, {0, -1}, 0, {15}},             // a sideways move changes nothing
    };
    for (const Row& row : rows) {
        GuiTextField field;
        Place(field, 10, 10, false);
        field.SetValue(row.value, false);
        listener.values.clear();
        listener.log.clear();
        int32_t y = 20;
        Click(InputKind::LButtonDown, 20, y, row.flags);
        for (int32_t dy : row.moves) {
            y += dy;
            backend.InjectMouse(window.GetHandle(), InputKind::MouseMove, 100 + 20 + (dy == 0 ? 5 : 0), 50 + y,
                                row.flags);
        }
        Click(InputKind::LButtonUp, 20, y, row.flags);
        EXPECT_EQ(listener.values, row.reports) << "from " << row.value;
        EXPECT_EQ(listener.log, (std::vector<std::string>{"begin", "end"}));
        field.Destroy();
    }
}

TEST_F(EditTextTest, PlainFieldWithoutDragStepDoesNotMove)
{
    GuiTextField field;
    GuiTextFieldParam param = Record(10, 10, 4);
    param.dragStep = 0;
    ASSERT_TRUE(field.Create(&param, 1, 0));
    field.SetListener(&listener);
    layer->AddControl(&field, false);
    field.Show(false);
    field.SetValue(7, false);
    Click(InputKind::LButtonDown, 20, 20);
    backend.InjectMouse(window.GetHandle(), InputKind::MouseMove, 120, 60);
    Click(InputKind::LButtonUp, 20, 10);
    EXPECT_TRUE(listener.values.empty());
    field.Destroy();
}

TEST_F(EditTextTest, EntryDragScalesSlowMovesByTheDragSpeed)
{
    const GuiClockSource previous = GuiSetClockSource(Now);
    struct Row {
        uint32_t interval;  // ms between moves
        int32_t pixels;     // one pixel up per move
        uint32_t flags;
        int32_t last;       // last value reported from 50
    };
    // coarse 1.0: fast moves count fully; 400 ms apart only an eighth;
    // Shift: the fine factor 0.25, not scaled.
    const Row rows[] = {{10, 12, 0, 62}, {400, 16, 0, 52}, {400, 8, 1, 52}, {10, 6, 1, 51}};
    for (const Row& row : rows) {
        GuiTextField field;
        Place(field);
        field.SetValue(50, false);
        listener.values.clear();
        g_now = 100000;
        int32_t y = 20;
        Click(InputKind::LButtonDown, 20, y, row.flags);
        for (int32_t i = 0; i < row.pixels; ++i) {
            g_now += row.interval;
            --y;
            backend.InjectMouse(window.GetHandle(), InputKind::MouseMove, 120, 50 + y, row.flags);
        }
        Click(InputKind::LButtonUp, 20, y, row.flags);
        ASSERT_FALSE(listener.values.empty()) << row.interval;
        EXPECT_EQ(listener.values.back(), row.last) << row.interval << " " << row.flags;
        field.Destroy();
    }
    GuiSetClockSource(previous);
}

TEST_F(EditTextTest, ValueKeysStepAndReportOnlyChanges)
{
    GuiTextField field;
    Place(field, 10, 10, false);
    field.SetFocusable(true);
    field.SetValue(97, false);
    Click(InputKind::LButtonDown, 20, 20);  // a focusable field takes the key focus
    Click(InputKind::LButtonUp, 20, 20);
    listener.values.clear();
    Keys("Up Right Down Left");
    EXPECT_EQ(listener.values, (std::vector<int32_t>{100, 100, 92, 92}));  // the owner never set the value
    field.SetValue(100, false);
    Keys("Up");
    EXPECT_EQ(listener.values.size(), 4u);  // at the maximum: nothing to report
    field.Destroy();
}

TEST_F(EditTextTest, CaretShowsHalfOfEverySecondOnTheInjectedClock)
{
    const GuiClockSource previous = GuiSetClockSource(Now);
    GuiTextField field;
    Place(field);
    g_now = 5000;
    ASSERT_TRUE(field.BeginEdit("abc"));
    // Ticks of 20 ms for 2 seconds: the visibility runs in 500 ms halves.
    std::vector<int32_t> runs;
    bool visible = field.GetEngine()->IsCaretVisible();
    int32_t run = 0;
    for (int32_t t = 0; t < 2000; t += 20) {
        field.Refresh(20);
        g_now += 20;
        if (field.GetEngine()->IsCaretVisible() == visible) {
            run += 20;
        } else {
            runs.push_back(run);
            visible = !visible;
            run = 20;
        }
    }
    ASSERT_GE(runs.size(), 3u);
    for (size_t i = 1; i < runs.size(); ++i)
        EXPECT_EQ(runs[i], 500) << i;
    // A late tick (the refresh thread was held up) keeps the phase of the clock.
    field.Refresh(20);
    const int32_t blink = field.GetEngine()->GetBlink();
    g_now += 1250;
    field.Refresh(20);
    EXPECT_EQ(field.GetEngine()->GetBlink(), (blink - 250 + 1000) % 1000);
    GuiSetClockSource(previous);
    field.Destroy();
}

struct TextRecorder : GuiDrawRecorder {
    std::vector<GuiTextCall> calls;
    void OnText(const GuiTextCall& call) override { calls.push_back(call); }
};

TEST_F(EditTextTest, ShownTextFollowsTheAlignmentsMeaning)
{
    TextRecorder recorder;
    GuiSetDrawRecorder(&recorder);
    struct Row {
        int32_t alignment;  // 0 left, 1 centre, 2 right
        int32_t drawTextCode;
    };
    for (const Row& row : {Row{0, 1}, Row{1, 0}, Row{2, 2}}) {
        GuiTextField field;
        Place(field, 10, 10, false);
        field.SetFontName("Arial");
        field.SetTextColor(0xFF102030u);
        field.SetTextYOffset(2);
        field.SetAlignment(row.alignment);
        field.SetData("Saw", true);
        recorder.calls.clear();
        field.Update(true, true);
        ASSERT_EQ(recorder.calls.size(), 1u);
        const GuiTextCall& call = recorder.calls[0];
        EXPECT_EQ(call.text, "Saw");
        EXPECT_EQ(call.align, row.drawTextCode);
        EXPECT_EQ(call.family, "Arial");
        EXPECT_EQ(call.argb, 0xFF102030u);
        EXPECT_EQ(call.y, 2.0f);
        EXPECT_EQ(call.width, field.GetRect().Width());
        EXPECT_EQ(call.size, 20.0f);  // min(height 20, glyph height 20)
        // Disabled: the same text at the disabled opacity.
        field.Disable(true);
        recorder.calls.clear();
        field.Update(true, true);
        ASSERT_EQ(recorder.calls.size(), 1u);
        EXPECT_EQ(recorder.calls[0].argb >> 24, 0x7Fu);
        field.Destroy();
    }
    GuiSetDrawRecorder(nullptr);
}

TEST_F(EditTextTest, CaretAndSelectionSitOnTheMeasuredCells)
{
    const GuiClockSource previous = GuiSetClockSource(Now);
    GuiTextField field;
    GuiTextFieldParam param = Record(10, 10, 12);
    param.height = 30;
    param.backColor = 0xFF202830u;
    ASSERT_TRUE(field.CreateColored(&param, 1, 0));
    layer->AddControl(&field, false);
    field.Show(false);
    field.SetTextColor(0xFF00FF00u);
    field.SetCaretColor(0xFFFF0000u);
    g_now = 0;
    ASSERT_TRUE(field.BeginEdit("WWWW"));
    field.GetEngine()->SetCaret(2);
    field.Refresh(16);  // the first tick shows the caret
    ASSERT_TRUE(field.GetEngine()->IsCaretVisible());
    field.Update(true, true);
    GuiEditTextEngine* engine = field.GetEngine();
    ASSERT_TRUE(engine->IsMeasured());
    const int32_t pitch = engine->GetPitch(), start = engine->GetTextStart();
    EXPECT_GT(pitch, 5);
    GuiBitmap& picture = *layer->GetContext()->GetBitmap();
    auto isCaret = [&](int32_t x) { return guitest::PixelAt(picture, x, 25) == 0xFFFF0000u; };
    // The caret: 4 pixels ending just before the third cell.
    const int32_t cx = 10 + start - 1 + 2 * pitch;
    for (int32_t x = cx - 4; x < cx; ++x)
        EXPECT_TRUE(isCaret(x)) << x;
    EXPECT_FALSE(isCaret(cx - 5));
    EXPECT_FALSE(isCaret(cx));
    // Glyph ink (green) lies within the four measured cells.
    int32_t inkLeft = 1000, inkRight = -1;
    for (int32_t x = 10; x < 10 + field.GetRect().Width(); ++x)
        for (int32_t y = 10; y < 40; ++y) {
            const uint32_t p = guitest::PixelAt(picture, x, y);
            if ((p >> 24) != 0 && ((p >> 16) & 0xFF) < 0x40 && ((p >> 8) & 0xFF) > 0x80) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
        }
    EXPECT_GE(inkLeft, 10 + start - 2);
    EXPECT_LE(inkRight, 10 + start + 4 * pitch + 1);
    // A click half a cell into the second character puts the caret after it
    // when past the middle, before it when not.
    Click(InputKind::LButtonDown, 10 + start + pitch + pitch / 2 + 1, 20);
    EXPECT_EQ(engine->GetCaret(), 2);
    // Dragging selects whole cells; the selection colour fills exactly them.
    backend.InjectMouse(window.GetHandle(), InputKind::MouseMove, 100 + 10 + start + 3 * pitch + 1, 70);
    Click(InputKind::LButtonUp, 10 + start + 3 * pitch + 1, 20);
    EXPECT_EQ(engine->GetSelectionStart(), 2);
    EXPECT_EQ(engine->GetSelectionEnd(), 3);
    field.Update(true, true);
    EXPECT_EQ(guitest::PixelAt(picture, 10 + start + 2 * pitch, 11) & 0x00FFFFFFu, 0x003050A0u);
    EXPECT_EQ(guitest::PixelAt(picture, 10 + start + 3 * pitch - 1, 11) & 0x00FFFFFFu, 0x003050A0u);
    EXPECT_NE(guitest::PixelAt(picture, 10 + start + 3 * pitch, 11) & 0x00FFFFFFu, 0x003050A0u);
    guitest::SaveScreenshot(picture, "edit_text_selection.png");
    GuiSetClockSource(previous);
    field.Destroy();
}

TEST(GuiTextField, CreationFailuresLeaveTheFieldUncreated)
{
    GuiBitmap strip;
    ASSERT_TRUE(strip.Create(8, 8 * 128));
    GuiTextFieldParam good;
    good.glyphs = &strip;
    good.columns = 3;
    struct Row {
        const char* what;
        GuiTextFieldParam param;
        bool null;
    };
    GuiTextFieldParam noStrip = good, noColumns = good, noLines = good;
    noStrip.glyphs = nullptr;
    noColumns.columns = 0;
    noLines.lines = 0;
    const Row rows[] = {{"null", good, true}, {"strip", noStrip, false}, {"columns", noColumns, false},
                        {"lines", noLines, false}};
    for (const Row& row : rows) {
        GuiTextField field;
        EXPECT_FALSE(field.CreateColored(row.null ? nullptr : &row.param, 1, 0)) << row.what;
        EXPECT_FALSE(field.IsCreated());
    }
    // Sizes from the glyphs: plain columns x width, coloured one more;
    // proportional with a font record: "W" x columns - 1 and four fifths of the height as pitch.
    GuiTextField plain, colored, proportional;
    ASSERT_TRUE(plain.Create(&good, 1, 0));
    EXPECT_EQ(plain.GetRect().Width(), 24);
    EXPECT_EQ(plain.GetRect().Height(), 8);
    ASSERT_TRUE(colored.CreateColored(&good, 1, 0));
    EXPECT_EQ(colored.GetRect().Width(), 25);
    GuiProportionalFont font;
    font.widths[static_cast<unsigned char>('W')] = 11;
    GuiTextFieldParam withFont = good;
    withFont.proportional = 1;
    withFont.font = &font;
    withFont.glyphHeight = 30;
    ASSERT_TRUE(proportional.CreateProportional(&withFont, 1, 0));
    EXPECT_EQ(proportional.GetRect().Width(), 32);
    EXPECT_EQ(proportional.GetGlyphHeight(), 24);
    EXPECT_EQ(font.glyphs, &strip);
    EXPECT_EQ(proportional.GetEngine()->GetLimit(), 3);
}

}  // namespace

// A selection filled in the text's own colour (the footer's name field is
// white on white) would hide the selected characters: they show in the
// inverse colour. A selection of another colour leaves the text's colour.
TEST(GuiEditTextEngine, SelectedCharactersStayReadableOnASelectionOfTheTextsColour)
{
    struct Case {
        uint32_t selection;
        bool inverseInk;
    };
    for (const Case& c : {Case{0xFFFFFFFFu, true}, Case{0xFF3050A0u, false}}) {
        SCOPED_TRACE(c.selection);
        GuiEditTextEngineListener quiet;
        GuiEditTextEngine engine(&quiet, 64);
        engine.SetFont(160, 30, c.selection, 0xFF000000u, "Consolas", 24);
        engine.SetTextColor(0xFFFFFFFFu);
        engine.SetText("WWWW");
        engine.SetSelection(1, 3);
        GuiOffscreenContext context(160, 30);
        ASSERT_TRUE(context.IsValid());
        engine.Draw(&context, 0, 0, 160, 30);
        ASSERT_TRUE(engine.IsMeasured());
        const int32_t pitch = engine.GetPitch(), start = engine.GetTextStart();
        GuiBitmap& picture = *context.GetBitmap();
        // Dark, opaque pixels: the inverse of white ink.
        auto darkInk = [&](int32_t fromCell, int32_t toCell) {
            int32_t count = 0;
            for (int32_t x = start + fromCell * pitch; x < start + toCell * pitch; ++x)
                for (int32_t y = 0; y < 30; ++y) {
                    const uint32_t p = guitest::PixelAt(picture, x, y);
                    count += (p >> 24) == 0xFF && ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 &&
                             (p & 0xFF) < 0x60;
                }
            return count;
        };
        if (c.inverseInk)
            EXPECT_GT(darkInk(1, 3), 20);
        else
            EXPECT_EQ(darkInk(1, 3), 0);
        // The unselected characters keep their own colour.
        EXPECT_EQ(darkInk(0, 1), 0);
        EXPECT_EQ(darkInk(3, 4), 0);
        // The selection still fills its cells.
        EXPECT_EQ(guitest::PixelAt(picture, start + pitch, 0), c.selection);
    }
}
