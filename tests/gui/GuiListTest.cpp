// The list control on the memory back-end: scrolling in lines, row
// bookkeeping, the list events of mouse and key sequences, and incremental
// repaint. Events are injected into the window and the owner (a recording
// listener) applies the select requests, as the sound browser does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlTestFixture.h"
#include "gui/GuiList.h"

using pelm::platform::InputKind;

namespace {

// A plain list with its creator's work done by the test.
class PlainList : public GuiList {
public:
    bool Make(GuiListParam param)
    {
        // Cell sizes are divided as floats so fractional sizes survive: Param() gives 100 / 1 =
        // 100 wide and 96 / 8 = 12 high, while the scrolling table's height of rowsPerPage * 7
        // gives rows 7 high whatever the page size.
        return CreateList(param, static_cast<float>(param.width) / static_cast<float>(param.columns),
                          static_cast<float>(param.height) / static_cast<float>(param.rowsPerPage), GuiTag('l', 's', 't', ' '),
                          0);
    }
};

// Logs every list event in a short form and, like the owner, applies select requests.
class ListOwner : public GuiControlListener {
public:
    // Turns each list event into one short string so a whole gesture can be checked with one
    // vector comparison against the expected log.
    bool OnListEvent(GuiControl* control, int32_t kind, int32_t value, void* data) override
    {
        auto* list = static_cast<GuiList*>(control);
        std::string entry;
        switch (kind) {
        // For a select request, data is the row and a nonzero value asks for selection; while
        // applies is set the request is carried out at once, so later events see the selection the
        // owner chose.
        case GuiList::kEventSelectRequest: {
            auto* row = static_cast<GuiListItem*>(data);
            entry = (value ? "sel " : "desel ") + std::to_string(row->index);
            if (applies)
                list->SetItemSelected(row->index, value != 0);
            break;
        }
        case GuiList::kEventSelectionChanged: entry = "changed"; break;
        // The row passed in data must match the activated index in value; a mismatch adds " (wrong
        // row)" so the log comparison fails.
        case GuiList::kEventActivate:
            entry = "activate " + std::to_string(value) +
                    (static_cast<GuiListItem*>(data)->index == value ? "" : " (wrong row)");
            break;
        case GuiList::kEventScrollRequest: entry = "scroll " + std::to_string(value); break;
        case GuiList::kEventDragStart: {
            const auto* info = static_cast<const GuiListDragInfo*>(data);
            entry = "drag " + std::to_string(value) + " item " + std::to_string(info->item);
            break;
        }
        case GuiList::kEventContext: {
            const auto* point = static_cast<const GuiPoint*>(data);
            entry = "context " + std::to_string(value) + " at " + std::to_string(point->x) + "," +
                    std::to_string(point->y);
            break;
        }
        // Value is the selected row or -1 when there is none, and the first int of data is the key
        // code: Enter with nothing selected logs "key -1 code 13", and 'a' with row 4 selected
        // logs "key 4 code 97".
        case GuiList::kEventUnhandledKey:
            entry = "key " + std::to_string(value) + " code " + std::to_string(static_cast<int32_t*>(data)[0]);
            break;
        // Any other kind is logged by number, so an unexpected event still breaks the expected
        // log.
        default: entry = "kind " + std::to_string(kind); break;
        }
        log.push_back(entry);
        return false;
    }
    std::vector<std::string> log;
    bool applies = true;
};

}  // namespace

namespace guitest {

// Each test builds the fixture's list inside the base fixture's layer, with owner as its listener
// and glyphs as its font strip.
class ListTest : public ControlTest {
protected:
    // One column of rows 12 pixels high at (10, 0) of the layer, 8 rows per page.
    static constexpr int32_t kLeft = 10, kRowHeight = 12, kRowsPerPage = 8;

    void SetUp() override
    {
        ControlTest::SetUp();
        // The glyph strip must exist before Param() hands out its address to a list.
        Strip(glyphs, 6, 8, 128);
    }
    void TearDown() override
    {
        // The list is destroyed before the base teardown, the reverse of the order SetUp built
        // things.
        list.Destroy();
        ControlTest::TearDown();
    }
    // Height is kRowHeight times the page size, so every list built here has 12-pixel rows
    // whatever rowsPerPage is; selectedColor is the fill the repaint test reads back from the
    // layer's pixels.
    GuiListParam Param(int32_t rowsPerPage = kRowsPerPage, int32_t columns = 1)
    {
        GuiListParam param;
        param.x = kLeft;
        param.width = 100;
        param.height = kRowHeight * rowsPerPage;
        param.glyphs = &glyphs;
        param.columns = columns;
        param.rowsPerPage = rowsPerPage;
        param.fillByColumns = false;
        param.selectedColor = 0xFF3060A0u;
        return param;
    }
    void Make(const GuiListParam& param, int32_t rows)
    {
        // ASSERT_TRUE inside a void helper only returns from the helper, so a failed CreateList
        // does not stop the calling test.
        ASSERT_TRUE(list.Make(param));
        for (int32_t i = 0; i < rows; ++i)
            list.InsertItem(i)->SetText(("Row " + std::to_string(i)).c_str());
        // The listener is set after the rows are inserted, so insertion itself reaches no owner.
        list.SetListener(&owner);
        layer->AddControl(&list, false);
        list.Show(false);
    }
    // The layer point in the middle of a row (rows past the end included).
    static int32_t RowY(int32_t row) { return row * kRowHeight + kRowHeight / 2; }

    PlainList list;
    // Records events in order; its log is cleared before each gesture is replayed.
    ListOwner owner;
    GuiBitmap glyphs;
};

// SetTopRow and ScrollToItem in line units. A list whose last line holds
// fewer than half of its items per line still scrolls that line into view.
TEST_F(ListTest, ScrollingKeepsToWholeLines)
{
    struct Row {
        const char* what;
        int32_t rows, rowsPerPage, columns;
        int32_t top;        // set first
        int32_t item;       // ScrollToItem's row; -1: SetTopRow(line) instead
        // With item below 0 this is the line given to SetTopRow; otherwise it is ScrollToItem's
        // mode: 0 brings the row into view, 1 pages to it, and 2 leaves the top line alone.
        int32_t modeOrLine;
        int32_t expected;
    };
    const Row rows[] = {
        {"top on an empty list", 0, 13, 1, 0, -1, 5, 0},
        {"top below 0", 100, 13, 1, 4, -1, -3, 0},
        {"top past the end", 100, 13, 1, 0, -1, 250, 99},
        {"bring 50 into view", 100, 13, 1, 0, 50, 0, 44},
        {"bring the last row into view", 100, 13, 1, 0, 99, 0, 87},
        {"row 12 is on the page", 100, 13, 1, 0, 12, 0, 0},
        {"row above the page", 100, 13, 1, 10, 5, 0, 5},
        {"row below the page from line 30", 100, 13, 1, 30, 60, 0, 54},
        {"page to 50", 100, 13, 1, 0, 50, 1, 39},
        {"page to 99", 100, 13, 1, 20, 99, 1, 91},
        {"other modes leave the top", 100, 13, 1, 7, 50, 2, 7},
        {"5 rows at 4 per line make 2 lines", 5, 1, 4, 0, -1, 1, 1},
        {"the fifth row scrolls into view", 5, 1, 4, 0, 4, 0, 1},
        {"9 rows at 4 per line: line 2 is the last", 9, 1, 4, 0, -1, 7, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PlainList subject;
        GuiListParam param = Param(row.rowsPerPage, row.columns);
        // Overrides Param's 12-pixel rows; only the number of rows per page matters to scrolling.
        param.height = row.rowsPerPage * 7;
        ASSERT_TRUE(subject.Make(param));
        for (int32_t i = 0; i < row.rows; ++i)
            subject.InsertItem(i);
        // The starting top line; in SetTopRow cases it is then overwritten, and "top below 0"
        // shows a negative line becomes 0 rather than keeping the previous top of 4.
        subject.SetTopRow(row.top);
        if (row.item < 0)
            subject.SetTopRow(row.modeOrLine);
        else
            subject.ScrollToItem(row.item, row.modeOrLine);
        EXPECT_EQ(subject.GetTopRow(), row.expected);
        EXPECT_EQ(subject.GetItemAtPagePosition(0), row.rows ? row.expected * row.columns : -1);
        subject.Destroy();
    }
}

TEST_F(ListTest, InsertingAndDeletingKeepIndexesAndTheTopLine)
{
    Make(Param(), 5);
    // Clearing dirty flags first means only rows touched by the insertion show as dirty.
    for (int32_t i = 0; i < 5; ++i)
        list.GetItem(i)->dirty = false;
    GuiListItem* inserted = list.InsertItem(2);
    ASSERT_NE(inserted, nullptr);
    inserted->SetText("New");
    std::vector<std::string> texts;
    for (int32_t i = 0; i < list.GetItemCount(); ++i) {
        EXPECT_EQ(list.GetItem(i)->index, i);
        // Inserting at 2 marks the new row and every row shifted below it dirty (rows 2 to 5),
        // while rows 0 and 1 stay clean.
        EXPECT_EQ(list.GetItem(i)->dirty, i >= 2) << i;
        texts.push_back(list.GetItem(i)->Text());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Row 0", "Row 1", "New", "Row 2", "Row 3", "Row 4"}));
    // Index 9 is past the end of 6 rows, so the row is appended at index 6.
    GuiListItem* appended = list.InsertItem(9);
    ASSERT_NE(appended, nullptr);
    EXPECT_EQ(appended->index, 6);
    EXPECT_EQ(list.GetItem(6), appended);
    // A negative index is refused and the count stays at 7.
    EXPECT_EQ(list.InsertItem(-1), nullptr);
    EXPECT_EQ(list.GetItemCount(), 7);

    // Deleting from the end pulls the top line back onto the last line.
    list.SetTopRow(6);
    EXPECT_TRUE(list.DeleteItem(6));
    EXPECT_EQ(list.GetTopRow(), 5);
    EXPECT_FALSE(list.DeleteItem(6));
    EXPECT_FALSE(list.DeleteItem(-1));
    // Clearing the list resets the top line to 0 and leaves no selection, as the next checks
    // require.
    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetTopRow(), 0);
    EXPECT_EQ(list.GetFirstSelected(), -1);

    // The only row deleted: nothing left, and the list takes rows again.
    ASSERT_NE(list.InsertItem(0), nullptr);
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetTopRow(), 0);
    EXPECT_EQ(list.GetItem(0), nullptr);
    EXPECT_NE(list.InsertItem(0), nullptr);
}

// At the row limit an insertion is refused and nothing shifts, so row 0 still holds its original
// text.
TEST_F(ListTest, TheRowLimitRefusesMoreRows)
{
    GuiListParam param = Param();
    param.rowLimit = 2;
    Make(param, 2);
    EXPECT_EQ(list.InsertItem(0), nullptr);
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItem(0)->Text(), "Row 0");
}

TEST_F(ListTest, RowTextIsCutAndCopiedTerminated)
{
    GuiListItem row;
    row.dirty = false;
    // Text longer than 256 characters is cut to 256.
    row.SetText(std::string(300, 'x').c_str());
    EXPECT_EQ(row.Text().size(), 256u);
    EXPECT_TRUE(row.dirty);
    row.dirty = false;
    // The stored 256 characters are unchanged, so dirty stays false: only a real change of stored
    // text marks the row.
    row.SetText(std::string(400, 'x').c_str());  // the same first 256 characters
    EXPECT_FALSE(row.dirty);
    char small[4] = {'?', '?', '?', '?'};
    // A 4-byte buffer receives 3 characters plus the terminator, and the buffer itself is
    // returned.
    ASSERT_EQ(row.GetText(small, 4), small);
    EXPECT_STREQ(small, "xxx");
    // A zero-sized buffer returns null.
    EXPECT_EQ(row.GetText(small, 0), nullptr);
}

// Mouse and key sequences and the events the owner gets, in order.
TEST_F(ListTest, GesturesSendTheirEventsInOrder)
{
    enum Op { Press, Release, Move, Double, RightPress, RightRelease, Key };
    struct Step {
        Op op;
        int32_t a = 0;        // row (mouse), code (keys), dx (moves)
        int32_t b = 0;        // dy of moves
        uint32_t flags = 0;
    };
    struct Row {
        const char* what;
        int32_t rows;
        // Rows selected and rows made unselectable before the gesture begins.
        std::vector<int32_t> selected;
        std::vector<int32_t> unselectable;
        bool multiple, drag, contextOnPress;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    };
    // Traced cases: a plain press on unselected row 4 deselects 1 and 2 and selects 4, and the
    // release repeats desel 4 / sel 4 / changed; Shift-click from row 2 to row 6 selects 3, 5 and
    // 6, skipping the selected 2 and the unselectable 4; a move of (2, 1) keeps the click, while
    // (3, 1) or (-3, -1) ends it.
    const Row rows[] = {
        {"plain click on an unselected row while two are selected", 10, {1, 2}, {}, false, true, false,
         {{Press, 4}, {Release, 4}},
         {"desel 1", "desel 2", "sel 4", "changed", "desel 4", "sel 4", "changed"}},
        {"plain click on a selected row keeps the selection until the release", 10, {1, 2}, {}, true, true, false,
         {{Press, 2}, {Release, 2}},
         {"desel 1", "desel 2", "sel 2", "changed"}},
        {"a plain click released below the last row", 3, {}, {}, false, true, false,
         {{Press, 1}, {Release, 5}},
         {"sel 1", "changed"}},
        {"Shift-click from the first selected row", 10, {2}, {4}, true, true, false,
         {{Press, 6, 0, kGuiShiftKey}, {Release, 6, 0, kGuiShiftKey}},
         {"sel 3", "sel 5", "sel 6", "changed"}},
        {"Shift-click below the first selected row", 10, {6}, {}, true, true, false,
         {{Press, 4, 0, kGuiShiftKey}, {Release, 4}},
         {"sel 4", "sel 5", "changed"}},
        {"Shift-click without a selection starts at row 0", 10, {}, {}, true, true, false,
         {{Press, 3, 0, kGuiShiftKey}, {Release, 3}},
         {"sel 0", "sel 1", "sel 2", "sel 3", "changed"}},
        {"Shift without multiple selection is a plain click", 10, {2}, {}, false, true, false,
         {{Press, 5, 0, kGuiShiftKey}},
         {"desel 2", "sel 5", "changed"}},
        {"Ctrl-click on a selected row toggles it on release", 10, {2, 3}, {}, true, true, false,
         {{Press, 2, 0, kGuiControlKey}, {Release, 2, 0, kGuiControlKey}},
         {"desel 2", "changed"}},
        {"Ctrl-click released over an unselectable row", 10, {}, {5}, true, true, false,
         {{Press, 2, 0, kGuiControlKey}, {Release, 5}},
         {"changed"}},
        {"a move just under the threshold keeps the click", 10, {}, {}, false, true, false,
         {{Press, 1}, {Move, 2, 1}, {Release, 1}},
         {"sel 1", "changed", "desel 1", "sel 1", "changed"}},
        {"a move at the threshold starts a drag and the release does nothing", 10, {}, {}, false, true, false,
         {{Press, 1}, {Move, 3, 1}, {Move, 9, 9}, {Release, 1}},
         {"sel 1", "changed", "drag 1 item 1"}},
        {"without drag the move only cancels the click", 10, {}, {}, false, false, false,
         {{Press, 1}, {Move, -3, -1}, {Release, 1}},
         {"sel 1", "changed"}},
        {"a press on an unselectable row does nothing", 10, {}, {3}, false, true, false,
         {{Press, 3}, {Move, 5, 5}, {Release, 3}},
         {}},
        {"double click", 10, {1}, {}, false, true, false,
         {{Double, 3}},
         {"desel 1", "sel 3", "activate 3"}},
        {"double click on an unselectable row", 10, {1}, {3}, false, true, false,
         {{Double, 3}},
         {}},
        {"arrows on an empty list", 0, {}, {}, false, true, false,
         {{Key, 40}, {Key, 37}},
         {"changed", "changed"}},
        {"Down without a selection selects row 0", 10, {}, {}, false, true, false,
         {{Key, 40}},
         {"sel 0", "changed"}},
        {"Enter without a selection", 10, {}, {}, false, true, false,
         {{Key, 13}},
         {"key -1 code 13"}},
        {"Enter activates the selected row", 10, {4}, {}, false, true, false,
         {{Key, 13}},
         {"desel 4", "sel 4", "activate 4"}},
        {"a typed character is passed on", 10, {4}, {}, false, true, false,
         {{Key, 'a'}},
         {"key 4 code 97"}},
        {"Down on the last visible row asks to scroll", 10, {7}, {}, false, true, false,
         {{Key, 40}},
         {"desel 7", "sel 8", "scroll 8", "changed"}},
        {"Down on the last row selects it again", 8, {7}, {}, false, true, false,
         {{Key, 40}},
         {"desel 7", "sel 7", "changed"}},
        {"Up on row 0 selects it again", 8, {0}, {}, false, true, false,
         {{Key, 38}},
         {"desel 0", "sel 0", "changed"}},
        {"context on press: a right press on a row", 10, {}, {}, false, true, true,
         {{RightPress, 2}, {RightRelease, 2}},
         {"context 2 at 50," + std::to_string(RowY(2))}},
        {"context on release: below the last row", 3, {}, {}, false, true, false,
         {{RightPress, 5}, {RightRelease, 5}},
         {"context -1 at 50," + std::to_string(RowY(5))}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        GuiListParam param = Param();
        param.multipleSelection = row.multiple;
        param.drag = row.drag;
        // The fixture's single list is rebuilt for each case; the end of each iteration removes
        // and destroys it so Make can create it again.
        Make(param, row.rows);
        for (int32_t i : row.selected)
            list.SetItemSelected(i, true);
        for (int32_t i : row.unselectable)
            list.GetItem(i)->SetSelectable(false);
        list.SetContextOnPress(row.contextOnPress);
        ASSERT_TRUE(GuiGetKey());
        // The list needs key focus in this window so that Char reaches it.
        GuiGetKey()->SetFocus(&list, window.GetHandle());
        // Only the gesture's own events are compared.
        owner.log.clear();
        // Moves are offsets from the last press; a Move with no earlier press would start from
        // (50, 0).
        GuiPoint press{50, 0};
        for (const Step& step : row.steps) {
            // Computed for every step, but used only for the mouse steps; Move uses a as dx and
            // Key uses a as a code.
            const int32_t y = RowY(step.a);
            switch (step.op) {
            case Press:
                press = GuiPoint{50, y};
                Mouse(InputKind::LButtonDown, 50, y, step.flags);
                break;
            case Release: Mouse(InputKind::LButtonUp, 50, y, step.flags); break;
            // Moves carry no modifier flags, whatever the step holds.
            case Move: Mouse(InputKind::MouseMove, press.x + step.a, press.y + step.b); break;
            case Double: Mouse(InputKind::LButtonDblClk, 50, y); break;
            case RightPress: Mouse(InputKind::RButtonDown, 50, y); break;
            case RightRelease: Mouse(InputKind::RButtonUp, 50, y); break;
            case Key: {
                // Char reports whether the focused list consumed the key.
                const bool consumed = GuiGetKey()->Char(step.a, 0);
                // Arrows, and Enter on a selection, are the list's own keys.
                const bool handled = (step.a >= 37 && step.a <= 40) || (step.a == 13 && !row.selected.empty());
                EXPECT_EQ(consumed, handled) << step.a;
                break;
            }
            }
        }
        EXPECT_EQ(owner.log, row.expected);
        // Focus, layer membership and the list itself are undone so the next case starts fresh.
        GuiGetKey()->ReleaseFocus();
        layer->RemoveControl(&list);
        list.Destroy();
    }
}

TEST_F(ListTest, ADragStartCarriesThePointerAndTheSlotOffset)
{
    // Copies the drag info during the event, so it can be checked after the gesture has ended.
    struct Drag : ListOwner {
        bool OnListEvent(GuiControl* control, int32_t kind, int32_t value, void* data) override
        {
            if (kind == GuiList::kEventDragStart)
                info = *static_cast<const GuiListDragInfo*>(data);
            return ListOwner::OnListEvent(control, kind, value, data);
        }
        GuiListDragInfo info;
    } drag;
    Make(Param(), 10);
    list.SetListener(&drag);
    Mouse(InputKind::LButtonDown, 30, RowY(2));
    Mouse(InputKind::MouseMove, 33, RowY(2) + 5);  // control point (23, 35): row 2 spans 24..36
    EXPECT_EQ(drag.info.item, 2);
    // The expectations place the window's origin at (100, 50) on the screen, so the screen point
    // is that origin plus the pointer's window point (33, 35).
    EXPECT_EQ(drag.info.screenX, 100 + 33);
    EXPECT_EQ(drag.info.screenY, 50 + RowY(2) + 5);
    // dx and dy run from the pointer to the top-left corner of the row's slot: 0 - 23 = -23
    // across, and row 2's top 24 - 35 = -11 down.
    EXPECT_EQ(drag.info.dx, -23);
    EXPECT_EQ(drag.info.dy, 24 - 35);
}

// Fewer than five dirty rows on the page are painted and shown one by one;
// five or more repaint the list as a whole; nothing dirty draws nothing.
TEST_F(ListTest, RepaintIsIncrementalBelowFiveDirtyRows)
{
    Make(Param(), 12);
    // A first full update paints all rows and clears their dirty flags, so each round counts only
    // its own changes.
    list.Update(true, true);
    const GuiRect whole = list.GetRect();
    struct Row {
        std::vector<int32_t> changed;  // rows whose text changes, in index order
        bool whole;
    };
    // Rows 8 to 11 are off the page and do not count.
    const Row rows[] = {{{}, false}, {{1, 3, 5, 7}, false}, {{0, 1, 2, 3, 4}, true}, {{2, 8, 9, 10, 11}, false}};
    int32_t round = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.changed.size());
        window.shown.clear();
        // Each round's text differs from the last, since SetText marks a row dirty only when the
        // stored text changes.
        ++round;
        for (int32_t i : row.changed)
            list.GetItem(i)->SetText(("Round " + std::to_string(round)).c_str());
        list.Update(true, true);
        std::vector<GuiRect> expected;
        if (row.whole) {
            expected.push_back(whole);
        } else {
            for (int32_t i : row.changed)
                if (i < kRowsPerPage)
                    expected.push_back(GuiRect{kLeft, i * kRowHeight, kLeft + 100, (i + 1) * kRowHeight});
        }
        EXPECT_EQ(window.shown, expected);
        for (int32_t i = 0; i < list.GetItemCount(); ++i) {
            // Only rows on the page must come out clean.
            if (list.GetPagePositionOfItem(i) != -1) {
                EXPECT_FALSE(list.GetItem(i)->dirty) << i;
            }
        }
    }
    // Rows 8 to 11 are off the page: their changes were not counted and stay dirty.
    EXPECT_TRUE(list.GetItem(8)->dirty);
}

// A row painted by itself replaces what its slot showed: a deselected row
// loses its fill (the list has no background to paint under it).
TEST_F(ListTest, ARowRepaintedAloneReplacesItsSlot)
{
    Make(Param(), 4);
    list.SetItemSelected(1, true);
    list.Update(true, true);
    GuiBitmap& picture = *layer->GetContext()->GetBitmap();
    // One pixel inside row 1's slot shows the selected fill after a full paint.
    EXPECT_EQ(PixelAt(picture, kLeft + 1, RowY(1)), 0xFF3060A0u);
    list.SetItemSelected(1, false);
    window.shown.clear();
    list.Update(false, true);
    // Only row 1 changed, so exactly one rectangle is shown.
    EXPECT_EQ(window.shown.size(), 1u);
    // Nothing drawn there now (compositing an empty cell leaves an alpha of at most 1).
    EXPECT_LE(PixelAt(picture, kLeft + 1, RowY(1)) >> 24, 1u);
    // A vacated slot is cleared once.
    EXPECT_TRUE(list.DeleteItem(3));
    window.shown.clear();
    list.Update(false, true);
    ASSERT_EQ(window.shown.size(), 1u);
    // The one rectangle shown is the vacated slot, starting at 3 * 12 = 36.
    EXPECT_EQ(window.shown[0].top, 3 * kRowHeight);
    window.shown.clear();
    list.Update(true, true);
    // Once cleared, the empty slot is not shown again.
    EXPECT_TRUE(window.shown.empty());
}

}  // namespace guitest
