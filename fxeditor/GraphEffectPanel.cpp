/*
 * GraphEffectPanel adds one graph to a table panel. After the base has created the table's
 * controls, the subclass's MakeGraph builds the graph for the current layout, which is added
 * hidden with the panel as its listener. OnDestroy removes the graph before the base tears down
 * the rest. Mouse-ups and BeginGraphEdit send vendor command 2. Value and name texts come from the
 * editor view's DSP and stay empty when there is none.
 */
#include "fxeditor/GraphEffectPanel.h"

#include <cstdio>

#include "effects/EffectDsp.h"
#include "fxeditor/EffectUnitEditor.h"
#include "gui/GuiMouse.h"
#include "gui/GuiSystem.h"

namespace pelm::synth::fx {

GraphEffectPanel::GraphEffectPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId,
                                           const FxPanelTable& table)
    : TableEffectPanel(unit, editor, effectId, table)
{
}

GraphEffectPanel::~GraphEffectPanel()
{
    // The graph goes with the panel's own destruction, before the table's.
    if (IsCreated())
        Destroy();
}

bool GraphEffectPanel::CreateControls()
{
    if (!TableEffectPanel::CreateControls())
        return false;
    // MakeGraph reports a failure by throwing its text; it is traced under the table's trace name
    // and creation fails.
    try {
        m_graph = MakeGraph(GetLayoutIndex());
        AddControl(m_graph.get(), false);
        m_graph->Show(false);
        m_graph->SetListener(this);
    } catch (const char* text) {
        GuiTrace("%s::CreateControls() - %s", GetTable().traceName, text);
        return false;
    }
    return true;
}

bool GraphEffectPanel::OnDestroy()
{
    // The null check lets OnDestroy run after a creation that failed before the graph existed, or
    // a second time.
    if (m_graph) {
        RemoveControl(m_graph.get());
        m_graph->Destroy();
        m_graph.reset();
    }
    return TableEffectPanel::OnDestroy();
}

bool GraphEffectPanel::OnControlMouseUp(GuiControl*, int32_t, int32_t, GuiModifiers)
{
    // Returning false leaves the release to the control itself.
    VendorCommand(2, 0, nullptr, 0.0f);
    return false;
}

void GraphEffectPanel::BeginGraphEdit() { VendorCommand(2, 1, nullptr, 0.0f); }

void GraphEffectPanel::GetValueTexts(int32_t param, char (&display)[32], char (&label)[32])
{
    // Both are cleared first, so without a DSP the caller gets two empty strings.
    display[0] = label[0] = '\0';
    if (EffectDsp* dsp = GetEditor().View().dsp) {
        dsp->GetParameterDisplay(param, display, Param(param));
        dsp->GetParameterLabel(param, label);
    }
}

void GraphEffectPanel::GetValueText(int32_t param, char (&text)[64])
{
    char display[32], label[32];
    GetValueTexts(param, display, label);
    // Each part holds at most 31 characters, so 62 plus the terminator always fit in 64.
    std::snprintf(text, sizeof text, "%s%s", display, label);
}

void GraphEffectPanel::GetParamName(int32_t param, char (&name)[32])
{
    name[0] = '\0';
    if (EffectDsp* dsp = GetEditor().View().dsp)
        dsp->GetParameterName(param, name);
}

void GraphEffectPanel::SetMouseCursor(int32_t index)
{
    if (GuiMouse* mouse = GuiGetMouse())
        mouse->SetCursor(index);
}

}  // namespace pelm::synth::fx
