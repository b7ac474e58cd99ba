#pragma once
// The editor of one effect unit. It has no window of its own: the
// synthesizer editor embeds it, and it draws its unit's panel (and, on
// demand, the dynamic-modulation layer) into the synthesizer editor's window
// at the unit's slot. It builds the panel of the unit's effect type, runs the
// panel's tick from the synthesizer editor's refresh, hands the parameters
// the unit marks to the panel, and shows the effect-type and effect-program
// menus.
//
// Threads. The unit calls the FxEditorPort notices from any thread (the audio
// thread too, under the unit's lock): they only store atomics that the tick
// reads. The tick, OpenEmbedded, CloseEmbedded and every mouse and key handler
// run under the framework's UI lock, which keeps them apart; the tick and
// CloseEmbedded also take the effect editors' process-wide semaphore, and the
// tick looks again whether it is embedded once it has it. What the tick reads
// of the unit it reads in one hold of the unit's lock (View), never while
// drawing.
//
// Menus track with the UI lock given up, so a close on another thread can come
// while a handler waits in one. The close cancels every menu shown over the
// window, and while any input handler still runs it retires the panel, the
// modulation layer and the menus (GuiHandlerScope) rather than deleting them;
// a handler whose menu returns after a close answers "nothing chosen" and
// touches its panel no more. CancelPopup may come from the audio thread: it
// counts itself in, so that whoever frees a menu that was pending first waits
// for it to leave (a few instructions).

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/FxCommonParams.h"
#include "effects/FxEditorPort.h"
#include "gui/GuiFileDialog.h"
#include "gui/GuiVstEditor.h"

class GuiPopupMenu;
class GuiWindowLayer;

namespace pelm::synth {
class EffectDsp;
class FxUnit;
}

namespace pelm::synth::fx {

class EffectPanel;
class DModLayer;

// The editor's tick clock and its notices, under the product editor.
class EffectUnitEditorBase : public GuiVstEditor {
public:
    explicit EffectUnitEditorBase(AudioEffect* effect);

    // The tick's work, with the milliseconds since the previous tick.
    virtual void OnUpdate(int32_t /*elapsedMs*/) {}
    // The clock: milliseconds since the previous call (the first: since construction).
    int32_t AdvanceClock();

protected:
    uint32_t m_lastTick = 0;
    int32_t m_elapsed = 0;
};

// What the tick reads of the unit in one hold of its lock.
struct FxUnitView {
    static constexpr int32_t kNameBytes = 32;  // the unit's program names
    float params[kFxParamCount] = {};
    int32_t program = 0;
    char programName[kNameBytes] = {};
    uint32_t effectId = 0;
    int32_t keyboardSetting = 0;  // global setting 8
    float sampleRate = 44100.0f;
    EffectDsp* dsp = nullptr;
};

class EffectUnitEditor : public EffectUnitEditorBase, public GuiFileDialogListener, public FxEditorPort {
public:
    static constexpr int32_t kWidth = 876;
    static constexpr int32_t kHeight = 176;
    // No effect id pending: four blanks.
    static constexpr uint32_t kNoId = 0x20202020u;

    explicit EffectUnitEditor(FxUnit& unit);
    ~EffectUnitEditor() override;

    // ---- what the unit calls ----
    AEffEditor* GetVstEditor() override { return this; }
    void SetPanelEffectType(uint32_t id, bool now) override;
    void NotifySampleRateChanged(float rate) override;
    void RefreshPanel(bool now) override;
    void MarkParamDirty(int32_t index, float value) override;
    void OnGlobalSettingChanged(int32_t setting, int32_t value) override;
    void SetPanelControlsFlag() override;
    void CancelPopup() override;
    void SetDModSourceMenuText(int32_t i, const char* text) override;
    // The edit buffer's name changed: the panel shows it at the next tick.
    void OnProgramNameChanged(const char* name) override;
    void MarkTempoChanged() override;

    // ---- what the synthesizer editor calls ----
    bool OpenEmbedded(int32_t x, int32_t y, uintptr_t handle, GuiWindow* hostWindow) override;
    void CloseEmbedded() override;
    void IdleEmbedded() override { Update(); }
    void SetEmbeddedScale(float scale) override { m_menuScale.store(scale); }
    void ClearPanelControlsFlag() override;

    // The tick.
    void Update() override;

    // ---- what panels and the modulation layer call ----
    void GetPanelOrigin(int32_t* x, int32_t* y) const;
    // The effect-type menu at a panel point; a choice switches the effect on at
    // once and changes the type at the next tick. False when the editor closed
    // while the menu was open: the panel that asked is no longer shown and its
    // handler must return without touching it.
    bool ShowEffectTypeMenu(int32_t x, int32_t y);
    // The six categories of stored programs at a panel point; a choice loads
    // it. False as for ShowEffectTypeMenu.
    bool ShowEffectProgramMenu(int32_t x, int32_t y);
    void SetDModTarget(int32_t source, int32_t amount, int32_t value);
    // The modulation layer at a panel point: side 0 left of it, 1 right of it.
    void PlaceDModLayer(int32_t x, int32_t y, int32_t side);
    // A menu that a panel tracks, so that CancelPopup can end it. The menu must
    // stay alive until ClearPendingPopup.
    void SetPendingPopup(GuiPopupMenu* menu);
    void ClearPendingPopup();
    // Tracks a panel's menu at a panel point (times the menu scale) as the
    // pending popup; no new panel is built until it returns. Answers the
    // chosen item's id - 1, -1 for none (also when the editor closed
    // meanwhile).
    int32_t TrackMenuIndex(GuiPopupMenu& menu, int32_t x, int32_t y);
    // The modulation source menu at a window point with the current source
    // checked; answers the chosen source, -1 for none.
    int32_t TrackDModSourceMenu(int32_t current, int32_t windowX, int32_t windowY);
    // Whether the layer is this editor's panel or modulation layer while it
    // is embedded: a handler that tracked a menu touches its layer again only then.
    bool IsLiveLayer(const GuiWindowLayer* layer) const;
    GuiPopupMenu* GetDModSourceMenu() const { return m_dmodSourceMenu.get(); }
    GuiPopupMenu* GetEffectTypeMenu() const { return m_effectTypeMenu.get(); }
    float GetMenuScale() const { return m_menuScale.load(); }
    bool IsDModWanted() const { return m_dmodWanted.load(); }
    void SetDModWanted(bool wanted) { m_dmodWanted.store(wanted); }

    // The unit's values: during a tick those the tick read; otherwise read now
    // under the unit's lock.
    const FxUnitView& View();
    float Param(int32_t index);

    FxUnit& GetUnit() const { return m_unit; }
    GuiWindow* GetHostWindow() const { return m_hostWindow; }
    bool IsEmbedded() const { return m_hostHandle.load(std::memory_order_acquire) != 0; }
    EffectPanel* GetPanel() const { return m_panel.get(); }
    DModLayer* GetDModLayer() const { return m_dmodLayer.get(); }
    uint32_t GetPendingPanelType() const { return m_pendingPanelType.load(); }
    uint32_t GetPendingEffectType() const { return m_pendingEffectType.load(); }
    GuiPoint GetDModPosition() const { return m_dmodPosition; }
    void GetDModTarget(int32_t* source, int32_t* amount, int32_t* value) const;

    // Process-wide: live effect editors.
    static int32_t GetEditorCount();

protected:
    // The window's creation and destruction hooks while embedded.
    virtual bool BuildMenus();
    virtual void DestroyWindowParts();
    // Builds the panel of the pending type in the old one's place.
    void CreateControlLayer();
    // The modulation layer (null: none can be made, the request is dropped).
    virtual std::unique_ptr<DModLayer> MakeDModLayer();

private:
    FxUnitView ReadUnit();
    void OpenDModLayer();
    void CloseDModLayer();
    // Tracks a menu at a window point (times the menu scale) in the host window
    // as the pending popup; answers the chosen id (0: none). live (when given)
    // tells whether the embedding that showed the menu is still the current
    // one; when it is not, the answer is 0.
    uint32_t TrackAt(GuiPopupMenu& menu, int32_t windowX, int32_t windowY, bool* live = nullptr);
    // Waits until no CancelPopup is between taking a pending menu and marking it.
    void WaitForCancellers() const;
    void ChooseEffectType(int32_t index);
    void ApplyPendingEffectType(uint32_t id);
    void UpdateDModSourceMenuTexts();

    FxUnit& m_unit;
    GuiWindow* m_hostWindow = nullptr;
    // Set and cleared under the UI lock; the tick looks at it before taking that lock.
    std::atomic<uintptr_t> m_hostHandle{0};
    GuiPoint m_panelOrigin{};
    std::unique_ptr<EffectPanel> m_panel;
    std::unique_ptr<DModLayer> m_dmodLayer;
    std::atomic<bool> m_dmodWanted{false};
    GuiPoint m_dmodPosition{};
    int32_t m_dmodTarget[3] = {4, -1, 6};
    std::atomic<uint32_t> m_pendingEffectType{kNoId};
    std::atomic<uint32_t> m_pendingPanelType{kNoId};
    std::atomic<uint8_t> m_dirty[kFxParamCount];
    std::atomic<bool> m_tempoChanged{false};
    std::atomic<bool> m_refreshWanted{false};
    std::atomic<bool> m_sampleRateChanged{false};
    std::atomic<bool> m_controlsFlagWanted{false};
    std::atomic<bool> m_programNameChanged{false};
    std::atomic<uint32_t> m_settingsChanged{0};  // bits 0..3: the DMod controller sources
    std::atomic<bool> m_anySettingChanged{false};  // the modulation layer refreshes
    std::atomic<GuiPopupMenu*> m_pendingPopup{nullptr};
    // CancelPopup calls between taking the pending menu and marking it.
    std::atomic<int32_t> m_cancellers{0};
    // Counts the closes: a handler whose menu returns to another count is stale.
    std::atomic<uint32_t> m_closeCount{0};
    // Menus track with the UI lock given up: a panel must not go while one is open.
    int32_t m_tracking = 0;
    std::unique_ptr<GuiPopupMenu> m_effectTypeMenu;
    std::unique_ptr<GuiPopupMenu> m_dmodSourceMenu;
    std::unique_ptr<GuiPopupMenu> m_programMenu;
    std::vector<std::unique_ptr<GuiPopupMenu>> m_programSubMenus;
    std::atomic<float> m_menuScale{1.0f};
    uint32_t m_clipboardFormat = 0;
    FxUnitView m_view;
    bool m_inTick = false;
};

// The unit editor factory the plug-in module hands to its effect units.
FxEditorPort* MakeFxEditor(FxUnit& unit);
// The effect editor of a unit, null when it has another (or none).
EffectUnitEditor* GetFxEditorOf(FxUnit* unit);

}  // namespace pelm::synth::fx
