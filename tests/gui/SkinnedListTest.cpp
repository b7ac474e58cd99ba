// The skinned list, the program list and the scroll bar on the memory
// back-end: cells over float slot heights, row drawing, the browser's key
// and wheel handling, the thumb geometry and the bar's auto-repeat, and a
// picture of the browser's columns drawn from the real skin.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlTestFixture.h"
#include "gui/EditorScaleTable.h"
#include "gui/SkinnedList.h"
#include "gui/BrowserProgramList.h"
#include "gui/SkinnedScrollBar.h"
#include "library/SoundDatasource.h"
#include "support/TestEnvironment.h"

using namespace pelm::synth;
using pelm::platform::InputKind;

namespace guitest {

namespace {

// Logs the list events the browser acts on and applies select requests.
class BrowserOwner : public GuiControlListener {
public:
    bool OnListEvent(GuiControl* control, int32_t kind, int32_t value, void* data) override
    {
        auto* list = static_cast<GuiList*>(control);
        if (kind == GuiList::kEventSelectRequest) {
            auto* row = static_cast<GuiListItem*>(data);
            log.push_back((value ? "sel " : "desel ") + std::to_string(row->index));
            list->SetItemSelected(row->index, value != 0);
        } else if (kind == GuiList::kEventSelectionChanged) {
            log.push_back("changed");
        } else {
            log.push_back("kind " + std::to_string(kind) + " " + std::to_string(value));
        }
        return false;
    }
    std::vector<std::string> log;
};

// Records the text calls of every context.
class TextLog : public GuiDrawRecorder {
public:
    TextLog() { GuiSetDrawRecorder(this); }
    ~TextLog() override { GuiSetDrawRecorder(nullptr); }
    void OnText(const GuiTextCall& call) override { calls.push_back(call); }
    std::vector<GuiTextCall> calls;
};

// Records each cell a row is drawn into: its origin in the layer and its size.
class CellList : public SkinnedList {
public:
    struct Cell {
        int32_t row, top, height;
    };
    void PaintItemContent(GuiDrawContext* dc, GuiListItem* row, int32_t i, int32_t width, int32_t height) override
    {
        GuiPoint origin;
        GetPagePositionOrigin(&origin, GetPagePositionOfItem(i));
        cells.push_back(Cell{i, origin.y, height});
        EXPECT_EQ(width, GetRect().Width());
        SkinnedList::PaintItemContent(dc, row, i, width, height);
    }
    std::vector<Cell> cells;
};

}  // namespace

class SkinnedListTest : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        Strip(glyphs, 6, 8, 128);
        Strip(arrows, 20, 20, 4);
    }
    ListLayoutRecord Record(int32_t height, int32_t rowsPerPage)
    {
        ListLayoutRecord record;
        record.list.x = 10;
        record.list.y = 0;
        record.list.width = 180;
        record.list.height = height;
        record.list.glyphs = &glyphs;
        record.list.columns = 1;
        record.list.rowsPerPage = rowsPerPage;
        record.list.insetX = 2;
        record.list.insetY = 1;
        record.list.textX = 4;
        record.list.fillByColumns = false;
        record.list.drag = true;
        record.list.selectedColor = 0xFF2A6F73u;
        record.selectedTextColor = 0xFFFFFFFFu;
        record.textColor = 0xFFB0B8C0u;
        record.rowBackgroundColor = 0xFF1C2230u;
        record.glyphWidths = &widths;
        return record;
    }
    template <typename List>
    void Fill(List& list, int32_t rows)
    {
        for (int32_t i = 0; i < rows; ++i)
            list.InsertItem(i)->SetText(("Sound " + std::to_string(i)).c_str());
        list.SetListener(&owner);
        layer->AddControl(&list, false);
        list.Show(false);
    }
    void Key(int32_t vk, bool repeat = false)
    {
        pelm::platform::InputEvent event;
        event.kind = InputKind::KeyDown;
        event.keyCode = vk;
        event.repeat = repeat;
        backend.Inject(window.GetHandle(), event);
    }
    void Wheel(int32_t x, int32_t y, int32_t axis, int32_t delta)
    {
        pelm::platform::InputEvent event;
        event.kind = InputKind::MouseWheel;
        event.screenX = x + 100;
        event.screenY = y + 50;
        event.axis = axis;
        event.delta = delta;
        backend.Inject(window.GetHandle(), event);
    }

    GuiBitmap glyphs, arrows;
    GuiGlyphWidthTable widths;
    BrowserOwner owner;
};

// 985 pixels over 13 rows: slots of 75.77 pixels, cells from trunc(k x
// 75.77) to trunc((k + 1) x 75.77), meeting without gap or overlap.
TEST_F(SkinnedListTest, CellsSpanTheFloatSlotHeights)
{
    GuiWindowLayer tall;
    ASSERT_TRUE(tall.Create(0, 0, 200, 1000, &window));
    tall.Show(false);
    CellList list;
    const ListLayoutRecord record = Record(985, 13);
        ASSERT_TRUE(list.Create(&record, GuiTag('l', 'i', 's', 't'), 0));
    EXPECT_EQ(widths.glyphs, &glyphs);
    EXPECT_EQ(widths.fontFamily, "Arial");
    for (int32_t i = 0; i < 20; ++i)
        list.InsertItem(i);
    tall.AddControl(&list, false);
    list.Show(false);
    list.SetTopRow(3);
    list.Update(true, true);
    ASSERT_EQ(list.cells.size(), 13u);
    int32_t expectedTop = 0;
    for (size_t k = 0; k < list.cells.size(); ++k) {
        EXPECT_EQ(list.cells[k].row, static_cast<int32_t>(k) + 3);
        EXPECT_EQ(list.cells[k].top, expectedTop) << k;
        expectedTop += list.cells[k].height;
    }
    EXPECT_EQ(list.cells[1].top, 75);
    EXPECT_EQ(list.cells[1].height, 76);
    EXPECT_EQ(expectedTop, 985);
    list.Destroy();
    window.RemoveLayer(&tall, false);
    tall.Destroy();
}

// Row fills: selected, plain, outlined; a row with the drawn flag cleared
// leaves its slot to the background.
TEST_F(SkinnedListTest, RowsAreFilledFramedOrLeftEmpty)
{
    SkinnedList list;
    const ListLayoutRecord record = Record(80, 4);
        ASSERT_TRUE(list.Create(&record, GuiTag('l', 'i', 's', 't'), 0));
    Fill(list, 4);
    list.SetItemSelected(0, true);
    list.GetItem(2)->SetFlag1(false);
    list.GetItem(3)->SetFlag50(true);
    list.Update(true, true);
    GuiBitmap& picture = *layer->GetContext()->GetBitmap();
    // Cells are 20 high; the fill starts 3 below the cell (inset 1 + 2), 2 in from the left.
    EXPECT_EQ(PixelAt(picture, 14, 5), 0xFF2A6F73u);
    EXPECT_EQ(PixelAt(picture, 14, 25), 0xFF1C2230u);
    EXPECT_EQ(PixelAt(picture, 14, 45), 0u);
    EXPECT_EQ(PixelAt(picture, 100, 48), 0u);
    const uint32_t outline = PixelAt(picture, 12, 65);  // the white frame's left edge
    EXPECT_NE(outline, 0xFF1C2230u);
    EXPECT_GT((outline >> 16) & 0xFFu, 0x80u);
    EXPECT_EQ(PixelAt(picture, 14, 65), 0xFF1C2230u);
    list.Destroy();
}

// The three columns of a program row: name, the type's long name ("No tag"
// for -1) and the information name; a row without a record shows no text.
TEST_F(SkinnedListTest, ProgramRowsShowNameTypeAndInformation)
{
    // Text is fitted with what it is drawn with: a name that fits is whole at
    // every display scale, and a cut one ends with its mark.
    ScopedEnvironment env;
    for (const char* displayScale : {"1", "2"}) {
        SCOPED_TRACE(displayScale);
        env.Set("HALVO_DISPLAY_SCALE", displayScale);
        GuiRefreshDisplayScale();
        BrowserProgramList list;
        ListLayoutRecord record = Record(60, 3);
        record.list.width = 400;
        ASSERT_TRUE(list.Create(&record, GuiTag('p', 'r', 'o', 'g'), 0));
        list.SetFontSize(12);
        Fill(list, 3);
        SoundInfoRecord typed, untyped;
        typed.name = "Warm Bass Lead";
        typed.typeId = 1;
        typed.infoName = "Jan Sorensen, Oslo";
        untyped.name = "Old Lead";
        untyped.typeId = -1;
        list.GetItem(0)->userData = &typed;
        list.GetItem(1)->userData = &untyped;
        list.GetItem(1)->SetSelectable(false);
        TextLog texts;
        list.Update(true, true);
        // Cell 400 x 20, insets 2 and 1: w' = 396, h' = 18; c = (396 - 4 - 2) / 2 = 195;
        // columns of half, a quarter and a quarter of the text box.
        struct Expected {
            const char* text;
            float x, y;
            int32_t width;
            uint32_t argb;
        };
        const Expected expected[] = {
            {"Warm Bass Lead", 10 + 6, 1 + 4, 195, 0xFFB0B8C0u},
            {"Bass", 10 + 6 + 195, 1 + 4, 97, 0xFFB0B8C0u},
            {"Jan Sorensen, Oslo", 10 + 298, 1 + 4, 97, 0xFFB0B8C0u},
            {"Old Lead", 10 + 6, 20 + 1 + 4, 195, 0x7FB0B8C0u},
            {"No tag", 10 + 6 + 195, 20 + 1 + 4, 97, 0x7FB0B8C0u},
            {"", 10 + 298, 20 + 1 + 4, 97, 0x7FB0B8C0u},
        };
        ASSERT_EQ(texts.calls.size(), std::size(expected));
        for (size_t k = 0; k < std::size(expected); ++k) {
            SCOPED_TRACE(k);
            const GuiTextCall& call = texts.calls[k];
            const std::string full = expected[k].text;
            if (k == 2) {
                // Too long for its column: cut so it ends a gap before the column's
                // right edge, with the mark of the cut.
                const std::string mark = "...";
                ASSERT_GT(call.text.size(), mark.size());
                EXPECT_LT(call.text.size(), full.size() + mark.size());
                EXPECT_EQ(call.text.substr(call.text.size() - mark.size()), mark);
                EXPECT_EQ(full.compare(0, call.text.size() - mark.size(), call.text, 0, call.text.size() - mark.size()),
                          0);
                GuiOffscreenContext measure(10, 10);
                EXPECT_LE(measure.MeasureText(call.text, "Arial", 12.0f, true).width, 97 - 8);
            } else {
                EXPECT_EQ(call.text, full);
            }
            // The cell is drawn at (0, 0) of its own context and placed at the slot.
            EXPECT_EQ(call.x + 10, expected[k].x);
            EXPECT_EQ(call.y + static_cast<float>(k / 3 * 20), expected[k].y);
            EXPECT_EQ(call.width, expected[k].width);
            EXPECT_EQ(call.height, 9);
            EXPECT_EQ(call.argb, expected[k].argb);
            EXPECT_EQ(call.family, "Arial");
            EXPECT_EQ(call.size, 12.0f);
        }
        list.Destroy();
    }
    env.Set("HALVO_DISPLAY_SCALE", "1");
    GuiRefreshDisplayScale();
}

// The browser's own keys (while the list holds the key focus), the wheel and
// a release that does not select again.
TEST_F(SkinnedListTest, KeysWheelAndReleaseOfTheSkinnedList)
{
    enum Op { KeyDown, KeyRepeat, WheelUp, WheelDown, Press, Release };
    struct Step {
        Op op;
        int32_t a;
    };
    struct Row {
        const char* what;
        std::vector<int32_t> selected;
        int32_t unselectable;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"Down on the last row", {3}, -1, {{KeyDown, 40}}, {"desel 3", "sel 3", "changed"}},
        // Row 0 is above the page (top line 1): the owner is asked to scroll.
        {"Up on row 0", {0}, -1, {{KeyDown, 38}}, {"desel 0", "sel 0", "kind 4 0", "changed"}},
        {"Left on row 0", {0}, -1, {{KeyDown, 37}}, {"desel 0", "sel 0", "kind 4 0", "changed"}},
        {"Down", {1}, -1, {{KeyDown, 40}}, {"desel 1", "sel 2", "changed"}},
        {"Enter", {2}, -1, {{KeyDown, 13}}, {"desel 2", "sel 2", "kind 2 2"}},
        // A held Down moves a row for the press and for each repeat.
        {"Down held", {0}, -1, {{KeyDown, 40}, {KeyRepeat, 40}, {KeyRepeat, 40}},
         {"desel 0", "sel 1", "changed", "desel 1", "sel 2", "changed", "desel 2", "sel 3", "changed"}},
        {"Enter on an unselectable row", {2}, 2, {{KeyDown, 13}}, {}},
        {"an arrow without a selection", {}, -1, {{KeyDown, 39}}, {"sel 0", "kind 4 0", "changed"}},
        {"another key", {1}, -1, {{KeyDown, 'A'}}, {"kind 7 1"}},
        {"wheel up and down from line 1", {}, -1, {{WheelUp, 120}, {WheelDown, -120}}, {"kind 4 0", "kind 4 2"}},
        {"a click on a selected row is not selected again on release", {1, 2}, -1, {{Press, 2}, {Release, 2}}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SkinnedList list;
        const ListLayoutRecord record = Record(60, 3);
        ASSERT_TRUE(list.Create(&record, GuiTag('l', 'i', 's', 't'), 0));
        Fill(list, 4);
        list.SetTopRow(1);
        // A press on a row takes the key focus; then the row's state is set.
        Mouse(InputKind::LButtonDown, 50, 10);
        Mouse(InputKind::LButtonUp, 50, 10);
        ASSERT_TRUE(list.HasKeyFocus());
        for (int32_t i = 0; i < 4; ++i)
            list.SetItemSelected(i, false);
        for (int32_t i : row.selected)
            list.SetItemSelected(i, true);
        if (row.unselectable >= 0)
            list.GetItem(row.unselectable)->SetSelectable(false);
        owner.log.clear();
        for (const Step& step : row.steps) {
            switch (step.op) {
            case KeyDown: Key(step.a); break;
            case KeyRepeat: Key(step.a, true); break;
            case WheelUp:
            case WheelDown: Wheel(50, 10, 1, step.a); break;
            case Press: Mouse(InputKind::LButtonDown, 50, (step.a - 1) * 20 + 10); break;
            case Release: Mouse(InputKind::LButtonUp, 50, (step.a - 1) * 20 + 10); break;
            }
        }
        EXPECT_EQ(owner.log, row.expected);
        list.Destroy();
    }
}

TEST_F(SkinnedListTest, EscapeGivesUpTheKeyFocusOfAFocusableList)
{
    for (const bool focusable : {true, false}) {
        SkinnedList list;
        const ListLayoutRecord record = Record(60, 3);
        ASSERT_TRUE(list.Create(&record, GuiTag('l', 'i', 's', 't'), 0));
        list.SetFocusable(focusable);
        Fill(list, 2);
        Mouse(InputKind::LButtonDown, 50, 10);
        Mouse(InputKind::LButtonUp, 50, 10);
        ASSERT_TRUE(list.HasKeyFocus());
        Key(27);
        EXPECT_EQ(list.HasKeyFocus(), !focusable);
        list.Destroy();
    }
}

class ScrollBarTest : public SkinnedListTest {
protected:
    // A bar 20 wide at (150, 0): arrows 20 high, track = height - 40.
    void Make(SkinnedScrollBar& bar, int32_t track, int32_t maximum, int32_t page, int32_t value = 0)
    {
        ScrollBarLayoutRecord record;
        record.x = 150;
        record.width = 20;
        record.height = track + 40;
        record.arrows = &arrows;
        record.thumbColor = 0xFFD0D4DCu;
        record.pageSize = page;
        ASSERT_TRUE(bar.Create(&record, GuiTag('s', 'c', 'r', 'l'), 0));
        bar.SetMax(maximum, false);
        bar.SetValue(value, false);
        bar.SetListener(&listener);
        layer->AddControl(&bar, false);
        bar.Show(false);
    }
};

// Thumb = page x track / (positions - 1 + page), at least 10 and at most the
// track; it travels track - thumb.
TEST_F(ScrollBarTest, ThumbSizeAndTravelFollowThePage)
{
    struct Row {
        int32_t maximum, page, track, value;
        int32_t thumb, travel, position;
        bool scrollable;
    };
    const Row rows[] = {
        {7, 13, 200, 7, 130, 70, 90, true},
        {7, 13, 200, 0, 130, 70, 20, true},
        {99, 13, 200, 50, 23, 177, 20 + 50 * 177 / 99, true},
        {1000, 1, 200, 1000, 10, 190, 210, true},
        {0, 13, 200, 0, 200, 0, 0, false},
        {7, 13, 5, 3, 5, 0, 20, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.maximum * 1000 + row.track);
        SkinnedScrollBar bar;
        Make(bar, row.track, row.maximum, row.page, row.value);
        EXPECT_EQ(bar.GetTrackLength(), row.track);
        EXPECT_EQ(bar.GetThumbLength(), row.thumb);
        EXPECT_EQ(bar.GetTravel(), row.travel);
        EXPECT_EQ(bar.GetThumbPosition(), row.position);
        EXPECT_EQ(bar.IsScrollable(), row.scrollable);
        bar.Destroy();
    }
}

// With nothing to scroll the arrows are drawn at half opacity and presses
// report nothing; a scrollable bar shows its pressed back arrow.
TEST_F(ScrollBarTest, NothingToScrollIsFadedAndIgnoresPresses)
{
    SkinnedScrollBar idle, busy;
    Make(idle, 60, 0, 5);
    idle.Update(true, true);
    GuiBitmap& picture = *layer->GetContext()->GetBitmap();
    const uint32_t fadedArrow = PixelAt(picture, 160, 10);
    EXPECT_NE(fadedArrow, FrameColour(0));
    EXPECT_NE(fadedArrow >> 24, 0u);
    for (const int32_t y : {5, 40, 95}) {
        Mouse(InputKind::LButtonDown, 160, y);
        Mouse(InputKind::LButtonUp, 160, y);
    }
    EXPECT_TRUE(listener.log.empty());
    EXPECT_EQ(idle.GetPressMode(), SkinnedScrollBar::kNone);
    idle.Destroy();

    Make(busy, 60, 20, 5, 4);
    busy.Update(true, true);
    EXPECT_EQ(FrameOfColour(PixelAt(picture, 160, 10)), 0);
    EXPECT_EQ(FrameOfColour(PixelAt(picture, 160, 90)), 2);
    Mouse(InputKind::LButtonDown, 160, 5);
    busy.Update(true, true);
    EXPECT_EQ(FrameOfColour(PixelAt(picture, 160, 10)), 1);
    Mouse(InputKind::LButtonUp, 160, 5);
    busy.Update(false, true);
    EXPECT_EQ(FrameOfColour(PixelAt(picture, 160, 10)), 0);
    EXPECT_EQ(listener.log, (std::vector<std::string>{Value(3)}));
    busy.Destroy();
}

// Holding the forward arrow: a step at once, the next after 500 ms, then one
// per 30 ms of ticks until the maximum, and nothing once it is reached.
TEST_F(ScrollBarTest, HeldArrowRepeatsAfterHalfASecond)
{
    SkinnedScrollBar bar;
    Make(bar, 40, 20, 5);
    int32_t now = 0;
    std::vector<std::pair<int32_t, int32_t>> reports;  // (time, value)
    listener.onValue = [&](GuiControl* control, int32_t value) {
        reports.emplace_back(now, value);
        control->SetValue(value, true);
    };
    Mouse(InputKind::LButtonDown, 160, 70);  // the forward arrow: the bottom 20 pixels of 80
    for (now = 10; now <= 2000; now += 10)
        bar.Refresh(10);
    std::vector<std::pair<int32_t, int32_t>> expected{{0, 1}};
    for (int32_t value = 2; value <= 20; ++value)
        expected.emplace_back(500 + (value - 2) * 30, value);
    EXPECT_EQ(reports, expected);
    Mouse(InputKind::LButtonUp, 160, 70);
    EXPECT_EQ(bar.GetPressMode(), SkinnedScrollBar::kNone);
    bar.Destroy();
}

// Dragging the thumb asks for the value its place stands for; page presses
// step by the page.
TEST_F(ScrollBarTest, ThumbDragAndPagePresses)
{
    SkinnedScrollBar bar;
    Make(bar, 200, 99, 13);  // thumb 23, travel 177
    listener.onValue = [](GuiControl* control, int32_t value) { control->SetValue(value, true); };
    Mouse(InputKind::LButtonDown, 160, 30);       // on the thumb (20..43)
    Mouse(InputKind::MouseMove, 160, 30 + 59);   // a third of the travel
    Mouse(InputKind::MouseMove, 160, 30 + 500);  // past the end
    Mouse(InputKind::LButtonUp, 160, 530);
    Mouse(InputKind::LButtonDown, 160, 60);       // above the thumb, now at the bottom: page back
    Mouse(InputKind::LButtonUp, 160, 60);
    EXPECT_EQ(listener.log, (std::vector<std::string>{Value(33), Value(99), Value(86)}));
    bar.Destroy();
}

// The browser's columns drawn from the real skin: banks with a separator
// and an outlined row, sounds in three columns with a selected row, and the
// scroll bar beside them holding the key focus brackets off.
TEST_F(SkinnedListTest, BrowserColumnsOnTheRealSkin)
{
    GuiBitmap font, skinArrows;
    ASSERT_TRUE(font.LoadResource("FontGeneva9"));
    ASSERT_TRUE(skinArrows.LoadResource("SwitchScrollBarArrowWrite"));
    GuiWindowLayer panel;
    ASSERT_TRUE(panel.Create(0, 0, 900, 330, &window));
    GuiOffscreenContext& dc = *panel.GetContext();
    GuiBitmap back;
    ASSERT_TRUE(back.Create(900, 330));
    FillBitmap(back, 0xFF1B1E26u);
    dc.PutBitmap(0, 0, 900, 330, &back, 0, 0);

    // A browser column of 8 rows at x, 15 over the panel's picture.
    auto column = [&](int32_t x, int32_t width) {
        ListLayoutRecord record = Record(300, 8);
        record.list.glyphs = &font;
        record.list.x = record.list.backgroundX = x;
        record.list.y = record.list.backgroundY = 15;
        record.list.width = width;
        record.list.insetX = 4;
        record.list.textX = 10;
        record.list.background = &back;
        return record;
    };
    const ListLayoutRecord banks = column(15, 220);
    SkinnedList bankList;
    ASSERT_TRUE(bankList.Create(&banks, GuiTag('b', 'a', 'n', 'k'), 0));
    bankList.SetFontSize(20);
    const char* bankNames[] = {"All Sounds", "Favourites", "", "Factory", "User", "Imported"};
    for (int32_t i = 0; i < 6; ++i)
        bankList.InsertItem(i)->SetText(bankNames[i]);
    bankList.GetItem(2)->SetFlag1(false);
    bankList.GetItem(2)->SetSelectable(false);
    bankList.GetItem(3)->SetFlag50(true);
    bankList.SetItemSelected(0, true);

    const ListLayoutRecord sounds = column(250, 600);
    BrowserProgramList programList;
    ASSERT_TRUE(programList.Create(&sounds, GuiTag('p', 'r', 'o', 'g'), 0));
    programList.SetFontSize(20);
    struct Sound {
        const char* name;
        int32_t type;
        const char* info;
    };
    const Sound list[] = {{"Analog Brass", 6, "PELM"},     {"Deep Sub", 1, "JS"},         {"Glass Bells", 7, "PELM"},
                          {"Init Program", -1, ""},        {"Night Drive", 3, "KM"},      {"Sync Lead", 0, "JS"},
                          {"Warm Strings", 5, "PELM"},     {"Wobble", 1, "KM"},           {"Zap", 13, "JS"}};
    std::vector<SoundInfoRecord> records(std::size(list));
    for (size_t k = 0; k < std::size(list); ++k) {
        records[k].name = list[k].name;
        records[k].typeId = list[k].type;
        records[k].infoName = list[k].info;
        programList.InsertItem(static_cast<int32_t>(k))->userData = &records[k];
    }
    programList.SetItemSelected(4, true);
    programList.SetKeyFocus(0);

    ScrollBarLayoutRecord barRecord;
    barRecord.x = 862;
    barRecord.y = 15;
    barRecord.width = 20;
    barRecord.height = 300;
    barRecord.arrows = &skinArrows;
    barRecord.background = &back;
    barRecord.backgroundX = 862;
    barRecord.backgroundY = 15;
    barRecord.thumbColor = 0xFF7FE0E4u;
    barRecord.pageSize = 8;
    SkinnedScrollBar bar;
    ASSERT_TRUE(bar.Create(&barRecord, GuiTag('s', 'c', 'r', 'l'), 0));
    bar.SetMax(6, false);
    bar.SetValue(2, false);

    GuiControl* controls[] = {&bankList, &programList, &bar};
    for (GuiControl* control : controls) {
        panel.AddControl(control, false);
        control->Show(false);
    }
    programList.SetKeyFocus(0);
    for (GuiControl* control : controls)
        control->Update(true, false);
    EXPECT_TRUE(bar.IsScrollable());
    SaveScreenshot(*dc.GetBitmap(), "browser_columns_on_skin.png");
    for (GuiControl* control : controls)
        control->Destroy();
    window.RemoveLayer(&panel, false);
    panel.Destroy();
}

}  // namespace guitest
