#pragma once
// The desktop's popup menu: an override-redirect X window per open level
// (the menu and each open submenu), drawn with the framework's vector
// renderer in DejaVu Sans at a size that follows the display scale, on a
// connection of its own so the menu's modal loop needs none of the editor's
// locks. It takes the pointer and keyboard grabs, keeps every level on the
// screen, and ends with nothing chosen on Escape, a click outside, the
// cancel mark, or the owner window (or one of its ancestors) being unmapped
// or destroyed.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/MenuPresenter.h"

namespace pelm::platform {

struct MenuMetrics {
    int32_t border = 1;
    int32_t itemHeight = 22;
    int32_t separatorHeight = 9;
    int32_t checkWidth = 22;   // room for the check mark on the left
    int32_t arrowWidth = 18;   // room for the submenu arrow on the right
    int32_t textPadding = 10;  // after the text
    float fontPixels = 13.0f;

    // The metrics at a display scale (1 = 96 dpi).
    static MenuMetrics ForScale(float scale);
};

struct MenuBox {
    int32_t x = 0, y = 0, width = 0, height = 0;  // inside the menu window
    bool Contains(int32_t px, int32_t py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

struct MenuLayout {
    int32_t width = 0, height = 0;  // the whole window, border included
    std::vector<MenuBox> items;     // one per item
    std::vector<int32_t> columnLengths;  // items per column, left to right
};

// Lays the items out in columns: an item with a column break starts a new
// column; each column is as wide as its widest item.
MenuLayout LayoutMenu(const std::vector<MenuItem>& items, const MenuMetrics& metrics,
                      const std::function<float(const std::string&)>& textWidth);

// The text a menu shows: '&' marks the next character (and is not shown),
// "&&" shows one '&'; Latin-1 bytes become UTF-8.
std::string MenuDisplayText(const std::string& text);

class X11MenuPresenter : public MenuPresenter {
public:
    uint32_t Present(const MenuRequest& request) override;

    // For tests: the screen box of an item of an open level (0 the menu, 1
    // its open submenu, ...); false while that level is not shown.
    bool GetItemScreenBox(int32_t level, int32_t item, MenuBox* box) const;
    // For tests: the screen box of an open level's window.
    bool GetLevelScreenBox(int32_t level, MenuBox* box) const;
    bool IsShowing() const { return m_showing.load(); }

private:
    friend class PopupMenuSession;
    mutable std::mutex m_mutex;
    std::vector<MenuBox> m_levelBoxes;                // screen boxes
    std::vector<std::vector<MenuBox>> m_itemBoxes;    // per level, in window pixels
    std::atomic<bool> m_showing {false};
};

}  // namespace pelm::platform
