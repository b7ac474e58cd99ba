#include "platform/x11/X11Connection.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <set>

namespace pelm::platform {
namespace {

// Process-wide error handling: our connections' errors are counted, every
// other connection's go to the handler that was installed before ours.
std::mutex g_errorMutex;
std::set<Display*> g_ourDisplays;
std::map<Display*, int32_t> g_errorCounts;
XErrorHandler g_previousHandler = nullptr;
XIOErrorHandler g_previousIoHandler = nullptr;
bool g_handlerInstalled = false;

int OnXError(Display* display, XErrorEvent* event)
{
    XErrorHandler previous = nullptr;
    {
        std::lock_guard lock(g_errorMutex);
        if (g_ourDisplays.count(display)) {
            ++g_errorCounts[display];
            return 0;
        }
        previous = g_previousHandler;
    }
    return previous ? previous(display, event) : 0;
}

// Xlib's own I/O error handler ends the process; for our connections the
// per-display exit handler below takes over instead.
int OnXIoError(Display* display)
{
    XIOErrorHandler previous = nullptr;
    {
        std::lock_guard lock(g_errorMutex);
        if (g_ourDisplays.count(display))
            return 0;
        previous = g_previousIoHandler;
    }
    return previous ? previous(display) : 0;
}

void OnIoErrorExit(Display*, void* dead)
{
    // The server went away: stop using the connection; the host goes on.
    *static_cast<bool*>(dead) = true;
}

}  // namespace

Display* OpenOwnDisplay(bool* dead)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    {
        std::lock_guard lock(g_errorMutex);
        g_ourDisplays.insert(display);
        if (!g_handlerInstalled) {
            g_previousHandler = XSetErrorHandler(OnXError);
            g_previousIoHandler = XSetIOErrorHandler(OnXIoError);
            g_handlerInstalled = true;
        }
    }
    XSetIOErrorExitHandler(display, OnIoErrorExit, dead);
    return display;
}

void CloseOwnDisplay(Display* display, bool dead)
{
    if (!display)
        return;
    if (!dead)
        XCloseDisplay(display);
    std::lock_guard lock(g_errorMutex);
    g_ourDisplays.erase(display);
    g_errorCounts.erase(display);
    if (g_ourDisplays.empty() && g_handlerInstalled) {
        // Removed only if it is still the installed one.
        XErrorHandler current = XSetErrorHandler(g_previousHandler);
        if (current != OnXError)
            XSetErrorHandler(current);
        XIOErrorHandler currentIo = XSetIOErrorHandler(g_previousIoHandler);
        if (currentIo != OnXIoError)
            XSetIOErrorHandler(currentIo);
        g_handlerInstalled = false;
        g_previousHandler = nullptr;
        g_previousIoHandler = nullptr;
    }
}

int32_t OwnDisplayErrorCount(Display* display)
{
    std::lock_guard lock(g_errorMutex);
    auto found = g_errorCounts.find(display);
    return found == g_errorCounts.end() ? 0 : found->second;
}

float ReadDisplayScale(Display* display)
{
    const char* resources = XResourceManagerString(display);
    if (!resources)
        return 0.0f;
    static std::once_flag xrmOnce;
    std::call_once(xrmOnce, [] { XrmInitialize(); });
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (!database)
        return 0.0f;
    float scale = 0.0f;
    char* type = nullptr;
    XrmValue value{};
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        const float dpi = std::strtof(value.addr, nullptr);
        if (dpi > 0.0f)
            scale = dpi / 96.0f;
    }
    XrmDestroyDatabase(database);
    return scale;
}

}  // namespace pelm::platform
