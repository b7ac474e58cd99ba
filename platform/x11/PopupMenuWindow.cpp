/*
 * Shows a popup menu and its submenus as borderless override-redirect windows on a private X
 * connection, and returns the id of the chosen item, or 0 when nothing is chosen. Each run creates
 * a PopupMenuSession. The session opens the connection, watches the owner window's ancestry, opens
 * the first level and takes the pointer and keyboard grabs. It then polls events until the menu is
 * done, the server dies or the request's cancel flag is set. Each level is laid out by LayoutMenu,
 * painted into its own pixel buffer and pushed to its window whole. After every open or close, the
 * level and item boxes are copied under the presenter's mutex so other threads can query them.
 */
#include "platform/x11/PopupMenuWindow.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/VectorRenderer.h"
#include "platform/x11/X11Connection.h"

// Xlib last: its macros (None, Status, True, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace pelm::platform {

namespace {

constexpr uint32_t kBackground = 0xFFF4F4F4u;
constexpr uint32_t kBorder = 0xFF8A8A8Au;
constexpr uint32_t kText = 0xFF1C1C1Cu;
constexpr uint32_t kDisabledText = 0xFFA0A0A0u;
constexpr uint32_t kHighlight = 0xFF3A78D4u;
constexpr uint32_t kHighlightText = 0xFFFFFFFFu;
constexpr uint32_t kSeparator = 0xFFCFCFCFu;
constexpr const char* kFont = "DejaVu Sans";

// How long the loop sleeps between looks at the cancel mark.
constexpr int kPollMilliseconds = 10;

// Rounds to the nearest pixel and never returns less than 1, so thin parts stay visible at small
// scales: Scaled(22, 1.5) is 33, Scaled(1, 1.5) is 2, and Scaled(1, 0.25) rounds to 0 and becomes
// 1.
int32_t Scaled(int32_t value, float scale)
{
    return std::max(1, static_cast<int32_t>(std::lround(static_cast<float>(value) * scale)));
}

}  // namespace

MenuMetrics MenuMetrics::ForScale(float scale)
{
    // The negated test also catches NaN and the 0 that ReadDisplayScale returns when no dpi is
    // set, so all of these fall back to scale 1.
    if (!(scale > 0.0f))
        scale = 1.0f;
    MenuMetrics m;
    m.border = Scaled(1, scale);
    m.itemHeight = Scaled(22, scale);
    m.separatorHeight = Scaled(9, scale);
    m.checkWidth = Scaled(22, scale);
    m.arrowWidth = Scaled(18, scale);
    m.textPadding = Scaled(10, scale);
    m.fontPixels = 13.0f * scale;
    return m;
}

// A '&' followed by another character is dropped and that character is kept: "&File" shows "File",
// "A&&B" shows "A&B", and a trailing lone '&' vanishes. Each tab becomes four spaces before the
// Latin-1 to UTF-8 conversion.
std::string MenuDisplayText(const std::string& text)
{
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&')
                shown += '&', ++i;
            continue;
        }
        if (text[i] == '\t')
            shown += "    ";
        else
            shown += text[i];
    }
    return Latin1ToUtf8(shown);
}

// Columns are placed left to right starting at the border, and each column's items are stacked
// from the top border. The window is as tall as the tallest column. textWidth is called only for
// non-separator items, and only with their display text.
MenuLayout LayoutMenu(const std::vector<MenuItem>& items, const MenuMetrics& metrics,
                      const std::function<float(const std::string&)>& textWidth)
{
    MenuLayout layout;
    layout.items.resize(items.size());
    // Arrows take room in every item once one item opens a submenu.
    const bool anySubmenu = std::any_of(items.begin(), items.end(), [](const MenuItem& i) { return i.hasSubmenu; });
    // Moves right by each closed column's width; after the last column it is the right edge before
    // the closing border.
    int32_t columnX = metrics.border;
    size_t columnStart = 0;
    // Closes the column made of items [columnStart, end). For example, with checkWidth 22,
    // textPadding 10, an arrow of 18 and a widest text of 40.3 px, the column is 22 + 41 + 10 + 18
    // = 91 wide. Every item in it, separators included, gets that full width.
    auto closeColumn = [&](size_t end) {
        int32_t width = metrics.checkWidth + metrics.textPadding + (anySubmenu ? metrics.arrowWidth : 0);
        for (size_t i = columnStart; i < end; ++i)
            if (!items[i].separator)
                width = std::max(width, metrics.checkWidth +
                                            static_cast<int32_t>(std::ceil(textWidth(MenuDisplayText(items[i].text)))) +
                                            metrics.textPadding + (anySubmenu ? metrics.arrowWidth : 0));
        int32_t y = metrics.border;
        for (size_t i = columnStart; i < end; ++i) {
            const int32_t h = items[i].separator ? metrics.separatorHeight : metrics.itemHeight;
            layout.items[i] = MenuBox {columnX, y, width, h};
            y += h;
        }
        layout.height = std::max(layout.height, y + metrics.border);
        layout.columnLengths.push_back(static_cast<int32_t>(end - columnStart));
        columnX += width;
        columnStart = end;
    };
    // Starts at 1, so a column break on the first item never makes an empty leading column.
    for (size_t i = 1; i < items.size(); ++i)
        if (items[i].columnBreak)
            closeColumn(i);
    // Always runs, even for an empty list, so columnLengths gets at least one entry (0 for no
    // items).
    closeColumn(items.size());
    layout.width = columnX + metrics.border;
    // Gives an empty menu a minimum height: with border 1 and item height 22 that is 2 + 11 = 13
    // px.
    layout.height = std::max(layout.height, 2 * metrics.border + metrics.itemHeight / 2);
    return layout;
}

// One run of a menu on its own connection.
class PopupMenuSession {
public:
    // Keeps references only, so the owner and the request must outlive Run; Present satisfies this
    // by running the session on its own stack.
    PopupMenuSession(X11MenuPresenter& owner, const MenuRequest& request) : m_owner(owner), m_request(request) {}

    // Blocks the calling thread until the menu ends. Close runs on every path after the display
    // opens, including the early returns inside Loop.
    uint32_t Run()
    {
        m_display = OpenOwnDisplay(&m_dead);
        if (!m_display)
            return 0;
        const uint32_t chosen = Loop();
        Close();
        return chosen;
    }

private:
    // One open menu level. items points into the request or into a parent item's submenu vector,
    // which the request keeps alive for the whole run.
    struct Level {
        const std::vector<MenuItem>* items = nullptr;
        MenuLayout layout;
        int32_t x = 0, y = 0;  // screen position
        Window window = 0;
        int32_t hot = -1;      // highlighted item
        std::vector<uint32_t> pixels;
    };

    bool Cancelled() const { return m_request.cancel && m_request.cancel->load(); }

    // Any failure before the grab returns 0 without setting m_showing. Queued events are drained
    // before each wait, because poll on the socket cannot see events Xlib has already buffered.
    // The wait is bounded by kPollMilliseconds, so the cancel flag is checked roughly every 10 ms
    // even when no input arrives.
    uint32_t Loop()
    {
        m_screen = DefaultScreen(m_display);
        m_root = RootWindow(m_display, m_screen);
        m_metrics = MenuMetrics::ForScale(ReadDisplayScale(m_display));
        if (!WatchOwner() || m_request.items.empty())
            return 0;
        if (!OpenLevel(&m_request.items, m_request.screenX, m_request.screenY, false))
            return 0;
        Grab();
        m_owner.m_showing = true;
        while (!m_dead && !m_done) {
            if (Cancelled())
                return 0;
            while (!m_dead && !m_done && XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                Handle(event);
            }
            if (m_done || m_dead)
                break;
            WaitForInput(m_display, kPollMilliseconds);
        }
        // A cancel that arrives in the same pass as a choice still wins, and the result is 0.
        return Cancelled() ? 0 : m_chosen;
    }

    // The owner window and its ancestors: unmapping or destroying any of
    // them ends the menu. False when the owner is no window.
    bool WatchOwner()
    {
        // Selecting StructureNotify on each window up to the root makes their UnmapNotify and
        // DestroyNotify arrive on this connection, where Handle ends the menu.
        Window window = static_cast<Window>(m_request.owner);
        if (window == 0)
            return true;
        const int32_t errorsBefore = OwnDisplayErrorCount(m_display);
        while (window != 0 && window != m_root) {
            XSelectInput(m_display, window, StructureNotifyMask);
            m_watched.push_back(window);
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(m_display, window, &root, &parent, &children, &count))
                break;
            if (children)
                XFree(children);
            window = parent;
        }
        // The sync makes the server report any BadWindow from the calls above before the error
        // count is compared.
        XSync(m_display, False);
        if (OwnDisplayErrorCount(m_display) != errorsBefore)
            return false;
        // Unmapped already: nothing to open over.
        XWindowAttributes attributes {};
        return XGetWindowAttributes(m_display, static_cast<Window>(m_request.owner), &attributes) &&
               attributes.map_state == IsViewable;
    }

    // besideParent is true for submenus: (x, y) is then the right edge of the parent item rather
    // than a point. On success the level becomes m_levels.back(), and it is drawn and published
    // before returning.
    bool OpenLevel(const std::vector<MenuItem>* items, int32_t x, int32_t y, bool besideParent)
    {
        Level level;
        level.items = items;
        level.layout = LayoutMenu(*items, m_metrics, [this](const std::string& text) {
            return m_renderer.MeasureText(text, kFont, m_metrics.fontPixels).width;
        });
        const int32_t screenW = DisplayWidth(m_display, m_screen);
        const int32_t screenH = DisplayHeight(m_display, m_screen);
        const int32_t w = level.layout.width, h = level.layout.height;
        // Kept on the screen: flipped to the other side of its point (or of
        // its parent menu) at the right and bottom edges.
        if (x + w > screenW)
            x = besideParent ? m_levels.back().x - w + m_metrics.border : x - w;
        if (y + h > screenH)
            y = besideParent ? screenH - h : y - h;
        // A menu wider or taller than the screen is pinned to 0, because the upper bound never
        // goes below 0.
        level.x = std::clamp(x, 0, std::max(0, screenW - w));
        level.y = std::clamp(y, 0, std::max(0, screenH - h));

        XSetWindowAttributes set {};
        // Override-redirect keeps the window manager from placing or decorating the window, so the
        // computed position holds.
        set.override_redirect = True;
        set.background_pixel = 0xF4F4F4;
        set.border_pixel = 0;
        set.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                         StructureNotifyMask;
        level.window = XCreateWindow(m_display, m_root, level.x, level.y, static_cast<unsigned>(w),
                                     static_cast<unsigned>(h), 0, CopyFromParent, InputOutput, CopyFromParent,
                                     CWOverrideRedirect | CWBackPixel | CWBorderPixel | CWEventMask, &set);
        if (!level.window)
            return false;
        XStoreName(m_display, level.window, "QelPopupMenu");
        level.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), kBackground);
        XMapRaised(m_display, level.window);
        // The level is moved into the vector before Draw, because Draw works on the stored element
        // and Publish reads m_levels.
        m_levels.push_back(std::move(level));
        Draw(m_levels.back());
        Publish();
        return true;
    }

    // Destroys the deepest windows first until exactly keep levels remain; keep 0 closes all of
    // them.
    void CloseLevelsAbove(size_t keep)
    {
        while (m_levels.size() > keep) {
            XDestroyWindow(m_display, m_levels.back().window);
            m_levels.pop_back();
        }
        XFlush(m_display);
        Publish();
    }

    // Rebuilds the presenter's copies in full under its mutex, so GetItemScreenBox and
    // GetLevelScreenBox on another thread see a consistent set of levels.
    void Publish()
    {
        std::lock_guard lock(m_owner.m_mutex);
        m_owner.m_levelBoxes.clear();
        m_owner.m_itemBoxes.clear();
        for (const Level& level : m_levels) {
            m_owner.m_levelBoxes.push_back({level.x, level.y, level.layout.width, level.layout.height});
            m_owner.m_itemBoxes.push_back(level.layout.items);
        }
    }

    void Grab()
    {
        // Both grabs go to the first level's window with owner_events true, so pointer and key
        // events over the submenu windows, which belong to this client, still reach those windows.
        const Window window = m_levels.front().window;
        // The map request must reach the server before grabbing, since a grab on a window that is
        // not yet viewable fails.
        XSync(m_display, False);
        // Another client's grab (a button still held elsewhere) may linger a moment.
        bool pointer = false, keyboard = false;
        // Up to 50 attempts 10 ms apart, about half a second. A grab that never succeeds is simply
        // left off, and the menu runs without it.
        for (int attempt = 0; attempt < 50 && !(pointer && keyboard) && !m_dead; ++attempt) {
            if (!pointer)
                pointer = XGrabPointer(m_display, window, True,
                                       ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                                       GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
            if (!keyboard)
                keyboard = XGrabKeyboard(m_display, window, True, GrabModeAsync, GrabModeAsync, CurrentTime) ==
                           GrabSuccess;
            if (!(pointer && keyboard))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_grabbedPointer = pointer;
        m_grabbedKeyboard = keyboard;
    }

    // Clears m_showing first. If the server is gone, no X call is made; only the bookkeeping is
    // cleared and the boxes are published empty.
    void Close()
    {
        m_owner.m_showing = false;
        if (!m_dead) {
            if (m_grabbedPointer)
                XUngrabPointer(m_display, CurrentTime);
            if (m_grabbedKeyboard)
                XUngrabKeyboard(m_display, CurrentTime);
            CloseLevelsAbove(0);
            XSync(m_display, False);
        }
        m_levels.clear();
        Publish();
        CloseOwnDisplay(m_display, m_dead);
        m_display = nullptr;
    }

    // Repaints the whole level into its buffer and sends it. The border comes from filling
    // everything with kBorder and then the inside with kBackground. A disabled item never shows
    // the highlight, even when it is hot.
    void Draw(Level& level)
    {
        const int32_t w = level.layout.width, h = level.layout.height;
        PixelView view {level.pixels.data(), w, h, w * 4};
        FillPixels(view, 0, 0, w, h, kBorder);
        FillPixels(view, m_metrics.border, m_metrics.border, w - 2 * m_metrics.border, h - 2 * m_metrics.border,
                kBackground);
        const float line = static_cast<float>(m_metrics.border);
        for (size_t i = 0; i < level.items->size(); ++i) {
            const MenuItem& item = (*level.items)[i];
            const MenuBox& box = level.layout.items[i];
            if (item.separator) {
                // The separator line is one border thick, centred vertically, and inset by two
                // border widths on each side.
                FillPixels(view, box.x + m_metrics.border * 2, box.y + box.height / 2, box.width - m_metrics.border * 4,
                        m_metrics.border, kSeparator);
                continue;
            }
            const bool hot = static_cast<int32_t>(i) == level.hot && !item.disabled;
            if (hot)
                FillPixels(view, box.x, box.y, box.width, box.height, kHighlight);
            const uint32_t colour = item.disabled ? kDisabledText : hot ? kHighlightText : kText;
            const float cy = static_cast<float>(box.y) + static_cast<float>(box.height) * 0.5f;
            // The check mark is two strokes of a tick centred in the check column, sized from the
            // font size.
            if (item.checked) {
                const float cx = static_cast<float>(box.x) + static_cast<float>(m_metrics.checkWidth) * 0.5f;
                const float s = m_metrics.fontPixels * 0.3f;
                m_renderer.DrawLine(view, cx - s, cy, cx - s * 0.3f, cy + s * 0.7f, colour, line * 1.6f);
                m_renderer.DrawLine(view, cx - s * 0.3f, cy + s * 0.7f, cx + s, cy - s * 0.8f, colour, line * 1.6f);
            }
            const std::string text = MenuDisplayText(item.text);
            const TextMetrics metrics = m_renderer.MeasureText(text, kFont, m_metrics.fontPixels);
            // Text starts right after the check column, shifted left by the padding the renderer
            // reports, and is centred vertically on the row.
            m_renderer.DrawText(view, static_cast<float>(box.x + m_metrics.checkWidth) - metrics.padding,
                                cy - metrics.height * 0.5f, text, kFont, m_metrics.fontPixels, colour);
            if (item.hasSubmenu) {
                // The submenu arrow is a '>' chevron centred a little past the middle of the arrow
                // column, measured from the item's right edge.
                const float ax = static_cast<float>(box.x + box.width) - static_cast<float>(m_metrics.arrowWidth) * 0.55f;
                const float s = m_metrics.fontPixels * 0.25f;
                m_renderer.DrawLine(view, ax - s * 0.5f, cy - s, ax + s * 0.5f, cy, colour, line * 1.4f);
                m_renderer.DrawLine(view, ax + s * 0.5f, cy, ax - s * 0.5f, cy + s, colour, line * 1.4f);
            }
        }
        Show(level);
    }

    void Show(Level& level)
    {
        PutPixels(m_display, level.window,
                  PixelView {level.pixels.data(), level.layout.width, level.layout.height, level.layout.width * 4});
    }

    // The deepest level under a screen point, and its item there (-1 none).
    int32_t LevelAt(int32_t x, int32_t y, int32_t* item) const
    {
        // Searches from the deepest level outward, because submenus can overlap their parents and
        // the topmost window must win.
        for (int32_t l = static_cast<int32_t>(m_levels.size()) - 1; l >= 0; --l) {
            const Level& level = m_levels[static_cast<size_t>(l)];
            const MenuBox window {level.x, level.y, level.layout.width, level.layout.height};
            if (!window.Contains(x, y))
                continue;
            *item = -1;
            // Item boxes are in window pixels, so the point is made window-relative first.
            // Separators and the border return item -1 while still reporting the level.
            for (size_t i = 0; i < level.layout.items.size(); ++i)
                if (level.layout.items[i].Contains(x - level.x, y - level.y) && !(*level.items)[i].separator)
                    *item = static_cast<int32_t>(i);
            return l;
        }
        return -1;
    }

    // Redraws only when the highlight actually changes, so repeated motion over one item costs
    // nothing.
    void SetHot(size_t l, int32_t item)
    {
        Level& level = m_levels[l];
        if (level.hot == item)
            return;
        level.hot = item;
        Draw(level);
    }

    // Opens the hot item's submenu of level l (closing deeper levels first).
    void OpenSubmenu(size_t l, bool selectFirst)
    {
        // Deeper levels are closed even when the hot item turns out to have no submenu, so moving
        // onto a plain item removes a stale submenu.
        CloseLevelsAbove(l + 1);
        Level& level = m_levels[l];
        if (level.hot < 0)
            return;
        const MenuItem& item = (*level.items)[static_cast<size_t>(level.hot)];
        if (!item.hasSubmenu || item.disabled || item.submenu.empty())
            return;
        const MenuBox& box = level.layout.items[static_cast<size_t>(level.hot)];
        // The submenu starts at the parent item's right edge. It is raised by one border so that
        // its first item, which sits below its own top border, lines up with the parent item.
        if (!OpenLevel(&item.submenu, level.x + box.x + box.width, level.y + box.y - m_metrics.border, true))
            return;
        if (selectFirst)
            Step(m_levels.size() - 1, +1);
    }

    // Moves the highlight of level l to the next item that is no separator.
    void Step(size_t l, int32_t direction)
    {
        Level& level = m_levels[l];
        const auto count = static_cast<int32_t>(level.items->size());
        int32_t at = level.hot;
        for (int32_t tries = 0; tries < count; ++tries) {
            at = at < 0 ? (direction > 0 ? 0 : count - 1) : (at + direction + count) % count;
            if (!(*level.items)[static_cast<size_t>(at)].separator) {
                SetHot(l, at);
                return;
            }
        }
    }

    void Activate(size_t l)
    {
        Level& level = m_levels[l];
        if (level.hot < 0)
            return;
        const MenuItem& item = (*level.items)[static_cast<size_t>(level.hot)];
        // An item with a submenu never ends the menu: it opens the submenu with its first item
        // highlighted.
        if (item.hasSubmenu) {
            OpenSubmenu(l, true);
        } else if (IsChoosable(item)) {
            m_chosen = item.id;
            m_done = true;
        }
    }

    bool IsWatched(Window window) const
    {
        return std::find(m_watched.begin(), m_watched.end(), window) != m_watched.end();
    }

    void Handle(XEvent& event)
    {
        switch (event.type) {
        case Expose:
            // Only the last Expose of a series (count 0) repaints, and it sends the whole buffer
            // once.
            for (Level& level : m_levels)
                if (level.window == event.xexpose.window && event.xexpose.count == 0)
                    Show(level);
            break;
        case UnmapNotify:
            // The owner or one of its ancestors disappeared: the menu ends with m_chosen still 0.
            if (IsWatched(event.xunmap.window))
                m_done = true;
            break;
        case DestroyNotify:
            if (IsWatched(event.xdestroywindow.window))
                m_done = true;
            break;
        case MotionNotify: {
            int32_t item = -1;
            const int32_t l = LevelAt(event.xmotion.x_root, event.xmotion.y_root, &item);
            // Motion outside every level is ignored, so the current highlight and open submenus
            // stay.
            if (l < 0)
                break;
            const auto level = static_cast<size_t>(l);
            // A new hot item in a level closes everything deeper and opens that item's submenu if
            // it has one. Moving onto a separator (item −1) just closes the deeper levels.
            if (item != m_levels[level].hot) {
                SetHot(level, item);
                CloseLevelsAbove(level + 1);
                OpenSubmenu(level, false);
            }
            break;
        }
        case ButtonPress: {
            int32_t item = -1;
            if (LevelAt(event.xbutton.x_root, event.xbutton.y_root, &item) < 0)
                m_done = true;  // a click outside dismisses
            else
                m_pressedInside = true;
            break;
        }
        case ButtonRelease: {
            // Only a press that began on the menu chooses: the release of
            // the click that opened it does not.
            if (!m_pressedInside)
                break;
            int32_t item = -1;
            const int32_t l = LevelAt(event.xbutton.x_root, event.xbutton.y_root, &item);
            if (l >= 0 && item >= 0) {
                SetHot(static_cast<size_t>(l), item);
                Activate(static_cast<size_t>(l));
            }
            break;
        }
        case KeyPress: {
            // Index 0 gives the unshifted keysym, so the keys work regardless of Shift.
            const KeySym sym = XLookupKeysym(&event.xkey, 0);
            // m_levels is never empty here: the first level exists before events are read, and
            // Left and Escape close only levels above the first.
            const size_t deepest = m_levels.size() - 1;
            switch (sym) {
            case XK_Up: Step(deepest, -1); break;
            case XK_Down: Step(deepest, +1); break;
            case XK_Right: OpenSubmenu(deepest, true); break;
            case XK_Left:
                if (deepest > 0)
                    CloseLevelsAbove(deepest);
                break;
            case XK_Return:
            case XK_KP_Enter:
            case XK_space: Activate(deepest); break;
            case XK_Escape:
                if (deepest > 0)
                    CloseLevelsAbove(deepest);
                else
                    m_done = true;
                break;
            default: break;
            }
            break;
        }
        default: break;
        }
    }

    // m_dead is set from the I/O error exit handler through the pointer given to OpenOwnDisplay;
    // once it is true, the session makes no more X calls.
    X11MenuPresenter& m_owner;
    const MenuRequest& m_request;
    Display* m_display = nullptr;
    bool m_dead = false;
    int m_screen = 0;
    Window m_root = 0;
    MenuMetrics m_metrics;
    VectorRenderer m_renderer;
    std::vector<Level> m_levels;
    std::vector<Window> m_watched;
    bool m_grabbedPointer = false, m_grabbedKeyboard = false;
    bool m_pressedInside = false;
    bool m_done = false;
    // 0 means nothing was chosen; only Activate sets a non-zero value.
    uint32_t m_chosen = 0;
};

// Blocks until the menu ends. It can be called from any thread, since the session uses a
// connection of its own.
uint32_t X11MenuPresenter::Present(const MenuRequest& request)
{
    PopupMenuSession session(*this, request);
    return session.Run();
}

bool X11MenuPresenter::GetItemScreenBox(int32_t level, int32_t item, MenuBox* box) const
{
    std::lock_guard lock(m_mutex);
    // The level is range-checked before m_itemBoxes is indexed; the short-circuit order keeps this
    // sound.
    if (level < 0 || level >= static_cast<int32_t>(m_levelBoxes.size()) || item < 0 ||
        item >= static_cast<int32_t>(m_itemBoxes[static_cast<size_t>(level)].size()))
        return false;
    const MenuBox& window = m_levelBoxes[static_cast<size_t>(level)];
    const MenuBox& inside = m_itemBoxes[static_cast<size_t>(level)][static_cast<size_t>(item)];
    *box = MenuBox {window.x + inside.x, window.y + inside.y, inside.width, inside.height};
    return true;
}

bool X11MenuPresenter::GetLevelScreenBox(int32_t level, MenuBox* box) const
{
    std::lock_guard lock(m_mutex);
    if (level < 0 || level >= static_cast<int32_t>(m_levelBoxes.size()))
        return false;
    *box = m_levelBoxes[static_cast<size_t>(level)];
    return true;
}

}  // namespace pelm::platform
