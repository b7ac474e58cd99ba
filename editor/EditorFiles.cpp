// Files from the editor: the six file dialogs and what follows each, and
// programs between instances through the clipboard. The plug-in's readers
// and writers take the plug-in mutex themselves, after the disk was read and
// before it is written; saves replace the target only once the new file is
// complete, so a failed save keeps the old one.

#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "editor/SynthEditorBase.h"
#include "gui/GuiClipboard.h"
#include "platform/BufferedFile.h"
#include "gui/GuiSystem.h"
#include "library/SoundDatasource.h"
#include "platform/FileDialogPresenter.h"
#include "plugin/HalvoPlugin.h"
#include "plugin/PluginMutex.h"

namespace pelm::synth {

namespace {

enum DialogKind : int32_t {
    kOpenBank = 0,
    kOpenProgram = 1,
    kSaveBank = 2,
    kSaveProgram = 3,
    kOpenControllerMap = 4,
    kSaveControllerMap = 5,
};

constexpr int32_t kOpenRead = BufferedFile::kRead | BufferedFile::kBinary;
// Proposed names are cut to this many characters.
constexpr int32_t kProposedNameLength = 255;

halvo::HalvoPlugin* AsHalvo(SynthPluginBase* plugin) { return dynamic_cast<halvo::HalvoPlugin*>(plugin); }

std::string EffectName(SynthPluginBase* plugin) {
    char name[kVstMaxEffectNameLen + 1] = {};
    plugin->getEffectName(name);
    return name;
}

// The part of a path after its last separator ('/' here, '\\' accepted too).
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path a program is saved under: a file name with another extension (or
// none) gets ".fxp" in place of its own. The save dialog applies the same rule
// before it asks about replacing a file, so it asks about this path.
constexpr const char* kProgramExtension = "fxp";
constexpr auto kProgramExtensionRule = platform::DefaultExtensionRule::ReplaceOther;

std::string WithProgramExtension(const std::string& path) {
    return platform::WithDefaultExtension(path, kProgramExtension, kProgramExtensionRule);
}

}  // namespace

void SynthEditorBase::LoadBankDialog() { ShowFileDialog(kOpenBank); }
void SynthEditorBase::LoadProgramDialog() { ShowFileDialog(kOpenProgram); }
void SynthEditorBase::SaveBankDialog() { ShowFileDialog(kSaveBank); }
void SynthEditorBase::SaveProgramDialog() { ShowFileDialog(kSaveProgram); }
void SynthEditorBase::LoadControllerMapDialog() { ShowFileDialog(kOpenControllerMap); }
void SynthEditorBase::SaveControllerMapDialog() { ShowFileDialog(kSaveControllerMap); }

void SynthEditorBase::ShowFileDialog(int32_t kind) {
    halvo::HalvoPlugin* halvo = AsHalvo(m_plugin);
    if (!halvo) return;
    const std::string name = EffectName(m_plugin);
    const bool save = kind == kSaveBank || kind == kSaveProgram || kind == kSaveControllerMap;
    std::string title, description, pattern = "*.*", proposed;
    // What a save dialog makes sure of before it asks about replacing a file.
    std::string extension;
    auto extensionRule = platform::DefaultExtensionRule::AddWhenMissing;
    char text[kProposedNameLength + 1] = {};
    switch (kind) {
    case kOpenBank:
    case kSaveBank:
        title = (save ? "Save a " : "Load a ") + name + " bank file.";
        description = name + " Bank (*.fxb)";
        if (save) {
            pattern = "*.fxb";
            extension = "fxb";
            {
                std::lock_guard<PluginMutex> lock(m_plugin->GetMutex());
                halvo->GetDefaultFileName(text, sizeof text, false);
            }
            proposed = text[0] ? text : "Untitled Bank";
        }
        break;
    case kOpenProgram:
        title = "Load a " + name + " program file.";
        description = name + " Program (*.fxp)";
        break;
    case kSaveProgram:
        // The title names the folder as users know it from the first version.
        title = "Save a file in your Documents/PELM/" + name + "/Users folder.";
        description = name + " Program (*.fxp)";
        pattern = "*.fxp";
        extension = kProgramExtension;
        extensionRule = kProgramExtensionRule;
        {
            std::lock_guard<PluginMutex> lock(m_plugin->GetMutex());
            halvo->GetDefaultFileName(text, sizeof text, true);
        }
        proposed = text;
        break;
    case kOpenControllerMap:
    case kSaveControllerMap:
        title = (save ? "Save a " : "Load a ") + name + " controller map.";
        description = name + " Controller Map (*.cmap)";
        if (save) {
            pattern = "*.cmap";
            extension = "cmap";
            {
                std::lock_guard<PluginMutex> lock(m_plugin->GetMutex());
                halvo->GetControllerMapPath(text, sizeof text);
            }
            proposed = text[0] ? text : "Untitled Controller Map";
        }
        break;
    default: return;
    }

    GuiSaveFileDialog* saveDialog = save ? new (std::nothrow) GuiSaveFileDialog : nullptr;
    GuiFileDialog* dialog = save ? saveDialog : static_cast<GuiFileDialog*>(new (std::nothrow) GuiOpenFileDialog);
    if (!dialog) return;
    const bool ready = dialog->Init(this, this, kind) && dialog->SetTitle(title.c_str()) &&
                       dialog->AddFilter(description.c_str(), pattern.c_str()) &&
                       (!save || dialog->SetFileName(proposed.c_str()));
    if (saveDialog) {
        // As the desktop's dialogs do with the extension of their pattern: a
        // name without one gets it, so the question and the write are about
        // one file. A program's rule is the one its save applies.
        saveDialog->SetDefaultExtension(extension, extensionRule);
        if (kind == kSaveProgram) {
            const std::string documents = GetUserDocumentsFolder();
            if (!documents.empty()) saveDialog->SetInitialFolder(documents + "/PELM/" + name + "/Presets/User");
        }
    }
    // Shown, the dialog deletes itself at its end; one that failed is ours to delete.
    if (!ready || !dialog->Show()) delete dialog;
}

void SynthEditorBase::OnFileDialogResult(GuiFileDialog* dialog, int32_t ok, intptr_t kind) {
    if (ok != 1 || !dialog) return;
    const std::string path = dialog->GetPath();
    halvo::HalvoPlugin* halvo = AsHalvo(m_plugin);
    switch (kind) {
    case kOpenBank:
        if (LoadBankFromDialog(path.c_str()) && halvo) {
            halvo->ExportBankAsPrograms();
            // The bank replaced the program, and the current program it carries
            // is a position in the library it was saved with: no sound here.
            ReloadLibraryNaming({});
        }
        break;
    case kOpenProgram:
        if (LoadProgramFromDialog(path.c_str()) && halvo) {
            // The current program becomes the copy in the user folder, so a
            // save writes there and nowhere else.
            std::string imported;
            const bool copied = halvo->ImportProgramToUserPresets(path, &imported);
            ReloadLibraryNaming(imported);
            // The program stays loaded; the user learns that it has no file of its own.
            if (!copied) ShowProgramSaveFailure();
        }
        break;
    case kSaveBank: SaveBankFromDialog(path.c_str()); break;
    case kSaveProgram: {
        const std::string written = SaveProgramFromDialog(path.c_str());
        ReloadLibrary();
        SoundLibraryPort* port = m_plugin->GetSoundLibraryPort();
        SoundDatasource* library = port ? port->GetDatasource() : nullptr;
        int32_t position = -1;
        if (halvo && library && !written.empty() && library->FindSoundByPath(written, position))
            halvo->SelectSoundLocked(position);
        break;
    }
    case kOpenControllerMap: LoadControllerMapFromDialog(path.c_str()); break;
    case kSaveControllerMap: SaveControllerMapFromDialog(path.c_str()); break;
    default: break;
    }
}

bool SynthEditorBase::IncludeItem(GuiFileDialog*, const char* path, bool isFolder, intptr_t kind) {
    if (isFolder) return true;
    halvo::HalvoPlugin* halvo = AsHalvo(m_plugin);
    BufferedFile file;
    if (!path || !file.Open(path, kOpenRead)) return false;
    switch (kind) {
    case kOpenBank: return halvo && halvo->ReadFxFile(file, false, true);
    case kOpenProgram: return halvo && halvo->ReadFxFile(file, true, true);
    case kOpenControllerMap: return halvo && halvo->ReadControllerMap(file, true);
    default: return true;
    }
}

bool SynthEditorBase::LoadBankFromDialog(const char* path) {
    halvo::HalvoPlugin* halvo = AsHalvo(m_plugin);
    BufferedFile file;
    if (!halvo || !path || !file.Open(path, kOpenRead)) return false;
    if (!halvo->ReadFxFile(file, false, false)) {
        PluginMessageBox("Failed to load a bank file.", 0, 0);
        return false;
    }
    {
        std::lock_guard<PluginMutex> lock(m_plugin->GetMutex());
        halvo->SetBankName(FileNameOf(path).c_str(), false);
    }
    m_plugin->updateDisplay();
    return true;
}

bool SynthEditorBase::LoadProgramFromDialog(const char* path) {
    halvo::HalvoPlugin* halvo = AsHalvo(m_plugin);
    BufferedFile file;
    if (!halvo || !path || !file.Open(path, kOpenRead)) return false;
    if (!halvo->ReadFxFile(file, true, false)) {
        ShowProgramLoadFailure();
        return false;
    }
    m_plugin->updateDisplay();
    return true;
}

bool SynthEditorBase::LoadControllerMapFromDialog(const char* path) {
    halvo::HalvoPlugin* halvo = AsHalvo(m_plugin);
    BufferedFile file;
    if (!halvo || !path || !file.Open(path, kOpenRead)) return false;
    if (!halvo->ReadControllerMap(file, false)) {
        PluginMessageBox("Failed to load a controller file.", 0, 0);
        return false;
    }
    // The controller numbers are drawn again on the next tick.
    if (m_backLayer) m_backLayer->RequestRefreshAll(false);
    return true;
}

bool SynthEditorBase::SaveBankFromDialog(const char* path) {
    halvo::HalvoPlugin* halvo = AsHalvo(m_plugin);
    if (!halvo) return false;
    if (!path || !halvo->SaveFxFile(path, false, -1, false)) {
        PluginMessageBox("Failed to save a bank file.", 0, 0);
        return false;
    }
    return true;
}

std::string SynthEditorBase::SaveProgramFromDialog(const char* path) {
    halvo::HalvoPlugin* halvo = AsHalvo(m_plugin);
    if (!halvo || !path) return {};
    const std::string target = WithProgramExtension(path);
    if (!halvo->SaveFxFile(target.c_str(), true, -1, false)) {
        ShowProgramSaveFailure();
        return {};
    }
    return target;
}

void SynthEditorBase::ShowProgramSaveFailure() { PluginMessageBox("Failed to save a program file.", 0, 0); }

void SynthEditorBase::ShowProgramLoadFailure() { PluginMessageBox("Failed to load a program file.", 0, 0); }

bool SynthEditorBase::SaveControllerMapFromDialog(const char* path) {
    halvo::HalvoPlugin* halvo = AsHalvo(m_plugin);
    if (!halvo) return false;
    // Remembered, so the next save proposes it.
    if (!path || !halvo->SaveControllerMapFile(path, true)) {
        PluginMessageBox("Failed to save a controller file.", 0, 0);
        return false;
    }
    return true;
}

bool SynthEditorBase::CopyProgram() {
    halvo::HalvoPlugin* halvo = AsHalvo(m_plugin);
    const uint32_t format = GetProgramClipboardFormat();
    if (!halvo || format == 0) return false;
    // Into a buffer of our own under the plug-in mutex: the area getChunk hands
    // out is the host's, which may rewrite it on another thread at any time.
    std::vector<uint8_t> program(static_cast<size_t>(halvo::HalvoPlugin::GetChunkSize(true)));
    const int32_t size = halvo->CopyProgramChunkLocked(program.data(), static_cast<int32_t>(program.size()));
    if (size <= 0) return false;
    GuiClipboard clipboard;
    if (!clipboard.Open(this)) return false;
    const bool copied = clipboard.Empty() && clipboard.SetData(format, program.data(), static_cast<uint32_t>(size));
    clipboard.Close();
    return copied;
}

bool SynthEditorBase::PasteProgram() {
    halvo::HalvoPlugin* halvo = AsHalvo(m_plugin);
    const uint32_t format = GetProgramClipboardFormat();
    if (!halvo || format == 0) return false;
    GuiClipboard clipboard;
    if (!clipboard.Open(this)) return false;
    // The block at its own size: a short or foreign block is never read past
    // its end, and the chunk reader refuses anything that is not a program.
    std::vector<uint8_t> block;
    const bool got = clipboard.GetBlock(format, block);
    clipboard.Close();
    if (!got || block.empty() || block.size() > INT32_MAX) return false;
    if (halvo->SetChunkDataLocked(block.data(), static_cast<int32_t>(block.size()), true) != 1) return false;
    m_plugin->updateDisplay();
    return true;
}

}  // namespace pelm::synth
