/*
 * Keeps a popup menu's items in a vector and shows them by handing a deep snapshot to the
 * platform's menu presenter from Track. Submenus are linked both ways: an item's sub pointer names
 * the submenu, and the submenu's m_parents lists the menus that point at it, so Destroy on either
 * side can clear the other side's links. While Track waits on the presenter, the menu sits in a
 * process-wide list under a mutex, which CancelAllOver scans from any thread. Most edits go
 * through ItemAt, which rejects a menu not created and any position outside the items.
 */
#include "gui/GuiPopupMenu.h"

#include <algorithm>
#include <mutex>

#include "platform/Locks.h"
#include "gui/GuiMouse.h"
#include "gui/GuiSystem.h"
#include "gui/GuiWindow.h"

namespace {

// Submenus nested deeper than this are not shown (a menu that opens itself
// would otherwise never end).
constexpr int32_t kMaxDepth = 16;

// The menus being tracked, with the window each is shown over.
struct TrackedMenu {
    GuiPopupMenu* menu;
    const GuiWindow* window;
};
// Guards g_tracked: the hold's constructor and destructor and CancelAllOver all lock it, so
// CancelAllOver never sees a half-changed list.
std::mutex g_trackedMutex;
std::vector<TrackedMenu> g_tracked;

// Keeps the menu in g_tracked for exactly the scope it is declared in, and takes it out again when
// that scope ends, also when the scope is left by an exception.
class TrackedHold {
public:
    TrackedHold(GuiPopupMenu* menu, const GuiWindow* window) : m_menu(menu)
    {
        std::lock_guard<std::mutex> lock(g_trackedMutex);
        g_tracked.push_back(TrackedMenu{menu, window});
    }
    ~TrackedHold()
    {
        std::lock_guard<std::mutex> lock(g_trackedMutex);
        for (auto it = g_tracked.begin(); it != g_tracked.end(); ++it)
            if (it->menu == m_menu) {
                g_tracked.erase(it);
                break;
            }
    }
    TrackedHold(const TrackedHold&) = delete;
    TrackedHold& operator=(const TrackedHold&) = delete;

private:
    GuiPopupMenu* m_menu;
};

}  // namespace

GuiPopupMenu::~GuiPopupMenu()
{
    // Destroying first makes the parent menus clear their item pointers to this object before it
    // is freed.
    Destroy();
}

// The flags and parent are ignored; the thrown text only routes the failure to GuiTrace.
bool GuiPopupMenu::Create(uint32_t, GuiPopupMenu*)
{
    try {
        if (m_bCreated)
            throw "Already created.";
        m_bCreated = true;
        m_bCancelled = false;
        return true;
    } catch (const char* message) {
        GuiTrace("GuiPopupMenu::Create() - %s", message);
        return false;
    }
}

bool GuiPopupMenu::Destroy()
{
    if (!m_bCreated)
        return false;
    // Parents drop their items' pointers to this menu first, then every submenu this menu opens
    // drops this menu from its parent list.
    for (GuiPopupMenu* parent : m_parents)
        parent->ForgetSubMenu(this);
    m_parents.clear();
    for (Item& item : m_items)
        if (item.sub)
            std::erase(item.sub->m_parents, this);
    m_items.clear();
    m_bCreated = false;
    return true;
}

void GuiPopupMenu::ForgetSubMenu(const GuiPopupMenu* sub)
{
    // Every item opening the submenu is cleared, not only the first.
    for (Item& item : m_items)
        if (item.sub == sub)
            item.sub = nullptr;
}

GuiPopupMenu::Item* GuiPopupMenu::ItemAt(int32_t position)
{
    if (!m_bCreated || position < 0 || position >= static_cast<int32_t>(m_items.size()))
        return nullptr;
    return &m_items[static_cast<size_t>(position)];
}

const GuiPopupMenu::Item* GuiPopupMenu::ItemAt(int32_t position) const
{
    // The non-const overload only looks the item up, so casting away const changes nothing.
    return const_cast<GuiPopupMenu*>(this)->ItemAt(position);
}

bool GuiPopupMenu::InsertItem(int32_t position, uint32_t id, const char* text, uint32_t flags)
{
    if (!m_bCreated)
        return false;
    Item item;
    item.id = id;
    item.text = text ? text : "";
    // Bits other than the three known flags are dropped: flags 9 keep only kSeparator (9 & 7 = 1).
    item.flags = flags & (kSeparator | kDisabled | kColumnBreak);
    const auto count = static_cast<int32_t>(m_items.size());
    // A negative position or one past the end appends: with 3 items, position 5 becomes 3.
    const int32_t at = position < 0 || position > count ? count : position;
    m_items.insert(m_items.begin() + at, std::move(item));
    return true;
}

bool GuiPopupMenu::DeleteItem(int32_t position)
{
    Item* item = ItemAt(position);
    if (!item)
        return false;
    // Detaching while the item still exists lets SetSubMenu drop this menu from the submenu's
    // parents when no other item opens it, so the erased item leaves no back-link behind.
    SetSubMenu(position, nullptr);
    m_items.erase(m_items.begin() + position);
    return true;
}

bool GuiPopupMenu::SetItemText(int32_t position, const char* text)
{
    Item* item = ItemAt(position);
    if (!item)
        return false;
    item->text = text ? text : "";
    return true;
}

bool GuiPopupMenu::SetSubMenu(int32_t position, GuiPopupMenu* sub)
{
    Item* item = ItemAt(position);
    // Only a direct self-link is refused; a loop through other menus is allowed and bounded later
    // by kMaxDepth.
    if (!item || sub == this || (sub && !sub->m_bCreated))
        return false;
    if (item->sub) {
        GuiPopupMenu* old = item->sub;
        // Clearing the pointer first keeps this item out of the stillUsed count below.
        item->sub = nullptr;
        // The old submenu stays registered while another item still opens it.
        bool stillUsed = std::any_of(m_items.begin(), m_items.end(), [old](const Item& i) { return i.sub == old; });
        if (!stillUsed)
            std::erase(old->m_parents, this);
    }
    if (sub) {
        item->sub = sub;
        // One parent entry per menu, however many of its items open the same submenu.
        if (std::find(sub->m_parents.begin(), sub->m_parents.end(), this) == sub->m_parents.end())
            sub->m_parents.push_back(this);
    }
    return true;
}

bool GuiPopupMenu::ChangeItem(int32_t position, const char* operation, const std::function<void(Item&)>& change)
{
    try {
        if (!m_bCreated)
            throw "HMENU = 0.";
        Item* item = ItemAt(position);
        if (!item)
            throw "Failed to call GetMenuItemInfo().";
        change(*item);
        return true;
    } catch (const char* message) {
        GuiTrace("GuiPopupMenu::%s() - %s", operation, message);
        return false;
    }
}

bool GuiPopupMenu::SetItemChecked(int32_t position, bool checked)
{
    return ChangeItem(position, "SetItemChecked", [checked](Item& item) { item.checked = checked; });
}

bool GuiPopupMenu::SetItemEnabled(int32_t position, bool enabled)
{
    return ChangeItem(position, "SetItemEnabled", [enabled](Item& item) {
        item.flags = enabled ? item.flags & ~kDisabled : item.flags | kDisabled;
    });
}

void GuiPopupMenu::SetAllItemsChecked(bool checked)
{
    // The count is re-read on each pass and is 0 for a menu not created, so nothing is changed
    // then.
    for (int32_t i = 0; i < GetItemCount(); ++i)
        SetItemChecked(i, checked);
}

uint32_t GuiPopupMenu::GetItemId(int32_t position) const
{
    const Item* item = ItemAt(position);
    // A missing item answers 0, the same id that means "nothing chosen".
    return item ? item->id : 0;
}

int32_t GuiPopupMenu::GetItemCount() const
{
    return m_bCreated ? static_cast<int32_t>(m_items.size()) : 0;
}

std::vector<pelm::platform::MenuItem> GuiPopupMenu::Snapshot() const
{
    std::vector<pelm::platform::MenuItem> items;
    SnapshotInto(items, 0);
    return items;
}

void GuiPopupMenu::SnapshotInto(std::vector<pelm::platform::MenuItem>& out, int32_t depth) const
{
    out.reserve(m_items.size());
    for (const Item& item : m_items) {
        pelm::platform::MenuItem copy;
        copy.id = item.id;
        copy.text = item.text;
        copy.separator = (item.flags & kSeparator) != 0;
        copy.disabled = (item.flags & kDisabled) != 0;
        copy.columnBreak = (item.flags & kColumnBreak) != 0;
        copy.checked = item.checked;
        // The root is depth 0, so submenus down to depth 15 are copied; items at depth 15, and
        // items whose submenu is not created, are copied without a submenu.
        if (item.sub && item.sub->m_bCreated && depth + 1 < kMaxDepth) {
            copy.hasSubmenu = true;
            item.sub->SnapshotInto(copy.submenu, depth + 1);
        }
        out.push_back(std::move(copy));
    }
}

uint32_t GuiPopupMenu::Track(int32_t x, int32_t y, GuiWindow* window)
{
    uint32_t chosen = 0;
    pelm::platform::MenuPresenter* presenter = pelm::platform::GetMenuPresenter();
    if (m_bCreated && window && presenter) {
        // The control that was clicked stops tracking the mouse.
        if (GuiMouse* mouse = GuiGetMouse())
            mouse->ReleaseCapture();
        GuiPoint point {x, y};
        // The presenter is given screen coordinates, so the window-relative point is converted
        // first.
        window->ClientToScreen(&point);
        pelm::platform::MenuRequest request;
        request.items = Snapshot();
        request.screenX = point.x;
        request.screenY = point.y;
        request.owner = window->GetHandle();
        request.cancel = &m_bCancelled;
        if (pelm::platform::WindowBackend* backend = pelm::platform::GetWindowBackend())
            backend->ReleaseInputGrabs();
        {
            // The hold is made before the UI lock is released and ends after Restore, so
            // CancelAllOver can reach the menu for the whole time it is presented.
            const TrackedHold tracked(this, window);
            const int32_t levels = UiLock::ReleaseAll();
            chosen = presenter->Present(request);
            UiLock::Restore(levels);
        }
    }
    // Clearing here consumes any mark, also on a call that showed nothing, so a cancel set before
    // Track ends only that one call.
    if (m_bCancelled.exchange(false))
        chosen = 0;
    return chosen;
}

void GuiPopupMenu::CancelAllOver(const GuiWindow* window)
{
    // Under the list's mutex: a menu leaves the list before its Track returns,
    // so none is cancelled after its owner may have freed it.
    std::lock_guard<std::mutex> lock(g_trackedMutex);
    for (const TrackedMenu& tracked : g_tracked)
        if (tracked.window == window)
            tracked.menu->Cancel();
}

int32_t GuiPopupMenu::TrackIndex(int32_t x, int32_t y, GuiWindow* window, int32_t)
{
    // Id 1 becomes 0 and the 0 of "nothing chosen" becomes -1.
    return static_cast<int32_t>(Track(x, y, window)) - 1;
}
