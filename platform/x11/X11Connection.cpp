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
// Made on first use and never destroyed: connections may be opened while
// the program's statics are still being made and closed after they are gone.
struct ErrorState {
    std::mutex mutex;
    std::set<Display*> ourDisplays;
    std::map<Display*, int32_t> errorCounts;
    XErrorHandler previousHandler = nullptr;
    XIOErrorHandler previousIoHandler = nullptr;
    bool handlerInstalled = false;
};

ErrorState& State()
{
    static auto* state = new ErrorState;
    return *state;
}

int OnXError(Display* display, XErrorEvent* event)
{
    XErrorHandler previous = nullptr;
    {
        ErrorState& st = State();
        std::lock_guard lock(st.mutex);
        if (st.ourDisplays.count(display)) {
            ++st.errorCounts[display];
            return 0;
        }
        previous = st.previousHandler;
    }
    return previous ? previous(display, event) : 0;
}

// Xlib's own I/O error handler ends the process; for our connections the
// per-display exit handler below takes over instead.
int OnXIoError(Display* display)
{
    XIOErrorHandler previous = nullptr;
    {
        ErrorState& st = State();
        std::lock_guard lock(st.mutex);
        if (st.ourDisplays.count(display))
            return 0;
        previous = st.previousIoHandler;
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
        ErrorState& st = State();
        std::lock_guard lock(st.mutex);
        st.ourDisplays.insert(display);
        if (!st.handlerInstalled) {
            st.previousHandler = XSetErrorHandler(OnXError);
            st.previousIoHandler = XSetIOErrorHandler(OnXIoError);
            st.handlerInstalled = true;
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
    ErrorState& st = State();
    std::lock_guard lock(st.mutex);
    st.ourDisplays.erase(display);
    st.errorCounts.erase(display);
    if (st.ourDisplays.empty() && st.handlerInstalled) {
        // Removed only if it is still the installed one.
        XErrorHandler current = XSetErrorHandler(st.previousHandler);
        if (current != OnXError)
            XSetErrorHandler(current);
        XIOErrorHandler currentIo = XSetIOErrorHandler(st.previousIoHandler);
        if (currentIo != OnXIoError)
            XSetIOErrorHandler(currentIo);
        st.handlerInstalled = false;
        st.previousHandler = nullptr;
        st.previousIoHandler = nullptr;
    }
}

int32_t OwnDisplayErrorCount(Display* display)
{
    ErrorState& st = State();
    std::lock_guard lock(st.mutex);
    auto found = st.errorCounts.find(display);
    return found == st.errorCounts.end() ? 0 : found->second;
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
