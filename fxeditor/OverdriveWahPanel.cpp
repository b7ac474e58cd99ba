/*
 * The Overdrive/Wah panel is an EQ graph panel with three bands. Amount knob 1 shows and writes
 * Wah Sweep through its own mapping, and its ring comes from the wah source and value parameters.
 * The Drive Mode switch responds to clicks only. A graph edit refreshes the whole panel only when
 * the edited band differs from the previous one.
 */
#include "fxeditor/OverdriveWahPanel.h"

#include "effects/FxUnit.h"
#include "engine/ParamQuantise.h"
#include "fxeditor/FxGraphBinding.h"
#include "fxeditor/FxControls.h"
#include "fxeditor/tables/OverdriveWahTable.h"
#include "gui/GuiEqGraph.h"

namespace pelm::synth::fx {

namespace {

using namespace overdrive_wah_panel;

enum Param : int32_t {
    kLowCutoff = 39,
    kLowGain = 40,
    kMid1Cutoff = 41,
    kMid1Q = 42,
    kMid1Gain = 43,
    kMid2Cutoff = 44,
    kMid2Q = 45,
    kMid2Gain = 46,
};

// The low band has no Q parameter, marked by -1.
constexpr EqGraphEffectPanel::BandParams kBands[OverdriveWahPanel::kBandCount] = {
    {kLowCutoff, -1, kLowGain},
    {kMid1Cutoff, kMid1Q, kMid1Gain},
    {kMid2Cutoff, kMid2Q, kMid2Gain},
};

const FxToolTipOffset kToolTips[] = {
    {32, 0, -9}, {33, 0, -4}, {34, 0, -4}, {35, 0, -9}, {36, 0, -4}, {37, 0, -4},
    {38, 0, -4}, {39, 0, -4}, {40, 0, -4}, {41, 0, -4}, {42, 0, -4}, {43, 0, -4},
    {44, 0, -4}, {45, 0, -4}, {46, 0, -4}, {47, 0, -4}, {48, 0, -9},
};

const FxPanelTable kTable = MakePanelTable("OverdriveWahPanel", overdrive_wah_panel::kControls, kToolTips, overdrive_wah_panel::kSkinBase);

constexpr EqGraphEffectPanel::GraphLook kGraphLook{kGraph, 0xFF000000u, 0xFFC82C1Fu, 0xFF486ABEu, 0xFFC82C1Fu};

}  // namespace

OverdriveWahPanel::OverdriveWahPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId)
    : EqGraphEffectPanel(unit, editor, effectId, kTable, kBandCount, kGraphLook)
{
}

const FxPanelTable& OverdriveWahPanel::Table() { return kTable; }

EqGraphEffectPanel::BandParams OverdriveWahPanel::GetBandParams(int32_t band) const { return kBands[band]; }

bool OverdriveWahPanel::CreateControls()
{
    if (!EqGraphEffectPanel::CreateControls())
        return false;
    // Drive Mode changes by clicks only.
    if (auto* drive = GetPanelControlAs<FxSlideSwitch>(panel::kSlideSwitch, 0))
        drive->SetDragFlag(false);
    // m_lastBand is reset at each creation, so the first edit of band 0 triggers no refresh.
    m_lastBand = 0;
    return true;
}

void OverdriveWahPanel::UpdateWahRing(bool redraw)
{
    auto* knob = GetPanelControlAs<FxAmountKnob>(panel::kAmtKnob, 1);
    if (!knob)
        return;
    // The range is the sweep's distance from its middle, doubled: a sweep of 0.25 gives 0.5 and a
    // sweep of 0.75 gives -0.5.
    float range = 2.0f * (0.5f - Param(kWahSweep));
    float position = 2.0f * Param(kWahValue) - 1.0f;
    // Two separate rules: a source of exactly 0.0 zeroes the position, and a source that quantises
    // to step 0 of 13 zeroes the range, and with it the amount end.
    if (Param(kWahSource) == 0.0f)
        position = 0.0f;
    if (NormToStep(Param(kWahSource), 13) == 0)
        range = 0.0f;
    // Both starts are 0, the range end follows the range and the amount end follows position times
    // range, each quantised over 1001 steps.
    const int32_t marks[4][2] = {
        {GuiAmountKnob::kRangeStart, 0},
        {GuiAmountKnob::kRangeEnd, NormToStep(range, 1001)},
        {GuiAmountKnob::kAmountStart, 0},
        {GuiAmountKnob::kAmountEnd, NormToStep(position * range, 1001)},
    };
    for (const auto& mark : marks)
        knob->SetData(mark, redraw);
}

void OverdriveWahPanel::OnParameterChanged(int32_t index, float value, bool redraw)
{
    switch (index) {
    case kWahSource:
    case kWahValue: UpdateWahRing(redraw); return;
    // A change of parameter 33 updates nothing on this panel.
    case 33: return;
    case kWahSweep:
        // The sweep knob takes its position from WahSweepPosition instead of the table mapping,
        // and the ring is always redrawn.
        if (GuiControl* knob = GetPanelControl(panel::kAmtKnob, 1))
            knob->SetValue(WahSweepPosition(value), true);
        UpdateWahRing(true);
        return;
    default: break;
    }
    // FollowBandParam handles the band parameters; anything it does not take goes to the EQ base.
    if (!FollowBandParam(index, value))
        EqGraphEffectPanel::OnParameterChanged(index, value, redraw);
}

void OverdriveWahPanel::OnControlValueChanged(GuiControl* control, int32_t value)
{
    const int32_t kind = control->GetTag(), index = control->GetIndex();
    // Knob 1 writes Wah Sweep through WahSweepParam. A value from the graph only shows the tool
    // tip, and every other control goes to the base.
    if (kind == panel::kAmtKnob && index == 1) {
        m_unit.setParameterAutomated(kWahSweep, WahSweepParam(value));
        SetHoverParam(kWahSweep);
    } else if (kind != kGraphKind) {
        EqGraphEffectPanel::OnControlValueChanged(control, value);
        return;
    }
    ShowParamToolTip(kind, index);
}

void OverdriveWahPanel::OnBandEdited(int32_t band, bool /*q*/)
{
    // Repeated edits of the same band skip the full refresh.
    if (band == m_lastBand)
        return;
    m_lastBand = band;
    UpdateAllControls(false);
}

}  // namespace pelm::synth::fx
