// The common strip of every effect panel, driven through the real window's
// mouse and keys: what each gesture writes to the unit and tells the host,
// the tool-tip anchors, the layout's background, the Dry/Wet modulation ring
// and the meters.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "FxEditorRig.h"
#include "fxeditor/EffectSkinTable.h"
#include "fxeditor/FxControls.h"
#include "fxeditor/DModLayer.h"
#include "gui/GuiTextField.h"
#include "gui/GuiLevelMeter.h"
#include "gui/GuiSystem.h"

namespace halvo::test {
namespace {

using pelm::synth::fx::NoEffectPanel;
using pelm::synth::fx::FxAmountKnob;
using pelm::synth::fx::EffectSkinTable;
namespace strip = pelm::synth::fx::strip;

// Each matching call adds 1 through the bool-to-size conversion. This counts, for example, the
// begin-edit or end-edit calls for one host parameter.
size_t CountCalls(MiniHost& host, VstInt32 opcode, VstInt32 index)
{
    size_t n = 0;
    for (const HostCall& call : host.Calls())
        n += call.opcode == opcode && call.index == index;
    return n;
}

bool OnGrid(float value, int32_t steps) { return std::fabs(value * steps - std::round(value * steps)) < 1e-3f; }

// Fixture that opens the editors, ticks twice, and keeps unit 0's effect panel. SetUp asserts that
// the panel exists, so the tests can use it directly.
class FxStrip : public FxEditorRig {
protected:
    void SetUp() override
    {
        FxEditorRig::SetUp();
        OpenEditors();
        Tick();
        Tick();
        panel = FxPanel(0);
        ASSERT_NE(panel, nullptr);
    }
    EffectPanel* panel = nullptr;
};

// The rows run in order on one fixture, each as gesture, then check, then a tick. State left by
// one row carries into the next, so each row first sets the parameters it depends on.
TEST_F(FxStrip, GesturesOnTheStripReachTheUnitThroughAutomation)
{
    struct Row {
        const char* name;
        std::function<void()> gesture;
        std::function<void()> check;
    };
    const Row rows[] = {
        {"a press on the LED switches the effect off, the release writes nothing",
         [this] {
             // Parameter 0 starts at 0; the press alone must already flip it to 1.
             SetUnitParam(0, 0, 0.0f);
             host->ClearRecords();
             PanelMouse(0, InputKind::LButtonDown, 50, 14);
             EXPECT_EQ(UnitParam(0, 0), 1.0f);
             PanelMouse(0, InputKind::LButtonUp, 50, 14);
         },
         [this] {
             EXPECT_EQ(UnitParam(0, 0), 1.0f);
             // One automation in total shows that the release added no write of its own.
             EXPECT_EQ(CountAutomations(*host, HostParam(0, 0)), 1u);
             PanelClick(0, 50, 14);
             EXPECT_EQ(UnitParam(0, 0), 0.0f) << "the next press switches it on";
         }},
        {"a knob drag writes Dry/Wet on the knob's grid inside one gesture",
         [this] {
             SetUnitParam(0, 1, 0.5f);
             Tick();
             host->ClearRecords();
             // A drag 30 pixels upward from the knob must raise Dry/Wet above 0.5 onto the knob's
             // 1000-step grid. One begin-edit and end-edit pair shows it was a single gesture.
             PanelDrag(0, GuiPoint{56, 130}, GuiPoint{56, 100});
         },
         [this] {
             EXPECT_GT(UnitParam(0, 1), 0.5f);
             EXPECT_TRUE(OnGrid(UnitParam(0, 1), 1000)) << UnitParam(0, 1);
             EXPECT_EQ(CountCalls(*host, audioMasterBeginEdit, HostParam(0, 1)), 1u);
             EXPECT_EQ(CountCalls(*host, audioMasterEndEdit, HostParam(0, 1)), 1u);
         }},
        {"a fader drag writes Input Gain on the fader's grid inside one gesture",
         [this] {
             SetUnitParam(0, 2, 0.5f);
             Tick();
             host->ClearRecords();
             const GuiRect& r = panel->GetGainFader(0)->GetRect();
             const int32_t handle = r.left + 78 + 20;  // on the handle at mid-travel
             // A 40-pixel drag to the right along the handle; the fader's grid has 16383 steps.
             PanelDrag(0, GuiPoint{handle, r.top + 10}, GuiPoint{handle + 40, r.top + 10});
         },
         [this] {
             EXPECT_GT(UnitParam(0, 2), 0.5f);
             EXPECT_TRUE(OnGrid(UnitParam(0, 2), 16383)) << UnitParam(0, 2);
             EXPECT_EQ(CountCalls(*host, audioMasterBeginEdit, HostParam(0, 2)), 1u);
             EXPECT_EQ(CountCalls(*host, audioMasterEndEdit, HostParam(0, 2)), 1u);
         }},
        {"Ctrl+click reverts the knob and both faders to the stored program",
         [this] {
             // Knob parameter 1 and fader parameters 2 and 3 are all moved away from the stored
             // program. Each Ctrl+click must then restore its parameter with one automation.
             for (int32_t p : {1, 2, 3})
                 SetUnitParam(0, p, 0.3f);
             Tick();
             host->ClearRecords();
             PanelMouse(0, InputKind::LButtonDown, 56, 130, kCtrl);
             PanelMouse(0, InputKind::LButtonUp, 56, 130, kCtrl);
             for (int32_t i = 0; i < 2; ++i) {
                 const GuiRect& r = panel->GetGainFader(i)->GetRect();
                 PanelMouse(0, InputKind::LButtonDown, r.left + 4, r.top + 10, kCtrl);
                 PanelMouse(0, InputKind::LButtonUp, r.left + 4, r.top + 10, kCtrl);
             }
         },
         [this] {
             for (int32_t p : {1, 2, 3}) {
                 EXPECT_EQ(UnitParam(0, p), fxprobe::SavedParam(Unit(0), p)) << p;
                 EXPECT_NE(UnitParam(0, p), 0.3f) << p;
                 EXPECT_EQ(CountAutomations(*host, HostParam(0, p)), 1u) << p;
             }
         }},
        {"a click on a meter, bound to nothing, brackets no edit",
         [this] {
             host->ClearRecords();
             // This point lies on a meter, so no edit may be bracketed.
             PanelClick(0, 200, 87);
         },
         [this] {
             EXPECT_EQ(host->CountCalls(audioMasterBeginEdit), 0u);
             EXPECT_EQ(host->CountCalls(audioMasterEndEdit), 0u);
         }},
        {"a name typed into the program-name field is cut at 16 characters; the texts stay while typing",
         [this] {
             GuiTextField* name = panel->GetLcdText(1);
             name->Show(true);  // hidden by the strip; panels may show it
             PanelMouse(0, InputKind::LButtonDblClk, 100, 48);
             ASSERT_TRUE(name->IsEditing());
             // Twenty characters are typed; only the first 16 may survive into the program name.
             Type("ABCDEFGHIJKLMNOPQRST");
             const std::string typeText = static_cast<const char*>(panel->GetLcdText(2)->GetData());
             // These calls would normally rewrite LCD text 2. While the name field is editing,
             // that text must stay as it was.
             panel->ShowLcdTexts("Drive   ", "50.0");
             panel->SetHoverParam(-1);
             EXPECT_EQ(static_cast<const char*>(panel->GetLcdText(2)->GetData()), typeText);
             // Key 13 (carriage return) ends the edit and commits the name.
             Key(13);
         },
         [this] {
             EXPECT_EQ(fxprobe::ProgramName(Unit(0)), "ABCDEFGHIJKLMNOP");
             Tick();
             // After a tick the field itself shows the cut name.
             EXPECT_EQ(std::string(static_cast<const char*>(panel->GetLcdText(1)->GetData())), "ABCDEFGHIJKLMNOP");
         }},
        {"hover over a bound control ends within one tick of leaving the panel",
         [this] {
             // (56, 130) is the Dry/Wet knob, bound to parameter 1.
             PanelMouse(0, InputKind::MouseMove, 56, 130);
             EXPECT_EQ(panel->GetHoverParam(), 1);
             // The move goes straight to the window at (20, 20), outside the panel, not through
             // the panel-relative helper.
             backend.InjectMouse(Window(), InputKind::MouseMove, 20, 20);
             Tick();
         },
         [this] { EXPECT_EQ(panel->GetHoverParam(), -1); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.gesture();
        row.check();
        Tick();
    }
}

TEST_F(FxStrip, TheUnitsKeyboardSettingGivesTheStripItsKeyboardFocus)
{
    // Outside the Tandrel host, the unit's setting decides from the first full refresh on.
    ASSERT_FALSE(fxprobe::IsHostTandrel(Unit(0)));
    // Before the unit's keyboard setting is set, the flag is off and a click on the knob gives it
    // no key focus.
    EXPECT_FALSE(panel->GetDryWetKnob()->GetKeyboardFlag());
    PanelClick(0, 56, 130);
    EXPECT_FALSE(panel->GetDryWetKnob()->HasKeyFocus());

    // After the setting and one tick, the knob, the second fader and the LED all carry the
    // keyboard flag.
    fxprobe::SetKeyboardSetting(Unit(0));
    Tick();
    EXPECT_TRUE(panel->GetDryWetKnob()->GetKeyboardFlag());
    EXPECT_TRUE(panel->GetGainFader(1)->GetKeyboardFlag());
    EXPECT_TRUE(panel->GetOnOffLed()->GetKeyboardFlag());
    PanelClick(0, 56, 130);
    EXPECT_TRUE(panel->GetDryWetKnob()->HasKeyFocus());
    // The synthesizer passes a full refresh's request to clear the flag on at its next tick, after the
    // refresh applied the unit's setting: the setting stays in force.
    panel->UpdateAllControls(true);
    Tick();
    EXPECT_TRUE(panel->GetDryWetKnob()->GetKeyboardFlag());
}

// The strip's tool-tip anchors: the LED and text 2 anchor above their controls (negative y), while
// the meter, the button and text 1 give {0, 0}.
TEST_F(FxStrip, ToolTipAnchorsOfTheStrip)
{
    const struct {
        int32_t kind, index;
        GuiPoint anchor;
    } rows[] = {
        {strip::kLed, 0, {0, -33}},     {strip::kKnob, 0, {56, 94}},   {strip::kFader, 0, {216, 88}},
        {strip::kFader, 1, {216, 138}}, {strip::kText, 2, {2, -12}},   {strip::kMeter, 0, {0, 0}},
        {strip::kButton, 0, {0, 0}},    {strip::kText, 1, {0, 0}},
    };
    for (const auto& row : rows) {
        GuiPoint anchor{};
        panel->GetToolTipPosition(row.kind, row.index, &anchor);
        EXPECT_EQ(anchor, row.anchor) << row.kind << " " << row.index;
    }
}

// A panel whose two layouts show two different backgrounds.
class TwoBackgroundPanel : public NoEffectPanel {
public:
    using NoEffectPanel::NoEffectPanel;
    // Layout 0 shows skin 4; any other layout shows skin 6.
    GuiBitmap* GetSkinBitmap(int32_t i) override { return EffectSkinTable::Get(i == 0 ? 4 : 6); }
};

TEST_F(FxStrip, TheLayoutPicksTheBackgroundAtTheNextFullRefreshOnly)
{
    // The panel is built by hand on unit 0's editor, so the test removes and destroys it itself at
    // the end.
    TwoBackgroundPanel layered(*Unit(0), *FxEditor(0), 0x6E6F6678u);
    ASSERT_TRUE(layered.CreatePanel(editor));
    layered.UpdateAllControls(true);
    GuiBitmap& picture = *layered.GetContext()->GetBitmap();
    // A point clear of the strip where the two backgrounds differ.
    int32_t x = 400, y = 0;
    // Scans x from 400 to 875 and y from 0 down for the first pixel where skins 4 and 6 differ.
    // The comma expression in the increment wraps x back to 400 and advances y. If no pixel
    // differs by row 175, y reaches 176 and the assertion below stops the test.
    for (; x < 876 && guitest::PixelAt(*EffectSkinTable::Get(4), x, y) ==
                          guitest::PixelAt(*EffectSkinTable::Get(6), x, y);
         x = x + 1 < 876 ? x + 1 : (++y, 400))
        if (y >= 176)
            break;
    ASSERT_LT(y, 176);
    // The first refresh ran under layout 0, so the picture shows skin 4 there.
    EXPECT_EQ(guitest::PixelAt(picture, x, y), guitest::PixelAt(*EffectSkinTable::Get(4), x, y));

    // Parameter 13 at 1 makes the layout index 1 at once, before any refresh.
    SetUnitParam(0, 13, 1.0f);
    EXPECT_EQ(layered.GetLayoutIndex(), 1);
    layered.OnParameterChanged(13, 1.0f, true);
    EXPECT_EQ(guitest::PixelAt(picture, x, y), guitest::PixelAt(*EffectSkinTable::Get(4), x, y))
        << "a change of the layout alone redraws nothing";
    layered.UpdateAllControls(true);
    // Only the next full refresh swaps the background to skin 6.
    EXPECT_EQ(guitest::PixelAt(picture, x, y), guitest::PixelAt(*EffectSkinTable::Get(6), x, y));
    editor->RemoveLayer(&layered, false);
    layered.Destroy();
}

// A double click on the Dry/Wet knob of a base EffectPanel must set the editor's modulation target
// to parameters 4, 5 and 6 and mark the layer as wanted. On the No Effect panel the same double
// click must not mark it as wanted.
TEST_F(FxStrip, ADryWetDoubleClickAsksForTheModulationLayerExceptOnTheNoEffectPanel)
{
    // The No Effect panel: nothing opens.
    PanelMouse(0, InputKind::LButtonDblClk, 56, 130);
    EXPECT_FALSE(FxEditor(0)->IsDModWanted());

    // The base panel asks for the layer of parameters 4, 5, 6 right of the knob.
    EffectPanel base(*Unit(0), *FxEditor(0), 0x66316C31u);
    ASSERT_TRUE(base.CreatePanel(editor));
    base.UpdateAllControls(true);
    EXPECT_TRUE(base.OnControlDoubleClick(base.GetDryWetKnob(), 30, 30, 0));
    int32_t source = 0, amount = 0, value = 0;
    FxEditor(0)->GetDModTarget(&source, &amount, &value);
    EXPECT_EQ(source, 4);
    EXPECT_EQ(amount, 5);
    EXPECT_EQ(value, 6);
    EXPECT_TRUE(FxEditor(0)->IsDModWanted());
    // 72 + 57 + 60 = 189 and 1008 + 4 = 1012: the layer opened on the next tick must have its
    // top-left corner at this position.
    EXPECT_EQ(FxEditor(0)->GetDModPosition(), (GuiPoint{72 + 57 + 60, 1008 + 4}));
    // The base panel is gone before the tick, so the layer is opened by the editor's tick and not
    // by the panel.
    editor->RemoveLayer(&base, false);
    base.Destroy();
    // The next tick opens the layer there.
    Tick();
    EXPECT_TRUE(FxEditor(0)->IsDModWanted());
    ASSERT_NE(FxEditor(0)->GetDModLayer(), nullptr);
    EXPECT_EQ(FxEditor(0)->GetDModLayer()->GetRect(), (GuiRect{189, 1012, 389, 1194}));
}

TEST_F(FxStrip, TheDryWetRingCollapsesWhileTheModulationSourceIsOff)
{
    const struct {
        float source, amount, value;
        int32_t low, high, modulated;
    } rows[] = {
        {0.0f, 1.0f, 1.0f, 400, 400, 400},          // Off: whatever the amount
        {0.0f, 0.0f, 0.0f, 400, 400, 400},
        {1.0f / 12.0f, 0.75f, 1.0f, 0, 900, 900},     // amount +0.5 around 0.4, value at its top
        {1.0f / 12.0f, 0.25f, 1.0f, 0, 900, 0},       // amount -0.5
    };
    // Dry/Wet at 0.4 puts the knob's amount start at 400 on its 1000-step travel. With the source
    // at 0 the range collapses onto 400, whatever the amount. An amount of 0.75 (+0.5) spans 0.4 ±
    // 0.5, clipped to 0..900. With the value at its top, the modulated end lands at 900, or at 0
    // for an amount of 0.25 (-0.5).
    for (const auto& row : rows) {
        SetUnitParam(0, 1, 0.4f);
        SetUnitParam(0, 4, row.source);
        SetUnitParam(0, 5, row.amount);
        SetUnitParam(0, 6, row.value);
        Tick();
        const FxAmountKnob* knob = panel->GetDryWetKnob();
        EXPECT_EQ(knob->GetMark(FxAmountKnob::kAmountStart), 400);
        EXPECT_EQ(knob->GetMark(FxAmountKnob::kRangeStart), row.low) << row.source << " " << row.amount;
        EXPECT_EQ(knob->GetMark(FxAmountKnob::kRangeEnd), row.high) << row.source << " " << row.amount;
        EXPECT_EQ(knob->GetMark(FxAmountKnob::kAmountEnd), row.modulated) << row.source << " " << row.amount;
    }
}

// A fake GUI clock, advanced 16 per processed block, so the meters' timing does not depend on real
// time.
uint32_t g_clock = 1000;
uint32_t TestClock() { return g_clock; }

TEST_F(FxStrip, MetersFollowATonePassingTheUnitAndFallAfterIt)
{
    // The previous clock source is restored at the end of the test.
    const GuiClockSource previous = GuiSetClockSource(&TestClock);
    auto level = [&](int32_t i) { return panel->GetMeter(i)->GetPeakLevel(); };
    auto run = [&](int32_t blocks) {
        std::vector<float> left, right;
        for (int32_t b = 0; b < blocks; ++b) {
            host->ProcessReplacing(512, left, right);
            g_clock += 16;
            Tick();
        }
    };
    // Four silent blocks set the quiet baseline of meter 2, against which every meter is compared
    // at the end.
    run(4);
    const float quiet = panel->GetMeter(2)->GetFloatValue();
    // A note-on (status 0x90) for key 60 at velocity 120, followed by 20 blocks, must bring every
    // meter above -30.
    host->SendMidi({{{0x90, 60, 120}, 0}});
    run(20);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_GT(panel->GetMeter(i)->GetFloatValue(), -30.0f) << i;
    EXPECT_GT(level(2), -30.0f);
    host->SendMidi({{{0x80, 60, 0}, 0}});
    // 250 blocks at 16 clock units each move the fake clock on by 4000.
    run(250);  // four seconds: release, fall and the peak hold all over
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_LE(panel->GetMeter(i)->GetFloatValue(), quiet) << i;
    GuiSetClockSource(previous);
}

}  // namespace
}  // namespace halvo::test
