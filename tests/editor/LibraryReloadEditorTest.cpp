// The library scanned again after a file command of the editor: sound ids are
// positions in the sorted list, so the current program must follow its file
// (or the imported one), or the footer's save writes a preset the user never
// chose; and an open browser must make its rows again, or a row loads the
// sound that now stands at its old place.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BrowserRig.h"
#include "MenuRig.h"
#include "editor/ProgramStripLayer.h"
#include "gui/GuiButton.h"
#include "gui/GuiListItem.h"
#include "gui/GuiTextField.h"
#include "platform/FileDialogPresenter.h"
#include "platform/MessageBoxBackend.h"

namespace halvo::test {
namespace {

namespace fs = std::filesystem;
using pelm::synth::ProgramStripLayer;

// The paths whose bytes differ between two looks at the presets (new and gone ones too).
std::vector<std::string> ChangedFiles(const std::map<std::string, std::string>& before,
                                      const std::map<std::string, std::string>& after)
{
    std::vector<std::string> changed;
    for (const auto& [path, bytes] : after)
        if (!before.count(path) || before.at(path) != bytes)
            changed.push_back(path);
    for (const auto& [path, bytes] : before)
        if (!after.count(path))
            changed.push_back(path);
    return changed;
}

class ReloadRig : public BrowserRig {
protected:
    void SetUp() override
    {
        BrowserRig::SetUp();
        previousDialogs = pelm::platform::SetFileDialogPresenter(&dialogs);
        previousBoxes = pelm::platform::SetMessageBoxBackend(&boxes);
    }
    void TearDown() override
    {
        BrowserRig::TearDown();
        pelm::platform::SetMessageBoxBackend(previousBoxes);
        pelm::platform::SetFileDialogPresenter(previousDialogs);
    }

    fs::path Elsewhere() const { return env.root / "elsewhere"; }
    fs::path UserBank() const { return UserFolder() / "Presets" / "User"; }
    // Every preset file of both roots with its bytes.
    std::map<std::string, std::string> PresetFiles()
    {
        std::map<std::string, std::string> files = TreeOf(Common() / "Presets");
        files.merge(TreeOf(UserFolder() / "Presets"));
        return files;
    }
    int32_t PositionOf(const std::string& path)
    {
        int32_t position = -1;
        Library().FindSoundByPath(path, position);
        return position;
    }
    std::string CurrentPath()
    {
        SoundInfoRecord record;
        return Library().GetSoundInfo(Synth()->getProgram(), record) ? record.path : "";
    }
    // The library of the browser rig, the editor open, user sound U<k> current.
    void OpenOnUserSound(int32_t k)
    {
        WriteLibrary();
        OpenPanel();
        footer = editor->GetFooterLayer();
        ASSERT_NE(footer, nullptr);
        Synth()->SelectProgramLocked(PositionOf(UserPath(k)));
        Tick();
        ASSERT_EQ(FooterName(), "U" + std::to_string(k));
        ASSERT_TRUE(SaveEnabled());
    }
    std::string FooterName() const { return footer->GetNameField()->GetText(); }
    bool SaveEnabled() const { return footer->GetButton(ProgramStripLayer::kSave)->IsEnabled(); }
    // A bank written by another instance over the same library while user
    // sound U<k> was its current program.
    void WriteBankWhileUserSoundCurrent(const fs::path& bank, int32_t k)
    {
        auto other = OpenHost(&ModuleEditorEntry);
        HalvoPlugin* plugin = Plugin(*other);
        plugin->SelectProgramLocked(PositionOf(UserPath(k)));
        other->SetParameter(3, 0.3f);
        fs::create_directories(bank.parent_path());
        ASSERT_TRUE(plugin->SaveFxFile(bank.c_str(), false, -1, false));
    }

    pelm::platform::ScriptedFileDialogPresenter dialogs;
    pelm::platform::MemoryMessageBoxBackend boxes;
    pelm::platform::FileDialogPresenter* previousDialogs = nullptr;
    pelm::platform::MessageBoxBackend* previousBoxes = nullptr;
    ProgramStripLayer* footer = nullptr;
};

TEST_F(ReloadRig, AnImportedProgramIsTheCurrentOneAndSaveWritesOnlyItsCopy)
{
    OpenOnUserSound(2);
    // A name that sorts before every sound: each one moves one place on.
    const fs::path source = WriteSound(Elsewhere() / "A Import.fxp", "A Import", 5);
    dialogs.Confirm(source.string());
    editor->LoadProgramDialog();
    Tick();
    const fs::path copy = UserBank() / "A Import.fxp";
    ASSERT_TRUE(fs::is_regular_file(copy));
    EXPECT_EQ(CurrentPath(), copy.string());
    EXPECT_EQ(FooterName(), "A Import");
    EXPECT_TRUE(SaveEnabled());
    guitest::SaveScreenshot(Picture(), "footer_after_program_import.png");

    const auto imported = PresetFiles();
    host->SetParameter(3, 0.77f);
    footer->Save();
    EXPECT_EQ(ChangedFiles(imported, PresetFiles()), std::vector<std::string>{copy.string()})
        << "the save wrote the imported program's copy and nothing else";
    EXPECT_TRUE(boxes.requests.empty());
}

// A bank brings its own edit buffer, and its current program is a position in
// the library it was saved with: afterwards no sound is current, the footer
// names none and save is off. The project bank is the instance's own: its
// current sound stays current, found again by its file.
TEST_F(ReloadRig, BankImportsAndRestoresKeepThePresetsOfEveryOtherSound)
{
    const struct {
        const char* what;
        std::function<void()> run;
        const char* name;  // of the current sound afterwards; "" none
    } commands[] = {
        {"Import a Bank",
         [this] {
             const fs::path bank = Elsewhere() / "Live Set.fxb";
             WriteBankWhileUserSoundCurrent(bank, 2);
             dialogs.Confirm(bank.string());
             editor->LoadBankDialog();
         },
         ""},
        {"Restore Default Bank",
         [this] {
             WriteBankWhileUserSoundCurrent(fs::path(pelm::synth::GetUserMakerSupportFolder()) / "Halvo" / "Halvo.fxb",
                                            2);
             menus.ChooseText("Restore Default Bank");
             editor->RunMainMenu(0, 0);
         },
         ""},
        {"Restore Project Bank",
         [this] {
             menus.ChooseText("Restore Project Bank");
             editor->RunMainMenu(0, 0);
         },
         "U1"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.what);
        OpenOnUserSound(1);
        const auto before = PresetFiles();
        const std::vector<uint8_t> editBuffer = host->GetChunk(true);
        command.run();
        Tick();
        const auto written = PresetFiles();
        const std::vector<std::string> added = ChangedFiles(before, written);
        EXPECT_GT(added.size(), 30u) << "the bank's programs are in the library";
        for (const std::string& path : added)
            EXPECT_FALSE(before.count(path)) << path << " was changed by the command";

        EXPECT_EQ(FooterName(), command.name);
        EXPECT_EQ(SaveEnabled(), command.name[0] != 0);
        if (&command == &commands[0])
            guitest::SaveScreenshot(Picture(), "footer_after_bank_import.png");
        EXPECT_EQ(CurrentPath(), command.name[0] ? UserPath(1) : "");
        if (command.name[0]) {
            EXPECT_EQ(host->GetChunk(true), editBuffer) << "the edit buffer stays as it was";
        }

        host->SetParameter(3, 0.77f);
        footer->Save();  // as a press would, were the button enabled
        EXPECT_EQ(ChangedFiles(written, PresetFiles()),
                  command.name[0] ? std::vector<std::string>{UserPath(1)} : std::vector<std::string>{})
            << "the save writes the current sound's file or nothing";
        EXPECT_TRUE(boxes.requests.empty());

        host.reset();
        fs::remove_all(UserFolder());
        fs::remove_all(Common() / "Presets");
        fs::remove_all(fs::path(pelm::synth::GetUserMakerSupportFolder()) / "Halvo");
    }
}

TEST_F(ReloadRig, AfterSaveAsTheOpenBrowsersRowsLoadTheSoundsTheyName)
{
    WriteLibrary();
    OpenBrowser();
    footer = editor->GetFooterLayer();
    ASSERT_NE(footer, nullptr);
    // A name that sorts first: every row's sound moves one place on.
    dialogs.Confirm((UserBank() / "A First").string());
    editor->SaveProgramDialog();
    ASSERT_EQ(PositionOf((UserBank() / "A First.fxp").string()), 0);

    // Before the next tick has made the rows again, a row still loads its own sound.
    ClickRow(SoundBrowserLayer::kProgramList, 1);
    ASSERT_NE(RecordAt(1), nullptr);
    EXPECT_EQ(CurrentPath(), RecordAt(1)->path);
    Tick();

    ASSERT_EQ(Texts(SoundBrowserLayer::kProgramList).front(), "A First") << "the rows are those of the new scan";
    guitest::SaveScreenshot(Picture(), "browser_after_save_as.png");
    const int32_t shown = std::min(browser->GetRowsPerPage(), List(SoundBrowserLayer::kProgramList).GetItemCount());
    for (int32_t row = 0; row < shown; ++row) {
        SCOPED_TRACE(row);
        // Another row first: a click on the row already marked loads nothing.
        ClickRow(SoundBrowserLayer::kProgramList, row == 0 ? 1 : 0);
        ClickRow(SoundBrowserLayer::kProgramList, row);
        const std::string text = List(SoundBrowserLayer::kProgramList).GetItem(row)->Text();
        EXPECT_EQ(CurrentPath(), RecordAt(row)->path);
        SoundInfoRecord loaded;
        ASSERT_TRUE(Library().GetSoundInfo(Synth()->getProgram(), loaded));
        EXPECT_EQ(loaded.name, text);
        EXPECT_EQ(browser->GetCurrentSound(), Synth()->getProgram());
    }
}

}  // namespace
}  // namespace halvo::test
