// The Talking Modulator, Flanger, Phaser and Ensemble panels beyond their
// knobs: the sweep and waveform switches, the modulation rings and layers of
// their amount knobs (the Talking Modulator's slot without an amount, the
// Ensemble's slot 0 that no control shows), and the tool-tip anchors.

#include <gtest/gtest.h>

#include <vector>

#include "FxEditorRig.h"
#include "gui/GuiTestSupport.h"
#include "engine/ParamQuantise.h"
#include "fxeditor/TableEffectPanel.h"
#include "fxeditor/FxControls.h"
#include "fxeditor/DModLayer.h"
#include "gui/GuiCharDisplay.h"
#include "gui/GuiDrawContext.h"

namespace halvo::test {
namespace {

using pelm::synth::NormToStep;
using pelm::synth::fx::TableEffectPanel;
using pelm::synth::fx::FxAmountKnob;

// Four-character control kinds. GetPanelControl, GetPanelControlAs and GetToolTipPosition each
// take one of these, with an index that counts the controls of that kind on the panel.
constexpr int32_t kKnobTag = GuiTag('k', 'n', 'o', 'b');
constexpr int32_t kAmtKnobTag = GuiTag('a', 'k', 'n', 'o');
constexpr int32_t kSwitchTag = GuiTag('s', 'l', 's', 'w');
constexpr int32_t kLedTag = GuiTag('l', 'e', 'd', ' ');
constexpr int32_t kLcdTag = GuiTag('l', 'c', 'd', ' ');
// Effect type numbers passed to OpenPanel. Every test then reads and writes the opened panel's
// parameters through unit 0.
constexpr int32_t kTalkingModulator = 8, kFlanger = 10, kPhaser = 11, kEnsemble = 12;

// Each test starts with the editors open and one Tick run. Open is called again for each row, so
// one test can step through several effect types. PanelPicture turns the panel's drawing into
// bytes for before-and-after comparisons.
class FxModulationPanels : public FxEditorRig {
protected:
    void SetUp() override
    {
        FxEditorRig::SetUp();
        OpenEditors();
        Tick();
    }
    TableEffectPanel* Open(int32_t type) { return OpenPanel(type); }
    // Encodes the bitmap behind the panel's drawing context. The ensemble test treats two equal
    // encodings as a parameter change that redrew nothing.
    std::vector<uint8_t> PanelPicture(TableEffectPanel& panel)
    {
        return guitest::EncodeBitmap(*panel.GetContext()->GetBitmap());
    }
};

TEST_F(FxModulationPanels, SwitchHalvesWriteTheirValuesAndDraggingMovesNothing)
{
    // Each row gives the switch's unit parameter and the value a press on each half stores. The
    // sweep mode is the one switch whose left half stores 1.0.
    const struct {
        const char* what;
        int32_t type, param;
        float leftValue, rightValue;  // what a press on each half writes
    } rows[] = {
        {"sweep mode: left LFO, right Manual", kTalkingModulator, 32, 1.0f, 0.0f},
        {"flanger waveform: left Triangle, right Sine", kFlanger, 33, 0.0f, 1.0f},
        {"phaser waveform", kPhaser, 32, 0.0f, 1.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TableEffectPanel* panel = Open(row.type);
        ASSERT_NE(panel, nullptr);
        GuiControl* slide = panel->GetPanelControl(kSwitchTag, 0);
        ASSERT_NE(slide, nullptr);
        const GuiRect r = slide->GetRect();
        // Presses land a quarter and three quarters of the way across the switch, halfway down. A
        // switch 40 wide starting at x=100 is pressed at 110 and 130, each well inside its half.
        const int32_t left = r.left + r.Width() / 4, right = r.left + 3 * r.Width() / 4, y = r.top + r.Height() / 2;
        PanelClick(0, left, y);
        EXPECT_EQ(UnitParam(0, row.param), row.leftValue);
        Tick();
        // The left half reads as position 1 on every row, whichever value it stores. So the
        // position follows the side pressed, not the stored number.
        EXPECT_EQ(slide->GetValue(), 1) << "the left half is position 1";
        PanelClick(0, right, y);
        EXPECT_EQ(UnitParam(0, row.param), row.rightValue);
        Tick();
        EXPECT_EQ(slide->GetValue(), 0);
        // A drag from the right half to the left one writes nothing more.
        host->ClearRecords();
        PanelDrag(0, GuiPoint{right, y}, GuiPoint{left, y});
        // The drag starts on the right half and ends on the left, yet the stored value stays at
        // the right half's value: only a press picks a side.
        EXPECT_EQ(UnitParam(0, row.param), row.rightValue);
        // A stored value between the two shows the position of its side of 0.5.
        SetUnitParam(0, row.param, 0.3f);
        Tick();
        // 0.3 is below 0.5, so it falls on the side of the half that stores 0.0. The waveform
        // switches store 0.0 on the left and show 1; the sweep mode stores 0.0 on the right and
        // shows 0.
        EXPECT_EQ(slide->GetValue(), row.leftValue == 0.0f ? 1 : 0);
    }
}

TEST_F(FxModulationPanels, TheManualVoiceKnobShowsAndOpensSlotZeroWithoutAnAmount)
{
    TableEffectPanel* panel = Open(kTalkingModulator);
    ASSERT_NE(panel, nullptr);
    // This knob is bound to slot 0: source 16 and value 18, as the double-click below confirms.
    // The slot has no amount parameter of its own.
    auto* knob = panel->GetPanelControlAs<FxAmountKnob>(kAmtKnobTag, 0);
    ASSERT_NE(knob, nullptr);
    // Each row holds slot 0's source and value, then the expected range-end and amount-end marks
    // on the knob's 0..1000 scale.
    const struct {
        float source, value;
        int32_t high, modulated;
    } rows[] = {
        {0.0f, 0.7f, 0, 0},                // source Off: nothing
        {1.0f / 12.0f, 0.7f, 1000, 700},   // any source: the whole travel, the value itself
        {6.0f / 12.0f, 0.25f, 1000, 250},
    };
    for (const auto& row : rows) {
        SetUnitParam(0, 33, 0.4f);  // the knob's own value plays no part
        SetUnitParam(0, 17, 0.9f);  // nor does the slot's amount, which this effect lacks
        SetUnitParam(0, 16, row.source);
        SetUnitParam(0, 18, row.value);
        Tick();
        // Parameter 33 at 0.4, scaled to the 0..1000 knob, gives 400 in every row; the slot moves
        // only the ring.
        EXPECT_EQ(knob->GetValue(), 400);
        // Both start marks stay at 0, so the ring is drawn from the bottom of the travel rather
        // than from the knob's value.
        EXPECT_EQ(knob->GetMark(FxAmountKnob::kRangeStart), 0);
        EXPECT_EQ(knob->GetMark(FxAmountKnob::kAmountStart), 0);
        // With any source other than Off, the range covers the whole travel and the amount end is
        // the slot's value times 1000: 0.25 gives 250, 0.7 gives 700.
        EXPECT_EQ(knob->GetMark(FxAmountKnob::kRangeEnd), row.high) << row.source;
        EXPECT_EQ(knob->GetMark(FxAmountKnob::kAmountEnd), row.modulated) << row.source;
    }

    const GuiPoint c = Centre(knob);
    // A double-click on the knob picks the slot to edit. Amount comes back as -1 because this slot
    // has no amount parameter.
    PanelMouse(0, InputKind::LButtonDblClk, c.x, c.y);
    int32_t source = 0, amount = 0, value = 0;
    FxEditor(0)->GetDModTarget(&source, &amount, &value);
    EXPECT_EQ(source, 16);
    EXPECT_EQ(amount, -1);
    EXPECT_EQ(value, 18);
    // Every layer position in these tests is the offset 72,1008 plus an x for the layer, with 4
    // added to y. Here that x is 590 + 60, the form used for one of the two sides.
    EXPECT_EQ(FxEditor(0)->GetDModPosition(), (GuiPoint{72 + 590 + 60, 1008 + 4}));
    // The layer is looked for only after a Tick, once the double-click's request has been acted
    // on.
    Tick();
    ASSERT_NE(FxEditor(0)->GetDModLayer(), nullptr);
    auto* field = FxEditor(0)->GetDModLayer()->GetAmountField();
    // Either a missing amount field or a hidden one passes as the no-amount form.
    EXPECT_TRUE(!field || !field->IsShown()) << "the no-amount form";
}

TEST_F(FxModulationPanels, AmountKnobsOpenTheirSlotsLayerOnTheirSide)
{
    // Rows written as an x plus 60 open the layer on one side; rows written as an x minus 196 open
    // it on the other. Source, amount and value are the slot's three consecutive parameters: 16-18
    // for slot 0, 20-22 for slot 1.
    const struct {
        int32_t type, index;
        int32_t source, amount, value;
        int32_t layerX;
    } rows[] = {
        {kTalkingModulator, 1, 20, 21, 22, 488 + 60},
        {kFlanger, 0, 16, 17, 18, 592 + 60},
        {kPhaser, 0, 16, 17, 18, 592 + 60},
        {kPhaser, 1, 20, 21, 22, 694 - 196},
        {kEnsemble, 0, 20, 21, 22, 696 - 196},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "type " << row.type << " amount knob " << row.index);
        TableEffectPanel* panel = Open(row.type);
        ASSERT_NE(panel, nullptr);
        // Clearing the wanted flag first makes IsDModWanted below report this double-click alone.
        FxEditor(0)->SetDModWanted(false);
        Tick();  // the previous layer goes
        const GuiPoint c = Centre(panel->GetPanelControl(kAmtKnobTag, row.index));
        PanelMouse(0, InputKind::LButtonDblClk, c.x, c.y);
        int32_t source = 0, amount = 0, value = 0;
        FxEditor(0)->GetDModTarget(&source, &amount, &value);
        EXPECT_EQ(source, row.source);
        EXPECT_EQ(amount, row.amount);
        EXPECT_EQ(value, row.value);
        EXPECT_TRUE(FxEditor(0)->IsDModWanted());
        EXPECT_EQ(FxEditor(0)->GetDModPosition(), (GuiPoint{72 + row.layerX, 1008 + 4}));
    }
    // The ensemble's High Damp knob, modulated by slot 0, opens nothing.
    TableEffectPanel* ensemble = Open(kEnsemble);
    ASSERT_NE(ensemble, nullptr);
    FxEditor(0)->SetDModWanted(false);
    // The ensemble's plain knob 0 is modulated by slot 0, yet a double-click leaves the flag
    // false: only amount knobs open a layer here.
    const GuiPoint c = Centre(ensemble->GetPanelControl(kKnobTag, 0));
    PanelMouse(0, InputKind::LButtonDblClk, c.x, c.y);
    EXPECT_FALSE(FxEditor(0)->IsDModWanted());
}

TEST_F(FxModulationPanels, TheRateKnobsRingFollowsLfoFreqInEitherMode)
{
    // Flanger: slot 0 on the rate knob; phaser: slot 1 on Depth as well.
    TableEffectPanel* panel = Open(kPhaser);
    ASSERT_NE(panel, nullptr);
    // Knob 0 shows LFO Freq (35), or LFO Times when synchronised, and carries slot 0. Knob 1 shows
    // Depth (41) and carries slot 1.
    auto* rate = panel->GetPanelControlAs<FxAmountKnob>(kAmtKnobTag, 0);
    auto* depth = panel->GetPanelControlAs<FxAmountKnob>(kAmtKnobTag, 1);
    SetUnitParam(0, 35, 0.6f);  // LFO Freq
    SetUnitParam(0, 41, 0.2f);  // Depth
    SetUnitParam(0, 16, 1.0f / 12.0f);
    SetUnitParam(0, 17, 0.6f);  // amount +0.2
    SetUnitParam(0, 18, 1.0f);  // value +1
    SetUnitParam(0, 20, 0.0f);  // slot 1 Off
    SetUnitParam(0, 21, 1.0f);
    SetUnitParam(0, 36, 1.0f);  // synchronised: the knob shows LFO Times
    Tick();
    // Worked through: base 0.6 gives 600. Amount +0.2 makes the range 600 ± 200, i.e. 400..800.
    // Amount times value +1 puts the amount end at 800.
    EXPECT_EQ(rate->GetMark(FxAmountKnob::kAmountStart), 600) << "the ring stays on LFO Freq";
    EXPECT_EQ(rate->GetMark(FxAmountKnob::kRangeStart), 400);
    EXPECT_EQ(rate->GetMark(FxAmountKnob::kRangeEnd), 800);
    EXPECT_EQ(rate->GetMark(FxAmountKnob::kAmountEnd), 800);
    for (int32_t mark : {FxAmountKnob::kRangeStart, FxAmountKnob::kAmountStart,
                         FxAmountKnob::kRangeEnd, FxAmountKnob::kAmountEnd})
        EXPECT_EQ(depth->GetMark(mark), 200) << "slot 1 Off collapses Depth's ring onto its value";
    SetUnitParam(0, 36, 0.0f);
    SetUnitParam(0, 35, 0.3f);
    Tick();
    // Out of synchronised mode, the knob itself shows LFO Freq (0.3 as 300), and the ring's base
    // follows it.
    EXPECT_EQ(rate->GetValue(), 300);
    EXPECT_EQ(rate->GetMark(FxAmountKnob::kAmountStart), 300);
}

TEST_F(FxModulationPanels, TheEnsemblesSlotZeroRedrawsNothingWhileSlotOneMovesTheRing)
{
    TableEffectPanel* panel = Open(kEnsemble);
    ASSERT_NE(panel, nullptr);
    // Slot 1 (parameters 20-21) gets a source and amount 0.5, which is amount 0, so its ring
    // starts collapsed.
    SetUnitParam(0, 34, 0.5f);
    SetUnitParam(0, 20, 1.0f / 12.0f);
    SetUnitParam(0, 21, 0.5f);
    Tick();
    // The snapshot is taken after the Tick, so it holds the drawn state with slot 1 set.
    const std::vector<uint8_t> before = PanelPicture(*panel);
    for (int32_t p : {16, 17, 18})
        SetUnitParam(0, p, 0.8f);
    Tick();
    EXPECT_EQ(PanelPicture(*panel), before) << "slot 0 modulates High Damp, which shows no ring";
    // Amount 1.0 is +1, which spreads slot 1's ring and so must change the picture.
    SetUnitParam(0, 21, 1.0f);
    Tick();
    EXPECT_NE(PanelPicture(*panel), before);
    auto* intensity = panel->GetPanelControlAs<FxAmountKnob>(kAmtKnobTag, 0);
    // With amount +1 the range is the base ± 1000, which clamps to 0 and 1000 whatever the base.
    EXPECT_EQ(intensity->GetMark(FxAmountKnob::kRangeStart), 0);
    EXPECT_EQ(intensity->GetMark(FxAmountKnob::kRangeEnd), 1000);
}

TEST_F(FxModulationPanels, ToolTipAnchorsInBothLayouts)
{
    // Each row gives a control kind and index and the anchor expected for it. The same anchor is
    // required under both values of parameter 13, the layout.
    const struct {
        int32_t type, kind, index;
        GuiPoint anchor;
    } rows[] = {
        {kTalkingModulator, kSwitchTag, 0, {368, 27}},  {kTalkingModulator, kLedTag, 0, {430, 119}},
        {kTalkingModulator, kKnobTag, 0, {800, 100}},   {kTalkingModulator, kAmtKnobTag, 1, {488, 96}},
        {kFlanger, kSwitchTag, 0, {368, 31}},           {kFlanger, kLedTag, 0, {502, 117}},
        {kFlanger, kKnobTag, 5, {800, 100}},            {kPhaser, kAmtKnobTag, 1, {694, 96}},
        {kEnsemble, kKnobTag, 0, {486, 66}},            {kEnsemble, kAmtKnobTag, 0, {692, 62}},
    };
    for (float layout : {0.0f, 1.0f}) {
        for (const auto& row : rows) {
            // The panel is reopened on every row because the rows mix four effect types.
            TableEffectPanel* panel = Open(row.type);
            ASSERT_NE(panel, nullptr);
            SetUnitParam(0, 13, layout);
            Tick();
            GuiPoint anchor{};
            panel->GetToolTipPosition(row.kind, row.index, &anchor);
            EXPECT_EQ(anchor, row.anchor) << "layout " << layout << " type " << row.type << " index " << row.index;
        }
    }
}

TEST_F(FxModulationPanels, TheBaseNoteDisplayShowsTheNoteAndItsPressOpensTheNoteMenu)
{
    // Each row holds the note parameter, the display's top-left, a stored normalised value, and
    // the expected text and checked item.
    const struct {
        const char* what;
        int32_t type, note;
        GuiPoint lcd;
        float stored;
        const char* text;  // the display's four columns
        int32_t checked;   // the menu's check mark
    } rows[] = {
        {"talking modulator, default 1/4", kTalkingModulator, 37, {344, 126}, 4.0f / 7.0f, "1/4 ", 4},
        {"talking modulator, between 1/4T and 1/4", kTalkingModulator, 37, {344, 126}, 0.5f, "1/4 ", 3},
        {"talking modulator, 1/16", kTalkingModulator, 37, {344, 126}, 0.0f, "1/16", 0},
        // The flanger's and phaser's units keep the note on its steps: display and mark agree.
        {"phaser, stored on its step", kPhaser, 38, {500, 42}, 0.5f, "1/4 ", 4},
        {"phaser, 1/1", kPhaser, 38, {500, 42}, 1.0f, "1/1 ", 7},
        {"flanger, stored on its step", kFlanger, 39, {500, 42}, 0.5f, "1/4 ", 4},
        {"flanger, 1/8T", kFlanger, 39, {500, 42}, 0.2f, "1/8T", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TableEffectPanel* panel = Open(row.type);
        ASSERT_NE(panel, nullptr);
        auto* lcd = panel->GetPanelControlAs<GuiCharDisplay>(kLcdTag, 0);
        ASSERT_NE(lcd, nullptr);
        EXPECT_EQ((GuiPoint{lcd->GetRect().left, lcd->GetRect().top}), row.lcd);
        SetUnitParam(0, row.note, row.stored);
        Tick();
        // The Talking Modulator keeps 0.5 unsnapped. It lies between item 3 (3/7, about 0.43) and
        // item 4 (4/7, about 0.57): the display shows item 4's 1/4, while the check mark below
        // sits on item 3.
        EXPECT_STREQ(lcd->GetText(), row.text);

        // A press opens the menu at the display, its note checked; a choice writes it.
        const size_t before = menus.Shown().size();
        // The next menu is scripted to choose id 8. The checks below show that choice lands on
        // item 7, "1/1", and stores 1.0.
        menus.ChooseId(8);
        host->ClearRecords();
        PanelMouse(0, InputKind::LButtonDown, row.lcd.x + 30, row.lcd.y + 8);
        PanelMouse(0, InputKind::LButtonUp, row.lcd.x + 30, row.lcd.y + 8);
        const auto shown = menus.Shown();
        ASSERT_EQ(shown.size(), before + 1);
        int32_t checked = -1, count = 0;
        // Counts the checked items, so exactly one check mark is required, at the row's index.
        for (size_t i = 0; i < shown.back().items.size(); ++i)
            if (shown.back().items[i].checked)
                checked = static_cast<int32_t>(i), ++count;
        EXPECT_EQ(checked, row.checked);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(shown.back().items[7].text, "1/1  ");
        // The menu's corner is the display's top-left in skin pixels, halved into client units.
        // For the Talking Modulator, 72+344 and 1008+126 give 208,567, which ClientToScreen then
        // moves to the screen.
        GuiPoint corner{(72 + row.lcd.x) / 2, (1008 + row.lcd.y) / 2};
        editor->ClientToScreen(&corner);
        EXPECT_EQ((GuiPoint{shown.back().screenX, shown.back().screenY}), corner);
        EXPECT_EQ(UnitParam(0, row.note), 1.0f);
        Tick();
        EXPECT_STREQ(lcd->GetText(), "1/1 ");

        // Dismissed: nothing; Ctrl+click: back to the stored program, no menu.
        menus.Dismiss();
        host->ClearRecords();
        // With the menu dismissed, the value stays at 1.0 and the host hears no automation.
        PanelClick(0, row.lcd.x + 30, row.lcd.y + 8);
        EXPECT_EQ(UnitParam(0, row.note), 1.0f);
        EXPECT_TRUE(host->Automations().empty());
        const size_t shownBefore = menus.Shown().size();
        // With Ctrl held, the click restores the unit's saved program value for the note and opens
        // no menu.
        PanelClick(0, row.lcd.x + 30, row.lcd.y + 8, kCtrl);
        EXPECT_EQ(UnitParam(0, row.note), fxprobe::SavedParam(Unit(0), row.note));
        EXPECT_EQ(menus.Shown().size(), shownBefore);
    }
}

}  // namespace
}  // namespace halvo::test
