/*
 * Keeps the installed back-end in one atomic pointer; SetWindowBackend swaps it and answers the
 * one replaced.
 */
#include "platform/WindowBackend.h"

#include <atomic>

namespace pelm::platform {
namespace {

std::atomic<WindowBackend*> g_backend{nullptr};

}  // namespace

WindowBackend* GetWindowBackend()
{
    return g_backend.load();
}

WindowBackend* SetWindowBackend(WindowBackend* backend)
{
    return g_backend.exchange(backend);
}

}  // namespace pelm::platform
