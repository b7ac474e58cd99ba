// The editor's menus on a real display: the main menu with its screen-size
// submenu open over the editor, and the controller-assign menu in its three
// columns; Escape ends each with nothing chosen and nothing run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <tuple>
#include <cstdio>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "editor/HalvoEditor.h"
#include "fxeditor/EffectUnitEditor.h"
#include "editor/EditorMenus.h"
#include "editor/ProgramStripLayer.h"
#include "library/SoundDatasource.h"
#include "gui/GuiPopupMenu.h"
#include "platform/vst2/AudioEffect.h"
#include "platform/x11/ClipboardBridge.h"
#include "platform/x11/PopupMenuWindow.h"
#include "platform/x11/X11WindowBackend.h"
#include "plugin/Entry.h"
#include "plugin/HalvoPlugin.h"
#include "platform/Locks.h"
#include "support/MiniHost.h"
#include "support/TestEnvironment.h"
#include "x11/X11TestRig.h"

#include <X11/keysym.h>

namespace {

using halvo::test::MiniHost;
using pelm::platform::MenuBox;
using pelm::synth::halvo::HalvoEditor;

// MiniHost calls this in place of a loaded module's entry, so the plug-in and both editors run
// inside this test binary and the tests can reach their classes directly.
AEffect* LinkedEntry(audioMasterCallback host)
{
    // The module's editors: the synthesizer's, with both effect units' embedded.
    return pelm::synth::halvo::CreateHalvoPluginWithEditors(host, &pelm::synth::halvo::CreateHalvoEditor,
                                                            &pelm::synth::fx::MakeFxEditor);
}

// Each test runs a blocking menu on its own thread under UiLock, waits for the X11 presenter to
// show it, measures its screen boxes, then ends it with Escape and checks that nothing was chosen
// or run.
class EditorMenuX11 : public ::testing::Test {
protected:
    // The backend and presenter are installed before the plug-in opens, so the editor's window and
    // menus go through these instances; the previous ones are kept for TearDown. A failed ASSERT
    // here ends the test before its body.
    void SetUp() override
    {
        env.Set("HALVO_DISPLAY_SCALE", "1");
        // The sounds test writes presets under env.root / "documents", so files made by these
        // tests stay inside this tree.
        env.UseFoldersInside(env.root / "common", env.root / "documents");
        previousBackend = pelm::platform::SetWindowBackend(&backend);
        previousPresenter = pelm::platform::SetMenuPresenter(&presenter);
        host = std::make_unique<x11test::TestHost>(1024, 700);
        ASSERT_NE(host->display, nullptr);
        plugin = std::make_unique<MiniHost>(&LinkedEntry);
        ASSERT_NE(plugin->Open(), nullptr);
        plugin->Start();
        // plugin->effect()->object is taken as an AudioEffect, and the dynamic_cast gives null if
        // its editor is not a HalvoEditor, which the next assertion catches.
        editor = dynamic_cast<HalvoEditor*>(static_cast<AudioEffect*>(plugin->effect()->object)->getEditor());
        ASSERT_NE(editor, nullptr);
        // The editor opens as a child of the test host's window; 1 is the success result.
        ASSERT_EQ(plugin->Dispatch(effEditOpen, 0, 0, host->Parent()), 1);
        Settle();
    }
    // Undoes SetUp in reverse: editor, plug-in, display, then the presenter and backend it
    // replaced. The plugin check covers a SetUp that failed before MiniHost was made.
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
    // Ten idle calls 20 ms apart, about 200 ms, so the editor handles pending events and draws.
    void Settle()
    {
        for (int i = 0; i < 10; ++i) {
            plugin->Dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Polls every 2 ms for up to 20 s, then waits 50 ms more before the caller measures or
    // captures the menu. A failed ASSERT returns only from this helper, not from the test.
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
        // Grows the box over levels 1 to levels - 1. With level 0 at (20, 30, 200x300) and level 1
        // at (220, 40, 150x120), the union is left 20, top 30, right 370, bottom 330.
        for (int32_t level = 1; level < levels; ++level) {
            ASSERT_TRUE(presenter.GetLevelScreenBox(level, &box));
            left = std::min(left, box.x);
            top = std::min(top, box.y);
            right = std::max(right, box.x + box.width);
            bottom = std::max(bottom, box.y + box.height);
        }
        // The 20-pixel margin is clamped at the screen edge: the example gives left 0 and top 10,
        // so the saved area is 390 x 340.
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
    HalvoEditor* editor = nullptr;
};

}  // namespace

// RunMainMenu blocks until the menu closes, so it runs on an async thread while this thread drives
// the pointer and keys.
TEST_F(EditorMenuX11, TheMainMenuOpensOverTheEditorAndEscapeRunsNothing)
{
    // Under the UI lock, as the mouse handler that opens it runs.
    auto shown = std::async(std::launch::async, [this] {
        UiLock lock;
        editor->RunMainMenu(40, 60);
    });
    WaitUntilShowing();
    MenuBox box;
    ASSERT_TRUE(presenter.GetLevelScreenBox(0, &box));
    EXPECT_EQ(box.x, 20);  // the skin point at the window's scale 0.5
    EXPECT_EQ(box.y, 30);
    // Hovering "Screen Size" opens its six sizes beside it.
    MenuBox sizes;
    ASSERT_TRUE(presenter.GetItemScreenBox(0, pelm::synth::kMenuScreenSize, &sizes));
    // Moves the pointer 10 pixels into the item, at its vertical middle; XSync makes sure the
    // server has the motion before polling.
    XTestFakeMotionEvent(host->display, DefaultScreen(host->display), sizes.x + 10, sizes.y + sizes.height / 2, 0);
    XSync(host->display, False);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits up to 10 s for level 1 without asserting; if it never opens, the assertion inside
    // SaveMenu(2, ...) fails.
    while (!presenter.GetLevelScreenBox(1, &box) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    SaveMenu(2, "editor_main_menu.png");
    // One Escape for each open level: the submenu first, then the main menu.
    host->Key(XK_Escape);
    host->Key(XK_Escape);
    // Bounds the wait at 20 s; get() rethrows anything thrown on the menu thread.
    ASSERT_EQ(shown.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    shown.get();
    // Leaving the submenu with Escape must leave the scaling index at 2 and must not request the
    // About box.
    EXPECT_EQ(editor->GetViewScalingIndex(), 2);
    EXPECT_FALSE(editor->IsAboutWanted());
    EXPECT_EQ(backend.GetErrorCount(), 0);
}

TEST_F(EditorMenuX11, TheFootersSoundsMenuOpensItsTypesOverTheEditor)
{
    // A few sounds of two types written by the plug-in into the user folder.
    auto* synth = dynamic_cast<pelm::synth::halvo::HalvoPlugin*>(static_cast<AudioEffect*>(plugin->effect()->object));
    ASSERT_NE(synth, nullptr);
    const auto folder = env.root / "documents" / "PELM" / "Halvo" / "Presets" / "User";
    std::filesystem::create_directories(folder);
    for (const auto& [name, type, text] : {std::tuple{"Deep Bass", 1, "Bass"}, {"Round Bass", 1, "Bass"},
                                           {"Glass Bell", 6, "Bell/Decay"}, {"Soft Lead", 0, "Lead"}}) {
        // The type and its text are set before each save, so each file carries its own type.
        synth->SetProgramTypeLocked(type);
        synth->SetProgramTypeTextLocked(text);
        ASSERT_TRUE(synth->SaveFxFile((folder / (std::string(name) + ".fxp")).c_str(), true, -1, false));
    }
    // Reloads the datasource so the four new files are in it before the menu is built.
    synth->GetSoundDatasource()->Reload();
    pelm::synth::ProgramStripLayer* footer = editor->GetFooterLayer();
    ASSERT_NE(footer, nullptr);
    // Only the footer pointer is captured; the menu is run and ended in the same way as the main
    // menu.
    auto shown = std::async(std::launch::async, [footer] {
        UiLock lock;
        footer->RunSoundsMenu();
    });
    WaitUntilShowing();
    // Hovering "Bass" opens its sounds beside it.
    MenuBox bass;
    ASSERT_TRUE(presenter.GetItemScreenBox(0, 1, &bass));
    XTestFakeMotionEvent(host->display, DefaultScreen(host->display), bass.x + 10, bass.y + bass.height / 2, 0);
    XSync(host->display, False);
    MenuBox box;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!presenter.GetLevelScreenBox(1, &box) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    SaveMenu(2, "editor_sounds_menu.png");
    host->Key(XK_Escape);
    host->Key(XK_Escape);
    ASSERT_EQ(shown.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    shown.get();
    EXPECT_EQ(backend.GetErrorCount(), 0);
}

TEST_F(EditorMenuX11, TheControllerAssignMenuShowsThreeColumns)
{
    GuiPopupMenu* menu = editor->GetControllerAssignMenu();
    ASSERT_NE(menu, nullptr);
    // Track returns the chosen item's value; the test expects 0 after Escape.
    auto chosen = std::async(std::launch::async, [this, menu] {
        UiLock lock;
        return menu->Track(10, 10, editor);
    });
    WaitUntilShowing();
    MenuBox none, cc31, cc32, cc64;
    // Item indices run one above the CC number because "None" is item 0, so CC 31 is item 32 and
    // CC 64 is item 65.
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
    // One Escape is enough, as only level 0 is open.
    ASSERT_EQ(chosen.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(chosen.get(), 0u);
}

// ---- The program clipboard between two processes ----------------------------
// The other process is this program again, running only the helper test
// below: it makes an instance with an edit of its own, copies its program,
// writes the program chunk to the file named in its environment, says
// "ready" and serves the clipboard until its input closes.

namespace {

std::vector<uint8_t> ReadFile(const std::string& path)
{
    // A file that fails to open gives an empty vector, which then fails the caller's size check.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// DISABLED_ tests are skipped unless --gtest_also_run_disabled_tests is given, so the helper runs
// only when this filter launches it.
class CopyingProcess : public x11test::HelperProcess {
public:
    explicit CopyingProcess(const std::string& chunkPath)
        : HelperProcess("HALVO_COPY_PROGRAM_TO=" + chunkPath,
                        {"--gtest_filter=*DISABLED_CopyingProcess*", "--gtest_also_run_disabled_tests"})
    {
    }
};

HalvoEditor* EditorOf(MiniHost& host)
{
    return dynamic_cast<HalvoEditor*>(static_cast<AudioEffect*>(host.effect()->object)->getEditor());
}

}  // namespace

// Ends at once with a failure unless HALVO_COPY_PROGRAM_TO is set, as CopyingProcess sets it.
TEST(EditorClipboardX11, DISABLED_CopyingProcess)
{
    const char* chunkPath = std::getenv("HALVO_COPY_PROGRAM_TO");
    ASSERT_NE(chunkPath, nullptr);
    ScopedEnvironment env;
    env.Set("HALVO_DISPLAY_SCALE", "1");
    env.UseFoldersInside(env.root / "common", env.root / "documents");
    pelm::platform::X11ClipboardBridge bridge;
    // The bridge is installed before CopyProgram, so the copy goes to the X selection that this
    // process then owns.
    pelm::platform::SetClipboardSelection(&bridge);
    MiniHost host(&LinkedEntry);
    ASSERT_NE(host.Open(), nullptr);
    // This edit makes the copied program differ from a fresh instance's; the pasting test checks
    // parameter 7 for it.
    host.SetParameter(7, 0.125f);
    const bool copied = EditorOf(host)->CopyProgram() && bridge.OwnsSelection();
    const auto chunk = host.GetChunk(true);
    std::ofstream(chunkPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
    // Prints "failed" if either the copy or the selection ownership failed. The flush makes the
    // line reach a piped stdout at once.
    std::printf("\n%s\n", copied ? "ready" : "failed");
    std::fflush(stdout);
    char buffer[16];
    // Blocks until stdin reaches end of file or an error, so the bridge keeps serving the
    // selection meanwhile.
    while (read(0, buffer, sizeof buffer) > 0) {
    }
    host.Close();
    // The selection is cleared before the bridge stops.
    pelm::platform::SetClipboardSelection(nullptr);
    bridge.Stop();
}

TEST(EditorClipboardX11, AProgramCopiedInAnotherProcessIsPastedHere)
{
    ScopedEnvironment env;
    env.Set("HALVO_DISPLAY_SCALE", "1");
    env.UseFoldersInside(env.root / "common", env.root / "documents");
    pelm::platform::X11ClipboardBridge bridge;
    pelm::platform::ClipboardSelection* previous = pelm::platform::SetClipboardSelection(&bridge);
    MiniHost host(&LinkedEntry);
    ASSERT_NE(host.Open(), nullptr);
    HalvoEditor* editor = EditorOf(host);
    // The fresh instance's chunk, which the copied chunk must differ from; otherwise a paste that
    // changed nothing would still pass the equality check.
    const auto before = host.GetChunk(true);
    {
        const std::string chunkPath = (env.root / "copied.chunk").string();
        CopyingProcess other(chunkPath);
        ASSERT_TRUE(other.Ready());
        const auto copied = ReadFile(chunkPath);
        // The helper's chunk is expected to be exactly 2745 bytes.
        ASSERT_EQ(copied.size(), 2745u);
        ASSERT_NE(copied, before);
        EXPECT_TRUE(editor->PasteProgram());
        EXPECT_EQ(host.GetChunk(true), copied);
        EXPECT_FLOAT_EQ(host.GetParameter(7), 0.125f);
    }
    host.Close();
    pelm::platform::SetClipboardSelection(previous);
    bridge.Stop();
}

TEST_F(EditorMenuX11, TheEffectTypeMenuOpensAtItsTextAndEscapeChangesNothing)
{
    // This local shadows the fixture member, which is reached through this->plugin.
    auto* plugin = static_cast<pelm::synth::halvo::HalvoPlugin*>(static_cast<AudioEffect*>(this->plugin->effect()->object));
    pelm::synth::fx::EffectUnitEditor* unitEditor =
        pelm::synth::fx::GetFxEditorOf(plugin->GetFxUnit(0)->GetEffectUnit());
    ASSERT_NE(unitEditor, nullptr);
    ASSERT_NE(unitEditor->GetPanel(), nullptr);
    AEffect* unit = plugin->GetFxUnit(0)->GetAEffect();
    // The unit's parameter 15 before the menu, which Escape must leave unchanged.
    const float before = unit->getParameter(unit, 15);
    auto shown = std::async(std::launch::async, [unitEditor] {
        UiLock lock;
        unitEditor->ShowEffectTypeMenu(20, 34);
    });
    WaitUntilShowing();
    MenuBox box;
    ASSERT_TRUE(presenter.GetLevelScreenBox(0, &box));
    // The text's corner in the synthesizer's window at its scale 0.5.
    EXPECT_EQ(box.x, (72 + 20) / 2);
    SaveMenu(1, "fx_type_menu.png");
    // Captures from the origin to cover both the 1024 x 700 editor and a menu that may reach past
    // it.
    host->SaveScreenArea(0, 0, std::max(1024, box.x + box.width), std::max(700, box.y + box.height),
                         "fx_type_menu_over_editor.png");
    host->Key(XK_Escape);
    ASSERT_EQ(shown.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    shown.get();
    // The idle calls would apply any queued type change before the parameter is read again.
    Settle();
    EXPECT_EQ(unit->getParameter(unit, 15), before);
    // kNoId means no effect type is waiting to be applied.
    EXPECT_EQ(unitEditor->GetPendingEffectType(), pelm::synth::fx::EffectUnitEditor::kNoId);
    EXPECT_EQ(backend.GetErrorCount(), 0);
}
