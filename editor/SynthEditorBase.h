#pragma once
// The plug-in's editor object: a VST editor window of the GUI framework that
// is also the core's editor port. The core's notifications are only recorded
// (lock-free, see EditorNoticeBoard); each refresh tick takes the record once
// and carries it out on the layers.

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/EditorLayer.h"
#include "editor/ProgramInfoLayer.h"
#include "editor/SoundBrowserLayer.h"
#include "gui/GuiFileDialog.h"
#include "gui/GuiVstEditor.h"
#include "plugin/EditorNoticeBoard.h"

class GuiPopupMenu;

namespace pelm::synth {

class SynthPluginBase;
class AboutLayer;
class ProgramStripLayer;
struct EditorMenuSet;
class FxEditorPort;
class ToolTipLayer;

// A panel jack's centre in skin pixels.
struct JackPosition {
    int32_t x = 0;
    int32_t y = 0;
};
using JackPositionTable = std::array<JackPosition, 35>;

class SynthEditorBase : public GuiVstEditor,
                        public EditorNoticeBoard,
                        public GuiFileDialogListener,
                        public ProgramInfoListener,
                        public BrowserLayerCallback {
public:
    // The picture every layer is laid out on, in base pixels.
    static constexpr int32_t kPictureWidth = 2048;
    static constexpr int32_t kPictureHeight = 1400;

    explicit SynthEditorBase(SynthPluginBase* plugin);
    ~SynthEditorBase() override;

    // ---- EditorPort ----
    AEffEditor* GetVstEditor() override { return this; }
    void Setup() override;
    void Teardown() override;

    // ---- GuiVstEditor ----
    bool OnCreate() override;
    void OnDestroy() override;
    void Update() override;
    bool MayTickNow() override { return !GetRefreshGate().IsBlockInProgress(); }
    // Left presses pass the program strip first: a double click whose first
    // press was on the program's name stays the name's, whatever that press
    // laid over it since.
    int32_t OnLButtonDownMessage(int32_t x, int32_t y, GuiModifiers flags) override;
    int32_t OnLButtonDblClkMessage(int32_t x, int32_t y, GuiModifiers flags) override;

    // The drawing scale the window opens at, and the view sizes the user
    // chooses from the main menu: the edition's.
    virtual float GetTargetScale() const = 0;
    virtual std::string GetViewSizeLabel(int32_t index) const = 0;
    virtual void SetViewSize(int32_t index) = 0;
    virtual int32_t GetViewScalingIndex() const = 0;
    virtual bool IsViewSizeSelectable() const = 0;

    EditorLayer* GetBackLayer() const { return m_backLayer.get(); }
    SynthPluginBase* GetPlugin() const { return m_plugin; }

    // The shared skin image at index i of the edition's set; null outside it.
    virtual GuiBitmap* GetSharedSkin(int32_t /*index*/) const { return nullptr; }

    // The pages laid over the panel on demand, in the order the tick serves
    // them: the last one served is the topmost (the program information
    // pop-up and the browser are served after these). Each has a wanted flag
    // that any thread may set or clear; the next tick creates the page when it
    // is wanted and missing, destroys it when it is there and no longer
    // wanted, and ticks it otherwise. Closing the window destroys every page
    // and clears the flags, except the global page's, so an open settings
    // page comes back with the window.
    enum class OnDemandLayer : int32_t { About, Global };
    static constexpr int32_t kOnDemandLayerCount = 2;
    void SetLayerWanted(OnDemandLayer which, bool wanted) { m_onDemand[Slot(which)].wanted.store(wanted); }
    bool IsLayerWanted(OnDemandLayer which) const { return m_onDemand[Slot(which)].wanted.load(); }
    // The page as the last tick left it; null while it does not exist.
    EditorLayer* GetOnDemandLayer(OnDemandLayer which) const { return m_onDemand[Slot(which)].layer.get(); }

    void SetAboutWanted(bool wanted) { SetLayerWanted(OnDemandLayer::About, wanted); }
    bool IsAboutWanted() const { return IsLayerWanted(OnDemandLayer::About); }
    AboutLayer* GetAboutLayer() const;
    void SetGlobalWanted(bool wanted) { SetLayerWanted(OnDemandLayer::Global, wanted); }
    bool IsGlobalWanted() const { return IsLayerWanted(OnDemandLayer::Global); }
    EditorLayer* GetGlobalLayer() const { return GetOnDemandLayer(OnDemandLayer::Global); }

    // The program strip; null while the window is closed or when it could not be made.
    ProgramStripLayer* GetFooterLayer() const { return m_footerLayer.get(); }
    // The global settings page and the program information pop-up: flags set
    // from any thread, followed by the next tick.
    void SetProgramInfoWanted(bool wanted) { m_programInfoWanted.store(wanted); }
    bool IsProgramInfoWanted() const { return m_programInfoWanted.load(); }
    ProgramInfoLayer* GetProgramInfoLayer() const { return m_programInfoLayer.get(); }

    // ---- ProgramInfoListener (EditorProgramInfo.cpp) ----
    // The edit buffer's information, read and written in short holds of the
    // plug-in mutex.
    void CloseProgramInfo() override { SetProgramInfoWanted(false); }
    std::string GetInfoName() override;
    int32_t GetProgramType() override;
    std::string GetProgramTypeText() override;
    void SetInfoName(const std::string& text) override;
    void SetProgramType(int32_t type) override;
    void SetProgramTypeText(const std::string& text) override;

    // The sound browser: a page is opened (0 the sound list; 1 is kept for the
    // page that owns the plug-in's program selection, which nothing opens) or
    // closed; the next tick creates or destroys the layer. The footer's
    // icons follow the page at once.
    void OpenBrowserPage(int32_t page);
    void CloseBrowserPage();
    // The page closed and its layer taken away at once rather than at the
    // next tick (UI thread): a layer leaving the window ends any typing, so
    // a field under the browser can begin its own only once it is gone.
    void CloseBrowserPageNow();
    bool IsBrowserWanted() const { return m_browserWanted.load(); }
    int32_t GetBrowserPage() const { return m_browserPage.load(); }
    SoundBrowserLayer* GetBrowserLayer() const { return m_browserLayer.get(); }
    // ---- BrowserLayerCallback ----
    // Stops the audition (under the plug-in mutex) and closes the page.
    void CloseBrowserLayer() override;
    // The footer shows the program again in full on its next tick.
    void RefreshProgramDisplay() override;
    float GetEditorScale() override { return GetScale(); }

    // The parameter whose value display is up (-1 none) and where, as the
    // last tick applied them.
    int32_t GetShownParameter() const { return m_shownParameter; }
    GuiPoint GetToolTipPosition() const { return m_toolTipPosition; }
    // Hides the value display now (tick thread).
    void HideParameterValue();

    // The tool tip: two lines (both null hides it on the next tick) and its
    // place in picture pixels, applied on the next tick.
    void ShowToolTip(const char* line1, const char* line2);
    void MoveToolTip(int32_t x, int32_t y);
    bool IsToolTipShown() const { return m_toolTipShown; }
    ToolTipLayer* GetToolTipLayer() const { return m_toolTipLayer.get(); }
    // The two lines of parameter p's value display: its name (a hidden name
    // from its second byte), and its value text with its unit, put under the
    // name's end when shorter. Read under the plug-in mutex.
    static void FormatValueDisplay(SynthPluginBase& plugin, int32_t parameter, std::string& name, std::string& value);

    // The jack centres the panel hands over; GetJackPosition fails without
    // them or for a jack above 34.
    void SetJackPositionTable(const JackPositionTable* table) { m_jackTable = table; }
    bool GetJackPosition(int32_t jack, GuiPoint* out) const;
    const JackPositionTable* GetJackPositionTable() const { return m_jackTable; }
    void SetPanelOffset(int32_t x, int32_t y) { m_panelOffset = GuiPoint{x, y}; }
    GuiPoint GetPanelOffset() const { return m_panelOffset; }

    // ---- Menus (EditorMenus.cpp) ----
    // The main menu, built on its first showing in an open window and
    // destroyed with the window.
    void BuildMainMenu();
    void DestroyMainMenu();
    // Shows the main menu at (x, y) in skin pixels and runs the chosen command.
    void RunMainMenu(int32_t x, int32_t y);
    // The menus the panels pop up on a control (assign a MIDI controller, or
    // learn one), alive while the window is; null otherwise.
    GuiPopupMenu* GetControllerAssignMenu() const;
    GuiPopupMenu* GetControlChangeMenu() const;
    // Shows a menu at (x, y) in skin pixels as the editor's current pop-up,
    // which closing the window cancels, and waits: the chosen id (0 none), or
    // for the index form the chosen id - 1 (-1 none).
    uint32_t TrackPopupMenu(GuiPopupMenu& menu, int32_t x, int32_t y);
    int32_t TrackPopupMenuIndex(GuiPopupMenu& menu, int32_t x, int32_t y);
    GuiPopupMenu* GetCurrentPopupMenu() const { return m_currentPopup.load(); }

    // ---- Files and the program clipboard (EditorFiles.cpp) ----
    // Each shows its dialog; the outcome arrives through the listener slots.
    virtual void LoadBankDialog();
    virtual void LoadProgramDialog();
    virtual void SaveBankDialog();
    virtual void SaveProgramDialog();
    virtual void LoadControllerMapDialog();
    virtual void SaveControllerMapDialog();
    // The edit buffer's program as one block under the program format;
    // paste applies such a block only when it is a whole program record.
    virtual bool CopyProgram();
    virtual bool PasteProgram();
    void OnFileDialogResult(GuiFileDialog* dialog, int32_t ok, intptr_t kind) override;
    bool IncludeItem(GuiFileDialog* dialog, const char* path, bool isFolder, intptr_t kind) override;
    // The steps after a dialog, each with the chosen path; the loads answer
    // whether the file was read and applied, the saves whether it was written.
    bool LoadBankFromDialog(const char* path);
    bool LoadProgramFromDialog(const char* path);
    bool LoadControllerMapFromDialog(const char* path);
    bool SaveBankFromDialog(const char* path);
    // The path with ".fxp" made sure of; answers the path written ("" when not).
    std::string SaveProgramFromDialog(const char* path);
    bool SaveControllerMapFromDialog(const char* path);
    // Tells the user that a program file could not be written.
    void ShowProgramSaveFailure();
    // Tells the user that a program file could not be read or was refused:
    // a dialog load, or a sound chosen in the browser or the program strip.
    void ShowProgramLoadFailure() override;

    // The clipboard format programs are copied under (0 until registered).
    void RegisterProgramClipboardFormat(const char* name);
    uint32_t GetProgramClipboardFormat() const { return m_programClipboardFormat; }

    // The elapsed time the last tick handed its layers.
    int32_t GetLastElapsed() const { return m_lastElapsed; }

    // Editors of the process that are set up (the shared resources live
    // while one is), and whether their update semaphore exists.
    static int32_t GetInstanceCount();
    static bool HasUpdateSemaphore();
    // Ends any mouse capture a control or layer holds.
    void CancelMouseCapture();

    // The editor of effect unit 0 or 1; null without one.
    FxEditorPort* GetUnitEditor(int32_t unit) const;
    // The window's drawing scale handed to both unit editors.
    void ApplyScaleToEffectEditors();

protected:
    // The panel behind everything; the edition's editor makes its own.
    virtual std::unique_ptr<EditorLayer> CreateBackLayer() = 0;

    // Each layer the tick serves, the back layer first.
    std::vector<EditorLayer*> PresentLayers() const;
    // The edition's own layers: ticked after the back layer, and told the
    // tick's notices after every other layer.
    virtual void TickEditionLayers(int32_t /*elapsedMs*/) {}
    virtual void CarryOutEditionNotices(const EditorNotices& /*notices*/) {}
    // A new, not yet created page of the kind, or null when the edition has
    // none. The editor creates it at the window's origin.
    virtual std::unique_ptr<EditorLayer> MakeOnDemandLayer(OnDemandLayer which);
    // Every page opened, closed or ticked as its flag says, in tick order.
    void FollowOnDemandLayers(int32_t elapsedMs);
    // The same for the browser, which is raised above every other page.
    void FollowBrowserLayer(int32_t elapsedMs);
    void OpenBrowser();
    void CloseBrowser();
    void CreateToolTipLayer();
    void DestroyToolTipLayer();
    // The footer over the panel, its icon for the panel lit; false (and no
    // footer) when it cannot be made.
    bool CreateFooterLayer();
    void DestroyFooterLayer();
    // Destroys a layer taken out of the window, or, while an input handler
    // runs (it may be running in the layer), once the last one has returned.
    void RetireLayer(std::unique_ptr<GuiWindowLayer> layer);
    // The program information pop-up opened or closed as its flag says, else ticked.
    void FollowProgramInfoLayer(int32_t elapsedMs);
    void OpenProgramInfoLayer();
    void CloseProgramInfoLayer();
    // The footer and then the tool tip above every layer made so far.
    void RaiseFooterAndToolTip();
    // The value display rebuilt for parameter p (-1 hides it).
    void ShowValueDisplay(int32_t parameter);
    // Shown or hidden as asked, raised, moved and ticked.
    void FollowToolTip(int32_t elapsedMs);

private:
    struct OnDemandSlot {
        std::atomic<bool> wanted{false};
        std::unique_ptr<EditorLayer> layer;
    };
    static size_t Slot(OnDemandLayer which) { return static_cast<size_t>(which); }
    void DestroyOnDemandLayer(OnDemandSlot& slot);

    void RunMainMenuCommand(uint32_t id);
    void BuildControllerMenus();
    void DestroyControllerMenus();
    void RestoreDefaultBank();
    void RestoreProjectBank();
    void ShowFileDialog(int32_t kind);
    // A box owned by the window, captioned with the plug-in's name.
    int32_t PluginMessageBox(const char* text, int32_t buttons, int32_t icon);
    // The library scanned again through the plug-in, which keeps its current
    // program on the file it named (or, Naming, on file; none for "").
    void ReloadLibrary();
    void ReloadLibraryNaming(const std::string& file);

    // The host values of the marked parameters, copied under the plug-in mutex.
    // and the held counts of the keys that changed, all in one short hold.
    void ReadMarkedValues(const std::bitset<ParamChangeSet::kSize>& marked, const std::bitset<128>& keys,
                          std::vector<float>& values);
    void CarryOut(const EditorNotices& notices);

    SynthPluginBase* m_plugin;
    std::unique_ptr<EditorLayer> m_backLayer;
    std::unique_ptr<EditorMenuSet> m_menus;
    // Parameter bits taken while no back layer existed, delivered once one does.
    std::bitset<ParamChangeSet::kSize> m_pendingParams;
    std::vector<float> m_values;
    std::array<int32_t, 128> m_heldCounts{};
    bool m_setUp = false;
    std::array<OnDemandSlot, kOnDemandLayerCount> m_onDemand;
    std::unique_ptr<ProgramStripLayer> m_footerLayer;
    std::atomic<bool> m_programInfoWanted{false};
    std::unique_ptr<ProgramInfoLayer> m_programInfoLayer;
    std::atomic<bool> m_browserWanted{false};
    std::atomic<int32_t> m_browserPage{-1};
    std::unique_ptr<SoundBrowserLayer> m_browserLayer;
    std::atomic<GuiPopupMenu*> m_currentPopup{nullptr};
    int32_t m_shownParameter = -1;
    GuiPoint m_toolTipPosition;
    std::unique_ptr<ToolTipLayer> m_toolTipLayer;
    bool m_toolTipShown = false;
    bool m_toolTipMovePending = false;
    const JackPositionTable* m_jackTable = nullptr;
    GuiPoint m_panelOffset;
    uint32_t m_programClipboardFormat = 0;
    uint32_t m_lastTickTime = 0;
    int32_t m_lastElapsed = 0;
};

}  // namespace pelm::synth
