/*
 * Keeps a process-wide count of running input handlers and a list of pending deleters, both under
 * one mutex. A retired deleter runs at once when no handler runs. Otherwise it waits until the
 * destructor of the last scope brings the count back to zero, or until GuiRunRetiredOf asks for
 * its owner's entries.
 */
#include "gui/GuiHandlerScope.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Retired {
    const void* owner;
    std::function<void()> deleter;
};

std::mutex g_mutex;
int g_running = 0;
// Entries keep the order they were retired in, so their deleters run in that order.
std::vector<Retired> g_retired;

void RunAll(std::vector<Retired>& retired)
{
    for (Retired& entry : retired)
        if (entry.deleter)
            entry.deleter();
}

}  // namespace

GuiHandlerScope::GuiHandlerScope()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_running;
}

GuiHandlerScope::~GuiHandlerScope()
{
    std::vector<Retired> due;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (--g_running == 0)
            due.swap(g_retired);
    }
    // Outside the mutex: a deleter may end menus or layers that look here again.
    RunAll(due);
}

bool GuiHandlerScope::AnyRunning()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_running > 0;
}

void GuiRetireUntilHandlersReturn(const void* owner, std::function<void()> deleter)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_running > 0) {
            g_retired.push_back(Retired{owner, std::move(deleter)});
            return;
        }
    }
    // A null deleter is skipped here, as it is in RunAll.
    if (deleter)
        deleter();
}

void GuiRunRetiredOf(const void* owner)
{
    std::vector<Retired> due;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        for (auto it = g_retired.begin(); it != g_retired.end();) {
            if (it->owner == owner) {
                due.push_back(std::move(*it));
                // Erasing while walking keeps the other owners' entries in their original order.
                it = g_retired.erase(it);
            } else {
                ++it;
            }
        }
    }
    RunAll(due);
}
