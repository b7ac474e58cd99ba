#pragma once
// A table panel with one graph beside its table's controls (the EQ graph of
// the overdrive and four-band EQ panels, the multi-tap graph): the graph is
// made after the table's controls and goes first; the graph-edit flag that a
// graph report raises is cleared by the next mouse-up on any control; the
// hover texts read the unit's display texts of the values the tick read.

#include <memory>

#include "fxeditor/TableEffectPanel.h"

namespace pelm::synth::fx {

class GraphEffectPanel : public TableEffectPanel {
public:
    GraphEffectPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId, const FxPanelTable& table);
    ~GraphEffectPanel() override;

    bool CreateControls() override;
    bool OnDestroy() override;
    // Any control's mouse-up ends a graph edit: FxHostVendorCommand 2 with 0.
    bool OnControlMouseUp(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;

    GuiControl* GetGraph() const { return m_graph.get(); }

protected:
    // Makes and creates the graph over the layout's background; throws its failure text.
    virtual std::unique_ptr<GuiControl> MakeGraph(int32_t layout) = 0;
    // FxHostVendorCommand 2 with 1: the synthesizer hides its value display
    // while this unit's parameters change from the graph.
    void BeginGraphEdit();
    // The unit's display text of a parameter's current value followed by its label.
    void GetValueText(int32_t param, char (&text)[64]);
    // The display text and the label apart.
    void GetValueTexts(int32_t param, char (&display)[32], char (&label)[32]);
    void GetParamName(int32_t param, char (&name)[32]);
    static void SetMouseCursor(int32_t index);

private:
    std::unique_ptr<GuiControl> m_graph;
};

}  // namespace pelm::synth::fx
