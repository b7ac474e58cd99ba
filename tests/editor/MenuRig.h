/*
 * Test fixture that swaps the platform's menu, file-dialog and message-box presenters for
 * in-memory ones around each test, then opens a plug-in whose editor is a SpyEditor inside a host
 * window. With its spy flag set, SpyEditor logs the names of its file and clipboard commands and
 * skips them, while size changes are logged and still applied. Its back layer is a SpyPanel that
 * logs each show and hide of the controller-assign display and still runs it. TreeOf and ReadBytes
 * snapshot files so a test can compare them before and after a command.
 */
#pragma once
// The editor rig with the scripted menu and file-dialog presenters and the
// recording message-box back-end installed, an editor open in a host window,
// and spies on the editor's commands and on its panel's controller-assign
// display.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "EditorRig.h"
#include "editor/PanelLayer.h"
#include "gui/GuiClipboard.h"
#include "platform/FileDialogPresenter.h"
#include "platform/MenuPresenter.h"
#include "platform/MessageBoxBackend.h"

namespace halvo::test {

// A panel that records the controller-assign display's show and hide.
class SpyPanel : public pelm::synth::PanelLayer {
public:
    void ShowControllerAssign() override
    {
        log.push_back("show numbers");
        PanelLayer::ShowControllerAssign();
    }
    void HideControllerAssign() override
    {
        log.push_back("hide numbers");
        PanelLayer::HideControllerAssign();
    }
    std::vector<std::string> log;
};

// The real editor; with spy set, its file and clipboard commands only record
// their names.
class SpyEditor : public HalvoEditor {
public:
    explicit SpyEditor(HalvoPlugin* plugin) : HalvoEditor(plugin) { SetThreaded(false); }
    // The cast assumes the back layer is the SpyPanel made by CreateBackLayer below.
    SpyPanel* Panel() const { return static_cast<SpyPanel*>(GetBackLayer()); }

    // Spy returns true while spying, so the || short-circuits and the real command never runs;
    // with spy off the result is the base command's.
    bool CopyProgram() override { return Spy("copy") || HalvoEditor::CopyProgram(); }
    bool PasteProgram() override { return Spy("paste") || HalvoEditor::PasteProgram(); }
    void LoadProgramDialog() override
    {
        if (!Spy("load program"))
            HalvoEditor::LoadProgramDialog();
    }
    void LoadBankDialog() override
    {
        if (!Spy("load bank"))
            HalvoEditor::LoadBankDialog();
    }
    void LoadControllerMapDialog() override
    {
        if (!Spy("load map"))
            HalvoEditor::LoadControllerMapDialog();
    }
    void SaveControllerMapDialog() override
    {
        if (!Spy("save map"))
            HalvoEditor::SaveControllerMapDialog();
    }
    void SetViewSize(int32_t index) override
    {
        // Unlike the other commands, a size change is recorded and then applied anyway.
        Spy("size " + std::to_string(index));
        HalvoEditor::SetViewSize(index);
    }

    bool spy = false;
    std::vector<std::string> log;

protected:
    std::unique_ptr<pelm::synth::EditorLayer> CreateBackLayer() override { return std::make_unique<SpyPanel>(); }

private:
    bool Spy(const std::string& name)
    {
        if (spy)
            log.push_back(name);
        return spy;
    }
};

inline pelm::synth::EditorPort* MakeSpyEditor(HalvoPlugin* plugin) { return new SpyEditor(plugin); }
inline AEffect* SpyEditorEntry(audioMasterCallback host)
{
    return pelm::synth::halvo::CreateHalvoPluginWithEditor(host, &MakeSpyEditor);
}

// Every file under a folder with its bytes.
inline std::map<std::string, std::string> TreeOf(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> tree;
    std::error_code error;
    // The error_code overloads keep a missing or unreadable folder from throwing: iteration stops
    // at the first error and the map keeps what was read so far.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::ifstream in(it->path(), std::ios::binary);
        // Keys are full path strings; a directory maps to a "<folder>" marker, so empty folders
        // still count in a comparison.
        tree[it->path().string()] =
            it->is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("<folder>");
    }
    return tree;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector.
    return {std::istreambuf_iterator<char>(in), {}};
}

class MenuRig : public EditorRig {
protected:
    // The same handle is placed as the parent in SetUp and passed to effEditOpen, so the editor
    // opens in a parent window the backend knows.
    static constexpr uintptr_t kParent = 0x51;

    void SetUp() override
    {
        EditorRig::SetUp();
        // Each setter returns the presenter it replaced, kept for TearDown.
        previousMenus = pelm::platform::SetMenuPresenter(&menus);
        previousDialogs = pelm::platform::SetFileDialogPresenter(&dialogs);
        previousBoxes = pelm::platform::SetMessageBoxBackend(&boxes);
        // Empties the clipboard so paste tests never see data left by an earlier test.
        GuiClipboard clipboard;
        clipboard.Open(nullptr);
        clipboard.Empty();
        clipboard.Close();
        backend.SetParentOrigin(kParent, 0, 0, 1024, 700);
    }
    void TearDown() override
    {
        // Presenters go back in the reverse order of SetUp, before the base rig tears down.
        pelm::platform::SetMessageBoxBackend(previousBoxes);
        pelm::platform::SetFileDialogPresenter(previousDialogs);
        pelm::platform::SetMenuPresenter(previousMenus);
        EditorRig::TearDown();
    }

    // A plug-in with its editor open in the host's window.
    std::unique_ptr<MiniHost> OpenEditor(const std::string& product = "MiniHost")
    {
        auto host = std::make_unique<MiniHost>(&SpyEditorEntry);
        host->productString = product;
        // EXPECT rather than ASSERT, so the host is still returned if opening fails.
        EXPECT_NE(host->Open(), nullptr);
        host->Start();
        EXPECT_EQ(host->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(kParent)), 1);
        // One idle tick after opening lets the editor carry out its first refresh before the test
        // acts.
        host->Dispatch(effEditIdle);
        return host;
    }
    // Yields nullptr if the plug-in's editor is not a SpyEditor.
    static SpyEditor* Spy(MiniHost& host) { return dynamic_cast<SpyEditor*>(Plugin(host)->getEditor()); }

    std::filesystem::path Documents() const { return env.root / "documents"; }
    std::filesystem::path UserPresets() const { return Documents() / "PELM" / "Halvo" / "Presets"; }

    pelm::platform::MemoryMenuPresenter menus;
    pelm::platform::ScriptedFileDialogPresenter dialogs;
    pelm::platform::MemoryMessageBoxBackend boxes;
    pelm::platform::MenuPresenter* previousMenus = nullptr;
    pelm::platform::FileDialogPresenter* previousDialogs = nullptr;
    pelm::platform::MessageBoxBackend* previousBoxes = nullptr;
};

}  // namespace halvo::test
