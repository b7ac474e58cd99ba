// The Stereo/Cross Delay and LCR BPM Delay panels in slot 1 of the real
// window: the displays' texts (rounding on one, truncating on the other) and
// their menus, the time knobs following Tempo Sync, the Stereo/Cross switch
// and the damping knobs' curves.

#include <gtest/gtest.h>

#include <string>

#include "FxEditorRig.h"
#include "fxeditor/StereoCrossDelayPanel.h"
#include "fxeditor/LcrDelayPanel.h"
#include "gui/GuiCharDisplay.h"

namespace halvo::test {
namespace {

using pelm::synth::fx::TableEffectPanel;
namespace panelkind = pelm::synth::fx::panel;

class FxDelayPanels : public FxEditorRig {
protected:
    TableEffectPanel* Open(int32_t type)
    {
        OpenEditors();
        SetUnitParam(1, 15, TypeValue(type));
        Tick();
        Tick();
        return dynamic_cast<TableEffectPanel*>(FxPanel(1));
    }
    std::string LcdText(TableEffectPanel* panel, int32_t i)
    {
        auto* lcd = dynamic_cast<GuiCharDisplay*>(panel->GetPanelControl(panelkind::kLcd, i));
        return lcd ? lcd->GetText() : "<none>";
    }
    void Click(GuiControl* control, int32_t dx, uint32_t flags = 0)
    {
        const GuiRect& r = control->GetRect();
        PanelClick(1, r.left + dx, (r.top + r.bottom) / 2, flags);
    }
};

TEST_F(FxDelayPanels, TheLcrDisplaysShowTheDefaultsTruncateBetweenStepsAndTheirMenusWriteTheChoice)
{
    TableEffectPanel* panel = Open(15);
    ASSERT_NE(dynamic_cast<pelm::synth::fx::LcrDelayPanel*>(panel), nullptr);
    const char* const defaults[] = {"1/16", "  3 ", "1/2 ", "  1 ", "1/8 ", "  1 "};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(LcdText(panel, i), defaults[i]) << i;

    // The unit keeps the times on their steps (0.0625 is stored as 1/15), so the
    // truncating display and the rounding check mark agree.
    SetUnitParam(1, 35, 0.0625f);
    SetUnitParam(1, 38, 1.0f);
    Tick();
    EXPECT_EQ(LcdText(panel, 1), "  2 ");
    EXPECT_EQ(LcdText(panel, 3), " 16 ");
    menus.ChooseId(5);
    Click(panel->GetPanelControl(panelkind::kLcd, 1), 4);
    ASSERT_FALSE(menus.Shown().empty());
    EXPECT_TRUE(menus.Shown().back().items[1].checked);
    EXPECT_EQ(menus.Shown().back().items.size(), 16u);
    EXPECT_FLOAT_EQ(UnitParam(1, 35), 4.0f / 15.0f);
    Tick();
    EXPECT_EQ(LcdText(panel, 1), "  5 ");

    // The C base note's menu: item 0 writes 0.0; a dismissed menu writes nothing.
    menus.ChooseId(1);
    Click(panel->GetPanelControl(panelkind::kLcd, 2), 4);
    EXPECT_EQ(menus.Shown().back().items.size(), 8u);
    EXPECT_TRUE(menus.Shown().back().items[6].checked);
    EXPECT_EQ(UnitParam(1, 37), 0.0f);
    host->ClearRecords();
    menus.Dismiss();
    Click(panel->GetPanelControl(panelkind::kLcd, 4), 4);
    EXPECT_TRUE(host->Automations().empty());
}

TEST_F(FxDelayPanels, TheStereoCrossTimeKnobsFollowTempoSyncAndTheSwitchCountsFromItsRightEnd)
{
    TableEffectPanel* panel = Open(14);
    ASSERT_NE(dynamic_cast<pelm::synth::fx::StereoCrossDelayPanel*>(panel), nullptr);
    GuiControl* time = panel->GetPanelControl(panelkind::kKnob, 0);
    SetUnitParam(1, 41, 0.0f);
    SetUnitParam(1, 33, 0.5f);
    SetUnitParam(1, 44, 0.0f);
    Tick();
    EXPECT_EQ(time->GetValue(), 680);
    panel->OnControlValueChanged(time, 680);
    EXPECT_FLOAT_EQ(UnitParam(1, 33), 0.5f);

    // Sync on at exactly 0.5: the knob moves to L Times and edits it; a change of L Delay Time leaves it.
    SetUnitParam(1, 41, 0.5f);
    Tick();
    EXPECT_EQ(time->GetValue(), 0);
    EXPECT_EQ(panel->GetParamIndex(panelkind::kKnob, 0), 44);
    panel->OnControlValueChanged(time, 1360);
    EXPECT_EQ(UnitParam(1, 44), 1.0f);
    EXPECT_FLOAT_EQ(UnitParam(1, 33), 0.5f);
    SetUnitParam(1, 33, 0.1f);
    Tick();
    EXPECT_EQ(time->GetValue(), 1360);
    SetUnitParam(1, 41, 0.0f);
    Tick();
    EXPECT_EQ(time->GetValue(), 136);

    // The base-note display rounds: 4/7 shows "1/4 ".
    SetUnitParam(1, 43, 4.0f / 7.0f);
    Tick();
    EXPECT_EQ(LcdText(panel, 0), "1/4 ");

    // Stereo/Cross: the left half is position 1 and writes Stereo (0.0), the right half Cross (1.0).
    GuiControl* sw = panel->GetPanelControl(panelkind::kSlideSwitch, 0);
    SetUnitParam(1, 32, 0.3f);
    Tick();
    EXPECT_EQ(sw->GetValue(), 1);
    Click(sw, sw->GetRect().Width() - 4);
    EXPECT_EQ(UnitParam(1, 32), 1.0f);
    Tick();
    Click(sw, 4);
    EXPECT_EQ(UnitParam(1, 32), 0.0f);

    // High Damp and Low Damp: logarithmic travel over a linear parameter.
    SetUnitParam(1, 37, 0.5f);
    SetUnitParam(1, 38, 0.5f);
    Tick();
    EXPECT_EQ(panel->GetPanelControl(panelkind::kKnob, 2)->GetValue(), 900);
    EXPECT_EQ(panel->GetPanelControl(panelkind::kKnob, 3)->GetValue(), 920);
    panel->OnControlValueChanged(panel->GetPanelControl(panelkind::kKnob, 3), 500);
    EXPECT_NEAR(UnitParam(1, 38), 0.013550f, 2e-6f);
}

}  // namespace
}  // namespace halvo::test
