// The editor's menus on a real display: the main menu with its screen-size
// submenu open over the editor, and the controller-assign menu in its three
// columns; Escape ends each with nothing chosen and nothing run.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "editor/HalvoVstEditor.h"
#include "editor/EditorMenus.h"
#include "gui/QelPopupMenu.h"
#include "platform/vst2/AudioEffect.h"
#include "platform/x11/PopupMenuWindow.h"
#include "platform/x11/X11WindowBackend.h"
#include "plugin/Entry.h"
#include "support/MiniHost.h"
#include "support/TestEnvironment.h"
#include "x11/X11TestRig.h"

#include <X11/keysym.h>

namespace {

using halvo::test::MiniHost;
using pelm::platform::MenuBox;
using pelm::z4410::halvo::CHalvoVstEditor;

AEffect* LinkedEntry(audioMasterCallback host)
{
    return pelm::z4410::halvo::CreateHalvoPluginWithEditor(host, &pelm::z4410::halvo::CreateHalvoEditor);
}

class EditorMenuX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.Set("HALVO_DISPLAY_SCALE", "1");
        env.UseFoldersInside(env.root / "common", env.root / "documents");
        previousBackend = pelm::platform::SetWindowBackend(&backend);
        previousPresenter = pelm::platform::SetMenuPresenter(&presenter);
        host = std::make_unique<x11test::TestHost>(1024, 700);
        ASSERT_NE(host->display, nullptr);
        plugin = std::make_unique<MiniHost>(&LinkedEntry);
        ASSERT_NE(plugin->Open(), nullptr);
        plugin->Start();
        editor = dynamic_cast<CHalvoVstEditor*>(static_cast<AudioEffect*>(plugin->effect()->object)->getEditor());
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(plugin->Dispatch(effEditOpen, 0, 0, host->Parent()), 1);
        Settle();
    }
    void TearDown() override
    {
        if (plugin) {
            plugin->Dispatch(effEditClose);
            plugin->Close();
        }
        host.reset();
        pelm::platform::SetMenuPresenter(previousPresenter);
        pelm::platform::SetWindowBackend(previousBackend);
    }
    void Settle()
    {
        for (int i = 0; i < 10; ++i) {
            plugin->Dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    void WaitUntilShowing()
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!presenter.IsShowing() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(presenter.IsShowing());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The screen around the open levels of the menu.
    void SaveMenu(int32_t levels, const char* name)
    {
        MenuBox box;
        ASSERT_TRUE(presenter.GetLevelScreenBox(0, &box));
        int32_t left = box.x, top = box.y, right = box.x + box.width, bottom = box.y + box.height;
        for (int32_t level = 1; level < levels; ++level) {
            ASSERT_TRUE(presenter.GetLevelScreenBox(level, &box));
            left = std::min(left, box.x);
            top = std::min(top, box.y);
            right = std::max(right, box.x + box.width);
            bottom = std::max(bottom, box.y + box.height);
        }
        left = std::max(0, left - 20);
        top = std::max(0, top - 20);
        host->SaveScreenArea(left, top, right - left + 20, bottom - top + 20, name);
    }

    ScopedEnvironment env;
    pelm::platform::X11WindowBackend backend;
    pelm::platform::WindowBackend* previousBackend = nullptr;
    pelm::platform::X11MenuPresenter presenter;
    pelm::platform::MenuPresenter* previousPresenter = nullptr;
    std::unique_ptr<x11test::TestHost> host;
    std::unique_ptr<MiniHost> plugin;
    CHalvoVstEditor* editor = nullptr;
};

}  // namespace

TEST_F(EditorMenuX11, TheMainMenuOpensOverTheEditorAndEscapeRunsNothing)
{
    auto shown = std::async(std::launch::async, [this] { editor->RunMainMenu(40, 60); });
    WaitUntilShowing();
    MenuBox box;
    ASSERT_TRUE(presenter.GetLevelScreenBox(0, &box));
    EXPECT_EQ(box.x, 20);  // the skin point at the window's scale 0.5
    EXPECT_EQ(box.y, 30);
    // Hovering "Screen Size" opens its six sizes beside it.
    MenuBox sizes;
    ASSERT_TRUE(presenter.GetItemScreenBox(0, pelm::z4410::kMenuScreenSize, &sizes));
    XTestFakeMotionEvent(host->display, DefaultScreen(host->display), sizes.x + 10, sizes.y + sizes.height / 2, 0);
    XSync(host->display, False);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!presenter.GetLevelScreenBox(1, &box) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    SaveMenu(2, "editor_main_menu.png");
    host->Key(XK_Escape);
    host->Key(XK_Escape);
    ASSERT_EQ(shown.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    shown.get();
    EXPECT_EQ(editor->GetViewScalingIndex(), 2);
    EXPECT_FALSE(editor->IsAboutWanted());
    EXPECT_EQ(backend.GetErrorCount(), 0);
}

TEST_F(EditorMenuX11, TheControllerAssignMenuShowsThreeColumns)
{
    CQelPopupMenu* menu = editor->GetControllerAssignMenu();
    ASSERT_NE(menu, nullptr);
    auto chosen = std::async(std::launch::async, [this, menu] { return menu->Track(10, 10, editor); });
    WaitUntilShowing();
    MenuBox none, cc31, cc32, cc64;
    ASSERT_TRUE(presenter.GetItemScreenBox(0, 0, &none));
    ASSERT_TRUE(presenter.GetItemScreenBox(0, 32, &cc31));
    ASSERT_TRUE(presenter.GetItemScreenBox(0, 33, &cc32));
    ASSERT_TRUE(presenter.GetItemScreenBox(0, 65, &cc64));
    // "None" heads the first column, CC 32 and CC 64 the next two.
    EXPECT_EQ(cc32.y, none.y);
    EXPECT_EQ(cc64.y, none.y);
    EXPECT_GT(cc32.x, cc31.x);
    EXPECT_GT(cc64.x, cc32.x);
    SaveMenu(1, "editor_controller_menu.png");
    host->Key(XK_Escape);
    ASSERT_EQ(chosen.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(chosen.get(), 0u);
}
