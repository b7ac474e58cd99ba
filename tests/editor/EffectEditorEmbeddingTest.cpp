// The synthesizer editor and its two effect-unit editors: the unit editors come
// through the plug-in's unit creation, open into the synthesizer editor's
// window at their slots (unit 0 first) with its scale, tick with it, lose
// their panels' keyboard flag when a unit asks for it, and close while the
// window still exists.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EditorRig.h"
#include "effects/FxEditorPort.h"
#include "gui/GuiWindow.h"
#include "platform/vst2/AudioEffectX.h"

namespace halvo::test {
namespace {

using pelm::synth::FxUnit;
using pelm::synth::FxEditorPort;

class RecordingFxEditor;

std::vector<std::string> g_log;
// The slot left of the unit editor that refuses to open; 0 for none.
int32_t g_refuseAtX = 0;
// Every unit editor made, in the order the units were made.
std::vector<RecordingFxEditor*> g_made;

class RecordingFxEditor : public FxEditorPort {
public:
    explicit RecordingFxEditor(FxUnit& unit) : unit(&unit) { g_made.push_back(this); }
    ~RecordingFxEditor() override { g_made.erase(std::find(g_made.begin(), g_made.end(), this)); }

    bool OpenEmbedded(int32_t x, int32_t y, uintptr_t handle, GuiWindow* window) override
    {
        host = window;
        const bool handleIsTheWindows = window && handle == window->GetHandle() && handle != 0;
        g_log.push_back("open " + std::to_string(x) + "," + std::to_string(y) +
                        (handleIsTheWindows ? " window" : " no window") + " scale " + std::to_string(scale));
        return x != g_refuseAtX;
    }
    void CloseEmbedded() override
    {
        g_log.push_back(std::string("close") + (host && host->GetHandle() != 0 ? " window" : " no window"));
        host = nullptr;
    }
    void IdleEmbedded() override { ++idles; }
    void SetEmbeddedScale(float value) override { scale = value; }
    void ClearPanelControlsFlag() override { g_log.push_back("clear flag"); }

    FxUnit* unit;
    GuiWindow* host = nullptr;
    int32_t idles = 0;
    float scale = 0.0f;
};

FxEditorPort* MakeRecordingFxEditor(FxUnit& unit) { return new RecordingFxEditor(unit); }

AEffect* EntryWithUnitEditors(audioMasterCallback host)
{
    return pelm::synth::halvo::CreateHalvoPluginWithEditors(host, &MakeRigEditor, &MakeRecordingFxEditor);
}

class EffectEditorEmbedding : public EditorRig {
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        g_log.clear();
        g_refuseAtX = 0;
    }
    // The editor of unit 0 or 1 of the one plug-in alive.
    static RecordingFxEditor* UnitEditor(MiniHost& host, int32_t unit)
    {
        for (RecordingFxEditor* editor : g_made)
            if (editor->unit == Plugin(host)->GetFxUnit(unit)->GetEffectUnit())
                return editor;
        return nullptr;
    }
    // A request of a unit to its host (the synthesizer), as the unit's panels send it.
    static void UnitRequest(MiniHost& host, int32_t unit, int32_t command)
    {
        AEffect* effect = Plugin(host)->GetFxUnit(unit)->GetAEffect();
        static_cast<AudioEffectX*>(static_cast<AudioEffect*>(effect->object))
            ->hostVendorSpecific(command, 0, nullptr, 0.0f);
    }
};

TEST_F(EffectEditorEmbedding, UnitEditorsOpenAtTheirSlotsTickAndCloseWithTheWindow)
{
    auto host = OpenHost(&EntryWithUnitEditors);
    RecordingFxEditor* first = UnitEditor(*host, 0);
    RecordingFxEditor* second = UnitEditor(*host, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    EXPECT_EQ(g_made.size(), 2u);
    EXPECT_TRUE(g_log.empty());  // made with the units, opened with the window

    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        g_log.clear();
        ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
        const std::string scale = std::to_string(Editor(*host)->GetScale());
        EXPECT_EQ(g_log, (std::vector<std::string>{"open 72,1008 window scale " + scale,
                                                   "open 1055,1008 window scale " + scale}));
        EXPECT_EQ(first->host, static_cast<GuiWindow*>(Editor(*host)));
        if (cycle == 1) {
            // A new view size reaches the unit editors with the window's new scale.
            const float before = Editor(*host)->GetScale();
            Editor(*host)->SetViewSize((Editor(*host)->GetViewScalingIndex() + 1) % 6);
            ASSERT_NE(Editor(*host)->GetScale(), before);
            EXPECT_EQ(first->scale, Editor(*host)->GetScale());
            EXPECT_EQ(second->scale, Editor(*host)->GetScale());
        }

        const int32_t before = first->idles;
        for (int tick = 0; tick < 3; ++tick)
            host->Dispatch(effEditIdle);
        EXPECT_EQ(first->idles - before, 3);
        EXPECT_EQ(second->idles - before, 3);

        // A unit asks the synthesizer to clear its panels' keyboard flag: both
        // unit editors do it at the next tick.
        g_log.clear();
        UnitRequest(*host, 0, 5);
        EXPECT_TRUE(g_log.empty());
        host->Dispatch(effEditIdle);
        EXPECT_EQ(g_log, (std::vector<std::string>{"clear flag", "clear flag"}));

        g_log.clear();
        host->Dispatch(effEditClose);
        EXPECT_EQ(g_log, (std::vector<std::string>{"close window", "close window"}));
        const int32_t closedIdles = first->idles;
        host->Dispatch(effEditIdle);
        EXPECT_EQ(first->idles, closedIdles);
    }
}

TEST_F(EffectEditorEmbedding, AUnitEditorThatCannotOpenFailsTheEditorsOpen)
{
    auto host = OpenHost(&EntryWithUnitEditors);
    g_refuseAtX = 1055;  // unit 1's slot
    EXPECT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 0);
    g_refuseAtX = 0;
    g_log.clear();
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
    EXPECT_EQ(g_log.size(), 2u);
    host->Dispatch(effEditClose);
}

}  // namespace
}  // namespace halvo::test
