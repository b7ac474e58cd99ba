/*
 * The Multitap panel binds its four tap knobs to the selected tap by shifting each row's parameter
 * by 4 per tap. The tap is chosen by an LED press or by a graph report. Changes of tap parameters
 * reach the knobs only for the selected tap, while Delay Time and Pan changes of any tap move that
 * tap's graph handle. A graph drag writes Pan and Delay Time. Hovering over the graph shows the
 * texts of the tap under the cursor.
 */
#include "fxeditor/MultitapDelayPanel.h"

#include <new>

#include "effects/FxUnit.h"
#include "fxeditor/FxGraphBinding.h"
#include "fxeditor/FxControls.h"
#include "fxeditor/tables/MultitapDelayTable.h"

namespace pelm::synth::fx {

namespace {

using namespace multitap_delay_panel;

// Tap t: Delay Time 33 + 4t, Depth 34 + 4t, Level 35 + 4t, Pan 36 + 4t.
constexpr int32_t kTapFirst = 33, kTapLast = 48;
// For example, tap 2: Delay Time is 41 and Pan is 44.
constexpr int32_t DelayParam(int32_t tap) { return 33 + 4 * tap; }
constexpr int32_t PanParam(int32_t tap) { return 36 + 4 * tap; }
// Cursor indices passed to SetMouseCursor: the arrow off a handle, the hand over a handle or an
// LED.
constexpr int32_t kCursorArrow = 0, kCursorHand = 10;

// Knob indices 0..3 are the tap knobs; higher knob indices keep their table binding.
constexpr int32_t kTapKnobCount = 4;

const FxToolTipOffset kToolTips[] = {
    {32, 0, -4}, {33, 0, -4}, {34, 0, -4}, {35, 0, -4}, {36, 0, -4}, {37, 0, -4},
    {38, 0, -4}, {39, 0, -4}, {40, 0, -4}, {41, 0, -4}, {42, 0, -4}, {43, 0, -4},
    {44, 0, -4}, {45, 0, -4}, {46, 0, -4}, {47, 0, -4}, {48, 0, -4}, {49, 0, -4},
};

const FxPanelTable kTable = MakePanelTable("MultitapDelayPanel", multitap_delay_panel::kControls, kToolTips, multitap_delay_panel::kSkinBase);

// The graph and its background crop use this same point, and GetControlPosition returns it for the
// graph.
constexpr GuiPoint kGraphPosition{kGraph.x, kGraph.y};

}  // namespace

MultitapDelayPanel::MultitapDelayPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId)
    : GraphEffectPanel(unit, editor, effectId, kTable)
{
}

const FxPanelTable& MultitapDelayPanel::Table() { return kTable; }

FxTapEditor* MultitapDelayPanel::GetTapGraph() const { return static_cast<FxTapEditor*>(GetGraph()); }

std::unique_ptr<GuiControl> MultitapDelayPanel::MakeGraph(int32_t layout)
{
    // The nothrow new gives null instead of throwing, and that is turned into the text
    // CreateControls traces.
    std::unique_ptr<FxTapEditor> graph(new (std::nothrow) FxTapEditor());
    if (!graph)
        throw "Out of memory for a MTap.";
    FxTapEditorParam p;
    p.x = kGraphPosition.x, p.y = kGraphPosition.y, p.width = kGraph.width, p.height = kGraph.height;
    p.background = GetSkinBitmap(layout), p.backgroundX = kGraphPosition.x, p.backgroundY = kGraphPosition.y;
    p.tapCount = kTapCount;
    const FxTapGraphGeometry& g = multitap_delay_panel::kTapGeometry;
    p.centreX = g.centreX, p.centreY = g.centreY;
    p.innerRadius = g.innerRadius, p.outerRadius = g.outerRadius;
    p.tapSize = 5.0f;
    p.pressDistance = 8.0f;
    p.highlightPen = g.pickedPen, p.highlightFill = g.pickedFill;
    p.unused = 5.0f;
    p.normalPen = g.otherPen, p.normalFill = g.otherFill, p.normalPenWidth = 1.0f;
    p.horizontalScale = g.horizontalScale;
    // The graph is created under kGraphKind and index 0, the pair the handlers below compare with
    // GetTag() and GetIndex().
    if (!graph->Create(&p, kGraphKind, 0))
        throw "Failed to create a MTap.";
    return graph;
}

// A tap knob's row parameter is moved by 4 per selected tap: if the row names 33 and tap 2 is
// selected, the answer is 41.
int32_t MultitapDelayPanel::GetParamIndex(int32_t kind, int32_t index)
{
    const int32_t param = TableEffectPanel::GetParamIndex(kind, index);
    if (kind == panel::kKnob && index >= 0 && index < kTapKnobCount)
        return param + 4 * m_selectedTap;
    return param;
}

void MultitapDelayPanel::GetControlPosition(int32_t kind, int32_t index, GuiPoint* point)
{
    // The graph is not a table row, so its position is answered here; a null point falls through
    // to the base.
    if (point && kind == kGraphKind && index == 0)
        *point = kGraphPosition;
    else
        TableEffectPanel::GetControlPosition(kind, index, point);
}

void MultitapDelayPanel::SelectTap(int32_t tap, bool force)
{
    // Out-of-range taps are ignored; reselecting the current tap does nothing unless force is set.
    if (tap < 0 || tap >= kTapCount || (tap == m_selectedTap && !force))
        return;
    m_selectedTap = tap;
    // Every LED is written, so exactly the selected tap's LED is lit.
    for (int32_t i = 0; i < kTapCount; ++i)
        if (GuiControl* led = GetPanelControl(panel::kLed, i))
            led->SetValue(i == tap ? 1 : 0, true);
    if (FxTapEditor* graph = GetTapGraph()) {
        GuiTapEditorRecord picked;
        // A record of kind 3 tells the graph which handle is picked.
        picked.kind = 3;
        picked.tap = tap;
        graph->SetData(&picked, true);
    }
}

void MultitapDelayPanel::SyncAllControls()
{
    TableEffectPanel::SyncAllControls();
    // The forced reselect sets the LEDs and the picked handle again after the base's sync, even
    // though the tap has not changed.
    SelectTap(m_selectedTap, true);
}

void MultitapDelayPanel::OnParameterChanged(int32_t index, float value, bool redraw)
{
    // Parameters outside the four taps' 33..48 keep the table's handling.
    if (index < kTapFirst || index > kTapLast) {
        TableEffectPanel::OnParameterChanged(index, value, redraw);
        return;
    }
    // For example, index 46 gives tap (46 - 33) / 4 = 3 and role 13 % 4 = 1, which is Depth and so
    // knob 0.
    const int32_t tap = (index - kTapFirst) / 4, role = (index - kTapFirst) % 4;
    // The knob of this role (rows bound to tap 1), shown only for the selected tap.
    static constexpr int32_t kKnobOfRole[4] = {1, 0, 3, 2};  // Delay Time, Depth, Level, Pan
    const FxPanelControl* row = FindPanelRow(panel::kKnob, kKnobOfRole[role]);
    if (tap == m_selectedTap && row)
        if (GuiControl* knob = GetPanelControl(panel::kKnob, kKnobOfRole[role]))
            knob->SetValue(ControlValueOf(*row, value), true);
    // Only Delay Time (role 0) and Pan (role 3) place a handle, so the graph follows those for
    // every tap, selected or not.
    if (role == 0 || role == 3) {
        if (FxTapEditor* graph = GetTapGraph()) {
            GuiTapEditorRecord record;
            record.kind = role == 0 ? 1 : 0;  // Delay Time: radius; Pan: angle
            record.tap = tap;
            record.a = value;
            graph->SetData(&record, true);
        }
    }
}

void MultitapDelayPanel::OnControlValueChanged(GuiControl* control, int32_t value)
{
    const int32_t kind = control->GetTag(), index = control->GetIndex();
    // Only a value carrying the pressed bit selects a tap; UpdateAllControls then loads the new
    // tap's values into the knobs. The tool tip is shown either way.
    if (kind == panel::kLed && index >= 0 && index < kTapCount) {
        if ((static_cast<uint32_t>(value) & kGuiValuePressed) != 0) {
            SelectTap(index, false);
            UpdateAllControls(false);
        }
        ShowParamToolTip(kind, index);
        return;
    }
    if (kind == panel::kKnob && index >= 0 && index < kTapKnobCount) {
        if (const FxPanelControl* row = FindPanelRow(kind, index)) {
            // The row is copied with its parameter shifted to the selected tap, so the write goes
            // there; the hover parameter is set only when the write succeeds.
            FxPanelControl bound = *row;
            bound.row.param = GetParamIndex(kind, index);
            if (WriteControlValue(bound, value))
                SetHoverParam(bound.row.param);
        }
        ShowParamToolTip(kind, index);
        return;
    }
    TableEffectPanel::OnControlValueChanged(control, value);
}

void MultitapDelayPanel::OnControlDataChanged(GuiControl* control, const void* data)
{
    if (control->GetTag() != kGraphKind || control->GetIndex() != 0 || !data) {
        TableEffectPanel::OnControlDataChanged(control, data);
        return;
    }
    const auto* record = static_cast<const GuiTapEditorRecord*>(data);
    // Every graph report raises the graph-edit flag and selects its tap. Only a report of kind 2
    // writes values: a is Pan and b is Delay Time.
    BeginGraphEdit();
    SelectTap(record->tap, false);
    if (record->kind == 2 && record->tap >= 0 && record->tap < kTapCount) {
        m_unit.setParameterAutomated(PanParam(record->tap), record->a);
        m_unit.setParameterAutomated(DelayParam(record->tap), record->b);
    }
}

bool MultitapDelayPanel::OnControlMouseDown(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags)
{
    // Without Ctrl the press belongs to the graph; with Ctrl it falls to the base, as on any
    // control.
    if ((flags & kGuiControlKey) == 0 && control->GetTag() == kGraphKind) {
        // The press is the graph's; the whole panel follows at the next tick.
        UpdateAllControls(false);
        return false;
    }
    return TableEffectPanel::OnControlMouseDown(control, x, y, flags);
}

bool MultitapDelayPanel::OnControlMouseMove(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags)
{
    const int32_t kind = control->GetTag(), index = control->GetIndex();
    if (kind == panel::kLed) {
        SetMouseCursor(kCursorHand);
        return false;
    }
    if (kind != kGraphKind)
        return TableEffectPanel::OnControlMouseMove(control, x, y, flags);
    // Graph-kind controls other than index 0 get no hover handling.
    if (index != 0)
        return false;
    FxTapEditor* graph = GetTapGraph();
    // The dragged tap takes priority over hit testing, so the hover stays on it even when the
    // cursor leaves the handle.
    int32_t tap = graph->GetDraggedTap();
    if (tap < 0)
        tap = graph->HitTap(static_cast<float>(x), static_cast<float>(y));
    SetMouseCursor(tap >= 0 ? kCursorHand : kCursorArrow);
    // Off every handle the arrow is shown and the hover is cleared with -1.
    if (tap < 0) {
        SetHoverParam(-1);
        return false;
    }
    // The tap's Delay Time and Pan texts are formatted into the two display lines, and Delay Time
    // becomes the hover parameter.
    char delay[32], delayLabel[32], pan[32], panLabel[32], text[32], value[32];
    GetValueTexts(DelayParam(tap), delay, delayLabel);
    GetValueTexts(PanParam(tap), pan, panLabel);
    FormatTapTexts(tap, delay, delayLabel, pan, text, value);
    SetHoverParam(DelayParam(tap));
    ShowLcdTexts(text, value);
    return false;
}

}  // namespace pelm::synth::fx
