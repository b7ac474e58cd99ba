// Files from the editor: what each dialog asks, which files the open dialogs
// list, loads and saves with their messages, the import into the user
// presets, the version-1 restore, and programs between instances through the
// clipboard.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "MenuRig.h"
#include "gui/GuiFileDialogWindow.h"
#include "library/SoundDatasource.h"
#include "platform/ClipboardStore.h"
#include "support/Permissions.h"

namespace halvo::test {
namespace {

namespace fs = std::filesystem;
using pelm::platform::DefaultExtensionRule;
using pelm::platform::FileDialogFilter;
using pelm::platform::MessageBoxAnswer;
using pelm::platform::MessageBoxButtons;
using pelm::platform::MessageBoxIcon;

// Missing parent folders are created first, so tests can drop files straight into fresh subfolders
// such as "locked". The stream is a temporary, so it is destroyed, and the file closed, when this
// statement ends, before any caller reads or lists the file.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

// Gives null when the plug-in has no sound library port. Tests that call FindSoundByPath on the
// result therefore need the port to exist.
pelm::synth::SoundDatasource* Library(HalvoPlugin* plugin)
{
    return plugin->GetSoundLibraryPort() ? plugin->GetSoundLibraryPort()->GetDatasource() : nullptr;
}

// The desktop's dialog window, run without a loop of its own: the name is
// typed into it and Enter pressed once; a dialog still open after that (the
// user said No to replacing a file) is cancelled.
class TypingDialogPresenter : public pelm::platform::FileDialogPresenter {
public:
    // The backend is held by reference and must outlive the presenter. Every typed key goes into
    // the dialog through it.
    explicit TypingDialogPresenter(pelm::platform::MemoryWindowBackend& backend) : m_backend(backend) {}
    // A dialog that fails to open yields a default-constructed answer. Otherwise the whole of
    // typed goes in as Char events, followed by one KeyDown as the Enter. The answer is read
    // before Close, so what is returned is the dialog's state after the keys and any cancel.
    pelm::platform::FileDialogAnswer Show(const pelm::platform::FileDialogRequest& request) override
    {
        GuiFileDialogWindow dialog(request);
        if (!dialog.Open())
            return {};
        for (const char c : typed) {
            pelm::platform::InputEvent event;
            event.kind = pelm::platform::InputKind::Char;
            event.character = c;
            m_backend.Inject(dialog.GetHandle(), event);
        }
        pelm::platform::InputEvent enter;
        enter.kind = pelm::platform::InputKind::KeyDown;
        enter.keyCode = 13;
        m_backend.Inject(dialog.GetHandle(), enter);
        // IsDone still false after Enter means something kept the dialog open, such as a replace
        // question answered No. Cancel ends it, so the answer is a cancelled one.
        if (!dialog.IsDone())
            dialog.Cancel();
        pelm::platform::FileDialogAnswer answer = dialog.GetAnswer();
        dialog.Close();
        return answer;
    }
    // Set by the test before each save. The test below puts a full path here, not just a name.
    std::string typed;

private:
    pelm::platform::MemoryWindowBackend& m_backend;
};

class FilesRig : public MenuRig {
protected:
    // Dialog test files go under the environment root, so TreeOf(Files()) sees only what these
    // tests and the editor write there.
    fs::path Files() const { return env.root / "files"; }
    // The one box shown since the last look, as "caption|text".
    std::string LastBox()
    {
        // On zero or several boxes this returns a count instead of consuming anything, so the
        // caller's EXPECT_EQ prints how many boxes were shown. A single box must be a plain
        // notice: Ok only, no icon, with an owner.
        if (boxes.requests.size() != 1)
            return "boxes: " + std::to_string(boxes.requests.size());
        // This is a copy, not a reference, because the clear on the next line removes the stored
        // element.
        const auto request = boxes.requests[0];
        boxes.requests.clear();
        EXPECT_EQ(request.buttons, MessageBoxButtons::Ok);
        EXPECT_EQ(request.icon, MessageBoxIcon::None);
        EXPECT_NE(request.owner, nullptr);
        return request.caption + "|" + request.text;
    }
};

TEST_F(FilesRig, EachDialogAsksWithItsTitleFilterNameAndFolder)
{
    auto host = OpenEditor();
    SpyEditor* editor = Spy(*host);
    HalvoPlugin* plugin = Plugin(*host);
    // The program's name as the host sees it (its characters made file-safe by the plug-in).
    const std::string programName = host->GetString(effGetProgramName);
    // The program save dialog must propose exactly this string. An empty name would make that
    // check pass trivially.
    ASSERT_FALSE(programName.empty());
    const std::string userFolder = (Documents() / "PELM" / "Halvo" / "Presets" / "User").string();
    const fs::path savedMap = Files() / "Mine.cmap";

    // The first pass uses a fresh plug-in, where save dialogs propose placeholder names. The
    // second pass runs after SetBankName and a map save: the bank dialog then proposes the bank
    // name, and the map dialog proposes the saved map's full path.
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "bank name and saved map" : "fresh");
        if (named) {
            plugin->SetBankName("Live Set.fxb", false);
            fs::create_directories(Files());
            ASSERT_TRUE(plugin->SaveControllerMapFile(savedMap.c_str(), true));
        }
        const auto add = DefaultExtensionRule::AddWhenMissing;
        // Each row gives the dialog to run, the expected save flag, title, single filter, proposed
        // name, start folder, default extension and rule. Load dialogs propose no name, folder or
        // extension, and their filter pattern is "*.*". Only the program save starts in the user
        // folder and uses ReplaceOther, which the save test below shows turning "Lead 2.5" into
        // "Lead 2.fxp".
        const struct {
            void (SpyEditor::*show)();
            bool save;
            const char* title;
            FileDialogFilter filter;
            std::string proposed;
            std::string folder;
            std::string extension;
            DefaultExtensionRule rule;
        } cases[] = {
            {&SpyEditor::LoadBankDialog, false, "Load a Halvo bank file.", {"Halvo Bank (*.fxb)", "*.*"}, "", "", "",
             add},
            {&SpyEditor::LoadProgramDialog, false, "Load a Halvo program file.",
             {"Halvo Program (*.fxp)", "*.*"}, "", "", "", add},
            {&SpyEditor::LoadControllerMapDialog, false, "Load a Halvo controller map.",
             {"Halvo Controller Map (*.cmap)", "*.*"}, "", "", "", add},
            {&SpyEditor::SaveBankDialog, true, "Save a Halvo bank file.", {"Halvo Bank (*.fxb)", "*.fxb"},
             named ? "Live Set.fxb" : "Untitled Bank", "", "fxb", add},
            {&SpyEditor::SaveControllerMapDialog, true, "Save a Halvo controller map.",
             {"Halvo Controller Map (*.cmap)", "*.cmap"}, named ? savedMap.string() : "Untitled Controller Map", "",
             "cmap", add},
            {&SpyEditor::SaveProgramDialog, true, "Save a file in your Documents/PELM/Halvo/Users folder.",
             {"Halvo Program (*.fxp)", "*.fxp"}, programName, userFolder, "fxp", DefaultExtensionRule::ReplaceOther},
        };
        for (const auto& c : cases) {
            // The next dialog is scripted to cancel, so nothing is loaded or written. Clearing
            // first makes index 0 this dialog's request.
            dialogs.requests.clear();
            dialogs.Cancel();
            (editor->*c.show)();
            // Each show must ask exactly one dialog.
            ASSERT_EQ(dialogs.requests.size(), 1u) << c.title;
            const auto& request = dialogs.requests[0];
            EXPECT_EQ(request.save, c.save) << c.title;
            EXPECT_EQ(request.title, c.title);
            EXPECT_EQ(request.filters, std::vector<FileDialogFilter>{c.filter}) << c.title;
            EXPECT_EQ(request.proposedName, c.proposed) << c.title;
            EXPECT_EQ(request.initialFolder, c.folder) << c.title;
            EXPECT_EQ(request.defaultExtension, c.extension) << c.title;
            EXPECT_EQ(request.extensionRule, c.rule) << c.title;
        }
    }
    // Cancelling changed nothing and said nothing.
    EXPECT_TRUE(boxes.requests.empty());
    host->Dispatch(effEditClose);
}

TEST_F(FilesRig, OpenDialogsListFilesByWhatTheyHoldNotByTheirNames)
{
    auto host = OpenEditor();
    SpyEditor* editor = Spy(*host);
    HalvoPlugin* plugin = Plugin(*host);
    const fs::path folder = Files();
    // A folder with a bank-style name appears in every listing, whatever the dialog's kind.
    fs::create_directories(folder / "Sub.fxb");
    // These are valid bank, program and map files under names with unrelated extensions. The
    // expected listings show they are found by content.
    ASSERT_TRUE(plugin->SaveFxFile((folder / "bank.txt").c_str(), false, -1, false));
    ASSERT_TRUE(plugin->SaveFxFile((folder / "program.dat").c_str(), true, -1, false));
    ASSERT_TRUE(plugin->SaveControllerMapFile((folder / "map.bin").c_str(), false));
    auto bank = ReadBytes(folder / "bank.txt");
    // Halving the bank and dropping one byte of the map give broken files with the right
    // extensions. Neither is listed, so an extension alone does not get a file listed.
    bank.resize(bank.size() / 2);
    WriteBytes(folder / "Cut.fxb", bank);
    auto map = ReadBytes(folder / "map.bin");
    map.resize(map.size() - 1);
    WriteBytes(folder / "Cut.cmap", map);
    fs::create_symlink(folder / "nowhere", folder / "Gone.fxp");  // cannot be opened, even by root

    // kind only picks the dialog: 0 is bank, 1 is program, and any other value is the controller
    // map.
    const struct {
        int32_t kind;
        std::vector<std::string> listed;
    } cases[] = {
        {0, {"Sub.fxb", "bank.txt"}},
        {1, {"Sub.fxb", "program.dat"}},
        {4, {"Sub.fxb", "map.bin"}},
    };
    for (const auto& c : cases) {
        dialogs.listings.clear();
        // The dialog browses this folder and is then cancelled; only the listing it produced is
        // checked.
        dialogs.Browse(folder.string());
        dialogs.Cancel();
        if (c.kind == 0)
            editor->LoadBankDialog();
        else if (c.kind == 1)
            editor->LoadProgramDialog();
        else
            editor->LoadControllerMapDialog();
        ASSERT_EQ(dialogs.listings.size(), 1u) << c.kind;
        std::vector<std::string> listed;
        for (const auto& entry : dialogs.listings[0])
            listed.push_back(fs::path(entry.path).filename().string());
        EXPECT_EQ(listed, c.listed) << c.kind;
    }
    host->Dispatch(effEditClose);
}

TEST_F(FilesRig, AProgramIsSavedWithTheProgramExtensionAndBecomesCurrent)
{
    auto host = OpenEditor();
    SpyEditor* editor = Spy(*host);
    HalvoPlugin* plugin = Plugin(*host);
    const fs::path user = UserPresets() / "User";
    fs::create_directories(user);
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {{"Lead", "Lead.fxp"}, {"Pad.FXP", "Pad.FXP"}, {"Bass 2.5", "Bass 2.fxp"}};
    for (const auto& c : cases) {
        // Scripts the next dialog to answer with this path.
        dialogs.Confirm((user / c.typed).string());
        editor->SaveProgramDialog();
        const fs::path written = user / c.written;
        EXPECT_TRUE(fs::is_regular_file(written)) << c.typed;
        int32_t position = -1;
        // The written file must be in the library, and the plug-in's current program must become
        // its position there.
        ASSERT_TRUE(Library(plugin)->FindSoundByPath(written.string(), position)) << c.typed;
        EXPECT_EQ(plugin->getProgram(), position) << c.typed;
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(user))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Sorted because directory_iterator order is unspecified. Exactly three names means the save
    // wrote no other file.
    EXPECT_EQ(names, (std::vector<std::string>{"Bass 2.fxp", "Lead.fxp", "Pad.FXP"}));
    EXPECT_TRUE(boxes.requests.empty());
    host->Dispatch(effEditClose);
}

// Saving through the desktop's dialog window over a file that exists: the
// question names the file the save writes, with or without the extension
// typed; No writes nothing at all, Yes replaces that file and no other.
TEST_F(FilesRig, SaveAsAsksAboutTheFileItWritesAndNoKeepsIt)
{
    auto host = OpenEditor();
    SpyEditor* editor = Spy(*host);
    TypingDialogPresenter typing(backend);
    pelm::platform::SetFileDialogPresenter(&typing);
    fs::create_directories(Files());
    const struct {
        void (SpyEditor::*show)();
        const char* typed;
        const char* written;
    } rows[] = {
        {&SpyEditor::SaveProgramDialog, "Other", "Other.fxp"},
        {&SpyEditor::SaveProgramDialog, "Other.fxp", "Other.fxp"},
        {&SpyEditor::SaveProgramDialog, "Lead 2.5", "Lead 2.fxp"},
        {&SpyEditor::SaveBankDialog, "Set", "Set.fxb"},
        {&SpyEditor::SaveBankDialog, "Set.fxb", "Set.fxb"},
        {&SpyEditor::SaveControllerMapDialog, "Map", "Map.cmap"},
        {&SpyEditor::SaveControllerMapDialog, "Map.cmap", "Map.cmap"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        const fs::path written = Files() / row.written;
        const std::vector<uint8_t> old = {'o', 'l', 'd'};
        // A 3-byte file is seeded under the name the save will write, so the replace question is
        // always asked.
        WriteBytes(written, old);
        // Snapshot of the folder before either answer. Both answers are compared against it.
        const auto files = TreeOf(Files());
        typing.typed = (Files() / row.typed).string();
        // No comes first: it must leave the seeded file intact, so that Yes then has an existing
        // file to replace.
        for (const auto answer : {MessageBoxAnswer::No, MessageBoxAnswer::Yes}) {
            boxes.requests.clear();
            boxes.Script(answer);
            (editor->*row.show)();
            ASSERT_EQ(boxes.requests.size(), 1u);
            EXPECT_EQ(boxes.requests[0].buttons, MessageBoxButtons::YesNo);
            // The question names the file actually written, with its extension, even when the name
            // was typed without one or with ".5".
            EXPECT_EQ(boxes.requests[0].text, std::string(row.written) + " already exists.\nDo you want to replace it?");
            auto after = TreeOf(Files());
            if (answer == MessageBoxAnswer::No) {
                EXPECT_EQ(after, files) << "No writes nothing";
                continue;
            }
            EXPECT_NE(ReadBytes(written), old) << "Yes replaces the file";
            // More than 100 bytes tells a real save apart from the 3-byte seed.
            EXPECT_GT(ReadBytes(written).size(), 100u);
            // The written file's entry is put back to its earlier value, so the comparison below
            // catches a write to any other file.
            after[written.string()] = files.at(written.string());
            EXPECT_EQ(after, files) << "no other file is written";
        }
        // Removing this row's file keeps the next row's snapshot limited to that row's own seed.
        fs::remove(written);
    }
    pelm::platform::SetFileDialogPresenter(&dialogs);
    host->Dispatch(effEditClose);
}

TEST_F(FilesRig, AFailedLoadWritesNoPresetAndAFailedSaveKeepsTheOldFile)
{
    auto host = OpenEditor();
    SpyEditor* editor = Spy(*host);
    HalvoPlugin* plugin = Plugin(*host);
    fs::create_directories(UserPresets() / "User");
    // A real preset in the user folder gives the tree snapshot content that a stray write would
    // change.
    ASSERT_TRUE(plugin->SaveFxFile((UserPresets() / "User" / "Keep.fxp").c_str(), true, -1, false));
    fs::create_directories(Files());
    ASSERT_TRUE(plugin->SaveFxFile((Files() / "whole.fxb").c_str(), false, -1, false));
    auto bank = ReadBytes(Files() / "whole.fxb");
    // Three broken inputs: the bank cut by 100 bytes, a program of 60 filler bytes, and below, a
    // map of 10 zero bytes. Each must fail to load.
    bank.resize(bank.size() - 100);
    WriteBytes(Files() / "Broken.fxb", bank);
    WriteBytes(Files() / "Broken.fxp", std::vector<uint8_t>(60, 0xAB));
    // A successful load writes into the user presets (see the import test below). These snapshots
    // prove that failed loads write nothing there and leave the bank unchanged.
    const auto presets = TreeOf(UserPresets());
    const auto bankBefore = host->GetChunk(false);

    dialogs.Confirm((Files() / "Broken.fxb").string());
    editor->LoadBankDialog();
    EXPECT_EQ(LastBox(), "Halvo|Failed to load a bank file.");
    dialogs.Confirm((Files() / "Broken.fxp").string());
    editor->LoadProgramDialog();
    EXPECT_EQ(LastBox(), "Halvo|Failed to load a program file.");
    WriteBytes(Files() / "Broken.cmap", std::vector<uint8_t>(10, 0));
    dialogs.Confirm((Files() / "Broken.cmap").string());
    editor->LoadControllerMapDialog();
    EXPECT_EQ(LastBox(), "Halvo|Failed to load a controller file.");
    // A file that cannot be opened says nothing.
    dialogs.Confirm((Files() / "missing.fxb").string());
    editor->LoadBankDialog();
    // No box, and the checks below require no state change either.
    EXPECT_TRUE(boxes.requests.empty());
    EXPECT_EQ(TreeOf(UserPresets()), presets);
    EXPECT_EQ(host->GetChunk(false), bankBefore);

    // Saves into a folder that cannot be written keep the old file and say so.
    const fs::path locked = Files() / "locked";
    const struct {
        void (SpyEditor::*show)();
        const char* file;
        const char* message;
    } saves[] = {
        {&SpyEditor::SaveBankDialog, "Old.fxb", "Halvo|Failed to save a bank file."},
        {&SpyEditor::SaveProgramDialog, "Old.fxp", "Halvo|Failed to save a program file."},
        {&SpyEditor::SaveControllerMapDialog, "Old.cmap", "Halvo|Failed to save a controller file."},
    };
    for (const auto& s : saves)
        WriteBytes(locked / s.file, {'o', 'l', 'd'});
    // Mode 0555 removes write permission from the folder that holds the three old files.
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    for (const auto& s : saves) {
        dialogs.Confirm((locked / s.file).string());
        // The save only counts if the helper reports that it ran. The old 3-byte content must then
        // survive, and a failure notice must be shown.
        const bool ran = RunWithoutPermissionOverride(locked, [&] { (editor->*s.show)(); });
        ASSERT_TRUE(ran);
        EXPECT_EQ(ReadBytes(locked / s.file), (std::vector<uint8_t>{'o', 'l', 'd'})) << s.file;
        EXPECT_EQ(LastBox(), s.message);
    }
    // Restores write permission, so the folder and its files can be removed afterwards.
    chmod(locked.c_str(), 0755);
    host->Dispatch(effEditClose);
}

TEST_F(FilesRig, ALoadedBankAndProgramGoIntoTheUserPresetsWithoutReplacingOthers)
{
    auto host = OpenEditor();
    SpyEditor* editor = Spy(*host);
    HalvoPlugin* plugin = Plugin(*host);
    const fs::path user = UserPresets() / "User";
    // A different preset of the same name already in the user folder.
    WriteBytes(user / "Lead.fxp", {'m', 'i', 'n', 'e'});
    // Parameter 3 is 0.25 in the saved file and 0.75 before the load. Reading 0.25 after the load
    // shows the program was applied.
    host->SetParameter(3, 0.25f);
    fs::create_directories(Files());
    ASSERT_TRUE(plugin->SaveFxFile((Files() / "Lead.fxp").c_str(), true, -1, false));
    host->SetParameter(3, 0.75f);

    dialogs.Confirm((Files() / "Lead.fxp").string());
    editor->LoadProgramDialog();
    EXPECT_FLOAT_EQ(host->GetParameter(3), 0.25f);
    EXPECT_EQ(ReadBytes(user / "Lead.fxp"), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
    // With "Lead.fxp" taken, the import goes to "Lead 1.fxp" and the "mine" bytes stay as they
    // were.
    ASSERT_TRUE(fs::is_regular_file(user / "Lead 1.fxp"));
    int32_t position = -1;
    EXPECT_TRUE(Library(plugin)->FindSoundByPath((user / "Lead 1.fxp").string(), position));

    // The imported file itself loaded again is replaced, not copied.
    dialogs.Confirm((user / "Lead 1.fxp").string());
    editor->LoadProgramDialog();
    // No "Lead 2.fxp": the file was rewritten in place.
    EXPECT_FALSE(fs::exists(user / "Lead 2.fxp"));
    // The same program; the header carries the name of the sound it now is.
    constexpr size_t kHeaderSize = 60, kHeaderNameAt = 28;
    const auto replaced = ReadBytes(user / "Lead 1.fxp");
    const auto source = ReadBytes(Files() / "Lead.fxp");
    ASSERT_EQ(replaced.size(), source.size());
    // Everything after the header must match the source file byte for byte. EXPECT_STREQ reads the
    // header's name field up to its terminating zero.
    EXPECT_TRUE(std::equal(replaced.begin() + kHeaderSize, replaced.end(), source.begin() + kHeaderSize));
    EXPECT_STREQ(reinterpret_cast<const char*>(replaced.data() + kHeaderNameAt), "Lead 1");

    // A bank: its name from the file, its 32 programs in a new folder of that name.
    ASSERT_TRUE(plugin->SaveFxFile((Files() / "Live Set.fxb").c_str(), false, -1, false));
    dialogs.Confirm((Files() / "Live Set.fxb").string());
    editor->LoadBankDialog();
    size_t programs = 0;
    for (const auto& entry : fs::directory_iterator(UserPresets() / "Live Set"))
        programs += entry.path().extension() == ".fxp";
    // Only ".fxp" entries are counted, so any other file in the folder is ignored.
    EXPECT_EQ(programs, 32u);
    EXPECT_TRUE(boxes.requests.empty());
    host->Dispatch(effEditClose);
}

TEST_F(FilesRig, TheDefaultBankOfTheFirstVersionIsRestoredIntoANewUserFolder)
{
    auto host = OpenEditor();
    SpyEditor* editor = Spy(*host);
    HalvoPlugin* plugin = Plugin(*host);
    // Scripts Ok for the box that follows.
    boxes.Script(pelm::platform::MessageBoxAnswer::Ok);
    menus.ChooseText("Restore Default Bank");
    editor->RunMainMenu(0, 0);
    // With no default bank written yet, a single Information box is shown and no folder is
    // created.
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_EQ(boxes.requests[0].text, "Cannot find your default bank.");
    EXPECT_EQ(boxes.requests[0].caption, "Halvo");
    EXPECT_EQ(boxes.requests[0].icon, MessageBoxIcon::Information);
    boxes.requests.clear();
    EXPECT_FALSE(fs::exists(UserPresets() / "Restored Default"));

    // A bank written by another instance, with an edit of its own.
    {
        // A second instance writes the default bank with parameter 3 at 0.3. The block's end
        // destroys it before this editor restores.
        auto other = std::make_unique<MiniHost>(&SpyEditorEntry);
        ASSERT_NE(other->Open(), nullptr);
        other->SetParameter(3, 0.3f);
        const fs::path bank = fs::path(pelm::synth::GetUserMakerSupportFolder()) / "Halvo" / "Halvo.fxb";
        fs::create_directories(bank.parent_path());
        ASSERT_TRUE(Plugin(*other)->SaveFxFile(bank.c_str(), false, -1, false));
    }
    menus.ChooseText("Restore Default Bank");
    editor->RunMainMenu(0, 0);
    // A successful restore shows no box and applies the bank: parameter 3 reads 0.3 here.
    EXPECT_TRUE(boxes.requests.empty());
    EXPECT_FLOAT_EQ(host->GetParameter(3), 0.3f);
    std::vector<fs::path> restored;
    for (const auto& entry : fs::directory_iterator(UserPresets() / "Restored Default"))
        restored.push_back(entry.path());
    ASSERT_EQ(restored.size(), 32u);
    int32_t position = -1;
    // Directory order is unspecified, so any one of the 32 restored files is checked against the
    // library.
    EXPECT_TRUE(Library(plugin)->FindSoundByPath(restored[0].string(), position));
    host->Dispatch(effEditClose);
}

// A default save whose settings folder is a regular file (which fails for
// root too) says so in the plug-in's box and changes no file and no state.
TEST_F(FilesRig, ADefaultSaveThatFailsSaysSoAndChangesNothing)
{
    auto host = OpenEditor();
    SpyEditor* editor = Spy(*host);
    HalvoPlugin* plugin = Plugin(*host);
    // The buffer is zero-filled, so the assertion below catches a path left empty.
    char folder[1024] = {};
    plugin->GetSettingsFolder(folder, sizeof folder, true);
    ASSERT_NE(folder[0], '\0');
    fs::remove_all(folder);
    // The settings folder is replaced by a regular file of that name, so saving into it fails.
    WriteBytes(folder, {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'l', 'd', 'e', 'r'});
    // The map item asks first (Yes is scripted) and then reports failure. The global settings item
    // reports failure without asking.
    const struct {
        const char* item;
        std::vector<std::string> boxes;  // "caption|text", in order
    } saves[] = {
        {"Make Current Controller Map Default",
         {"Halvo|Are you sure to overwrite the default controller map?",
          "Halvo|Failed to save the default controller map."}},
        {"Save Current Global Settings As Default", {"Halvo|Failed to save the default global settings."}},
    };
    for (const auto& save : saves) {
        const auto tree = TreeOf(env.root);
        const auto bank = host->GetChunk(false);
        boxes.requests.clear();
        boxes.Script(pelm::platform::MessageBoxAnswer::Yes);
        menus.ChooseText(save.item);
        editor->RunMainMenu(0, 0);
        std::vector<std::string> shown;
        for (const auto& request : boxes.requests) {
            shown.push_back(request.caption + "|" + request.text);
            // Every box must be owned by the editor's GuiWindow base.
            EXPECT_EQ(request.owner, static_cast<const void*>(static_cast<GuiWindow*>(editor))) << request.text;
        }
        EXPECT_EQ(shown, save.boxes) << save.item;
        // The last box is the failure notice: Ok only, no icon.
        if (!boxes.requests.empty()) {
            EXPECT_EQ(boxes.requests.back().buttons, MessageBoxButtons::Ok) << save.item;
            EXPECT_EQ(boxes.requests.back().icon, MessageBoxIcon::None) << save.item;
        }
        // The whole environment tree and the bank chunk must be unchanged.
        EXPECT_EQ(TreeOf(env.root), tree) << save.item;
        EXPECT_EQ(host->GetChunk(false), bank) << save.item;
    }
    host->Dispatch(effEditClose);
}

// "Copy Halvo Program" while a host thread takes the program chunk again and
// again: each clipboard block is the edit buffer's chunk as taken alone, and
// the area the host was handed keeps what the host last took there.
TEST_F(FilesRig, ACopyRacingAHostThreadOnTheProgramChunkCopiesTheEditBufferAlone)
{
    auto host = OpenEditor();
    SpyEditor* editor = Spy(*host);
    // The format every copy and the clipboard reader below use.
    const uint32_t format = editor->GetProgramClipboardFormat();
    auto clipboardBlock = [&] {
        std::vector<uint8_t> block;
        GuiClipboard clipboard;
        EXPECT_TRUE(clipboard.Open(nullptr));
        clipboard.GetBlock(format, block);
        clipboard.Close();
        return block;
    };
    host->SetParameter(7, 0.125f);
    void* area = nullptr;
    // The host is handed a pointer and a size. The bytes are copied into hostTook, so any later
    // write into that area shows up in the comparison.
    const VstIntPtr size = host->Dispatch(effGetChunk, 1, 0, &area);
    ASSERT_EQ(size, 2745);
    ASSERT_NE(area, nullptr);
    const auto* hostArea = static_cast<const uint8_t*>(area);
    const std::vector<uint8_t> hostTook(hostArea, hostArea + size);
    // After this edit the edit buffer differs from what the host took. A copy that went through
    // the host's area would then change it.
    host->SetParameter(7, 0.5f);
    ASSERT_TRUE(editor->CopyProgram());
    EXPECT_TRUE(std::vector<uint8_t>(hostArea, hostArea + size) == hostTook) << "the copy wrote the host's area";
    const std::vector<uint8_t> alone = host->GetChunk(true);
    // A precondition: without this difference, the two checks above could not tell the cases
    // apart.
    ASSERT_TRUE(alone != hostTook);
    EXPECT_TRUE(clipboardBlock() == alone);

    std::atomic<bool> stop{false};
    std::atomic<int> taken{0}, differing{0};
    // The thread keeps taking the program chunk while the main thread copies. Any chunk that
    // differs from alone is counted.
    std::thread hostThread([&] {
        while (!stop.load()) {
            if (host->GetChunk(true) != alone)
                differing.fetch_add(1);
            taken.fetch_add(1);
        }
    });
    // The loop stops at the first bad copy, so one fault gives one failure and not 200.
    for (int copy = 0; copy < 200; ++copy) {
        if (!editor->CopyProgram() || clipboardBlock() != alone) {
            ADD_FAILURE() << "copy " << copy;
            break;
        }
    }
    // The host's thread has run alongside before the race ends.
    while (taken.load() == 0)
        std::this_thread::yield();
    // The thread is stopped and joined before its counters are read.
    stop = true;
    hostThread.join();
    EXPECT_EQ(differing.load(), 0) << "the host's own chunks";
    host->Dispatch(effEditClose);
}

TEST_F(FilesRig, AProgramCopiedInOneInstanceIsPastedInAnotherAndForeignBlocksAreRefused)
{
    auto a = OpenEditor();
    auto b = OpenEditor();
    a->SetParameter(7, 0.125f);
    char name[] = "Copied Lead";
    // The name is set so that A's program also differs from B's by name.
    a->Dispatch(effSetProgramName, 0, 0, name);
    ASSERT_TRUE(Spy(*a)->CopyProgram());
    // A precondition: B's program must differ before the paste for the paste to show.
    ASSERT_NE(a->GetChunk(true), b->GetChunk(true));
    ASSERT_TRUE(Spy(*b)->PasteProgram());
    EXPECT_EQ(b->GetChunk(true), a->GetChunk(true));
    EXPECT_FLOAT_EQ(b->GetParameter(7), 0.125f);

    // Blocks under the program format that are no program leave B's edit buffer alone.
    b->SetParameter(7, 0.5f);
    // B's edit buffer after its own edit. Both refused pastes must leave it exactly so.
    const auto edited = b->GetChunk(true);
    const uint32_t format = Spy(*a)->GetProgramClipboardFormat();
    auto whole = a->GetChunk(true);
    const struct {
        const char* what;
        std::vector<uint8_t> block;
    } refused[] = {
        {"short", std::vector<uint8_t>(whole.begin(), whole.begin() + 100)},
        {"foreign", std::vector<uint8_t>(whole.size(), 0xAB)},
    };
    for (const auto& r : refused) {
        GuiClipboard clipboard;
        ASSERT_TRUE(clipboard.Open(nullptr));
        // The clipboard is emptied first, so this block is the only one on it.
        clipboard.Empty();
        clipboard.SetData(format, r.block.data(), static_cast<uint32_t>(r.block.size()));
        clipboard.Close();
        EXPECT_FALSE(Spy(*b)->PasteProgram()) << r.what;
        EXPECT_EQ(b->GetChunk(true), edited) << r.what;
    }
    a->Dispatch(effEditClose);
    b->Dispatch(effEditClose);
}

}  // namespace
}  // namespace halvo::test
