#pragma once
// The sound browser: a layer over the whole panel where the user picks a
// sound of the library (banks, types and the programs that pass both, each a
// skinned list with its own scroll bar) and auditions it (play, phrase lock,
// the phrase shown and a menu of phrases), with a close button. The editor
// creates it on its tick when the browser is wanted and destroys it when not.
//
// Everything runs on the editor window's thread or its refresh tick. The
// library is read through the plug-in's providers; a sound is loaded through
// the plug-in's locked selection, and the audition player is always driven
// with its lock flag set (it holds the plug-in mutex around each operation).
// The favourites and program-change lists are edited in memory; the library
// writes them when it rescans and when it is destroyed.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/GuiControl.h"
#include "gui/GuiEditTextEngine.h"
#include "gui/GuiBlockingLayer.h"
#include "library/SoundDatasource.h"

class GuiBitmap;
class GuiDrawContext;
class GuiListItem;
class GuiOffscreenContext;
class GuiPopupMenu;

namespace pelm::synth {

class AuditionPlayer;
class BrowserSkinImages;
class SkinnedButton;
class SkinnedTextField;
class SkinnedList;
class SkinnedScrollBar;
class AuditionPlayerProvider;
class SoundListProvider;
class CurrentSoundProvider;

// What the browser asks of the editor that owns it.
class BrowserLayerCallback {
public:
    // The user leaves the browser: the audition stops and the next tick
    // destroys the layer.
    virtual void CloseBrowserLayer() = 0;
    // The footer shows the program again in full on its next tick.
    virtual void RefreshProgramDisplay() = 0;
    virtual float GetEditorScale() = 0;
    // A chosen sound's file could not be read or was refused: the user is told.
    virtual void ShowProgramLoadFailure() = 0;

protected:
    ~BrowserLayerCallback() = default;
};

// Places one button or text field: its top-left corner, where a menu tied
// to it opens, its image's frames and index in the resource set, and whether
// the layer handles its events.
struct ControlLayoutRecord {
    int32_t tag = 0;
    int32_t index = 0;
    int32_t x = 0, y = 0;
    int32_t menuX = 0, menuY = 0;
    int32_t frames = 1;
    int32_t image = 0;
    bool active = true;
};

class SoundBrowserLayer : public GuiBlockingLayer, public GuiControlListener {
public:
    static constexpr int32_t kWidth = 2048;
    static constexpr int32_t kHeight = 1240;
    static constexpr int32_t kRowsPerPage = 13;
    static constexpr uint32_t kBackdropColor = 0xDD000000u;
    static constexpr uint32_t kPanelColor = 0xFF0F1012u;
    static constexpr uint32_t kSelectedRowColor = 0xFF176E72u;
    static constexpr uint32_t kRowColor = 0xFF242835u;
    static constexpr uint32_t kThumbColor = 0xFF336699u;
    static constexpr int32_t kHandCursor = 10;

    // Lists and their scroll bars, by index.
    enum : int32_t { kProgramList = 0, kBankList = 1, kTypeList = 2, kListCount = 3 };
    // Buttons, by index.
    enum : int32_t { kPlayButton = 0, kLockButton = 1, kCloseButton = 2, kPhraseMenuButton = 3, kButtonCount = 4 };
    // Fixed rows of the banks column; a preset bank i is row kFirstPresetBank + i.
    enum : int32_t { kBankAll = 0, kBankFavorite = 1, kBankProgramChange = 2, kBankSeparator = 3, kFirstPresetBank = 4 };
    // Context menu ids.
    enum : uint32_t {
        kMenuFavorite = 1,
        kMenuRemoveFavorite = 2,
        kMenuRemoveProgramChange = 3,
        kMenuAddProgramChange = 10,
        kMenuFirstSlot = 1000,
    };

    static constexpr int32_t kButtonTag = GuiTag('b', 't', 't', 'n');
    static constexpr int32_t kEditTextTag = GuiTag('e', 'd', 't', 'x');
    static constexpr int32_t kListTag = GuiTag('l', 'i', 's', 't');
    static constexpr int32_t kScrollBarTag = GuiTag('s', 'c', 'b', 'r');

    // Loads the resource set; the first browser of the process also registers
    // the browser item clipboard format and takes the drag token.
    SoundBrowserLayer();
    ~SoundBrowserLayer() override;

    virtual int32_t GetRowsPerPage() const { return kRowsPerPage; }
    virtual int32_t GetColumnCount() const { return 1; }
    // Keeps the interfaces (none owned) and creates the layer with its
    // controls; false when anything fails (what was made stays until Destroy).
    virtual bool Create(int32_t x, int32_t y, GuiWindow* window, CurrentSoundProvider* sounds,
                        SoundListProvider* library, AuditionPlayerProvider* audition,
                        BrowserLayerCallback* callback);
    using GuiBlockingLayer::Create;
    GuiBitmap* GetBackdropBitmap() const;

    // The editor's notifications: the browser does not follow a program
    // chosen elsewhere until it is opened again.
    virtual void OnProgramSelected(int32_t /*program*/, bool /*redraw*/) {}
    virtual void ShowProgramName(const char* /*name*/, bool /*redraw*/) {}
    // The library was scanned again: the sound last loaded here and the bank
    // chosen are found again by file and by name, and the columns are made
    // again at the next tick, so no row keeps a position of the old list.
    virtual void OnSoundLibraryReloaded();

    // The editor's tick: a pending full refresh, then each control's refresh.
    void Idle(int32_t elapsedMs);
    // now false: at the next tick; now true: at once.
    void RequestRefresh(bool now);
    bool IsRefreshPending() const { return m_bRefreshPending; }

    virtual void RefreshControls(int32_t elapsedMs);
    virtual void RefreshAll();
    virtual void DrawBackground();
    virtual void UpdatePhraseDisplay(bool redraw);
    virtual void UpdatePlayButton(bool redraw);
    virtual void UpdateLockButton(bool redraw);
    virtual void RebuildProgramList();
    virtual void FillBankList();
    virtual void FillTypeList();
    virtual void FillProgramList(int32_t bank, int32_t type, int32_t& counter);
    virtual void ShowAll();
    virtual void ShowControls(bool redraw);
    virtual void UpdateAll();

    // ---- behaviour (BrowserBehaviour.cpp) ----
    virtual void OnPlayButton(int32_t value);
    virtual void OnLockButton(int32_t value);
    virtual void OnCloseRequest();
    virtual void ScrollProgramList(int32_t top);
    virtual void OnListSelect(int32_t list, int32_t value, GuiListItem* row);
    virtual void LoadSound(const SoundInfoRecord& record);
    virtual void OnListActivate(int32_t list, GuiListItem* row);
    virtual void OnListScroll(int32_t list, int32_t top);
    virtual void OnListContextMenu(int32_t list, int32_t row, GuiPoint point);
    virtual void ShowPhraseMenu(GuiControl* control);
    // The menu point of a control's layout record (layer coordinates); false
    // for a control without one.
    bool GetMenuPointOf(int32_t tag, int32_t index, GuiPoint* point) const;
    // Lists and scroll bars always; buttons and the phrase display by their records.
    bool IsControlActive(int32_t tag, int32_t index) const;

    // ---- control reports ----
    void OnControlValueChanged(GuiControl* control, int32_t value) override;
    bool OnControlMouseDown(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnControlMouseMove(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnListEvent(GuiControl* control, int32_t kind, int32_t value, void* data) override;

    // ---- the layer itself: every mouse event outside the controls is taken
    // (the clicks and moves by the base), and a left press there drops the key focus ----
    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMouseWheel(GuiMouse*, int32_t, int32_t, int32_t, int32_t, GuiModifiers) override { return true; }

    // ---- what the panel shows ----
    int32_t GetCurrentSound() const { return m_iCurrentSound; }
    int32_t GetSelectedProgramRow() const { return m_iSelectedProgramRow; }
    int32_t GetSelectedType() const { return m_iSelectedType; }
    int32_t GetSelectedBank() const { return m_iSelectedBank; }
    SkinnedList* GetList(int32_t index) const;
    SkinnedScrollBar* GetScrollBar(int32_t index) const;
    SkinnedButton* GetButton(int32_t index) const;
    SkinnedTextField* GetPhraseDisplay() const { return m_pPhraseDisplay.get(); }
    GuiPopupMenu* GetPhraseMenu() const { return m_pPhraseMenu.get(); }
    const BrowserSkinImages* GetResource() const { return m_pResource.get(); }
    const ControlLayoutRecord& GetButtonRecord(int32_t index) const { return m_buttonRecords[static_cast<size_t>(index)]; }

protected:
    bool OnCreate() override;
    bool OnDestroy() override;
    virtual void InitResourceIndices();
    virtual bool CreateControls();
    virtual void DestroyControls();
    virtual bool CreateLists();
    virtual bool CreateScrollBars();
    virtual bool CreatePhraseMenus();
    virtual uint32_t GetProgramTextColor() const { return 0xFFFFFFFFu; }
    virtual int32_t GetLayerWidth() const { return kWidth; }
    virtual int32_t GetLayerHeight() const { return kHeight; }

private:
    SoundDatasource* Library() const;
    AuditionPlayer* Player() const;
    void CreateButtons();
    void CreateTextFields();
    // Adds a programs row holding a copy of the record.
    void AddProgramRow(int32_t& counter, const char* text, SoundInfoRecord record);
    void ClearProgramRows();
    // Rows of a bank or type column; the selected id's row marked and scrolled into view.
    void FillColumn(int32_t list, const std::vector<std::pair<std::string, int32_t>>& rows, int32_t selectedId,
                    int32_t unselectableId);
    // The list's top row set when the bar's range allows it.
    void ScrollList(int32_t list, int32_t top);
    int32_t ListIndexOf(const GuiControl* control) const;
    // The rows' count over a page, never below 0.
    int32_t ScrollRange(int32_t rows) const;
    // Shows a menu at a layer point and answers the chosen id (0 none).
    uint32_t TrackMenu(GuiPopupMenu& menu, GuiPoint point);
    static const SoundInfoRecord* RecordOf(const GuiListItem* row);
    // The three column panels.
    static void FillPanels(GuiDrawContext& dc);

    std::unique_ptr<GuiOffscreenContext> m_pBackdrop;
    std::unique_ptr<SkinnedTextField> m_pPhraseDisplay;
    std::unique_ptr<SkinnedButton[]> m_pButtons;
    std::vector<std::unique_ptr<SkinnedList>> m_lists;
    std::vector<std::unique_ptr<SkinnedScrollBar>> m_scrollBars;
    std::unique_ptr<GuiPopupMenu> m_pPhraseMenu;
    std::vector<std::unique_ptr<GuiPopupMenu>> m_phraseSubMenus;
    int32_t m_iCurrentSound = -1;
    // What the current sound and the chosen preset bank are, by file and by
    // name: positions change when the library is scanned again.
    std::string m_currentSoundPath;
    std::string m_selectedBankName;
    int32_t m_iSelectedProgramRow = -1;
    int32_t m_iSelectedType = SoundDatasource::kAllTypes;
    int32_t m_iSelectedBank = kBankAll;
    CurrentSoundProvider* m_pSoundProvider = nullptr;
    SoundListProvider* m_pSoundListProvider = nullptr;
    AuditionPlayerProvider* m_pAuditionProvider = nullptr;
    BrowserLayerCallback* m_pCallback = nullptr;
    bool m_bRefreshPending = false;
    std::unique_ptr<BrowserSkinImages> m_pResource;
    // The layout of this browser, worked out from its rectangle at creation.
    std::array<ControlLayoutRecord, kButtonCount> m_buttonRecords{};
    ControlLayoutRecord m_phraseRecord;
    // The proportional font of the phrase display and the lists.
    GuiGlyphWidthTable m_glyphWidths;
};

}  // namespace pelm::synth
