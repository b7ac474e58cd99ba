// Switches and LED groups of the effect panels in slot 1 of the real window:
// the Compressor's multi-position switches (a press moves to the next
// position and wraps, a keyboard step arrives as a position, the strip's
// frames follow) and the Distortion's radio group of type LEDs.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FxEditorRig.h"
#include "engine/ParamQuantise.h"
#include "fxeditor/CompressorPanel.h"
#include "fxeditor/DistortionPanel.h"
#include "fxeditor/FxControls.h"
#include "gui/GuiKey.h"

namespace halvo::test {
namespace {

using namespace pelm::synth::fx;
namespace kind = pelm::synth::fx::panel;

// Fixture for slot 1's effect panels, with helpers that open a panel of a given effect type, click
// a control's centre and capture the pixels under a control, so tests can check values, host
// automations and drawn frames together.
class FxPanelSwitches : public FxEditorRig {
protected:
    // Opens the editors and ticks once before asking for the panel, because the panel is opened
    // only after that first tick. The result may be null, so every caller asserts it.
    template <class Panel>
    Panel* Show(int32_t type)
    {
        OpenEditors();
        Tick();
        return OpenPanel<Panel>(type);
    }
    // Presses at the centre of the control's rect in panel 0, with integer division rounding the
    // centre down. Optional modifier flags such as kCtrl go with the press.
    void Click(GuiControl* control, uint32_t flags = 0)
    {
        const GuiRect& r = control->GetRect();
        PanelClick(0, (r.left + r.right) / 2, (r.top + r.bottom) / 2, flags);
    }
    // The panel's pixels under a control.
    std::vector<uint32_t> PixelsOf(GuiControl* control)
    {
        // Reads panel 0's bitmap over the half-open rect, row by row from top to bottom. Two
        // captures of the same control therefore line up element by element and can be compared
        // whole.
        GuiBitmap& bitmap = *FxPanel(0)->GetContext()->GetBitmap();
        const GuiRect& r = control->GetRect();
        std::vector<uint32_t> pixels;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                pixels.push_back(guitest::PixelAt(bitmap, x, y));
        return pixels;
    }
};

TEST_F(FxPanelSwitches, ACompressorSwitchPressMovesToTheNextPositionAndWraps)
{
    auto* panel = Show<CompressorPanel>(2);
    ASSERT_NE(panel, nullptr);
    // Each row gives a switch index, its unit parameter and its number of positions. Position p
    // stores p/(positions-1): four positions store 0, 1/3, 2/3 and 1, and two positions store 0
    // and 1.
    const struct {
        int32_t index, param, positions;
    } switches[] = {{0, 32, 4}, {1, 33, 2}, {2, 42, 4}};
    for (const auto& s : switches) {
        SCOPED_TRACE("switch " + std::to_string(s.index));
        GuiControl* control = panel->GetPanelControl(kind::kSwitch, s.index);
        ASSERT_NE(control, nullptr);
        // Each switch starts from position 0, and the tick draws it before frame 0 is captured.
        // Records are cleared only afterwards, so the automation count below starts at zero.
        SetUnitParam(0, s.param, 0.0f);
        Tick();
        std::vector<std::vector<uint32_t>> frames{PixelsOf(control)};
        host->ClearRecords();
        for (int32_t press = 1; press <= s.positions; ++press) {
            Click(control);
            // For four positions, presses 1 to 4 expect positions 1, 2, 3 and then 0, so the last
            // press is the wrap.
            const int32_t position = press % s.positions;
            EXPECT_FLOAT_EQ(UnitParam(0, s.param), static_cast<float>(position) / (s.positions - 1));
            // The count is cumulative since the clear, so n automations after press n means each
            // whole click wrote exactly once.
            EXPECT_EQ(CountAutomations(*host, HostParam(0, s.param)), static_cast<size_t>(press))
                << "the release writes nothing";
            Tick();
            EXPECT_EQ(control->GetValue(), position);
            // The wrap press's frame is not stored here; after the loop it is compared with frame
            // 0 instead.
            if (press < s.positions)
                frames.push_back(PixelsOf(control));
        }
        // Each position shows its own frame of the strip; the wrap shows the first again.
        for (size_t i = 0; i < frames.size(); ++i)
            for (size_t j = i + 1; j < frames.size(); ++j)
                EXPECT_NE(frames[i], frames[j]) << "positions " << i << " and " << j;
        EXPECT_EQ(PixelsOf(control), frames[0]);
    }

    // A value between the steps shows its bin and a press moves on from there.
    SetUnitParam(0, 32, 0.3f);
    Tick();
    GuiControl* source = panel->GetPanelControl(kind::kSwitch, 0);
    EXPECT_EQ(source->GetValue(), 1);
    Click(source);
    EXPECT_FLOAT_EQ(UnitParam(0, 32), 2.0f / 3.0f);
    SetUnitParam(0, 32, 1.0f);
    Click(source);
    EXPECT_EQ(UnitParam(0, 32), 0.0f);
}

// The switches' focus halo is wider than their brackets: a switch that
// repaints must not wipe the neighbours its halo reaches.
TEST_F(FxPanelSwitches, ACompressorSwitchRepaintsWithoutTouchingItsNeighbours)
{
    auto* panel = Show<CompressorPanel>(2);
    ASSERT_NE(panel, nullptr);
    // Each row names a pressed switch and a neighbouring control whose pixels must come through
    // the repaint unchanged.
    const struct {
        int32_t pressed, neighbourKind, neighbourIndex;
    } rows[] = {
        {1, kind::kSwitch, 0},  // Envelope Detect beside Envelope Source
        {0, kind::kSwitch, 1},
        {2, kind::kLed, 0},  // Sidechain Type under the Sidechain LED
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("switch " + std::to_string(row.pressed));
        GuiControl* neighbour = panel->GetPanelControl(row.neighbourKind, row.neighbourIndex);
        // The neighbour is repainted whole first, so the "before" capture does not depend on which
        // control happened to paint last.
        neighbour->SetDirty(true);  // whole again, whichever control painted last
        Tick();
        const std::vector<uint32_t> before = PixelsOf(neighbour);
        Click(panel->GetPanelControl(kind::kSwitch, row.pressed));
        Tick();
        EXPECT_EQ(PixelsOf(neighbour), before);
    }
}

TEST_F(FxPanelSwitches, ACompressorSwitchStepsByKeyboardThroughThePositionItReports)
{
    auto* panel = Show<CompressorPanel>(2);
    ASSERT_NE(panel, nullptr);
    // The setting must be on before the click, or the click would not give the switch keyboard
    // focus.
    fxprobe::SetKeyboardSetting(Unit(0));
    // Starting from the last position (1.0 of four positions) makes the focusing click wrap to
    // position 0, which is the start that the step table assumes.
    SetUnitParam(0, 42, 1.0f);
    Tick();
    auto* sidechain = panel->GetPanelControlAs<FxSwitch>(kind::kSwitch, 2);
    ASSERT_NE(sidechain, nullptr);
    EXPECT_TRUE(sidechain->GetKeyboardFlag());
    Click(sidechain);  // wraps to position 0 and takes the focus
    Tick();
    ASSERT_TRUE(sidechain->HasKeyFocus());
    ASSERT_EQ(UnitParam(0, 42), 0.0f);

    // Right, Up and NumPadPlus step up, and Left, Down and NumPadMinus step down. Right at
    // position 3 and Left at position 0 stay where they are. Each position p must store p/3.
    const struct {
        int32_t key, position;
    } steps[] = {{kGuiKeyRight, 1}, {kGuiKeyUp, 2}, {kGuiKeyNumPadPlus, 3}, {kGuiKeyRight, 3},
                 {kGuiKeyLeft, 2},  {kGuiKeyDown, 1}, {kGuiKeyNumPadMinus, 0}, {kGuiKeyLeft, 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE("key " + std::to_string(step.key));
        host->ClearRecords();
        Key(step.key);
        EXPECT_FLOAT_EQ(UnitParam(0, 42), static_cast<float>(step.position) / 3.0f);
        // A step past either end asks for nothing.
        const bool moved = step.position != sidechain->GetValue();
        EXPECT_EQ(CountAutomations(*host, HostParam(0, 42)), moved ? 1u : 0u);
        if (moved) {
            EXPECT_EQ(panel->GetHoverParam(), 42);
        }
        Tick();
        EXPECT_EQ(sidechain->GetValue(), step.position);
    }
}

TEST_F(FxPanelSwitches, CompressorLedsToggleOnThePressOnly)
{
    auto* panel = Show<CompressorPanel>(2);
    ASSERT_NE(panel, nullptr);
    // 0.5 shows the Lookahead LED lit (value 1), so a single toggle must store 0.
    SetUnitParam(0, 39, 0.5f);
    Tick();
    GuiControl* lookahead = panel->GetPanelControl(kind::kLed, 1);
    EXPECT_EQ(lookahead->GetValue(), 1);
    host->ClearRecords();
    // PanelClick sends both the press and the release. Exactly one automation after the click
    // shows that only one of the two writes.
    PanelClick(0, 600, 20);  // near the right end of the wide Lookahead LED
    EXPECT_EQ(UnitParam(0, 39), 0.0f);
    EXPECT_EQ(CountAutomations(*host, HostParam(0, 39)), 1u);
    Tick();
    EXPECT_EQ(lookahead->GetValue(), 0);
}

// Fixture that opens the Distortion panel (type 20) in SetUp. A fatal assertion there stops each
// test before its body runs.
class FxDistortionTypes : public FxPanelSwitches {
protected:
    void SetUp() override
    {
        FxPanelSwitches::SetUp();
        panel = Show<DistortionPanel>(20);
        ASSERT_NE(panel, nullptr);
    }
    // Collects the indices of the three type LEDs that show a nonzero value. A radio group should
    // give exactly one index.
    std::vector<int32_t> Lit()
    {
        std::vector<int32_t> lit;
        for (int32_t j = 0; j < 3; ++j)
            if (panel->GetPanelControl(kind::kLed, j)->GetValue() != 0)
                lit.push_back(j);
        return lit;
    }
    DistortionPanel* panel = nullptr;
};

TEST_F(FxDistortionTypes, PressAndReleaseEachWriteTheLedsTypeAndTheRefreshLightsItAlone)
{
    // The order repeats LED 1 to check that pressing the LED that is already lit still writes its
    // type and leaves it lit.
    for (int32_t j : {2, 0, 1, 1}) {
        SCOPED_TRACE("LED " + std::to_string(j));
        GuiControl* led = panel->GetPanelControl(kind::kLed, j);
        const GuiRect& r = led->GetRect();
        host->ClearRecords();
        PanelMouse(0, InputKind::LButtonDown, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        EXPECT_EQ(UnitParam(0, 32), pelm::synth::StepToNorm(j, 3));
        EXPECT_EQ(CountAutomations(*host, HostParam(0, 32)), 1u);
        PanelMouse(0, InputKind::LButtonUp, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // Unlike the Compressor switches, the release writes the same type a second time.
        EXPECT_EQ(CountAutomations(*host, HostParam(0, 32)), 2u) << "the release writes it again";
        // The writes leave a sync pending, and only the tick clears it and relights the group.
        EXPECT_TRUE(panel->IsSyncPending());
        Tick();
        EXPECT_FALSE(panel->IsSyncPending());
        EXPECT_EQ(Lit(), std::vector<int32_t>{j});
    }
}

TEST_F(FxDistortionTypes, TheLitLedFollowsTheStoredValuesStep)
{
    const struct {
        float value;
        int32_t lit;
    } rows[] = {{0.0f, 0}, {0.38f, 0}, {0.39f, 1}, {0.5f, 1}, {0.72f, 1}, {0.73f, 2}, {1.0f, 2}};
    for (const auto& row : rows) {
        SetUnitParam(0, 32, row.value);
        Tick();
        EXPECT_EQ(Lit(), std::vector<int32_t>{row.lit}) << row.value;
    }
}

TEST_F(FxDistortionTypes, CtrlClickRevertsTheTypeAndTheLedsTakeNoKeyboardFocus)
{
    fxprobe::SetKeyboardSetting(Unit(0));
    const float saved = fxprobe::SavedParam(Unit(0), 32);
    // Picks the end value on the far side of 0.5 from the saved value, so the stored value differs
    // from the saved one before the revert.
    const float other = saved < 0.5f ? 1.0f : 0.0f;
    SetUnitParam(0, 32, other);
    Tick();
    host->ClearRecords();
    // Ctrl+click on LED 1 returns to the saved type instead of writing LED 1's own type. That
    // revert is the only write.
    Click(panel->GetPanelControl(kind::kLed, 1), kCtrl);
    EXPECT_EQ(UnitParam(0, 32), saved);
    EXPECT_EQ(CountAutomations(*host, HostParam(0, 32)), 1u) << "the revert alone writes";
    Tick();
    EXPECT_EQ(Lit(), std::vector<int32_t>{pelm::synth::NormToStep(saved, 3)});

    // The LEDs keep keyboard focus off even with the keyboard setting on, while the panel's three
    // knobs take it.
    for (int32_t j = 0; j < 3; ++j)
        EXPECT_FALSE(panel->GetPanelControlAs<FxLed>(kind::kLed, j)->GetKeyboardFlag()) << j;
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(panel->GetPanelControlAs<FxKnob>(kind::kKnob, i)->GetKeyboardFlag()) << i;
}

}  // namespace
}  // namespace halvo::test
