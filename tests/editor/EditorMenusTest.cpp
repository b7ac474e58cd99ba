// The editor's menus: the main menu's texts and states in each situation,
// each item running exactly its command, a dismissed menu running none, and
// the two controller menus the panels pop up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuRig.h"
#include "editor/EditorMenus.h"
#include "editor/EditorPreferences.h"
#include "gui/GuiPreferences.h"
#include "gui/GuiPopupMenu.h"

namespace halvo::test {
namespace {

using pelm::platform::MenuItem;
using pelm::platform::MessageBoxAnswer;
using pelm::platform::MessageBoxButtons;
using pelm::platform::MessageBoxIcon;

// One line per item, submenu items indented: "-" for a separator, then the
// states that differ from an enabled, unchecked item.
void Describe(const std::vector<MenuItem>& items, const std::string& indent, std::vector<std::string>& out)
{
    // A separator prints "-" whatever its text. States are appended in a fixed order: grey, check,
    // column. A submenu's items follow their parent's line, indented two more spaces.
    for (const MenuItem& item : items) {
        std::string line = indent + (item.separator ? "-" : item.text);
        if (item.disabled)
            line += " [grey]";
        if (item.checked)
            line += " [check]";
        if (item.columnBreak)
            line += " [column]";
        out.push_back(line);
        if (item.hasSubmenu)
            Describe(item.submenu, indent + "  ", out);
    }
}

// Entry point; top-level items get no indent.
std::vector<std::string> Describe(const std::vector<MenuItem>& items)
{
    std::vector<std::string> out;
    Describe(items, "", out);
    return out;
}

// The menu expected for a situation. Paste is grey unless a program is on the clipboard. Show or
// Hide follows numbersShown. Without sizes, "Screen Size" and all six entries are grey.
// checkedSize marks one entry: for example, MainMenu(false, false, true, 2) checks only "Medium
// (100 %)".
std::vector<std::string> MainMenu(bool paste, bool numbersShown, bool sizes, int32_t checkedSize)
{
    const std::string grey = sizes ? "" : " [grey]";
    std::vector<std::string> lines = {
        "Copy Halvo Program",
        paste ? "Paste Halvo Program" : "Paste Halvo Program [grey]",
        "-",
        "Import a Program",
        "Import a Bank",
        "-",
        "Load Controller Map...",
        "Save Controller Map...",
        numbersShown ? "Hide Controller Assign" : "Show Controller Assign",
        "-",
        "Make Current Controller Map Default",
        "-",
        "-",
        "Save Current Global Settings As Default",
        "-",
        "For ver.1.X users...",
        "  Restore Default Bank",
        "  Restore Project Bank",
        "-",
        "Screen Size" + grey,
    };
    const char* const sizeNames[] = {"Tiny (80 %)",  "Small (90 %)", "Medium (100 %)",
                                     "Large (110 %)", "Full (120 %)", "Extended (130 %)"};
    // Indexes 0 to 5 match ViewScalingIndex in preferences and the "size N" log entries, for
    // example "size 3" for Large.
    for (int32_t i = 0; i < 6; ++i)
        lines.push_back(std::string("  ") + sizeNames[i] + grey + (i == checkedSize ? " [check]" : ""));
    lines.push_back("-");
    lines.push_back("About Halvo");
    return lines;
}

// Four bytes that are no program, under the format registered as "HLVP". The menu tests expect
// Paste enabled with them, so only the format's presence is looked at.
void PutProgramFormatOnClipboard()
{
    GuiClipboard clipboard;
    ASSERT_TRUE(clipboard.Open(nullptr));
    clipboard.Empty();
    const uint8_t bytes[4] = {1, 2, 3, 4};
    clipboard.SetData(GuiRegisterClipboardFormat("HLVP"), bytes, sizeof bytes);
    clipboard.Close();
}

TEST_F(MenuRig, TheMainMenuShowsTheTextsAndStatesOfEachSituation)
{
    const struct {
        const char* situation;
        const char* product;
        bool programOnClipboard;
        bool numbersShown;
        // Written to preferences before the editor opens. The menu must check this size even on
        // the fixed-scale host, where all sizes are grey.
        int32_t storedSize;
    } cases[] = {
        {"plain", "MiniHost", false, false, 2},
        {"program on the clipboard", "MiniHost", true, false, 2},
        {"controller numbers shown", "MiniHost", false, true, 4},
        {"fixed-scale host", "Tandrel", false, false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        {
            // The preferences object ends with this block, before OpenEditor.
            GuiPreferences preferences;
            ASSERT_TRUE(preferences.Open(pelm::synth::halvo::kHalvoPreferencesKey));
            preferences.SetInt("ViewScalingIndex", c.storedSize);
        }
        // Emptied for each case, so a previous case's block cannot enable Paste.
        GuiClipboard clipboard;
        ASSERT_TRUE(clipboard.Open(nullptr));
        clipboard.Empty();
        clipboard.Close();
        if (c.programOnClipboard)
            PutProgramFormatOnClipboard();
        auto host = OpenEditor(c.product);
        SpyEditor* editor = Spy(*host);
        Plugin(*host)->SetShowControllerAssign(c.numbersShown);
        editor->spy = true;
        // menus.Shown() accumulates across cases, so only the menus added after this count are
        // kept.
        const size_t before = menus.Shown().size();
        // The menu is dismissed, so showing it must run no command, and the log stays empty.
        menus.Dismiss();
        editor->RunMainMenu(400, 300);
        auto shown = menus.Shown();
        ASSERT_EQ(shown.size(), before + 1);
        shown.erase(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(before));
        const bool fixed = std::string(c.product) == "Tandrel";
        EXPECT_EQ(Describe(shown[0].items),
                  MainMenu(c.programOnClipboard, c.numbersShown, !fixed, c.storedSize));
        // At the skin point times the drawing scale, in the host's window at (0, 0).
        const float scale = editor->GetScale();
        // Example: at scale 0.5 the menu appears at (200, 150).
        EXPECT_EQ(shown[0].screenX, static_cast<int32_t>(400 * scale));
        EXPECT_EQ(shown[0].screenY, static_cast<int32_t>(300 * scale));
        EXPECT_TRUE(editor->log.empty());
        host->Dispatch(effEditClose);
    }
}

TEST_F(MenuRig, EachItemRunsExactlyItsCommandAndADismissedMenuRunsNone)
{
    auto host = OpenEditor();
    SpyEditor* editor = Spy(*host);
    HalvoPlugin* plugin = Plugin(*host);
    editor->spy = true;
    const struct {
        const char* item;
        std::vector<std::string> log;
    } cases[] = {
        {"Copy Halvo Program", {"copy"}},
        {"Import a Program", {"load program"}},
        {"Import a Bank", {"load bank"}},
        {"Load Controller Map...", {"load map"}},
        {"Save Controller Map...", {"save map"}},
        {"Large (110 %)", {"size 3"}},
        {"Tiny (80 %)", {"size 0"}},
    };
    for (const auto& c : cases) {
        editor->log.clear();
        menus.ChooseText(c.item);
        editor->RunMainMenu(0, 0);
        EXPECT_EQ(editor->log, c.log) << c.item;
    }
    EXPECT_EQ(editor->GetViewScalingIndex(), 0);
    editor->log.clear();

    // Paste, once the clipboard holds a program.
    PutProgramFormatOnClipboard();
    menus.ChooseText("Paste Halvo Program");
    editor->RunMainMenu(0, 0);
    EXPECT_EQ(editor->log, std::vector<std::string>{"paste"});
    editor->log.clear();

    // The controller numbers, shown and hidden again through the panel.
    menus.ChooseText("Show Controller Assign");
    editor->RunMainMenu(0, 0);
    EXPECT_TRUE(plugin->IsShowControllerAssign());
    menus.ChooseText("Hide Controller Assign");
    editor->RunMainMenu(0, 0);
    EXPECT_FALSE(plugin->IsShowControllerAssign());
    EXPECT_EQ(editor->Panel()->log, (std::vector<std::string>{"show numbers", "hide numbers"}));

    // The default controller map: asked first; No writes nothing, Yes writes it.
    char mapPath[1024] = {};
    plugin->GetDefaultControllerMapPath(mapPath, sizeof mapPath, true);
    ASSERT_NE(mapPath[0], '\0');
    // No first: the map file must not exist after No, so it must be absent beforehand. Yes must
    // then create it.
    for (const MessageBoxAnswer answer : {MessageBoxAnswer::No, MessageBoxAnswer::Yes}) {
        boxes.requests.clear();
        boxes.Script(answer);
        menus.ChooseText("Make Current Controller Map Default");
        editor->RunMainMenu(0, 0);
        ASSERT_EQ(boxes.requests.size(), 1u);
        EXPECT_EQ(boxes.requests[0].text, "Are you sure to overwrite the default controller map?");
        EXPECT_EQ(boxes.requests[0].caption, "Halvo");
        EXPECT_EQ(boxes.requests[0].buttons, MessageBoxButtons::YesNo);
        EXPECT_EQ(boxes.requests[0].icon, MessageBoxIcon::Information);
        EXPECT_EQ(boxes.requests[0].owner, static_cast<const void*>(static_cast<GuiWindow*>(editor)));
        EXPECT_EQ(std::filesystem::exists(mapPath), answer == MessageBoxAnswer::Yes);
    }

    const std::string globalPath = plugin->GetGlobalFilePath();
    // Removed first, so finding the file afterwards proves this save wrote it.
    std::filesystem::remove(globalPath);
    menus.ChooseText("Save Current Global Settings As Default");
    editor->RunMainMenu(0, 0);
    EXPECT_TRUE(std::filesystem::exists(globalPath));

    menus.ChooseText("About Halvo");
    editor->RunMainMenu(0, 0);
    EXPECT_TRUE(editor->IsAboutWanted());
    // Reset, so the dismissed-menu check below must see the flag false.
    editor->SetAboutWanted(false);

    // Dismissed: no command, no file and no clipboard touched.
    editor->log.clear();
    boxes.requests.clear();
    // Snapshots of the file tree and of the program clipboard block. The dismissed menu must
    // change neither.
    const auto tree = TreeOf(env.root);
    GuiClipboard clipboard;
    std::vector<uint8_t> before, after;
    ASSERT_TRUE(clipboard.Open(nullptr));
    clipboard.GetBlock(editor->GetProgramClipboardFormat(), before);
    clipboard.Close();
    menus.Dismiss();
    editor->RunMainMenu(0, 0);
    EXPECT_TRUE(editor->log.empty());
    EXPECT_TRUE(boxes.requests.empty());
    EXPECT_FALSE(editor->IsAboutWanted());
    EXPECT_EQ(TreeOf(env.root), tree);
    ASSERT_TRUE(clipboard.Open(nullptr));
    clipboard.GetBlock(editor->GetProgramClipboardFormat(), after);
    clipboard.Close();
    EXPECT_EQ(after, before);
    host->Dispatch(effEditClose);
}

TEST_F(MenuRig, TheControllerMenusListNinetySixControllersInThreeColumns)
{
    auto host = OpenEditor();
    SpyEditor* editor = Spy(*host);
    GuiPopupMenu* assign = editor->GetControllerAssignMenu();
    GuiPopupMenu* controlChange = editor->GetControlChangeMenu();
    ASSERT_NE(assign, nullptr);
    ASSERT_NE(controlChange, nullptr);
    const auto items = assign->Snapshot();
    // "None" plus 96 controllers. "None" has id 511, and controller n has id 256 + n.
    ASSERT_EQ(items.size(), 97u);
    EXPECT_EQ(items[0].text, "None");
    EXPECT_EQ(items[0].id, 511u);
    for (size_t i = 1; i < items.size(); ++i) {
        char name[33] = {};
        pelm::synth::SynthPluginBase::GetControlChangeName(static_cast<int32_t>(i - 1), name, 32);
        EXPECT_EQ(items[i].text, name) << i;
        EXPECT_EQ(items[i].id, 256u + (i - 1)) << i;
        // Breaks at items 33 and 65 give three columns: None with controllers 0 to 31, then 32 to
        // 63, then 64 to 95.
        EXPECT_EQ(items[i].columnBreak, i == 33 || i == 65) << i;
    }
    // Item i shows controller i - 1, so item 32 is "CC31".
    EXPECT_EQ(items[32].text, "CC31");
    EXPECT_EQ(items[65].text, "CC64:Damper Pedal");
    EXPECT_EQ(Describe(controlChange->Snapshot()).front(), "Control Change");
    const auto pair = controlChange->Snapshot();
    ASSERT_EQ(pair.size(), 2u);
    // The first entry's submenu is the assign menu's item list, and "Learn" has id 512.
    EXPECT_EQ(pair[0].submenu, items);
    EXPECT_EQ(pair[1].text, "Learn");
    EXPECT_EQ(pair[1].id, 512u);
    // They live as long as the window.
    host->Dispatch(effEditClose);
    // Closing the window leaves both menus null.
    EXPECT_EQ(editor->GetControllerAssignMenu(), nullptr);
    EXPECT_EQ(editor->GetControlChangeMenu(), nullptr);
}

}  // namespace
}  // namespace halvo::test
