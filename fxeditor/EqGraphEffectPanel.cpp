/*
 * Drives an EQ graph control from an effect panel's band parameters, in both directions. MakeGraph
 * builds the graph from the panel's GraphLook and sends it the sample rate. Parameter changes
 * reach the handles through FollowBandParam, and the curve through RefreshGraphCurve. Handle drags
 * come back through OnControlDataChanged as records that are turned into automated parameter
 * writes, and the subclass then gets OnBandEdited. Mouse moves over the graph pick the handle
 * under the pointer for the cursor and the LCD texts. The graph is recognised everywhere by its
 * tag kGraphKind and index 0, which MakeGraph gives it at creation.
 */
#include "fxeditor/EqGraphEffectPanel.h"

#include <new>

#include "effects/FxUnit.h"
#include "fxeditor/FxGraphBinding.h"
#include "fxeditor/EffectUnitEditor.h"
#include "gui/GuiEqGraph.h"

namespace pelm::synth::fx {

namespace {

// Cursor ids passed to SetMouseCursor, and the modifier bit tested for Alt.
constexpr int32_t kCursorArrow = 0, kCursorHand = 10;
constexpr GuiModifiers kAlt = 4;
// Size of the record buffer in RefreshGraphCurve, so m_bandCount must not exceed it.
constexpr int32_t kMaxBands = 4;

}  // namespace

EqGraphEffectPanel::EqGraphEffectPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId,
                                               const FxPanelTable& table, int32_t bandCount,
                                               const GraphLook& look)
    : GraphEffectPanel(unit, editor, effectId, table), m_bandCount(bandCount), m_look(look)
{
}

GuiEqGraph* EqGraphEffectPanel::GetEqGraph() const { return static_cast<GuiEqGraph*>(GetGraph()); }

std::unique_ptr<GuiControl> EqGraphEffectPanel::MakeGraph(int32_t layout)
{
    // A failed allocation or a failed Create is reported by throwing a string literal, not by
    // returning null.
    std::unique_ptr<GuiEqGraph> graph(new (std::nothrow) GuiEqGraph());
    if (!graph)
        throw "Out of memory for a EQ graph.";
    // Starts from the base record, then fills in the place, the skin background at the same
    // origin, the band count and the handle colours.
    GuiEqGraphParam p = EqGraphRecordBase();
    const FxPanelArea& area = m_look.area;
    p.x = area.x, p.y = area.y, p.width = area.width, p.height = area.height;
    p.background = GetSkinBitmap(layout), p.backgroundX = area.x, p.backgroundY = area.y;
    p.bandCount = m_bandCount;
    p.highlightFill = m_look.highlightFill, p.highlightPen = m_look.highlightPen;
    p.normalFill = m_look.normalFill, p.normalPen = m_look.normalPen;
    // Kept so GetControlPosition can report the graph's place without asking the control.
    m_graphPosition = GuiPoint{p.x, p.y};
    if (!graph->Create(&p, kGraphKind, 0))
        throw "Failed to create a EQ graph.";
    // A kind 4 record carries the sample rate in values[0]; it is sent once at creation without a
    // redraw.
    GuiEqGraphRecord rate;
    rate.kind = 4;
    rate.values[0] = GetEditor().View().sampleRate;
    graph->SetData(&rate, false);
    return graph;
}

void EqGraphEffectPanel::GetControlPosition(int32_t kind, int32_t index, GuiPoint* point)
{
    // Only the graph itself, and only once it exists, uses the stored position; every other
    // control falls back to the base lookup.
    if (point && kind == kGraphKind && index == 0 && GetGraph())
        *point = m_graphPosition;
    else
        GraphEffectPanel::GetControlPosition(kind, index, point);
}

void EqGraphEffectPanel::SetGraphBand(int32_t kind, int32_t band, float value, bool redraw)
{
    if (GuiEqGraph* graph = GetEqGraph()) {
        GuiEqGraphRecord record;
        record.kind = kind;
        record.band = band;
        record.values[0] = value;
        graph->SetData(&record, redraw);
    }
}

// Uses the kind 4 record through SetGraphBand with band 0 and a redraw.
void EqGraphEffectPanel::SetGraphSampleRate() { SetGraphBand(4, 0, GetEditor().View().sampleRate, true); }

void EqGraphEffectPanel::OnSampleRateChanged()
{
    SetGraphSampleRate();
    // The curve is refetched after the rate, since its shape depends on it.
    RefreshGraphCurve();
}

void EqGraphEffectPanel::RefreshGraphCurve()
{
    GuiEqGraph* graph = GetEqGraph();
    GuiEqGraphRecord records[kMaxBands];
    // When ReadEqCurve fails, the graph keeps its previous curve; on success it sends one record
    // per band, each with a redraw.
    if (!graph || !ReadEqCurve(GetEditor().View().dsp, m_bandCount, records))
        return;
    for (int32_t b = 0; b < m_bandCount; ++b)
        graph->SetData(&records[b], true);
}

void EqGraphEffectPanel::SyncAllControls()
{
    // Base sync runs first so the handles follow the parameters before the curve is redrawn and
    // the graph repainted.
    GraphEffectPanel::SyncAllControls();
    RefreshGraphCurve();
    if (GuiControl* graph = GetGraph())
        graph->Update(true, false);
}

void EqGraphEffectPanel::OnControlDataChanged(GuiControl* control, const void* data)
{
    // Anything other than a non-null record from the graph goes to the base handler.
    if (control->GetTag() != kGraphKind || control->GetIndex() != 0 || !data) {
        GraphEffectPanel::OnControlDataChanged(control, data);
        return;
    }
    const auto* record = static_cast<const GuiEqGraphRecord*>(data);
    // Records for a band outside 0 .. m_bandCount-1 are dropped.
    if (record->band < 0 || record->band >= m_bandCount)
        return;
    const BandParams params = GetBandParams(record->band);
    // Kind 0 is a handle drag with Hz in values[0] and dB in values[1]; kind 1 carries a width in
    // values[0]. Any other kind is ignored.
    if (record->kind == 0) {
        BeginGraphEdit();
        m_unit.setParameterAutomated(params.frequency, EqBandHzParam(record->values[0]));
        m_unit.setParameterAutomated(params.gain, EqBandDbParam(record->values[1]));
        OnBandEdited(record->band, false);
    } else if (record->kind == 1) {
        // A band without a Q (q is -1) writes nothing but still reports the edit with q true.
        if (params.q >= 0)
            m_unit.setParameterAutomated(params.q, EqWidthParam(record->values[0]));
        OnBandEdited(record->band, true);
    }
}

bool EqGraphEffectPanel::FollowBandParam(int32_t index, float value)
{
    // This early return matters: a band without a Q has q == -1 and would otherwise match index
    // -1.
    if (index < 0)
        return false;
    // The handles take the Q as it is stored.
    for (int32_t b = 0; b < m_bandCount; ++b) {
        const BandParams params = GetBandParams(b);
        // Each band parameter maps to a graph record kind. Frequency and gain are converted to Hz
        // and dB, and Q is passed as the raw parameter value. For example, if band 2's gain
        // parameter equals index, the call is SetGraphBand(2, 2, EqBandDb(value), true).
        const struct {
            int32_t param, kind;
            float value;
        } bindings[3] = {{params.frequency, 0, EqBandHz(value)}, {params.q, 1, value}, {params.gain, 2, EqBandDb(value)}};
        for (const auto& binding : bindings) {
            if (binding.param == index) {
                // Only the first matching band and role is applied before returning.
                SetGraphBand(binding.kind, b, binding.value, true);
                RefreshGraphCurve();
                return true;
            }
        }
    }
    return false;
}

bool EqGraphEffectPanel::OnControlMouseMove(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags)
{
    if (control->GetTag() != kGraphKind || control->GetIndex() != 0)
        return GraphEffectPanel::OnControlMouseMove(control, x, y, flags);
    GuiEqGraph* graph = GetEqGraph();
    // A handle being dragged keeps its band even when the pointer slips off it; only without a
    // drag is the pointer hit-tested.
    int32_t band = graph->GetDraggedBand();
    if (band < 0)
        band = graph->HitBand(static_cast<float>(x), static_cast<float>(y));
    // A hit band gives the hand cursor, and a miss (-1) gives the arrow and ends hovering through
    // ShowBandText.
    SetMouseCursor(band >= 0 ? kCursorHand : kCursorArrow);
    ShowBandText(band, (flags & kAlt) != 0);
    return false;
}

void EqGraphEffectPanel::ShowQText(int32_t q)
{
    // While a name is being typed, neither the hover parameter nor the LCD texts change.
    if (IsNameBeingTyped())
        return;
    char name[32], value[64];
    GetParamName(q, name);
    GetValueText(q, value);
    SetHoverParam(q);
    ShowLcdTexts(name, value);
}

void EqGraphEffectPanel::ShowBandText(int32_t band, bool alt)
{
    // Out-of-range bands, including -1 from a missed hit test, clear the hover parameter and leave
    // the LCD texts as they are.
    if (band < 0 || band >= m_bandCount) {
        SetHoverParam(-1);
        return;
    }
    const BandParams params = GetBandParams(band);
    // Alt on a band without a Q falls through to the frequency and gain texts.
    if (alt && params.q >= 0) {
        ShowQText(params.q);
        return;
    }
    char frequency[64], gain[64], text[32], value[32];
    GetValueText(params.frequency, frequency);
    GetValueText(params.gain, gain);
    // FormatEqBandTexts combines the two value strings with the band number into the name and
    // value lines.
    FormatEqBandTexts(band, frequency, gain, text, value);
    SetHoverParam(0);
    ShowLcdTexts(text, value);
}

}  // namespace pelm::synth::fx
