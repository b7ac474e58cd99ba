/*
 * Checks the file dialog wrappers in four areas: the filter buffer as zero-separated
 * description/pattern pairs closed by a double zero, the flag, name, title and path buffers that
 * Init resets, Show driven by a scripted presenter, and the default-extension helper. Show takes
 * the outcome queued on the scripted presenter and turns it into listener calls, a result then an
 * end, or nothing when it fails. The fixture installs that presenter in SetUp and restores the
 * previous one in TearDown, so a test sees only the outcomes it queued itself.
 */
#include "gui/GuiFileDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/FileDialogPresenter.h"

namespace {

using pelm::platform::FileDialogEntry;
using pelm::platform::ScriptedFileDialogPresenter;

// Records the listener's calls in order; optionally raises a text or keeps the dialog.
class RecordingListener : public GuiFileDialogListener {
public:
    void OnFileDialogResult(GuiFileDialog* dialog, int32_t ok, intptr_t userValue) override
    {
        // Ok flag, user value and the dialog's path go into one string, so a single comparison
        // checks all three against the script.
        calls.push_back("result " + std::to_string(ok) + " " + std::to_string(userValue) + " " + dialog->GetPath());
        // A thrown string literal; the "listener raises" case expects Show to return false with no
        // end call after the result.
        if (raise)
            throw "listener refused";
    }
    void OnDialogEnd(GuiFileDialog* dialog, intptr_t userValue) override
    {
        calls.push_back("end " + std::to_string(userValue));
        // The test named for it expects the base handler to delete the dialog, so nothing may
        // touch the dialog after this call.
        if (deleteDialog)
            GuiFileDialogListener::OnDialogEnd(dialog, userValue);
    }
    bool IncludeItem(GuiFileDialog*, const char* path, bool isFolder, intptr_t) override
    {
        // Every offer is logged, refused or not, so the test can tell refused items from ones that
        // never reached the listener.
        offered.push_back(std::string(isFolder ? "dir " : "file ") + std::filesystem::path(path).filename().string());
        // Refuses any path containing "reject", which covers both the folder and the file of that
        // name.
        return std::string(path).find("reject") == std::string::npos;
    }
    std::vector<std::string> calls;
    std::vector<std::string> offered;
    bool raise = false;
    bool deleteDialog = false;
};

// Swapping the presenter per test keeps scripted outcomes and recorded requests from leaking
// between tests.
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override { previous = pelm::platform::SetFileDialogPresenter(&presenter); }
    void TearDown() override { pelm::platform::SetFileDialogPresenter(previous); }
    ScriptedFileDialogPresenter presenter;
    pelm::platform::FileDialogPresenter* previous = nullptr;
};

}  // namespace

TEST(GuiFileDialogFilters, TwoPairsAreLaidOutWithTheClosingZeros)
{
    GuiOpenFileDialog dialog;
    dialog.Init(nullptr, nullptr, 0);
    ASSERT_TRUE(dialog.AddFilter("D", "*.fxp"));
    ASSERT_TRUE(dialog.AddFilter("A", "*.*"));
    // sizeof counts the literal's own zero, so the compare also demands a zero just past the
    // closing one: 16 bytes in all.
    const char expected[] = "D\0*.fxp\0A\0*.*\0\0";  // and the literal's own zero
    EXPECT_EQ(std::memcmp(dialog.GetFilterBuffer(), expected, sizeof expected), 0);
}

TEST(GuiFileDialogFilters, AnOverlongListIsCutAtAWholePairWithTheClosingZerosKept)
{
    GuiOpenFileDialog dialog;
    dialog.Init(nullptr, nullptr, 0);
    const std::string description(100, 'd');
    // Each pair takes 100 + 1 + 5 + 1 = 107 bytes: two fit in 260 with the
    // closing zero (215), a third would not.
    ASSERT_TRUE(dialog.AddFilter(description.c_str(), "*.fxp"));
    ASSERT_TRUE(dialog.AddFilter(description.c_str(), "*.fxb"));
    // A full-capacity snapshot proves the refused pair writes nothing, not even a partial
    // description.
    std::vector<char> before(dialog.GetFilterBuffer(), dialog.GetFilterBuffer() + GuiFileDialog::kFilterCapacity);
    EXPECT_FALSE(dialog.AddFilter(description.c_str(), "*.txt"));
    EXPECT_EQ(std::vector<char>(dialog.GetFilterBuffer(), dialog.GetFilterBuffer() + GuiFileDialog::kFilterCapacity),
              before);
    // Bytes 0 to 213 hold the two pairs, 213 being the second pattern's zero; 214 is the closing
    // zero.
    EXPECT_EQ(dialog.GetFilterBuffer()[213], '\0');
    EXPECT_EQ(dialog.GetFilterBuffer()[214], '\0');
    // A pair that just fits (to the last byte) is still taken, and the list stays closed.
    const std::string fill(260 - 214 - 1 - 1 - 2, 'f');
    // 42 description bytes start at 214 over the old closing zero, zero at 256, "*" at 257, zero
    // at 258, closing zero at 259, the last byte.
    EXPECT_TRUE(dialog.AddFilter(fill.c_str(), "*"));
    EXPECT_EQ(dialog.GetFilterBuffer()[258], '\0');
    EXPECT_EQ(dialog.GetFilterBuffer()[259], '\0');
}

TEST(GuiFileDialogBuffers, InitFlagsTitleNameAndCopyPath)
{
    GuiOpenFileDialog open;
    GuiSaveFileDialog save;
    open.Init(nullptr, nullptr, 0);
    save.Init(nullptr, nullptr, 0);
    // Both kinds share these three flags; open adds must-exist for the file, save adds overwrite
    // prompt, hidden read-only and must-exist for the path.
    const uint32_t common = GuiFileDialog::kExplorer | GuiFileDialog::kEnableHook | GuiFileDialog::kEnableSizing;
    EXPECT_EQ(open.GetFlags(), common | GuiFileDialog::kFileMustExist);
    EXPECT_EQ(save.GetFlags(), common | GuiFileDialog::kOverwritePrompt | GuiFileDialog::kHideReadOnly |
                                   GuiFileDialog::kPathMustExist);

    // Only the save dialog takes a proposed name; the open dialog refuses it and its path stays
    // empty.
    EXPECT_FALSE(open.SetFileName("x.fxp"));
    EXPECT_STREQ(open.GetPath(), "");
    EXPECT_TRUE(save.SetFileName("Bank.fxb"));
    EXPECT_STREQ(save.GetPath(), "Bank.fxb");
    // A name that does not fit leaves the proposed one.
    EXPECT_FALSE(save.SetFileName(std::string(GuiFileDialog::kPathCapacity, 'n').c_str()));
    // A name of exactly kPathCapacity characters leaves no room for its zero, so it is refused and
    // the earlier name kept.
    EXPECT_STREQ(save.GetPath(), "Bank.fxb");

    save.SetTitle(std::string(300, 't').c_str());
    // A 300-character title is cut to 255 characters plus its zero.
    EXPECT_EQ(std::strlen(save.GetTitle()), 255u);

    char shortBuffer[5];
    std::memset(shortBuffer, 'x', sizeof shortBuffer);
    // Into five bytes the path is cut to four characters and a zero and still reported as success;
    // a zero-size buffer fails.
    EXPECT_TRUE(save.CopyPath(shortBuffer, sizeof shortBuffer));
    EXPECT_STREQ(shortBuffer, "Bank");
    EXPECT_FALSE(save.CopyPath(shortBuffer, 0));

    // Init clears what was set before.
    save.Init(nullptr, nullptr, 0);
    EXPECT_STREQ(save.GetPath(), "");
    EXPECT_STREQ(save.GetTitle(), "");
}

TEST_F(FileDialogTest, ListenerCallsFollowTheOutcome)
{
    struct Case {
        const char* name;
        std::function<void(ScriptedFileDialogPresenter&)> script;
        bool raise;
        bool shown;
        std::vector<std::string> calls;
    };
    // A failing presenter and a confirmed path longer than kPathCapacity both make Show return
    // false with no listener call; a cancel still gets the end call.
    const Case cases[] = {
        {"confirmed", [](auto& p) { p.Confirm("/tmp/a.fxp"); }, false, true, {"result 1 7 /tmp/a.fxp", "end 7"}},
        {"cancelled", [](auto& p) { p.Cancel(); }, false, true, {"end 7"}},
        {"failed", [](auto& p) { p.Fail(); }, false, false, {}},
        {"listener raises", [](auto& p) { p.Confirm("/tmp/b.fxp"); }, true, false, {"result 1 7 /tmp/b.fxp"}},
        {"path too long", [](auto& p) { p.Confirm("/" + std::string(GuiFileDialog::kPathCapacity, 'p')); }, false,
         false, {}},
    };
    for (const Case& c : cases) {
        RecordingListener listener;
        listener.raise = c.raise;
        GuiOpenFileDialog dialog;
        dialog.Init(nullptr, &listener, 7);
        // The outcome is queued before Show, which consumes it.
        c.script(presenter);
        EXPECT_EQ(dialog.Show(), c.shown) << c.name;
        EXPECT_EQ(listener.calls, c.calls) << c.name;
    }
}

TEST_F(FileDialogTest, WithoutAPresenterTheDialogFailsUntold)
{
    // Clearing the presenter here is undone by TearDown, which restores the saved one.
    pelm::platform::SetFileDialogPresenter(nullptr);
    RecordingListener listener;
    GuiSaveFileDialog dialog;
    dialog.Init(nullptr, &listener, 1);
    EXPECT_FALSE(dialog.Show());
    EXPECT_TRUE(listener.calls.empty());
}

TEST_F(FileDialogTest, TheDefaultDialogEndDeletesTheDialog)
{
    // Run under AddressSanitizer this shows the dialog freed once and not used afterwards.
    RecordingListener listener;
    listener.deleteDialog = true;
    // Made with new because the base end handler frees it; the test never deletes it itself.
    auto* dialog = new GuiSaveFileDialog();
    dialog->Init(nullptr, &listener, 3);
    presenter.Confirm("/tmp/c.fxb");
    EXPECT_TRUE(dialog->Show());
    EXPECT_EQ(listener.calls, (std::vector<std::string> {"result 1 3 /tmp/c.fxb", "end 3"}));

    // The plain base listener deletes the cancelled dialog too, and a cancel still counts as a
    // successful Show.
    GuiFileDialogListener plain;
    auto* cancelled = new GuiOpenFileDialog();
    cancelled->Init(nullptr, &plain, 0);
    presenter.Cancel();
    EXPECT_TRUE(cancelled->Show());
}

TEST_F(FileDialogTest, TheRequestCarriesTitleFiltersNameAndFolder)
{
    GuiSaveFileDialog dialog;
    dialog.Init(nullptr, nullptr, 0);
    dialog.AddFilter("Bank (*.fxb)", "*.fxb");
    dialog.AddFilter("All files", "*.*");
    dialog.SetTitle("Save Bank");
    dialog.SetFileName("Init.fxb");
    dialog.SetInitialFolder("/home/user/Presets");
    dialog.SetDefaultExtension("fxb", pelm::platform::DefaultExtensionRule::ReplaceOther);
    // The second argument is the chosen filter's index, read back through GetFilterIndex below.
    presenter.Confirm("/home/user/Presets/Mine.fxb", 1);
    ASSERT_TRUE(dialog.Show());
    ASSERT_EQ(presenter.requests.size(), 1u);
    const auto& request = presenter.requests[0];
    EXPECT_TRUE(request.save);
    EXPECT_TRUE(request.overwritePrompt);
    EXPECT_EQ(request.title, "Save Bank");
    EXPECT_EQ(request.filters, (std::vector<pelm::platform::FileDialogFilter> {{"Bank (*.fxb)", "*.fxb"},
                                                                              {"All files", "*.*"}}));
    EXPECT_EQ(request.proposedName, "Init.fxb");
    EXPECT_EQ(request.initialFolder, "/home/user/Presets");
    EXPECT_EQ(request.defaultExtension, "fxb");
    EXPECT_EQ(request.extensionRule, pelm::platform::DefaultExtensionRule::ReplaceOther);
    EXPECT_STREQ(dialog.GetPath(), "/home/user/Presets/Mine.fxb");
    // The file title is the path's last component.
    EXPECT_STREQ(dialog.GetFileTitle(), "Mine.fxb");
    EXPECT_EQ(dialog.GetFilterIndex(), 1);
}

TEST_F(FileDialogTest, TheListOffersFoldersAndMatchingFilesToTheListener)
{
    const auto folder = std::filesystem::path(::testing::TempDir()) / "gui_file_dialog_list";
    // Removing the folder first leaves the listing with only what this test creates.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "Bank A");
    std::filesystem::create_directories(folder / "reject folder");
    for (const char* name : {"one.fxp", "TWO.FXP", "reject.fxp", "notes.txt", ".hidden.fxp"})
        std::ofstream(folder / name) << "x";

    RecordingListener listener;
    GuiOpenFileDialog dialog;
    dialog.Init(nullptr, &listener, 0);
    dialog.AddFilter("Program", "*.fxp");
    // Browse is queued ahead of Cancel, so the presenter lists the folder once and then cancels.
    presenter.Browse(folder.string());
    presenter.Cancel();
    ASSERT_TRUE(dialog.Show());

    // The text file never reaches the listener; what it refuses is hidden.
    std::sort(listener.offered.begin(), listener.offered.end());
    // Sorted because the offer order is not under test; notes.txt fails the pattern and
    // .hidden.fxp is never offered, while TWO.FXP shows the pattern match ignoring case.
    EXPECT_EQ(listener.offered, (std::vector<std::string> {"dir Bank A", "dir reject folder", "file TWO.FXP",
                                                           "file one.fxp", "file reject.fxp"}));
    const std::string base = folder.string() + "/";
    ASSERT_EQ(presenter.listings.size(), 1u);
    // Not sorted here, so the listing's own order is checked: the folder ahead of the files, and
    // only what the listener accepted.
    EXPECT_EQ(presenter.listings[0], (std::vector<FileDialogEntry> {{base + "Bank A", true},
                                                                    {base + "one.fxp", false},
                                                                    {base + "TWO.FXP", false}}));
    std::filesystem::remove_all(folder);
}

// The extension a save makes sure of is the file name's, never a folder's.
TEST(FileDialogDefaultExtension, ItIsMadeSureOfInTheFileNameByItsRule)
{
    using pelm::platform::DefaultExtensionRule;
    const auto replace = DefaultExtensionRule::ReplaceOther;
    const auto add = DefaultExtensionRule::AddWhenMissing;
    // ReplaceOther swaps any extension other than the given one, compared without case, so "Lead
    // 2.5" becomes "Lead 2.fxp"; a trailing dot just gets the extension; a dot in a folder name
    // counts as none. AddWhenMissing keeps ".txt", leaves a path ending in a slash alone, and an
    // empty extension changes nothing.
    const struct {
        const char* path;
        const char* extension;
        DefaultExtensionRule rule;
        const char* expected;
    } rows[] = {
        {"/f/Lead", "fxp", replace, "/f/Lead.fxp"},
        {"/f/Lead.FXP", "fxp", replace, "/f/Lead.FXP"},
        {"/f/Lead 2.5", "fxp", replace, "/f/Lead 2.fxp"},
        {"/f/Lead.", "fxp", replace, "/f/Lead.fxp"},
        {"/f.d/Lead", "fxp", replace, "/f.d/Lead.fxp"},
        {"Lead", "fxp", replace, "Lead.fxp"},
        {"/f/Set", "fxb", add, "/f/Set.fxb"},
        {"/f/Set.txt", "fxb", add, "/f/Set.txt"},
        {"/f/Set.", "fxb", add, "/f/Set.fxb"},
        {"/f.d/Set", "fxb", add, "/f.d/Set.fxb"},
        {"/f/", "fxb", add, "/f/"},
        {"/f/Set", "", add, "/f/Set"},
    };
    // The path and extension go into each failure message, so a failing row can be told apart.
    for (const auto& row : rows)
        EXPECT_EQ(pelm::platform::WithDefaultExtension(row.path, row.extension, row.rule), row.expected)
            << row.path << " " << row.extension;
}
