// What the sound browser does: its three columns filled and filtered, clicks,
// keys, the wheel and the scroll bars in them, loading a sound, the audition
// controls and the phrase menu, the context menu that edits the favourites
// and the program-change slots, and the refresh the editor's tick drives.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "editor/SoundBrowserLayer.h"
#include "gui/GuiListItem.h"
#include "gui/GuiPopupMenu.h"
#include "gui/SkinnedButton.h"
#include "gui/SkinnedTextField.h"
#include "gui/SkinnedList.h"
#include "gui/SkinnedScrollBar.h"
#include "library/AuditionPlayer.h"
#include "library/SoundTagTable.h"
#include "library/LibraryProviders.h"

namespace pelm::synth {

namespace {

// Shown for a program-change slot with no sound, both in the program column and in the slot
// submenu.
constexpr const char* kEmptySlotName = "(empty)";

// Ids are stored unsigned; the cast makes an empty slot's id read as -1.
int32_t SoundId(const SoundInfoRecord& record) { return static_cast<int32_t>(record.id); }

// The record of a slot that holds no sound.
SoundInfoRecord EmptySlotRecord()
{
    SoundInfoRecord record;
    // Every index is -1, so RebuildProgramList makes this row unselectable and never takes it for
    // the current sound.
    record.id = static_cast<uint32_t>(-1);
    record.typeId = -1;
    record.bankIndex = static_cast<uint32_t>(-1);
    record.name = kEmptySlotName;
    return record;
}

}  // namespace

SoundDatasource* SoundBrowserLayer::Library() const
{
    return m_pSoundListProvider ? m_pSoundListProvider->GetSoundDatasource() : nullptr;
}

AuditionPlayer* SoundBrowserLayer::Player() const
{
    return m_pAuditionProvider ? m_pAuditionProvider->GetAuditionPlayer() : nullptr;
}

// Program rows carry a heap record set by AddProgramRow and freed by ClearProgramRows; a null row
// gives null.
const SoundInfoRecord* SoundBrowserLayer::RecordOf(const GuiListItem* row)
{
    return row ? static_cast<const SoundInfoRecord*>(row->userData) : nullptr;
}

// The highest top row a column can scroll to. For example, 30 rows with 12 per page gives 18, and
// 5 rows gives 0.
int32_t SoundBrowserLayer::ScrollRange(int32_t rows) const { return std::max(0, rows - GetRowsPerPage()); }

// Gives -1 for a control that is not one of the layer's lists, and OnListEvent then ignores it.
int32_t SoundBrowserLayer::ListIndexOf(const GuiControl* control) const
{
    for (size_t i = 0; i < m_lists.size(); ++i)
        if (m_lists[i].get() == control)
            return static_cast<int32_t>(i);
    return -1;
}

// ---- refresh ----------------------------------------------------------------

void SoundBrowserLayer::Idle(int32_t elapsedMs)
{
    // The flag is cleared before the refresh, so a request raised while refreshing survives to the
    // next tick instead of being lost.
    if (m_bRefreshPending) {
        m_bRefreshPending = false;
        RefreshAll();
        if (IsVisible())
            RedrawAll(false);
    }
    // Controls get their timed refresh on every tick, whether or not a full refresh ran.
    RefreshControls(elapsedMs);
}

void SoundBrowserLayer::RequestRefresh(bool now)
{
    // A deferred request is done by the next Idle; an immediate one also drops any pending
    // request, since it covers it.
    if (!now) {
        m_bRefreshPending = true;
        return;
    }
    m_bRefreshPending = false;
    RefreshAll();
    if (IsVisible())
        RedrawAll(false);
}

void SoundBrowserLayer::RefreshControls(int32_t elapsedMs)
{
    for (GuiControl* control : GetControls())
        control->Refresh(elapsedMs);
}

// Rebuilds all three columns from the selected bank, type and current sound, then syncs the three
// audition controls with the player.
void SoundBrowserLayer::RefreshAll()
{
    DrawBackground();
    FillBankList();
    FillTypeList();
    RebuildProgramList();
    UpdatePhraseDisplay(false);
    UpdatePlayButton(false);
    UpdateLockButton(false);
    ShowAll();
    UpdateAll();
}

// ---- columns ----------------------------------------------------------------

void SoundBrowserLayer::FillColumn(int32_t index, const std::vector<std::pair<std::string, int32_t>>& rows,
                                    int32_t selectedId, int32_t unselectableId)
{
    // Refills a column of fixed rows. The first selectable row whose value equals selectedId is
    // selected and scrolled to; without one the column shows its top with nothing selected.
    SkinnedList* list = GetList(index);
    SkinnedScrollBar* bar = GetScrollBar(index);
    if (!list || !bar)
        return;
    list->DeleteAllItems();
    // The bar is reset first, so a failed or empty fill leaves no stale range.
    bar->SetMax(0, false);
    bar->SetValue(0, false);
    for (const auto& [text, id] : rows) {
        GuiListItem* row = list->InsertItem(list->GetItemCount());
        // A failed insert ends the fill, leaving a shorter column.
        if (!row)
            break;
        row->SetText(text.c_str());
        row->userValue = id;
        // The separator is neither selectable nor drawn.
        const bool plain = id != unselectableId;
        row->SetSelectable(plain);
        row->SetFlag1(plain);
    }
    list->SetDirty(true);
    bar->SetMax(ScrollRange(list->GetItemCount()), false);
    for (int32_t i = 0; i < list->GetItemCount(); ++i) {
        // Only a selectable row can be selected, so the separator is never chosen even if its id
        // matches.
        if (list->GetItem(i)->userValue != selectedId || !list->GetItem(i)->selectable)
            continue;
        list->SetItemSelected(i, true);
        list->ScrollToItem(i, 0);
        // The bar follows the top row that the list settled on after scrolling.
        bar->SetValue(list->GetTopRow(), false);
        return;
    }
    list->SetTopRow(0);
    bar->SetValue(0, false);
}

void SoundBrowserLayer::FillBankList()
{
    // The four fixed rows come first; each library bank follows with id kFirstPresetBank plus its
    // library index.
    std::vector<std::pair<std::string, int32_t>> rows = {
        {"All", kBankAll}, {"Favorite", kBankFavorite}, {"Program Change", kBankProgramChange},
        {"--------", kBankSeparator}};
    if (SoundDatasource* library = Library())
        for (int32_t i = 0; i < library->GetBankCount(); ++i)
            rows.emplace_back(library->GetBankName(i), kFirstPresetBank + i);
    FillColumn(kBankList, rows, m_iSelectedBank, kBankSeparator);
}

void SoundBrowserLayer::FillTypeList()
{
    std::vector<std::pair<std::string, int32_t>> rows = {{"All", SoundDatasource::kAllTypes}};
    // A tag whose name finds no id is left out; a null name is looked up as the empty string.
    for (int32_t i = 0; i < GetSoundTagCount(); ++i) {
        const char* name = GetSoundTagName(i);
        const int32_t id = FindSoundTagByName(name ? name : "");
        if (id >= 0)
            rows.emplace_back(name, id);
    }
    // No type id is unselectable: every row of this column can be chosen.
    FillColumn(kTypeList, rows, m_iSelectedType, SoundDatasource::kAllTypes - 1);
}

void SoundBrowserLayer::ClearProgramRows()
{
    SkinnedList* list = GetList(kProgramList);
    if (!list)
        return;
    // Goes from the last row back, so deleting a row never shifts the rows still to be visited.
    // Each record is freed before its row goes.
    for (int32_t i = list->GetItemCount() - 1; i >= 0; --i) {
        delete static_cast<SoundInfoRecord*>(list->GetItem(i)->userData);
        list->GetItem(i)->userData = nullptr;
        list->DeleteItem(i);
    }
    if (SkinnedScrollBar* bar = GetScrollBar(kProgramList)) {
        bar->SetMax(0, false);
        bar->SetValue(0, false);
    }
}

// The counter is the next insert position and advances only when a row was made. The row owns its
// heap copy of the record, and the scroll range grows with each row.
void SoundBrowserLayer::AddProgramRow(int32_t& counter, const char* text, SoundInfoRecord record)
{
    SkinnedList* list = GetList(kProgramList);
    GuiListItem* row = list ? list->InsertItem(counter) : nullptr;
    if (!row)
        return;
    ++counter;
    row->SetText(text);
    row->userData = new SoundInfoRecord(std::move(record));
    row->SetSelectable(true);
    list->SetDirty(true);
    if (SkinnedScrollBar* bar = GetScrollBar(kProgramList))
        bar->SetMax(ScrollRange(list->GetItemCount()), false);
}

void SoundBrowserLayer::FillProgramList(int32_t bank, int32_t type, int32_t& counter)
{
    SoundDatasource* library = Library();
    // The separator and negative banks list nothing.
    if (!library || bank == kBankSeparator || bank < 0)
        return;
    SoundInfoRecord record;
    if (bank == kBankProgramChange) {
        // The stored list may be shorter than the slot count; missing slots read as -1 and show as
        // empty. Every slot therefore gets a row, in slot order, so row r is slot r.
        const std::vector<int32_t> slots = library->GetIdList(SoundDatasource::kProgramChangeList).GetIds();
        for (int32_t slot = 0; slot < SoundDatasource::kProgramChangeSlots; ++slot) {
            const int32_t id = slot < static_cast<int32_t>(slots.size()) ? slots[static_cast<size_t>(slot)] : -1;
            if (!library->GetSoundInfo(id, record))
                record = EmptySlotRecord();
            // The list draws the record: its copy carries the slot number too.
            record.name = std::to_string(slot) + " : " + record.name;
            const std::string text = record.name;
            AddProgramRow(counter, text.c_str(), std::move(record));
        }
        return;
    }
    // "All" and the preset banks walk every sound in the library's order; the
    // favourites keep their own order.
    const int32_t which = bank == kBankFavorite ? SoundDatasource::kFavoritesList : SoundDatasource::kAllSoundsList;
    for (int32_t id : library->GetIdList(which).GetIds()) {
        if (!library->GetSoundInfo(id, record))
            continue;
        // The type filter applies unless All is chosen. A preset bank also keeps only its own
        // sounds: bank kFirstPresetBank + 2 keeps records with bankIndex 2.
        if (type != SoundDatasource::kAllTypes && record.typeId != type)
            continue;
        if (bank >= kFirstPresetBank && record.bankIndex != static_cast<uint32_t>(bank - kFirstPresetBank))
            continue;
        // The name is copied before the record is moved into the row.
        const std::string name = record.name;
        AddProgramRow(counter, name.c_str(), std::move(record));
    }
}

void SoundBrowserLayer::RebuildProgramList()
{
    SkinnedList* list = GetList(kProgramList);
    SkinnedScrollBar* bar = GetScrollBar(kProgramList);
    if (!list || !bar)
        return;
    ClearProgramRows();
    int32_t counter = 0;
    FillProgramList(m_iSelectedBank, m_iSelectedType, counter);
    if (counter == 0)
        ClearProgramRows();
    // Cleared first, so no match leaves no row marked.
    m_iSelectedProgramRow = -1;
    for (int32_t i = 0; i < list->GetItemCount(); ++i) {
        GuiListItem* row = list->GetItem(i);
        const SoundInfoRecord* record = RecordOf(row);
        const int32_t id = record ? SoundId(*record) : -1;
        // Empty slots, with id -1, cannot be selected.
        row->SetSelectable(id >= 0);
        // One sound may fill several slots: the last of them is marked. An
        // empty slot's id is the same -1 as "no current sound": it is never
        // taken for the current sound.
        if (record && id >= 0 && id == m_iCurrentSound)
            m_iSelectedProgramRow = i;
    }
    if (m_iSelectedProgramRow >= 0) {
        list->SetItemSelected(m_iSelectedProgramRow, true);
        list->ScrollToItem(m_iSelectedProgramRow, 0);
        bar->SetValue(list->GetTopRow(), false);
    } else {
        list->SetTopRow(0);
        bar->SetValue(0, false);
    }
}

// ---- selection and loading --------------------------------------------------

void SoundBrowserLayer::OnListSelect(int32_t index, int32_t value, GuiListItem* row)
{
    SkinnedList* list = GetList(index);
    if (!list || !row)
        return;
    if (index == kProgramList) {
        const SoundInfoRecord* record = RecordOf(row);
        if (!record)
            return;
        // The row is remembered even when it is being deselected.
        m_iSelectedProgramRow = row->index;
        // A deselect request only unmarks the row and loads nothing.
        if (value == 0) {
            list->SetItemSelected(row->index, false);
            return;
        }
        // Choosing the row that is already selected does not load again.
        if (list->GetFirstSelected() == row->index)
            return;
        list->SetItemSelected(row->index, true);
        LoadSound(*record);
        // Loading stops and restarts the audition, so the lock and phrase controls are read from
        // the player again.
        UpdateLockButton(true);
        UpdatePhraseDisplay(true);
        return;
    }
    // The refresh that follows rebuilds the column with only the chosen row marked.
    if (value != 1)
        return;
    if (index == kBankList) {
        m_iSelectedBank = row->index;
        // The name is kept so that OnSoundLibraryReloaded can find the bank again after a rescan.
        m_selectedBankName = row->Text();
    } else {
        const int32_t type = row->userValue;
        if (SoundDatasource* library = Library()) {
            // The library keeps only All or a type it knows, while the panel keeps whatever type
            // the row carries.
            if (type == SoundDatasource::kAllTypes || library->FindTypeIndex(type) >= 0)
                library->selectedTypeId.store(type);
        }
        m_iSelectedType = type;
        if (m_pCallback)
            m_pCallback->RefreshProgramDisplay();
    }
    list->SetItemSelected(row->index, true);
    // Deferred like a failed load, because the list is still inside this event.
    m_bRefreshPending = true;
}

void SoundBrowserLayer::LoadSound(const SoundInfoRecord& record)
{
    AuditionPlayer* player = Player();
    // Audition is stopped around the load and restarted only if it was playing.
    const bool playing = player && player->IsPlaying();
    if (playing)
        player->Stop(true);
    // The row's file decides, not its position: a rescan since the rows were
    // made may have moved the sound (a file that is gone loads nothing).
    const int32_t previousSound = m_iCurrentSound;
    std::string previousPath = m_currentSoundPath;
    m_iCurrentSound = SoundId(record);
    if (SoundDatasource* library = Library(); library && !record.path.empty())
        library->FindSoundByPath(record.path, m_iCurrentSound);
    m_currentSoundPath = record.path;
    // Without a sound provider the load counts as done.
    const bool loaded = !m_pSoundProvider || m_pSoundProvider->SelectSound(m_iCurrentSound);
    if (!loaded) {
        // The plug-in kept its program: so does the panel. The rows are made
        // again at the next tick with that sound marked (not here: the list is
        // still handling the event of the row chosen).
        m_iCurrentSound = previousSound;
        m_currentSoundPath = std::move(previousPath);
        m_bRefreshPending = true;
    }
    if (playing)
        player->Start(true);
    // The failure is reported after the audition has restarted and the previous sound has been
    // restored.
    if (!loaded && m_pCallback)
        m_pCallback->ShowProgramLoadFailure();
}

void SoundBrowserLayer::OnSoundLibraryReloaded()
{
    SoundDatasource* library = Library();
    if (!library)
        return;
    m_iCurrentSound = -1;
    // Found again by its file; without a path, or if the path is not found, nothing is current.
    if (!m_currentSoundPath.empty())
        library->FindSoundByPath(m_currentSoundPath, m_iCurrentSound);
    if (m_iSelectedBank >= kFirstPresetBank) {
        // The same name nearest to where it stood (a factory and a user bank may share one).
        int32_t found = -1;
        // Among banks with the same name, the one nearest the old position wins, and the first
        // wins a tie. For example, with the old position kFirstPresetBank + 5 and the name at
        // indices 2 and 6, the distances are 3 and 1, so index 6 is chosen. No match falls back to
        // All.
        for (int32_t i = 0; i < library->GetBankCount(); ++i)
            if (library->GetBankName(i) == m_selectedBankName &&
                (found < 0 || std::abs(i + kFirstPresetBank - m_iSelectedBank) <
                                  std::abs(found + kFirstPresetBank - m_iSelectedBank)))
                found = i;
        m_iSelectedBank = found >= 0 ? kFirstPresetBank + found : kBankAll;
    }
    m_bRefreshPending = true;
}

void SoundBrowserLayer::OnListActivate(int32_t, GuiListItem* row)
{
    // Only program rows carry a record: a double click on a bank or type stays.
    if (RecordOf(row))
        OnCloseRequest();
}

void SoundBrowserLayer::OnCloseRequest()
{
    if (m_pCallback)
        m_pCallback->CloseBrowserLayer();
}

void SoundBrowserLayer::ScrollList(int32_t index, int32_t top)
{
    SkinnedList* list = GetList(index);
    SkinnedScrollBar* bar = GetScrollBar(index);
    // A top row outside the bar's range is ignored, leaving both list and bar unchanged.
    if (!list || !bar || top < bar->GetMin() || top > bar->GetMax())
        return;
    list->SetTopRow(top);
    bar->SetValue(top, true);
}

void SoundBrowserLayer::OnListScroll(int32_t index, int32_t top) { ScrollList(index, top); }

void SoundBrowserLayer::ScrollProgramList(int32_t top) { ScrollList(kProgramList, top); }

// ---- audition -----------------------------------------------------------------

void SoundBrowserLayer::OnPlayButton(int32_t value)
{
    AuditionPlayer* player = Player();
    if (!player)
        return;
    // Whatever value arrives, the button is set afterwards from the player's real playing state.
    if (value == 1)
        player->Stop(true);
    else
        player->Start(true);
    UpdatePlayButton(true);
}

void SoundBrowserLayer::OnLockButton(int32_t value)
{
    AuditionPlayer* player = Player();
    SkinnedButton* button = GetButton(kLockButton);
    if (!player || !button)
        return;
    // Phrase and playing state are read before the lock changes, so the same phrase is selected
    // again and playback resumes.
    const int32_t phrase = player->GetCurrentPhrase();
    const bool playing = player->IsPlaying();
    // The incoming value is inverted: 0 locks and 1 unlocks, and the button shows the result.
    const int32_t locked = 1 - value;
    button->SetValue(locked, true);
    if (locked == 1) {
        player->SetPhraseLocked(true);
        return;
    }
    // Unlocked: the phrase starts again from its top.
    player->SetPhraseLocked(false);
    player->SelectPhraseNumber(phrase, true);
    if (playing)
        player->Start(true);
    // The full refresh is deferred to the next tick.
    m_bRefreshPending = true;
}

void SoundBrowserLayer::UpdatePlayButton(bool redraw)
{
    AuditionPlayer* player = Player();
    if (SkinnedButton* button = GetButton(kPlayButton); button && player)
        button->SetValue(player->IsPlaying() ? 1 : 0, redraw);
}

void SoundBrowserLayer::UpdateLockButton(bool redraw)
{
    AuditionPlayer* player = Player();
    if (SkinnedButton* button = GetButton(kLockButton); button && player)
        button->SetValue(player->IsPhraseLocked() ? 1 : 0, redraw);
}

void SoundBrowserLayer::UpdatePhraseDisplay(bool redraw)
{
    AuditionPlayer* player = Player();
    if (!m_pPhraseDisplay || !player)
        return;
    const int32_t phrase = player->GetCurrentPhrase();
    m_pPhraseDisplay->SetValue(phrase, redraw);
    const std::string name = player->GetPhraseName(phrase);
    m_pPhraseDisplay->SetData(name.c_str(), redraw);
}

uint32_t SoundBrowserLayer::TrackMenu(GuiPopupMenu& menu, GuiPoint point)
{
    // Turns a layer point into a window point: it is shifted by the layer's origin and multiplied
    // by the editor scale. For example, left 100, x 50 and scale 1.5 give 225. The scale is 1
    // without a callback.
    const float scale = m_pCallback ? m_pCallback->GetEditorScale() : 1.0f;
    const GuiRect& rect = GetRect();
    const auto x = static_cast<int32_t>(static_cast<float>(rect.left + point.x) * scale);
    const auto y = static_cast<int32_t>(static_cast<float>(rect.top + point.y) * scale);
    return menu.Track(x, y, GetWindow());
}

void SoundBrowserLayer::ShowPhraseMenu(GuiControl* control)
{
    AuditionPlayer* player = Player();
    GuiPoint anchor;
    // The menu is placed at the control's layout menu point; a control without one opens nothing.
    if (!m_pPhraseMenu || !player || !control || !GetMenuPointOf(control->GetTag(), control->GetIndex(), &anchor))
        return;
    int32_t category = 0, index = 0;
    // Only the current category and, inside its submenu, the current index are checked; an
    // out-of-range category checks no submenu item.
    player->GetCategoryAndIndex(category, index);
    m_pPhraseMenu->SetAllItemsChecked(false);
    m_pPhraseMenu->SetItemChecked(category, true);
    for (auto& sub : m_phraseSubMenus)
        sub->SetAllItemsChecked(false);
    if (category >= 0 && category < static_cast<int32_t>(m_phraseSubMenus.size()))
        m_phraseSubMenus[static_cast<size_t>(category)]->SetItemChecked(index, true);
    // Item ids are phrase number plus one, so 5 picks phrase 4, and 0 or less means nothing was
    // chosen.
    const auto chosen = static_cast<int32_t>(TrackMenu(*m_pPhraseMenu, anchor));
    // The current phrase chosen again changes nothing, from either control.
    if (chosen <= 0 || chosen - 1 == player->GetCurrentPhrase())
        return;
    const bool playing = player->IsPlaying();
    // A locked phrase is unlocked briefly so the new choice is taken, then locked again.
    if (player->IsPhraseLocked()) {
        player->SetPhraseLocked(false);
        player->SelectPhraseNumber(chosen - 1, true);
        player->SetPhraseLocked(true);
    } else {
        player->SelectPhraseNumber(chosen - 1, true);
    }
    if (playing)
        player->Start(true);
    UpdatePhraseDisplay(true);
}

// ---- context menu ---------------------------------------------------------------

void SoundBrowserLayer::OnListContextMenu(int32_t index, int32_t, GuiPoint point)
{
    SkinnedList* list = GetList(index);
    SoundDatasource* library = Library();
    // Only the program column has a context menu.
    if (index != kProgramList || !list || !library)
        return;
    const GuiRect& area = list->GetRect();
    // The point is made relative to the list before the row is looked up.
    const int32_t r = list->GetItemAt(point.x - area.left, point.y - area.top);
    GuiListItem* row = list->GetItem(r);
    const SoundInfoRecord* record = RecordOf(row);
    if (!record)
        return;
    const int32_t sound = SoundId(*record);
    // Only non-empty slots are selectable, so this tells a filled slot from an empty one.
    const bool filled = row->selectable;
    // The row is flagged while the menu is up and unflagged afterwards.
    row->SetFlag50(true);
    list->Update(true, true);

    // References into the library, so each edit below changes the library's own lists.
    SoundIdList& favorites = library->GetIdList(SoundDatasource::kFavoritesList);
    SoundIdList& slots = library->GetIdList(SoundDatasource::kProgramChangeList);
    GuiPopupMenu menu;
    GuiPopupMenu slotMenu;
    menu.Create();
    auto addFavorite = [&] {
        if (favorites.Contains(sound))
            menu.InsertItem(0, kMenuFavorite, "Already favorited", GuiPopupMenu::kDisabled);
        else
            menu.InsertItem(0, kMenuFavorite, "Favorite", 0);
    };
    auto addSlots = [&] {
        slotMenu.Create();
        SoundInfoRecord held;
        // Every slot is listed, numbered from 1, with item id kMenuFirstSlot plus its slot index.
        for (int32_t s = 0; s < SoundDatasource::kProgramChangeSlots; ++s) {
            const std::string text = library->GetSoundInfo(slots.GetAt(s), held)
                                         ? std::to_string(s + 1) + " " + held.name
                                         : std::to_string(s + 1) + " " + kEmptySlotName;
            slotMenu.InsertItem(s, kMenuFirstSlot + static_cast<uint32_t>(s), text.c_str(), 0);
        }
        menu.InsertItem(1, kMenuAddProgramChange, "Add to Program Change", 0);
        menu.SetSubMenu(1, &slotMenu);
    };
    bool shown = true;
    // All offers favouriting and the slot submenu; Favorite offers removal and the slots; a filled
    // program-change slot offers favouriting and slot removal. Other banks and empty slots open no
    // menu, and 0 is taken as the choice.
    if (m_iSelectedBank == kBankAll) {
        addFavorite();
        addSlots();
    } else if (m_iSelectedBank == kBankFavorite) {
        menu.InsertItem(0, kMenuRemoveFavorite, "Remove from Favorite", 0);
        addSlots();
    } else if (m_iSelectedBank == kBankProgramChange && filled) {
        addFavorite();
        menu.InsertItem(1, kMenuRemoveProgramChange, "Remove from Program Change", 0);
    } else {
        shown = false;
    }
    const uint32_t chosen = shown ? TrackMenu(menu, point) : 0;

    bool removed = false;
    if (chosen == kMenuFavorite) {
        favorites.Add(sound);
    } else if (chosen == kMenuRemoveFavorite) {
        // The first matching entry is removed by its position in a copy of the ids.
        const std::vector<int32_t> ids = favorites.GetIds();
        const auto found = std::find(ids.begin(), ids.end(), sound);
        if (found != ids.end())
            favorites.RemoveAt(static_cast<int32_t>(found - ids.begin()));
        removed = true;
    } else if (chosen == kMenuRemoveProgramChange) {
        // The row index is the slot index, because the Program Change bank lists one row per slot
        // in slot order.
        slots.SetAt(r, -1);
        removed = true;
    } else if (chosen >= kMenuFirstSlot && chosen < kMenuFirstSlot + SoundDatasource::kProgramChangeSlots) {
        slots.SetAt(static_cast<int32_t>(chosen - kMenuFirstSlot), sound);
    }
    slotMenu.Destroy();
    menu.Destroy();
    // The row is looked up again: a refresh may have rebuilt the list while the menu was up.
    if (GuiListItem* again = list->GetItem(r)) {
        again->SetFlag50(false);
        list->SetDirty(true);
    }
    // After a removal the column is rebuilt at once, so the favourite disappears or the slot shows
    // as empty.
    if (removed)
        RebuildProgramList();
}

// ---- control reports ------------------------------------------------------------

bool SoundBrowserLayer::GetMenuPointOf(int32_t tag, int32_t index, GuiPoint* point) const
{
    const ControlLayoutRecord* record = nullptr;
    // Buttons use their layout record by index; the phrase text has only index 0.
    if (tag == kButtonTag && index >= 0 && index < kButtonCount)
        record = &m_buttonRecords[static_cast<size_t>(index)];
    else if (tag == kEditTextTag && index == 0)
        record = &m_phraseRecord;
    if (!record || !point)
        return false;
    *point = GuiPoint{record->menuX, record->menuY};
    return true;
}

bool SoundBrowserLayer::IsControlActive(int32_t tag, int32_t index) const
{
    if (tag == kButtonTag)
        return index >= 0 && index < kButtonCount && m_buttonRecords[static_cast<size_t>(index)].active;
    if (tag == kEditTextTag)
        return index == 0 && m_phraseRecord.active;
    // Tags other than buttons and the phrase text, such as scroll bars, are always active.
    return true;
}

void SoundBrowserLayer::OnControlValueChanged(GuiControl* control, int32_t value)
{
    if (!control || !IsControlActive(control->GetTag(), control->GetIndex()))
        return;
    const int32_t index = control->GetIndex();
    if (control->GetTag() == kScrollBarTag) {
        // A scroll bar's index is the index of the column it scrolls.
        ScrollList(index, value);
        return;
    }
    if (control->GetTag() != kButtonTag)
        return;
    switch (index) {
    case kPlayButton: OnPlayButton(value); break;
    case kLockButton: OnLockButton(value); break;
    case kCloseButton: OnCloseRequest(); break;
    case kPhraseMenuButton: ShowPhraseMenu(control); break;
    default: break;
    }
}

bool SoundBrowserLayer::OnControlMouseDown(GuiControl* control, int32_t, int32_t, GuiModifiers)
{
    if (!control || control->GetTag() != kEditTextTag || !IsControlActive(kEditTextTag, control->GetIndex()))
        return false;
    // A press on the phrase text opens the phrase menu and is reported as handled.
    ShowPhraseMenu(control);
    return true;
}

bool SoundBrowserLayer::OnControlMouseMove(GuiControl* control, int32_t, int32_t, GuiModifiers)
{
    // Only active controls set their cursor.
    if (control && IsControlActive(control->GetTag(), control->GetIndex()))
        control->ApplyCursor();
    return false;
}

bool SoundBrowserLayer::OnListEvent(GuiControl* control, int32_t kind, int32_t value, void* data)
{
    const int32_t index = ListIndexOf(control);
    if (index < 0)
        return false;
    switch (kind) {
    case GuiList::kEventSelectRequest: OnListSelect(index, value, static_cast<GuiListItem*>(data)); break;
    case GuiList::kEventActivate: OnListActivate(index, static_cast<GuiListItem*>(data)); break;
    case GuiList::kEventScrollRequest: OnListScroll(index, value); break;
    case GuiList::kEventContext:
        // A context event without a point is ignored.
        if (data)
            OnListContextMenu(index, value, *static_cast<const GuiPoint*>(data));
        break;
    default: break;
    }
    return false;
}

bool SoundBrowserLayer::OnLButtonDown(GuiMouse*, int32_t, int32_t, GuiModifiers)
{
    // A click on the layer's own background releases key focus and is swallowed.
    ReleaseKeyFocus(nullptr);
    return true;
}

}  // namespace pelm::synth
