// The program strip over a library of sounds the plug-in wrote itself
// (factory and user programs of several types): the menu of all sounds,
// previous and next within a type, save, renaming, the browser toggle and the
// icons of the page shown.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "MenuRig.h"
#include "PanelRig.h"
#include "editor/ProgramStripLayer.h"
#include "gui/GuiButton.h"
#include "gui/GuiTextField.h"
#include "gui/SkinnedButton.h"
#include "gui/SkinnedTextButton.h"
#include "library/SoundDatasource.h"
#include "support/Permissions.h"

namespace halvo::test {
namespace {

namespace fs = std::filesystem;
using pelm::synth::ProgramStripLayer;
using pelm::synth::SoundDatasource;
using pelm::synth::SoundInfoRecord;

struct FixtureSound {
    const char* name;
    int32_t typeId;
    const char* typeText;
    bool user;
};
// Sorted by name, as the library lists them.
const FixtureSound kSounds[] = {
    {"A Bass", 1, "Bass", false},
    {"B Lead", 0, "Lead", false},
    {"C Bass", 1, "Bass", true},
    {"D Pad", 5, "Pad/Strings", false},
    {"E Keys", 9, "Key/Pluck", true},
};
constexpr int32_t kSoundCount = 5;

class FooterRig : public PanelRig {
protected:
    void SetUp() override
    {
        PanelRig::SetUp();
        previousMenus = pelm::platform::SetMenuPresenter(&menus);
        previousDialogs = pelm::platform::SetFileDialogPresenter(&dialogs);
        previousBoxes = pelm::platform::SetMessageBoxBackend(&boxes);
    }
    void TearDown() override
    {
        PanelRig::TearDown();
        pelm::platform::SetMessageBoxBackend(previousBoxes);
        pelm::platform::SetFileDialogPresenter(previousDialogs);
        pelm::platform::SetMenuPresenter(previousMenus);
    }

    fs::path FactoryFolder() const { return env.root / "common" / "PELM" / "Halvo" / "Presets" / "Factory"; }
    fs::path UserFolder() const { return env.root / "documents" / "PELM" / "Halvo" / "Presets" / "User"; }
    fs::path PathOf(const FixtureSound& sound) const
    {
        return (sound.user ? UserFolder() : FactoryFolder()) / (std::string(sound.name) + ".fxp");
    }

    // The plug-in writes each sound with its type, the library reads them
    // again, and the editor opens over them.
    void OpenOverLibrary()
    {
        {
            auto writer = OpenHost(&ModuleEditorEntry);
            fs::create_directories(FactoryFolder());
            fs::create_directories(UserFolder());
            HalvoPlugin* plugin = Plugin(*writer);
            for (const FixtureSound& sound : kSounds) {
                plugin->SetProgramType(sound.typeId);
                plugin->SetProgramTypeText(sound.typeText);
                plugin->SetProgramName(sound.name);
                ASSERT_TRUE(plugin->SaveFxFile(PathOf(sound).c_str(), true, -1, false)) << sound.name;
            }
        }
        OpenPanel();
        ASSERT_EQ(Library().GetSoundCount(), kSoundCount);
        for (int32_t i = 0; i < kSoundCount; ++i) {
            SoundInfoRecord record;
            ASSERT_TRUE(Library().GetSoundInfo(i, record));
            ASSERT_EQ(record.name, kSounds[i].name);
            ASSERT_EQ(record.typeId, kSounds[i].typeId);
        }
        footer = editor->GetFooterLayer();
        ASSERT_NE(footer, nullptr);
        Tick();
    }
    SoundDatasource& Library() { return *Synth()->GetSoundDatasource(); }
    void Select(int32_t program)
    {
        Synth()->SelectProgramLocked(program);
        Tick();
    }
    int32_t Current() { return static_cast<int32_t>(host->Dispatch(effGetProgram)); }
    // A click on footer control c (the footer lies at the panel's top-left).
    void ClickOn(const GuiControl& control)
    {
        const GuiPoint centre = Centre(control);
        Click(centre.x, centre.y);
    }
    void PressButton(int32_t index)
    {
        ClickOn(*footer->GetButton(index));
        Tick();
    }
    std::string Label() { return footer->GetTypeFilter()->GetText(); }

    pelm::platform::MemoryMenuPresenter menus;
    pelm::platform::ScriptedFileDialogPresenter dialogs;
    pelm::platform::MemoryMessageBoxBackend boxes;
    pelm::platform::MenuPresenter* previousMenus = nullptr;
    pelm::platform::FileDialogPresenter* previousDialogs = nullptr;
    pelm::platform::MessageBoxBackend* previousBoxes = nullptr;
    ProgramStripLayer* footer = nullptr;
};

std::vector<std::string> Texts(const std::vector<pelm::platform::MenuItem>& items)
{
    std::vector<std::string> out;
    for (const auto& item : items)
        out.push_back(item.checked ? "[x] " + item.text : item.text);
    return out;
}

TEST_F(FooterRig, TheSoundsMenuListsTypesThatHaveSoundsAndChoosingOneSelectsItAndItsType)
{
    OpenOverLibrary();
    Select(2);  // "C Bass"
    ASSERT_EQ(Label(), "All");
    menus.ChooseId(ProgramStripLayer::kSoundIdBase + 3);  // "D Pad"
    PressButton(ProgramStripLayer::kProgramList);

    ASSERT_EQ(menus.Shown().size(), 1u);
    const auto top = menus.Shown().back().items;
    EXPECT_EQ(Texts(top), (std::vector<std::string>{"Lead", "[x] Bass", "Pad/Strings", "Key/Pluck"}));
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(Texts(top[0].submenu), (std::vector<std::string>{"B Lead"}));
    EXPECT_EQ(Texts(top[1].submenu), (std::vector<std::string>{"A Bass", "[x] C Bass"}));
    EXPECT_EQ(Texts(top[2].submenu), (std::vector<std::string>{"D Pad"}));
    EXPECT_EQ(top[1].submenu[1].id, ProgramStripLayer::kSoundIdBase + 2);

    EXPECT_EQ(Current(), 3);
    EXPECT_EQ(Library().selectedTypeId.load(), 5);
    Tick();
    EXPECT_EQ(Label(), "Pad");

    // Dismissed: nothing changes.
    PressButton(ProgramStripLayer::kProgramList);
    EXPECT_EQ(Current(), 3);
    EXPECT_EQ(Library().selectedTypeId.load(), 5);
}

TEST_F(FooterRig, TheTypeFilterMenuSetsTheTypeThatPreviousAndNextFollow)
{
    OpenOverLibrary();
    menus.ChooseText("Bass");
    ClickOn(*footer->GetTypeFilter());
    Tick();
    const auto items = menus.Shown().back().items;
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[0].text, "All");
    EXPECT_TRUE(items[0].checked);
    EXPECT_EQ(Library().selectedTypeId.load(), 1);
    EXPECT_EQ(Label(), "Bass");
    menus.ChooseText("All");
    ClickOn(*footer->GetTypeFilter());
    Tick();
    EXPECT_EQ(Library().selectedTypeId.load(), SoundDatasource::kAllTypes);
    EXPECT_EQ(Label(), "All");
}

TEST_F(FooterRig, PreviousAndNextStepWithinTheSelectedType)
{
    OpenOverLibrary();
    const struct {
        int32_t from;
        int32_t type;
        int32_t button;
        int32_t expected;
        const char* why;
    } rows[] = {
        {0, SoundDatasource::kAllTypes, ProgramStripLayer::kPrevious, 0, "All: nothing before the first"},
        {4, SoundDatasource::kAllTypes, ProgramStripLayer::kNext, 4, "All: nothing after the last"},
        {1, SoundDatasource::kAllTypes, ProgramStripLayer::kNext, 2, "All: the next sound"},
        {3, 1, ProgramStripLayer::kNext, 0, "Bass: wraps past the end to the first bass"},
        {4, 1, ProgramStripLayer::kNext, 4, "Bass: not from the last sound"},
        {2, 1, ProgramStripLayer::kPrevious, 0, "Bass: skips the lead"},
        {0, 1, ProgramStripLayer::kPrevious, 0, "Bass: not from the first sound"},
        {1, 9, ProgramStripLayer::kPrevious, 4, "Keys: wraps past the start"},
        {3, 5, ProgramStripLayer::kNext, 3, "Pad: only the current sound has it"},
        {3, 5, ProgramStripLayer::kPrevious, 3, "Pad: only the current sound has it"},
    };
    for (const auto& row : rows) {
        Library().selectedTypeId.store(SoundDatasource::kAllTypes);
        Select(row.from);
        ASSERT_EQ(Current(), row.from);
        Library().selectedTypeId.store(row.type);
        PressButton(row.button);
        EXPECT_EQ(Current(), row.expected) << row.why;
    }
}

// A reload that shrank the library leaves the current program just past its
// end; previous with a type no sound has would walk the list round and round
// without ever meeting the current program again. It ends and selects nothing.
TEST_F(FooterRig, PreviousAndNextEndWhenAReloadLeftTheCurrentProgramPastTheLibrary)
{
    OpenOverLibrary();
    Select(2);
    for (const int32_t gone : {2, 3, 4})
        ASSERT_TRUE(fs::remove(PathOf(kSounds[gone])));
    Library().Reload();
    ASSERT_EQ(Library().GetSoundCount(), 2);
    ASSERT_EQ(Current(), 2);
    Library().selectedTypeId.store(5);  // Pad: no sound left has it
    for (const int32_t button : {ProgramStripLayer::kPrevious, ProgramStripLayer::kNext}) {
        PressButton(button);
        EXPECT_EQ(Current(), 2) << "button " << button;
    }
    // A type that is left is still found from there.
    Library().selectedTypeId.store(0);
    PressButton(ProgramStripLayer::kPrevious);
    EXPECT_EQ(Current(), 1);
}

// The order in which previous and next try sounds (each until one loads).
TEST(FooterStep, TheSearchLooksAtEachSoundOnceAtMost)
{
    // Types of a library of five sounds; lookups are counted.
    const std::vector<int32_t> types = {1, 0, 1, 5, 1};
    using Order = std::vector<int32_t>;
    const struct {
        int32_t current;
        int32_t type;
        int32_t direction;
        int32_t count;
        Order expected;
        const char* why;
    } rows[] = {
        {1, SoundDatasource::kAllTypes, 1, 5, {2, 3, 4}, "all: on to the end"},
        {3, SoundDatasource::kAllTypes, -1, 5, {2, 1, 0}, "all: back to the start"},
        {4, SoundDatasource::kAllTypes, 1, 5, {}, "all: nothing after the last"},
        {0, SoundDatasource::kAllTypes, -1, 5, {}, "all: nothing before the first"},
        {2, 1, 1, 5, {4, 0}, "wraps, and stops before the current sound"},
        {2, 1, -1, 5, {0, 4}, "wraps backwards"},
        {3, 5, 1, 5, {}, "back at the current sound"},
        {7, 7, -1, 5, {}, "a reload shrank the library: gone past it, no type found"},
        {5, 7, -1, 5, {}, "the current sound just past the end, previous"},
        {5, 7, 1, 5, {}, "the current sound just past the end, next"},
        {5, 1, -1, 5, {4, 2, 0}, "found from past the end, each once"},
        {0, 7, 1, 0, {}, "an empty library"},
        {INT32_MAX, 7, 1, 5, {}, "no overflow"},
        {INT32_MAX, SoundDatasource::kAllTypes, 1, 5, {}, "no overflow, all"},
    };
    for (const auto& row : rows) {
        int32_t lookups = 0;
        const Order found = ProgramStripLayer::StepCandidates(
            row.current, row.type, row.direction, row.count, [&](int32_t i, int32_t& type) {
                ++lookups;
                if (i < 0 || i >= row.count)
                    return false;
                type = types[static_cast<size_t>(i)];
                return true;
            });
        EXPECT_EQ(found, row.expected) << row.why;
        EXPECT_LE(lookups, std::max(row.count, 1)) << row.why;
    }
}

// A sound that fails to load is stepped over: previous and next go on to the
// next sound that loads, in both directions and within a type, and say so in
// one box a press. When none loads, the current sound stays.
TEST_F(FooterRig, PreviousAndNextStepOverSoundsThatFailToLoad)
{
    OpenOverLibrary();
    // "B Lead" and "C Bass" become unreadable; the library keeps their records.
    std::mt19937 random(2805);
    for (const int32_t bad : {1, 2}) {
        std::vector<char> bytes(2805);
        for (char& b : bytes)
            b = static_cast<char>(random());
        std::ofstream(PathOf(kSounds[bad]), std::ios::binary | std::ios::trunc).write(bytes.data(), 2805);
    }
    const struct {
        int32_t from;
        int32_t type;
        int32_t button;
        int32_t expected;
        bool box;
        const char* why;
    } rows[] = {
        {0, SoundDatasource::kAllTypes, ProgramStripLayer::kNext, 3, true, "All: next over two"},
        {3, SoundDatasource::kAllTypes, ProgramStripLayer::kPrevious, 0, true, "All: previous over two"},
        {3, SoundDatasource::kAllTypes, ProgramStripLayer::kNext, 4, false, "All: a readable neighbour"},
        {4, 1, ProgramStripLayer::kPrevious, 0, true, "Bass: previous over the unreadable bass"},
        {0, 1, ProgramStripLayer::kNext, 0, true, "Bass: next finds only the unreadable bass and stops"},
        {0, 0, ProgramStripLayer::kNext, 0, true, "Lead: the only lead is unreadable"},
    };
    for (const auto& row : rows) {
        Library().selectedTypeId.store(SoundDatasource::kAllTypes);
        Select(row.from);
        ASSERT_EQ(Current(), row.from) << row.why;
        boxes.requests.clear();
        Library().selectedTypeId.store(row.type);
        PressButton(row.button);
        EXPECT_EQ(Current(), row.expected) << row.why;
        std::vector<std::string> shown;
        for (const auto& box : boxes.requests)
            shown.push_back(box.text);
        EXPECT_EQ(shown, row.box ? std::vector<std::string>{"Failed to load a program file."} : std::vector<std::string>{})
            << row.why;
    }
}

TEST_F(FooterRig, SaveIsForUserProgramsAndReplacesTheFileOnlyWhenTheNewOneIsWhole)
{
    OpenOverLibrary();
    GuiButton* save = footer->GetButton(ProgramStripLayer::kSave);
    const fs::path factoryFile = PathOf(kSounds[0]);
    const std::vector<uint8_t> factoryBytes = ReadBytes(factoryFile);

    Select(0);
    EXPECT_FALSE(save->IsEnabled());
    host->SetParameter(3, 0.3f);
    footer->Save();  // as a press would, were the button enabled
    EXPECT_EQ(ReadBytes(factoryFile), factoryBytes);

    Select(2);
    EXPECT_TRUE(save->IsEnabled());
    host->SetParameter(3, 0.3f);
    PressButton(ProgramStripLayer::kSave);
    host->SetParameter(3, 0.9f);
    ASSERT_TRUE(Synth()->LoadFxFileLocked(PathOf(kSounds[2]).c_str(), true));
    EXPECT_NEAR(host->GetParameter(3), 0.3f, 1e-6f) << "the file holds the edited program";

    // The folder cannot be written: the old file stays.
    const std::vector<uint8_t> userBytes = ReadBytes(PathOf(kSounds[2]));
    host->SetParameter(3, 0.6f);
    ASSERT_EQ(chmod(UserFolder().c_str(), 0555), 0);
    const bool ran = RunWithoutPermissionOverride(UserFolder(), [&] { footer->Save(); });
    chmod(UserFolder().c_str(), 0755);
    ASSERT_TRUE(ran);
    EXPECT_EQ(ReadBytes(PathOf(kSounds[2])), userBytes);
}

TEST_F(FooterRig, TheNameFieldTogglesTheBrowserAndRenamesTheProgram)
{
    OpenOverLibrary();
    Select(2);
    GuiTextField* name = footer->GetNameField();
    EXPECT_EQ(name->GetText(), "C Bass");

    ClickOn(*name);
    EXPECT_TRUE(editor->IsBrowserWanted());
    EXPECT_EQ(editor->GetBrowserPage(), 0);
    ClickOn(*name);
    EXPECT_FALSE(editor->IsBrowserWanted());
    EXPECT_EQ(editor->GetBrowserPage(), -1);
    Tick();
    EXPECT_EQ(editor->GetBrowserLayer(), nullptr);
    ClickOn(*name);
    Tick();
    ASSERT_NE(editor->GetBrowserLayer(), nullptr) << "the browser opens on the next tick";
    // Open, it lies over the footer: the name field is out of reach, and the
    // browser's own close button ends it.
    ClickOn(*name);
    EXPECT_TRUE(editor->IsBrowserWanted());
    ClickOn(*editor->GetBrowserLayer()->GetButton(pelm::synth::SoundBrowserLayer::kCloseButton));
    EXPECT_FALSE(editor->IsBrowserWanted());
    EXPECT_EQ(editor->GetBrowserPage(), -1);
    Tick();
    EXPECT_EQ(editor->GetBrowserLayer(), nullptr);

    auto type = [&](const std::string& text, int32_t endKey) {
        const GuiPoint centre = Centre(*name);
        Mouse(InputKind::LButtonDblClk, centre.x, centre.y);
        Mouse(InputKind::LButtonUp, centre.x, centre.y);
        ASSERT_TRUE(name->IsEditing());
        pelm::platform::InputEvent key;
        for (int i = 0; i < 8; ++i) {  // the old name goes
            key.kind = InputKind::KeyDown;
            key.keyCode = 8;
            backend.Inject(Window(), key);
        }
        for (char c : text) {
            key.kind = InputKind::Char;
            key.character = c;
            backend.Inject(Window(), key);
        }
        key.kind = InputKind::KeyDown;
        key.keyCode = endKey;
        backend.Inject(Window(), key);
        Tick();
    };
    const std::string before = Synth()->GetEditBuffer().name;
    type("Ignored", 27);
    EXPECT_EQ(std::string(Synth()->GetEditBuffer().name, 16).c_str(), before);
    EXPECT_EQ(name->GetText(), "C Bass");

    type("A Name Far Longer Than Sixteen", 13);
    EXPECT_EQ(std::string(Synth()->GetEditBuffer().name, 16), "A Name Far Longe");
    EXPECT_EQ(name->GetText(), "A Name Far Longe");
}

// A real mouse's double click on the name: its first press opens the
// browser, ticks lay the browser over the name before the second press
// arrives, and the double click still renames the program.
TEST_F(FooterRig, ADoubleClickOnTheNameRenamesTheProgramWhateverItsFirstPressDid)
{
    OpenOverLibrary();
    Select(2);
    GuiTextField* name = footer->GetNameField();
    const GuiPoint centre = Centre(*name);
    const struct {
        const char* why;
        bool browserWantedBefore;  // opened by another control, no tick since
        int32_t ticksBetween;
        const char* typed;
    } rows[] = {
        {"the press opened the browser, a tick laid it over the name", false, 1, "Renamed"},
        {"the press opened the browser, ticks laid it over the name", false, 3, "Twice"},
        {"the press opened the browser, no tick yet", false, 0, "Quick"},
        {"the press closed a browser not drawn yet", true, 1, "Closed First"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        ASSERT_EQ(editor->GetBrowserLayer(), nullptr);
        if (row.browserWantedBefore)
            editor->OpenBrowserPage(0);
        Mouse(InputKind::LButtonDown, centre.x, centre.y);
        Mouse(InputKind::LButtonUp, centre.x, centre.y);
        EXPECT_NE(editor->IsBrowserWanted(), row.browserWantedBefore) << "a single press toggles the browser at once";
        for (int32_t i = 0; i < row.ticksBetween; ++i)
            Tick();
        if (row.ticksBetween > 0 && !row.browserWantedBefore) {
            ASSERT_NE(editor->GetBrowserLayer(), nullptr) << "the browser lies over the name";
        }

        Mouse(InputKind::LButtonDblClk, centre.x, centre.y);
        Mouse(InputKind::LButtonUp, centre.x, centre.y);
        ASSERT_TRUE(name->IsEditing());
        EXPECT_FALSE(editor->IsBrowserWanted());
        EXPECT_EQ(editor->GetBrowserPage(), -1);
        // The current name, all of it selected: typing replaces it.
        const std::string current = host->GetString(effGetProgramName);
        EXPECT_EQ(name->GetEngine()->GetText(), current);
        EXPECT_EQ(name->GetEngine()->GetSelectionStart(), 0);
        EXPECT_EQ(name->GetEngine()->GetSelectionEnd(), static_cast<int32_t>(current.size()));
        // The tick that takes the browser away leaves the name being edited.
        Tick();
        EXPECT_EQ(editor->GetBrowserLayer(), nullptr);
        ASSERT_TRUE(name->IsEditing());

        pelm::platform::InputEvent key;
        for (const char* c = row.typed; *c; ++c) {
            key.kind = InputKind::Char;
            key.character = *c;
            backend.Inject(Window(), key);
        }
        key.kind = InputKind::KeyDown;
        key.keyCode = 13;
        backend.Inject(Window(), key);
        Tick();
        EXPECT_FALSE(name->IsEditing());
        EXPECT_EQ(std::string(Synth()->GetEditBuffer().name, strnlen(Synth()->GetEditBuffer().name, 16)), row.typed);
        EXPECT_EQ(name->GetText(), row.typed);
        EXPECT_EQ(editor->GetBrowserLayer(), nullptr);
        EXPECT_FALSE(editor->IsBrowserWanted());
        EXPECT_EQ(Current(), 2) << "nothing in the browser was chosen";
    }

    // A press elsewhere in between: the double click is not the name's, and
    // the browser takes it.
    Mouse(InputKind::LButtonDown, centre.x, centre.y);
    Mouse(InputKind::LButtonUp, centre.x, centre.y);
    Tick();
    ASSERT_NE(editor->GetBrowserLayer(), nullptr);
    Click(1000, 1300);
    Mouse(InputKind::LButtonDblClk, centre.x, centre.y);
    Mouse(InputKind::LButtonUp, centre.x, centre.y);
    EXPECT_FALSE(name->IsEditing());
    EXPECT_TRUE(editor->IsBrowserWanted());
}

// Writes that fail for root and on any file system: a folder where the
// current sound's file was, a regular file where the user folder was. A
// footer Save and "Import a Program" then say so, and no file changes.
TEST_F(FooterRig, AFailingSaveOrImportCopySaysSoAndChangesNoFile)
{
    OpenOverLibrary();
    const fs::path elsewhere = env.root / "elsewhere";
    // Where the displaced file or folder waits, compared byte for byte.
    const fs::path kept = env.root / "kept";
    fs::create_directories(elsewhere);
    fs::create_directories(kept);
    // A program of the same file name as the user sound, to import; its
    // parameter 5 tells it from the others.
    constexpr float kImportedValue = 0.125f;
    host->SetParameter(5, kImportedValue);
    ASSERT_TRUE(Synth()->SaveFxFile((elsewhere / "C Bass.fxp").c_str(), true, -1, false));
    const fs::path soundFile = PathOf(kSounds[2]);

    enum class Fixture { FolderForTheFile, FileForTheFolder };
    enum class Action { FooterSave, Import };
    const struct {
        Fixture fixture;
        Action action;
        const char* why;
    } rows[] = {
        {Fixture::FolderForTheFile, Action::FooterSave, "save: a folder in place of the sound's file"},
        {Fixture::FileForTheFolder, Action::FooterSave, "save: a regular file in place of the user folder"},
        {Fixture::FileForTheFolder, Action::Import, "import: a regular file in place of the user folder"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        Library().Reload();
        Select(2);
        host->SetParameter(3, 0.7f);
        ASSERT_TRUE(Synth()->IsModified());
        ASSERT_NE(host->GetParameter(5), kImportedValue);
        boxes.requests.clear();
        if (row.fixture == Fixture::FolderForTheFile) {
            fs::rename(soundFile, kept / soundFile.filename());
            fs::create_directory(soundFile);
        } else {
            fs::rename(UserFolder(), kept / "User");
            std::ofstream(UserFolder(), std::ios::binary) << "not a folder";
        }
        const auto documents = TreeOf(env.root / "documents");
        const auto keptTree = TreeOf(kept);
        const auto factory = TreeOf(FactoryFolder());

        if (row.action == Action::FooterSave) {
            PressButton(ProgramStripLayer::kSave);
        } else {
            dialogs.Confirm((elsewhere / "C Bass.fxp").string());
            menus.ChooseText("Import a Program");
            PressButton(ProgramStripLayer::kMenu);
        }

        ASSERT_EQ(boxes.requests.size(), 1u);
        EXPECT_EQ(boxes.requests[0].text, "Failed to save a program file.");
        EXPECT_EQ(boxes.requests[0].caption, "Halvo");
        EXPECT_EQ(boxes.requests[0].buttons, pelm::platform::MessageBoxButtons::Ok);
        EXPECT_EQ(TreeOf(env.root / "documents"), documents);
        EXPECT_EQ(TreeOf(kept), keptTree);
        EXPECT_EQ(TreeOf(FactoryFolder()), factory);
        if (row.action == Action::FooterSave) {
            EXPECT_TRUE(Synth()->IsModified()) << "nothing counts as saved";
            EXPECT_EQ(Current(), 2);
            EXPECT_EQ(footer->GetNameField()->GetText(), "C Bass");
            EXPECT_TRUE(footer->GetButton(ProgramStripLayer::kSave)->IsEnabled());
        } else {
            EXPECT_EQ(host->GetParameter(5), kImportedValue) << "the program stays loaded";
        }

        if (row.fixture == Fixture::FolderForTheFile) {
            fs::remove(soundFile);
            fs::rename(kept / soundFile.filename(), soundFile);
        } else {
            fs::remove(UserFolder());
            fs::rename(kept / "User", UserFolder());
        }
    }

    // With a folder in place of the file, an import keeps that folder and
    // copies under the next free name, which works: no message.
    Library().Reload();
    fs::rename(soundFile, kept / soundFile.filename());
    fs::create_directory(soundFile);
    boxes.requests.clear();
    dialogs.Confirm((elsewhere / "C Bass.fxp").string());
    menus.ChooseText("Import a Program");
    PressButton(ProgramStripLayer::kMenu);
    EXPECT_TRUE(boxes.requests.empty());
    EXPECT_TRUE(fs::is_directory(soundFile));
    EXPECT_TRUE(fs::is_regular_file(UserFolder() / "C Bass 1.fxp"));
}

TEST_F(FooterRig, TheIconOfThePageShownIsLit)
{
    // Fixture strips whose frames are solid colours: the pixel says the frame.
    for (const char* icon : {"settings_icon", "menu_icon", "list_icon", "save_icon", "dec_icon", "inc_icon",
                             "saveas_icon", "info_icon"})
        OverrideSkin(icon, guitest::FrameStripPng(96, 128, 4));
    OpenOverLibrary();
    Select(2);  // a user program: save enabled, drawn at full strength
    auto shown = [&](int32_t index) {
        const GuiPoint centre = Centre(*footer->GetButton(index));
        return guitest::FrameOfColour(guitest::PixelAt(*footer->GetContext()->GetBitmap(), centre.x, centre.y));
    };
    auto lit = [&] {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < ProgramStripLayer::kButtonCount; ++i)
            if (shown(i) == 2)
                out.push_back(i);
            else
                EXPECT_EQ(shown(i), 0) << "icon " << i;
        return out;
    };
    EXPECT_EQ(lit(), std::vector<int32_t>{0}) << "the main panel";
    editor->OpenBrowserPage(0);
    Tick();
    EXPECT_EQ(lit(), std::vector<int32_t>{ProgramStripLayer::kSave}) << "the browser";
    editor->CloseBrowserPage();
    Tick();
    EXPECT_EQ(lit(), std::vector<int32_t>{0});
    footer->ShowPanelMode(4);
    Tick();
    EXPECT_EQ(lit(), std::vector<int32_t>{ProgramStripLayer::kSave});
}

TEST_F(FooterRig, ButtonsReachTheirPagesAndTheMainMenu)
{
    OpenOverLibrary();
    PressButton(ProgramStripLayer::kInformation);
    EXPECT_TRUE(editor->IsProgramInfoWanted());
    EXPECT_NE(editor->GetProgramInfoLayer(), nullptr);
    editor->SetProgramInfoWanted(false);
    Tick();

    editor->OpenBrowserPage(0);
    PressButton(ProgramStripLayer::kSettings);
    EXPECT_TRUE(editor->IsGlobalWanted());
    EXPECT_FALSE(editor->IsBrowserWanted()) << "the browser closes first";
    // The tick lays the settings page over the whole window, footer included.
    EXPECT_NE(editor->GetGlobalLayer(), nullptr);
    editor->SetGlobalWanted(false);
    Tick();
    // A press while the flag is set (before a tick has made the page) clears it.
    editor->SetGlobalWanted(true);
    PressButton(ProgramStripLayer::kSettings);
    EXPECT_FALSE(editor->IsGlobalWanted());
    EXPECT_EQ(editor->GetGlobalLayer(), nullptr);

    dialogs.Cancel();
    PressButton(ProgramStripLayer::kSaveAs);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests.back().filters.front().pattern, "*.fxp");

    menus.ChooseText("About Halvo");
    PressButton(ProgramStripLayer::kMenu);
    ASSERT_EQ(menus.Shown().size(), 1u);
    EXPECT_EQ(menus.Shown().back().items.front().text, "Copy Halvo Program");
    EXPECT_TRUE(editor->IsAboutWanted());
}

TEST_F(FooterRig, ScreenshotsOfTheFooter)
{
    OpenOverLibrary();
    Select(2);
    Library().selectedTypeId.store(1);
    footer->RequestRefreshAll(false);
    Tick();
    guitest::SaveScreenshot(Picture(), "footer_user_program.png");
    Select(0);
    Tick();
    guitest::SaveScreenshot(Picture(), "footer_factory_program.png");
    EXPECT_FALSE(footer->GetButton(ProgramStripLayer::kSave)->IsEnabled());
}

}  // namespace
}  // namespace halvo::test
