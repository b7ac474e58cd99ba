#pragma once
// Popup menus are a model handed to a presenter: the framework's menu object
// takes a deep snapshot of its items when it is tracked and the presenter
// shows it and waits for the choice. The memory presenter (tests, runs
// without a display) records what it was shown and answers from a script;
// the X11 presenter draws a popup window of its own.

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/WindowBackend.h"

namespace pelm::platform {

// One item of a menu as it was at track time.
struct MenuItem {
    uint32_t id = 0;
    std::string text;
    bool separator = false;
    bool disabled = false;
    bool checked = false;
    bool columnBreak = false;  // the item starts a new column
    bool hasSubmenu = false;
    std::vector<MenuItem> submenu;

    bool operator==(const MenuItem& other) const = default;
};

// Whether a user can choose the item: an enabled text item without a submenu.
bool IsChoosable(const MenuItem& item);

struct MenuRequest {
    std::vector<MenuItem> items;
    int32_t screenX = 0, screenY = 0;  // top-left corner of the menu
    WindowId owner = 0;                // the owning window of the back-end
    // Set from any thread: the menu then ends with nothing chosen.
    const std::atomic<bool>* cancel = nullptr;
};

class MenuPresenter {
public:
    virtual ~MenuPresenter() = default;
    // Shows the menu and waits; answers the chosen item's id, 0 when nothing
    // was chosen (dismissed, cancelled, or the menu could not be shown).
    virtual uint32_t Present(const MenuRequest& request) = 0;
};

// The presenter in use, null until one is installed (without one every menu
// ends with nothing chosen).
MenuPresenter* GetMenuPresenter();
// Installs a presenter (null removes it); answers the previous one.
MenuPresenter* SetMenuPresenter(MenuPresenter* presenter);

// Records every request and answers from a script, one step per menu shown.
// Without a step left the menu is dismissed. A cancel mark ends any step with
// nothing chosen. Steps may be scripted from another thread.
class MemoryMenuPresenter : public MenuPresenter {
public:
    uint32_t Present(const MenuRequest& request) override;

    // The enabled item with that id, at any depth; nothing when no such item exists.
    void ChooseId(uint32_t id);
    // The first enabled item with that text, depth first.
    void ChooseText(const std::string& text);
    void Dismiss();
    // Holds the menu open until its cancel mark is set.
    void WaitForCancel();

    // What was shown, oldest first (copies: safe to read while no menu runs).
    std::vector<MenuRequest> Shown() const;
    // Whether a menu is being shown at this moment.
    bool IsShowing() const { return m_showing.load(); }

private:
    struct Step {
        enum Kind { Id, Text, Dismiss, WaitForCancel } kind;
        uint32_t id = 0;
        std::string text;
    };
    mutable std::mutex m_mutex;
    std::deque<Step> m_steps;
    std::vector<MenuRequest> m_shown;
    std::atomic<bool> m_showing {false};
};

}  // namespace pelm::platform
