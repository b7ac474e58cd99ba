// The effect units' editors inside the real synthesizer editor: the panel's
// life with the window and the effect type, the effect-type and program
// menus, and what the unit editors of a process share.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <typeindex>
#include <typeinfo>

#include "FxEditorRig.h"
#include "fxeditor/DynamicCompressorPanel.h"
#include "fxeditor/OverdriveWahPanel.h"
#include "fxeditor/FourBandEqPanel.h"
#include "fxeditor/ExciterPanel.h"
#include "fxeditor/TalkingModulatorPanel.h"
#include "fxeditor/DecimatorPanel.h"
#include "fxeditor/MultitapDelayPanel.h"
#include "fxeditor/FlangerPhaserPanels.h"
#include "fxeditor/StereoCrossDelayPanel.h"
#include "fxeditor/LcrDelayPanel.h"
#include "fxeditor/MultiBandLimiterPanel.h"
#include "fxeditor/CompressorPanel.h"
#include "fxeditor/MasteringLimiterPanel.h"
#include "fxeditor/FeedbackReverbPanel.h"
#include "fxeditor/DistortionPanel.h"
#include "fxeditor/EnsemblePanel.h"
#include "fxeditor/ReverbPanels.h"
#include "effects/EffectTypeTable.h"
#include "fxeditor/EffectSkinTable.h"
#include "gui/GuiTextField.h"

namespace halvo::test {
namespace {

using pelm::synth::EffectIndexFromId;
using pelm::synth::EffectTypeTable;
using namespace pelm::synth::fx;

constexpr uint32_t kOverdriveId = 0x6F647731u;  // "odw1"
constexpr uint32_t kEqId = 0x65713120u;         // "eq1 "

TEST_F(FxEditorRig, PanelsComeAtTheFirstTickFollowTheTypeInTheirPlaceAndGoWithTheWindow)
{
    OpenEditors();
    const int32_t loads = EffectSkinTable::LoadCount();
    for (int32_t unit = 0; unit < 2; ++unit) {
        ASSERT_NE(FxEditor(unit), nullptr);
        EXPECT_TRUE(FxEditor(unit)->IsEmbedded());
        EXPECT_EQ(FxPanel(unit), nullptr) << "built at the first tick, not during the open";
    }
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        if (cycle == 1) {
            ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
        }
        Tick();
        for (int32_t unit = 0; unit < 2; ++unit) {
            EffectPanel* panel = FxPanel(unit);
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->GetEffectId(), fxprobe::EffectType(Unit(unit)));
            EXPECT_GE(editor->GetLayerIndex(panel), 0);
            int32_t x = 0, y = 0;
            FxEditor(unit)->GetPanelOrigin(&x, &y);
            EXPECT_EQ(panel->GetRect().left, x);
            EXPECT_EQ(panel->GetRect().top, y);
            EXPECT_EQ(panel->GetRect().Width(), 876);
            EXPECT_EQ(panel->GetRect().Height(), 176);
        }
        // A type change from the host: the new panel takes the old one's place at the next tick.
        EffectPanel* old = FxPanel(0);
        ASSERT_LT(editor->GetLayerIndex(old), editor->GetLayerIndex(FxPanel(1)));
        SetUnitParam(0, 15, TypeValue(6));
        EXPECT_EQ(FxPanel(0), old);
        Tick();
        EffectPanel* fresh = FxPanel(0);
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh, old);
        EXPECT_EQ(fresh->GetEffectId(), kEqId);
        // The type's own panel.
        EXPECT_NE(dynamic_cast<pelm::synth::fx::FourBandEqPanel*>(fresh), nullptr);
        // In the old one's place: still under the panel opened after it, over the synthesizer's panel.
        EXPECT_EQ(editor->GetLayerIndex(old), -1);
        EXPECT_LT(editor->GetLayerIndex(fresh), editor->GetLayerIndex(FxPanel(1)));
        EXPECT_GT(editor->GetLayerIndex(fresh), editor->GetLayerIndex(editor->GetBackLayer()));
        SetUnitParam(0, 15, TypeValue(0));
        Tick();

        host->Dispatch(effEditClose);
        for (int32_t unit = 0; unit < 2; ++unit) {
            EXPECT_EQ(FxPanel(unit), nullptr);
            EXPECT_FALSE(FxEditor(unit)->IsEmbedded());
        }
        Tick();  // a closed editor's idle builds nothing
        EXPECT_EQ(FxPanel(0), nullptr);
    }

    // A second instance's unit editors share the skin set; it goes with the last one.
    auto second = OpenHost(&FxEditorsEntry);
    EXPECT_EQ(EffectUnitEditor::GetEditorCount(), 4);
    EXPECT_EQ(EffectSkinTable::LoadCount(), loads);
    second->Close();
    second.reset();
    EXPECT_EQ(EffectUnitEditor::GetEditorCount(), 2);
    EXPECT_NE(EffectSkinTable::Get(44), nullptr);
    host->Close();
    host.reset();
    EXPECT_EQ(EffectUnitEditor::GetEditorCount(), 0);
    EXPECT_EQ(EffectSkinTable::Get(44), nullptr);
}

// The texts of the effect-type menu as the user sees them.
TEST_F(FxEditorRig, TheTypeMenuListsTheTwentyTwoTypesWithTheCurrentOneChecked)
{
    OpenEditors();
    Tick();
    SetUnitParam(1, 15, TypeValue(9));
    Tick();
    menus.Dismiss();
    PanelClick(1, 40, 60);  // the effect-type text
    const auto shown = menus.Shown();
    ASSERT_EQ(shown.size(), 1u);
    const auto& items = shown[0].items;
    ASSERT_EQ(items.size(), 22u);
    EXPECT_EQ(items[0].text, "00: No Effect       ");
    EXPECT_EQ(items[5].text, "05: Overdrive/Hi.G+Wah");
    EXPECT_EQ(items[21].text, "21: Feedback Reverb ");
    for (int32_t i = 0; i < 22; ++i) {
        EXPECT_EQ(items[static_cast<size_t>(i)].id, static_cast<uint32_t>(i + 1));
        EXPECT_EQ(items[static_cast<size_t>(i)].checked, i == 9) << i;
    }
    // At the text's corner, in window pixels of the view scale.
    GuiPoint corner{(1055 + 20) / 2, (1008 + 34) / 2};
    editor->ClientToScreen(&corner);
    EXPECT_EQ(shown[0].screenX, corner.x);
    EXPECT_EQ(shown[0].screenY, corner.y);
}

TEST_F(FxEditorRig, ATypeChosenInTheMenuSwitchesTheEffectOnAndArrivesWithItsDefaultsAtTheNextTick)
{
    OpenEditors();
    Tick();
    host->SetParameter(HostParam(0, 0), 1.0f);  // off
    Tick();
    ASSERT_FALSE(Synth()->IsModified());
    host->ClearRecords();

    menus.ChooseId(6);  // 05: Overdrive
    PanelClick(0, 40, 60);
    EXPECT_EQ(UnitParam(0, 0), 0.0f) << "on at once";
    bool automatedOn = false;
    for (const auto& [index, value] : host->Automations())
        automatedOn = automatedOn || (index == HostParam(0, 0) && value == 0.0f);
    EXPECT_TRUE(automatedOn);
    EXPECT_NE(fxprobe::EffectType(Unit(0)), kOverdriveId) << "the type follows at the next tick";

    Tick();
    FxUnit* unit = Unit(0);
    EXPECT_EQ(fxprobe::EffectType(unit), kOverdriveId);
    EXPECT_EQ(fxprobe::ProgramName(unit), "OD/Hi.Gain + Wah");
    // The defaults are the committed state that Ctrl+click returns to.
    const float drive = UnitParam(0, 36);
    EXPECT_EQ(fxprobe::SavedParam(unit, 36), drive);
    EXPECT_TRUE(Synth()->IsModified()) << "the synthesizer was told of the chosen type";
    Tick();
    ASSERT_NE(FxPanel(0), nullptr);
    EXPECT_EQ(FxPanel(0)->GetEffectId(), kOverdriveId);

    host->SetParameter(HostParam(0, 1), 0.1f);
    Tick();
    PanelMouse(0, InputKind::LButtonDown, 56, 130, kCtrl);
    PanelMouse(0, InputKind::LButtonUp, 56, 130, kCtrl);
    EXPECT_EQ(UnitParam(0, 1), fxprobe::SavedParam(unit, 1));
    EXPECT_NE(UnitParam(0, 1), 0.1f);
}

TEST_F(FxEditorRig, ADismissedOrCancelledTypeMenuChangesNothing)
{
    OpenEditors();
    Tick();
    host->SetParameter(HostParam(0, 0), 1.0f);
    Tick();
    const uint32_t before = fxprobe::EffectType(Unit(0));

    menus.Dismiss();
    PanelClick(0, 40, 60);
    Tick();
    EXPECT_EQ(fxprobe::EffectType(Unit(0)), before);
    EXPECT_EQ(UnitParam(0, 0), 1.0f);

    // The type changes through the unit while the menu is open: the menu ends with nothing chosen.
    host->ClearRecords();
    menus.WaitForCancel();
    std::thread hostThread([&] {
        while (!menus.IsShowing())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        SetUnitParam(0, 15, TypeValue(16));
    });
    PanelClick(0, 40, 60);
    hostThread.join();
    EXPECT_EQ(FxEditor(0)->GetPendingEffectType(), EffectUnitEditor::kNoId);
    Tick();
    EXPECT_EQ(fxprobe::EffectType(Unit(0)), EffectTypeTable[16].id);
    for (const auto& [index, value] : host->Automations())
        EXPECT_NE(index, HostParam(0, 0)) << "nothing was chosen, so nothing was switched on";
    EXPECT_EQ(FxPanel(0)->GetEffectId(), EffectTypeTable[16].id);
}

TEST_F(FxEditorRig, TheProgramMenuGroupsTheStoredProgramsAndLoadsTheChoiceKeepingTheLayout)
{
    OpenEditors();
    Tick();
    SetUnitParam(0, 13, 1.0f);
    host->SetParameter(HostParam(0, 0), 1.0f);
    Tick();

    menus.ChooseId(22);  // program 21
    PanelClick(0, 290, 16);  // the program button
    const auto shown = menus.Shown();
    ASSERT_EQ(shown.size(), 1u);
    const auto& categories = shown[0].items;
    const struct {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> ranges;
    } expected[6] = {
        {"EQ/Filter", {{94, 118}}},           {"Dynamics", {{60, 75}}},
        {"Distortion", {{76, 93}, {123, 126}}}, {"Modulation", {{40, 59}, {119, 122}}},
        {"Delay", {{20, 39}}},                 {"Reverb", {{0, 19}}},
    };
    ASSERT_EQ(categories.size(), 6u);
    for (size_t c = 0; c < 6; ++c) {
        SCOPED_TRACE(expected[c].name);
        EXPECT_EQ(categories[c].text, expected[c].name);
        std::vector<uint32_t> ids;
        for (const auto& item : categories[c].submenu) {
            ids.push_back(item.id);
            EXPECT_EQ(item.text, fxprobe::StoredProgramName(Unit(0), static_cast<int32_t>(item.id) - 1));
            EXPECT_NE(item.id, 128u) << "program 127 is in no category";
        }
        std::vector<uint32_t> wanted;
        for (auto [first, last] : expected[c].ranges)
            for (int32_t p = first; p <= last; ++p)
                wanted.push_back(static_cast<uint32_t>(p + 1));
        EXPECT_EQ(ids, wanted);
    }

    EXPECT_EQ(fxprobe::Program(Unit(0)), 21);
    EXPECT_EQ(UnitParam(0, 13), 1.0f) << "the layout stays";
    EXPECT_EQ(UnitParam(0, 0), 0.0f) << "the effect is on";
    EXPECT_EQ(fxprobe::EffectType(Unit(0)), fxprobe::StoredEffectType(Unit(0), 21));
}

// Each effect type's own panel class, in EffectTypeTable order.
const std::type_info* const kPanelClasses[] = {
    &typeid(NoEffectPanel), &typeid(DynamicCompressorPanel), &typeid(CompressorPanel),
    &typeid(MultiBandLimiterPanel), &typeid(MasteringLimiterPanel), &typeid(OverdriveWahPanel),
    &typeid(FourBandEqPanel), &typeid(ExciterPanel), &typeid(TalkingModulatorPanel),
    &typeid(DecimatorPanel), &typeid(FlangerPanel), &typeid(PhaserPanel),
    &typeid(EnsemblePanel), &typeid(MultitapDelayPanel), &typeid(StereoCrossDelayPanel),
    &typeid(LcrDelayPanel), &typeid(HallReverbPanel), &typeid(SmoothHallReverbPanel),
    &typeid(WetPlateReverbPanel), &typeid(DryPlateReverbPanel), &typeid(DistortionPanel),
    &typeid(FeedbackReverbPanel),
};
static_assert(std::size(kPanelClasses) == 22);

// A hash (FNV-1a) of the picture's pixels in a panel's columns from..to.
constexpr int32_t kStripWidth = 330;  // the common strip: type text, meters, gains
uint64_t PanelAreaHash(GuiBitmap& picture, int32_t left, int32_t top, int32_t from, int32_t to)
{
    uint64_t hash = 14695981039346656037ull;
    for (int32_t y = top; y < top + EffectPanel::kHeight; ++y)
        for (int32_t x = left + from; x < left + to; ++x)
            hash = (hash ^ guitest::PixelAt(picture, x, y)) * 1099511628211ull;
    return hash;
}

// The types whose panels are one design: the Wet and Dry Plate reverbs share
// the reverbs' background and controls and start from the same values.
bool SharesItsLook(int32_t a, int32_t b) { return (a == 18 && b == 19) || (a == 19 && b == 18); }

// Every effect type in both slots and both layouts, composed in the
// synthesizer's window: each type builds its own panel class, its panel
// looks unlike every other type's, and right of the common strip unlike
// every other design's; the pictures go to HALVO_SCREENSHOT_DIR.
TEST_F(FxEditorRig, EveryTypeShowsItsPanelInBothSlots)
{
    std::set<std::type_index> classes;
    for (const std::type_info* c : kPanelClasses)
        classes.insert(*c);
    ASSERT_EQ(classes.size(), std::size(kPanelClasses)) << "a class for each type";

    OpenEditors();
    Tick();
    // [layout][unit]: the pixels' hash -> the type that showed them, of the whole panel and of its own area.
    std::map<uint64_t, int32_t> panels[2][2], ownAreas[2][2];
    // A unit keeps layout 1 once it has it (unit 1 starts there).
    for (int32_t layout = 0; layout < 2; ++layout) {
        for (int32_t type = 0; type < 22; ++type) {
            for (int32_t unit = 0; unit < 2; ++unit) {
                SetUnitParam(unit, 13, static_cast<float>(layout));
                SetUnitParam(unit, 15, TypeValue(type));
            }
            Tick();
            Tick();
            for (int32_t unit = 0; unit < 2; ++unit) {
                SCOPED_TRACE(std::to_string(layout) + " " + std::to_string(type) + " " + std::to_string(unit));
                EffectPanel* panel = FxPanel(unit);
                ASSERT_NE(panel, nullptr);
                EXPECT_EQ(panel->GetEffectId(), EffectTypeTable[type].id);
                EXPECT_FALSE(panel->IsSyncPending());
                // The strip is drawn: the effect-type text shows the type.
                char text[32];
                std::snprintf(text, sizeof text, "%02d:%-16s", static_cast<int>(type), EffectTypeTable[type].longName);
                EXPECT_STREQ(static_cast<const char*>(panel->GetLcdText(2)->GetData()), text);
                EXPECT_TRUE(typeid(*panel) == *kPanelClasses[type])
                    << typeid(*panel).name() << " instead of " << kPanelClasses[type]->name();
                int32_t left = 0, top = 0;
                FxEditor(unit)->GetPanelOrigin(&left, &top);
                const int32_t width = EffectPanel::kWidth;
                const auto [panelLook, newPanel] =
                    panels[layout][unit].emplace(PanelAreaHash(Picture(), left, top, 0, width), type);
                EXPECT_TRUE(newPanel) << "the panel looks like type " << panelLook->second << "'s";
                const auto [ownLook, newOwn] =
                    ownAreas[layout][unit].emplace(PanelAreaHash(Picture(), left, top, kStripWidth, width), type);
                EXPECT_TRUE(newOwn || SharesItsLook(type, ownLook->second))
                    << "its own area looks like type " << ownLook->second << "'s";
            }
            std::string name = "fx_" + std::to_string(type) + "_" + EffectTypeTable[type].lcd + "_layout" +
                               std::to_string(layout) + ".png";
            for (char& c : name)
                if (c == ' ' || c == '/')
                    c = '_';
            guitest::SaveScreenshot(Picture(), name);
        }
    }
    // The window as the user sees it at two view sizes, No Effect beside the Stereo/Cross Delay.
    SetUnitParam(0, 15, TypeValue(0));
    SetUnitParam(1, 15, TypeValue(14));
    for (int32_t view : {2, 5}) {
        editor->SetViewSize(view);
        host->Dispatch(effEditClose);
        ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
        Tick();
        Tick();
        GuiBitmap shot;
        WindowPicture(shot);
        EXPECT_GT(shot.m_iWidth, 0);
        guitest::SaveScreenshot(shot, "fx_window_view" + std::to_string(view) + ".png");
    }
}

}  // namespace
}  // namespace halvo::test
