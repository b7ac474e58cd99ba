// The sound browser layer: its skin, its controls and their places, the
// phrase menu, the background painting, creation and destruction. What the
// controls do is in BrowserBehaviour.cpp.

#include "editor/SoundBrowserLayer.h"

#include <mutex>
#include <string>

#include <skin/SkinTables.h>

#include "editor/BrowserSkinImages.h"
#include "gui/GuiClipboard.h"
#include "gui/GuiDrag.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiPopupMenu.h"
#include "gui/GuiSystem.h"
#include "gui/GuiWindow.h"
#include "gui/SkinnedButton.h"
#include "gui/SkinnedTextField.h"
#include "gui/SkinnedList.h"
#include "gui/BrowserProgramList.h"
#include "gui/SkinnedScrollBar.h"
#include "library/AuditionPlayer.h"
#include "library/LibraryProviders.h"

namespace pelm::synth {

namespace {

// Where the columns start, their gap to the bottom, and the fixed places.
constexpr int32_t kListTop = 195;
// Lists and scroll bars both get height GetLayerHeight() - 195 - 60, so they end 60 pixels above
// the layer's bottom.
constexpr int32_t kBottomGap = 60;
// The program list runs from x 807 to 126 pixels short of the right edge; for a layer 2048 wide
// that is a width of 2048 - 807 - 126 = 1115.
constexpr int32_t kProgramListX = 807;
constexpr int32_t kProgramListRightGap = 126;
// The program scroll bar stands at right - 106, leaving a 20 pixel gap after the program list's
// end at right - 126.
constexpr int32_t kProgramBarRightGap = 106;
// Bank and type lists are both 270 wide: bank 80 to 350 with its bar at 372, type 440 to 710 with
// its bar at 732.
constexpr int32_t kColumnWidth = 270;
constexpr int32_t kBankListX = 80;
constexpr int32_t kTypeListX = 440;
constexpr int32_t kBankBarX = 372;
constexpr int32_t kTypeBarX = 732;
constexpr int32_t kScrollBarWidth = 20;
// The close button's x is measured from the right edge, so it follows the layer width.
constexpr int32_t kCloseRightGap = 204;
// Applied to the phrase display by SetSize after creation, replacing the size the create
// parameters produce.
constexpr int32_t kPhraseDisplayWidth = 260;
constexpr int32_t kPhraseDisplayHeight = 34;
constexpr int32_t kPhraseLineHeight = 24;
constexpr const char* kFontFamily = "Arial";

}  // namespace

// The glyph table filled here is shared by reference: the phrase display gets it as param.font and
// every list as record.glyphWidths, so it must outlive all controls.
SoundBrowserLayer::SoundBrowserLayer() : m_pResource(std::make_unique<BrowserSkinImages>())
{
    // The browser's item format is only registered (nothing is ever put
    // under it); the drag token is taken for the process.
    static std::once_flag registered;
    // call_once keeps the registration to one per process however many browsers are built, while
    // GuiOleInitialize runs on every construction.
    std::call_once(registered, [] { GuiRegisterClipboardFormat("Zq4P"); });
    GuiOleInitialize();
    m_pResource->Load();
    // Character codes 0 to 127 are copied, and both the values and the widths arrays get the same
    // Geneva 9 width per code.
    for (int32_t code = 0; code < 128; ++code) {
        m_glyphWidths.values[code] = pelm::skin::kFontGeneva9GlyphWidths[code];
        m_glyphWidths.widths[code] = pelm::skin::kFontGeneva9GlyphWidths[code];
    }
    m_glyphWidths.glyphHeight = pelm::skin::kFontGeneva9GlyphHeight;
    m_glyphWidths.fontSize = 8;
}

// The IsCreated check keeps a layer that was already destroyed from being destroyed a second time.
SoundBrowserLayer::~SoundBrowserLayer()
{
    // A layer that was never destroyed still owns rows' records and controls.
    if (IsCreated())
        Destroy();
}

GuiBitmap* SoundBrowserLayer::GetBackdropBitmap() const
{
    // Null until OnCreate has built the backdrop and again after OnDestroy resets it.
    return m_pBackdrop ? m_pBackdrop->GetBitmap() : nullptr;
}

SkinnedList* SoundBrowserLayer::GetList(int32_t index) const
{
    // Any index outside the created lists, including before CreateLists or after DestroyControls
    // cleared them, gives null instead of touching the vector.
    return index >= 0 && index < static_cast<int32_t>(m_lists.size()) ? m_lists[static_cast<size_t>(index)].get()
                                                                        : nullptr;
}

SkinnedScrollBar* SoundBrowserLayer::GetScrollBar(int32_t index) const
{
    return index >= 0 && index < static_cast<int32_t>(m_scrollBars.size())
               ? m_scrollBars[static_cast<size_t>(index)].get()
               : nullptr;
}

SkinnedButton* SoundBrowserLayer::GetButton(int32_t index) const
{
    // Also null while the button array does not exist, so callers can probe before creation or
    // after destruction.
    return m_pButtons && index >= 0 && index < kButtonCount ? &m_pButtons[index] : nullptr;
}

bool SoundBrowserLayer::Create(int32_t x, int32_t y, GuiWindow* window, CurrentSoundProvider* sounds,
                                SoundListProvider* library, AuditionPlayerProvider* audition,
                                BrowserLayerCallback* callback)
{
    // The providers and callback are stored before the layer is created, since OnCreate reads the
    // sound provider and Library().
    m_pSoundProvider = sounds;
    m_pSoundListProvider = library;
    m_pAuditionProvider = audition;
    m_pCallback = callback;
    // The base creation failure is turned into a throw so the one catch traces it and reports
    // false.
    try {
        if (!GuiWindowLayer::Create(x, y, GetLayerWidth(), GetLayerHeight(), window))
            throw "Failed to create the layer.";
    } catch (const char* text) {
        GuiTrace("SoundBrowserLayer::Create() - %s", text);
        return false;
    }
    return true;
}

// Must run before CreateControls, which reads these records for every button and for the phrase
// display.
void SoundBrowserLayer::InitResourceIndices()
{
    const int32_t right = GetLayerWidth();
    auto button = [](int32_t index, int32_t x, int32_t y, int32_t frames, int32_t image, int32_t menuX,
                     int32_t menuY) {
        ControlLayoutRecord record;
        record.tag = kButtonTag;
        record.index = index;
        record.x = x;
        record.y = y;
        record.menuX = menuX;
        record.menuY = menuY;
        record.frames = frames;
        record.image = image;
        return record;
    };
    // CreateButtons pairs record i with button i, so the entries stay in button index order; only
    // the phrase menu button carries a menu point, equal to its own place.
    m_buttonRecords = {
        button(kPlayButton, 950, 55, 2, BrowserSkinImages::kPlayButton, 0, 0),
        button(kLockButton, 994, 55, 2, BrowserSkinImages::kLockButton, 0, 0),
        button(kCloseButton, right - kCloseRightGap, 39, 1, BrowserSkinImages::kCloseButton, 0, 0),
        button(kPhraseMenuButton, 1330, 58, 2, BrowserSkinImages::kPhraseMenuButton, 1330, 58),
    };
    m_phraseRecord = ControlLayoutRecord{};
    m_phraseRecord.tag = kEditTextTag;
    // The phrase display's text and background both sit at 1064, 53.
    m_phraseRecord.x = m_phraseRecord.menuX = 1064;
    m_phraseRecord.y = m_phraseRecord.menuY = 53;
    m_phraseRecord.image = BrowserSkinImages::kPhraseGlyphs;
}

bool SoundBrowserLayer::OnCreate()
{
    try {
        InitResourceIndices();
        // OnCreate starts with no control holding key focus.
        ReleaseKeyFocus(nullptr);
        if (m_pSoundProvider) {
            const int32_t current = m_pSoundProvider->GetCurrentSoundIndex();
            SoundInfoRecord record;
            // The current sound is adopted only when the library can give its info; otherwise
            // m_iCurrentSound and m_currentSoundPath keep whatever they held before.
            if (SoundDatasource* library = Library(); library && library->GetSoundInfo(current, record)) {
                m_iCurrentSound = current;
                m_currentSoundPath = record.path;
            }
        }
        if (SoundDatasource* library = Library())
            m_iSelectedType = library->selectedTypeId.load();
        // The backdrop must exist before CreateControls, because every control takes
        // GetBackdropBitmap() as its background; the check keeps an existing one instead of
        // building it again.
        if (!m_pBackdrop) {
            m_pBackdrop = std::make_unique<GuiOffscreenContext>(kWidth, kHeight);
            m_pBackdrop->SetFillColor(kBackdropColor);
            m_pBackdrop->FillRect(0, 0, kWidth, kHeight);
            // The controls take their background from here: the column panels
            // they stand on, so nothing of the editor shows through a list.
            FillPanels(*m_pBackdrop);
        }
        // A failed control creation leaves the controls made so far in place; DestroyControls
        // checks each one before dropping it.
        if (!CreateControls())
            throw "Failed to call CreateControls().";
    } catch (const char* text) {
        GuiTrace("SoundBrowserLayer::OnCreate() - %s", text);
        return false;
    }
    return true;
}

bool SoundBrowserLayer::CreateControls()
{
    try {
        // Text fields and buttons throw on their own failures into this catch, while lists, scroll
        // bars and menus report through their return values.
        CreateTextFields();
        CreateButtons();
        // Applied after CreateButtons so every one of the kButtonCount buttons exists.
        for (int32_t i = 0; i < kButtonCount; ++i)
            m_pButtons[i].SetKeyFocusUntouched(true);
        if (!CreateLists())
            throw "Failed to create list.";
        if (!CreateScrollBars())
            throw "Failed to create scroll bar.";
        if (!CreatePhraseMenus())
            throw "Failed to create menus.";
    } catch (const char* text) {
        GuiTrace("SoundBrowserLayer::CreateControls() - %s", text);
        return false;
    }
    return true;
}

void SoundBrowserLayer::CreateTextFields()
{
    // A second call without DestroyControls in between throws rather than replacing a field the
    // layer still holds.
    if (m_pPhraseDisplay)
        throw "Edit Texts have already been created.";
    m_pPhraseDisplay = std::make_unique<SkinnedTextField>();
    GuiTextFieldParam param;
    param.x = param.backgroundX = m_phraseRecord.x;
    param.y = param.backgroundY = m_phraseRecord.y;
    // The field draws its glyphs from the phrase glyph image that InitResourceIndices put in the
    // record.
    param.glyphs = m_pResource->GetBitmap(m_phraseRecord.image);
    param.background = GetBackdropBitmap();
    param.glyphHeight = 30;
    param.lines = 1;
    param.columns = 30;
    param.maximum = 1 << 30;  // the phrase number it holds
    param.selectionColor = 0xFF7F7F7Fu;
    param.backColor = 0x00000000u;
    param.caretColor = 0xFFFFFFFFu;
    param.textColor = 0xFFFFFFFFu;
    param.proportional = 1;
    param.font = &m_glyphWidths;
    SkinnedTextField& field = *m_pPhraseDisplay;
    // The field is registered with the layer only after it was created, so a failed field is never
    // added.
    if (!field.CreateProportional(&param, kEditTextTag, 0))
        throw "Failed to create a char edit text.";
    AddControl(&field, false);
    field.SetHighlightStyle(SkinnedTextField::kHighlightNone);
    field.SetDoubleClickEdits(false);
    field.SetFontName(kFontFamily);
    field.SetLineHeight(kPhraseLineHeight);
    field.SetCursor(kHandCursor);
    // Stays hidden until ShowControls shows it.
    field.Show(false);
    field.SetListener(this);
    field.SetSize(kPhraseDisplayWidth, kPhraseDisplayHeight, false);
}

void SoundBrowserLayer::CreateButtons()
{
    if (m_pButtons)
        throw "Buttons have already been created.";
    // One array of kButtonCount buttons, so GetButton and DestroyControls index it directly.
    m_pButtons = std::make_unique<SkinnedButton[]>(kButtonCount);
    for (int32_t i = 0; i < kButtonCount; ++i) {
        const ControlLayoutRecord& record = m_buttonRecords[static_cast<size_t>(i)];
        GuiButtonParam param;
        param.x = param.backgroundX = record.x;
        param.y = param.backgroundY = record.y;
        param.strip = m_pResource->GetBitmap(record.image);
        param.background = GetBackdropBitmap();
        param.frames = record.frames;
        SkinnedButton& button = m_pButtons[i];
        // Each button is created with the shared button tag and its index i, so the listener can
        // tell the buttons apart by index.
        if (!button.Create(&param, kButtonTag, i))
            throw "Failed to create a button.";
        AddControl(&button, false);
        button.SetCursor(kHandCursor);
        // A disabled button is drawn at 45% opacity; like the field, each stays hidden until
        // ShowControls.
        button.SetDisabledOpacity(0.45f);
        button.Show(false);
        button.SetListener(this);
    }
}

bool SoundBrowserLayer::CreateLists()
{
    const int32_t right = GetLayerWidth();
    const int32_t height = GetLayerHeight() - kListTop - kBottomGap;
    // The rows follow the list indexes program, bank, type; each holds an x and a width.
    const int32_t places[kListCount][2] = {
        {kProgramListX, right - kProgramListX - kProgramListRightGap},
        {kBankListX, kColumnWidth},
        {kTypeListX, kColumnWidth},
    };
    GuiBitmap* font = m_pResource->GetBitmap(BrowserSkinImages::kListFont);
    for (int32_t i = 0; i < kListCount; ++i) {
        ListLayoutRecord record;
        GuiListParam& list = record.list;
        list.x = list.backgroundX = places[i][0];
        list.y = list.backgroundY = kListTop;
        list.width = places[i][1];
        list.height = height;
        list.background = GetBackdropBitmap();
        list.glyphs = list.selectedGlyphs = list.unselectableGlyphs = font;
        list.rowLimit = 0;
        list.columns = GetColumnCount();
        list.rowsPerPage = GetRowsPerPage();
        list.insetX = 3;
        list.insetY = 0;
        list.textX = 20;
        list.fillByColumns = false;
        list.multipleSelection = false;
        list.drag = true;
        list.selectedColor = kSelectedRowColor;
        record.rowBackgroundColor = kRowColor;
        record.selectedTextColor = 0xFFFFFFFFu;
        // Only the program list takes its own text colour; the bank and type lists draw white
        // text.
        record.textColor = i == kProgramList ? GetProgramTextColor() : 0xFFFFFFFFu;
        record.namedFont = true;
        record.glyphWidths = &m_glyphWidths;
        // The program list is a BrowserProgramList, the bank and type lists plain SkinnedLists.
        std::unique_ptr<SkinnedList> control =
            i == kProgramList ? std::make_unique<BrowserProgramList>() : std::make_unique<SkinnedList>();
        // On failure the list is freed by its unique_ptr without ever being added to the layer,
        // and the lists made before it stay in m_lists.
        if (!control->Create(&record, kListTag, i))
            return false;
        AddControl(control.get(), false);
        control->SetCursor(kHandCursor);
        control->SetHighlightWidth(4);
        control->SetFontSize(20);
        // Only the program list can take key focus.
        control->SetFocusable(i == kProgramList);
        control->SetContextOnPress(true);
        control->Show(false);
        control->SetListener(this);
        m_lists.push_back(std::move(control));
    }
    return true;
}

bool SoundBrowserLayer::CreateScrollBars()
{
    // Same order as the lists: program bar measured from the right edge, then bank and type bars
    // at fixed x.
    const int32_t xs[kListCount] = {GetLayerWidth() - kProgramBarRightGap, kBankBarX, kTypeBarX};
    for (int32_t i = 0; i < kListCount; ++i) {
        ScrollBarLayoutRecord record;
        record.x = record.backgroundX = xs[i];
        record.y = record.backgroundY = kListTop;
        record.width = kScrollBarWidth;
        record.height = GetLayerHeight() - kListTop - kBottomGap;
        record.background = GetBackdropBitmap();
        record.arrows = m_pResource->GetBitmap(BrowserSkinImages::kScrollArrows);
        record.vertical = 1;
        record.firstColor = 0;
        record.thumbColor = kThumbColor;
        record.initialValue = 0;
        record.spare = 100;
        // The page size matches the rows per page the lists were given.
        record.pageSize = GetRowsPerPage();
        auto bar = std::make_unique<SkinnedScrollBar>();
        if (!bar->Create(&record, kScrollBarTag, i))
            return false;
        AddControl(bar.get(), false);
        bar->SetCursor(kHandCursor);
        bar->Show(false);
        bar->SetListener(this);
        m_scrollBars.push_back(std::move(bar));
    }
    // Every bar starts with an empty 0 to 0 range at value 0, set without redraw.
    for (auto& bar : m_scrollBars) {
        bar->SetMin(0, false);
        bar->SetMax(0, false);
        bar->SetValue(0, false);
    }
    return true;
}

bool SoundBrowserLayer::CreatePhraseMenus()
{
    AuditionPlayer* player = Player();
    m_pPhraseMenu = std::make_unique<GuiPopupMenu>();
    if (!m_pPhraseMenu->Create())
        return false;
    // Without an audition player the menu is left empty and creation still succeeds.
    if (!player)
        return true;
    const int32_t categories = player->GetCategoryCount();
    for (int32_t c = 0; c < categories; ++c)
        m_pPhraseMenu->InsertItem(c, static_cast<uint32_t>(c), player->GetCategoryName(c).c_str(), 0);
    // Phrase ids run on across categories from 1: with 3 phrases in category 0 and 2 in category
    // 1, the first gets ids 1 to 3 and the second 4 and 5.
    int32_t before = 0;  // phrases of the categories before this one
    for (int32_t c = 0; c < categories; ++c) {
        auto sub = std::make_unique<GuiPopupMenu>();
        if (!sub->Create())
            return false;
        const int32_t count = player->GetPhraseCount(c);
        for (int32_t i = 0; i < count; ++i)
            sub->InsertItem(i, static_cast<uint32_t>(before + i + 1), player->GetPhraseLabel(c, i).c_str(), 0);
        before += count;
        // The top menu only refers to each submenu; m_phraseSubMenus owns them, so they live until
        // DestroyControls.
        m_pPhraseMenu->SetSubMenu(c, sub.get());
        m_phraseSubMenus.push_back(std::move(sub));
    }
    return true;
}

void SoundBrowserLayer::FillPanels(GuiDrawContext& dc)
{
    // Works in kWidth and kHeight, not the layer size, matching the backdrop's dimensions.
    const int32_t w = kWidth, h = kHeight;
    dc.SetFillColor(kPanelColor);
    // Three panels from y 128 to 20 above the bottom: 58 to 406, 420 to 768, and 782 to 72 short
    // of the right edge.
    dc.FillRect(58, 128, 348, h - 148);
    dc.FillRect(420, 128, 348, h - 148);
    dc.FillRect(782, 128, w - 854, h - 148);
}

void SoundBrowserLayer::DrawBackground()
{
    // Without an offscreen context nothing is drawn.
    GuiOffscreenContext* dc = GetContext();
    if (!dc)
        return;
    dc->ClearRect(0, 0, kWidth, kHeight);
    dc->SetFillColor(kBackdropColor);
    const GuiRect all{0, 0, GetWidth(), GetHeight()};
    dc->FillRect(&all);
    // The same panel fill as the backdrop, so the panels behind the controls match what is painted
    // here.
    FillPanels(*dc);
    const uint32_t white = 0xFFFFFFFFu;
    dc->DrawTextAt(68.0f, 44.0f, "Program Browser", kFontFamily, 40.0f, white);
    dc->DrawTextAt(68.0f, 142.0f, "Banks", kFontFamily, 24.0f, white);
    dc->DrawTextAt(430.0f, 142.0f, "Types", kFontFamily, 24.0f, white);
    dc->DrawTextAt(818.0f, 142.0f, "Programs", kFontFamily, 24.0f, white);
    dc->DrawTextAt(818.0f, 53.0f, "Preview", kFontFamily, 24.0f, white);
    dc->SetFillColor(0xFFF0F0F0u);
    // A 300 by 2 rule at y 91, just below the phrase display, which spans y 53 to 87.
    dc->FillRect(1055, 91, 300, 2);
}

void SoundBrowserLayer::ShowControls(bool redraw)
{
    // Only the phrase display and the buttons are shown here; lists and scroll bars stay hidden,
    // and controls already shown are skipped.
    if (m_pPhraseDisplay && !m_pPhraseDisplay->IsShown())
        m_pPhraseDisplay->Show(redraw);
    for (int32_t i = 0; m_pButtons && i < kButtonCount; ++i)
        if (!m_pButtons[i].IsShown())
            m_pButtons[i].Show(redraw);
}

// Shows the controls without redrawing them.
void SoundBrowserLayer::ShowAll() { ShowControls(false); }

void SoundBrowserLayer::UpdateAll()
{
    // After every control registered with the layer, the program list and its bar are updated once
    // more, last.
    for (GuiControl* control : GetControls())
        control->Update(true, false);
    if (SkinnedList* programs = GetList(kProgramList))
        programs->Update(true, false);
    if (SkinnedScrollBar* bar = GetScrollBar(kProgramList))
        bar->Update(true, false);
}

void SoundBrowserLayer::DestroyControls()
{
    // Program rows are cleared first, while the lists they belong to still exist.
    ClearProgramRows();
    // Each control is removed from the layer before it is destroyed.
    auto drop = [this](GuiControl* control) {
        RemoveControl(control);
        control->Destroy();
    };
    // Every step checks its pointer or walks its container, so this works on a partly created set
    // and on a second call.
    if (m_pPhraseDisplay) {
        drop(m_pPhraseDisplay.get());
        m_pPhraseDisplay.reset();
    }
    for (int32_t i = 0; m_pButtons && i < kButtonCount; ++i)
        drop(&m_pButtons[i]);
    m_pButtons.reset();
    for (auto& list : m_lists)
        drop(list.get());
    m_lists.clear();
    for (auto& bar : m_scrollBars)
        drop(bar.get());
    m_scrollBars.clear();
    // The top menu is destroyed before its submenus, and the submenus are released before the top
    // menu is reset.
    if (m_pPhraseMenu)
        m_pPhraseMenu->Destroy();
    for (auto& sub : m_phraseSubMenus)
        sub->Destroy();
    m_phraseSubMenus.clear();
    m_pPhraseMenu.reset();
}

bool SoundBrowserLayer::OnDestroy()
{
    // Controls go before the backdrop because they hold its bitmap as their background; the next
    // OnCreate then builds a fresh backdrop.
    DestroyControls();
    m_pBackdrop.reset();
    return true;
}

}  // namespace pelm::synth
