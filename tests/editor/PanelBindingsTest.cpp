// The main panel's controls editing the real plug-in: drags, lamp clicks,
// typed voice counts, the field menus, Ctrl+click and the controller slots,
// each checked against what the plug-in holds and what the host was told.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PanelRig.h"
#include "engine/ParamQuantise.h"
#include "gui/GuiTextField.h"
#include "gui/GuiKnob.h"
#include "gui/GuiLed.h"
#include "gui/GuiSwitch.h"
#include "gui/GuiWheel.h"
#include "gui/GuiPopupMenu.h"
#include "platform/MenuPresenter.h"
#include "plugin/PresetFiles.h"

namespace halvo::test {
namespace {

namespace panel = pelm::synth::halvo::panel;
using pelm::synth::NormToBool;
using pelm::synth::NormToStep;
using pelm::synth::StepToNorm;

constexpr uint32_t kCtrl = 2;

class BindingsRig : public MenuPanelRig {
protected:

    // Sets p the way the panel would, without telling the host, then ticks.
    void Put(int32_t p, float value)
    {
        Synth()->SetSynthParamLocked(p, value);
        Tick();
    }
    // A linear drag on a control: press at its centre, move up by dy panel
    // pixels, release.
    void DragUp(const GuiControl& control, int32_t dy, uint32_t flags = 0)
    {
        const GuiPoint c = Centre(control);
        Mouse(InputKind::LButtonDown, c.x, c.y, flags);
        Mouse(InputKind::MouseMove, c.x, c.y - dy, flags);
        Mouse(InputKind::LButtonUp, c.x, c.y - dy, flags);
    }
    void ClickControl(const GuiControl& control, uint32_t flags = 0)
    {
        const GuiPoint c = Centre(control);
        Mouse(InputKind::LButtonDown, c.x, c.y, flags);
        Mouse(InputKind::LButtonUp, c.x, c.y, flags);
    }
    void ShowExtModPageOf(const GuiControl& control)
    {
        if (control.IsShown())
            return;
        ClickControl(*panel->GetLed(panel->GetExtModPage() == 0 ? 13 : 12));
        Tick();
        ASSERT_TRUE(control.IsShown());
    }
    // What the host heard about p since the last clear: automations, begins, ends.
    struct HostRecord {
        std::vector<float> automated;
        size_t begins = 0, ends = 0, others = 0;
    };
    HostRecord Heard(int32_t p) const
    {
        HostRecord r;
        for (const HostCall& call : host->Calls()) {
            if (call.opcode == audioMasterAutomate && call.index == p)
                r.automated.push_back(call.opt);
            else if (call.opcode == audioMasterBeginEdit && call.index == p)
                ++r.begins;
            else if (call.opcode == audioMasterEndEdit && call.index == p)
                ++r.ends;
            else if (call.opcode == audioMasterAutomate || call.opcode == audioMasterBeginEdit ||
                     call.opcode == audioMasterEndEdit)
                ++r.others;
        }
        return r;
    }
    // The host heard of an edit of p exactly when the plug-in reports p
    // automatable, with value as the last automation and one gesture.
    void ExpectRoad(int32_t p, float value, bool gesture, const std::string& what)
    {
        const HostRecord r = Heard(p);
        EXPECT_EQ(r.others, 0u) << what;
        if (Synth()->IsParameterAutomatable(p)) {
            ASSERT_FALSE(r.automated.empty()) << what << ": automatable, the host is told";
            EXPECT_EQ(r.automated.back(), value) << what;
            EXPECT_EQ(r.begins, gesture ? 1u : 0u) << what;
            EXPECT_EQ(r.ends, gesture ? 1u : 0u) << what;
        } else {
            EXPECT_TRUE(r.automated.empty()) << what << ": raw road, the host hears nothing";
            EXPECT_EQ(r.begins + r.ends, 0u) << what;
        }
    }

};

// Every knob from 0 to the middle and then past its end: the plug-in gets
// the step as a normalised value through its road, and after the tick the
// knob holds exactly the step it was dragged to.
TEST_F(BindingsRig, EveryKnobAndSelectorDraggedSendsItsQuantisedValueAndKeepsItsStep)
{
    OpenPanel();
    Put(56, 0.0f);  // knob 33 edits MG Frequency
    for (int32_t i = 0; i < panel::kKnobCount; ++i) {
        GuiKnob& knob = *panel->GetKnob(i);
        const int32_t p = i == 33 ? 21 : panel::FindControlParamRow(panel::kTagKnob, i)->param;
        const int32_t maximum = knob.GetParam().maximum;
        const std::string what = "knob " + std::to_string(i) + " (parameter " + std::to_string(p) + ")";
        ShowExtModPageOf(knob);
        Put(p, 0.0f);
        ASSERT_EQ(knob.GetValue(), 0) << what;

        // 50 panel pixels are 50 layer pixels of 10 steps each.
        struct Step {
            int32_t dy;
            int32_t expected;
        };
        for (const Step s : {Step{50, 500}, Step{200, maximum}}) {
            host->ClearRecords();
            DragUp(knob, s.dy);
            const float sent = StepToNorm(s.expected, maximum + 1, 0);
            EXPECT_EQ(host->GetParameter(p), sent) << what << " at " << s.expected;
            ExpectRoad(p, sent, true, what);
            Tick();
            EXPECT_EQ(knob.GetValue(), s.expected) << what;
        }
        // Released over the footer's strip, the value display goes.
        const bool overFooter = Centre(knob).y - 200 < 130;
        EXPECT_EQ(editor->GetShownParameter(), overFooter ? -1 : p) << what;
    }

    // Selectors: 16 pixels per position.
    for (int32_t i = 0; i < panel::kSelectKnobCount; ++i) {
        GuiSelectKnob& knob = *panel->GetSelectKnob(i);
        const int32_t p = 2 * i;
        Put(p, 0.0f);
        for (const int32_t position : {2, 3}) {
            host->ClearRecords();
            DragUp(knob, 16 * position - 16 * knob.GetValue());
            EXPECT_EQ(host->GetParameter(p), StepToNorm(position, 4, 0)) << "selector " << i;
            ExpectRoad(p, StepToNorm(position, 4, 0), true, "selector " + std::to_string(i));
            Tick();
            EXPECT_EQ(knob.GetValue(), position) << "selector " << i;
        }
    }
}

// The wheel plays the modulation wheel: the controller value that reaches the
// plug-in is the wheel's step on 127 steps, sent as step + 1 (1 is never
// sent), and the wheel comes back exactly where it was dragged at its middle
// and its ends; elsewhere it shows the controller's coarser step the plug-in
// holds. The wheel and the momentary switch
// tell the host of their gesture only as the plug-in's report says, and never
// automate: they play MIDI.
TEST_F(BindingsRig, TheWheelAndTheSwitchPlayMidiAndKeepTheirPlaceAfterTheTick)
{
    OpenPanel();
    GuiWheel& wheel = *panel->GetWheel();
    Put(36, 0.0f);
    ASSERT_EQ(wheel.GetValue(), 0);
    const bool wheelReported = Synth()->IsParameterAutomatable(36);
    struct Row {
        int32_t dy;  // panel pixels up, 10 steps each
        int32_t value;  // where the wheel stands after the tick
        float received;  // the plug-in's wheel after the controller
    };
    const Row rows[] = {
        {64, 640, 0.5f},         // controller 64
        {128, 1280, 1.0f},       // 127, past the top
        {-256, 0, 0.0f},         // 0, past the bottom
        {2, 10, 1.0f / 126.0f},  // dragged to 20: step 1 is sent as 2, never as 1
    };
    for (const Row& r : rows) {
        const std::string what = "wheel dragged " + std::to_string(r.dy) + " up";
        host->ClearRecords();
        DragUp(wheel, r.dy);
        EXPECT_EQ(host->GetParameter(36), r.received) << what;
        const HostRecord heard = Heard(36);
        EXPECT_TRUE(heard.automated.empty()) << what;
        EXPECT_EQ(heard.begins, wheelReported ? 1u : 0u) << what;
        EXPECT_EQ(heard.ends, wheelReported ? 1u : 0u) << what;
        EXPECT_EQ(heard.others, 0u) << what;
        Tick();
        EXPECT_EQ(wheel.GetValue(), r.value) << what;
    }

    // The switch: full pressure while held, none after the release.
    const GuiPoint c = Centre(*panel->GetSwitch());
    host->ClearRecords();
    Mouse(InputKind::LButtonDown, c.x, c.y);
    EXPECT_EQ(host->GetParameter(37), 1.0f);
    Mouse(InputKind::LButtonUp, c.x, c.y);
    EXPECT_EQ(host->GetParameter(37), 0.0f);
    const HostRecord heard = Heard(37);
    const bool switchReported = Synth()->IsParameterAutomatable(37);
    EXPECT_TRUE(heard.automated.empty());
    EXPECT_EQ(heard.begins, switchReported ? 1u : 0u);
    EXPECT_EQ(heard.ends, switchReported ? 1u : 0u);
    EXPECT_EQ(heard.others, 0u);
}

// The updates that set texts and lamps: each field shows the plug-in's own
// text of its parameter (and its step), each input lamp its switch.
TEST_F(BindingsRig, TextFieldsAndInputLampsFollowTheirParameters)
{
    OpenPanel();
    auto display = [this](int32_t p) {
        char text[64] = {};
        Synth()->getParameterDisplay(p, text);
        return std::string(text);
    };
    auto format = [this](int32_t p) {
        char text[64] = {};
        Synth()->FormatSynthParam(p, host->GetParameter(p), text);
        return std::string(text);
    };
    struct Row {
        int32_t param;
        int32_t field;
        float value;
        int32_t steps, offset;  // the field's step; 0 steps: a text only
    };
    const Row rows[] = {
        {48, 0, StepToNorm(12, 32, 1), 32, 1},
        {49, 1, StepToNorm(5, 16, 1), 16, 1},
        {82, 5, StepToNorm(-120, 601, -480), 601, -480},
        {83, 6, StepToNorm(60, 601, -480), 601, -480},
        {42, 2, StepToNorm(3, 15, 0), 0, 0},
        {43, 3, StepToNorm(7, 15, 0), 0, 0},
        {58, 4, StepToNorm(6, 10, 0), 0, 0},
    };
    for (const Row& r : rows) {
        const std::string what = "parameter " + std::to_string(r.param);
        const std::string before = panel->GetField(r.field)->GetText();
        Put(r.param, r.value);
        ASSERT_EQ(host->GetParameter(r.param), r.value) << what;
        const GuiTextField& field = *panel->GetField(r.field);
        EXPECT_NE(field.GetText(), before) << what;
        if (r.steps > 0) {
            EXPECT_EQ(field.GetText(), display(r.param)) << what;
            EXPECT_EQ(field.GetValue(), NormToStep(r.value, r.steps, r.offset)) << what;
        } else {
            EXPECT_EQ(field.GetText(), format(r.param)) << what;
        }
    }

    // The instrument keeps its audio inputs off, so the lamps are given the
    // values the effect-input edition's tick would pass.
    for (const int32_t p : {80, 81}) {
        const GuiLed& lamp = *panel->GetLed(p - 70);
        for (const float value : {1.0f, 0.0f}) {
            panel->SetParameterValue(p, value, true);
            EXPECT_EQ(lamp.GetValue(), value == 1.0f ? 7 : 0) << "parameter " << p;
            EXPECT_EQ(panel->GetLed(p == 80 ? 11 : 10)->GetValue(), 0) << "parameter " << p;
        }
    }
}

TEST_F(BindingsRig, ModeLampsActAsRadioPairsAndTheSyncLampsToggle)
{
    OpenPanel();
    Put(44, 0.0f);
    Put(45, 0.0f);
    Put(57, 0.0f);
    Put(56, 0.0f);
    struct Case {
        int32_t led;
        int32_t param;
        float expected;
        int32_t litLed, darkLed;  // -1: a toggle lamp, lit when expected is 1
    };
    const Case cases[] = {
        {1, 44, 1.0f, 1, 0}, {1, 44, 1.0f, 1, 0},  // a second click changes nothing
        {0, 44, 0.0f, 0, 1}, {3, 45, 1.0f, 3, 2}, {2, 45, 0.0f, 2, 3},
        {4, 57, 1.0f, -1, -1}, {4, 57, 0.0f, -1, -1}, {5, 56, 1.0f, -1, -1}, {5, 56, 0.0f, -1, -1},
    };
    for (const Case& c : cases) {
        const std::string what = "LED " + std::to_string(c.led) + " -> " + std::to_string(c.expected);
        host->ClearRecords();
        ClickControl(*panel->GetLed(c.led));
        EXPECT_EQ(host->GetParameter(c.param), c.expected) << what;
        ExpectRoad(c.param, c.expected, true, what);
        Tick();
        if (c.litLed >= 0) {
            EXPECT_EQ(panel->GetLed(c.litLed)->GetValue(), panel->GetLed(c.litLed)->GetMax()) << what;
            EXPECT_EQ(panel->GetLed(c.darkLed)->GetValue(), 0) << what;
        } else {
            EXPECT_EQ(panel->GetLed(c.led)->GetValue(), c.expected == 1.0f ? 7 : 0) << what;
        }
        EXPECT_EQ(editor->GetShownParameter(), c.param) << what;
    }
}

TEST_F(BindingsRig, UnderTempoSyncKnob33EditsAndShowsMgTimesAndIgnoresMgFrequency)
{
    OpenPanel();
    GuiKnob& knob = *panel->GetKnob(33);
    // MG Times keeps its own grid of note lengths: the knob shows the value
    // the plug-in holds.
    auto timesStep = [this] { return NormToStep(host->GetParameter(59), 1001, 0); };
    Put(56, 0.0f);
    Put(21, StepToNorm(300, 1001, 0));
    Put(59, 0.4f);
    ASSERT_EQ(knob.GetValue(), 300);
    ASSERT_NE(timesStep(), 300);
    // The value display shows MG Frequency; switching sync moves it to MG Times.
    const GuiPoint c = Centre(knob);
    Mouse(InputKind::MouseMove, c.x, c.y);
    Tick();
    ASSERT_EQ(editor->GetShownParameter(), 21);
    ClickControl(*panel->GetLed(5));
    Tick();
    Tick();
    EXPECT_EQ(knob.GetValue(), timesStep()) << "the knob shows MG Times";
    EXPECT_EQ(editor->GetShownParameter(), 59);

    Put(21, StepToNorm(100, 1001, 0));
    EXPECT_EQ(knob.GetValue(), timesStep()) << "MG Frequency no longer moves the knob";
    const float timesBefore = host->GetParameter(59);
    const int32_t from = knob.GetValue();
    host->ClearRecords();
    DragUp(knob, 30);  // 300 steps up from the step grid below the value
    EXPECT_GT(host->GetParameter(59), timesBefore);
    EXPECT_EQ(host->GetParameter(21), StepToNorm(100, 1001, 0));
    ExpectRoad(59, StepToNorm(from - from % 10 + 300, 1001, 0), true, "knob 33 under tempo sync");
    Tick();
    EXPECT_EQ(knob.GetValue(), timesStep());

    ClickControl(*panel->GetLed(5));
    Tick();
    EXPECT_EQ(knob.GetValue(), 100) << "back to MG Frequency";
    Put(59, 0.0f);
    EXPECT_EQ(knob.GetValue(), 100) << "MG Times no longer moves the knob";
}

TEST_F(BindingsRig, TypedVoiceCountsAreReadAsNumbersAndSentOnlyWhenTheyChangeTheCount)
{
    OpenPanel();
    struct Case {
        int32_t field;
        const char* typed;
        int32_t voices;  // the count afterwards
        bool sent;
    };
    const Case cases[] = {
        {0, "12", 12, true},    {0, "  7 voices", 7, true}, {0, "40", 32, true},  {0, "0", 1, true},
        {0, "32", 32, true},    {0, "abc", 1, true},        {0, "", 1, false},     {0, "1", 1, false},
        {0, "-5", 1, false},    {0, "99999999999", 32, true}, {1, "9", 9, true},   {1, "16", 16, true},
        {1, "17", 16, false},   {1, "x", 1, true},
    };
    for (const Case& c : cases) {
        const std::string what = "field " + std::to_string(c.field) + " typed \"" + c.typed + "\"";
        const int32_t p = 48 + c.field;
        const int32_t steps = c.field == 0 ? 32 : 16;
        const float before = host->GetParameter(p);
        host->ClearRecords();
        panel->OnControlDataChanged(panel->GetField(c.field), c.typed);
        EXPECT_EQ(NormToStep(host->GetParameter(p), steps, 1), c.voices) << what;
        EXPECT_EQ(host->GetParameter(p) != before, c.sent) << what;
        ExpectRoad(p, host->GetParameter(p), false, what);
        Tick();
        EXPECT_EQ(panel->GetField(c.field)->GetValue(), c.voices) << what;
    }
}

TEST_F(BindingsRig, FieldMenusOpenAtTheirAnchorWithTheCurrentStepCheckedAndSendAChange)
{
    OpenPanel();
    struct Case {
        int32_t field;
        int32_t param;
        int32_t steps;
        GuiPoint anchor;
        int32_t current, chosen;
    };
    const Case cases[] = {
        {4, 58, 10, {790, 476}, 3, 6},
        {2, 42, 15, {1204, 890}, 2, 1},
        {3, 43, 15, {1204, 890}, 0, 9},
    };
    for (const Case& c : cases) {
        const std::string what = "field " + std::to_string(c.field);
        ShowExtModPageOf(*panel->GetField(c.field));
        Put(c.param, StepToNorm(c.current, c.steps, 0));
        const size_t shownBefore = presenter.Shown().size();

        // The checked item again: nothing is sent.
        presenter.ChooseId(static_cast<uint32_t>(c.current + 1));
        host->ClearRecords();
        ClickControl(*panel->GetField(c.field));
        ASSERT_EQ(presenter.Shown().size(), shownBefore + 1) << what;
        const pelm::platform::MenuRequest request = presenter.Shown().back();
        GuiPoint expected{c.anchor.x / 2, c.anchor.y / 2};  // view scale 0.5
        editor->ClientToScreen(&expected);
        EXPECT_EQ(request.screenX, expected.x) << what;
        EXPECT_EQ(request.screenY, expected.y) << what;
        ASSERT_EQ(request.items.size(), static_cast<size_t>(c.steps)) << what;
        for (int32_t i = 0; i < c.steps; ++i)
            EXPECT_EQ(request.items[static_cast<size_t>(i)].checked, i == c.current) << what << " item " << i;
        EXPECT_TRUE(host->Calls().empty()) << what;
        EXPECT_EQ(host->GetParameter(c.param), StepToNorm(c.current, c.steps, 0)) << what;

        // Another item: sent through the parameter's road.
        presenter.ChooseId(static_cast<uint32_t>(c.chosen + 1));
        ClickControl(*panel->GetField(c.field));
        EXPECT_EQ(host->GetParameter(c.param), StepToNorm(c.chosen, c.steps, 0)) << what;
        ExpectRoad(c.param, StepToNorm(c.chosen, c.steps, 0), false, what);

        // Dismissed: nothing.
        presenter.Dismiss();
        host->ClearRecords();
        ClickControl(*panel->GetField(c.field));
        EXPECT_EQ(host->GetParameter(c.param), StepToNorm(c.chosen, c.steps, 0)) << what;
        EXPECT_TRUE(host->Calls().empty()) << what;
    }
}

TEST_F(BindingsRig, CtrlClickRestoresTheStoredProgramValueThroughTheParametersRoad)
{
    // One factory sound with values of its own, selected: its stored copy is
    // what Ctrl+click restores.
    pelm::synth::ProgramRecord record = pelm::synth::InitProgramTemplate();
    pelm::synth::SetFieldText(record.name, "Stored");
    const auto path = env.root / "common" / "PELM" / "Halvo" / "Presets" / "Bank" / "Stored.fxp";
    std::filesystem::create_directories(path.parent_path());
    const std::vector<uint8_t> bytes = pelm::synth::BuildFxFile(true, pelm::synth::kHalvoFileId, 224, "Stored",
                                                                &record, static_cast<uint32_t>(sizeof record));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    OpenPanel();
    ASSERT_EQ(Synth()->GetSoundCount(), 1);
    host->Dispatch(effSetProgram, 0, 0);
    Tick();
    struct Case {
        const char* what;
        GuiControl* (*control)(const MainPanelLayer&);
        int32_t param;
    };
    const Case cases[] = {
        {"knob 20 (automatable)", [](const MainPanelLayer& p) -> GuiControl* { return p.GetKnob(20); }, 8},
        {"ExtMod amount knob 6 (raw)", [](const MainPanelLayer& p) -> GuiControl* { return p.GetKnob(6); }, 67},
        {"selector 1", [](const MainPanelLayer& p) -> GuiControl* { return p.GetSelectKnob(1); }, 2},
        {"Poly Mode lamp (raw)", [](const MainPanelLayer& p) -> GuiControl* { return p.GetLed(1); }, 44},
    };
    for (const Case& c : cases) {
        const float stored = Synth()->GetProgramParam(Synth()->getProgram(), c.param);
        const float edited = stored < 0.5f ? 1.0f : 0.0f;
        Put(c.param, edited);
        ASSERT_EQ(host->GetParameter(c.param), edited) << c.what;
        host->ClearRecords();
        ClickControl(*c.control(*panel), kCtrl);
        EXPECT_EQ(host->GetParameter(c.param), stored) << c.what;
        const HostRecord r = Heard(c.param);
        int32_t page = 0, index = 0;
        HalvoPlugin::GetParamPageAndIndex(c.param, page, index);
        EXPECT_EQ(r.automated.size(), Synth()->IsParamAutomatable(page, index) ? 1u : 0u) << c.what;
        EXPECT_EQ(r.begins + r.ends, 0u) << c.what << ": a reset is no gesture";
    }

    // An indicator lamp has no parameter: the press is consumed, nothing changes.
    const std::vector<uint8_t> before = host->GetChunk(true);
    host->ClearRecords();
    ClickControl(*panel->GetLed(6), kCtrl);
    EXPECT_TRUE(host->Calls().empty());
    EXPECT_EQ(host->GetChunk(true), before);
}

TEST_F(BindingsRig, AControllerSlotChangeRenamesItsExtModItemAndTheSourceFields)
{
    OpenPanel();
    // Slots 22..25 feed ExtMod sources 5..8, the menu's items 5..8.
    for (int32_t slot = 22; slot <= 25; ++slot) {
        const int32_t item = slot - 17;
        // Source 2 shows the source this slot feeds.
        Put(43, StepToNorm(item, 15, 0));
        std::string previous = panel->GetField(3)->GetText();
        // Controllers no other slot holds: a slot taking another's controller
        // would free that one too.
        for (const int32_t controller : {40 + slot, 70 + slot}) {
            const std::string what = "slot " + std::to_string(slot) + ", controller " + std::to_string(controller);
            const std::vector<pelm::platform::MenuItem> before = panel->GetExtModMenu()->Snapshot();
            Synth()->SetGlobalParamLocked(slot, StepToNorm(controller, 128, 0));
            Tick();
            char name[64] = {};
            pelm::synth::SynthPluginBase::GetControlChangeName(controller, name, 33);
            const std::vector<pelm::platform::MenuItem> after = panel->GetExtModMenu()->Snapshot();
            ASSERT_EQ(after.size(), before.size()) << what;
            for (size_t i = 0; i < after.size(); ++i)
                EXPECT_EQ(after[i].text, static_cast<int32_t>(i) == item ? std::string(name) : before[i].text)
                    << what << ", item " << i;
            for (const int32_t field : {2, 3}) {
                char shown[64] = {};
                Synth()->FormatSynthParam(40 + field, host->GetParameter(40 + field), shown);
                EXPECT_EQ(panel->GetField(field)->GetText(), shown) << what;
            }
            EXPECT_NE(panel->GetField(3)->GetText(), previous) << what << ": the source follows its controller";
            previous = panel->GetField(3)->GetText();
        }
    }
}

}  // namespace
}  // namespace halvo::test
