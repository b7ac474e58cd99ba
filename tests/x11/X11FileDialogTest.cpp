// The desktop file dialog under Xvfb: the framework's file dialogs, owned by
// an editor window in a test host, shown by the desktop presenter and
// answered with XTest clicks and keys.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "gui/GuiDesktopFileDialog.h"
#include "gui/GuiFileDialog.h"
#include "gui/GuiWindow.h"
#include "platform/x11/MessageBoxWindow.h"
#include "platform/x11/X11WindowBackend.h"
#include "x11/X11TestRig.h"

#include <X11/keysym.h>

namespace fs = std::filesystem;

namespace {

// Records what the dialog tells its owner and which items it was offered.
class Owner : public GuiFileDialogListener {
public:
    // Records "result <ok> <path>", reading the path from the dialog at the moment of the call;
    // the tests compare the whole list, so both the order and the number of calls count.
    void OnFileDialogResult(GuiFileDialog* dialog, int32_t ok, intptr_t) override
    {
        calls.push_back("result " + std::to_string(ok) + " " + dialog->GetPath());
    }
    // The end call is recorded as a bare "end"; a cancelled dialog is expected to send only this
    // one.
    void OnDialogEnd(GuiFileDialog*, intptr_t) override { calls.push_back("end"); }
    // Refuses any item whose file name is exactly skip.fxb, in whatever folder, and accepts
    // everything else; the double-click test counts on this to get three rows: Banks/, Alpha.fxb
    // and Beta.fxb.
    bool IncludeItem(GuiFileDialog*, const char* path, bool, intptr_t) override
    {
        return fs::path(path).filename() != "skip.fxb";
    }
    std::vector<std::string> calls;
};

// Each test gets a fresh folder, the X11 window, message box and file dialog back-ends installed,
// and an editor window filling an 800 x 600 host; Show, ClickRow and Closer share the found dialog
// window and its screen origin.
class X11FileDialogTest : public ::testing::Test {
protected:
    // The back-ends are swapped in before the host and window exist, so the window is created
    // through the X11 back-end; the previous ones are kept for TearDown to put back.
    void SetUp() override
    {
        // One folder per test: ctest runs the tests of this file side by side.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // For example, TempDir()/x11_file_dialog_EscapeCancelsWithOnlyTheEndCall.
        folder = fs::path(::testing::TempDir()) / ("x11_file_dialog_" + test);
        // Clears whatever an earlier run of the same test left behind.
        fs::remove_all(folder);
        fs::create_directories(folder / "Banks");
        for (const char* name : {"Alpha.fxb", "Beta.fxb", "skip.fxb", "notes.txt"})
            std::ofstream(folder / name) << "x";
        // The open-dialog tests set no initial folder but still expect this folder's files, so the
        // documents folder has to point here.
        setenv("HALVO_DOCUMENTS_DIR", folder.c_str(), 1);
        previousBackend = pelm::platform::SetWindowBackend(&backend);
        previousBoxes = pelm::platform::SetMessageBoxBackend(&boxes);
        previousDialogs = pelm::platform::SetFileDialogPresenter(&dialogs);
        host = std::make_unique<x11test::TestHost>(800, 600);
        ASSERT_NE(host->display, nullptr);
        ASSERT_TRUE(window.CreateIn(static_cast<uintptr_t>(host->window), GuiRect{0, 0, 800, 600}));
    }
    void TearDown() override
    {
        // The window lives inside the host's window, so it goes first; the back-ends are then put
        // back in the reverse order of SetUp.
        window.DestroyHandle();
        host.reset();
        pelm::platform::SetFileDialogPresenter(previousDialogs);
        pelm::platform::SetMessageBoxBackend(previousBoxes);
        pelm::platform::SetWindowBackend(previousBackend);
        unsetenv("HALVO_DOCUMENTS_DIR");
        fs::remove_all(folder);
    }
    // Shows the dialog on another thread; true when its window came up.
    bool Show(GuiFileDialog* dialog, std::future<bool>* result, const char* title)
    {
        *result = std::async(std::launch::async, [dialog] { return dialog->Show(); });
        // Tries for at most 20 seconds, in 5 ms steps, before giving up.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < giveUp) {
            Window focus = 0;
            int revert = 0;
            // The lookup is by exact title, so two dialogs with the same title cannot be told
            // apart here.
            shown = FindTopLevel(title);
            if (shown != 0)
                XGetInputFocus(host->display, &focus, &revert);
            // Up, and holding the keyboard.
            if (shown != 0 && focus == shown) {
                Window child = 0;
                // Stores the dialog's top-left corner in root coordinates; ClickRow and the
                // picture reads are offsets from it.
                XTranslateCoordinates(host->display, shown, DefaultRootWindow(host->display), 0, 0, &originX,
                                      &originY, &child);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Scans only the direct children of the root, returning the first whose name equals the title
    // and 0 if none does; the name strings and the child list are freed with XFree.
    Window FindTopLevel(const char* title)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        XQueryTree(host->display, DefaultRootWindow(host->display), &root, &parent, &children, &count);
        Window found = 0;
        for (unsigned int i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(host->display, children[i], &name) && name) {
                if (std::string(name) == title)
                    found = children[i];
                XFree(name);
            }
        }
        if (children)
            XFree(children);
        return found;
    }
    // Each click lands 100 pixels in and at the middle of a 26-pixel row whose list starts 54
    // pixels down; for row 2 that is 54 + 52 + 13 = 119. Two calls in a row make a double click.
    void ClickRow(int32_t row, int32_t times)
    {
        for (int32_t i = 0; i < times; ++i)
            host->Click(originX + 100, originY + 54 + 26 * row + 13);
    }
    // A dialog a failed step left open goes: its window is destroyed from the host's connection.
    struct Closer {
        X11FileDialogTest* test;
        std::future<bool>* result;
        ~Closer()
        {
            // wait_for with zero checks the state without blocking; valid() is false once get()
            // has taken the result.
            if (result->valid() && result->wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
                test->shown != 0) {
                XDestroyWindow(test->host->display, test->shown);
                XSync(test->host->display, False);
            }
        }
    };
    Window Focus()
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(host->display, &focus, &revert);
        return focus;
    }
    bool WaitForKeyboard()
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < giveUp) {
            if (Focus() == shown)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // False after 20 seconds means Show is still running.
    static bool Finished(std::future<bool>& result)
    {
        return result.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    }

    fs::path folder;
    pelm::platform::X11WindowBackend backend;
    pelm::platform::X11MessageBoxBackend boxes;
    GuiDesktopFileDialog dialogs;
    pelm::platform::WindowBackend* previousBackend = nullptr;
    pelm::platform::MessageBoxBackend* previousBoxes = nullptr;
    pelm::platform::FileDialogPresenter* previousDialogs = nullptr;
    std::unique_ptr<x11test::TestHost> host;
    GuiWindow window;
    // Set by Show: 0 until the dialog is found.
    Window shown = 0;
    int32_t originX = 0, originY = 0;
    Owner owner;
};

}  // namespace

// The bank-load dialog shows the folder and the accepted files; a double
// click on a file confirms it with its full path.
TEST_F(X11FileDialogTest, ADoubleClickOnAListedFileConfirmsItsFullPath)
{
    auto* dialog = new GuiOpenFileDialog;
    ASSERT_TRUE(dialog->Init(&window, &owner, 7));
    ASSERT_TRUE(dialog->AddFilter("Banks (*.fxb)", "*.fxb"));
    ASSERT_TRUE(dialog->SetTitle("Load Bank"));
    std::future<bool> result;
    // Declared after result, so it is destroyed first, before the future's destructor waits on the
    // other thread.
    const Closer closer{this, &result};
    ASSERT_TRUE(Show(dialog, &result, "Load Bank"));
    // Rows: Banks/, Alpha.fxb, Beta.fxb (skip.fxb refused, notes.txt not a bank).
    host->SaveScreenArea(originX, originY, 640, 470, "x11_file_dialog.png");
    const std::vector<uint32_t> picture = host->Picture(shown, 640, 470);
    ASSERT_EQ(picture.size(), 640u * 470u);
    // Samples a pixel 300 pixels in and 3 pixels below each row's top, and treats the value
    // 0x151820 as an empty row; only three rows are offered, so row 3 stays empty.
    const auto rowLit = [&](int32_t row) { return picture[static_cast<size_t>(54 + 26 * row + 3) * 640 + 300] != 0x151820u; };
    EXPECT_TRUE(rowLit(0));
    EXPECT_TRUE(rowLit(2));
    EXPECT_FALSE(rowLit(3));
    // Row 2 is Beta.fxb.
    ClickRow(2, 2);
    ASSERT_TRUE(Finished(result));
    EXPECT_TRUE(result.get());
    // A confirmed choice is expected to give ok 1 with the full path, followed by the end call.
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"result 1 " + (folder / "Beta.fxb").string(), "end"}));
    EXPECT_EQ(FindTopLevel("Load Bank"), 0u);
    EXPECT_EQ(backend.GetErrorCount(), 0);
}

TEST_F(X11FileDialogTest, EscapeCancelsWithOnlyTheEndCall)
{
    auto* dialog = new GuiOpenFileDialog;
    ASSERT_TRUE(dialog->Init(&window, &owner, 0));
    ASSERT_TRUE(dialog->SetTitle("Load Program"));
    std::future<bool> result;
    const Closer closer{this, &result};
    ASSERT_TRUE(Show(dialog, &result, "Load Program"));
    host->Key(XK_Escape);
    ASSERT_TRUE(Finished(result));
    EXPECT_TRUE(result.get());
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"end"}));
}

// Saving over an existing bank asks first; "No" keeps the dialog open.
TEST_F(X11FileDialogTest, SavingOverAnExistingFileAsksAndNoKeepsTheDialog)
{
    auto* dialog = new GuiSaveFileDialog;
    ASSERT_TRUE(dialog->Init(&window, &owner, 0));
    ASSERT_TRUE(dialog->AddFilter("Banks (*.fxb)", "*.fxb"));
    ASSERT_TRUE(dialog->SetTitle("Save Bank"));
    // With an existing file named, Return goes straight to the overwrite question.
    ASSERT_TRUE(dialog->SetFileName("Alpha.fxb"));
    dialog->SetInitialFolder(folder.string());
    std::future<bool> result;
    const Closer closer{this, &result};
    ASSERT_TRUE(Show(dialog, &result, "Save Bank"));
    host->Key(XK_Return);
    // One 20-second limit is shared by both waits below.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!boxes.IsShowing() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(boxes.IsShowing());
    // Escape in a Yes/No box answers No, as the message box test checks.
    host->Key(XK_Escape);  // No
    while (boxes.IsShowing() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(boxes.IsShowing());
    ASSERT_TRUE(WaitForKeyboard());
    // And keeps it: the loss the box brought, read after the dialog took the
    // keyboard back, does not send it away again.
    for (int look = 0; look < 20; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(Focus(), shown) << "the keyboard left the dialog at look " << look;
    }
    EXPECT_EQ(FindTopLevel("Save Bank"), shown);
    // A timeout means Show has not returned yet, so the dialog is still open.
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    EXPECT_TRUE(owner.calls.empty());
    host->Key(XK_Escape);
    ASSERT_TRUE(Finished(result));
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"end"}));
}
