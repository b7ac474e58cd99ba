/*
 * Opens private X connections whose protocol errors are counted per display instead of reaching
 * the process's error handler, and marks a connection dead instead of exiting when its server goes
 * away. One pair of process-wide handlers, installed with the first connection and removed with
 * the last, sorts errors by display. Errors on displays not in the set are passed to the handlers
 * that were in place before. The file also holds the helpers these windows share: reading the Xft
 * dpi, filling and sending a client-side 32-bit pixel buffer, waiting on the socket, and setting
 * dialog hints.
 */
#include "platform/x11/X11Connection.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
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
    // Displays opened through OpenOwnDisplay and not yet closed; only these have their errors
    // counted.
    std::set<Display*> ourDisplays;
    // Error counts per display, created on the first error and erased when the display closes.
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

// The previous handler is copied under the lock but called after the lock is released, so a
// handler that calls back into this one does not block on the mutex.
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

// The process-wide handlers are installed only once. The handlers they replace are saved for
// chaining and restoring. The exit handler, however, is set per display and carries that display's
// dead flag.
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
    // A dead connection is not closed, because it can no longer be used, but it is still removed
    // from the sets below.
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
    // With resources "Xft.dpi: 144" the scale is 144 / 96 = 1.5. A missing database, a missing
    // key, or text that does not parse as a positive number gives 0.
    const char* resources = XResourceManagerString(display);
    if (!resources)
        return 0.0f;
    static std::once_flag xrmOnce;
    // Xrm must be initialised before use, and call_once keeps concurrent first calls from
    // initialising it twice.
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

void FillPixels(PixelView& view, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t argb)
{
    // Clips the box to the picture: x −3 with width 10 on a 100-pixel row fills columns 0 to 6.
    // The stride is in bytes, so each row is found through a char pointer.
    const int32_t x0 = std::max(0, x), y0 = std::max(0, y);
    const int32_t x1 = std::min(view.width, x + width), y1 = std::min(view.height, y + height);
    for (int32_t row = y0; row < y1; ++row) {
        auto* line = reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(view.pixels) + row * view.stride);
        std::fill(line + x0, line + x1, argb);
    }
}

void PutPixels(Display* display, unsigned long window, const PixelView& view)
{
    const int screen = DefaultScreen(display);
    // The image borrows the caller's buffer with 32 bits per pixel and the view's stride, so the
    // buffer must stay alive until XPutImage returns.
    XImage* image = XCreateImage(display, DefaultVisual(display, screen),
                                 static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, 0,
                                 reinterpret_cast<char*>(view.pixels), static_cast<unsigned>(view.width),
                                 static_cast<unsigned>(view.height), 32, view.stride);
    if (!image)
        return;
    image->byte_order = LSBFirst;  // our words are little-endian BGRA
    GC gc = XCreateGC(display, window, 0, nullptr);
    XPutImage(display, window, gc, image, 0, 0, 0, 0, static_cast<unsigned>(view.width),
              static_cast<unsigned>(view.height));
    XFreeGC(display, gc);
    image->data = nullptr;  // ours, not the image's
    XDestroyImage(image);
    // Flushes so the picture appears without waiting for the next event read.
    XFlush(display);
}

// Returns as soon as the socket is readable or the time runs out, and reads nothing. Events
// already buffered by Xlib are invisible to it, so callers drain XPending first.
void WaitForInput(Display* display, int32_t milliseconds)
{
    pollfd fd {ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, milliseconds);
}

unsigned long MarkDialogWindow(Display* display, unsigned long window, int32_t x, int32_t y, int32_t width,
                               int32_t height, unsigned long owner, const std::string& title, bool modal)
{
    // Equal minimum and maximum sizes ask the window manager to keep the dialog at a fixed size.
    if (XSizeHints* hints = XAllocSizeHints()) {
        hints->flags = PPosition | PMinSize | PMaxSize;
        hints->x = x;
        hints->y = y;
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
    }
    if (owner != 0)
        XSetTransientForHint(display, window, owner);
    XStoreName(display, window, title.c_str());
    // WM_NAME keeps the Latin-1 title, and _NET_WM_NAME carries the same title as UTF-8 for window
    // managers that read that property.
    const std::string utf8Title = Latin1ToUtf8(title);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8Title.c_str()), static_cast<int>(utf8Title.size()));
    Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
    if (modal) {
        Atom state = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&state), 1);
    }
    Atom close = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &close, 1);
    // Returned so the caller can recognise the close button's ClientMessage by comparing its first
    // data word with this atom.
    return close;
}

}  // namespace pelm::platform
