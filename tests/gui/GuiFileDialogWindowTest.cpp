// The desktop file dialog's window on the memory back-end: what it lists,
// and what mouse and key sequences in it answer (the path reported as the
// list names it), the overwrite question of save dialogs and the fall-back
// folder. Pictures of both kinds of dialog are written for a look.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "WindowFixture.h"
#include "gui/EditorScaleTable.h"
#include "gui/GuiFileDialogWindow.h"
#include "platform/MessageBoxBackend.h"
#include "support/TestEnvironment.h"

using pelm::platform::FileDialogAnswer;
using pelm::platform::FileDialogRequest;
using pelm::platform::InputKind;
namespace fs = std::filesystem;

namespace guitest {

class FileDialogWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // One folder per test: ctest runs the tests of this file side by side.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = fs::path(::testing::TempDir()) / ("gui_file_dialog_window_" + test);
        fs::remove_all(folder);
        fs::create_directories(folder / "Banks");
        fs::create_directories(folder / ".hidden");
        for (const char* name : {"Alpha.fxb", "Beta.fxb", "skip.fxb", "notes.txt", ".dot.fxb", "Banks/Inner.fxb"})
            std::ofstream(folder / name) << "x";
        boxes = pelm::platform::SetMessageBoxBackend(&answers);
    }
    void TearDown() override
    {
        pelm::platform::SetMessageBoxBackend(boxes);
        fs::remove_all(folder);
        WindowTest::TearDown();
    }
    FileDialogRequest Request(bool save)
    {
        FileDialogRequest request;
        request.save = save;
        request.overwritePrompt = save;
        request.title = save ? "Save Bank" : "Load Bank";
        request.filters = {{"Banks (*.fxb)", "*.fxb"}};
        request.proposedName = "New Bank.fxb";
        request.initialFolder = folder.string();
        request.owner = window.GetHandle();
        request.includeItem = [this](const std::string& path, bool isFolder) {
            offered.push_back((isFolder ? "folder " : "file ") + fs::path(path).filename().string());
            return fs::path(path).filename() != "skip.fxb";
        };
        return request;
    }
    // The dialog's window sits at the screen's origin in this back-end.
    void Mouse(GuiFileDialogWindow& dialog, InputKind kind, int32_t x, int32_t y)
    {
        backend.InjectMouse(dialog.GetHandle(), kind, x, y);
    }
    static int32_t RowY(int32_t row) { return 54 + 26 * row + 13; }
    void Key(GuiFileDialogWindow& dialog, int32_t vk)
    {
        pelm::platform::InputEvent event;
        event.kind = InputKind::KeyDown;
        event.keyCode = vk;
        backend.Inject(dialog.GetHandle(), event);
    }
    void Type(GuiFileDialogWindow& dialog, const std::string& text)
    {
        for (char c : text) {
            pelm::platform::InputEvent event;
            event.kind = InputKind::Char;
            event.character = c;
            backend.Inject(dialog.GetHandle(), event);
        }
    }

    static std::string ReadText(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path folder;
    std::vector<std::string> offered;
    pelm::platform::MemoryMessageBoxBackend answers;
    pelm::platform::MessageBoxBackend* boxes = nullptr;
};

TEST_F(FileDialogWindowTest, ListsFoldersFirstAndOnlyTheFilesTheOwnerAccepts)
{
    GuiFileDialogWindow dialog(Request(false));
    ASSERT_TRUE(dialog.Open());
    EXPECT_EQ(backend.dialogTitles[dialog.GetHandle()], "Load Bank");
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::string>{"file Alpha.fxb", "file Beta.fxb", "file skip.fxb", "folder Banks"}));
    std::vector<std::string> rows;
    for (int32_t i = 0; i < dialog.GetList().GetItemCount(); ++i)
        rows.push_back(dialog.GetList().GetItem(i)->Text());
    EXPECT_EQ(rows, (std::vector<std::string>{"Banks/", "Alpha.fxb", "Beta.fxb"}));
    EXPECT_TRUE(dialog.GetList().HasKeyFocus());
    SaveScreenshot(*dialog.GetPanel().GetContext()->GetBitmap(), "file_dialog_open.png");
}

// Sequences of the user and what the dialog answers: the path as the list
// names it, the folder it shows, or nothing yet.
TEST_F(FileDialogWindowTest, ClicksAndKeysOpenFoldersConfirmOrCancel)
{
    enum Op { Click, Double, KeyDown, CloseButton, Ok };
    struct Step {
        Op op;
        int32_t a = 0;  // row or key
    };
    struct Row {
        const char* what;
        std::vector<Step> steps;
        FileDialogAnswer::Outcome outcome;  // Failed: still open
        std::string path;                   // the answer's, or the folder shown while open
    };
    const std::string base = folder.string();
    const Row rows[] = {
        {"double click on a file", {{Double, 1}}, FileDialogAnswer::Confirmed, base + "/Alpha.fxb"},
        {"double click on a folder", {{Double, 0}}, FileDialogAnswer::Failed, base + "/Banks"},
        {"into a folder and back with Backspace", {{Double, 0}, {Click, 0}, {KeyDown, 8}}, FileDialogAnswer::Failed,
         base},
        {"a file from a sub-folder", {{Double, 0}, {Double, 0}}, FileDialogAnswer::Confirmed, base + "/Banks/Inner.fxb"},
        {"a click and Enter", {{Click, 2}, {KeyDown, 13}}, FileDialogAnswer::Confirmed, base + "/Beta.fxb"},
        {"a click and OK", {{Click, 2}, {Ok}}, FileDialogAnswer::Confirmed, base + "/Beta.fxb"},
        {"Down and Enter open the first row, a folder", {{KeyDown, 40}, {KeyDown, 13}}, FileDialogAnswer::Failed,
         base + "/Banks"},
        {"OK with nothing chosen", {{Ok}}, FileDialogAnswer::Failed, base},
        {"Escape", {{Click, 1}, {KeyDown, 27}}, FileDialogAnswer::Cancelled, ""},
        {"the close button", {{CloseButton}}, FileDialogAnswer::Cancelled, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        GuiFileDialogWindow dialog(Request(false));
        ASSERT_TRUE(dialog.Open());
        for (const Step& step : row.steps) {
            switch (step.op) {
            case Click:
                Mouse(dialog, InputKind::LButtonDown, 100, RowY(step.a));
                Mouse(dialog, InputKind::LButtonUp, 100, RowY(step.a));
                break;
            case Double:
                Mouse(dialog, InputKind::LButtonDown, 100, RowY(step.a));
                Mouse(dialog, InputKind::LButtonUp, 100, RowY(step.a));
                Mouse(dialog, InputKind::LButtonDblClk, 100, RowY(step.a));
                Mouse(dialog, InputKind::LButtonUp, 100, RowY(step.a));
                break;
            case KeyDown: Key(dialog, step.a); break;
            case CloseButton: {
                pelm::platform::InputEvent event;
                event.kind = InputKind::CloseRequest;
                backend.Inject(dialog.GetHandle(), event);
                break;
            }
            case Ok: {
                const GuiRect ok = dialog.GetOkRect();
                Mouse(dialog, InputKind::LButtonDown, ok.left + 10, ok.top + 10);
                Mouse(dialog, InputKind::LButtonUp, ok.left + 10, ok.top + 10);
                break;
            }
            }
            dialog.Tick(16);
        }
        if (row.outcome == FileDialogAnswer::Failed) {
            EXPECT_FALSE(dialog.IsDone());
            EXPECT_EQ(dialog.GetFolder(), row.path);
        } else {
            EXPECT_TRUE(dialog.IsDone());
            EXPECT_EQ(dialog.GetAnswer().outcome, row.outcome);
            EXPECT_EQ(dialog.GetAnswer().path, row.path);
        }
    }
}

// On a denser display the dialog is laid out and drawn at the display scale,
// as the menus and message boxes are: twice the window, twice the text, and
// the rows where they are drawn.
TEST_F(FileDialogWindowTest, TheDialogFollowsTheDisplayScale)
{
    ScopedEnvironment env;
    const auto labelInk = [](GuiBitmap& picture, float scale) {
        // The "Name:" label left of the name field, on the panel's colour.
        Box ink{picture.m_iWidth, picture.m_iHeight, 0, 0};
        const auto px = [scale](int32_t v) { return static_cast<int32_t>(std::lround(static_cast<float>(v) * scale)); };
        for (int32_t y = px(376); y < px(412); ++y)
            for (int32_t x = px(16); x < px(104); ++x)
                if (PixelAt(picture, x, y) != 0xFF1B1E26u) {
                    ink.left = std::min(ink.left, x);
                    ink.top = std::min(ink.top, y);
                    ink.right = std::max(ink.right, x + 1);
                    ink.bottom = std::max(ink.bottom, y + 1);
                }
        return ink;
    };
    Box atOne;
    for (const char* displayScale : {"1", "2"}) {
        SCOPED_TRACE(displayScale);
        env.Set("HALVO_DISPLAY_SCALE", displayScale);
        GuiRefreshDisplayScale();
        const float scale = std::strtof(displayScale, nullptr);
        const auto times = [scale](int32_t v) { return static_cast<int32_t>(static_cast<float>(v) * scale); };
        GuiFileDialogWindow dialog(Request(true));
        ASSERT_TRUE(dialog.Open());
        const auto* window = backend.Find(dialog.GetHandle());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->width, times(GuiFileDialogWindow::kWidth));
        EXPECT_EQ(window->height, times(GuiFileDialogWindow::kHeight));
        GuiBitmap& picture = *dialog.GetPanel().GetContext()->GetBitmap();
        SaveScreenshot(picture, std::string("file_dialog_display_scale_") + displayScale + ".png");
        const Box ink = labelInk(picture, scale);
        ASSERT_FALSE(ink.Empty());
        if (scale == 1.0f) {
            atOne = ink;
        } else {
            // Hinting at the larger em moves a glyph edge by a pixel or so.
            EXPECT_NEAR(ink.bottom - ink.top, times(atOne.bottom - atOne.top), 2);
            EXPECT_NEAR(ink.right - ink.left, times(atOne.right - atOne.left), 4);
        }
        // A double click on the first row, where it is drawn, opens the folder.
        const int32_t x = times(100), y = times(RowY(0));
        Mouse(dialog, InputKind::LButtonDown, x, y);
        Mouse(dialog, InputKind::LButtonUp, x, y);
        Mouse(dialog, InputKind::LButtonDblClk, x, y);
        Mouse(dialog, InputKind::LButtonUp, x, y);
        dialog.Tick(16);
        EXPECT_EQ(dialog.GetFolder(), folder.string() + "/Banks");
    }
    env.Set("HALVO_DISPLAY_SCALE", "1");
    GuiRefreshDisplayScale();
}

// Saving over an existing file asks first: No keeps the dialog open, Yes
// confirms; a new name is confirmed without a question.
TEST_F(FileDialogWindowTest, SavingOverAFileAsksFirst)
{
    GuiFileDialogWindow dialog(Request(true));
    ASSERT_TRUE(dialog.Open());
    ASSERT_TRUE(dialog.GetNameField().IsEditing());
    SaveScreenshot(*dialog.GetPanel().GetContext()->GetBitmap(), "file_dialog_save.png");
    Type(dialog, "Alpha.fxb");  // replaces the selected proposal
    answers.Script(pelm::platform::MessageBoxAnswer::No);
    Key(dialog, 13);
    ASSERT_EQ(answers.requests.size(), 1u);
    EXPECT_EQ(answers.requests[0].buttons, pelm::platform::MessageBoxButtons::YesNo);
    EXPECT_NE(answers.requests[0].text.find("Alpha.fxb"), std::string::npos);
    EXPECT_EQ(answers.requests[0].ownerWindow, dialog.GetHandle());
    EXPECT_FALSE(dialog.IsDone());
    answers.Script(pelm::platform::MessageBoxAnswer::Yes);
    Key(dialog, 13);
    ASSERT_TRUE(dialog.IsDone());
    EXPECT_EQ(dialog.GetAnswer().outcome, FileDialogAnswer::Confirmed);
    EXPECT_EQ(dialog.GetAnswer().path, folder.string() + "/Alpha.fxb");

    GuiFileDialogWindow fresh(Request(true));
    ASSERT_TRUE(fresh.Open());
    Key(fresh, 13);
    EXPECT_EQ(answers.requests.size(), 2u);
    ASSERT_TRUE(fresh.IsDone());
    EXPECT_EQ(fresh.GetAnswer().path, folder.string() + "/New Bank.fxb");
}

// The question is about the file the dialog answers, the one the owner
// writes: the default extension is made sure of first, by its rule. No keeps
// the dialog open and the file as it was; Yes answers that path. A name whose
// file with the extension does not exist yet is taken without a question.
TEST_F(FileDialogWindowTest, SavingAsksAboutTheFileItWillWrite)
{
    using pelm::platform::DefaultExtensionRule;
    for (const char* name : {"Other.fxp", "Lead 2.fxp", "Fresh", "Live.cmap"})
        std::ofstream(folder / name) << "old " << name;
    const struct {
        const char* extension;
        DefaultExtensionRule rule;
        const char* typed;
        const char* written;  // in the folder
        bool asked;
    } rows[] = {
        {"fxp", DefaultExtensionRule::ReplaceOther, "Other", "Other.fxp", true},
        {"fxp", DefaultExtensionRule::ReplaceOther, "Other.fxp", "Other.fxp", true},
        {"fxp", DefaultExtensionRule::ReplaceOther, "Lead 2.5", "Lead 2.fxp", true},
        {"fxp", DefaultExtensionRule::ReplaceOther, "Fresh", "Fresh.fxp", false},
        {"fxb", DefaultExtensionRule::AddWhenMissing, "Alpha", "Alpha.fxb", true},
        {"fxb", DefaultExtensionRule::AddWhenMissing, "Alpha.fxb", "Alpha.fxb", true},
        {"fxb", DefaultExtensionRule::AddWhenMissing, "notes.txt", "notes.txt", true},
        {"cmap", DefaultExtensionRule::AddWhenMissing, "Live", "Live.cmap", true},
        {"cmap", DefaultExtensionRule::AddWhenMissing, "Live.cmap", "Live.cmap", true},
        {"", DefaultExtensionRule::AddWhenMissing, "Fresh", "Fresh", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.typed) + " with extension " + row.extension);
        FileDialogRequest request = Request(true);
        request.defaultExtension = row.extension;
        request.extensionRule = row.rule;
        const fs::path written = folder / row.written;
        const std::string before = ReadText(written);
        answers.requests.clear();
        GuiFileDialogWindow dialog(request);
        ASSERT_TRUE(dialog.Open());
        Type(dialog, row.typed);
        if (row.asked) {
            answers.Script(pelm::platform::MessageBoxAnswer::No);
            Key(dialog, 13);
            ASSERT_EQ(answers.requests.size(), 1u);
            EXPECT_EQ(answers.requests[0].text, std::string(row.written) + " already exists.\nDo you want to replace it?");
            EXPECT_FALSE(dialog.IsDone());
            EXPECT_EQ(ReadText(written), before);
            answers.Script(pelm::platform::MessageBoxAnswer::Yes);
        }
        Key(dialog, 13);
        EXPECT_EQ(answers.requests.size(), row.asked ? 2u : 0u);
        ASSERT_TRUE(dialog.IsDone());
        EXPECT_EQ(dialog.GetAnswer().outcome, FileDialogAnswer::Confirmed);
        EXPECT_EQ(dialog.GetAnswer().path, written.string());
    }
}

// A file chosen in the list of a save dialog becomes the name; typing a
// folder's name and Enter opens it.
TEST_F(FileDialogWindowTest, SaveDialogTakesNamesFromTheListAndOpensTypedFolders)
{
    GuiFileDialogWindow dialog(Request(true));
    ASSERT_TRUE(dialog.Open());
    Mouse(dialog, InputKind::LButtonDown, 100, RowY(2));
    Mouse(dialog, InputKind::LButtonUp, 100, RowY(2));
    EXPECT_STREQ(static_cast<const char*>(dialog.GetNameField().GetData()), "Beta.fxb");
    const GuiRect name{112, 380, 616, 408};
    Mouse(dialog, InputKind::LButtonDown, name.left + 300, name.top + 10);
    Mouse(dialog, InputKind::LButtonUp, name.left + 300, name.top + 10);
    ASSERT_TRUE(dialog.GetNameField().IsEditing());
    for (int32_t i = 0; i < 8; ++i)
        Key(dialog, 8);  // Backspace edits the name here
    Type(dialog, "Banks");
    EXPECT_STREQ(static_cast<const char*>(dialog.GetNameField().GetData()), "Banks");
    Key(dialog, 13);
    EXPECT_FALSE(dialog.IsDone());
    EXPECT_EQ(dialog.GetFolder(), folder.string() + "/Banks");
}

TEST_F(FileDialogWindowTest, AMissingFirstFolderFallsBackToTheDocumentsFolder)
{
    const char* previous = std::getenv("HALVO_DOCUMENTS_DIR");
    const std::string saved = previous ? previous : "";
    setenv("HALVO_DOCUMENTS_DIR", (folder / "Banks").c_str(), 1);
    FileDialogRequest request = Request(false);
    request.initialFolder = (folder / "gone").string();
    GuiFileDialogWindow dialog(request);
    ASSERT_TRUE(dialog.Open());
    EXPECT_EQ(dialog.GetFolder(), (folder / "Banks").string());
    ASSERT_EQ(dialog.GetEntries().size(), 1u);
    EXPECT_EQ(dialog.GetEntries()[0].path, (folder / "Banks" / "Inner.fxb").string());
    if (previous)
        setenv("HALVO_DOCUMENTS_DIR", saved.c_str(), 1);
    else
        unsetenv("HALVO_DOCUMENTS_DIR");
}

}  // namespace guitest
