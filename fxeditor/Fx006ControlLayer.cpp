/*
 * Drives a panel with a three-band EQ graph and an amount knob whose ring draws a wah sweep.
 * Parameter changes from the unit come into OnParameterChanged. Band parameters move the graph
 * handles and the curve, the wah parameters redraw the ring, and every other parameter goes to the
 * base layer. Graph drags come back through OnBandDragged and OnBandQDragged, which write the band
 * parameters to the unit. When the drag is on a band other than m_lastBand, they also refresh all
 * controls.
 */
#include "fxeditor/Fx006ControlLayer.h"

#include "effects/CZ4410FxVst.h"
#include "engine/ParamQuantise.h"
#include "fxeditor/FxGraphBinding.h"
#include "fxeditor/Z4410FxControls.h"
#include "fxeditor/tables/Fx006Table.h"
#include "gui/QelCtrlEqGraph.h"

namespace pelm::z4410::fx {

namespace {

using namespace fx006;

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

// One row per band, in the order low, mid 1, mid 2, holding its frequency, Q and gain parameters.
// The low band has no Q and marks it with -1, so OnBandQDragged skips that write.
constexpr CFxEqGraphControlLayer::BandParams kBands[CFx006ControlLayer::kBandCount] = {
    {kLowCutoff, -1, kLowGain},
    {kMid1Cutoff, kMid1Q, kMid1Gain},
    {kMid2Cutoff, kMid2Q, kMid2Gain},
};

const FxToolTipOffset kToolTips[] = {
    {32, 0, -9}, {33, 0, -4}, {34, 0, -4}, {35, 0, -9}, {36, 0, -4}, {37, 0, -4},
    {38, 0, -4}, {39, 0, -4}, {40, 0, -4}, {41, 0, -4}, {42, 0, -4}, {43, 0, -4},
    {44, 0, -4}, {45, 0, -4}, {46, 0, -4}, {47, 0, -4}, {48, 0, -9},
};

const FxPanelTable kTable = MakePanelTable("CFx006ControlLayer", fx006::kControls, kToolTips, fx006::kSkinBase);

}  // namespace

CFx006ControlLayer::CFx006ControlLayer(CZ4410FxVst& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxEqGraphControlLayer(unit, editor, effectId, kTable, kBandCount)
{
}

const FxPanelTable& CFx006ControlLayer::Table() { return kTable; }

CFxEqGraphControlLayer::BandParams CFx006ControlLayer::GetBandParams(int32_t band) const { return kBands[band]; }

QelEqGraphParam CFx006ControlLayer::GetGraphRecord(int32_t layout)
{
    QelEqGraphParam p = EqGraphRecordBase();
    p.x = kGraph.x, p.y = kGraph.y, p.width = kGraph.width, p.height = kGraph.height;
    p.background = GetSkinBitmap(layout), p.backgroundX = kGraph.x, p.backgroundY = kGraph.y;
    p.bandCount = kBandCount;
    p.highlightFill = 0xFF000000u, p.highlightPen = 0xFFC82C1Fu;
    p.normalFill = 0xFF486ABEu, p.normalPen = 0xFFC82C1Fu;
    return p;
}

bool CFx006ControlLayer::CreateControls()
{
    if (!CFxEqGraphControlLayer::CreateControls())
        return false;
    // Drive Mode changes by clicks only.
    if (auto* drive = GetPanelControlAs<CZ4410FxCtrlSlideSwitch>(panel::kSlideSwitch, 0))
        drive->SetDragFlag(false);
    // m_lastBand restarts at band 0 on each creation, so the first drag of band 0 triggers no
    // refresh.
    m_lastBand = 0;
    return true;
}

void CFx006ControlLayer::UpdateWahRing(bool redraw)
{
    auto* knob = GetPanelControlAs<CZ4410FxCtrlAmtKnob>(panel::kAmtKnob, 1);
    if (!knob)
        return;
    // Example: a sweep of 0.25 gives a range of 0.5, and a wah value of 0.75 gives a position of
    // 0.5, so the amount end is NormToStep(0.25, 1001). A zero source clears the position, and a
    // source at step 0 of 13 clears the range.
    float range = 2.0f * (0.5f - Param(kWahSweep));
    float position = 2.0f * Param(kWahValue) - 1.0f;
    if (Param(kWahSource) == 0.0f)
        position = 0.0f;
    if (NormToStep(Param(kWahSource), 13) == 0)
        range = 0.0f;
    const int32_t marks[4][2] = {
        {CQelCtrlAmtKnob::kRangeStart, 0},
        {CQelCtrlAmtKnob::kRangeEnd, NormToStep(range, 1001)},
        {CQelCtrlAmtKnob::kAmountStart, 0},
        {CQelCtrlAmtKnob::kAmountEnd, NormToStep(position * range, 1001)},
    };
    for (const auto& mark : marks)
        knob->SetData(mark, redraw);
}

void CFx006ControlLayer::OnParameterChanged(int32_t index, float value, bool redraw)
{
    switch (index) {
    case kWahSource:
    case kWahValue: UpdateWahRing(redraw); return;
    case 33: return;
    case kWahSweep:
        // The knob shows the sweep, so it is moved to the new value first; the ring is then
        // redrawn with redraw forced on.
        if (CQelControl* knob = GetPanelControl(panel::kAmtKnob, 1))
            knob->SetValue(WahSweepPosition(value), true);
        UpdateWahRing(true);
        return;
    default: break;
    }
    // The handles follow the band parameters (the Q as it is stored), the curve the running filter.
    for (int32_t b = 0; b < kBandCount; ++b) {
        // Frequency and gain values are converted to Hz and dB for the graph. The first binding
        // that matches updates its handle and the curve and bypasses the base layer.
        const struct {
            int32_t param, kind;
            float value;
        } bindings[3] = {
            {kBands[b].frequency, 0, EqBandHz(value)}, {kBands[b].q, 1, value}, {kBands[b].gain, 2, EqBandDb(value)}};
        for (const auto& binding : bindings) {
            if (binding.param == index) {
                SetGraphBand(binding.kind, b, binding.value, true);
                RefreshGraphCurve();
                return;
            }
        }
    }
    CFxEqGraphControlLayer::OnParameterChanged(index, value, redraw);
}

void CFx006ControlLayer::OnControlValueChanged(CQelControl* control, int32_t value)
{
    const int32_t kind = control->GetTag(), index = control->GetIndex();
    if (kind == panel::kAmtKnob && index == 1) {
        // Turning the wah knob writes the sweep through WahSweepParam and makes it the hovered
        // parameter for the tooltip.
        m_unit.setParameterAutomated(kWahSweep, WahSweepParam(value));
        SetHoverParam(kWahSweep);
    } else if (kind != kGraphKind) {
        CFxEqGraphControlLayer::OnControlValueChanged(control, value);
        return;
    }
    ShowParamToolTip(kind, index);
}

void CFx006ControlLayer::OnBandDragged(int32_t band, float hz, float db)
{
    // A handle drag moves frequency and gain together, each converted from Hz or dB to a parameter
    // value.
    m_unit.setParameterAutomated(kBands[band].frequency, EqBandHzParam(hz));
    m_unit.setParameterAutomated(kBands[band].gain, EqBandDbParam(db));
    NoteEditedBand(band);
}

void CFx006ControlLayer::OnBandQDragged(int32_t band, float q)
{
    if (kBands[band].q >= 0)
        m_unit.setParameterAutomated(kBands[band].q, EqWidthParam(q));
    NoteEditedBand(band);
}

void CFx006ControlLayer::NoteEditedBand(int32_t band)
{
    // Repeated drags on one band refresh nothing; a drag on a new band refreshes every control
    // without redrawing.
    if (band == m_lastBand)
        return;
    m_lastBand = band;
    UpdateAllControls(false);
}

}  // namespace pelm::z4410::fx
