#pragma once
// The file dialog of the desktop, built from the framework's own controls so
// it looks like the editor: the current folder's path with an "Up" button, a
// skinned list of its folders (first, marked with a trailing '/') and of the
// files that match the dialog's pattern, a scroll bar, a name field in save
// dialogs, the pattern, and OK and Cancel.
//
// Every listed item has passed the request's filter (ListDialogFolder).
// Double click or Enter opens a folder or confirms a file; Backspace in the
// list goes to the parent folder; Escape and the window's close button
// cancel. A save dialog makes sure of its default extension first, then asks
// before it replaces an existing file (message box, Yes and No): the answer is
// the path with that extension. A missing first folder falls back to the
// documents folder.
//
// The window only reacts to events; GuiDesktopFileDialog runs it modally.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/GuiBitmap.h"
#include "gui/GuiButton.h"
#include "gui/GuiTextField.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiWindow.h"
#include "gui/GuiWindowLayer.h"
#include "gui/SkinnedList.h"
#include "gui/SkinnedScrollBar.h"
#include "platform/FileDialogPresenter.h"

class GuiFileDialogWindow : public GuiWindow, public GuiControlListener {
public:
    // The size at display scale 1; the window is this times the display scale.
    static constexpr int32_t kWidth = 640;
    static constexpr int32_t kHeight = 470;
    static constexpr int32_t kRowsPerPage = 12;

    explicit GuiFileDialogWindow(pelm::platform::FileDialogRequest request);
    ~GuiFileDialogWindow() override;

    // Makes the window (over the request's owner) and shows the first folder; false without a window.
    bool Open();
    void Close();
    // Advances the controls' timers (caret, scroll repeat) and shows what changed.
    void Tick(int32_t elapsedMs);
    bool IsDone() const { return m_bDone; }
    const pelm::platform::FileDialogAnswer& GetAnswer() const { return m_answer; }

    // What the user can do, also for tests.
    void OpenFolder(const std::string& folder);
    void GoUp();
    // OK: opens the selected folder, or confirms the selected file (open) or the typed name (save).
    void Confirm();
    void Cancel();

    const std::string& GetFolder() const { return m_folder; }
    const std::vector<pelm::platform::FileDialogEntry>& GetEntries() const { return m_entries; }
    pelm::synth::SkinnedList& GetList() { return m_list; }
    GuiTextField& GetNameField() { return m_name; }
    GuiWindowLayer& GetPanel() { return m_panel; }
    // Window pixels.
    GuiRect GetOkRect() const;
    float GetScale() const { return m_fScale; }

    // Listener of the dialog's controls.
    bool OnListEvent(GuiControl* control, int32_t kind, int32_t value, void* data) override;
    void OnControlValueChanged(GuiControl* control, int32_t value) override;
    void OnControlDataChanged(GuiControl* control, const void* data) override;
    bool OnControlMouseDown(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnControlKeyDown(GuiControl* control, int32_t key, int32_t extra, GuiModifiers flags) override;

protected:
    void OnInputEvent(const pelm::platform::InputEvent& event) override;

private:
    void BuildControls();
    void PaintChrome();
    void FillList();
    void SyncScrollBar();
    void Activate(int32_t index);
    // A save dialog's path with its default extension made sure of: the file that will be written.
    std::string SavedPath(const std::string& path) const;
    // Confirms the path that will be written, after the overwrite question of
    // save dialogs; false when the user said No (the dialog stays open).
    bool Finish(const std::string& chosen);
    std::string Join(const std::string& name) const;
    std::string TypedName() const;
    void ShowAll();
    void RestoreKeyFocus();
    // A length or box of the layout at display scale 1 in window pixels.
    int32_t Px(int32_t length) const;
    GuiRect Px(const GuiRect& box) const;
    int32_t TextSize() const;

    pelm::platform::FileDialogRequest m_request;
    std::string m_folder;
    std::string m_pattern;
    std::vector<pelm::platform::FileDialogEntry> m_entries;
    bool m_bOpen = false;
    bool m_bDone = false;
    bool m_bAcquired = false;
    float m_fScale = 1.0f;  // the display scale when opened
    pelm::platform::FileDialogAnswer m_answer;

    GuiBitmap m_glyphs;  // a blank strip: rows and the name are drawn in a vector font
    std::unique_ptr<GuiOffscreenContext> m_chrome;  // the panel's picture, under the controls
    GuiWindowLayer m_panel;
    pelm::synth::SkinnedList m_list;
    pelm::synth::SkinnedScrollBar m_bar;
    GuiTextField m_name;
    GuiTextButton m_up, m_ok, m_cancel;
};
