/*
 * Binds the Talking Modulator panel to its table and draws a ring of its own on the Manual Voice
 * amount knob for modulation slot 0, which has no amount parameter. Changes to slot 0's parameters
 * go only to this ring. Changes to Manual Voice take the generic path first and then redraw the
 * ring.
 */
#include "fxeditor/TalkingModulatorPanel.h"

#include "engine/ParamQuantise.h"
#include "fxeditor/TempoSyncKnob.h"
#include "fxeditor/tables/TalkingModulatorTable.h"
#include "gui/GuiKnob.h"

namespace pelm::synth::fx {

namespace {

using namespace talking_modulator_panel;

// Slot 0's source and value; parameter 17, between them, falls inside the intercepted range too.
constexpr int32_t kSlot0Source = 16, kSlot0Value = 18;

const FxToolTipOffset kToolTips[] = {{32, 0, -11}, {33, 0, -4}, {34, 0, -4}, {35, 0, -9}, {36, 0, -4}, {37, 0, -9},
                                     {38, 0, -4},  {39, 0, -4}, {40, 0, -4}, {41, 0, -4}, {42, 0, -4}, {43, 0, -4}};

const FxPanelTable kTable = MakePanelTable("TalkingModulatorPanel", talking_modulator_panel::kControls, kToolTips, talking_modulator_panel::kSkinBase);

}  // namespace

TalkingModulatorPanel::TalkingModulatorPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId)
    : TableEffectPanel(unit, editor, effectId, kTable)
{
}

const FxPanelTable& TalkingModulatorPanel::Table() { return kTable; }

void TalkingModulatorPanel::OnParameterChanged(int32_t index, float value, bool redraw)
{
    // Returns without calling the base, so the generic ring handling never sees parameters 16..18
    // on this panel.
    if (index >= kSlot0Source && index <= kSlot0Value) {
        UpdateManualVoiceModRing(redraw);
        return;
    }
    TableEffectPanel::OnParameterChanged(index, value, redraw);
    if (index == kManualVoice)
        UpdateManualVoiceModRing(true);
}

void TalkingModulatorPanel::UpdateManualVoiceModRing(bool redraw)
{
    auto* knob = GetPanelControlAs<GuiAmountKnob>(panel::kAmtKnob, 0);
    if (!knob)
        return;
    // Without an amount the ring shows nothing (source Off) or the whole travel.
    const float a = Param(kSlot0Source) == 0.0f ? 0.0f : 1.0f;
    const float d = Param(kSlot0Value);
    // The range runs from -a to a and the amount mark from 0 to a*d. With a source set and value
    // 0.5, the amount end lands at NormToStep(0.5, 1001).
    const int32_t marks[4][2] = {
        {GuiAmountKnob::kRangeStart, NormToStep(0.0f - a, 1001)},
        {GuiAmountKnob::kRangeEnd, NormToStep(a, 1001)},
        {GuiAmountKnob::kAmountStart, NormToStep(0.0f, 1001)},
        {GuiAmountKnob::kAmountEnd, NormToStep(a * d, 1001)},
    };
    // Each mark is a {kind, position} pair passed through SetData.
    for (const auto& mark : marks)
        knob->SetData(mark, redraw);
}

}  // namespace pelm::synth::fx
