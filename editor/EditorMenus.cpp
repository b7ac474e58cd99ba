// The editor's menus: the main menu that the footer's menu button and the
// sound browser open, and the controller menus the panels pop up.

#include "editor/EditorMenus.h"

#include <filesystem>
#include <mutex>
#include <string>

#include "editor/PanelLayer.h"
#include "editor/SynthEditorBase.h"
#include "gui/GuiClipboard.h"
#include "gui/GuiSystem.h"
#include "library/SoundDatasource.h"
#include "plugin/HalvoPlugin.h"
#include "plugin/PluginMutex.h"

namespace pelm::synth {

namespace {

// The main menu's texts by position; "-" is a separator, "%s" the plug-in's name.
const char* const kMainMenuItems[kMainMenuItemCount] = {
    "Copy %s Program",
    "Paste %s Program",
    "-",
    "Import a Program",
    "Import a Bank",
    "-",
    "Load Controller Map...",
    "Save Controller Map...",
    "Show Controller Assign",
    "-",
    "Make Current Controller Map Default",
    "-",
    "-",
    "Save Current Global Settings As Default",
    "-",
    "For ver.1.X users...",
    "-",
    "Screen Size",
    "-",
    "About %s",
};

// The buffer starts zeroed, with one byte beyond kVstMaxEffectNameLen for the terminator.
std::string PluginName(SynthPluginBase* plugin) {
    char name[kVstMaxEffectNameLen + 1] = {};
    plugin->getEffectName(name);
    return name;
}

// Only the first "%s" is replaced, and a text without one comes back unchanged; "About %s" with
// the name "X" gives "About X".
std::string WithName(const char* text, const std::string& name) {
    std::string out = text;
    const size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, name);
    return out;
}

// Null for any plug-in that is not a HalvoPlugin, and callers then skip the commands that need
// one.
halvo::HalvoPlugin* AsHalvo(SynthPluginBase* plugin) { return dynamic_cast<halvo::HalvoPlugin*>(plugin); }

}  // namespace

// The menu is built only once: while the main menu exists this returns at once, so the submenus
// are rebuilt only after DestroyMainMenu. Every position gets the id MainMenuId(i), separators
// included, so positions passed to SetItemEnabled and ids returned by Track stay in step.
void SynthEditorBase::BuildMainMenu() {
    EditorMenuSet& menus = *m_menus;
    if (menus.main.IsCreated()) return;
    const std::string name = PluginName(m_plugin);
    if (!menus.main.Create()) return;
    for (int32_t i = 0; i < kMainMenuItemCount; ++i) {
        const char* text = kMainMenuItems[i];
        const uint32_t id = MainMenuId(i);
        // A submenu is destroyed before it is created again, since an earlier build may have left
        // one behind; its parent item still carries its own position id.
        if (i == kMenuVersion1) {
            menus.version1.Destroy();
            menus.version1.Create();
            menus.version1.InsertItem(0, kMenuRestoreDefaultBankId, "Restore Default Bank", 0);
            menus.version1.InsertItem(1, kMenuRestoreProjectBankId, "Restore Project Bank", 0);
            menus.main.InsertItem(i, id, text, 0);
            menus.main.SetSubMenu(i, &menus.version1);
        } else if (i == kMenuScreenSize) {
            menus.screenSize.Destroy();
            menus.screenSize.Create();
            // There are six screen sizes with ids 1000 to 1005, and RunMainMenu and
            // RunMainMenuCommand rely on the same count of six.
            for (int32_t size = 0; size < 6; ++size)
                menus.screenSize.InsertItem(size, kMenuFirstScreenSizeId + static_cast<uint32_t>(size),
                                            GetViewSizeLabel(size).c_str(), 0);
            menus.main.InsertItem(i, id, text, 0);
            menus.main.SetSubMenu(i, &menus.screenSize);
        } else if (text[0] == '-') {
            menus.main.InsertItem(i, id, "", GuiPopupMenu::kSeparator);
        } else {
            menus.main.InsertItem(i, id, WithName(text, name).c_str(), 0);
        }
    }
}

void SynthEditorBase::DestroyMainMenu() {
    m_menus->main.Destroy();
    m_menus->version1.Destroy();
    m_menus->screenSize.Destroy();
}

void SynthEditorBase::RunMainMenu(int32_t x, int32_t y) {
    if (!IsCreated()) return;
    const float scale = GetScale();
    // Coordinates are scaled to window pixels and truncated by the cast; (100, 40) at scale 1.5
    // becomes (150, 60).
    const auto windowX = static_cast<int32_t>(static_cast<float>(x) * scale);
    const auto windowY = static_cast<int32_t>(static_cast<float>(y) * scale);
    BuildMainMenu();
    EditorMenuSet& menus = *m_menus;
    // States are set again on every opening, because the clipboard, the view size and the
    // controller-assign state can change between openings; if either menu failed to build, the
    // menu is tracked with its old states.
    if (menus.main.IsCreated() && menus.screenSize.IsCreated()) {
        const bool sizes = IsViewSizeSelectable();
        menus.main.SetItemEnabled(kMenuScreenSize, sizes);
        for (int32_t size = 0; size < 6; ++size) {
            menus.screenSize.SetItemEnabled(size, sizes);
            menus.screenSize.SetItemChecked(size, size == GetViewScalingIndex());
        }
        GuiClipboard clipboard;
        const uint32_t format = GetProgramClipboardFormat();
        // Paste is enabled only when a program clipboard format is registered (nonzero) and the
        // clipboard currently holds data in that format.
        menus.main.SetItemEnabled(kMenuPasteProgram, format != 0 && clipboard.IsFormatAvailable(format));
        // When the back layer is not a PanelLayer, the item reads "Hide", and choosing it does
        // nothing.
        const bool shown = !dynamic_cast<PanelLayer*>(m_backLayer.get()) || m_plugin->IsShowControllerAssign();
        menus.main.SetItemText(kMenuControllerAssign, shown ? "Hide Controller Assign" : "Show Controller Assign");
    }
    RunMainMenuCommand(menus.main.Track(windowX, windowY, this));
}

void SynthEditorBase::RunMainMenuCommand(uint32_t id) {
    // Screen-size ids are checked first because they lie above the main menu's range; id 1003, for
    // instance, selects size index 3.
    if (id >= kMenuFirstScreenSizeId && id < kMenuFirstScreenSizeId + 6) {
        SetViewSize(static_cast<int32_t>(id - kMenuFirstScreenSizeId));
        return;
    }
    if (id == kMenuRestoreDefaultBankId) return RestoreDefaultBank();
    if (id == kMenuRestoreProjectBankId) return RestoreProjectBank();
    // Track returns 0 when the menu is closed without a choice; any other id above 20 that is not
    // a submenu id is ignored as well.
    if (id == 0 || id > static_cast<uint32_t>(kMainMenuItemCount)) return;  // nothing chosen
    halvo::HalvoPlugin* halvo = AsHalvo(m_plugin);
    // Subtracting one turns the id back into a position, so id 5 is kMenuImportBank at position 4;
    // separators and the two submenu parents fall through to default.
    switch (static_cast<int32_t>(id) - 1) {
    case kMenuCopyProgram: CopyProgram(); break;
    case kMenuPasteProgram: PasteProgram(); break;
    case kMenuImportProgram: LoadProgramDialog(); break;
    case kMenuImportBank: LoadBankDialog(); break;
    case kMenuLoadControllerMap: LoadControllerMapDialog(); break;
    case kMenuSaveControllerMap: SaveControllerMapDialog(); break;
    case kMenuControllerAssign:
        if (auto* panel = dynamic_cast<PanelLayer*>(m_backLayer.get())) {
            if (m_plugin->IsShowControllerAssign())
                panel->HideControllerAssign();
            else
                panel->ShowControllerAssign();
        }
        break;
    case kMenuMakeMapDefault:
        // The overwrite runs only when the confirmation box returns 1, and the error box appears
        // only after a failed save.
        if (halvo && PluginMessageBox("Are you sure to overwrite the default controller map?", 2, 2) == 1 &&
            !halvo->SaveDefaultControllerMap())
            PluginMessageBox("Failed to save the default controller map.", 0, 0);
        break;
    case kMenuSaveGlobalDefault:
        if (halvo && !halvo->SaveGlobalDefault()) PluginMessageBox("Failed to save the default global settings.", 0, 0);
        break;
    case kMenuAbout: SetAboutWanted(true); break;
    default: break;
    }
}

void SynthEditorBase::RestoreDefaultBank() {
    halvo::HalvoPlugin* halvo = AsHalvo(m_plugin);
    if (!halvo) return;
    const std::string product = m_plugin->GetPluginName();
    // The bank file is <support folder>/P/P.fxb for a product named P.
    const std::string path =
        (std::filesystem::path(GetUserMakerSupportFolder()) / product / (product + ".fxb")).string();
    std::error_code error;
    // An empty support folder is checked separately because the path built above would otherwise
    // be relative; is_regular_file takes an error_code, so a missing or unreachable path yields
    // false instead of throwing.
    if (GetUserMakerSupportFolder().empty() || !std::filesystem::is_regular_file(path, error)) {
        PluginMessageBox("Cannot find your default bank.", 0, 2);
        return;
    }
    // A bank that exists but cannot be read is passed over without a word.
    if (!halvo->LoadFxFileLocked(path.c_str(), false)) return;
    {
        std::lock_guard<PluginMutex> lock(m_plugin->GetMutex());
        halvo->SetBankName("Restored Default", false);
    }
    halvo->ExportBankAsPrograms();
    // The bank replaced the program: its current program is a position in the
    // library it was saved with, so the program names no sound here.
    ReloadLibraryNaming({});
}

void SynthEditorBase::RestoreProjectBank() {
    halvo::HalvoPlugin* halvo = AsHalvo(m_plugin);
    if (!halvo) return;
    {
        std::lock_guard<PluginMutex> lock(m_plugin->GetMutex());
        halvo->SetBankName("Restored Instance", false);
    }
    halvo->ExportBankAsPrograms();
    ReloadLibrary();
}

void SynthEditorBase::ReloadLibrary() { m_plugin->ReloadSoundLibrary(); }

void SynthEditorBase::ReloadLibraryNaming(const std::string& file) { m_plugin->ReloadSoundLibraryNaming(file); }

int32_t SynthEditorBase::PluginMessageBox(const char* text, int32_t buttons, int32_t icon) {
    // The box is owned by this editor and titled with the plug-in's name; its result is returned
    // unchanged, and RunMainMenuCommand treats 1 as a yes.
    return GuiMessageBoxOwned(text, PluginName(m_plugin).c_str(), this, buttons, icon);
}

// controllerAssign holds "None" (id 511) followed by controllers 0..95 (ids 256..351), and
// controlChange nests it under "Control Change" beside "Learn" (id 512). Each menu is built once
// and then kept.
void SynthEditorBase::BuildControllerMenus() {
    EditorMenuSet& menus = *m_menus;
    if (!menus.controllerAssign.IsCreated()) {
        // A failure stops the building quietly; the menu stays as far as it got.
        if (!menus.controllerAssign.Create()) return;
        if (!menus.controllerAssign.InsertItem(0, kControllerMenuNoneId, "None", 0)) return;
        for (int32_t c = 0; c < kControllerMenuControllers; ++c) {
            char text[33] = {};
            SynthPluginBase::GetControlChangeName(c, text, 32);
            // Column breaks at controllers 32 and 64 lay the 96 controllers out in three columns
            // of 32, with "None" heading the first.
            const uint32_t flags = c == 32 || c == 64 ? uint32_t{GuiPopupMenu::kColumnBreak} : 0u;
            if (!menus.controllerAssign.InsertItem(c + 1, kControllerMenuFirstId + static_cast<uint32_t>(c), text,
                                                   flags))
                return;
        }
    }
    if (!menus.controlChange.IsCreated()) {
        const bool built = menus.controlChange.Create() &&
                           menus.controlChange.InsertItem(0, 0, "Control Change", 0) &&
                           menus.controlChange.SetSubMenu(0, &menus.controllerAssign) &&
                           menus.controlChange.InsertItem(1, kControlChangeMenuLearnId, "Learn", 0);
        // A half-built controlChange is destroyed so the next call builds it anew; a partly built
        // controllerAssign is kept, and because it counts as created it is never completed.
        if (!built) menus.controlChange.Destroy();
    }
}

void SynthEditorBase::DestroyControllerMenus() {
    m_menus->controlChange.Destroy();
    m_menus->controllerAssign.Destroy();
}

GuiPopupMenu* SynthEditorBase::GetControllerAssignMenu() const {
    return m_menus->controllerAssign.IsCreated() ? &m_menus->controllerAssign : nullptr;
}

GuiPopupMenu* SynthEditorBase::GetControlChangeMenu() const {
    return m_menus->controlChange.IsCreated() ? &m_menus->controlChange : nullptr;
}

uint32_t SynthEditorBase::TrackPopupMenu(GuiPopupMenu& menu, int32_t x, int32_t y) {
    const float scale = GetScale();
    // The menu being tracked is published through an atomic for as long as Track runs, and cleared
    // once Track returns.
    m_currentPopup.store(&menu);
    const uint32_t id = menu.Track(static_cast<int32_t>(static_cast<float>(x) * scale),
                                   static_cast<int32_t>(static_cast<float>(y) * scale), this);
    m_currentPopup.store(nullptr);
    return id;
}

int32_t SynthEditorBase::TrackPopupMenuIndex(GuiPopupMenu& menu, int32_t x, int32_t y) {
    // For menus whose ids are position + 1, this gives the chosen position, and -1 when the menu
    // is dismissed with id 0.
    return static_cast<int32_t>(TrackPopupMenu(menu, x, y)) - 1;
}

}  // namespace pelm::synth
