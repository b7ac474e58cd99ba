// The Feedback Reverb panel in slot 1 of the real window: the type LEDs as
// one radio group (lit at and around the type's step boundaries, written on
// press and release, Ctrl+click reverting the type, one tool-tip anchor, no
// keyboard), and its three knobs both ways.

#include <gtest/gtest.h>

#include <string>

#include "FxEditorRig.h"
#include "fxeditor/FeedbackReverbPanel.h"

namespace halvo::test {
namespace {

using pelm::synth::fx::FeedbackReverbPanel;
namespace panelkind = pelm::synth::fx::panel;

// Unit parameter index of the Feedback Reverb's type, the value the four LEDs show and write.
constexpr int32_t kType = 32;
// Index of the Feedback Reverb in the effect-type table; TypeValue(21) is 21 / 21.0 = 1.0, the top
// of the type parameter.
constexpr int32_t kFeedbackReverb = 21;

// Each test starts with unit 1 switched to the Feedback Reverb and its panel built by two ticks,
// as OpenPanel does for unit 0.
class FxFeedbackReverb : public FxEditorRig {
protected:
    void SetUp() override
    {
        FxEditorRig::SetUp();
        OpenEditors();
        SetUnitParam(1, 15, TypeValue(kFeedbackReverb));
        Tick();
        Tick();
        // The cast gives null if slot 1 built another panel class, and the assert then ends the
        // test before any LED or knob is used.
        panel = dynamic_cast<FeedbackReverbPanel*>(FxPanel(1));
        ASSERT_NE(panel, nullptr);
    }
    GuiControl* Led(int32_t i) { return panel->GetPanelControl(panelkind::kLed, i); }
    GuiControl* Knob(int32_t i) { return panel->GetPanelControl(panelkind::kKnob, i); }
    // The LEDs lit, as a bit per LED.
    int32_t Lit()
    {
        // Bit i is set when LED i is lit, so LED 2 alone gives 0b0100 = 4 and the tests can
        // compare the whole group in one value.
        int32_t bits = 0;
        for (int32_t i = 0; i < 4; ++i)
            bits |= Led(i)->GetValue() != 0 ? 1 << i : 0;
        return bits;
    }
    void Press(GuiControl* control, InputKind kind, uint32_t flags = 0)
    {
        // The control's rect is in panel points; PanelMouse turns the centre into a window pixel
        // at view scale 0.5. For example, a rect from 380 to 396 gives panel x 388.
        const GuiRect& r = control->GetRect();
        PanelMouse(1, kind, (r.left + r.right) / 2, (r.top + r.bottom) / 2, flags);
    }
    FeedbackReverbPanel* panel = nullptr;
};

TEST_F(FxFeedbackReverb, OneTypeLedIsLitAtAndAroundItsStepBoundaries)
{
    // Type shows NormToStep(value, 4): the boundaries lie at 0.28125, 0.53125 and 0.78125.
    const struct {
        float value;
        int32_t lit;
    } cases[] = {
        {0.0f, 0b0001},   {0.28f, 0b0001},   {0.2813f, 0b0010}, {1.0f / 3.0f, 0b0010}, {0.5f, 0b0010},
        {0.53f, 0b0010},  {0.5313f, 0b0100}, {0.78f, 0b0100},   {0.7813f, 0b1000},      {0.9f, 0b1000},
        {1.0f, 0b1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value));
        SetUnitParam(1, kType, c.value);
        Tick();
        EXPECT_EQ(Lit(), c.lit);
    }
}

TEST_F(FxFeedbackReverb, ATypeLedWritesItsTypeOnPressAndReleaseAndTheNextRefreshLightsItAlone)
{
    for (int32_t i : {3, 0, 0, 2}) {  // pressing the lit LED writes again
        SCOPED_TRACE(i);
        host->ClearRecords();
        const int32_t hover = panel->GetHoverParam();
        Press(Led(i), InputKind::LButtonDown);
        // The value is already written on the press, before the release. LED i writes i / 3, so
        // LED 2 writes 0.6667.
        EXPECT_FLOAT_EQ(UnitParam(1, kType), i / 3.0f);
        Press(Led(i), InputKind::LButtonUp);
        EXPECT_EQ(CountAutomations(*host, HostParam(1, kType)), 2u) << "press and release";
        EXPECT_EQ(panel->GetHoverParam(), hover) << "the hover parameter stays";
        EXPECT_TRUE(panel->IsSyncPending()) << "a full refresh at the next tick";
        Tick();
        EXPECT_EQ(Lit(), 1 << i);
    }
}

TEST_F(FxFeedbackReverb, CtrlClickOnAnyTypeLedRevertsTheType)
{
    const float stored = fxprobe::SavedParam(Unit(1), kType);
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // This moves the type to the end away from the committed value, so that the revert shows
        // as a change.
        SetUnitParam(1, kType, stored < 0.5f ? 1.0f : 0.0f);
        Tick();
        host->ClearRecords();
        Press(Led(i), InputKind::LButtonDown, kCtrl);
        Press(Led(i), InputKind::LButtonUp, kCtrl);
        EXPECT_EQ(UnitParam(1, kType), stored);
        // The Ctrl press writes no LED type of its own; the only automation is the revert to the
        // committed value.
        EXPECT_EQ(CountAutomations(*host, HostParam(1, kType)), 1u) << "the revert alone";
    }
}

TEST_F(FxFeedbackReverb, TypeLedsShareTheFirstOnesAnchorAndNeverTakeTheKeyboard)
{
    for (int32_t i = 0; i < 4; ++i) {
        GuiPoint anchor{};
        panel->GetToolTipPosition(panelkind::kLed, i, &anchor);
        EXPECT_EQ(anchor.x, 388 - 4) << i;
        EXPECT_EQ(anchor.y, 30) << i;
    }
    GuiPoint tone{};
    panel->GetToolTipPosition(panelkind::kKnob, 1, &tone);
    EXPECT_EQ(tone.x, 594 - 4);
    EXPECT_EQ(tone.y, 66);

    // With the unit's keyboard setting on, a click on the knob takes the focus, so the LED's lack
    // of focus below comes from the LED itself.
    fxprobe::SetKeyboardSetting(Unit(1));
    Tick();
    Press(Knob(0), InputKind::LButtonDown);
    Press(Knob(0), InputKind::LButtonUp);
    EXPECT_TRUE(Knob(0)->HasKeyFocus());
    Press(Led(1), InputKind::LButtonDown);
    Press(Led(1), InputKind::LButtonUp);
    EXPECT_FALSE(Led(1)->HasKeyFocus());
    EXPECT_FALSE(Knob(0)->HasKeyFocus()) << "the press on the LED took the focus from the knob";
}

TEST_F(FxFeedbackReverb, KnobPositionsAndParametersMapBothWays)
{
    SetUnitParam(1, 33, 0.5f);
    Tick();
    // The knob runs from 0 to 1000, so 0.5 shows as 500 and knob 1000 writes 1.0.
    EXPECT_EQ(Knob(0)->GetValue(), 500);
    panel->OnControlValueChanged(Knob(0), 1000);
    EXPECT_EQ(UnitParam(1, 33), 1.0f);
    EXPECT_EQ(panel->GetHoverParam(), 33);
    for (const auto& [index, param] : {std::pair{0, 33}, std::pair{1, 34}, std::pair{2, 35}}) {
        int32_t mismatches = 0;
        // Every knob step from 0 to 1000 goes to the unit and comes back through
        // OnParameterChanged; any step that lands elsewhere counts as a mismatch.
        for (int32_t k = 0; k <= 1000; ++k) {
            panel->OnControlValueChanged(Knob(index), k);
            panel->OnParameterChanged(param, UnitParam(1, param), false);
            mismatches += Knob(index)->GetValue() != k;
        }
        EXPECT_EQ(mismatches, 0) << param;
        // This empties the host's automation record after each knob's 1001 writes.
        host->ClearRecords();
    }
}

}  // namespace
}  // namespace halvo::test
