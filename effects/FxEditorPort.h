#pragma once
// What the effect unit calls on its editor. The effect editor implements it;
// a unit without one (tests, a unit on its own) gets the null editor, whose
// calls do nothing. Calls may come from the audio thread: implementations only
// record what changed and act on it in their own refresh.

#include <cstdint>

class AEffEditor;
class GuiWindow;

namespace pelm::synth {

class FxEditorPort {
public:
    virtual ~FxEditorPort() = default;

    // The VST editor object when there is a window to show; null for the null editor.
    virtual AEffEditor* GetVstEditor() { return nullptr; }

    // Records the effect type whose panel to show and cancels an open popup.
    virtual void SetPanelEffectType(uint32_t /*id*/, bool /*rebuildNow*/) {}
    virtual void NotifySampleRateChanged(float /*rate*/) {}
    // Updates all panel controls from the unit's parameters, when open with a panel.
    virtual void RefreshPanel(bool /*flag*/) {}
    virtual void MarkParamDirty(int32_t /*index*/, float /*value*/) {}
    virtual void OnGlobalSettingChanged(int32_t /*index*/, int32_t /*value*/) {}
    virtual void SetPanelControlsFlag() {}
    virtual void CancelPopup() {}
    virtual void SetDModSourceMenuText(int32_t /*i*/, const char* /*text*/) {}
    // Program notifications: name changed, program changed, modified changed, end of a chunk load.
    virtual void OnProgramNameChanged(const char* /*name*/) {}
    virtual void OnProgramChanged(int32_t /*program*/) {}
    virtual void OnModifiedChanged(bool /*modified*/) {}
    virtual void OnChunkApplied() {}
    // The tempo passed to the DSP changed (tempo-synchronised panels redraw).
    virtual void MarkTempoChanged() {}
    // Bracket of each block the unit processes through its own entry points: the editor's
    // refresh skips a tick that would start inside one. Never blocks the audio thread.
    virtual void BeginAudioBlock() {}
    virtual void EndAudioBlock() {}

    // ---- embedded in the synthesizer editor's window ----
    // The synthesizer editor opened its window: the unit's panel is drawn into
    // hostWindow with its top-left at (x, y) (unscaled skin pixels). A false
    // answer fails the synthesizer editor's open.
    virtual bool OpenEmbedded(int32_t /*x*/, int32_t /*y*/, uintptr_t /*handle*/, GuiWindow* /*hostWindow*/)
    {
        return true;
    }
    // Before the synthesizer editor's window goes: the panel and its layers leave it.
    virtual void CloseEmbedded() {}
    // One refresh tick of the synthesizer editor.
    virtual void IdleEmbedded() {}
    // The drawing scale of the synthesizer editor's window (popup menus are placed with it).
    virtual void SetEmbeddedScale(float /*scale*/) {}
    // The keyboard flag off on every control of the panel and its modulation layer.
    virtual void ClearPanelControlsFlag() {}
};

// The editor of a unit that has none to show.
class NullFxEditor final : public FxEditorPort {};

}  // namespace pelm::synth
