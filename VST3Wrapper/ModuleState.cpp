/*
 * Counts nested module entries under one mutex and keeps the library handle from the first entry
 * until the count returns to zero.
 */
#include "VST3Wrapper/ModuleState.h"

#include <mutex>

namespace pelm::vst3wrapper {
namespace {

std::mutex g_mutex;
int g_entries = 0;
void* g_handle = nullptr;

}  // namespace

bool ModuleState::Enter(void* sharedLibraryHandle)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Only the first entry stores the handle; later ones only count, so nested entries keep the
    // first handle.
    if (g_entries++ == 0)
        g_handle = sharedLibraryHandle;
    return true;
}

bool ModuleState::Exit()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // An exit with no open entry is refused, so the count never goes negative.
    if (g_entries == 0)
        return false;
    if (--g_entries == 0)
        g_handle = nullptr;
    return true;
}

int ModuleState::EntryCount()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_entries;
}

void* ModuleState::LibraryHandle()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_handle;
}

}  // namespace pelm::vst3wrapper
