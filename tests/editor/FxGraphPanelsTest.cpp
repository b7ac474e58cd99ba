// The three graph panels in slot 1 of the real window: the Overdrive/Wah and
// 4 Band EQ panels over their EQ graphs, the Multitap Chorus/Delay panel over
// its tap graph. Their mappings both ways, band and tap selection and the
// re-binding at the next tick, drags through the real mouse with the
// graph-edit flag around them, hover texts, and curves that equal what the
// running equaliser computes at the unit's rate.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <vector>
#include <string>

#include "FxEditorRig.h"
#include "effects/OverdriveWahDsp.h"
#include "effects/FourBandEqDsp.h"
#include "engine/ParamQuantise.h"
#include "fxeditor/OverdriveWahPanel.h"
#include "fxeditor/FourBandEqPanel.h"
#include "fxeditor/MultitapDelayPanel.h"
#include "fxeditor/FxGraphBinding.h"
#include "fxeditor/FxControls.h"
#include "gui/GuiTextField.h"
#include "gui/GuiEqGraph.h"
#include "gui/GuiMouse.h"

namespace halvo::test {
namespace {

using namespace pelm::synth::fx;
using pelm::synth::OverdriveWahDsp;
using pelm::synth::FourBandEqDsp;
using pelm::synth::EffectDsp;
using pelm::synth::FilterCoefficients;
namespace panelkind = pelm::synth::fx::panel;

// Modifier bits for the flags argument of the mouse helpers and handlers. In these tests, Alt
// turns a graph drag into a Q edit, and Shift with Alt moves a tenth as far per pixel.
constexpr uint32_t kShiftFlag = 1, kAltFlag = 4;

// Fixture for the graph panels. It opens a panel by effect type, reads the slot-0 LCD texts, finds
// band handles in panel coordinates, reads the synth's value-display suppression as the graph-edit
// flag, and changes the sample rate.
class FxGraphPanel : public FxEditorRig {
protected:
    // Opens the editors on first use, so one test can show several panel types in turn. It uses
    // EXPECT rather than ASSERT because gtest's ASSERT cannot return from a function with a value,
    // so each caller asserts on the null pointer itself.
    template <class Panel>
    Panel* ShowType(int32_t type)
    {
        if (!host)
            OpenEditors();
        auto* panel = OpenPanel<Panel>(type);
        EXPECT_NE(panel, nullptr);
        return panel;
    }
    // An LCD text as it shows: the first one has 4 columns.
    std::string Lcd(int32_t i)
    {
        // The LCD buffer is read as a C string from the panel in slot 0.
        const std::string text = static_cast<const char*>(FxPanel(0)->GetLcdText(i)->GetData());
        // Only LCD 0 is cut, so a hover text such as "Band" compares without the rest of that
        // buffer.
        return i == 0 ? text.substr(0, 4) : text;
    }
    // A handle's place in panel coordinates.
    static GuiPoint HandlePoint(GuiEqGraph* graph, int32_t band)
    {
        // The handle's frequency and gain go through the graph's own FreqToX and GainToY, then get
        // offset by the graph rect's top-left corner. The casts truncate toward zero. PanelDrag
        // and PanelClick take these panel coordinates, while the OnControlMouse* handlers take
        // graph-local ones.
        const GuiEqBand& b = graph->GetBand(band);
        return GuiPoint{graph->GetRect().left + static_cast<int32_t>(graph->FreqToX(b.frequency)),
                        graph->GetRect().top + static_cast<int32_t>(graph->GainToY(b.gain))};
    }
    // The flag the panels raise while a graph drag is in progress and drop on mouse-up.
    bool GraphEditing() { return Synth()->IsFxValueDisplaySuppressed(); }
    void SetRate(float rate)
    {
        // Both the host's own rate and the plugin's rate change. The host field is set before
        // dispatching effSetSampleRate, so anything reading the host's rate during the dispatch
        // sees the new value.
        host->sampleRate = rate;
        host->Dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    }
};

// Builds the record the graph reports. In these tests, kind 0 carries frequency in values[0] and
// gain in values[1]; kind 1 carries only a Q in values[0], so the second value defaults to 0.
GuiEqGraphRecord BandRecord(int32_t kind, int32_t band, float a, float b = 0.0f)
{
    GuiEqGraphRecord r;
    r.kind = kind;
    r.band = band;
    r.values[0] = a;
    r.values[1] = b;
    return r;
}

// ---- Overdrive/Wah ----

TEST_F(FxGraphPanel, OverdriveControlsMapBothWays)
{
    // Effect type 5 opens the Overdrive/Wah panel.
    auto* panel = ShowType<OverdriveWahPanel>(5);
    ASSERT_NE(panel, nullptr);
    // Control-to-parameter rows. Knob 0 writes 0.5 at 900 while knob 1 needs 990 for 1.0, so the
    // knobs use different step counts. Amount knob 1 is inverted and covers only half of parameter
    // 34: 1000 gives 0 and 0 gives 0.5. The slide switch is inverted too.
    const struct {
        int32_t kind, index, value, param;
        float expected;
    } toParam[] = {
        {panelkind::kKnob, 0, 900, 37, 0.5f},      {panelkind::kKnob, 1, 990, 36, 1.0f},
        {panelkind::kKnob, 2, 250, 47, 0.25f},     {panelkind::kAmtKnob, 0, 1000, 38, 1.0f},
        {panelkind::kAmtKnob, 1, 1000, 34, 0.0f},  {panelkind::kAmtKnob, 1, 0, 34, 0.5f},
        {panelkind::kSlideSwitch, 0, 0, 35, 1.0f}, {panelkind::kSlideSwitch, 0, 1, 35, 0.0f},
    };
    for (const auto& row : toParam) {
        SCOPED_TRACE(std::to_string(row.param) + " at " + std::to_string(row.value));
        host->ClearRecords();
        // Every row must produce exactly one automation for its parameter and make that parameter
        // the hover parameter.
        panel->OnControlValueChanged(panel->GetPanelControl(row.kind, row.index), row.value);
        EXPECT_NEAR(UnitParam(0, row.param), row.expected, 2e-6f);
        EXPECT_EQ(CountAutomations(*host, HostParam(0, row.param)), 1u);
        EXPECT_EQ(panel->GetHoverParam(), row.param);
    }
    // Parameter-to-control rows, the reverse path. 0.25 on 37 shows 450 and 0.5 on 36 shows 495,
    // which is linear over each knob's range. On 34, 0.0 shows 1000 and 0.25 shows 500, while
    // 0.75, beyond what the knob reaches, pins at 0. The LEDs show 1 for 0.7 and 0 for 0.3.
    const struct {
        int32_t kind, index, param;
        float value;
        int32_t shown;
    } toControl[] = {
        {panelkind::kKnob, 0, 37, 0.25f, 450},    {panelkind::kKnob, 1, 36, 0.5f, 495},
        {panelkind::kAmtKnob, 1, 34, 0.0f, 1000}, {panelkind::kAmtKnob, 1, 34, 0.25f, 500},
        {panelkind::kAmtKnob, 1, 34, 0.75f, 0},   // above the half the knob reaches
        {panelkind::kSlideSwitch, 0, 35, 0.0f, 1}, {panelkind::kSlideSwitch, 0, 35, 1.0f, 0},
        {panelkind::kLed, 0, 32, 0.7f, 1},         {panelkind::kLed, 1, 48, 0.3f, 0},
    };
    for (const auto& row : toControl) {
        SCOPED_TRACE(std::to_string(row.param) + " = " + std::to_string(row.value));
        SetUnitParam(0, row.param, row.value);
        // A unit value reaches the controls only at the next tick.
        Tick();
        EXPECT_EQ(panel->GetPanelControl(row.kind, row.index)->GetValue(), row.shown);
    }
    // The sweep above the half draws a ring of zero width whatever the pedal does.
    SetUnitParam(0, 20, 1.0f / 12.0f);
    // Parameter 34 still holds 0.75 from the last table row, which is past the half, so both marks
    // stay 0 even with 22 at its top.
    SetUnitParam(0, 22, 1.0f);
    Tick();
    auto* wah = panel->GetPanelControlAs<FxAmountKnob>(panelkind::kAmtKnob, 1);
    EXPECT_EQ(wah->GetMark(FxAmountKnob::kRangeEnd), 0);
    EXPECT_EQ(wah->GetMark(FxAmountKnob::kAmountEnd), 0);
    // With 34 at 0.25, the knob position is 500 (as in the table) and the range mark lands there.
    // With 22 at 0.75, the amount mark is 250.
    SetUnitParam(0, 34, 0.25f);
    SetUnitParam(0, 22, 0.75f);
    Tick();
    EXPECT_EQ(wah->GetMark(FxAmountKnob::kRangeEnd), 500);
    EXPECT_EQ(wah->GetMark(FxAmountKnob::kAmountEnd), 250);

    // LED presses toggle; the release writes nothing.
    for (const auto& [before, after] : {std::pair{0.3f, 1.0f}, std::pair{0.7f, 0.0f}}) {
        // LED 1 drives parameter 48. Each pass starts from the opposite state, so 0.3 toggles to
        // 1.0 and 0.7 toggles to 0.0.
        SetUnitParam(0, 48, before);
        Tick();
        host->ClearRecords();
        GuiControl* led = panel->GetPanelControl(panelkind::kLed, 1);
        // A press is the value with the pressed bit ORed in. The plain 1 that follows is the
        // release, so only one automation is expected.
        panel->OnControlValueChanged(led, static_cast<int32_t>(kGuiValuePressed | 1u));
        panel->OnControlValueChanged(led, 1);
        EXPECT_EQ(UnitParam(0, 48), after);
        EXPECT_EQ(CountAutomations(*host, HostParam(0, 48)), 1u);
    }
}

TEST_F(FxGraphPanel, AMid2DragSendsItsValuesAndTheHandleFollowsWhenTheyReturn)
{
    auto* panel = ShowType<OverdriveWahPanel>(5);
    ASSERT_NE(panel, nullptr);
    auto* graph = static_cast<GuiEqGraph*>(panel->GetGraph());
    const GuiEqBand before = graph->GetBand(2);
    host->ClearRecords();
    // A band-2 drag report at 1000 Hz and -6 dB, sent straight to the panel without the mouse.
    const GuiEqGraphRecord drag = BandRecord(0, 2, 1000.0f, -6.0f);
    panel->OnControlDataChanged(graph, &drag);
    // Band 2 maps to frequency 44 and gain 46, one automation each.
    EXPECT_NEAR(UnitParam(0, 44), 0.04905f, 1e-5f);
    EXPECT_NEAR(UnitParam(0, 46), 1.0f / 3.0f, 1e-5f);
    EXPECT_EQ(CountAutomations(*host, HostParam(0, 44)), 1u);
    EXPECT_EQ(CountAutomations(*host, HostParam(0, 46)), 1u);
    EXPECT_EQ(graph->GetBand(2).frequency, before.frequency) << "the panel does not move the handle itself";
    EXPECT_EQ(graph->GetBand(2).gain, before.gain);
    // The tick feeds the written parameters back into the graph, and only then does the handle
    // reach 1000 Hz and -6 dB.
    Tick();
    EXPECT_NEAR(graph->GetBand(2).frequency, 1000.0f, 0.01f);
    EXPECT_NEAR(graph->GetBand(2).gain, -6.0f, 1e-4f);
    // Closes the edit the data report opened. The 4 Band EQ test shows that mouse-up drops the
    // graph-edit flag.
    panel->OnControlMouseUp(graph, 0, 0, 0);
}

TEST_F(FxGraphPanel, TheGraphEditFlagBracketsEveryDragOfTheRealMouse)
{
    // Types 5 and 6 share the EqGraphEffectPanel base, so one loop covers three Overdrive/Wah
    // bands and four EQ bands.
    for (int32_t type : {5, 6}) {
        SCOPED_TRACE(type);
        auto* panel = ShowType<EqGraphEffectPanel>(type);
        ASSERT_NE(panel, nullptr);
        GuiEqGraph* graph = panel->GetEqGraph();
        for (int32_t band = 0; band < graph->GetBandCount(); ++band) {
            const GuiPoint h = HandlePoint(graph, band);
            host->ClearRecords();
            // The callback runs in the middle of the drag, while the button is still down.
            PanelDrag(0, h, GuiPoint{h.x + 4, h.y - 6}, 0, [&] {
                EXPECT_TRUE(GraphEditing()) << band;
                EXPECT_EQ(graph->GetDraggedBand(), band);
            });
            EXPECT_FALSE(GraphEditing()) << band;
            // The first parameter of each band is the one checked. For type 5 these are 39, 41 and
            // 44; for type 6, band b starts at 35 + 3b. At least two writes are expected: the
            // press moving the handle, then the move.
            EXPECT_GE(CountAutomations(*host, HostParam(0, type == 5 ? std::array{39, 41, 44}[band] : 35 + 3 * band)),
                      2u);
            // The tick rebinds the panel before the next band is dragged.
            Tick();
        }
    }
}

TEST_F(FxGraphPanel, AltDragsChangeOnlyAMidBandsQ)
{
    auto* panel = ShowType<OverdriveWahPanel>(5);
    ASSERT_NE(panel, nullptr);
    GuiEqGraph* graph = panel->GetEqGraph();

    // The low band has no Q: after the press moved the handle to its point
    // (Low Cutoff and Low Gain once each), an Alt-drag sends nothing.
    GuiPoint h = HandlePoint(graph, 0);
    host->ClearRecords();
    PanelDrag(0, h, GuiPoint{h.x + 20, h.y + 10}, kAltFlag);
    EXPECT_EQ(CountAutomations(*host, HostParam(0, 39)), 1u);
    EXPECT_EQ(CountAutomations(*host, HostParam(0, 40)), 1u);
    // The total count of 2 proves the Alt motion added nothing after the press.
    EXPECT_EQ(host->Automations().size(), 2u);
    Tick();

    // Mid 1: 0.1 per pixel (0.01 with Shift) from 0.5 + 9.5 x its parameter,
    // only the Q moves; past the range the unit clamps, and the drag must
    // come back as far.
    SetUnitParam(0, 42, 0.5f);
    Tick();
    h = HandlePoint(graph, 1);
    PanelMouse(0, InputKind::LButtonDown, h.x, h.y);
    // The press already moved the handle, so the frequency and gain read here are the baseline the
    // Alt moves must leave alone.
    const float hz = UnitParam(0, 41), db = UnitParam(0, 43);  // the handle jumped to the press
    host->ClearRecords();
    const struct {
        int32_t dx;
        uint32_t flags;
        // Traced from Q 5.25. Going +20 px at 0.1 gives 7.25, so the parameter is 6.75/9.5.
        // Another 20 px with Shift at 0.01 gives 7.45. At +80 px, Q is 11.45 and the unit clamps
        // at 1.0. At +70 px it is 10.45, still clamped, because the drag keeps the unclamped Q. At
        // +60 px it is 9.45, giving 8.95/9.5.
        float q, tolerance;
    } path[] = {
        {20, kAltFlag, (0.5f + 9.5f * 0.5f + 2.0f - 0.5f) / 9.5f, 1e-5f},
        {40, kAltFlag | kShiftFlag, (4.75f + 2.2f) / 9.5f, 1e-5f},
        {80, kAltFlag, 1.0f, 0.0f},  // Q 11.45
        {70, kAltFlag, 1.0f, 0.0f},  // Q 10.45
        {60, kAltFlag, 8.95f / 9.5f, 1e-4f},
    };
    for (const auto& step : path) {
        // The y offset stays fixed, so any frequency or gain change would come from the horizontal
        // motion alone.
        PanelMouse(0, InputKind::MouseMove, h.x + step.dx, h.y - 8, step.flags);
        EXPECT_NEAR(UnitParam(0, 42), step.q, step.tolerance) << step.dx;
    }
    PanelMouse(0, InputKind::LButtonUp, h.x + 60, h.y - 8, kAltFlag);
    EXPECT_EQ(CountAutomations(*host, HostParam(0, 41)), 0u);
    EXPECT_EQ(CountAutomations(*host, HostParam(0, 43)), 0u);
    EXPECT_EQ(UnitParam(0, 41), hz);
    EXPECT_EQ(UnitParam(0, 43), db);
}

TEST_F(FxGraphPanel, SwitchingTheEditedBandRefreshesThePanelOnceAtTheNextTick)
{
    auto* panel = ShowType<OverdriveWahPanel>(5);
    ASSERT_NE(panel, nullptr);
    GuiControl* graph = panel->GetGraph();
    // Band 0 is already the panel's last band, so only the switch to band 2 should schedule a
    // refresh.
    const GuiEqGraphRecord low = BandRecord(0, 0, 100.0f, 3.0f), mid2 = BandRecord(0, 2, 900.0f, -3.0f);
    panel->OnControlDataChanged(graph, &low);
    EXPECT_FALSE(panel->IsSyncPending()) << "band 0 is the last band of a new panel";
    panel->OnControlDataChanged(graph, &mid2);
    EXPECT_TRUE(panel->IsSyncPending());
    EXPECT_EQ(panel->GetLastBand(), 2);
    Tick();
    EXPECT_FALSE(panel->IsSyncPending());
    // Repeating band 2, then sending a Q for that same band, keeps the last band unchanged, so
    // nothing is pending.
    panel->OnControlDataChanged(graph, &mid2);
    const GuiEqGraphRecord q = BandRecord(1, 2, 3.0f);
    panel->OnControlDataChanged(graph, &q);
    EXPECT_FALSE(panel->IsSyncPending());
    panel->OnControlMouseUp(graph, 0, 0, 0);
}

TEST_F(FxGraphPanel, HoveringAHandleShowsItsBandInTheLcd)
{
    for (int32_t type : {5, 6}) {
        SCOPED_TRACE(type);
        auto* panel = ShowType<EqGraphEffectPanel>(type);
        ASSERT_NE(panel, nullptr);
        GuiEqGraph* graph = panel->GetEqGraph();
        const std::string program = Lcd(1);
        const GuiPoint h = HandlePoint(graph, 1);
        // OnControlMouseMove takes coordinates local to the graph, so the rect origin is taken
        // off. The 2 px offset still lands within the handle's hover reach.
        const int32_t x = h.x - graph->GetRect().left, y = h.y - graph->GetRect().top;
        panel->OnControlMouseMove(graph, x + 2, y - 2, 0);
        EXPECT_EQ(Lcd(0), "Band");
        EXPECT_EQ(Lcd(1), " 2 Freq/Gain    ");
        EXPECT_EQ(Lcd(2).size(), 21u);
        EXPECT_NE(Lcd(2).find("Hz/"), std::string::npos) << Lcd(2);
        EXPECT_NE(Lcd(2).find("dB"), std::string::npos) << Lcd(2);
        // With Alt, the band's Q by name and value.
        panel->OnControlMouseMove(graph, x, y, kAltFlag);
        const std::string qName = type == 5 ? "Mid 1 Q" : "Band 2 Q";
        // LCD 0's four columns and LCD 1's sixteen columns together hold the Q name, padded to 20
        // characters.
        EXPECT_EQ(Lcd(0) + Lcd(1), (qName + "                ").substr(0, 20));
        // For type 5 this is Mid 1's Q at 42. For type 6, band 2's parameters run 38, 39, 40 as
        // frequency, Q and gain, so its Q is 39.
        EXPECT_EQ(panel->GetHoverParam(), type == 5 ? 42 : 39);
        // Off every handle: the program texts again.
        panel->OnControlMouseMove(graph, x + 30, y + 30, 0);
        // A point 30 px off the handle diagonally clears the hover parameter and restores the
        // program name in LCD 1.
        EXPECT_EQ(panel->GetHoverParam(), -1);
        EXPECT_EQ(Lcd(1), program);
    }
}

TEST_F(FxGraphPanel, CtrlClickOnTheGraphRevertsNothingAndStartsNoDrag)
{
    for (int32_t type : {5, 6, 13}) {
        SCOPED_TRACE(type);
        // OpenPanel is called directly with the common base, so the editors are opened here
        // instead of through ShowType.
        if (!host)
            OpenEditors();
        auto* panel = OpenPanel<GraphEffectPanel>(type);
        ASSERT_NE(panel, nullptr);
        const GuiRect r = panel->GetGraph()->GetRect();
        // Only indices 32 to 63 are filled and compared, the range the panels' parameters use in
        // these tests.
        float stored[64];
        for (int32_t i = 32; i < 64; ++i)
            stored[i] = fxprobe::StoredParam(Unit(0), i);
        host->ClearRecords();
        // Every point of the graph on a coarse grid, handles included.
        for (int32_t y = r.top + 2; y < r.bottom; y += 6)
            for (int32_t x = r.left + 2; x < r.right; x += 6)
                PanelClick(0, x, y, kCtrl);
        // No automation, no edit flag and unchanged stored values together show that Ctrl-clicks
        // reach neither a revert nor a drag.
        EXPECT_TRUE(host->Automations().empty());
        EXPECT_FALSE(GraphEditing());
        for (int32_t i = 32; i < 64; ++i)
            EXPECT_EQ(fxprobe::StoredParam(Unit(0), i), stored[i]) << i;
    }
}

// ---- 4 Band EQ ----

TEST_F(FxGraphPanel, TheFreqKnobIsLogarithmicOverALinearParameter)
{
    // Effect type 6 is the 4 Band EQ. Knob 1 is the selected band's frequency, written to 35 for
    // band 1.
    auto* panel = ShowType<FourBandEqPanel>(6);
    ASSERT_NE(panel, nullptr);
    GuiControl* freq = panel->GetPanelControl(panelkind::kKnob, 1);
    const struct {
        int32_t position;
        float param;
    } rows[] = {{0, 0.0f}, {500, 0.03065f}, {1000, 1.0f}};
    for (const auto& row : rows) {
        panel->OnControlValueChanged(freq, row.position);
        EXPECT_NEAR(UnitParam(0, 35), row.param, 2e-5f) << row.position;
    }
    // SelectBand(1) makes band 2 current, so the knob now follows parameter 38 after the tick.
    panel->SelectBand(1);
    Tick();
    // Going the other way, 0.5 is 10010 Hz. log10(10010 / 20) / 3 × 1000 ≈ 899.8, which shows as
    // 900.
    for (const auto& [param, position] : {std::pair{0.5f, 900}, std::pair{0.0f, 0}, std::pair{1.0f, 1000}}) {
        SetUnitParam(0, 38, param);
        Tick();
        EXPECT_EQ(freq->GetValue(), position) << param;
    }
    // Every position comes back through its parameter.
    int32_t mismatches = 0;
    for (int32_t k = 0; k <= 1000; ++k) {
        panel->OnControlValueChanged(freq, k);
        // The knob value goes back through OnParameterChanged directly, so all 1001 positions must
        // survive the log-to-linear-to-log round trip without a tick.
        panel->OnParameterChanged(38, UnitParam(0, 38), false);
        mismatches += freq->GetValue() != k;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(FxGraphPanel, TheTypeSwitchServesBands1And4Only)
{
    auto* panel = ShowType<FourBandEqPanel>(6);
    ASSERT_NE(panel, nullptr);
    SetUnitParam(0, 33, 0.0f);  // band 1 peaking
    SetUnitParam(0, 34, 1.0f);  // band 4 high shelf
    const struct {
        int32_t band;
        bool enabled;
        int32_t position, param;
    } rows[] = {{0, true, 1, 33}, {1, false, 1, -1}, {2, false, 1, -1}, {3, true, 0, 34}, {0, true, 1, 33}};
    GuiControl* type = panel->GetPanelControl(panelkind::kSlideSwitch, 0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.band);
        panel->OnControlValueChanged(panel->GetPanelControl(panelkind::kLed, row.band),
                                     static_cast<int32_t>(kGuiValuePressed | 1u));
        Tick();
        EXPECT_EQ(type->IsEnabled(), row.enabled);
        EXPECT_EQ(type->GetValue(), row.position);
        if (row.param >= 0) {
            // Flipping the switch writes the old position as the value. Band 1 at position 1
            // moving to 0 writes 1.0 to 33. The switch is then set back so the next row starts
            // from the same values.
            panel->OnControlValueChanged(type, 1 - row.position);
            EXPECT_EQ(UnitParam(0, row.param), static_cast<float>(row.position));
            Tick();
            EXPECT_EQ(type->GetValue(), 1 - row.position);
            panel->OnControlValueChanged(type, row.position);
            Tick();
        }
    }
}

TEST_F(FxGraphPanel, ALedSelectsItsBandAtOnceAndTheKnobsFollowAtTheNextTick)
{
    auto* panel = ShowType<FourBandEqPanel>(6);
    ASSERT_NE(panel, nullptr);
    GuiEqGraph* graph = panel->GetEqGraph();
    // Band 1 (index 0) is highlighted when the panel opens.
    EXPECT_EQ(graph->GetHighlightedBand(), 0);
    SetUnitParam(0, 41, 0.5f);   // band 3 Freq
    SetUnitParam(0, 42, 0.25f);  // band 3 Q
    SetUnitParam(0, 43, 0.75f);  // band 3 Gain
    Tick();
    const int32_t before[3] = {panel->GetPanelControl(panelkind::kKnob, 1)->GetValue(),
                               panel->GetPanelControl(panelkind::kKnob, 2)->GetValue(),
                               panel->GetPanelControl(panelkind::kKnob, 3)->GetValue()};
    // A point inside LED 2's rect, so the real mouse path selects band 3.
    const GuiPoint led = {panel->GetPanelControl(panelkind::kLed, 2)->GetRect().left + 8,
                          panel->GetPanelControl(panelkind::kLed, 2)->GetRect().top + 4};
    PanelClick(0, led.x, led.y);
    EXPECT_EQ(panel->GetSelectedBand(), 2);
    EXPECT_EQ(graph->GetHighlightedBand(), 2);
    // The highlight and selection change at the click; the knob values still belong to band 1
    // until the tick.
    EXPECT_EQ(panel->GetPanelControl(panelkind::kKnob, 1)->GetValue(), before[0]) << "knobs move at the next tick";
    Tick();
    // 0.5 gives 900 on the log frequency knob (see above), 0.25 Q gives 250 on a linear 1000-step
    // knob, and 0.75 gain gives 1350 on an 1800-step knob.
    EXPECT_EQ(panel->GetPanelControl(panelkind::kKnob, 1)->GetValue(), 900);
    EXPECT_EQ(panel->GetPanelControl(panelkind::kKnob, 2)->GetValue(), 250);
    EXPECT_EQ(panel->GetPanelControl(panelkind::kKnob, 3)->GetValue(), 1350);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(panel->GetPanelControl(panelkind::kLed, i)->GetValue(), i == 2 ? 1 : 0);
    // The knobs now write band 3.
    panel->OnControlValueChanged(panel->GetPanelControl(panelkind::kKnob, 3), 1800);
    EXPECT_EQ(UnitParam(0, 43), 1.0f);
    EXPECT_EQ(panel->GetHoverParam(), 43);
}

TEST_F(FxGraphPanel, DraggingAnUnselectedBandsHandleSelectsIt)
{
    auto* panel = ShowType<FourBandEqPanel>(6);
    ASSERT_NE(panel, nullptr);
    GuiEqGraph* graph = panel->GetEqGraph();
    host->ClearRecords();
    // A frequency and gain report for band 3 (index 2) while band 1 is selected.
    const GuiEqGraphRecord drag = BandRecord(0, 2, 2000.0f, 6.0f);
    panel->OnControlDataChanged(graph, &drag);
    EXPECT_EQ(CountAutomations(*host, HostParam(0, 41)), 1u);
    EXPECT_EQ(CountAutomations(*host, HostParam(0, 43)), 1u);
    EXPECT_NEAR(UnitParam(0, 41), (2000.0f - 20.0f) / 19980.0f, 1e-6f);
    // Gain is linear over ±18 dB, so 6 dB gives (6 + 18) / 36.
    EXPECT_NEAR(UnitParam(0, 43), 24.0f / 36.0f, 1e-6f);
    EXPECT_EQ(panel->GetSelectedBand(), 2);
    EXPECT_EQ(graph->GetHighlightedBand(), 2);
    // A data report raises the graph-edit flag even without the real mouse, and the mouse-up that
    // follows drops it.
    EXPECT_TRUE(GraphEditing());
    EXPECT_EQ(Lcd(0), "Band");
    EXPECT_EQ(Lcd(1), " 3 Freq/Gain    ");
    panel->OnControlMouseUp(graph, 0, 0, 0);
    EXPECT_FALSE(GraphEditing());
    // An Alt-drag selects as well and shows the Q.
    const GuiEqGraphRecord q = BandRecord(1, 3, 5.25f);
    panel->OnControlDataChanged(graph, &q);
    EXPECT_NEAR(UnitParam(0, 45), 0.5f, 1e-6f);
    EXPECT_EQ(panel->GetSelectedBand(), 3);
    EXPECT_EQ(panel->GetHoverParam(), 45);
    EXPECT_EQ(Lcd(0) + Lcd(1), "Band 4 Q            ");
}

TEST_F(FxGraphPanel, AnUnselectedBandsChangeMovesOnlyItsHandle)
{
    auto* panel = ShowType<FourBandEqPanel>(6);
    ASSERT_NE(panel, nullptr);
    // With band 4 selected, the gain knob is bound to 46.
    panel->SelectBand(3);
    Tick();
    GuiControl* gain = panel->GetPanelControl(panelkind::kKnob, 3);
    const int32_t shown = gain->GetValue();
    // -18 + 0.25 × 36 = -9 dB. This is band 2's gain, so only its handle moves and the knob keeps
    // its value.
    SetUnitParam(0, 40, 0.25f);  // band 2 gain: -9 dB
    Tick();
    EXPECT_EQ(gain->GetValue(), shown);
    EXPECT_NEAR(panel->GetEqGraph()->GetBand(1).gain, -9.0f, 1e-4f);
    SetUnitParam(0, 46, 0.25f);  // band 4 gain moves the knob too
    Tick();
    // 0.25 × 1800 steps = 450.
    EXPECT_EQ(gain->GetValue(), 450);
}

// ---- Multitap Chorus/Delay ----

TEST_F(FxGraphPanel, TheTapKnobsFollowTheSelectedTapFromTheNextTick)
{
    // Effect type 13 is the Multitap Chorus/Delay. Tap t's Delay Time, Depth, Level and Pan sit at
    // 33 + 4t through 36 + 4t.
    auto* panel = ShowType<MultitapDelayPanel>(13);
    ASSERT_NE(panel, nullptr);
    auto* graph = panel->GetTapGraph();
    EXPECT_EQ(panel->GetSelectedTap(), 0);
    EXPECT_EQ(graph->GetHighlightedTap(), 0);
    EXPECT_EQ(panel->GetPanelControl(panelkind::kLed, 0)->GetValue(), 1);
    const float tap3[4] = {0.5f, 0.2f, 0.4f, 0.75f};  // 41 Delay Time, 42 Depth, 43 Level, 44 Pan
    for (int32_t i = 0; i < 4; ++i)
        SetUnitParam(0, 41 + i, tap3[i]);
    Tick();
    const GuiRect led = panel->GetPanelControl(panelkind::kLed, 2)->GetRect();
    // A click inside LED 2's rect selects tap 3. The LEDs and highlight change at once; the knobs
    // change only after the tick.
    PanelClick(0, led.left + 10, led.top + 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(panel->GetPanelControl(panelkind::kLed, i)->GetValue(), i == 2 ? 1 : 0);
    EXPECT_EQ(graph->GetHighlightedTap(), 2);
    Tick();
    // The knob ranges are 1400 steps for Delay Time, 1500 for Depth, 1500 for Level and 1200 for
    // Pan. So 0.5 shows 700, 0.2 shows 300, 0.4 shows 600 and 0.75 shows 900.
    EXPECT_EQ(panel->GetPanelControl(panelkind::kKnob, 1)->GetValue(), 700);   // Delay Time
    EXPECT_EQ(panel->GetPanelControl(panelkind::kKnob, 0)->GetValue(), 300);   // Depth
    EXPECT_EQ(panel->GetPanelControl(panelkind::kKnob, 3)->GetValue(), 600);   // Level
    EXPECT_EQ(panel->GetPanelControl(panelkind::kKnob, 2)->GetValue(), 900);   // Pan
    EXPECT_EQ(panel->GetParamIndex(panelkind::kKnob, 1), 41);
    SetUnitParam(0, 41, 0.25f);
    Tick();
    EXPECT_EQ(panel->GetPanelControl(panelkind::kKnob, 1)->GetValue(), 350);
    // A tap's radius is its Delay Time parameter.
    EXPECT_FLOAT_EQ(graph->GetTap(2).radius, 0.25f);
    // Parameter 37 is tap 2's Delay Time. It is not bound to a knob while tap 3 is selected.
    SetUnitParam(0, 37, 0.8f);  // tap 2's Delay Time moves only its handle
    Tick();
    EXPECT_EQ(panel->GetPanelControl(panelkind::kKnob, 1)->GetValue(), 350);
    EXPECT_FLOAT_EQ(graph->GetTap(1).radius, 0.8f);
}

TEST_F(FxGraphPanel, TheTapKnobsWriteTheSelectedTapOnTheirSteps)
{
    auto* panel = ShowType<MultitapDelayPanel>(13);
    ASSERT_NE(panel, nullptr);
    // Tap 2 is selected, so the rows expect tap 2's parameters 37 to 40. Knob 4 (32) and amount
    // knob 0 (49) are the same for every tap.
    panel->SelectTap(1, false);
    const struct {
        int32_t kind, index, step, param;
        float value;
    } rows[] = {
        {panelkind::kKnob, 1, 700, 37, 0.5f},  {panelkind::kKnob, 2, 600, 40, 0.5f},
        {panelkind::kKnob, 0, 1500, 38, 1.0f}, {panelkind::kKnob, 3, 1500, 39, 1.0f},
        {panelkind::kKnob, 0, 300, 38, 0.2f},  {panelkind::kKnob, 4, 1000, 32, 1.0f},
        {panelkind::kAmtKnob, 0, 250, 49, 0.25f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.param) + " at " + std::to_string(row.step));
        host->ClearRecords();
        panel->OnControlValueChanged(panel->GetPanelControl(row.kind, row.index), row.step);
        EXPECT_NEAR(UnitParam(0, row.param), row.value, 2e-6f);
        EXPECT_EQ(CountAutomations(*host, HostParam(0, row.param)), 1u);
        EXPECT_EQ(panel->GetHoverParam(), row.param);
    }
}

TEST_F(FxGraphPanel, DraggingTap4WritesPanThenDelayTimeAndSelectsIt)
{
    auto* panel = ShowType<MultitapDelayPanel>(13);
    ASSERT_NE(panel, nullptr);
    auto* graph = panel->GetTapGraph();
    // Tap positions come unstretched in x. Stretch maps x to the graph's pixels before the rect
    // offset and rounding give a panel point.
    const GuiPointF p = graph->GetTapPosition(3);
    const GuiRect r = graph->GetRect();
    const int32_t x = r.left + static_cast<int32_t>(std::lround(graph->Stretch(p.x)));
    const int32_t y = r.top + static_cast<int32_t>(std::lround(p.y));
    host->ClearRecords();
    PanelDrag(0, GuiPoint{x, y}, GuiPoint{x - 10, y - 6}, 0, [&] {
        EXPECT_EQ(graph->GetDraggedTap(), 3);
        EXPECT_EQ(panel->GetSelectedTap(), 3);
        EXPECT_EQ(panel->GetPanelControl(panelkind::kLed, 3)->GetValue(), 1);
        EXPECT_TRUE(GraphEditing());
    });
    EXPECT_FALSE(GraphEditing());
    // Each report writes Pan (48), then Delay Time (45), and nothing else.
    std::vector<int32_t> order;
    for (const auto& automation : host->Automations())
        order.push_back(automation.first - HostParam(0, 0));
    ASSERT_GE(order.size(), 4u);
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i], i % 2 == 0 ? 48 : 45) << i;
    Tick();
    // After the tick, tap 4's angle and radius equal the Pan and Delay Time values the drag wrote.
    EXPECT_FLOAT_EQ(graph->GetTap(3).angle, UnitParam(0, 48));
    EXPECT_FLOAT_EQ(graph->GetTap(3).radius, UnitParam(0, 45));
}

TEST_F(FxGraphPanel, TheTapGraphGrabsAndHoversWithinItsDistances)
{
    auto* panel = ShowType<MultitapDelayPanel>(13);
    ASSERT_NE(panel, nullptr);
    auto* graph = panel->GetTapGraph();
    // Tap 1 straight above the centre on the outer radius, the others far from it.
    SetUnitParam(0, 36, 0.5f);
    SetUnitParam(0, 33, 1.0f);
    for (int32_t t = 1; t < 4; ++t) {
        SetUnitParam(0, 36 + 4 * t, 0.0f);
        SetUnitParam(0, 33 + 4 * t, 0.0f);
    }
    Tick();
    const GuiPointF top = graph->GetTapPosition(0);
    // The centre is (106, 102) and the outer radius is 76 px.
    EXPECT_NEAR(top.x, 106.0f, 1e-3f);
    EXPECT_NEAR(top.y, 102.0f - 76.0f, 1e-3f);
    // At angle 0 and radius 0: 34 left of the centre, 37.4 once stretched.
    EXPECT_NEAR(graph->Stretch(graph->GetTapPosition(1).x), 106.0f - 37.4f, 1e-3f);
    GuiMouse* mouse = GuiGetMouse();
    const struct {
        float dy;
        bool hovers, grabs;
    } rows[] = {{4.0f, true, true}, {5.0f, true, true}, {6.0f, false, true}, {7.0f, false, true}, {9.0f, false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dy);
        const auto x = static_cast<int32_t>(std::lround(top.x));
        const auto y = static_cast<int32_t>(std::lround(top.y + row.dy));
        panel->OnControlMouseMove(graph, x, y, 0);
        EXPECT_EQ(panel->GetHoverParam(), row.hovers ? 33 : -1);
        host->ClearRecords();
        // The graph's own button handlers are called, bypassing the panel, to see the grab and the
        // write on the press alone.
        graph->OnLButtonDown(mouse, x, y, 0);
        EXPECT_EQ(graph->GetDraggedTap(), row.grabs ? 0 : -1);
        if (row.grabs) {
            // Grabbed, the handle goes to the press point.
            EXPECT_EQ(CountAutomations(*host, HostParam(0, 33)), 1u);
            // A press dy below the top lowers the radius. The usable span is 76 - 34 = 42 px, so
            // dy = 4 writes 1 - 4/42.
            EXPECT_NEAR(UnitParam(0, 33), 1.0f - row.dy / 42.0f, 1e-4f);
        } else {
            EXPECT_TRUE(host->Automations().empty());
        }
        graph->OnLButtonUp(mouse, x, y, 0);
        // Tap 1 is put back on top so every row measures from the same handle.
        SetUnitParam(0, 33, 1.0f);
        SetUnitParam(0, 36, 0.5f);
        Tick();
    }
    // Hovering tap 2's handle names it and shows its delay and pan.
    const GuiPointF tap2 = graph->GetTapPosition(1);
    // Graph-local coordinates from the tap's position.
    panel->OnControlMouseMove(graph, static_cast<int32_t>(std::lround(tap2.x)), static_cast<int32_t>(std::lround(tap2.y)),
                              0);
    EXPECT_EQ(Lcd(0), "Tap2");
    EXPECT_EQ(Lcd(1), " Delay / Pan    ");
    EXPECT_NE(Lcd(2).find("ms / "), std::string::npos) << Lcd(2);
}

TEST_F(FxGraphPanel, APointOnOrBelowTheCentreLineKeepsTheHandleOnIt)
{
    auto* panel = ShowType<MultitapDelayPanel>(13);
    ASSERT_NE(panel, nullptr);
    auto* graph = panel->GetTapGraph();
    // Pan 0.5 and Delay Time 0.5 put tap 1 above the centre, halfway between the radii.
    SetUnitParam(0, 36, 0.5f);
    SetUnitParam(0, 33, 0.5f);
    Tick();
    GuiMouse* mouse = GuiGetMouse();
    const GuiPointF p = graph->GetTapPosition(0);
    const auto x = static_cast<int32_t>(std::lround(p.x)), y = static_cast<int32_t>(std::lround(p.y));
    graph->OnLButtonDown(mouse, x, y, 0);
    ASSERT_EQ(graph->GetDraggedTap(), 0);
    // Right of the centre and below it: angle 1; then a tenth as far with Shift.
    graph->OnMouseMove(mouse, x + 60, y + 90, 0);
    EXPECT_EQ(UnitParam(0, 36), 1.0f);
    graph->OnMouseMove(mouse, x - 140, y + 90, 0);
    EXPECT_EQ(UnitParam(0, 36), 0.0f);
    graph->OnLButtonUp(mouse, x - 140, y + 90, 0);
}

// ---- curves ----

// The magnitude in dB of the running bands, feedback signs carried, at a rate.
double RunningDb(const FilterCoefficients* bands, int32_t count, double hz, double rate)
{
    // Cascaded bands multiply, so their dB values add.
    double db = 0.0;
    // z1 is e^(-jω) at ω = 2π·hz/rate, standing for z⁻¹. At hz = rate/4, z1 is -j and z2 is -1.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * hz / rate), z2 = z1 * z1;
    for (int32_t b = 0; b < count; ++b) {
        const FilterCoefficients& c = bands[b];
        // The denominator subtracts a1 and a2, matching the sign convention the running bands are
        // stored with.
        db += 20.0 * std::log10(std::abs((double(c.b0) + double(c.b1) * z1 + double(c.b2) * z2) /
                                         (1.0 - double(c.a1) * z1 - double(c.a2) * z2)));
    }
    return db;
}

// The curve's level at a pixel column, and where its last column is.
void ExpectCurveOfRunningBands(EqGraphEffectPanel* panel, EffectDsp* dsp, float rate)
{
    GuiEqGraph* graph = panel->GetEqGraph();
    FilterCoefficients bands[4];
    int32_t count = 0;
    // The band count comes from the DSP type: 4 for the EQ and 3 for Overdrive/Wah. For any other
    // DSP, count stays 0 and the next assertion fails.
    if (auto* eq = dynamic_cast<FourBandEqDsp*>(dsp)) {
        // The buffer is viewed as an array reference of the size each ReadBandCoefficients
        // expects.
        ASSERT_TRUE(eq->ReadBandCoefficients(reinterpret_cast<FilterCoefficients(&)[4]>(bands)));
        count = 4;
    } else if (auto* overdrive = dynamic_cast<OverdriveWahDsp*>(dsp)) {
        ASSERT_TRUE(overdrive->ReadBandCoefficients(reinterpret_cast<FilterCoefficients(&)[3]>(bands)));
        count = 3;
    }
    ASSERT_EQ(count, graph->GetBandCount());
    // The graph must also be built at the unit's rate, not only match at the sampled points.
    EXPECT_EQ(graph->GetSampleRate(), rate);
    const int32_t width = graph->GetRect().Width();
    // Five columns, the last 30 px short of the right edge.
    for (int32_t x : {0, width / 4, width / 2, 3 * width / 4, width - 30}) {
        const float hz = graph->XToFreq(static_cast<float>(x));
        // Columns at or above Nyquist are skipped, since the running filters have no response
        // there.
        if (hz >= 0.5f * rate)
            continue;
        // The graph's curve must agree with the directly computed response within 0.05 dB.
        EXPECT_NEAR(graph->GetResponse(hz, false), RunningDb(bands, count, hz, rate), 0.05) << x << ": " << hz;
    }
}

TEST_F(FxGraphPanel, TheCurveIsTheRunningEqualiserAtTheUnitsRate)
{
    OpenEditors();
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        SetRate(rate);
        for (int32_t type : {5, 6}) {
            SCOPED_TRACE(std::to_string(rate) + " type " + std::to_string(type));
            auto* panel = ShowType<EqGraphEffectPanel>(type);
            ASSERT_NE(panel, nullptr);
            // Bands with character: a cut, a boost and the rest as the program has them.
            SetUnitParam(0, type == 5 ? 43 : 40, 0.9f);
            SetUnitParam(0, type == 5 ? 46 : 43, 0.2f);
            Tick();
            ExpectCurveOfRunningBands(panel, FxEditor(0)->View().dsp, rate);
            // A rate change with the panel up (the synthesizer sends its whole
            // program again, so the panel may be made anew) draws for the new rate.
            const float other = rate == 96000.0f ? 48000.0f : 96000.0f;
            SetRate(other);
            // Two ticks let the program resend and any rebuilt panel settle before it is looked up
            // again.
            Tick();
            Tick();
            // The panel may be a new object after the rate change, so it is fetched again.
            panel = dynamic_cast<EqGraphEffectPanel*>(FxPanel(0));
            ASSERT_NE(panel, nullptr);
            ExpectCurveOfRunningBands(panel, FxEditor(0)->View().dsp, other);
            // The rate is set back so the next type starts at the loop's rate.
            SetRate(rate);
            Tick();
            Tick();
        }
    }
}

TEST_F(FxGraphPanel, ANewPanelDrawsAtTheRateSetWhileAnotherTypeRan)
{
    OpenEditors();
    for (int32_t type : {5, 6}) {
        SCOPED_TRACE(type);
        // The Multitap panel is shown first, so the rate change reaches the unit while another
        // effect type is running.
        ShowType<MultitapDelayPanel>(13);
        SetRate(96000.0f);
        Tick();
        // The EQ-graph panel is built after the rate change, so its curve must already use 96000.
        auto* panel = ShowType<EqGraphEffectPanel>(type);
        ASSERT_NE(panel, nullptr);
        ExpectCurveOfRunningBands(panel, FxEditor(0)->View().dsp, 96000.0f);
        // The rate is reset to 44100 before the next type is checked.
        SetRate(44100.0f);
        Tick();
    }
}

}  // namespace
}  // namespace halvo::test
