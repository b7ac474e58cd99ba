// The Dynamic Compressor panel in slot 1 of the real window: its controls'
// mappings both ways, the inverted LED, the Output Level ring, Ctrl+click
// revert, the tool-tip anchors, the modulation layer of its amount knob and
// a creation that fails part-way.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FxEditorRig.h"
#include "fxeditor/DynamicCompressorPanel.h"
#include "fxeditor/FxControls.h"

namespace halvo::test {
namespace {

using pelm::synth::fx::DynamicCompressorPanel;
using pelm::synth::fx::FxAmountKnob;
using pelm::synth::fx::FxKnob;
using pelm::synth::fx::FxLed;
using pelm::synth::fx::FxPanelControl;
namespace panelkind = pelm::synth::fx::panel;
namespace strip = pelm::synth::fx::strip;

// Every test gets the editors open and the Dynamic Compressor panel; the assertion ends the setup
// early when the panel did not come up.
class FxDynamicCompressor : public FxEditorRig {
protected:
    void SetUp() override
    {
        FxEditorRig::SetUp();
        OpenEditors();
        panel = OpenPanel<DynamicCompressorPanel>(1);
        ASSERT_NE(panel, nullptr);
    }
    GuiControl* Control(int32_t kind, int32_t index) { return panel->GetPanelControl(kind, index); }
    // The control's integer midpoint, in the same view coordinates as its rect, which is what
    // PanelMouse and PanelDrag take.
    GuiPoint Centre(GuiControl* control)
    {
        const GuiRect& r = control->GetRect();
        return GuiPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    DynamicCompressorPanel* panel = nullptr;
};

// One knob with the number of positions it has, which the round-trip test walks from 0 to
// positions - 1.
struct KnobCase {
    int32_t kind, index, param, positions;
};
const KnobCase kKnobs[] = {
    {panelkind::kKnob, 0, 35, 1201},   {panelkind::kKnob, 1, 37, 1501}, {panelkind::kKnob, 2, 36, 1501},
    {panelkind::kKnob, 3, 34, 1001},   {panelkind::kKnob, 4, 33, 991},  {panelkind::kAmtKnob, 0, 38, 1001},
};

TEST_F(FxDynamicCompressor, KnobPositionsAndParametersMapBothWays)
{
    // position -> parameter
    const struct {
        int32_t kind, index, position, param;
        float value;
    } toParam[] = {
        {panelkind::kKnob, 0, 600, 35, 0.5f},
        {panelkind::kKnob, 1, 1500, 37, 1.0f},
        {panelkind::kKnob, 2, 300, 36, 0.2f},
        {panelkind::kKnob, 3, 0, 34, 0.0f},
        {panelkind::kKnob, 3, 500, 34, 0.042807f},  // (10^(log10 500 / 2) - 1) / 499
        {panelkind::kKnob, 3, 1000, 34, 1.0f},
        {panelkind::kKnob, 4, 990, 33, 1.0f},
        {panelkind::kAmtKnob, 0, 250, 38, 0.25f},
    };
    for (const auto& row : toParam) {
        SCOPED_TRACE(std::to_string(row.param) + " at " + std::to_string(row.position));
        host->ClearRecords();
        panel->OnControlValueChanged(Control(row.kind, row.index), row.position);
        // The tolerance is 2e-6 plus a relative 1e-4, so 0.042807 allows about 4.5e-6 while 0.0
        // allows only 2e-6.
        EXPECT_NEAR(UnitParam(0, row.param), row.value, 2e-6f + 1e-4f * row.value);
        // Each position change sends exactly one automation for its own parameter.
        EXPECT_EQ(CountAutomations(*host, HostParam(0, row.param)), 1u);
        // The changed knob's parameter also becomes the panel's hover parameter.
        EXPECT_EQ(panel->GetHoverParam(), row.param);
    }

    // parameter -> position, shown at the next tick
    const struct {
        int32_t kind, index, param;
        float value;
        int32_t position;
    } toPosition[] = {
        {panelkind::kKnob, 0, 35, 0.25f, 300},   {panelkind::kKnob, 1, 37, 0.0f, 0},
        {panelkind::kKnob, 2, 36, 1.0f, 1500},   {panelkind::kKnob, 3, 34, 0.0f, 0},
        {panelkind::kKnob, 3, 34, 0.5f, 889},    {panelkind::kKnob, 3, 34, 1.0f, 1000},
        {panelkind::kKnob, 4, 33, 0.5f, 495},    {panelkind::kAmtKnob, 0, 38, 0.9f, 900},
    };
    for (const auto& row : toPosition) {
        SCOPED_TRACE(std::to_string(row.param) + " at " + std::to_string(row.value));
        SetUnitParam(0, row.param, row.value);
        // The knob takes the new position only at the tick.
        Tick();
        EXPECT_EQ(Control(row.kind, row.index)->GetValue(), row.position);
    }

    // Every position of every knob comes back unchanged through its parameter.
    for (const KnobCase& knob : kKnobs) {
        GuiControl* control = Control(knob.kind, knob.index);
        int32_t mismatches = 0, first = -1;
        for (int32_t k = 0; k < knob.positions; ++k) {
            panel->OnControlValueChanged(control, k);
            panel->OnParameterChanged(knob.param, UnitParam(0, knob.param), false);
            if (control->GetValue() != k && mismatches++ == 0)
                first = k;
        }
        EXPECT_EQ(mismatches, 0) << "parameter " << knob.param << ", first at " << first;
        // Clears the automations recorded for this knob's positions.
        host->ClearRecords();
    }
}

TEST_F(FxDynamicCompressor, AKnobDragWritesItsParameterInsideOneGesture)
{
    SetUnitParam(0, 35, 0.5f);
    Tick();
    host->ClearRecords();
    const GuiPoint c = Centre(Control(panelkind::kKnob, 0));
    // A 30-pixel upward drag from the knob's centre must raise Threshold above 0.5 and leave it on
    // one of the 1201 positions, i.e. a multiple of 1 / 1200.
    PanelDrag(0, c, GuiPoint{c.x, c.y - 30});
    EXPECT_GT(UnitParam(0, 35), 0.5f);
    const float steps = UnitParam(0, 35) * 1200.0f;
    EXPECT_NEAR(steps, std::round(steps), 1e-3f) << "on the knob's 1201 positions";
    // The whole drag sends one BeginEdit and one EndEdit, unlike the layer's amount field.
    EXPECT_EQ(host->CountCalls(audioMasterBeginEdit), 1u);
    EXPECT_EQ(host->CountCalls(audioMasterEndEdit), 1u);
}

TEST_F(FxDynamicCompressor, TheLinkLedIsLitWhileTheLinkIsOffAndTogglesOnItsPress)
{
    GuiControl* led = Control(panelkind::kLed, 0);
    // The LED is inverted: lit for values below 0.5, dark from 0.5 up, so 0.49 lights it and 0.5
    // does not.
    for (const auto& [value, lit] : {std::pair{0.0f, 1}, std::pair{0.49f, 1}, std::pair{0.5f, 0}, std::pair{1.0f, 0}}) {
        SetUnitParam(0, 32, value);
        Tick();
        EXPECT_EQ(led->GetValue(), lit) << value;
    }
    SetUnitParam(0, 32, 0.7f);
    Tick();
    host->ClearRecords();
    const GuiPoint c = Centre(led);
    // The press alone writes 0.0, turning the link off; the release must send nothing more.
    PanelMouse(0, InputKind::LButtonDown, c.x, c.y);
    EXPECT_EQ(UnitParam(0, 32), 0.0f);
    PanelMouse(0, InputKind::LButtonUp, c.x, c.y);
    EXPECT_EQ(UnitParam(0, 32), 0.0f);
    EXPECT_EQ(CountAutomations(*host, HostParam(0, 32)), 1u) << "the release sends nothing";
    Tick();
    // After the tick the LED follows the new 0.0 and is lit, so the next click writes 1.0.
    EXPECT_EQ(led->GetValue(), 1);
    PanelClick(0, c.x, c.y);
    EXPECT_EQ(UnitParam(0, 32), 1.0f);
}

TEST_F(FxDynamicCompressor, TheOutputLevelRingFollowsModulationSlotZero)
{
    const struct {
        float level, source, amount, value;
        int32_t low, high, base, modulated;
    } rows[] = {
        {0.4f, 0.0f, 1.0f, 1.0f, 400, 400, 400, 400},  // source Off: collapsed whatever the amount
        {0.9f, 1.0f / 12.0f, 1.0f, 0.0f, 0, 1000, 900, 0},
        {0.5f, 1.0f / 12.0f, 0.6f, 1.0f, 300, 700, 500, 700},
        {0.5f, 1.0f / 12.0f, 0.4f, 0.75f, 300, 700, 500, 400},
    };
    // The call returns null when the control is not an FxAmountKnob, which the assertion turns
    // into a failure.
    auto* knob = panel->GetPanelControlAs<FxAmountKnob>(panelkind::kAmtKnob, 0);
    ASSERT_NE(knob, nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.level) + " " + std::to_string(row.amount) + " " + std::to_string(row.value));
        // Level 38 sets the ring's base, and parameters 16, 17 and 18 are modulation slot zero's
        // source, amount and value, the same three the amount knob hands the layer.
        SetUnitParam(0, 38, row.level);
        SetUnitParam(0, 16, row.source);
        SetUnitParam(0, 17, row.amount);
        SetUnitParam(0, 18, row.value);
        Tick();
        EXPECT_EQ(knob->GetMark(FxAmountKnob::kRangeStart), row.low);
        EXPECT_EQ(knob->GetMark(FxAmountKnob::kRangeEnd), row.high);
        EXPECT_EQ(knob->GetMark(FxAmountKnob::kAmountStart), row.base);
        EXPECT_EQ(knob->GetMark(FxAmountKnob::kAmountEnd), row.modulated);
    }
}

TEST_F(FxDynamicCompressor, CtrlClickRevertsEachControlToTheStoredProgram)
{
    const struct {
        int32_t kind, index, param;
    } rows[] = {
        {panelkind::kKnob, 0, 35}, {panelkind::kKnob, 1, 37},    {panelkind::kKnob, 2, 36}, {panelkind::kKnob, 3, 34},
        {panelkind::kKnob, 4, 33}, {panelkind::kAmtKnob, 0, 38}, {panelkind::kLed, 0, 32},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.param);
        const float stored = fxprobe::StoredParam(Unit(0), row.param);
        // The new value is always on the far side of 0.5 from the stored one, so the revert is a
        // real change.
        const float changed = stored < 0.5f ? 0.83f : 0.17f;
        SetUnitParam(0, row.param, changed);
        Tick();
        host->ClearRecords();
        const GuiPoint c = Centre(Control(row.kind, row.index));
        // The revert happens on a Ctrl press: one automation, with no edit brackets.
        PanelMouse(0, InputKind::LButtonDown, c.x, c.y, kCtrl);
        PanelMouse(0, InputKind::LButtonUp, c.x, c.y, kCtrl);
        EXPECT_EQ(UnitParam(0, row.param), stored);
        EXPECT_EQ(CountAutomations(*host, HostParam(0, row.param)), 1u);
        EXPECT_EQ(host->CountCalls(audioMasterBeginEdit), 0u) << "a revert is no drag";
        Tick();
    }
    // Bound to nothing, the program button reverts nothing and leaves every value as it is.
    SetUnitParam(0, 35, 0.83f);
    host->ClearRecords();
    const GuiRect& button = panel->GetProgramButton()->GetRect();
    PanelMouse(0, InputKind::LButtonDown, button.left + 4, button.top + 4, kCtrl);
    PanelMouse(0, InputKind::LButtonUp, button.left + 4, button.top + 4, kCtrl);
    EXPECT_TRUE(host->Automations().empty());
    EXPECT_EQ(UnitParam(0, 35), 0.83f);
    EXPECT_TRUE(menus.Shown().empty()) << "the consumed press opens no program menu";
}

TEST_F(FxDynamicCompressor, ToolTipAnchorsAreTheSameInBothLayouts)
{
    const struct {
        int32_t kind, index;
        GuiPoint anchor;
    } rows[] = {
        {panelkind::kKnob, 0, {386, 100}}, {panelkind::kKnob, 1, {490, 20}},     {panelkind::kKnob, 2, {490, 100}},
        {panelkind::kKnob, 3, {594, 100}}, {panelkind::kKnob, 4, {698, 100}},    {panelkind::kAmtKnob, 0, {798, 96}},
        {panelkind::kLed, 0, {710, 29}},   {strip::kKnob, 0, {56, 94}},  // the strip keeps its own
    };
    for (float layout : {0.0f, 1.0f}) {
        // Each layout chosen through parameter 13 must give the same anchors, including the strip
        // knob's own anchor.
        SetUnitParam(0, 13, layout);
        Tick();
        for (const auto& row : rows) {
            GuiPoint anchor{};
            panel->GetToolTipPosition(row.kind, row.index, &anchor);
            EXPECT_EQ(anchor, row.anchor) << layout << " " << row.kind << " " << row.index;
        }
    }
}

TEST_F(FxDynamicCompressor, TheAmountKnobsDoubleClickOpensSlotZerosLayerLeftOfIt)
{
    const GuiPoint c = Centre(Control(panelkind::kAmtKnob, 0));
    // The double click records slot zero's three parameters as the layer's target and asks for the
    // layer left of the knob.
    PanelMouse(0, InputKind::LButtonDblClk, c.x, c.y);
    int32_t source = 0, amount = 0, value = 0;
    FxEditor(0)->GetDModTarget(&source, &amount, &value);
    EXPECT_EQ(source, 16);
    EXPECT_EQ(amount, 17);
    EXPECT_EQ(value, 18);
    ASSERT_TRUE(FxEditor(0)->IsDModWanted());
    // The position follows the same rule as a moved layer: 72 + 798 - 196 across and 1008 + 4
    // down.
    EXPECT_EQ(FxEditor(0)->GetDModPosition(), (GuiPoint{72 + 798 - 196, 1008 + 4}));
    // As with any request, the layer is made only at the tick.
    Tick();
    ASSERT_NE(FxEditor(0)->GetDModLayer(), nullptr);
}

// Reads the flag from whichever of the three control kinds this is; any other control counts as
// having it off.
bool KeyboardFlag(GuiControl* control)
{
    if (auto* knob = dynamic_cast<FxKnob*>(control))
        return knob->GetKeyboardFlag();
    if (auto* knob = dynamic_cast<FxAmountKnob*>(control))
        return knob->GetKeyboardFlag();
    auto* led = dynamic_cast<FxLed*>(control);
    return led && led->GetKeyboardFlag();
}

TEST_F(FxDynamicCompressor, TheUnitsKeyboardSettingReachesEveryPanelControl)
{
    const auto& table = DynamicCompressorPanel::Table();
    for (int32_t i = 0; i < table.count; ++i)
        EXPECT_FALSE(KeyboardFlag(Control(table.controls[i].row.kind, table.controls[i].row.index))) << i;
    // The unit's keyboard setting reaches the controls only at the tick, after which a click gives
    // a knob key focus.
    fxprobe::SetKeyboardSetting(Unit(0));
    Tick();
    for (int32_t i = 0; i < table.count; ++i)
        EXPECT_TRUE(KeyboardFlag(Control(table.controls[i].row.kind, table.controls[i].row.index))) << i;
    const GuiPoint c = Centre(Control(panelkind::kKnob, 3));
    PanelClick(0, c.x, c.y);
    EXPECT_TRUE(Control(panelkind::kKnob, 3)->HasKeyFocus());
}

// The panel with its fourth control failing to be made.
class FailingFourthControl : public DynamicCompressorPanel {
public:
    using DynamicCompressorPanel::DynamicCompressorPanel;
    // Counts calls to MakePanelControl, including the one that throws.
    int32_t made = 0;

protected:
    std::unique_ptr<GuiControl> MakePanelControl(const FxPanelControl& control, int32_t layout) override
    {
        // The fourth control throws its row's failure text instead of being built.
        if (++made == 4)
            throw control.row.failureText;
        return DynamicCompressorPanel::MakePanelControl(control, layout);
    }
};

TEST_F(FxDynamicCompressor, AControlThatCannotBeMadeLeavesNoneOfThePanelsOwn)
{
    // A second panel of the same effect, built apart from the fixture's panel, so its failure
    // leaves the fixture's panel alone.
    FailingFourthControl failing(*Unit(0), *FxEditor(0), panel->GetEffectId());
    EXPECT_FALSE(failing.CreatePanel(editor));
    // The count stays at 4, so creation stops at the throw and makes no further controls.
    EXPECT_EQ(failing.made, 4);
    const auto& table = DynamicCompressorPanel::Table();
    for (int32_t i = 0; i < table.count; ++i)
        EXPECT_EQ(failing.GetPanelControl(table.controls[i].row.kind, table.controls[i].row.index), nullptr) << i;
    // Of the controls still held, none maps to a panel row: only the strip's controls stay.
    for (GuiControl* control : failing.GetControls())
        EXPECT_EQ(failing.FindPanelRow(control->GetTag(), control->GetIndex()), nullptr)
            << "the layer holds only the strip";
    EXPECT_NE(failing.GetDryWetKnob(), nullptr) << "the strip stays until the layer is destroyed";
    // The layer is removed from the editor before Destroy, after which the panel holds no controls
    // at all.
    editor->RemoveLayer(&failing, false);
    failing.Destroy();
    EXPECT_TRUE(failing.GetControls().empty());
}

}  // namespace
}  // namespace halvo::test
