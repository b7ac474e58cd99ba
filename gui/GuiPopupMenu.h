#pragma once
// A popup menu built item by item and shown at a point of a framework window.
// Items are addressed by position (0 = first); each carries an id chosen by
// the owner (0 is kept for "nothing chosen"), a text and the states
// separator, disabled, checked and column break, and may open a submenu that
// stays owned by its own object. Showing hands a deep snapshot of the items to
// the platform's menu presenter (platform/MenuPresenter.h).

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/MenuPresenter.h"

class GuiWindow;

class GuiPopupMenu {
public:
    // InsertItem flags.
    enum : uint32_t { kSeparator = 1, kDisabled = 2, kColumnBreak = 4 };

    GuiPopupMenu() = default;
    // Destroys the menu when one exists.
    virtual ~GuiPopupMenu();
    GuiPopupMenu(const GuiPopupMenu&) = delete;
    GuiPopupMenu& operator=(const GuiPopupMenu&) = delete;

    // Makes an empty menu; false when one exists already (the flags and the
    // parent of the older form are not used).
    bool Create(uint32_t flags = 0, GuiPopupMenu* parent = nullptr);
    // Drops the menu and its items; menus that open it as a submenu lose that
    // item's submenu. False without a menu.
    bool Destroy();
    bool IsCreated() const { return m_bCreated; }

    // Inserts a text item before the position (a position outside the menu
    // appends it).
    bool InsertItem(int32_t position, uint32_t id, const char* text, uint32_t flags);
    bool DeleteItem(int32_t position);
    bool SetItemText(int32_t position, const char* text);
    // Attaches the other menu as the item's submenu, or detaches it for null.
    bool SetSubMenu(int32_t position, GuiPopupMenu* sub);
    bool SetItemChecked(int32_t position, bool checked);
    bool SetItemEnabled(int32_t position, bool enabled);
    void SetAllItemsChecked(bool checked);
    uint32_t GetItemId(int32_t position) const;
    int32_t GetItemCount() const;

    // Shows the menu with its top-left corner at (x, y), a point of the
    // window in its pixels, and waits for the choice. The mouse capture is
    // released first; every level of the UI lock is given up while the menu
    // is open, so the refresh ticks go on. Track answers the chosen id, 0 when
    // nothing was chosen, the menu was cancelled or there is no menu or
    // window; TrackIndex answers the id - 1 (-1 for nothing). The starting
    // item of TrackIndex is not used.
    uint32_t Track(int32_t x, int32_t y, GuiWindow* window);
    int32_t TrackIndex(int32_t x, int32_t y, GuiWindow* window, int32_t startItem = -1);

    // The cancel mark, settable from any thread: a running Track ends with
    // nothing chosen. A mark set while no Track runs ends the next one; every
    // Track clears it when it returns.
    void Cancel() { m_bCancelled.store(true); }
    bool IsCancelled() const { return m_bCancelled.load(); }
    // Cancels every menu being tracked over the window at this moment, from
    // any thread (a window that closes ends the menus shown over it).
    static void CancelAllOver(const GuiWindow* window);

    // A deep copy of the items as a presenter sees them.
    std::vector<pelm::platform::MenuItem> Snapshot() const;

private:
    struct Item {
        uint32_t id = 0;
        std::string text;
        uint32_t flags = 0;  // kSeparator | kDisabled | kColumnBreak
        bool checked = false;
        GuiPopupMenu* sub = nullptr;
    };
    Item* ItemAt(int32_t position);
    // Reads the item, changes it, writes it back; false (reported) without a menu or item.
    bool ChangeItem(int32_t position, const char* operation, const std::function<void(Item&)>& change);
    const Item* ItemAt(int32_t position) const;
    void SnapshotInto(std::vector<pelm::platform::MenuItem>& out, int32_t depth) const;
    void ForgetSubMenu(const GuiPopupMenu* sub);

    bool m_bCreated = false;
    std::vector<Item> m_items;
    std::vector<GuiPopupMenu*> m_parents;  // menus that open this one
    std::atomic<bool> m_bCancelled {false};
};
