// The program information pop-up opened from the footer over the real panel:
// what it stores in the program (read back through the host's program
// chunk), the type a program keeps when the user chose none, typing, and
// clicks that must not reach the panel below.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PanelRig.h"
#include "editor/ProgramStripLayer.h"
#include "editor/ProgramInfoLayer.h"
#include "gui/GuiButton.h"
#include "gui/GuiTextField.h"
#include "platform/MenuPresenter.h"
#include "plugin/StateRecords.h"

namespace halvo::test {
namespace {

using pelm::synth::ProgramStripLayer;
using pelm::synth::ProgramInfoLayer;
using pelm::synth::ProgramRecord;

// Panel rig that installs the scripted menu presenter for each test, so menus opened by clicks
// return whatever the test queued.
class ProgramInfoRig : public PanelRig {
protected:
    void SetUp() override
    {
        PanelRig::SetUp();
        previousMenus = pelm::platform::SetMenuPresenter(&menus);
    }
    void TearDown() override
    {
        // The host is released in PanelRig::TearDown before the previous presenter is put back, so
        // the presenter is still installed while the editor is torn down.
        PanelRig::TearDown();
        pelm::platform::SetMenuPresenter(previousMenus);
    }

    // The program's stored information, then the pop-up opened from the footer.
    void OpenWith(int32_t typeId, const std::string& typeText, const std::string& infoName)
    {
        OpenPanel();
        Synth()->SetProgramTypeLocked(typeId);
        Synth()->SetProgramTypeTextLocked(typeText);
        Synth()->SetProgramInfoNameLocked(infoName);
        const GuiPoint info = Centre(*editor->GetFooterLayer()->GetButton(ProgramStripLayer::kInformation));
        Click(info.x, info.y);
        Tick();
        popup = editor->GetProgramInfoLayer();
        ASSERT_NE(popup, nullptr);
    }
    // Reads the program record from the last sizeof(ProgramRecord) bytes of the host's program
    // chunk.
    ProgramRecord Stored()
    {
        ProgramRecord record{};
        const std::vector<uint8_t> chunk = host->GetChunk(true);
        EXPECT_GE(chunk.size(), sizeof record);
        std::memcpy(&record, chunk.data() + chunk.size() - sizeof record, sizeof record);
        return record;
    }
    // Stops at the first zero byte or at the field size, so a field filled to the end without a
    // terminator is still read within bounds.
    static std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }
    void ClickOn(const GuiControl& control)
    {
        const GuiPoint centre = Centre(control);
        Click(centre.x, centre.y);
    }
    void Close()
    {
        ClickOn(*popup->GetCloseButton());
        Tick();
        EXPECT_EQ(editor->GetProgramInfoLayer(), nullptr) << "closed on the next tick";
    }
    // Sends one character event per byte to the window, as typing would.
    void Type(const std::string& text)
    {
        pelm::platform::InputEvent key;
        key.kind = InputKind::Char;
        for (char c : text) {
            key.character = c;
            backend.Inject(Window(), key);
        }
    }

    pelm::platform::MemoryMenuPresenter menus;
    pelm::platform::MenuPresenter* previousMenus = nullptr;
    ProgramInfoLayer* popup = nullptr;
};

TEST_F(ProgramInfoRig, AChosenTypeIsStoredWithItsIdAndLongName)
{
    const struct {
        const char* choice;
        int32_t id;
    } rows[] = {{"Pad/Strings", 5}, {"No tag", -1}, {"Drum/Perc", 12}};
    // Each row opens a fresh instance and releases it at the end, so no row sees a type stored by
    // the row before.
    for (const auto& row : rows) {
        OpenWith(1, "Bass", "Info");
        const auto type = popup->GetTypeField();
        // The answer is queued before the click that opens the menu.
        menus.ChooseText(row.choice);
        ClickOn(*type);
        const auto shown = menus.Shown().back().items;
        // Fourteen items from "No tag", id 999, to id 1012; choosing "No tag" stores the id -1.
        ASSERT_EQ(shown.size(), 14u);
        EXPECT_EQ(shown.front().text, "No tag");
        EXPECT_EQ(shown.front().id, 999u);
        EXPECT_EQ(shown.back().id, 1012u);
        EXPECT_EQ(type->GetText(), row.choice);
        Close();
        const ProgramRecord stored = Stored();
        EXPECT_EQ(stored.infoTypeId, row.id) << row.choice;
        // The stored long name is the menu text itself, e.g. "Pad/Strings".
        EXPECT_EQ(Text(stored.infoTypeName, sizeof stored.infoTypeName), row.choice);
        EXPECT_EQ(Text(stored.infoName, sizeof stored.infoName), "Info");
        host.reset();
    }
}

TEST_F(ProgramInfoRig, WithoutAChoiceTheProgramKeepsItsType)
{
    const struct {
        int32_t id;
        const char* text;
    } rows[] = {{5, ""}, {2, "Hard"}, {9, "Key/Pluck"}};
    for (const auto& row : rows) {
        OpenWith(row.id, row.text, "Kept");
        // A dismissed menu yields no choice, so id and text, even an empty text, must come back
        // unchanged.
        menus.Dismiss();
        ClickOn(*popup->GetTypeField());  // opened and dismissed: no choice
        Close();
        const ProgramRecord stored = Stored();
        EXPECT_EQ(stored.infoTypeId, row.id) << '"' << row.text << '"';
        EXPECT_EQ(Text(stored.infoTypeName, sizeof stored.infoTypeName), row.text);
        EXPECT_EQ(Text(stored.infoName, sizeof stored.infoName), "Kept");
        host.reset();
    }
}

// A choice belongs to the program it was made for: a program applied while the
// pop-up is open reloads it, and closing then keeps the new program's type.
TEST_F(ProgramInfoRig, AProgramAppliedAfterAChoiceKeepsItsOwnType)
{
    OpenWith(1, "Bass", "First");
    menus.ChooseText("Pad/Strings");
    ClickOn(*popup->GetTypeField());
    ASSERT_EQ(popup->GetTypeField()->GetText(), "Pad/Strings");
    // A different type is stored and the same program reapplied through the chunk; the tick
    // reloads the open pop-up from it.
    Synth()->SetProgramTypeLocked(2);
    Synth()->SetProgramTypeTextLocked("Hard");
    const std::vector<uint8_t> program = host->GetChunk(true);
    host->SetChunk(program, true);
    Tick();
    ASSERT_EQ(popup->GetTypeField()->GetText(), "Hard");
    Close();
    // Closing writes the reloaded type 2 "Hard", not the earlier "Pad/Strings" choice.
    EXPECT_EQ(Stored().infoTypeId, 2);
    EXPECT_EQ(Text(Stored().infoTypeName, sizeof Stored().infoTypeName), "Hard");
}

TEST_F(ProgramInfoRig, TypedNamesAreKeptAndSentWithTheCaretStillInTheField)
{
    OpenWith(0, "Lead", "Old");
    auto name = popup->GetNameField();
    ClickOn(*name);
    ASSERT_TRUE(name->IsEditing());
    Type(" one");
    // Clicking the panel ends editing and keeps the text in the field, but only closing stores it.
    Click(1000, 400);  // the panel's background
    EXPECT_FALSE(name->IsEditing());
    EXPECT_EQ(name->GetText(), "Old one");
    EXPECT_EQ(Text(Stored().infoName, 24), "Old") << "nothing stored before the close";

    ClickOn(*name);
    Type(" two");
    ASSERT_TRUE(name->IsEditing());
    // Closing while the caret is still in the field stores the typed text too.
    Close();
    EXPECT_EQ(Text(Stored().infoName, 24), "Old one two");
    EXPECT_EQ(Stored().infoTypeId, 0);
}

// A layer that counts the clicks it is offered.
class ClickCounter : public GuiWindowLayer {
public:
    // Each handler counts and claims the event.
    bool OnLButtonDown(GuiMouse*, int32_t, int32_t, GuiModifiers) override { return ++clicks, true; }
    bool OnRButtonDown(GuiMouse*, int32_t, int32_t, GuiModifiers) override { return ++clicks, true; }
    bool OnRButtonUp(GuiMouse*, int32_t, int32_t, GuiModifiers) override { return ++clicks, true; }
    int clicks = 0;
};

TEST_F(ProgramInfoRig, ClicksStopAtThePopUpAndARefreshReloadsIt)
{
    OpenPanel();
    ClickCounter below;
    ASSERT_TRUE(below.Create(0, 0, 2048, 1400, editor));
    below.Show(false);
    editor->SetProgramInfoWanted(true);
    Tick();
    popup = editor->GetProgramInfoLayer();
    ASSERT_NE(popup, nullptr);
    // Points on the panel around the pop-up; right and left clicks at each must all stop at the
    // pop-up.
    for (const GuiPoint point : {GuiPoint{100, 1300}, GuiPoint{1000, 400}, GuiPoint{1200, 140}}) {
        Mouse(InputKind::RButtonDown, point.x, point.y);
        Mouse(InputKind::RButtonUp, point.x, point.y);
        Click(point.x, point.y);
    }
    EXPECT_EQ(below.clicks, 0);
    editor->RemoveLayer(&below, false);
    // Taken out of the editor and destroyed before it leaves scope.
    below.Destroy();
    // A knob below keeps its value under a drag over the pop-up.
    const GuiControl* knob = panel->GetControls().front();
    const int32_t param = panel->GetControlParamIndex(knob);
    ASSERT_GE(param, 0);
    const GuiPoint centre = Centre(*knob);
    const float before = host->GetParameter(param);
    Mouse(InputKind::LButtonDown, centre.x, centre.y);
    // A 60-pixel downward drag from the first control's centre; the parameter must be left as it
    // was.
    Mouse(InputKind::MouseMove, centre.x, centre.y + 60);
    Mouse(InputKind::LButtonUp, centre.x, centre.y + 60);
    EXPECT_EQ(host->GetParameter(param), before);

    // A program applied meanwhile: the fields show it, what was typed goes.
    auto name = popup->GetNameField();
    ClickOn(*name);
    Type(" typed");
    // The text typed so far is discarded when the program is reapplied, and the field shows the
    // stored name.
    Synth()->SetProgramInfoNameLocked("Reloaded");
    ASSERT_TRUE(name->IsEditing());
    const std::vector<uint8_t> program = host->GetChunk(true);
    host->SetChunk(program, true);
    Tick();
    EXPECT_EQ(name->GetText(), "Reloaded");

    // Closed by the editor: nothing is written.
    editor->SetProgramInfoWanted(false);
    Tick();
    EXPECT_EQ(editor->GetProgramInfoLayer(), nullptr);
    EXPECT_EQ(Text(Stored().infoName, 24), "Reloaded");
}

TEST_F(ProgramInfoRig, ScreenshotsOfThePopUpAtTwoViewSizes)
{
    OpenWith(5, "Pad/Strings", "Warm Strings");
    guitest::SaveScreenshot(Picture(), "program_info.png");
    SaveViewShots("program_info_view_");
}

}  // namespace
}  // namespace halvo::test
