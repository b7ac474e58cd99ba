// The tempo-synchronised knobs and the Sync LED: which parameter a knob edits
// in each mode, what its positions write and show, and when it moves, with
// the real unit as the source of every value.

#include <gtest/gtest.h>

#include "FxEditorRig.h"
#include "engine/ParamQuantise.h"
#include "fxeditor/TableEffectPanel.h"
#include "fxeditor/TempoSyncKnob.h"
#include "gui/GuiKey.h"

namespace halvo::test {
namespace {

using pelm::synth::NormToStep;
using pelm::synth::fx::TableEffectPanel;
using pelm::synth::fx::FxParamWrite;
using pelm::synth::fx::TempoSyncKnob;
using pelm::synth::fx::TempoSyncKnobParam;
using pelm::synth::fx::TempoSyncKnobPositionAfter;
using pelm::synth::fx::TempoSyncKnobWrite;

// The flanger's rate knob (LFO Freq 36, Tempo Sync 37, LFO Times 40) and the
// stereo/cross delay's L time knob (L Delay Time 33, Tempo Sync 41, L Times 44).
constexpr TempoSyncKnob kRate{0, 0, 37, 36, 40, 1001, true};
constexpr TempoSyncKnob kTime{0, 0, 41, 33, 44, 1361, false};
constexpr int32_t kFlanger = 10, kStereoCross = 14;

class FxTempoSyncBinding : public FxEditorRig {
protected:
    void SetUp() override
    {
        FxEditorRig::SetUp();
        OpenEditors();
        Tick();
    }
    // The unit runs the effect; values are read through its panel.
    EffectPanel& PanelOf(int32_t type)
    {
        return *OpenPanel<EffectPanel>(type);
    }
};

TEST_F(FxTempoSyncBinding, TheModeIsReadAtEveryUseAndHalfCountsAsOn)
{
    struct Row {
        const TempoSyncKnob* knob;
        int32_t type;
        float sync;
        int32_t step;
        int32_t param;  // edited and written
        float written;
    };
    const Row rows[] = {
        {&kRate, kFlanger, 0.0f, 250, 36, 0.25f},
        {&kRate, kFlanger, 0.4999f, 0, 36, 0.0f},
        {&kRate, kFlanger, 0.5f, 0, 40, 1.0f},     // left end: the most times
        {&kRate, kFlanger, 0.5f, 1000, 40, 0.0f},  // right end: the fewest
        {&kRate, kFlanger, 1.0f, 250, 40, 0.75f},
        {&kTime, kStereoCross, 0.3f, 680, 33, 0.5f},
        {&kTime, kStereoCross, 0.5f, 680, 44, 0.5f},  // not reversed
        {&kTime, kStereoCross, 0.7f, 1360, 44, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "sync " << row.sync << " step " << row.step << " param " << row.param);
        EffectPanel& panel = PanelOf(row.type);
        SetUnitParam(0, row.knob->syncParam, row.sync);
        EXPECT_EQ(TempoSyncKnobParam(*row.knob, panel), row.param);
        const FxParamWrite write = TempoSyncKnobWrite(*row.knob, panel, row.step);
        EXPECT_EQ(write.param, row.param);
        EXPECT_FLOAT_EQ(write.value, row.written);
        // Mode changes arrive between uses: the next use follows at once.
        SetUnitParam(0, row.knob->syncParam, row.sync >= 0.5f ? 0.0f : 1.0f);
        EXPECT_NE(TempoSyncKnobParam(*row.knob, panel), row.param);
    }
}

TEST_F(FxTempoSyncBinding, OnlyTheShownParameterAndTheModeMoveTheKnob)
{
    EffectPanel& panel = PanelOf(kFlanger);
    SetUnitParam(0, 36, 0.3f);  // LFO Freq
    SetUnitParam(0, 40, 0.2f);  // LFO Times
    SetUnitParam(0, 37, 1.0f);  // synchronised
    // Synchronised: Times moves it (reversed), Freq does not.
    EXPECT_EQ(TempoSyncKnobPositionAfter(kRate, panel, 40, 0.2f), 800);
    EXPECT_EQ(TempoSyncKnobPositionAfter(kRate, panel, 40, 1.0f), 0);
    EXPECT_EQ(TempoSyncKnobPositionAfter(kRate, panel, 36, 0.9f), -1);
    EXPECT_EQ(TempoSyncKnobPositionAfter(kRate, panel, 35, 0.9f), -1) << "another parameter";
    // Sync switched off: the knob goes to Freq at once; on again: back to Times.
    SetUnitParam(0, 37, 0.0f);
    EXPECT_EQ(TempoSyncKnobPositionAfter(kRate, panel, 37, 0.0f), 300);
    EXPECT_EQ(TempoSyncKnobPositionAfter(kRate, panel, 40, 0.9f), -1);
    EXPECT_EQ(TempoSyncKnobPositionAfter(kRate, panel, 36, 0.9f), 900);
    SetUnitParam(0, 37, 0.5f);
    EXPECT_EQ(TempoSyncKnobPositionAfter(kRate, panel, 37, 0.5f), 800);

    // The delay's time knob: 680 of 1360 is half, in either mode.
    EffectPanel& delay = PanelOf(kStereoCross);
    SetUnitParam(0, 33, 0.5f);
    SetUnitParam(0, 44, 0.0f);
    SetUnitParam(0, 41, 1.0f);
    EXPECT_EQ(TempoSyncKnobPositionAfter(kTime, delay, 41, 1.0f), 0);
    EXPECT_EQ(TempoSyncKnobPositionAfter(kTime, delay, 33, 0.25f), -1);
    SetUnitParam(0, 41, 0.0f);
    EXPECT_EQ(TempoSyncKnobPositionAfter(kTime, delay, 41, 0.0f), 680);
    EXPECT_EQ(TempoSyncKnobPositionAfter(kTime, delay, 44, 0.5f), -1);
}

// ---- the tempo-synchronised panels ----

// A panel's knob whose parameter follows Tempo Sync, and its Sync LED.
struct SyncDesign {
    const char* name;
    int32_t type;
    int32_t kind, index;         // the knob
    int32_t sync, free, synced;  // parameters
    int32_t positions;
    bool reversed;
};

constexpr int32_t kKnobTag = GuiTag('k', 'n', 'o', 'b');
constexpr int32_t kAmtKnobTag = GuiTag('a', 'k', 'n', 'o');
constexpr int32_t kLedTag = GuiTag('l', 'e', 'd', ' ');

// Further designs join this table as their panels land.
const SyncDesign kDesigns[] = {
    {"talking modulator rate", 8, kAmtKnobTag, 1, 35, 34, 38, 1001, true},
    {"flanger rate", 10, kAmtKnobTag, 0, 37, 36, 40, 1001, true},
    {"phaser rate", 11, kAmtKnobTag, 0, 36, 35, 39, 1001, true},
    {"stereo/cross left time", 14, kKnobTag, 0, 41, 33, 44, 1361, false},
    {"stereo/cross right time", 14, kKnobTag, 1, 41, 34, 45, 1361, false},
};

class FxTempoSyncPanels : public FxEditorRig {
protected:
    void SetUp() override
    {
        FxEditorRig::SetUp();
        OpenEditors();
        Tick();
    }
    TableEffectPanel* Open(const SyncDesign& d)
    {
        TableEffectPanel* panel = OpenPanel(d.type);
        EXPECT_NE(panel, nullptr) << d.name;
        return panel;
    }
    // A drag up by 20 panel pixels.
    void Drag(GuiControl* control)
    {
        const GuiPoint c = Centre(control);
        PanelDrag(0, c, GuiPoint{c.x, c.y - 20});
    }
    size_t Calls(VstInt32 opcode, int32_t param)
    {
        size_t n = 0;
        for (const HostCall& call : host->Calls())
            n += call.opcode == opcode && call.index == HostParam(0, param);
        return n;
    }
    size_t Automations(int32_t param)
    {
        size_t n = 0;
        for (const auto& automation : host->Automations())
            n += automation.first == HostParam(0, param);
        return n;
    }
};

TEST_F(FxTempoSyncPanels, TheKnobAndEverythingThatNamesItsParameterFollowTheMode)
{
    constexpr float kFree = 0.3f, kSynced = 0.2f;
    for (const SyncDesign& d : kDesigns) {
        for (const float sync : {0.25f, 0.5f, 0.75f}) {
            SCOPED_TRACE(::testing::Message() << d.name << ", Tempo Sync " << sync);
            TableEffectPanel* panel = Open(d);
            ASSERT_NE(panel, nullptr);
            GuiControl* knob = panel->GetPanelControl(d.kind, d.index);
            GuiControl* led = panel->GetPanelControl(kLedTag, 0);
            ASSERT_NE(knob, nullptr);
            ASSERT_NE(led, nullptr);
            SetUnitParam(0, d.free, kFree);
            SetUnitParam(0, d.synced, kSynced);
            SetUnitParam(0, d.sync, sync);
            Tick();
            const bool on = sync >= 0.5f;
            const int32_t shown = on ? d.synced : d.free, hidden = on ? d.free : d.synced;
            const int32_t last = d.positions - 1;
            const float synced = UnitParam(0, d.synced);
            const int32_t syncedStep = d.reversed ? last - NormToStep(synced, d.positions)
                                                  : NormToStep(synced, d.positions);
            const int32_t freeStep = NormToStep(kFree, d.positions);
            EXPECT_EQ(led->GetValue(), on ? 1 : 0);
            EXPECT_EQ(panel->GetParamIndex(d.kind, d.index), shown);
            EXPECT_EQ(knob->GetValue(), on ? syncedStep : freeStep);

            // A drag brackets, writes and shows the shown parameter only.
            host->ClearRecords();
            Drag(knob);
            Tick();
            EXPECT_EQ(Calls(audioMasterBeginEdit, shown), 1u);
            EXPECT_EQ(Calls(audioMasterEndEdit, shown), 1u);
            EXPECT_GE(Automations(shown), 1u);
            EXPECT_EQ(Calls(audioMasterBeginEdit, hidden) + Automations(hidden), 0u);
            EXPECT_EQ(editor->GetShownParameter(), HostParam(0, shown));
            EXPECT_EQ(UnitParam(0, hidden), on ? kFree : kSynced);
            const float dragged = UnitParam(0, shown);
            EXPECT_EQ(knob->GetValue(), on && d.reversed ? last - NormToStep(dragged, d.positions)
                                                         : NormToStep(dragged, d.positions));
            if (d.reversed && on)
                EXPECT_LT(dragged, kSynced) << "up is fewer times: a faster rate";
            else
                EXPECT_GT(dragged, on ? kSynced : kFree);

            // Ctrl+click reverts the shown parameter alone.
            const GuiPoint c = Centre(knob);
            PanelMouse(0, InputKind::LButtonDown, c.x, c.y, kCtrl);
            PanelMouse(0, InputKind::LButtonUp, c.x, c.y, kCtrl);
            EXPECT_EQ(UnitParam(0, shown), fxprobe::SavedParam(Unit(0), shown));
            EXPECT_EQ(UnitParam(0, hidden), on ? kFree : kSynced);
            Tick();

            // The hidden parameter moves nothing; the mode moves the knob at once.
            const int32_t before = knob->GetValue();
            SetUnitParam(0, hidden, 0.9f);
            Tick();
            EXPECT_EQ(knob->GetValue(), before);
            SetUnitParam(0, d.sync, on ? 0.0f : 1.0f);
            Tick();
            // As the unit stores it (the flanger and phaser keep LFO Times on its 16 values).
            const float now = UnitParam(0, hidden);
            const int32_t other = on || !d.reversed ? NormToStep(now, d.positions) : NormToStep(1.0f - now, d.positions);
            EXPECT_EQ(knob->GetValue(), other);
            EXPECT_EQ(led->GetValue(), on ? 0 : 1);
            EXPECT_EQ(panel->GetParamIndex(d.kind, d.index), hidden);
        }
    }
}

TEST_F(FxTempoSyncPanels, EveryPressOnTheSyncLedTogglesAndTheReleaseWritesNothing)
{
    for (const SyncDesign& d : kDesigns) {
        SCOPED_TRACE(d.name);
        TableEffectPanel* panel = Open(d);
        ASSERT_NE(panel, nullptr);
        GuiControl* led = panel->GetPanelControl(kLedTag, 0);
        ASSERT_NE(led, nullptr);
        fxprobe::SetKeyboardSetting(Unit(0));
        SetUnitParam(0, d.sync, 0.7f);
        Tick();
        const GuiPoint c = Centre(led);
        host->ClearRecords();
        PanelMouse(0, InputKind::LButtonDown, c.x, c.y);
        EXPECT_EQ(UnitParam(0, d.sync), 0.0f);
        PanelMouse(0, InputKind::LButtonUp, c.x, c.y);
        EXPECT_EQ(UnitParam(0, d.sync), 0.0f);
        EXPECT_EQ(Automations(d.sync), 1u) << "the release writes nothing";
        Tick();
        ASSERT_TRUE(led->HasKeyFocus()) << "the click gave the LED the keyboard";

        // Keys on the focused LED arrive as presses: Up while dark, Down while
        // lit, Space at any time; Up while lit has nothing to step.
        const struct {
            int32_t key;
            float after;
        } keys[] = {{kGuiKeyUp, 1.0f}, {kGuiKeyUp, 1.0f}, {kGuiKeyDown, 0.0f}, {kGuiKeySpace, 1.0f},
                    {kGuiKeySpace, 0.0f}, {kGuiKeyDown, 0.0f}};
        for (const auto& k : keys) {
            Key(k.key);
            Tick();
            EXPECT_EQ(UnitParam(0, d.sync), k.after) << "key " << k.key;
            EXPECT_EQ(led->GetValue(), k.after >= 0.5f ? 1 : 0);
        }
    }
}

}  // namespace
}  // namespace halvo::test
