/*
 * Runs the four-band EQ panel on one set of Freq, Q and Gain knobs, which are re-bound to
 * whichever band is selected. GetParamIndex adds three parameters per band to the knobs' table
 * bindings and picks band 1's or band 4's type for the switch. Control writes, parameter echoes
 * and graph edits all go through that mapping, so the selected band decides what the knobs show
 * and write. Band parameters 35 to 46 are three per band (Freq, Q, Gain). Changes to them move the
 * graph handles for every band but the knobs only for the selected one.
 */
#include "fxeditor/FourBandEqPanel.h"

#include "effects/FxUnit.h"
#include "engine/ParamQuantise.h"
#include "fxeditor/FxGraphBinding.h"
#include "fxeditor/FxControls.h"
#include "fxeditor/tables/FourBandEqTable.h"
#include "gui/GuiEqGraph.h"

namespace pelm::synth::fx {

namespace {

using namespace four_band_eq_panel;

// Parameters 35 to 46 are the twelve band parameters, three for each of the four bands.
constexpr int32_t kFirstBandParam = 35, kLastBandParam = 46;
// Band knobs 1..3 (Freq, Q, Gain) are bound to band 1 in the table.
constexpr int32_t kFirstBandKnob = 1, kLastBandKnob = 3;
constexpr int32_t kCursorHand = 10;

const FxToolTipOffset kToolTips[] = {
    {32, 0, -4}, {33, 0, -9}, {34, 0, -9}, {35, 0, -4}, {36, 0, -4}, {37, 0, -4}, {38, 0, -4}, {39, 0, -4},
    {40, 0, -4}, {41, 0, -4}, {42, 0, -4}, {43, 0, -4}, {44, 0, -4}, {45, 0, -4}, {46, 0, -4},
};

const FxPanelTable kTable = MakePanelTable("FourBandEqPanel", four_band_eq_panel::kControls, kToolTips, four_band_eq_panel::kSkinBase);

// The first two colours are the fill and pen of the highlighted handle, and the last two those of
// the other handles.
constexpr EqGraphEffectPanel::GraphLook kGraphLook{kGraph, 0xFFC82C1Fu, 0xFFC82C1Fu, 0xFF000000u, 0xFF000000u};

}  // namespace

FourBandEqPanel::FourBandEqPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId)
    : EqGraphEffectPanel(unit, editor, effectId, kTable, kBandCount, kGraphLook)
{
}

const FxPanelTable& FourBandEqPanel::Table() { return kTable; }

const LogKnobRange& FourBandEqPanel::FreqRange() { return kFreqRange; }

EqGraphEffectPanel::BandParams FourBandEqPanel::GetBandParams(int32_t band) const
{
    return BandParams{FreqParam(band), QParam(band), GainParam(band)};
}

bool FourBandEqPanel::CreateControls()
{
    if (!EqGraphEffectPanel::CreateControls())
        return false;
    // The type changes by clicks only.
    if (auto* type = GetPanelControlAs<FxSlideSwitch>(panel::kSlideSwitch, 0))
        type->SetDragFlag(false);
    // Each time the controls are created, the selection goes back to band 0 and its handle is
    // highlighted without a redraw.
    m_selectedBand = 0;
    SetGraphBand(5, 0, 0.0f, false);
    return true;
}

int32_t FourBandEqPanel::GetParamIndex(int32_t kind, int32_t index)
{
    if (kind == panel::kSlideSwitch && index == 0)
        return m_selectedBand == 3 ? kBand4Type : kBand1Type;
    const int32_t param = EqGraphEffectPanel::GetParamIndex(kind, index);
    if (kind == panel::kKnob && index >= kFirstBandKnob && index <= kLastBandKnob)
        return param + 3 * m_selectedBand;
    return param;
}

void FourBandEqPanel::SelectBand(int32_t band)
{
    // Out-of-range and repeated bands are ignored.
    if (band < 0 || band >= kBandCount || band == m_selectedBand)
        return;
    m_selectedBand = band;
    SetGraphBand(5, band, 0.0f, false);
    // Without a redraw here, the knobs and switch show the new band at the next refresh.
    UpdateAllControls(false);
}

void FourBandEqPanel::OnParameterChanged(int32_t index, float value, bool redraw)
{
    if (index == kBand1Type || index == kBand4Type) {
        // The switch follows a type change only when it currently shows that band, but the curve
        // is redrawn for either type.
        if (m_selectedBand == (index == kBand1Type ? 0 : 3))
            if (GuiControl* type = GetPanelControl(panel::kSlideSwitch, 0))
                type->SetValue(ControlValueOf(*FindPanelRow(panel::kSlideSwitch, 0), value), true);
        RefreshGraphCurve();
        return;
    }
    if (index < kFirstBandParam || index > kLastBandParam) {
        // Parameters above the band range and below kFxParamCount are dropped. Those below 35, or
        // at kFxParamCount and above, go to the base handler.
        if (index < kFxParamCount && index > kLastBandParam)
            return;
        EqGraphEffectPanel::OnParameterChanged(index, value, redraw);
        return;
    }
    // For example, index 41 gives band (41-35)/3 = 2 and role 0, so knob 1 (Freq) is updated if
    // band 2 is selected.
    const int32_t band = (index - kFirstBandParam) / 3, role = (index - kFirstBandParam) % 3;
    if (band == m_selectedBand) {
        const int32_t knobIndex = kFirstBandKnob + role;
        const FxPanelControl* row = FindPanelRow(panel::kKnob, knobIndex);
        GuiControl* knob = GetPanelControl(panel::kKnob, knobIndex);
        if (row && knob)
            knob->SetValue(ControlValueOf(*row, value), true);
    }
    // The handle and the curve follow the change whether or not its band is selected.
    FollowBandParam(index, value);
}

void FourBandEqPanel::OnControlValueChanged(GuiControl* control, int32_t value)
{
    const int32_t kind = control->GetTag(), index = control->GetIndex();
    if (kind == panel::kLed && index >= 0 && index < kBandCount) {
        // Only the press bit selects, so a release does not select again.
        if ((static_cast<uint32_t>(value) & kGuiValuePressed) != 0)
            SelectBand(index);
    } else if ((kind == panel::kSlideSwitch && index == 0) ||
               (kind == panel::kKnob && index >= kFirstBandKnob && index <= kLastBandKnob)) {
        if (const FxPanelControl* row = FindPanelRow(kind, index)) {
            // The row is copied before rebinding, so the shared table keeps its band 1 bindings.
            FxPanelControl bound = *row;
            bound.row.param = GetParamIndex(kind, index);
            // The hover parameter moves to the written parameter only when the write succeeded.
            if (WriteControlValue(bound, value))
                SetHoverParam(bound.row.param);
        }
    } else if (kind != kGraphKind) {
        EqGraphEffectPanel::OnControlValueChanged(control, value);
        return;
    }
    ShowParamToolTip(kind, index);
}

bool FourBandEqPanel::OnControlMouseMove(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags)
{
    // Any LED shows the hand cursor and gets no further hover handling.
    if (control->GetTag() == panel::kLed) {
        SetMouseCursor(kCursorHand);
        return false;
    }
    return EqGraphEffectPanel::OnControlMouseMove(control, x, y, flags);
}

void FourBandEqPanel::OnBandEdited(int32_t band, bool q)
{
    // Selecting first makes the texts and knobs refer to the band that was just dragged.
    SelectBand(band);
    if (q)
        ShowQText(QParam(band));
    else
        ShowBandText(band, false);
}

void FourBandEqPanel::SyncTypeSwitch()
{
    GuiControl* type = GetPanelControl(panel::kSlideSwitch, 0);
    if (!type)
        return;
    // Bands 0 and 3 get an enabled switch showing their own type. The others disable it and park
    // it at 1, but only the first time, while it is still enabled.
    if (m_selectedBand == 0 || m_selectedBand == 3) {
        if (!type->IsEnabled())
            type->Enable(false);
        const float value = Param(GetParamIndex(panel::kSlideSwitch, 0));
        type->SetValue(ControlValueOf(*FindPanelRow(panel::kSlideSwitch, 0), value), true);
    } else if (type->IsEnabled()) {
        type->Disable(false);
        type->SetValue(1, true);
    }
}

void FourBandEqPanel::SyncAllControls()
{
    EqGraphEffectPanel::SyncAllControls();
    SyncTypeSwitch();
    // Only the selected band's LED is lit, and every control is repainted after all values are
    // set.
    for (int32_t i = 0; i < kBandCount; ++i)
        if (GuiControl* led = GetPanelControl(panel::kLed, i))
            led->SetValue(i == m_selectedBand ? 1 : 0, true);
    for (GuiControl* control : GetControls())
        control->Update(true, false);
}

}  // namespace pelm::synth::fx
