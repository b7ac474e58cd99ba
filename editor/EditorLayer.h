#pragma once
// The base of the editor's full-size layers: a window layer tied to the
// plug-in and the editor, with the per-tick refresh the editor drives, the
// full refresh that brings every parameter onto the controls, and the
// notifications the editor's refresh tick carries out on its layers. Each
// layer acts on the ones it shows and leaves the others alone.

#include <cstdint>

#include "gui/GuiControl.h"
#include "gui/GuiWindowLayer.h"

class GuiBitmap;

namespace pelm::synth {

class SynthPluginBase;
class SynthEditorBase;

class EditorLayer : public GuiWindowLayer, public GuiControlListener {
public:
    EditorLayer() = default;

    // The layer itself: a press drops the key focus and takes the capture,
    // the release gives it back.
    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;

    // Creates the window layer at (x, y) with the layer's own size in the
    // editor's window (none for a null editor). False, and uncreated, when
    // that fails; nothing escapes.
    virtual bool Create(int32_t x, int32_t y, SynthEditorBase* editor, SynthPluginBase* plugin);
    using GuiWindowLayer::Create;

    // Per-tick work of the layer (blinking, control refreshes).
    virtual void RefreshControls(int32_t /*elapsedMs*/) {}
    // The layer's background images and every control, in full.
    virtual void DrawAll() {}
    // Host parameter index (0..223) now has value; fromHost false during a full refresh.
    virtual void SetParameterValue(int32_t /*hostIndex*/, float /*value*/, bool /*fromHost*/) {}
    // Global parameter index (0..31) now has value.
    virtual void SetGlobalValue(int32_t /*index*/, float /*value*/, bool /*fromHost*/) {}
    virtual void NotifyProgramSelected(int32_t /*program*/, bool /*refresh*/) {}
    virtual void ShowProgramName() {}
    virtual void RefreshBrowser() {}
    // While frozen the layer's tick does nothing.
    virtual void FreezeBackLayer(bool frozen) { m_bFrozen = frozen; }
    virtual void RefreshAllLayers() { RequestRefreshAll(false); }
    virtual void ShowGlobalValue(int32_t /*index*/) {}
    virtual void ShowControllerNumber(int32_t /*param*/) {}
    // A key is held (by the host's notes or the on-screen keyboard) or released.
    virtual void ShowKeyDown(int32_t /*key*/) {}
    virtual void ShowKeyUp(int32_t /*key*/) {}
    virtual void ShowAllKeysUp() {}
    virtual void AssignLearnController(int32_t /*controller*/, int32_t /*value*/) {}
    virtual void NotifyTempo(float /*bpm*/) {}
    virtual void NotifyEditFlagCleared() {}
    virtual void OnCablesChanged() {}
    // The layer's size in skin pixels.
    virtual int32_t GetLayerWidth() const { return 2048; }
    virtual int32_t GetLayerHeight() const { return 1400; }

    // Nothing while frozen; else a pending full refresh, then RefreshControls.
    void Tick(int32_t elapsedMs);
    // now false: on the next tick; now true: at once, frozen or not.
    void RequestRefreshAll(bool now);
    // Every parameter and global value onto the controls, DrawAll, and the
    // whole layer redrawn in the window while visible.
    void RefreshAll();
    // The editor's shared skin image i; null without an editor or outside the set.
    GuiBitmap* GetSharedSkin(int32_t index) const;

    bool IsFrozen() const { return m_bFrozen; }
    bool IsRefreshPending() const { return m_bRefreshPending; }
    SynthPluginBase* GetPlugin() const { return m_pPlugin; }
    SynthEditorBase* GetEditor() const { return m_pEditor; }

protected:
    SynthPluginBase* m_pPlugin = nullptr;
    SynthEditorBase* m_pEditor = nullptr;
    bool m_bFrozen = false;
    bool m_bRefreshPending = false;
};

}  // namespace pelm::synth
