#pragma once
// The Multitap Chorus/Delay panel: one set of four tap knobs (Depth, Delay
// Time, Pan, Level) bound to the selected tap, the LFO Freq knob, the Tap1
// Feedback amount knob with the ring of modulation slot 0, four tap LEDs
// that select a tap, and the multi-tap graph on which every tap is a handle:
// its angle is the tap's Pan, its distance from the centre its Delay Time.
// Dragging a handle writes both and selects the tap.

#include "fxeditor/GraphEffectPanel.h"

namespace pelm::synth::fx {

class FxTapEditor;

class MultitapDelayPanel : public GraphEffectPanel {
public:
    static constexpr int32_t kTapCount = 4;
    static constexpr int32_t kGraphKind = GuiTag('m', 't', 'a', 'p');

    MultitapDelayPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId);

    int32_t GetParamIndex(int32_t kind, int32_t index) override;
    void GetControlPosition(int32_t kind, int32_t index, GuiPoint* point) override;
    void SyncAllControls() override;
    void OnParameterChanged(int32_t index, float value, bool redraw) override;

    void OnControlValueChanged(GuiControl* control, int32_t value) override;
    void OnControlDataChanged(GuiControl* control, const void* data) override;
    bool OnControlMouseDown(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnControlMouseMove(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;

    // Makes a tap the one the tap knobs edit: its LED lit, its handle picked.
    // The same tap again changes nothing unless forced.
    void SelectTap(int32_t tap, bool force);
    int32_t GetSelectedTap() const { return m_selectedTap; }
    FxTapEditor* GetTapGraph() const;

    static const FxPanelTable& Table();

protected:
    std::unique_ptr<GuiControl> MakeGraph(int32_t layout) override;

private:
    int32_t m_selectedTap = 0;
};

}  // namespace pelm::synth::fx
