// The menu behind the tempo-synchronised panels' LCDs, tracked from the panel
// of a real effect editor with scripted menus: which item is checked for
// values on and between the written steps, where the menu opens, what a
// choice writes, and that a dismissed or cancelled menu writes nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "FxEditorRig.h"
#include "effects/EffectTypeTable.h"
#include "fxeditor/FxLcdMenu.h"
#include "gui/GuiPopupMenu.h"

namespace halvo::test {
namespace {

using pelm::synth::EffectTypeTable;
using pelm::synth::fx::FxLcdMenuRule;
using pelm::synth::fx::MakeBaseNoteMenu;
using pelm::synth::fx::MakeTimesMenu;
using pelm::synth::fx::TrackLcdMenu;

constexpr FxLcdMenuRule kBaseNote{344, 126, 43, 2, 9};
constexpr FxLcdMenuRule kTimes{480, 66, 35, 1, 16};

class FxLcdMenu : public FxEditorRig {
protected:
    void SetUp() override
    {
        FxEditorRig::SetUp();
        OpenEditors();
        Tick();
        Tick();
        ASSERT_NE(FxPanel(1), nullptr);
    }
    // The checked item of the last menu shown (-1: none), and how many are checked.
    static std::pair<int32_t, int32_t> Checked(const pelm::platform::MenuRequest& shown)
    {
        int32_t item = -1, count = 0;
        for (size_t i = 0; i < shown.items.size(); ++i)
            if (shown.items[i].checked) {
                item = static_cast<int32_t>(i);
                ++count;
            }
        return {item, count};
    }
};

TEST(FxLcdMenuTexts, TheMenusOfferTheNoteAndTimesTexts)
{
    auto notes = MakeBaseNoteMenu();
    auto times = MakeTimesMenu();
    const char* const noteTexts[] = {"1/16 ", "1/8T ", "1/8  ", "1/4T ", "1/4  ", "1/2T ", "1/2  ", "1/1  "};
    ASSERT_EQ(notes->GetItemCount(), 8);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(notes->Snapshot()[i].text, noteTexts[i]) << i;
        EXPECT_EQ(notes->GetItemId(i), static_cast<uint32_t>(i + 1));
    }
    ASSERT_EQ(times->GetItemCount(), 16);
    EXPECT_EQ(times->Snapshot()[0].text, "  1 ");
    EXPECT_EQ(times->Snapshot()[8].text, "  9 ");
    EXPECT_EQ(times->Snapshot()[15].text, " 16 ");
    EXPECT_EQ(times->GetItemId(15), 16u);
}

TEST_F(FxLcdMenu, TheCheckMarkRoundsTheValueAndAChoiceWritesItsStep)
{
    auto notes = MakeBaseNoteMenu();
    auto times = MakeTimesMenu();
    struct Case {
        const FxLcdMenuRule& rule;
        GuiPopupMenu* menu;
        float value;      // stored before the menu opens
        int32_t checked;  // item checked
        uint32_t choose;  // id chosen
        float written;
    };
    const Case cases[] = {
        {kBaseNote, notes.get(), 0.0f, 0, 8, 1.0f},
        {kBaseNote, notes.get(), 4.0f / 7.0f, 4, 8, 1.0f},
        {kBaseNote, notes.get(), 1.0f, 7, 1, 0.0f},
        // Between the steps 3/7 and 4/7: the nearer step.
        {kBaseNote, notes.get(), 0.5f, 3, 3, 2.0f / 7.0f},
        {kBaseNote, notes.get(), 0.52f, 4, 5, 4.0f / 7.0f},
        {kTimes, times.get(), 2.0f / 15.0f, 2, 3, 2.0f / 15.0f},
        {kTimes, times.get(), 1.0f, 15, 16, 1.0f},
        {kTimes, times.get(), 0.0625f, 0, 2, 1.0f / 15.0f},
        {kTimes, times.get(), 0.1f, 1, 10, 9.0f / 15.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rule.param) + " at " + std::to_string(c.value));
        SetUnitParam(1, c.rule.param, c.value);
        host->ClearRecords();
        menus.ChooseId(c.choose);
        EXPECT_TRUE(TrackLcdMenu(*FxPanel(1), *c.menu, c.rule));
        const auto shown = menus.Shown();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(Checked(shown.back()), std::make_pair(c.checked, 1));
        EXPECT_FLOAT_EQ(UnitParam(1, c.rule.param), c.written);
        ASSERT_EQ(host->Automations().size(), 1u);
        EXPECT_EQ(host->Automations()[0].first, HostParam(1, c.rule.param));
        EXPECT_EQ(FxPanel(1)->GetHoverParam(), c.rule.param);
    }
}

TEST_F(FxLcdMenu, TheMenuOpensAtTheLcdTimesTheViewScale)
{
    auto notes = MakeBaseNoteMenu();
    menus.Dismiss();
    TrackLcdMenu(*FxPanel(1), *notes, kBaseNote);
    const auto shown = menus.Shown();
    ASSERT_EQ(shown.size(), 1u);
    // Unit 1's slot starts at (1055, 1008); the rig's view scale is 0.5.
    GuiPoint corner{(1055 + 344) / 2, (1008 + 126) / 2};
    editor->ClientToScreen(&corner);
    EXPECT_EQ(shown[0].screenX, corner.x);
    EXPECT_EQ(shown[0].screenY, corner.y);
}

TEST_F(FxLcdMenu, ADismissedMenuAndAMenuCancelledByATypeChangeWriteNothing)
{
    auto times = MakeTimesMenu();
    SetUnitParam(1, kTimes.param, 0.4f);
    host->ClearRecords();
    menus.Dismiss();
    EXPECT_FALSE(TrackLcdMenu(*FxPanel(1), *times, kTimes));
    EXPECT_EQ(UnitParam(1, kTimes.param), 0.4f);
    EXPECT_TRUE(host->Automations().empty());

    // The type changes through the unit while the menu is open.
    menus.WaitForCancel();
    std::thread hostThread([&] {
        while (!menus.IsShowing())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        SetUnitParam(1, 15, TypeValue(16));
    });
    EXPECT_FALSE(TrackLcdMenu(*FxPanel(1), *times, kTimes));
    hostThread.join();
    for (const auto& automation : host->Automations())
        EXPECT_NE(automation.first, HostParam(1, kTimes.param));
    Tick();
    EXPECT_EQ(FxPanel(1)->GetEffectId(), EffectTypeTable[16].id);
}

}  // namespace
}  // namespace halvo::test
