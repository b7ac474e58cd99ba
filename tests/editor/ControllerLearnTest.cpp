// MIDI controllers from the main panel, on the real plug-in and panel: the
// controller menu by control kind, assigning from it, learning from the
// host's MIDI on an audio thread, and the controller-number displays.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PanelRig.h"
#include "editor/ControllerNumberDisplay.h"
#include "engine/ParamQuantise.h"
#include "gui/GuiTextField.h"
#include "gui/GuiKnob.h"
#include "gui/GuiLed.h"
#include "gui/GuiSwitch.h"
#include "gui/GuiWheel.h"
#include "gui/SkinnedKeyboard.h"
#include "platform/MenuPresenter.h"

namespace halvo::test {
namespace {

using pelm::platform::MenuRequest;

constexpr uint32_t kLearnId = 512;
constexpr uint32_t kNoneId = 511;
constexpr uint32_t ControllerId(int32_t c) { return 256u + static_cast<uint32_t>(c); }

class LearnRig : public MenuPanelRig {
protected:

    // A right press at the control's centre; the menu shown, if any.
    const MenuRequest* RightClick(const GuiControl& control)
    {
        // The count is taken before the click so that a menu shown by an earlier click is never
        // returned as this click's menu.
        const size_t before = presenter.Shown().size();
        const GuiPoint c = Centre(control);
        Mouse(InputKind::RButtonDown, c.x, c.y);
        Mouse(InputKind::RButtonUp, c.x, c.y);
        // The presenter's list is copied into the member, so the returned pointer stays valid
        // until the next RightClick.
        shown = presenter.Shown();
        return shown.size() > before ? &shown.back() : nullptr;
    }
    // Controller messages from the host in one block on an audio thread, then a tick.
    void ControllersFromHost(const std::vector<uint8_t>& controllers)
    {
        // The MIDI is sent and the block is processed on a thread of its own, which is joined
        // before the tick; the panel can only see a learned controller on the next Tick.
        std::thread audio([&] {
            std::vector<MidiMessage> events;
            for (const uint8_t controller : controllers)
                events.push_back({{0xB0, controller, 64}, 0});
            host->SendMidi(events);
            std::vector<float> left, right;
            // One 64-frame block processes the queued events.
            host->ProcessReplacing(64, left, right);
        });
        audio.join();
        Tick();
    }
    // Opens the panel over an empty controller map (the default map assigns many).
    void OpenOverEmptyMap()
    {
        OpenPanel();
        // Controller 255 is assigned to every parameter from 0 to 223, which leaves the map empty
        // before the panel is ticked.
        for (int32_t p = 0; p < 224; ++p)
            Synth()->AssignControllerLocked(p, 255);
        Tick();
    }
    // The tests expect -1 from this when the parameter has no controller.
    int32_t ControllerOf(int32_t param) { return Synth()->FindControllerOfParam(param); }
    std::string DisplayText(int32_t learnIndex) { return panel->GetLearnDisplay(learnIndex)->GetText(); }
    std::set<int32_t> VisibleDisplays()
    {
        std::set<int32_t> visible;
        // This walks all learn displays; the tests expect 45.
        for (int32_t i = 0; i < panel->GetLearnControlCount(); ++i)
            if (panel->GetLearnDisplay(i)->IsShown())
                visible.insert(i);
        return visible;
    }

    std::vector<MenuRequest> shown;
};

TEST_F(LearnRig, RightClicksOfferTheMenuOnlyWhereTheControlHasOneAndPassOnlyOffTheControlKinds)
{
    OpenPanel();
    // Tempo sync is switched on so the test covers knob 33 still offering a menu for its parameter
    // 21 while sync is on.
    Synth()->SetSynthParamLocked(56, 1.0f);  // MG tempo sync on: knob 33 still assigns MG Frequency
    Tick();
    enum Outcome { Menu, TakenWithoutMenu, Passed };
    struct Case {
        std::string what;
        GuiControl* control;
        Outcome outcome;
        int32_t param;  // for a menu
    };
    const Case cases[] = {
        {"knob 20", panel->GetKnob(20), Menu, 8},
        {"knob 33 under tempo sync", panel->GetKnob(33), Menu, 21},
        {"select knob 2", panel->GetSelectKnob(2), Menu, 4},
        {"MG tempo sync lamp", panel->GetLed(5), Menu, 56},
        {"base note field", panel->GetField(4), Menu, 58},
        {"ExtMod amount knob 6", panel->GetKnob(6), TakenWithoutMenu, -1},
        {"wheel", panel->GetWheel(), TakenWithoutMenu, -1},
        {"momentary switch", panel->GetSwitch(), TakenWithoutMenu, -1},
        {"poly lamp", panel->GetLed(0), TakenWithoutMenu, -1},
        {"ExtMod page lamp", panel->GetLed(12), TakenWithoutMenu, -1},
        {"voice field", panel->GetField(0), TakenWithoutMenu, -1},
        {"keyboard", panel->GetKeyboard(), Passed, -1},
        {"controller display", panel->GetLearnDisplay(0), Passed, -1},
    };
    // The prefix increment gives each menu case its own number: the first menu case chooses
    // controller 11, the next 12, and so on. Each parameter is then checked against the number
    // just chosen.
    int32_t controller = 10;
    for (const Case& c : cases) {
        ASSERT_NE(c.control, nullptr) << c.what;
        // The call returns true when the control takes the right press, whether or not it shows a
        // menu; it returns false only for controls that pass the press on.
        EXPECT_EQ(panel->OnControlRightButtonDown(c.control, 1, 1, 0), c.outcome != Passed) << c.what;
        if (c.outcome == Passed)
            continue;
        if (c.outcome == TakenWithoutMenu) {
            EXPECT_EQ(RightClick(*c.control), nullptr) << c.what;
            continue;
        }
        // The choice is queued before the click, so the presenter answers the coming menu with it.
        presenter.ChooseId(ControllerId(++controller));
        const MenuRequest* menu = RightClick(*c.control);
        ASSERT_NE(menu, nullptr) << c.what;
        // At the pointer, view scale 0.5.
        const GuiPoint centre = Centre(*c.control);
        // The view scale of 0.5 halves the client position. For example, a centre at (200, 100)
        // expects the menu at client (100, 50) before conversion to screen coordinates.
        GuiPoint expected{centre.x / 2, centre.y / 2};
        editor->ClientToScreen(&expected);
        EXPECT_EQ(menu->screenX, expected.x) << c.what;
        EXPECT_EQ(menu->screenY, expected.y) << c.what;
        ASSERT_EQ(menu->items.size(), 2u) << c.what;
        EXPECT_EQ(menu->items[0].text, "Control Change") << c.what;
        // The 97 entries are "None" followed by controllers 0 to 95.
        EXPECT_EQ(menu->items[0].submenu.size(), 97u) << c.what;
        EXPECT_EQ(menu->items[1].text, "Learn") << c.what;
        EXPECT_EQ(ControllerOf(c.param), controller) << c.what;
    }
}

TEST_F(LearnRig, AMenuChoiceMovesTheControllerToTheParameterAndTheDisplaysFollowAfterTheTick)
{
    OpenOverEmptyMap();
    panel->ShowControllerAssign();
    Synth()->AssignControllerLocked(16, 74);  // LPF Cutoff holds CC 74
    Tick();
    // The displays show the assigned controller's number, or "--" when the parameter has none.
    ASSERT_EQ(DisplayText(16), "74");
    ASSERT_EQ(DisplayText(8), "--");

    // Knob 20 is VCO 1 Level, parameter 8: "None" is checked.
    presenter.ChooseId(ControllerId(74));
    const MenuRequest* menu = RightClick(*panel->GetKnob(20));
    ASSERT_NE(menu, nullptr);
    // The checked marks reflect the map before the choice is applied, so only "None" is checked
    // here.
    const auto& assign = menu->items[0].submenu;
    for (size_t i = 0; i < assign.size(); ++i)
        EXPECT_EQ(assign[i].checked, i == 0) << i;
    EXPECT_EQ(ControllerOf(8), 74);
    EXPECT_EQ(ControllerOf(16), -1) << "a controller drives one parameter";
    // The map changes at once, but the display texts change only after a Tick.
    Tick();
    EXPECT_EQ(DisplayText(8), "74");
    EXPECT_EQ(DisplayText(16), "--");

    // The next menu checks CC 74; "None" clears the assignment.
    presenter.ChooseId(kNoneId);
    menu = RightClick(*panel->GetKnob(20));
    ASSERT_NE(menu, nullptr);
    // Index 75 is CC 74, because index 0 is "None".
    EXPECT_TRUE(menu->items[0].submenu[75].checked);
    EXPECT_EQ(ControllerOf(8), -1);
    Tick();
    EXPECT_EQ(DisplayText(8), "--");

    // A panel made again shows the displays: the flag lives in the plug-in.
    host->Dispatch(effEditClose);
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
    // The old panel pointer belongs to the closed editor, so it is fetched again from the new
    // editor.
    panel = dynamic_cast<MainPanelLayer*>(editor->GetBackLayer());
    ASSERT_NE(panel, nullptr);
    Tick();
    // All 45 displays are visible because the flag set by ShowControllerAssign earlier in this
    // test outlived the closed panel.
    EXPECT_EQ(VisibleDisplays().size(), 45u);
    EXPECT_EQ(DisplayText(16), "--");
}

TEST_F(LearnRig, LearnSequences)
{
    // Knob 24 is HPF Cutoff (parameter 12, display 12), knob 28 LPF Cutoff
    // (parameter 16, display 16).
    enum Kind { Learn24, Learn28, Midi, HideAll, ShowAll };
    struct Step {
        Kind kind;
        std::vector<uint8_t> controllers = {};  // one host block
    };
    struct Case {
        std::string what;
        bool displaysShown;
        std::vector<Step> steps;
        int32_t waiting;              // parameter still waiting, -1 none
        int32_t hpfController;        // the map's controller of parameter 12 afterwards
        std::set<int32_t> visible;    // displays visible afterwards
    };
    std::set<int32_t> all;
    for (int32_t i = 0; i < 45; ++i)
        all.insert(i);
    // In the {100, 74, 1} block, 100 is skipped as above 95, 74 is learned, and 1 arrives after
    // the wait has ended.
    const Case cases[] = {
        {"a controller from the host ends the wait", false, {{Learn24}, {Midi, {74}}}, -1, 74, {}},
        {"a controller above 95 is ignored", false, {{Learn24}, {Midi, {100}}}, 12, -1, {12}},
        {"the first controller of a block is learned", false, {{Learn24}, {Midi, {74, 1}}}, -1, 74, {}},
        {"whatever its number", false, {{Learn24}, {Midi, {1, 74}}}, -1, 1, {}},
        {"a controller above 95 first leaves the next to learn", false, {{Learn24}, {Midi, {100, 74, 1}}}, -1, 74, {}},
        {"learning a second knob moves the wait", false, {{Learn24}, {Learn28}}, 16, -1, {16}},
        {"the cancel item ends the wait", false, {{Learn24}, {Learn24}}, -1, -1, {}},
        {"hiding keeps only the waiting display", true, {{Learn24}, {HideAll}}, 12, -1, {12}},
        {"the assignment after hiding hides the last one", true, {{Learn24}, {HideAll}, {Midi, {7}}}, -1, 7, {}},
        {"shown displays stay shown after learning", true, {{Learn24}, {Midi, {7}}}, -1, 7, all},
    };
    for (const Case& c : cases) {
        // Each case opens the panel again over an empty map; the end of the loop closes the editor
        // and releases the host.
        OpenOverEmptyMap();
        // The flag is set on the synth and the panel is refreshed before any step, so the case
        // starts with the displays hidden or shown as required.
        Synth()->SetShowControllerAssign(c.displaysShown);
        panel->RequestRefreshAll(true);
        if (c.displaysShown)
            panel->ShowControllerAssign();
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Learn24:
            case Learn28: {
                GuiControl& knob = *panel->GetKnob(step.kind == Learn24 ? 24 : 28);
                const int32_t param = step.kind == Learn24 ? 12 : 16;
                // A second learn on the knob whose parameter is already waiting turns the second
                // item into a cancel. Choosing the same id then ends the wait instead of
                // restarting it.
                const bool cancel = panel->GetLearnParam() == param;
                presenter.ChooseId(kLearnId);
                const MenuRequest* menu = RightClick(knob);
                ASSERT_NE(menu, nullptr) << c.what;
                EXPECT_EQ(menu->items[1].text, cancel ? "Cancel Learn Controller" : "Learn") << c.what;
                if (!cancel) {
                    const auto* display = panel->GetLearnDisplay(param);
                    EXPECT_TRUE(display->IsShown()) << c.what;
                    // The waiting display is shown even when the others are hidden, and it carries
                    // value 1.
                    EXPECT_EQ(display->GetValue(), 1) << c.what << ": the waiting display blinks";
                }
                break;
            }
            case Midi:
                ControllersFromHost(step.controllers);
                break;
            case HideAll:
                panel->HideControllerAssign();
                break;
            case ShowAll:
                panel->ShowControllerAssign();
                break;
            }
        }
        Tick();
        // The results are checked only after a Tick, because a controller learned on the audio
        // thread reaches the panel through it.
        EXPECT_EQ(panel->GetLearnParam(), c.waiting) << c.what;
        EXPECT_EQ(ControllerOf(12), c.hpfController) << c.what;
        EXPECT_EQ(ControllerOf(16), -1) << c.what;
        EXPECT_EQ(VisibleDisplays(), c.visible) << c.what;
        // Only the display of the waiting parameter carries value 1; every other display stays at
        // 0.
        for (int32_t i = 0; i < 45; ++i)
            EXPECT_EQ(panel->GetLearnDisplay(i)->GetValue(), c.waiting == i ? 1 : 0)
                << c.what << " display " << i;
        if (c.hpfController >= 0) {
            // The expected text is padded to two digits: controller 7 gives "07" and 74 gives
            // "74".
            EXPECT_EQ(DisplayText(12), std::to_string(c.hpfController).insert(0, c.hpfController < 10 ? "0" : ""))
                << c.what;
        }
        // The editor is closed before the host is released.
        host->Dispatch(effEditClose);
        host.reset();
    }
}

TEST_F(LearnRig, TheDisplaysWithOneWaitingLookFinishedAtTwoViewSizes)
{
    OpenPanel();
    panel->ShowControllerAssign();
    presenter.ChooseId(kLearnId);
    RightClick(*panel->GetKnob(24));
    // Learn is chosen from knob 24's menu, so parameter 12 is the one waiting.
    ASSERT_EQ(panel->GetLearnParam(), 12);
    Tick();
    // The waiting display changes colour every 250 ms, one of its two being
    // the others' steady colour.
    const uint32_t steady = panel->GetLearnDisplay(13)->GetFillColor();
    const uint32_t first = panel->GetLearnDisplay(12)->GetFillColor();
    // Refreshing with 250 advances the blink by one 250 ms step.
    panel->RefreshControls(250);
    const uint32_t second = panel->GetLearnDisplay(12)->GetFillColor();
    EXPECT_NE(first, second);
    EXPECT_TRUE(first == steady || second == steady);
    EXPECT_EQ(panel->GetLearnDisplay(13)->GetFillColor(), steady);
    // When the second colour is the steady one, one more step brings back the other colour, so the
    // screenshot shows the waiting display standing out.
    if (second == steady)
        panel->RefreshControls(250);
    guitest::SaveScreenshot(Picture(), "controller_learn_waiting.png");
    // The displays are saved at two view sizes, with the one display still waiting.
    SaveViewSizeShots("controller_assign_size_");
}

}  // namespace
}  // namespace halvo::test
