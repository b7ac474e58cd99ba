#include "gui/GuiPopupMenu.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/Locks.h"
#include "platform/MenuPresenter.h"
#include "WindowFixture.h"

namespace {

using pelm::platform::MemoryMenuPresenter;
using pelm::platform::MenuItem;

MenuItem Text(uint32_t id, const std::string& text)
{
    MenuItem item;
    item.id = id;
    item.text = text;
    return item;
}

// The memory back-end's window of the framework rig plus the memory presenter.
class PopupMenuTest : public guitest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        previousPresenter = pelm::platform::SetMenuPresenter(&presenter);
        ASSERT_TRUE(menu.Create());
        for (int32_t i = 0; i < 3; ++i)
            ASSERT_TRUE(menu.InsertItem(i, static_cast<uint32_t>(i + 1), ("Item " + std::to_string(i)).c_str(), 0));
    }
    void TearDown() override
    {
        pelm::platform::SetMenuPresenter(previousPresenter);
        WindowTest::TearDown();
    }

    MemoryMenuPresenter presenter;
    pelm::platform::MenuPresenter* previousPresenter = nullptr;
    GuiPopupMenu menu;
};

}  // namespace

TEST_F(PopupMenuTest, TrackAnswersTheChosenIdAndTrackIndexTheIdMinusOne)
{
    struct Case {
        const char* name;
        std::function<void(MemoryMenuPresenter&)> script;
        uint32_t track;
        int32_t index;
    };
    const Case cases[] = {
        {"chosen by id", [](MemoryMenuPresenter& p) { p.ChooseId(2); }, 2, 1},
        {"chosen by text", [](MemoryMenuPresenter& p) { p.ChooseText("Item 2"); }, 3, 2},
        {"dismissed", [](MemoryMenuPresenter& p) { p.Dismiss(); }, 0, -1},
        {"no step left", [](MemoryMenuPresenter&) {}, 0, -1},
        {"an id no item has", [](MemoryMenuPresenter& p) { p.ChooseId(9); }, 0, -1},
    };
    for (const Case& c : cases) {
        c.script(presenter);
        EXPECT_EQ(menu.Track(5, 6, &window), c.track) << c.name;
        c.script(presenter);
        EXPECT_EQ(menu.TrackIndex(5, 6, &window, -1), c.index) << c.name;
    }
}

TEST_F(PopupMenuTest, TrackShowsAtTheScreenPointOfTheWindowPointAndReleasesTheCapture)
{
    // The clicked layer holds the capture; the menu takes it away.
    auto layer = MakeLayer("panel", GuiRect {0, 0, 200, 100});
    GuiGetMouse()->SetCapture(layer.get(), &window);
    presenter.ChooseId(1);
    EXPECT_EQ(menu.Track(15, 25, &window), 1u);
    EXPECT_EQ(GuiGetMouse()->GetCaptureHolder(), nullptr);
    EXPECT_NE(std::find(log.begin(), log.end(), "panel CaptureLost"), log.end());
    const auto shown = presenter.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].screenX, 115);  // the window sits at screen (100, 50)
    EXPECT_EQ(shown[0].screenY, 75);
    EXPECT_EQ(shown[0].owner, window.GetHandle());
    Drop(layer);
}

TEST_F(PopupMenuTest, DisabledItemsAndSeparatorsCannotBeChosen)
{
    ASSERT_TRUE(menu.InsertItem(3, 0, "", GuiPopupMenu::kSeparator | GuiPopupMenu::kDisabled));
    ASSERT_TRUE(menu.SetItemEnabled(1, false));
    presenter.ChooseId(2);
    EXPECT_EQ(menu.Track(0, 0, &window), 0u);
    ASSERT_TRUE(menu.SetItemEnabled(1, true));
    presenter.ChooseId(2);
    EXPECT_EQ(menu.Track(0, 0, &window), 2u);

    // Flags 3: a disabled separator.
    const auto items = menu.Snapshot();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[3].separator);
    EXPECT_TRUE(items[3].disabled);
}

TEST_F(PopupMenuTest, SnapshotOfANestedMenuEqualsWhatWasBuilt)
{
    GuiPopupMenu sub;
    ASSERT_TRUE(sub.Create());
    ASSERT_TRUE(sub.InsertItem(0, 11, "CC 0", 0));
    ASSERT_TRUE(sub.InsertItem(1, 12, "CC 32", GuiPopupMenu::kColumnBreak));
    ASSERT_TRUE(sub.InsertItem(2, 13, "CC 64", GuiPopupMenu::kColumnBreak | GuiPopupMenu::kDisabled));
    ASSERT_TRUE(sub.SetItemChecked(1, true));
    ASSERT_TRUE(menu.InsertItem(1, 0, nullptr, GuiPopupMenu::kSeparator));  // before "Item 1"
    ASSERT_TRUE(menu.SetSubMenu(3, &sub));
    ASSERT_TRUE(menu.SetItemChecked(0, true));
    ASSERT_TRUE(menu.SetItemText(2, "Renamed"));

    std::vector<MenuItem> expected {Text(1, "Item 0"), MenuItem {}, Text(2, "Renamed"), Text(3, "Item 2")};
    expected[0].checked = true;
    expected[1].separator = true;
    expected[3].hasSubmenu = true;
    expected[3].submenu = {Text(11, "CC 0"), Text(12, "CC 32"), Text(13, "CC 64")};
    expected[3].submenu[1].columnBreak = true;
    expected[3].submenu[1].checked = true;
    expected[3].submenu[2].columnBreak = true;
    expected[3].submenu[2].disabled = true;

    presenter.ChooseText("CC 32");
    EXPECT_EQ(menu.Track(0, 0, &window), 12u);
    // The presenter's copy is deep: it still holds the items after the menu changed.
    sub.SetItemText(0, "changed");
    ASSERT_EQ(presenter.Shown().size(), 1u);
    EXPECT_EQ(presenter.Shown()[0].items, expected);

    // A submenu that goes away leaves its item without a submenu.
    sub.Destroy();
    EXPECT_FALSE(menu.Snapshot()[3].hasSubmenu);
}

TEST_F(PopupMenuTest, ItemOperationsOutsideTheMenuAnswerFalseAndChangeNothing)
{
    menu.SetItemChecked(1, true);
    const auto before = menu.Snapshot();
    GuiPopupMenu sub;
    sub.Create();
    for (int32_t position : {-1, 3, 100}) {
        EXPECT_FALSE(menu.SetItemChecked(position, true)) << position;
        EXPECT_FALSE(menu.SetItemEnabled(position, false)) << position;
        EXPECT_FALSE(menu.SetItemText(position, "x")) << position;
        EXPECT_FALSE(menu.SetSubMenu(position, &sub)) << position;
        EXPECT_FALSE(menu.DeleteItem(position)) << position;
        EXPECT_EQ(menu.GetItemId(position), 0u) << position;
    }
    EXPECT_EQ(menu.Snapshot(), before);

    // A menu cannot open itself, nor a menu that was never made.
    GuiPopupMenu unmade;
    EXPECT_FALSE(menu.SetSubMenu(0, &menu));
    EXPECT_FALSE(menu.SetSubMenu(0, &unmade));
    EXPECT_EQ(menu.Snapshot(), before);
}

TEST_F(PopupMenuTest, AnObjectWithoutAMenuAnswersFalseOrZero)
{
    GuiPopupMenu none;
    presenter.ChooseId(1);
    EXPECT_FALSE(none.InsertItem(0, 1, "a", 0));
    EXPECT_FALSE(none.DeleteItem(0));
    EXPECT_FALSE(none.SetItemChecked(0, true));
    EXPECT_FALSE(none.SetItemEnabled(0, true));
    EXPECT_FALSE(none.Destroy());
    EXPECT_EQ(none.GetItemCount(), 0);
    EXPECT_EQ(none.GetItemId(0), 0u);
    EXPECT_EQ(none.Track(0, 0, &window), 0u);
    EXPECT_EQ(none.TrackIndex(0, 0, &window), -1);
    EXPECT_TRUE(presenter.Shown().empty());

    // Made twice: the second fails and the first menu keeps its items.
    EXPECT_FALSE(menu.Create());
    EXPECT_EQ(menu.GetItemCount(), 3);
    // Without a window nothing is shown.
    EXPECT_EQ(menu.Track(0, 0, nullptr), 0u);
    // Destroyed: the items are gone.
    EXPECT_TRUE(menu.Destroy());
    EXPECT_EQ(menu.GetItemCount(), 0);
}

TEST_F(PopupMenuTest, DeleteAndAllCheckedKeepTheOtherItems)
{
    menu.SetAllItemsChecked(true);
    ASSERT_TRUE(menu.DeleteItem(1));
    ASSERT_EQ(menu.GetItemCount(), 2);
    EXPECT_EQ(menu.GetItemId(1), 3u);
    EXPECT_TRUE(menu.Snapshot()[1].checked);
    // A position past the end appends.
    ASSERT_TRUE(menu.InsertItem(50, 7, "last", 0));
    EXPECT_EQ(menu.GetItemId(2), 7u);
}

TEST_F(PopupMenuTest, ACancelMarkFromAnotherThreadEndsARunningTrack)
{
    presenter.WaitForCancel();
    // The caller holds the UI lock, as a host entry does: the menu gives it up
    // while it waits, so another thread can take it meanwhile.
    UiLock lock;
    std::thread other([&] {
        while (!presenter.IsShowing())
            std::this_thread::yield();
        UiLock taken;  // would wait forever if the menu kept the lock
        menu.Cancel();
    });
    EXPECT_EQ(menu.TrackIndex(0, 0, &window), -1);
    other.join();
    EXPECT_EQ(UiLock::HeldLevels(), 1);
    // The mark is used up: the next menu runs normally.
    EXPECT_FALSE(menu.IsCancelled());
    presenter.ChooseId(3);
    EXPECT_EQ(menu.Track(0, 0, &window), 3u);
}

TEST_F(PopupMenuTest, ACancelMarkSetBeforeTrackEndsItAtOnce)
{
    menu.Cancel();
    presenter.ChooseId(1);
    EXPECT_EQ(menu.Track(0, 0, &window), 0u);
}
