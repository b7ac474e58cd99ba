#pragma once
// The Halvo edition's editor object and the factory the module hands the
// plug-in.

#include <array>
#include <memory>
#include <string>

#include "editor/SharedSkinNames.h"
#include "editor/SynthEditorBase.h"

class GuiBitmap;

namespace pelm::synth {
class EditorPort;
}

namespace pelm::synth::halvo {

class HalvoPlugin;
class StaticCableLayer;
class ActiveCableLayer;

// The plug-in's cable list as one locked read copied it.
struct CableList {
    int32_t count = 0;
    std::array<std::array<int32_t, 2>, 17> jacks{};
};
// What one locked read found about a jack: the jack cabled to it (-1 none),
// the cable holding it (-1 none) and that cable's style.
struct JackCables {
    int32_t other = -1;
    int32_t cable = -1;
    int32_t style = 0;
};
// The jack tool tip last asked for: the two names and the box's place and width.
struct JackToolTip {
    std::string lines[2];
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    bool shown = false;
};

class HalvoEditor : public SynthEditorBase {
public:
    explicit HalvoEditor(HalvoPlugin* plugin);
    ~HalvoEditor() override;

    GuiBitmap* GetSharedSkin(int32_t index) const override;
    // The host flag for the fixed-scale host, the program clipboard format,
    // then the framework's steps.
    void Setup() override;

    // View sizes (ViewSize.cpp): six scales chosen by index and kept in the
    // user's preferences; on the fixed-scale host one scale and no choice.
    float GetTargetScale() const override;
    std::string GetViewSizeLabel(int32_t index) const override;
    void SetViewSize(int32_t index) override;
    int32_t GetViewScalingIndex() const override { return m_viewScalingIndex; }
    bool IsViewSizeSelectable() const override;

    bool OnCreate() override;
    void OnDestroy() override;

    // ---- jacks and cables ----
    // The hover test over the jack table; kNoJackAtPoint (255) over none or without a table.
    int32_t JackAtPoint(int32_t x, int32_t y) const;
    // The tool tip for a jack, placed at its square's top-left corner.
    void OnJackHover(int32_t jackA, int32_t jackB, bool show);
    // Two lines with the jacks' names ("NONE" for no panel jack) at (x, y)
    // shifted by the panel offset and 80 up, kept inside the picture.
    virtual void ShowJackToolTip(int32_t jackA, int32_t jackB, int32_t x, int32_t y, bool show);
    const JackToolTip& GetJackToolTip() const { return m_jackToolTip; }
    // A drag starts (moving -1 for a new cable) or ends; the static layer redraws without it.
    void SetDraggedCable(int32_t fixedJack, int32_t movingJack);
    void ClearDraggedCable();
    void SetDraggedJackA(int32_t jack);
    void SetDraggedJackB(int32_t jack);
    int32_t GetHeldFixedJack() const { return m_heldFixedJack; }
    int32_t GetHeldMovingJack() const { return m_heldMovingJack; }
    // The static cables are redrawn on the next tick.
    using EditorNoticeBoard::OnCablesChanged;
    void OnCablesChanged();
    void RefreshAllLayers(bool now);

    // The plug-in's cable list, read in one short hold of its mutex.
    CableList ReadCableList() const;
    JackCables ReadJackCables(int32_t jack) const;
    // Cable edits through the plug-in's locked entries.
    void ConnectCable(int32_t jackA, int32_t jackB, int32_t style);
    void DisconnectCableJack(int32_t jack);

    StaticCableLayer* GetStaticCableLayer() const { return m_staticCables.get(); }
    ActiveCableLayer* GetActiveCableLayer() const { return m_activeCables.get(); }

protected:
    std::unique_ptr<EditorLayer> CreateBackLayer() override;
    // The instrument's global settings page; the framework's other pages.
    std::unique_ptr<EditorLayer> MakeOnDemandLayer(OnDemandLayer which) override;
    void TickEditionLayers(int32_t elapsedMs) override;
    void CarryOutEditionNotices(const EditorNotices& notices) override;

private:
    void ReadViewScalingIndex();
    void CreateCableLayers();
    void DestroyCableLayers();

    int32_t m_viewScalingIndex = 2;
    bool m_fixedScaleHost = false;
    HalvoPlugin* m_halvo;
    std::unique_ptr<StaticCableLayer> m_staticCables;
    std::unique_ptr<ActiveCableLayer> m_activeCables;
    int32_t m_heldFixedJack = -1;
    int32_t m_heldMovingJack = -1;
    JackToolTip m_jackToolTip;
};

// The skin images the instances of the process share, loaded by the first
// editor and freed with the last: the "_2x" image, else the plain one
// enlarged twice. Null for an index outside the set, for an image that
// exists in neither form, and while no editor lives.
GuiBitmap* GetSharedSkin(int32_t index);
// The same by the element's name.
GuiBitmap* GetSharedSkin(const char* name);
// How many times the shared skins were loaded (once per process lifetime of
// the set, whatever the number of instances).
int32_t GetSharedSkinLoadCount();

// The factory Halvo.so hands every instance.
EditorPort* CreateHalvoEditor(HalvoPlugin* plugin);

}  // namespace pelm::synth::halvo
