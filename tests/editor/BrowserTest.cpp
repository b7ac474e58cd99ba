// The sound browser over the real plug-in, its library on disk, the audition
// player with this build's phrases and the scripted menu presenter: the
// columns against the library's own answers, loading by click, key and
// double click, the scroll bars, the audition controls and the phrase menu,
// the context menu's edits of the favourites and the program-change slots,
// and the editor's browser page.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BrowserRig.h"
#include "PicturePixels.h"
#include "editor/MainPanelTables.h"
#include "gui/GuiPopupMenu.h"
#include "gui/SkinnedKeyboard.h"
#include "library/SoundTagTable.h"

namespace halvo::test {
namespace {

using pelm::synth::SoundBrowserLayer;
using Browser = SoundBrowserLayer;

TEST_F(BrowserRig, ColumnsHoldTheLibrarysBanksAndTypesAfterTheirFixedRows)
{
    WriteLibrary();
    OpenBrowser();
    std::vector<std::string> banks = {"All", "Favorite", "Program Change", "--------"};
    for (int32_t i = 0; i < Library().GetBankCount(); ++i)
        banks.push_back(Library().GetBankName(i));
    EXPECT_EQ(Texts(Browser::kBankList), banks);
    EXPECT_EQ(Library().GetBankCount(), 2);
    std::vector<std::string> types = {"All"};
    for (int32_t i = 0; i < pelm::synth::GetSoundTagCount(); ++i)
        if (pelm::synth::FindSoundTagByName(pelm::synth::GetSoundTagName(i)) >= 0)
            types.push_back(pelm::synth::GetSoundTagName(i));
    EXPECT_EQ(Texts(Browser::kTypeList), types);
    EXPECT_EQ(types.size(), 14u) << "every type but \"No tag\"";

    // The separator: not selectable, not drawn, and a click on it chooses nothing.
    const GuiListItem* separator = List(Browser::kBankList).GetItem(Browser::kBankSeparator);
    EXPECT_FALSE(separator->selectable);
    EXPECT_FALSE(separator->drawn);
    ClickRow(Browser::kBankList, Browser::kBankSeparator);
    Tick();
    EXPECT_EQ(browser->GetSelectedBank(), Browser::kBankAll);
    EXPECT_EQ(List(Browser::kProgramList).GetItemCount(), kFactorySounds + kUserSounds);

    // A preset bank shows its own sounds only.
    ClickRow(Browser::kBankList, Browser::kFirstPresetBank + 1);
    Tick();
    EXPECT_EQ(browser->GetSelectedBank(), Browser::kFirstPresetBank + 1);
    EXPECT_EQ(Texts(Browser::kProgramList), (std::vector<std::string>{"U0", "U1", "U2", "U3"}))
        << Library().GetBankName(1);
}

TEST_F(BrowserRig, ControlsSitAtTheirPlacesAndThePhraseMenuFollowsThePlayer)
{
    WriteLibrary();
    OpenBrowser();
    struct Place {
        const GuiControl* control;
        GuiRect rect;
    };
    const Place places[] = {
        {&List(Browser::kProgramList), {807, 195, 807 + 1115, 195 + 985}},
        {&List(Browser::kBankList), {80, 195, 80 + 270, 195 + 985}},
        {&List(Browser::kTypeList), {440, 195, 440 + 270, 195 + 985}},
        {&Bar(Browser::kProgramList), {1942, 195, 1962, 195 + 985}},
        {&Bar(Browser::kBankList), {372, 195, 392, 195 + 985}},
        {&Bar(Browser::kTypeList), {732, 195, 752, 195 + 985}},
        {browser->GetPhraseDisplay(), {1064, 53, 1064 + 260, 53 + 34}},
    };
    for (const Place& place : places) {
        const GuiRect& r = place.control->GetRect();
        EXPECT_EQ(std::vector<int32_t>({r.left, r.top, r.right, r.bottom}),
                  std::vector<int32_t>({place.rect.left, place.rect.top, place.rect.right, place.rect.bottom}))
            << "control " << place.control->GetTag() << " " << place.control->GetIndex();
    }
    EXPECT_EQ(browser->GetButton(Browser::kCloseButton)->GetRect().left, 1844);
    EXPECT_TRUE(List(Browser::kProgramList).IsShown());
    EXPECT_EQ(List(Browser::kProgramList).GetSlotHeight(), 985.0f / 13.0f);

    // One root item per category, each opening its phrases numbered 1 up over the whole set.
    const auto root = browser->GetPhraseMenu()->Snapshot();
    ASSERT_EQ(static_cast<int32_t>(root.size()), Player().GetCategoryCount());
    int32_t number = 1;
    for (int32_t c = 0; c < Player().GetCategoryCount(); ++c) {
        EXPECT_EQ(root[static_cast<size_t>(c)].text, Player().GetCategoryName(c));
        const auto& phrases = root[static_cast<size_t>(c)].submenu;
        ASSERT_EQ(static_cast<int32_t>(phrases.size()), Player().GetPhraseCount(c));
        for (int32_t i = 0; i < Player().GetPhraseCount(c); ++i, ++number) {
            EXPECT_EQ(phrases[static_cast<size_t>(i)].id, static_cast<uint32_t>(number));
            EXPECT_EQ(phrases[static_cast<size_t>(i)].text, Player().GetPhraseLabel(c, i));
        }
    }
    EXPECT_EQ(number - 1, Player().GetTotalPhraseCount());
    EXPECT_EQ(root[2].submenu[0].id, 18u);
}

TEST_F(BrowserRig, TheBrowserEndsAboveTheKeyboardWhichStaysWholeAndPlayable)
{
    WriteLibrary();
    OpenPanel();
    const GuiRect keys = panel->GetKeyboard()->GetRect();
    editor->OnTimer();
    const std::vector<uint32_t> keyboard = PixelsIn(Picture(), keys);
    ReopenBrowser();
    editor->OnTimer();

    const GuiRect& r = browser->GetRect();
    EXPECT_EQ(std::vector<int32_t>({r.left, r.top, r.right, r.bottom}), std::vector<int32_t>({0, 0, 2048, 1240}));
    EXPECT_LE(r.bottom, keys.top) << "no strip of the keys under the browser";
    EXPECT_LE(keys.bottom, 1400);
    EXPECT_TRUE(PixelsIn(Picture(), keys) == keyboard) << "the whole keyboard shows as without the browser";

    // A press at the keys' bottom edge plays, its release ends the note, and
    // the browser stays.
    const int32_t x = pelm::synth::halvo::panel::kKeyboardX + 60 + 210 * 3 + 14, y = (keys.bottom - 2) & ~1;
    Mouse(InputKind::LButtonDown, x, y);
    EXPECT_EQ(Synth()->GetHeldCount(60), 1);
    Mouse(InputKind::LButtonUp, x, y);
    EXPECT_EQ(Synth()->GetHeldCount(60), 0);
    Tick();
    EXPECT_EQ(editor->GetBrowserLayer(), browser);
}

TEST_F(BrowserRig, FavoritesOfOneTypeKeepTheirOrderAndARemovalReachesTheFile)
{
    WriteLibrary();
    OpenBrowser();
    Choose("Favorite", "Bass");
    EXPECT_EQ(browser->GetSelectedType(), 1);
    EXPECT_EQ(Library().selectedTypeId.load(), 1) << "kept in the library for the next browser";
    EXPECT_EQ(Texts(Browser::kProgramList), (std::vector<std::string>{"F09", "F01"}));

    // Remove the first of them: exactly that sound leaves the favourites.
    menus.ChooseText("Remove from Favorite");
    RightClickRow(Browser::kProgramList, 0);
    ASSERT_EQ(menus.Shown().size(), 1u);
    const auto items = menus.Shown().back().items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].text, "Add to Program Change");
    EXPECT_EQ(items[1].submenu.size(), 128u);
    EXPECT_EQ(Texts(Browser::kProgramList), (std::vector<std::string>{"F01"}));
    EXPECT_FALSE(List(Browser::kProgramList).GetItem(0)->outline);
    int32_t f02 = -1, f01 = -1;
    ASSERT_TRUE(Library().FindSoundByPath(FactoryPath(2), f02));
    ASSERT_TRUE(Library().FindSoundByPath(FactoryPath(1), f01));
    EXPECT_EQ(Library().GetIdList(SoundDatasource::kFavoritesList).GetIds(), (std::vector<int32_t>{f02, f01}));

    // A reopened browser starts on the type chosen before.
    editor->CloseBrowserLayer();
    Tick();
    EXPECT_EQ(editor->GetBrowserLayer(), nullptr);
    ReopenBrowser();
    EXPECT_EQ(browser->GetSelectedType(), 1);
    EXPECT_EQ(List(Browser::kTypeList).GetFirstSelected(), RowWithText(Browser::kTypeList, "Bass"));

    // The file holds the change once the plug-in is gone; a new instance reads it back.
    host.reset();
    std::string text;
    ASSERT_TRUE(pelm::synth::ReadUserListFile((Settings() / "Favorite.json").string(), text));
    const auto stored = pelm::synth::ParseUserList(text, false);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].path, FactoryPath(2));
    EXPECT_EQ(stored[1].path, FactoryPath(1));
    OpenBrowser();
    Choose("Favorite", "All");
    EXPECT_EQ(Texts(Browser::kProgramList), (std::vector<std::string>{"F02", "F01"}));
}

TEST_F(BrowserRig, ProgramChangeViewShowsTheSlotsAndTheSlotMenuCountsFromOne)
{
    WriteLibrary();
    OpenBrowser();
    Choose("Program Change", "Lead");
    const std::vector<std::string> texts = Texts(Browser::kProgramList);
    ASSERT_EQ(texts.size(), 128u) << "no type filter in this view";
    EXPECT_EQ(texts[0], "0 : (empty)");
    EXPECT_EQ(texts[3], "3 : U1");
    EXPECT_EQ(texts[127], "127 : (empty)");
    EXPECT_FALSE(List(Browser::kProgramList).GetItem(0)->selectable);
    EXPECT_TRUE(List(Browser::kProgramList).GetItem(3)->selectable);

    // An empty slot selects nothing and opens no menu; a filled one offers its removal.
    ScrollProgram(0);
    const int32_t selected = List(Browser::kProgramList).GetFirstSelected();
    ClickRow(Browser::kProgramList, 0);
    RightClickRow(Browser::kProgramList, 0);
    EXPECT_TRUE(menus.Shown().empty());
    EXPECT_EQ(List(Browser::kProgramList).GetFirstSelected(), selected);
    menus.ChooseText("Remove from Program Change");
    RightClickRow(Browser::kProgramList, 3);
    ASSERT_EQ(menus.Shown().size(), 1u);
    EXPECT_EQ(menus.Shown()[0].items[0].text, "Favorite");
    EXPECT_EQ(Library().GetIdList(SoundDatasource::kProgramChangeList).GetAt(3), -1);
    EXPECT_EQ(Texts(Browser::kProgramList)[3], "3 : (empty)");

    // From "All": the first item of the slot submenu is "1 ..." and fills slot 0.
    Choose("All", "All");
    const int32_t row = 5;
    const int32_t sound = IdAt(row);
    menus.ChooseId(Browser::kMenuFirstSlot);
    RightClickRow(Browser::kProgramList, row);
    ASSERT_EQ(menus.Shown().size(), 2u);
    const auto slots = menus.Shown()[1].items[1].submenu;
    EXPECT_EQ(slots[0].text, "1 (empty)");
    EXPECT_EQ(slots[0].id, static_cast<uint32_t>(Browser::kMenuFirstSlot));
    EXPECT_EQ(Library().GetIdList(SoundDatasource::kProgramChangeList).GetAt(0), sound);

    // A program change 0 on the audio thread now plays that sound.
    host->SendMidi({{{0xC0, 0, 0}, 0}});
    std::vector<float> left(256), right(256);
    host->Process(256, left, right);
    EXPECT_EQ(host->Dispatch(effGetProgram), sound);
}

TEST_F(BrowserRig, ClicksKeysAndDoubleClicksLoadTheRowsSound)
{
    WriteLibrary();
    OpenBrowser();
    const int32_t last = kFactorySounds + kUserSounds - 1;
    // A load restarts the playing audition: the phrase, locked, goes back to its top.
    ClickRow(Browser::kProgramList, 1);
    PressButton(Browser::kLockButton);
    PressButton(Browser::kPlayButton);
    ASSERT_TRUE(Player().IsPlaying());
    const auto top = SequencerState();

    struct Step {
        const char* what;
        std::function<void()> act;
        int32_t row;
        bool loads;
    };
    const Step steps[] = {
        {"click row 2", [&] { ClickRow(Browser::kProgramList, 2); }, 2, true},
        {"click row 2 again", [&] { ClickRow(Browser::kProgramList, 2); }, 2, false},
        {"Down", [&] { Key(kVkDown); }, 3, true},
        {"Up", [&] { Key(kVkUp); }, 2, true},
        {"click row 0", [&] { ClickRow(Browser::kProgramList, 0); }, 0, true},
        {"Up on the first row", [&] { Key(kVkUp); }, 0, true},
        {"scroll and click the last row", [&] { ScrollProgram(7); ClickRow(Browser::kProgramList, last); }, last, true},
        {"Down on the last row", [&] { Key(kVkDown); }, last, true},
    };
    for (const Step& step : steps) {
        PlayAWhile();
        ASSERT_NE(SequencerState(), top) << step.what;
        step.act();
        EXPECT_EQ(List(Browser::kProgramList).GetFirstSelected(), step.row) << step.what;
        EXPECT_EQ(browser->GetCurrentSound(), IdAt(step.row)) << step.what;
        EXPECT_EQ(host->Dispatch(effGetProgram), IdAt(step.row)) << step.what;
        EXPECT_EQ(SequencerState() == top, step.loads) << step.what;
        EXPECT_TRUE(Player().IsPlaying()) << step.what;
    }

    // A double click loads and leaves: the layer goes on the next tick.
    ScrollProgram(0);
    DoubleClickRow(Browser::kProgramList, 4);
    EXPECT_EQ(host->Dispatch(effGetProgram), IdAt(4));
    EXPECT_FALSE(editor->IsBrowserWanted());
    EXPECT_EQ(editor->GetBrowserPage(), -1);
    ASSERT_NE(editor->GetBrowserLayer(), nullptr);
    Tick();
    EXPECT_EQ(editor->GetBrowserLayer(), nullptr);

    // Enter does the same; a double click on a bank stays.
    ReopenBrowser();
    DoubleClickRow(Browser::kBankList, Browser::kBankAll);
    EXPECT_TRUE(editor->IsBrowserWanted());
    ClickRow(Browser::kProgramList, 1);
    Key(kVkReturn);
    EXPECT_FALSE(editor->IsBrowserWanted());
    EXPECT_EQ(host->Dispatch(effGetProgram), IdAt(1));
}

TEST_F(BrowserRig, ScrollBarsFollowTheRowsAndIgnoreRequestsOutsideTheirRange)
{
    WriteLibrary();
    OpenBrowser();
    // 20 programs over 13 rows: the bar reaches 7; the banks fit on one page.
    EXPECT_EQ(Bar(Browser::kProgramList).GetMax(), 7);
    EXPECT_EQ(Bar(Browser::kBankList).GetMax(), 0);
    struct Request {
        int32_t top;
        int32_t expected;
    };
    for (const Request& r : {Request{3, 3}, Request{8, 3}, Request{-1, 3}, Request{7, 7}, Request{0, 0}}) {
        browser->ScrollProgramList(r.top);
        EXPECT_EQ(List(Browser::kProgramList).GetTopRow(), r.expected) << r.top;
        EXPECT_EQ(Bar(Browser::kProgramList).GetValue(), r.expected) << r.top;
    }
    // The bar's own arrow asks for one line more.
    const GuiRect& bar = Bar(Browser::kProgramList).GetRect();
    Click((bar.left + bar.right) / 2 & ~1, (bar.bottom - 10 + browser->GetRect().top) & ~1);
    EXPECT_EQ(List(Browser::kProgramList).GetTopRow(), 1);
    ScrollProgram(0);

    // Down past the page selects and loads row 13 but does not scroll: line 13 lies above 7.
    ClickRow(Browser::kProgramList, 12);
    Key(kVkDown);
    EXPECT_EQ(List(Browser::kProgramList).GetFirstSelected(), 13);
    EXPECT_EQ(host->Dispatch(effGetProgram), IdAt(13));
    EXPECT_EQ(List(Browser::kProgramList).GetTopRow(), 0);

    // The wheel moves the page by one line while it can.
    const GuiPoint p = RowPoint(Browser::kProgramList, 2);
    for (int32_t notch = 0; notch < 9; ++notch) {
        pelm::platform::InputEvent wheel;
        wheel.kind = InputKind::MouseWheel;
        wheel.screenX = p.x / 2;
        wheel.screenY = p.y / 2;
        wheel.axis = 1;
        wheel.delta = -120;
        backend.Inject(Window(), wheel);
    }
    EXPECT_EQ(List(Browser::kProgramList).GetTopRow(), 7);
}

TEST_F(BrowserRig, AuditionButtonsAndThePhraseMenuDriveThePlayer)
{
    WriteLibrary();
    OpenBrowser();
    auto* play = browser->GetButton(Browser::kPlayButton);
    auto* lock = browser->GetButton(Browser::kLockButton);
    // Nothing to play before a sound has chosen the phrase.
    ClickRow(Browser::kProgramList, 1);
    PressButton(Browser::kPlayButton);
    EXPECT_TRUE(Player().IsPlaying());
    EXPECT_EQ(play->GetValue(), 1);
    PressButton(Browser::kPlayButton);
    EXPECT_FALSE(Player().IsPlaying());
    EXPECT_EQ(play->GetValue(), 0);

    // Locked, the phrase stays when a sound of another type loads, and the load restarts it.
    PressButton(Browser::kLockButton);
    EXPECT_TRUE(Player().IsPhraseLocked());
    EXPECT_EQ(lock->GetValue(), 1);
    const int32_t phrase = Player().GetCurrentPhrase();
    PressButton(Browser::kPlayButton);
    const auto top = SequencerState();
    PlayAWhile();
    ASSERT_NE(SequencerState(), top);
    ClickRow(Browser::kProgramList, 2);
    EXPECT_EQ(Player().GetCurrentPhrase(), phrase);
    EXPECT_TRUE(Player().IsPlaying());
    EXPECT_EQ(SequencerState(), top);

    // Unlocking while playing restarts the phrase.
    PlayAWhile();
    ASSERT_NE(SequencerState(), top);
    PressButton(Browser::kLockButton);
    EXPECT_FALSE(Player().IsPhraseLocked());
    EXPECT_EQ(lock->GetValue(), 0);
    EXPECT_TRUE(Player().IsPlaying());
    EXPECT_EQ(SequencerState(), top);

    // The phrase menu from the display: checks on the current category and phrase.
    int32_t category = 0, index = 0;
    Player().GetCategoryAndIndex(category, index);
    const uint32_t current = static_cast<uint32_t>(Player().GetCurrentPhrase() + 1);
    menus.ChooseId(current);
    const GuiPoint display = At(*browser->GetPhraseDisplay());
    Click(display.x, display.y);
    ASSERT_EQ(menus.Shown().size(), 1u);
    const auto root = menus.Shown()[0].items;
    for (size_t c = 0; c < root.size(); ++c) {
        EXPECT_EQ(root[c].checked, static_cast<int32_t>(c) == category) << c;
        for (size_t i = 0; i < root[c].submenu.size(); ++i)
            EXPECT_EQ(root[c].submenu[i].checked, static_cast<int32_t>(c) == category && static_cast<int32_t>(i) == index);
    }
    // The current phrase chosen again changes nothing: no restart.
    PlayAWhile();
    const auto playing = SequencerState();
    menus.ChooseId(current);
    Click(display.x, display.y);
    EXPECT_EQ(SequencerState(), playing);

    // Another phrase from the arrow button while locked: it changes and the lock stays.
    PressButton(Browser::kLockButton);
    const uint32_t other = current == 1 ? 2 : 1;
    menus.ChooseId(other);
    PressButton(Browser::kPhraseMenuButton);
    EXPECT_EQ(Player().GetCurrentPhrase(), static_cast<int32_t>(other - 1));
    EXPECT_TRUE(Player().IsPhraseLocked());
    EXPECT_TRUE(Player().IsPlaying());
    EXPECT_EQ(browser->GetPhraseDisplay()->GetText(), Player().GetPhraseName(static_cast<int32_t>(other - 1)));
    const GuiPoint arrow = {1330, 58};
    EXPECT_EQ(menus.Shown()[2].screenX, arrow.x / 2);
    EXPECT_EQ(menus.Shown()[2].screenY, (arrow.y + browser->GetRect().top) / 2);

    // Closing the browser stops the audition.
    PressButton(Browser::kCloseButton);
    EXPECT_FALSE(Player().IsPlaying());
    Tick();
    EXPECT_EQ(editor->GetBrowserLayer(), nullptr);
}

TEST_F(BrowserRig, AnEmptyLibraryStillMakesEveryControl)
{
    OpenBrowser();
    EXPECT_EQ(browser->GetCurrentSound(), -1);
    for (int32_t i = 0; i < Browser::kListCount; ++i)
        EXPECT_NE(browser->GetList(i), nullptr);
    EXPECT_EQ(Bar(Browser::kProgramList).GetMax(), 0);
    EXPECT_EQ(Bar(Browser::kBankList).GetMax(), 0);
    EXPECT_EQ(Bar(Browser::kTypeList).GetMax(), 1) << "14 types over 13 rows";
    for (int32_t i = 0; i < Browser::kButtonCount; ++i)
        EXPECT_NE(browser->GetButton(i), nullptr);
    EXPECT_EQ(List(Browser::kProgramList).GetItemCount(), 0);
    EXPECT_EQ(Texts(Browser::kBankList).size(), 4u);

    ClickRow(Browser::kBankList, Browser::kBankProgramChange);
    Tick();
    ASSERT_EQ(List(Browser::kProgramList).GetItemCount(), 128);
    for (int32_t row = 0; row < 128; ++row)
        EXPECT_FALSE(List(Browser::kProgramList).GetItem(row)->selectable);
    RightClickRow(Browser::kProgramList, 0);
    EXPECT_TRUE(menus.Shown().empty());
    // No current sound: no empty slot is taken for it.
    EXPECT_EQ(browser->GetSelectedProgramRow(), -1);
    EXPECT_EQ(List(Browser::kProgramList).GetFirstSelected(), -1);
}

TEST_F(BrowserRig, WithoutACurrentSoundTheProgramChangeSlotsMarkNoRowAndStayAtTheTop)
{
    // An empty slot's record carries the id -1, as "no current sound" does.
    for (const bool library : {false, true}) {
        SCOPED_TRACE(library ? "one slot filled" : "empty library");
        if (library)
            WriteLibrary();
        OpenBrowser();
        ASSERT_EQ(browser->GetCurrentSound(), -1);
        ClickRow(Browser::kBankList, Browser::kBankProgramChange);
        Tick();
        ASSERT_EQ(List(Browser::kProgramList).GetItemCount(), 128);
        EXPECT_EQ(browser->GetSelectedProgramRow(), -1);
        EXPECT_EQ(List(Browser::kProgramList).GetFirstSelected(), -1);
        EXPECT_EQ(List(Browser::kProgramList).GetTopRow(), 0);
        EXPECT_EQ(Bar(Browser::kProgramList).GetValue(), 0);
        if (library)
            guitest::SaveScreenshot(Picture(), "browser_program_change_no_current_sound.png");
        host.reset();
    }
    // With the filled slot's sound current, that slot and no other is marked.
    OpenBrowser();
    ClickRow(Browser::kBankList, Browser::kBankProgramChange);
    Tick();
    ClickRow(Browser::kProgramList, 3);
    EXPECT_EQ(browser->GetCurrentSound(), IdAt(3));
    browser->RebuildProgramList();
    EXPECT_EQ(browser->GetSelectedProgramRow(), 3);
    EXPECT_EQ(List(Browser::kProgramList).GetFirstSelected(), 3);
}

TEST_F(BrowserRig, OnlyTheSelectionPageHoldsBackThePluginsProgramChanges)
{
    WriteLibrary();
    OpenPanel();
    struct Case {
        int32_t page;
        bool held;
    };
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        editor->OpenBrowserPage(c.page);
        EXPECT_EQ(Synth()->IsBrowserPage(), c.held);
        Tick();
        ASSERT_NE(editor->GetBrowserLayer(), nullptr);
        // The browser is the topmost layer.
        EXPECT_EQ(editor->GetLayer(editor->GetLayerCount() - 1), editor->GetBrowserLayer());
        editor->CloseBrowserPage();
        EXPECT_FALSE(Synth()->IsBrowserPage());
        Tick();
        EXPECT_EQ(editor->GetBrowserLayer(), nullptr);
    }
    // A window closed with the browser open leaves no page behind.
    editor->OpenBrowserPage(1);
    Tick();
    host->Dispatch(effEditClose);
    EXPECT_FALSE(Synth()->IsBrowserPage());
    EXPECT_FALSE(editor->IsBrowserWanted());
}

}  // namespace
}  // namespace halvo::test

namespace halvo::test {
namespace {

// Takes the window's picture while a menu is up, then dismisses it.
class PictureAtMenu : public pelm::platform::MenuPresenter {
public:
    explicit PictureAtMenu(std::function<void()> take) : m_take(std::move(take)) {}
    uint32_t Present(const pelm::platform::MenuRequest&) override
    {
        m_take();
        return 0;
    }

private:
    std::function<void()> m_take;
};

TEST_F(BrowserRig, PicturesOfTheBrowserAtTwoViewSizes)
{
    WriteLibrary();
    OpenBrowser();
    ClickRow(Browser::kProgramList, 4);
    PressButton(Browser::kLockButton);
    Tick();
    auto shoot = [&](const std::string& name) {
        for (const int32_t size : {0, 5}) {
            editor->SetViewSize(size);
            Tick();
            editor->OnTimer();
            GuiBitmap shot;
            const size_t blank = WindowPicture(shot);
            EXPECT_LT(blank, static_cast<size_t>(shot.m_iWidth * shot.m_iHeight / 100)) << name;
            guitest::SaveScreenshot(shot, name + "_size" + std::to_string(size) + ".png");
        }
        editor->SetViewSize(2);  // half size again, where the rig's clicks land
        Tick();
    };
    shoot("browser_all");
    Choose("Favorite", "All");
    shoot("browser_favourites");
    Choose("Program Change", "All");
    ScrollProgram(0);
    shoot("browser_program_change");
    Choose("All", "Bass");
    PictureAtMenu presenter([&] { shoot("browser_context_menu"); });
    pelm::platform::SetMenuPresenter(&presenter);
    RightClickRow(Browser::kProgramList, 1);
    pelm::platform::SetMenuPresenter(&menus);
}

}  // namespace
}  // namespace halvo::test
