// Gestures particular to some effect panels, in slot 1 of the real window:
// the Mastering Limiter's own edit brackets around every press on its
// controls, and the amount knobs of the Exciter and the Decimator (where
// their modulation layers open, and each ring following its own slot).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "FxEditorRig.h"
#include "fxeditor/ExciterPanel.h"
#include "fxeditor/DecimatorPanel.h"
#include "fxeditor/MasteringLimiterPanel.h"
#include "fxeditor/ReverbPanels.h"
#include "fxeditor/FxControls.h"
#include "gui/GuiKnob.h"

namespace halvo::test {
namespace {

using namespace pelm::synth::fx;
namespace kind = pelm::synth::fx::panel;

// Show opens the editors and one panel type in unit 0. EditsOf and CountEdits read the host call
// log, which the rows clear before each gesture so the log holds only that gesture's calls.
class FxPanelGestures : public FxEditorRig {
protected:
    // Show opens the editors on every call, so tests that change type dispatch effEditClose first.
    TableEffectPanel* Show(int32_t type)
    {
        OpenEditors();
        Tick();
        return OpenPanel(type);
    }
    static GuiPoint Centre(const GuiRect& r) { return GuiPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // What the host heard about one unit parameter: B begin, E end, A one or
    // more automations in a row.
    std::string EditsOf(int32_t param)
    {
        std::string seen;
        for (const HostCall& call : host->Calls()) {
            // Only calls for this unit parameter count, mapped to the host's index through
            // HostParam. Other opcodes leave c at 0 and are skipped.
            if (call.index != HostParam(0, param))
                continue;
            char c = 0;
            if (call.opcode == audioMasterBeginEdit)
                c = 'B';
            else if (call.opcode == audioMasterEndEdit)
                c = 'E';
            else if (call.opcode == audioMasterAutomate)
                c = 'A';
            // A run of automations collapses into one A. A drag writing many values and a click
            // writing one both read as a single A: B,B,A,A,A,E,E becomes "BBAEE".
            if (c && !(c == 'A' && !seen.empty() && seen.back() == 'A'))
                seen += c;
        }
        return seen;
    }
    // Counts begins and ends across every parameter, not just one.
    size_t CountEdits()
    {
        return host->CountCalls(audioMasterBeginEdit) + host->CountCalls(audioMasterEndEdit);
    }
};

TEST_F(FxPanelGestures, TheMasteringLimiterBracketsEveryGestureTwiceAndBalanced)
{
    // Type 4 must open the Mastering Limiter's own panel class.
    TableEffectPanel* panel = Show(4);
    ASSERT_NE(dynamic_cast<MasteringLimiterPanel*>(panel), nullptr);
    const GuiPoint threshold = Centre(panel->GetPanelControl(kind::kKnob, 0)->GetRect());
    const GuiPoint release = Centre(panel->GetPanelControl(kind::kKnob, 2)->GetRect());
    const GuiPoint dryWet = Centre(panel->GetDryWetKnob()->GetRect());
    const GuiPoint fader = {panel->GetGainFader(0)->GetRect().left + 98, panel->GetGainFader(0)->GetRect().top + 10};
    const GuiPoint led = Centre(panel->GetOnOffLed()->GetRect());
    // Each row gives where the press lands, how far it drags vertically, the modifier flags, the
    // parameter it touches, and the string EditsOf must return.
    const struct {
        const char* what;
        GuiPoint at;
        int32_t dy;
        uint32_t flags;
        int32_t param;
        const char* edits;
    } rows[] = {
        {"a knob drag: the panel's begin, the knob's, the changes, both ends", threshold, -30, 0, 32, "BBAEE"},
        {"Ctrl+click: the panel's begin, the revert, the end from the release", release, 0, kCtrl, 34, "BAE"},
        {"the strip's Dry/Wet knob: the panel's begin before the knob's", dryWet, -30, 0, 1, "BBAEE"},
        {"the strip's Input Gain fader", fader, 0, 0, 2, "BBAEE"},
        {"the strip's ON/OFF LED", led, 0, 0, 0, "BBAEE"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Every row starts its parameter from 0.3, and the log is cleared, so the edit string
        // holds this gesture alone.
        SetUnitParam(0, row.param, 0.3f);
        Tick();
        host->ClearRecords();
        PanelMouse(0, InputKind::LButtonDown, row.at.x, row.at.y, row.flags);
        // Only rows with a drag send a move; the others press and release in place.
        if (row.dy != 0)
            PanelMouse(0, InputKind::MouseMove, row.at.x, row.at.y + row.dy, row.flags);
        PanelMouse(0, InputKind::LButtonUp, row.at.x, row.at.y + row.dy, row.flags);
        EXPECT_EQ(EditsOf(row.param), row.edits);
        // Begins and ends must balance across all parameters, not only the row's own.
        EXPECT_EQ(host->CountCalls(audioMasterBeginEdit), host->CountCalls(audioMasterEndEdit));
        Tick();
    }

    // Controls bound to no parameter: a meter and the program button.
    host->ClearRecords();
    // Presses at these two points touch no parameter, so no begin or end may reach the host.
    PanelClick(0, 200, 87);
    PanelClick(0, 280, 6);
    EXPECT_EQ(CountEdits(), 0u);
}

TEST_F(FxPanelGestures, AmountKnobsOpenTheirSlotsLayerOnTheirOwnSide)
{
    // Each row gives the effect type, the amount knob's index, and its slot's source parameter,
    // with amount and value at +1 and +2. The last field is the layer's x on the knob's side.
    const struct {
        int32_t type, index, source, layerX;
    } rows[] = {
        {7, 0, 16, 592 + 60},  {7, 1, 20, 592 + 60},  {7, 2, 24, 798 - 196},  // Exciter
        {9, 0, 16, 524 + 60},  {9, 1, 20, 798 - 196}, {9, 2, 24, 660 - 196},  // Decimator
        {9, 3, 28, 660 - 196},
    };
    int32_t shown = -1;
    TableEffectPanel* panel = nullptr;
    for (const auto& row : rows) {
        SCOPED_TRACE("type " + std::to_string(row.type) + " amount knob " + std::to_string(row.index));
        // The editor is closed and reopened only when the type changes, so consecutive rows of one
        // type share a panel.
        if (row.type != shown) {
            if (host)
                host->Dispatch(effEditClose);
            panel = Show(shown = row.type);
        }
        ASSERT_NE(panel, nullptr);
        const GuiPoint c = Centre(panel->GetPanelControl(kind::kAmtKnob, row.index)->GetRect());
        PanelMouse(0, InputKind::LButtonDblClk, c.x, c.y);
        int32_t source = 0, amount = 0, value = 0;
        FxEditor(0)->GetDModTarget(&source, &amount, &value);
        EXPECT_EQ(source, row.source);
        EXPECT_EQ(amount, row.source + 1);
        EXPECT_EQ(value, row.source + 2);
        ASSERT_TRUE(FxEditor(0)->IsDModWanted());
        EXPECT_EQ(FxEditor(0)->GetDModPosition(), (GuiPoint{72 + row.layerX, 1008 + 4}));
        // The target checks above run before the release; the layer itself is looked for only
        // after the release and a Tick.
        PanelMouse(0, InputKind::LButtonUp, c.x, c.y);
        Tick();
        EXPECT_NE(FxEditor(0)->GetDModLayer(), nullptr);
        // The layer would cover the next knob.
        FxEditor(0)->SetDModWanted(false);
        Tick();
    }
}

TEST_F(FxPanelGestures, ADoubleClickOnAReverbKnobOpensNoLayer)
{
    TableEffectPanel* panel = Show(17);
    ASSERT_NE(dynamic_cast<SmoothHallReverbPanel*>(panel), nullptr);
    const GuiPoint c = Centre(panel->GetPanelControl(kind::kKnob, 5)->GetRect());
    PanelMouse(0, InputKind::LButtonDblClk, c.x, c.y);
    PanelMouse(0, InputKind::LButtonUp, c.x, c.y);
    EXPECT_FALSE(FxEditor(0)->IsDModWanted());
}

using Marks = std::array<int32_t, 4>;
// Returns the marks in the order range start, amount start, range end, amount end. Index 1, the
// amount start, is the ring's base.
Marks MarksOf(TableEffectPanel* panel, int32_t index)
{
    auto* knob = panel->GetPanelControlAs<FxAmountKnob>(kind::kAmtKnob, index);
    return {knob->GetMark(GuiAmountKnob::kRangeStart), knob->GetMark(GuiAmountKnob::kAmountStart),
            knob->GetMark(GuiAmountKnob::kRangeEnd), knob->GetMark(GuiAmountKnob::kAmountEnd)};
}

TEST_F(FxPanelGestures, EachAmountKnobsRingFollowsItsOwnSlot)
{
    for (int32_t type : {7, 9}) {
        SCOPED_TRACE("type " + std::to_string(type));
        if (host)
            host->Dispatch(effEditClose);
        TableEffectPanel* panel = Show(type);
        ASSERT_NE(panel, nullptr);
        const FxPanelTable& table = panel->GetTable();
        int32_t knobs = 0;
        // Counts the table's amount knobs. Slot s drives amount knob s through parameters 16 + 4s
        // onward.
        for (int32_t i = 0; i < table.count; ++i)
            knobs += table.controls[i].row.kind == kind::kAmtKnob;
        // Every slot starts with a source, amount 0 and value +0.5, so all rings lie collapsed on
        // their bases before one amount changes.
        for (int32_t s = 0; s < knobs; ++s) {
            SetUnitParam(0, table.controls[0].row.param, 0.5f);
            SetUnitParam(0, 16 + 4 * s, 0.5f);   // a source other than Off
            SetUnitParam(0, 17 + 4 * s, 0.5f);   // amount 0
            SetUnitParam(0, 18 + 4 * s, 0.75f);  // value +0.5
        }
        Tick();
        for (int32_t s = 0; s < knobs; ++s) {
            SCOPED_TRACE("slot " + std::to_string(s));
            // Room for four knobs, the Decimator's count in the rows above. Every knob's marks are
            // kept to show that only slot s's ring moves.
            std::array<Marks, 4> before{};
            for (int32_t k = 0; k < knobs; ++k)
                before[k] = MarksOf(panel, k);
            SetUnitParam(0, 17 + 4 * s, 0.7f);  // amount +0.4
            Tick();
            const Marks moved = MarksOf(panel, s);
            const int32_t base = moved[1];
            // Amount +0.4 spans ±400 around the base, clamped to 0..1000, and amount times value
            // +0.5 puts the amount end 200 above it. For example, base 500 gives 100, 500, 900,
            // 700.
            const Marks wanted{std::max(base - 400, 0), base, std::min(base + 400, 1000), std::min(base + 200, 1000)};
            for (size_t m = 0; m < 4; ++m)
                EXPECT_NEAR(moved[m], wanted[m], 1) << "mark " << m;
            for (int32_t k = 0; k < knobs; ++k) {
                if (k != s) {
                    EXPECT_EQ(MarksOf(panel, k), before[k]) << "amount knob " << k;
                }
            }
            SetUnitParam(0, 16 + 4 * s, 0.0f);  // Off: the ring collapses onto the base
            Tick();
            // With the source Off, all four marks collapse onto the base.
            EXPECT_EQ(MarksOf(panel, s), (Marks{base, base, base, base}));
        }
    }
}

TEST_F(FxPanelGestures, TheSampleRateRingSitsOnTheParametersLinearValue)
{
    TableEffectPanel* panel = Show(9);
    ASSERT_NE(dynamic_cast<DecimatorPanel*>(panel), nullptr);
    // The stored normalised value is 11000/47000, about 0.2340, for a 12000 Hz rate.
    SetUnitParam(0, 33, 11000.0f / 47000.0f);  // 12000 Hz
    Tick();
    EXPECT_EQ(panel->GetPanelControl(kind::kAmtKnob, 0)->GetValue(), 642);
    // The ring's base is that normalised value times 1000, i.e. 234, while the knob's own value
    // reads 642 on its display scale.
    EXPECT_EQ(MarksOf(panel, 0)[1], 234);
}

}  // namespace
}  // namespace halvo::test
