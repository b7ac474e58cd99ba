/*
 * Holds the installed presenter in an atomic pointer and implements the scripted memory presenter.
 * Present records a copy of each request and takes the next scripted step under one mutex. Then,
 * outside that mutex, it waits when the step says so and looks the scripted item up among the
 * request's items.
 */
#include "platform/MenuPresenter.h"

#include <chrono>
#include <thread>

namespace pelm::platform {
namespace {

std::atomic<MenuPresenter*> g_presenter {nullptr};

const MenuItem* FindChoosable(const std::vector<MenuItem>& items, bool byId, uint32_t id, const std::string& text)
{
    // Depth first: an item is tested before its submenu is searched, and disabled submenus are
    // skipped, so their items are never found.
    for (const MenuItem& item : items) {
        if (IsChoosable(item) && (byId ? item.id == id : item.text == text))
            return &item;
        if (item.hasSubmenu && !item.disabled)
            if (const MenuItem* found = FindChoosable(item.submenu, byId, id, text))
                return found;
    }
    return nullptr;
}

bool Cancelled(const MenuRequest& request)
{
    return request.cancel && request.cancel->load();
}

}  // namespace

bool IsChoosable(const MenuItem& item)
{
    return !item.separator && !item.disabled && !item.hasSubmenu;
}

MenuPresenter* GetMenuPresenter()
{
    return g_presenter.load();
}

MenuPresenter* SetMenuPresenter(MenuPresenter* presenter)
{
    return g_presenter.exchange(presenter);
}

uint32_t MemoryMenuPresenter::Present(const MenuRequest& request)
{
    Step step {Step::Dismiss, 0, {}};
    {
        std::lock_guard lock(m_mutex);
        MenuRequest copy = request;
        // The stored copy drops the cancel pointer, so the records keep no pointer to the caller's
        // flag.
        copy.cancel = nullptr;
        m_shown.push_back(std::move(copy));
        if (!m_steps.empty()) {
            step = m_steps.front();
            m_steps.pop_front();
        }
    }
    m_showing = true;
    // Only a WaitForCancel step waits, polling the mark every millisecond.
    if (step.kind == Step::WaitForCancel) {
        // The loop of a real menu polls its mark the same way; a menu that is
        // never cancelled ends after a minute rather than hanging a test run.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!Cancelled(request) && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_showing = false;
    // Checked after every step, so a mark set before Present answers 0 even for a scripted choice.
    if (Cancelled(request))
        return 0;
    const MenuItem* chosen = nullptr;
    // A step naming no choosable item, such as a separator or a disabled id, answers 0.
    if (step.kind == Step::Id || step.kind == Step::Text)
        chosen = FindChoosable(request.items, step.kind == Step::Id, step.id, step.text);
    return chosen ? chosen->id : 0;
}

void MemoryMenuPresenter::ChooseId(uint32_t id)
{
    std::lock_guard lock(m_mutex);
    m_steps.push_back({Step::Id, id, {}});
}

void MemoryMenuPresenter::ChooseText(const std::string& text)
{
    std::lock_guard lock(m_mutex);
    m_steps.push_back({Step::Text, 0, text});
}

void MemoryMenuPresenter::Dismiss()
{
    std::lock_guard lock(m_mutex);
    m_steps.push_back({Step::Dismiss, 0, {}});
}

void MemoryMenuPresenter::WaitForCancel()
{
    std::lock_guard lock(m_mutex);
    m_steps.push_back({Step::WaitForCancel, 0, {}});
}

std::vector<MenuRequest> MemoryMenuPresenter::Shown() const
{
    std::lock_guard lock(m_mutex);
    return m_shown;
}

}  // namespace pelm::platform
