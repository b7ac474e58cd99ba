// The desktop popup menu under Xvfb: a framework window in a test host's
// window, the menu tracked on a second thread (the host UI thread's part),
// XTest input from the host's connection.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "gui/GuiPopupMenu.h"
#include "gui/WindowFixture.h"
#include "platform/x11/PopupMenuWindow.h"
#include "platform/x11/X11WindowBackend.h"
#include "x11/X11TestRig.h"

#include <X11/keysym.h>

using pelm::platform::MenuBox;
using pelm::platform::MenuItem;
using pelm::platform::MenuMetrics;

namespace {

MenuItem Item(const std::string& text, bool columnBreak = false)
{
    MenuItem item;
    item.id = 1;
    item.text = text;
    item.columnBreak = columnBreak;
    return item;
}

// A framework window at (50, 40) of a 400 x 300 host, a recording layer on it,
// the X11 back-end and the X11 menu presenter installed.
class X11PopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousBackend = pelm::platform::SetWindowBackend(&backend);
        previousPresenter = pelm::platform::SetMenuPresenter(&presenter);
        GuiAcquireMouse();
        GuiAcquireKey();
        host = std::make_unique<x11test::TestHost>(400, 300);
        ASSERT_NE(host->display, nullptr);
        ASSERT_TRUE(window.CreateIn(static_cast<uintptr_t>(host->window), GuiRect {50, 40, 350, 240}));
        layer = std::make_unique<guitest::RecordingLayer>("editor", &log, true);
        ASSERT_TRUE(layer->Create(0, 0, 300, 200, &window));
        layer->Show(false);
        ASSERT_TRUE(menu.Create());
        const char* texts[] = {"Alpha", "Beta", "", "Gamma && Co", "More"};
        for (int32_t i = 0; i < 5; ++i)
            menu.InsertItem(i, static_cast<uint32_t>(i + 1), texts[i], i == 2 ? uint32_t {GuiPopupMenu::kSeparator} : 0u);
        menu.SetItemEnabled(1, false);
        menu.SetItemChecked(0, true);
        ASSERT_TRUE(sub.Create());
        sub.InsertItem(0, 21, "Sub one", 0);
        sub.InsertItem(1, 22, "Sub two", 0);
        menu.SetSubMenu(4, &sub);
    }
    void TearDown() override
    {
        if (layer) {
            window.RemoveLayer(layer.get(), false);
            layer.reset();
        }
        window.DestroyHandle();
        GuiReleaseKey();
        GuiReleaseMouse();
        host.reset();
        pelm::platform::SetMenuPresenter(previousPresenter);
        pelm::platform::SetWindowBackend(previousBackend);
    }

    // Tracks on another thread and waits until the menu is up.
    std::future<uint32_t> Open(int32_t x, int32_t y)
    {
        auto result = std::async(std::launch::async, [this, x, y] { return menu.Track(x, y, &window); });
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!presenter.IsShowing() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_TRUE(presenter.IsShowing());
        return result;
    }
    void ClickItem(int32_t level, int32_t item)
    {
        MenuBox box;
        ASSERT_TRUE(presenter.GetItemScreenBox(level, item, &box));
        host->Click(box.x + box.width / 2, box.y + box.height / 2);
    }
    // Lets the server deliver and the window's events run.
    void Pump()
    {
        for (int i = 0; i < 5; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            backend.Pump();
        }
    }
    pelm::platform::X11WindowBackend backend;
    pelm::platform::WindowBackend* previousBackend = nullptr;
    pelm::platform::X11MenuPresenter presenter;
    pelm::platform::MenuPresenter* previousPresenter = nullptr;
    std::unique_ptr<x11test::TestHost> host;
    GuiWindow window;
    guitest::EventLog log;
    std::unique_ptr<guitest::RecordingLayer> layer;
    GuiPopupMenu menu;
    GuiPopupMenu sub;
};

}  // namespace

TEST(PopupMenuLayout, ColumnBreaksMakeColumnsOfTheRightLengths)
{
    const MenuMetrics metrics = MenuMetrics::ForScale(1.0f);
    auto width = [](const std::string& text) { return 7.0f * static_cast<float>(text.size()); };
    struct Case {
        std::vector<MenuItem> items;
        std::vector<int32_t> lengths;
    };
    const Case cases[] = {
        {{Item("0"), Item("1"), Item("2"), Item("32", true), Item("33"), Item("64", true), Item("65")}, {3, 2, 2}},
        {{Item("a"), Item("b")}, {2}},
        // A break on the first item starts no empty column.
        {{Item("a", true), Item("b")}, {2}},
    };
    for (const Case& c : cases) {
        const auto layout = pelm::platform::LayoutMenu(c.items, metrics, width);
        EXPECT_EQ(layout.columnLengths, c.lengths);
        // Columns side by side, each item below the previous one in its column.
        for (size_t i = 1; i < c.items.size(); ++i) {
            const MenuBox& a = layout.items[i - 1];
            const MenuBox& b = layout.items[i];
            if (c.items[i].columnBreak)
                EXPECT_EQ(b.x, a.x + a.width);
            else
                EXPECT_EQ(b.y, a.y + a.height);
        }
        const MenuBox& last = layout.items.back();
        EXPECT_EQ(layout.width, last.x + last.width + metrics.border);
    }
    // The widest text sets its column's width.
    const auto layout = pelm::platform::LayoutMenu({Item("a"), Item("a much longer text")}, metrics, width);
    EXPECT_EQ(layout.items[0].width, layout.items[1].width);
    EXPECT_GE(layout.items[0].width, static_cast<int32_t>(7 * 18));
}

TEST_F(X11PopupTest, OpensAtTheScreenPointAndAClickChoosesTheItem)
{
    auto result = Open(20, 30);
    MenuBox box;
    ASSERT_TRUE(presenter.GetLevelScreenBox(0, &box));
    EXPECT_EQ(box.x, 50 + 20);
    EXPECT_EQ(box.y, 40 + 30);
    // Hovering the last item opens its submenu beside it.
    MenuBox more;
    ASSERT_TRUE(presenter.GetItemScreenBox(0, 4, &more));
    XTestFakeMotionEvent(host->display, DefaultScreen(host->display), more.x + 5, more.y + more.height / 2, 0);
    XSync(host->display, False);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    MenuBox subBox;
    while (!presenter.GetLevelScreenBox(1, &subBox) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(presenter.GetLevelScreenBox(1, &subBox));
    EXPECT_GE(subBox.x, box.x + box.width - 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int32_t right = std::max(box.x + box.width, subBox.x + subBox.width);
    const int32_t bottom = std::max(box.y + box.height, subBox.y + subBox.height);
    host->SaveScreenArea(box.x - 10, box.y - 10, right - box.x + 20, bottom - box.y + 20, "x11_popup_menu.png");

    // The disabled item does not choose; "Gamma" does.
    ClickItem(0, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(presenter.IsShowing());
    ClickItem(0, 3);
    EXPECT_EQ(result.get(), 4u);
    EXPECT_EQ(backend.GetErrorCount(), 0);
}

TEST_F(X11PopupTest, KeyboardReachesTheSubmenu)
{
    auto result = Open(10, 10);
    // Up from nothing lands on the last item, Right opens its submenu on the
    // first item, Down moves to the second, Enter chooses it.
    for (KeySym key : {XK_Up, XK_Right, XK_Down, XK_Return})
        host->Key(key);
    EXPECT_EQ(result.get(), 22u);
}

TEST_F(X11PopupTest, EscapeAnswersNothingAndReleasesBothGrabs)
{
    auto result = Open(20, 30);
    host->Key(XK_Escape);
    EXPECT_EQ(result.get(), 0u);
    EXPECT_FALSE(presenter.IsShowing());
    // Nobody holds a grab any more.
    EXPECT_EQ(XGrabPointer(host->display, host->window, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                           None, CurrentTime),
              GrabSuccess);
    EXPECT_EQ(XGrabKeyboard(host->display, host->window, False, GrabModeAsync, GrabModeAsync, CurrentTime),
              GrabSuccess);
    XUngrabPointer(host->display, CurrentTime);
    XUngrabKeyboard(host->display, CurrentTime);
    XSync(host->display, False);
    // And a click reaches the editor window again.
    Pump();
    log.clear();
    host->Click(50 + 100, 40 + 60);
    x11test::StepUntil([this] { Pump(); },
                       [&] { return std::find(log.begin(), log.end(), "editor LDown 100,60") != log.end(); });
    EXPECT_NE(std::find(log.begin(), log.end(), "editor LDown 100,60"), log.end());

    // A click outside dismisses as well.
    result = Open(20, 30);
    host->Click(390, 290);
    EXPECT_EQ(result.get(), 0u);
}

TEST_F(X11PopupTest, ACancelMarkFromAnotherThreadEndsTheMenu)
{
    auto result = Open(20, 30);
    menu.Cancel();
    EXPECT_EQ(result.get(), 0u);
    EXPECT_FALSE(presenter.IsShowing());
}

TEST_F(X11PopupTest, TheOwnerWindowDestroyedEndsTheMenu)
{
    auto result = Open(20, 30);
    // The host closes its window while the menu is open (its own connection, this thread).
    XDestroyWindow(host->display, host->window);
    XSync(host->display, False);
    host->window = 0;
    EXPECT_EQ(result.get(), 0u);
    Pump();  // the editor learns that its window is gone
    EXPECT_EQ(backend.GetErrorCount(), 0);
}

TEST_F(X11PopupTest, AMenuAtTheScreenEdgeIsFlippedOntoTheScreen)
{
    const int32_t screenW = DisplayWidth(host->display, DefaultScreen(host->display));
    const int32_t screenH = DisplayHeight(host->display, DefaultScreen(host->display));
    auto result = Open(screenW - 50 - 5, screenH - 40 - 5);
    MenuBox box;
    ASSERT_TRUE(presenter.GetLevelScreenBox(0, &box));
    EXPECT_EQ(box.x + box.width, screenW - 5);
    EXPECT_EQ(box.y + box.height, screenH - 5);
    host->Key(XK_Escape);
    EXPECT_EQ(result.get(), 0u);
}
