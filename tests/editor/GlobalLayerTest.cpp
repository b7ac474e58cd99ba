// The global settings page on the real plug-in: what it shows is the
// plug-in's own display text after the tick, every action goes to the
// plug-in's global parameters, and nothing under the page reacts while it
// is up.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "PanelRig.h"
#include "editor/HalvoGlobalSettingsLayer.h"
#include "engine/ParamQuantise.h"
#include "gui/GuiButton.h"
#include "gui/GuiTextField.h"
#include "gui/GuiKnob.h"
#include "platform/MenuPresenter.h"
#include "plugin/PresetFiles.h"

namespace halvo::test {
namespace {

using pelm::platform::MenuRequest;
using pelm::synth::InvLerp;
using pelm::synth::PluginMutex;
using pelm::synth::NormToStep;
using pelm::synth::StepToNorm;
using pelm::synth::halvo::HalvoGlobalSettingsLayer;
using Page = pelm::synth::GlobalSettingsLayer;

// Fixture that opens the global settings page on the real plug-in. It reads and writes globals and
// their display text, clicks controls and records the menus each click asks the presenter for.
class GlobalRig : public MenuPanelRig {
protected:

    // Asking for the page only takes effect on the tick. The layer pointer is fetched after that
    // tick and must cast to the Halvo page.
    void OpenPage()
    {
        OpenPanel();
        editor->SetGlobalWanted(true);
        Tick();
        page = dynamic_cast<HalvoGlobalSettingsLayer*>(editor->GetGlobalLayer());
        ASSERT_NE(page, nullptr);
    }
    // Reads a global under the plug-in's mutex. SetGlobal below takes no lock of its own here.
    float Global(int32_t index)
    {
        std::lock_guard<PluginMutex> lock(Synth()->GetMutex());
        return Synth()->GetGlobalParam(index);
    }
    void SetGlobal(int32_t index, float value) { Synth()->SetGlobalParamLocked(index, value); }
    std::string DisplayText(int32_t index)
    {
        // The buffer holds 24 bytes and the call is given 23, one fewer than that.
        char text[24] = {};
        std::lock_guard<PluginMutex> lock(Synth()->GetMutex());
        Synth()->GetGlobalParamDisplay(index, text, 23);
        return text;
    }
    std::string FieldText(int32_t field) { return page->GetField(field)->GetText(); }
    void ClickControl(const GuiControl& control)
    {
        const GuiPoint c = Centre(control);
        Mouse(InputKind::LButtonDown, c.x, c.y);
        Mouse(InputKind::LButtonUp, c.x, c.y);
    }
    // The menu a press on the field opens, if any.
    const MenuRequest* PressField(int32_t field)
    {
        // The presenter's list is copied into a member, so the returned pointer stays valid until
        // the next press. A press that opens no menu returns null.
        const size_t before = presenter.Shown().size();
        ClickControl(*page->GetField(field));
        shown = presenter.Shown();
        return shown.size() > before ? &shown.back() : nullptr;
    }
    // Returns the index of the first checked item, or -1 if none is checked.
    static int32_t Checked(const MenuRequest& menu)
    {
        for (size_t i = 0; i < menu.items.size(); ++i)
            if (menu.items[i].checked)
                return static_cast<int32_t>(i);
        return -1;
    }

    HalvoGlobalSettingsLayer* page = nullptr;
    std::vector<MenuRequest> shown;
};

// Every global the page shows, changed behind its back: after one tick the
// field shows the plug-in's own display text, the button its state.
TEST_F(GlobalRig, EveryShownGlobalFollowsThePluginsValueAndDisplayTextAfterTheTick)
{
    OpenPage();
    struct Case {
        int32_t index;
        float value;
    };
    // Fields map to globals as follows: field 4 is tune (0), field 5 is scale (1), field 6 is key
    // (30), fields 0 to 3 are sources (22 to 25) and fields 7 to 18 are the notes (2 to 13). Tune
    // is normalised over 420 to 460 Hz, and notes over -99 to 99.
    const Case cases[] = {
        {0, InvLerp(433.25f, 420.0f, 460.0f)},
        {0, 1.0f},
        {1, StepToNorm(4, 16, 0)},     // User 2: the notes can be set
        {2, StepToNorm(-37, 199, -99)},
        {5, StepToNorm(99, 199, -99)},
        {13, StepToNorm(0, 199, -99)},
        {30, StepToNorm(7, 12, 0)},
        {22, StepToNorm(1, 128, 0)},
        {23, StepToNorm(127, 128, 0)},  // "None": no controller
        {24, StepToNorm(100, 128, 0)},  // above 95, from a settings file
        {25, StepToNorm(64, 128, 0)},
        {1, StepToNorm(1, 16, 0)},     // Pure Major: the notes are the plug-in's
        {30, StepToNorm(2, 12, 0)},    // the pure scale turns on the key
    };
    for (const Case& c : cases) {
        SetGlobal(c.index, c.value);
        Tick();
        const std::string what = "global " + std::to_string(c.index);
        EXPECT_EQ(FieldText(4), " " + DisplayText(0) + " Hz") << what;
        EXPECT_EQ(FieldText(5), DisplayText(1)) << what;
        EXPECT_EQ(FieldText(6), DisplayText(30)) << what;
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(FieldText(i), DisplayText(22 + i)) << what << " source " << i;
        for (int32_t note = 0; note < 12; ++note) {
            EXPECT_EQ(FieldText(7 + note), DisplayText(2 + note)) << what << " note " << note;
            // A note field's value is ten times its step: +35 reads 350.
            EXPECT_EQ(page->GetField(7 + note)->GetValue(), NormToStep(Global(2 + note), 199, -99) * 10) << what;
        }
    }
    // The last source row set global 23 to step 127, so field 1 shows the no-controller text.
    EXPECT_EQ(FieldText(1), "No Assign");

    // The receive and polarity buttons.
    for (int32_t i = 0; i < 3; ++i) {
        for (float value : {1.0f, 0.0f}) {
            SetGlobal(14 + i, value);
            Tick();
            // The receive buttons 4 to 6 show the inverse of globals 14 to 16. The polarity
            // buttons 0 to 3 show globals 26 to 29 as they are.
            EXPECT_EQ(page->GetButton(4 + i)->GetValue(), value == 0.0f ? 1 : 0) << "receive " << i;
        }
    }
    for (int32_t i = 0; i < 4; ++i) {
        for (float value : {1.0f, 0.0f}) {
            SetGlobal(26 + i, value);
            Tick();
            EXPECT_EQ(page->GetButton(i)->GetValue(), value == 1.0f ? 1 : 0) << "polarity " << i;
        }
    }
}

TEST_F(GlobalRig, ASettingsFileLoadedWhileThePageIsUpShowsAfterTheTickAndFixedScalesGreyTheNotes)
{
    OpenPage();
    // The block is snapshotted so the file's values can be built and then withdrawn without
    // notice.
    pelm::synth::GlobalBlock block;
    {
        std::lock_guard<PluginMutex> lock(Synth()->GetMutex());
        block = Synth()->GetGlobalBlock();
    }
    // Scale step 0 is one of the fixed scales, so every note field takes the fixed-note colour.
    SetGlobal(1, StepToNorm(0, 16, 0));
    Tick();
    for (int32_t i = 7; i < 19; ++i)
        EXPECT_EQ(page->GetField(i)->GetTextColor(), Page::kFixedNoteTextColor) << "field " << i;

    // A settings file with a user scale, a tune and a source controller.
    {
        std::lock_guard<PluginMutex> lock(Synth()->GetMutex());
        Synth()->SetGlobalParam(1, StepToNorm(9, 16, 0));
        Synth()->SetGlobalParam(4, StepToNorm(-12, 199, -99));
        Synth()->SetGlobalParam(0, InvLerp(451.0f, 420.0f, 460.0f));
        Synth()->SetGlobalParam(22, StepToNorm(11, 128, 0));
        const auto bytes = pelm::synth::BuildGlobalFile(Synth()->GetGlobalBlock());
        // Restoring the block directly sends no notice, so only ApplyGlobalData can bring the
        // file's values to the page.
        Synth()->GetGlobalBlock() = block;  // back, unannounced
        ASSERT_TRUE(Synth()->ApplyGlobalData(bytes.data(), bytes.size()));
    }
    Tick();
    EXPECT_EQ(FieldText(4), " 451.00 Hz");
    EXPECT_EQ(FieldText(5), DisplayText(1));
    // Menu item 3 is "User 1", so scale step 9 reads "User 7". Field 9 is note global 4, which the
    // file set to -12.
    EXPECT_EQ(FieldText(5), "User 7");
    EXPECT_EQ(FieldText(9), "-12");
    EXPECT_EQ(FieldText(0), DisplayText(22));
    for (int32_t i = 7; i < 19; ++i)
        EXPECT_EQ(page->GetField(i)->GetTextColor(), Page::kNoteTextColor) << "field " << i;
}

TEST_F(GlobalRig, EachMenuChoiceButtonAndTypedEntrySendsItsGlobal)
{
    OpenPage();
    // The source fields: the controller menu with the current one checked.
    for (int32_t i = 0; i < 4; ++i) {
        const std::string what = "source " + std::to_string(i);
        // Choices are queued before the press. Id 256 + n stores controller step n, so id 263
        // stores step 7.
        presenter.ChooseId(256 + 7 + static_cast<uint32_t>(i));
        const MenuRequest* menu = PressField(i);
        ASSERT_NE(menu, nullptr) << what;
        EXPECT_EQ(menu->items.size(), 97u) << what;
        EXPECT_EQ(Global(22 + i), StepToNorm(7 + i, 128, 0)) << what;
        // Id 511 selects None, which stores the top step (1.0). The reopened menu checks item 8 +
        // i for step 7 + i.
        presenter.ChooseId(511);
        menu = PressField(i);
        ASSERT_NE(menu, nullptr) << what;
        EXPECT_EQ(Checked(*menu), 8 + i) << what;
        EXPECT_EQ(Global(22 + i), 1.0f) << what << ": None stores the top step";
        Tick();
        EXPECT_EQ(FieldText(i), "No Assign") << what;
        // With no choice queued, the menu closes without a choice and global 22 + i keeps its
        // value.
        presenter.Dismiss();
        menu = PressField(i);
        ASSERT_NE(menu, nullptr) << what;
        EXPECT_EQ(Checked(*menu), 0) << what << ": None is checked";
        EXPECT_EQ(Global(22 + i), 1.0f) << what << ": a dismissed menu changes nothing";
    }
    // The scale and key menus.
    presenter.ChooseId(6);  // position 5: User 3
    const MenuRequest* menu = PressField(5);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items.size(), 16u);
    EXPECT_EQ(menu->items[3].text, "User 1");
    EXPECT_EQ(Checked(*menu), 0);
    EXPECT_EQ(NormToStep(Global(1), 16, 0), 5);
    presenter.ChooseId(12);
    menu = PressField(6);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items.size(), 12u);
    EXPECT_EQ(menu->items[1].text, "C#");
    EXPECT_EQ(NormToStep(Global(30), 12, 0), 11);

    // The buttons flip their global; the close button asks the page away.
    for (int32_t i = 0; i < 4; ++i) {
        // Polarity stores 1 - before. Receive stores the inverse, and its button shows the inverse
        // of that.
        const float before = Global(26 + i);
        ClickControl(*page->GetButton(i));
        Tick();
        EXPECT_EQ(Global(26 + i), 1.0f - before) << "polarity " << i;
    }
    for (int32_t i = 0; i < 3; ++i) {
        const float before = Global(14 + i);
        ClickControl(*page->GetButton(4 + i));
        Tick();
        EXPECT_EQ(Global(14 + i), before == 0.0f ? 1.0f : 0.0f) << "receive " << i;
        EXPECT_EQ(page->GetButton(4 + i)->GetValue(), before == 0.0f ? 0 : 1) << "receive " << i;
    }

    // Typed entries, clamped at both ends of their range; text without a number reads 0.
    struct Typed {
        int32_t field;
        const char* text;
        int32_t global;
        float expected;
    };
    // Tune clamps to 420 to 460 Hz, so "500" stores 1 and "415" stores 0. Notes clamp to ±99, and
    // text that reads as no number stores step 0, which field 18 later shows as "+00".
    const Typed typed[] = {
        {4, "500", 0, 1.0f},
        {4, "415", 0, 0.0f},
        {4, " 433.25 Hz", 0, InvLerp(433.25f, 420.0f, 460.0f)},
        {4, "nan", 0, 0.0f},
        {4, "99999999999999999999999999", 0, 1.0f},
        {7, "150", 2, StepToNorm(99, 199, -99)},
        {7, "-150", 2, StepToNorm(-99, 199, -99)},
        {18, "+12", 13, StepToNorm(12, 199, -99)},
        {18, "x", 13, StepToNorm(0, 199, -99)},
    };
    for (const Typed& t : typed) {
        page->OnControlDataChanged(page->GetField(t.field), t.text);
        EXPECT_FLOAT_EQ(Global(t.global), t.expected) << t.text;
    }
    Tick();
    EXPECT_EQ(FieldText(18), "+00");
}

TEST_F(GlobalRig, DragsStepTheirGlobalAndDoubleClicksEditTheNotesOnlyUnderAUserScale)
{
    OpenPage();
    // Master tune: 0.10 Hz a panel pixel up.
    SetGlobal(0, InvLerp(440.0f, 420.0f, 460.0f));
    Tick();
    const GuiPoint tune = Centre(*page->GetField(4));
    Mouse(InputKind::LButtonDown, tune.x, tune.y);
    Mouse(InputKind::MouseMove, tune.x, tune.y - 20);
    Mouse(InputKind::LButtonUp, tune.x, tune.y - 20);
    Tick();
    EXPECT_EQ(FieldText(4), " 442.00 Hz");

    struct Case {
        int32_t scale;
        bool edits;
    };
    // Scales 0 and 2 must not open a note for editing; scales 3 (User 1) and 15 must.
    for (const Case& c : {Case{0, false}, Case{2, false}, Case{3, true}, Case{15, true}}) {
        SetGlobal(1, StepToNorm(c.scale, 16, 0));
        Tick();
        GuiTextField* note = page->GetField(9);
        const GuiPoint at = Centre(*note);
        Mouse(InputKind::LButtonDown, at.x, at.y);
        Mouse(InputKind::LButtonUp, at.x, at.y);
        Mouse(InputKind::LButtonDblClk, at.x, at.y);
        Mouse(InputKind::LButtonUp, at.x, at.y);
        EXPECT_EQ(note->IsEditing(), c.edits) << "scale " << c.scale;
        if (c.edits) {
            EXPECT_STREQ(static_cast<const char*>(note->GetData()), DisplayText(4).c_str());
            // A value reported by the plug-in ends the edit and shows.
            SetGlobal(4, StepToNorm(21, 199, -99));
            Tick();
            EXPECT_FALSE(note->IsEditing());
            EXPECT_EQ(FieldText(9), "+21");
            // A drag moves the note a cent a pixel.
            Mouse(InputKind::LButtonDown, at.x, at.y);
            Mouse(InputKind::MouseMove, at.x, at.y - 10);
            Mouse(InputKind::LButtonUp, at.x, at.y - 10);
            // Dragging 10 pixels up from +21 at one cent a pixel gives 31.
            EXPECT_EQ(NormToStep(Global(4), 199, -99), 31);
        }
    }
    // Master tune always edits, starting from its number.
    Mouse(InputKind::LButtonDown, tune.x, tune.y);
    Mouse(InputKind::LButtonUp, tune.x, tune.y);
    Mouse(InputKind::LButtonDblClk, tune.x, tune.y);
    Mouse(InputKind::LButtonUp, tune.x, tune.y);
    EXPECT_TRUE(page->GetField(4)->IsEditing());
    // The edit starts from the bare number, with neither the leading space nor the unit.
    EXPECT_STREQ(static_cast<const char*>(page->GetField(4)->GetData()), "442.00");
}

TEST_F(GlobalRig, NothingUnderThePageReactsAndTheCloseButtonTakesItAwayOnTheNextTick)
{
    OpenPage();
    // Knob 20 edits host parameter 8, as the hover after the page closes shows. With the page up,
    // moves, right-clicks and a 60-pixel drag must leave it unchanged.
    GuiKnob* knob = panel->GetKnob(20);
    const GuiPoint at = Centre(*knob);
    const float before = host->GetParameter(8);
    Mouse(InputKind::MouseMove, at.x, at.y);
    Mouse(InputKind::RButtonDown, at.x, at.y);
    Mouse(InputKind::RButtonUp, at.x, at.y);
    Mouse(InputKind::LButtonDown, at.x, at.y);
    Mouse(InputKind::MouseMove, at.x, at.y - 60);
    Mouse(InputKind::LButtonUp, at.x, at.y - 60);
    Tick();
    EXPECT_TRUE(presenter.Shown().empty()) << "no controller menu from the panel";
    EXPECT_EQ(editor->GetShownParameter(), -1) << "no value display from the panel";
    EXPECT_EQ(host->GetParameter(8), before);
    EXPECT_EQ(LastCursor(), 0);

    ClickControl(*page->GetButton(Page::kCloseButton));
    // The close button only clears the wish. The layer stays until the next tick removes it.
    EXPECT_FALSE(editor->IsGlobalWanted());
    EXPECT_NE(editor->GetGlobalLayer(), nullptr);
    Tick();
    EXPECT_EQ(editor->GetGlobalLayer(), nullptr);
    // With the page gone the panel answers again.
    Mouse(InputKind::MouseMove, at.x, at.y);
    Tick();
    EXPECT_EQ(editor->GetShownParameter(), 8);
}

TEST_F(GlobalRig, ThePageLooksFinishedAtTwoViewSizes)
{
    OpenPage();
    SetGlobal(1, StepToNorm(3, 16, 0));
    SetGlobal(2, StepToNorm(-12, 199, -99));
    SetGlobal(9, StepToNorm(35, 199, -99));
    SetGlobal(22, StepToNorm(1, 128, 0));
    SetGlobal(27, 1.0f);
    Tick();
    // The close button's backdrop is the background's own, without a seam.
    GuiBitmap* background = editor->GetSharedSkin(HalvoGlobalSettingsLayer::kBackgroundSkin);
    ASSERT_NE(background, nullptr);
    // Every eighth pixel across x 1848 to 1989 and y 60 to 139 of the background skin must equal
    // the corner pixel.
    const uint32_t corner = guitest::PixelAt(*background, 1848, 60);
    for (int32_t y = 60; y < 140; y += 8)
        for (int32_t x = 1848; x < 1990; x += 8)
            ASSERT_EQ(guitest::PixelAt(*background, x, y), corner) << x << "," << y;
    guitest::SaveScreenshot(Picture(), "global_page.png");
    SaveViewSizeShots("global_page_size_");
}

}  // namespace
}  // namespace halvo::test
