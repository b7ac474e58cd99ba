#include "platform/x11/X11WindowBackend.h"

#include "platform/x11/X11Connection.h"

// Names Xlib's headers turn into macros, taken before they are included.
namespace {
using Shape = pelm::platform::CursorShape;
constexpr pelm::platform::InputKind kFocusInEvent = pelm::platform::InputKind::FocusIn;
constexpr pelm::platform::InputKind kFocusOutEvent = pelm::platform::InputKind::FocusOut;
constexpr pelm::platform::InputKind kExposeEvent = pelm::platform::InputKind::Expose;
}  // namespace

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace pelm::platform {

struct X11WindowBackend::Child {
    Window window = 0;
    Window parent = 0;
    WindowEventSink* sink = nullptr;
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    int32_t width = 0, height = 0;
    int32_t originX = 0, originY = 0;
    bool gone = false;  // destroyed by the server (the host destroyed its window)
    // Key events are selected only while the editor holds the keyboard: a
    // window that selects them takes every key pressed while the pointer is
    // over it, and X hands the host (its ancestor) none of them. Dialog
    // windows are top-level and select them always.
    bool takesKeys = false;
    bool dialog = false;
    Window focusBefore = 0;  // where the keyboard was when the window took it
};

namespace {

uint32_t FlagsOf(unsigned int state)
{
    return ((state & ShiftMask) ? 1u : 0u) | ((state & ControlMask) ? 2u : 0u) | ((state & Mod1Mask) ? 4u : 0u);
}

int32_t VirtualKeyOf(KeySym sym)
{
    if (sym >= XK_a && sym <= XK_z)
        return static_cast<int32_t>('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z)
        return static_cast<int32_t>('A' + (sym - XK_A));
    if (sym >= XK_0 && sym <= XK_9)
        return static_cast<int32_t>('0' + (sym - XK_0));
    switch (sym) {
    case XK_BackSpace: return 8;
    case XK_Tab: return 9;
    case XK_Return:
    case XK_KP_Enter: return 13;
    case XK_Escape: return 27;
    case XK_space: return 32;
    case XK_Page_Up: return 33;
    case XK_Page_Down: return 34;
    case XK_End: return 35;
    case XK_Home: return 36;
    case XK_Left: return 37;
    case XK_Up: return 38;
    case XK_Right: return 39;
    case XK_Down: return 40;
    case XK_Delete: return 46;
    case XK_Shift_L:
    case XK_Shift_R: return 16;
    case XK_Control_L:
    case XK_Control_R: return 17;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R: return 18;
    case XK_KP_Add: return 107;
    case XK_KP_Subtract: return 109;
    case XK_plus:
    case XK_equal: return 187;
    case XK_minus: return 189;
    default: return 0;
    }
}

// Whether the event says its window itself gained or lost the keyboard focus
// (not an ancestor or inferior of it, not during a grab).
bool ChangesOwnFocus(const XFocusChangeEvent& event)
{
    return event.mode == NotifyNormal &&
           (event.detail == NotifyAncestor || event.detail == NotifyInferior || event.detail == NotifyNonlinear);
}

// What a child window always selects; KeyPressMask and KeyReleaseMask come
// and go with the keyboard (TakeFocus, ReturnFocus).
constexpr long kChildEventMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | FocusChangeMask |
                                 EnterWindowMask | LeaveWindowMask | ExposureMask | StructureNotifyMask;
constexpr long kKeyEventMask = KeyPressMask | KeyReleaseMask;

// Whether ancestor is window's parent, grandparent, ... (by the server's tree).
bool IsAncestorOf(Display* display, Window ancestor, Window window)
{
    Window current = window;
    for (int depth = 0; depth < 64 && current != 0; ++depth) {
        Window root = 0, up = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, current, &root, &up, &children, &count))
            return false;
        if (children)
            XFree(children);
        if (up == ancestor)
            return true;
        if (up == root || up == 0)
            return false;
        current = up;
    }
    return false;
}

bool HoldsFocus(Display* display, Window window)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus == window;
}

}  // namespace

X11WindowBackend::X11WindowBackend() = default;

X11WindowBackend::~X11WindowBackend()
{
    for (auto& [id, child] : m_children) {
        if (m_display && !m_dead && !child->gone) {
            XFreeGC(m_display, child->gc);
            XDestroyWindow(m_display, child->window);
        }
        delete child;
    }
    m_children.clear();
    Disconnect();
}

bool X11WindowBackend::Connect()
{
    if (m_display)
        return !m_dead;
    m_dead = false;
    m_display = OpenOwnDisplay(&m_dead);
    if (!m_display)
        return false;
    const unsigned int shapes[6] = {XC_left_ptr, XC_xterm, XC_crosshair, XC_watch, XC_hand2, XC_sb_h_double_arrow};
    for (int i = 0; i < 6; ++i)
        m_cursors[i] = XCreateFontCursor(m_display, shapes[i]);
    return true;
}

void X11WindowBackend::Disconnect()
{
    if (!m_display)
        return;
    if (!m_dead) {
        for (unsigned long& cursor : m_cursors)
            if (cursor)
                XFreeCursor(m_display, cursor);
        if (m_grabbed)
            XUngrabPointer(m_display, CurrentTime);
    }
    // A dead connection is left as it is: any further request would only
    // raise the I/O error again.
    CloseOwnDisplay(m_display, m_dead);
    std::memset(m_cursors, 0, sizeof m_cursors);
    m_display = nullptr;
    m_grabbed = 0;
    m_buttonsDown = 0;
}

int32_t X11WindowBackend::GetErrorCount() const
{
    return OwnDisplayErrorCount(m_display);
}

X11WindowBackend::Child* X11WindowBackend::FindChild(unsigned long window)
{
    auto found = m_children.find(window);
    return found == m_children.end() ? nullptr : found->second;
}

WindowId X11WindowBackend::CreateChildWindow(uintptr_t parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                             WindowEventSink* sink)
{
    if (parent == 0 || width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return 0;
    if (!Connect())
        return 0;
    auto failed = [this]() -> WindowId {
        if (m_children.empty())
            Disconnect();
        return 0;
    };
    // A parent id that is no window answers BadWindow: caught, and no window is made.
    const int32_t errorsBefore = GetErrorCount();
    XWindowAttributes attributes{};
    const Status status = XGetWindowAttributes(m_display, static_cast<Window>(parent), &attributes);
    if (m_dead || status == 0 || GetErrorCount() != errorsBefore)
        return failed();
    Visual* visual = attributes.visual;
    if (!visual || visual->c_class != TrueColor || (attributes.depth != 24 && attributes.depth != 32) ||
        visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF)
        return failed();

    XSetWindowAttributes set{};
    set.colormap = attributes.colormap;
    set.border_pixel = 0;
    set.background_pixmap = None;
    set.event_mask = kChildEventMask;
    const Window window =
        XCreateWindow(m_display, static_cast<Window>(parent), x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, attributes.depth, InputOutput, visual,
                      CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &set);
    XSync(m_display, False);
    if (m_dead || window == 0 || GetErrorCount() != errorsBefore) {
        if (window && !m_dead)
            XDestroyWindow(m_display, window);
        return failed();
    }
    XClassHint hint{};
    char name[] = "QelVstEditor";
    hint.res_name = name;
    hint.res_class = m_className;
    XSetClassHint(m_display, window, &hint);
    XStoreName(m_display, window, name);

    auto* child = new Child();
    child->window = window;
    child->parent = static_cast<Window>(parent);
    child->sink = sink;
    child->gc = XCreateGC(m_display, window, 0, nullptr);
    child->visual = visual;
    child->depth = attributes.depth;
    child->width = width;
    child->height = height;
    Window unused = 0;
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &child->originX, &child->originY,
                          &unused);
    m_children[window] = child;
    XMapWindow(m_display, window);
    XSync(m_display, False);
    return window;
}

WindowId X11WindowBackend::CreateDialogWindow(WindowId owner, int32_t width, int32_t height, const char* title,
                                              WindowEventSink* sink)
{
    if (!Connect())
        return 0;
    const Window root = DefaultRootWindow(m_display);
    // Centred over the owner's window, else on the screen, and kept on it.
    int32_t x = (DisplayWidth(m_display, DefaultScreen(m_display)) - width) / 2;
    int32_t y = (DisplayHeight(m_display, DefaultScreen(m_display)) - height) / 2;
    Window ownerTop = 0;
    if (Child* parent = FindChild(static_cast<unsigned long>(owner))) {
        x = parent->originX + (parent->width - width) / 2;
        y = parent->originY + (parent->height - height) / 2;
        // The owner's top-level window: the ancestor whose parent is the root.
        Window current = parent->window;
        for (int depth = 0; depth < 64 && current != 0; ++depth) {
            Window rootReturn = 0, up = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(m_display, current, &rootReturn, &up, &children, &count))
                break;
            if (children)
                XFree(children);
            if (up == rootReturn || up == 0) {
                ownerTop = current;
                break;
            }
            current = up;
        }
    }
    x = std::max(0, std::min(x, DisplayWidth(m_display, DefaultScreen(m_display)) - width));
    y = std::max(0, std::min(y, DisplayHeight(m_display, DefaultScreen(m_display)) - height));
    const WindowId id = CreateChildWindow(root, x, y, width, height, sink);
    if (id == 0)
        return 0;
    const auto window = static_cast<Window>(id);
    // A top-level window takes only the keys meant for it.
    if (Child* dialog = FindChild(window)) {
        dialog->dialog = true;
        dialog->takesKeys = true;
        XSelectInput(m_display, window, kChildEventMask | kKeyEventMask);
    }
    XUnmapWindow(m_display, window);
    m_deleteAtom = MarkDialogWindow(m_display, window, x, y, width, height, ownerTop, title ? title : "", false);
    XMapRaised(m_display, window);
    XSync(m_display, False);
    return id;
}

void X11WindowBackend::SetModalWindow(WindowId window)
{
    m_modal = static_cast<unsigned long>(window);
}

void X11WindowBackend::DestroyWindow(WindowId window)
{
    Child* child = FindChild(static_cast<unsigned long>(window));
    if (!child)
        return;
    if (m_modal == child->window)
        m_modal = 0;
    if (m_display && !m_dead) {
        if (m_grabbed == child->window)
            ReleasePointer();
        XFreeGC(m_display, child->gc);
        if (!child->gone)
            XDestroyWindow(m_display, child->window);  // BadWindow, if the host's went first, is caught
        XSync(m_display, False);
    }
    m_children.erase(child->window);
    delete child;
    if (m_children.empty())
        Disconnect();
}

bool X11WindowBackend::ResizeWindow(WindowId window, int32_t width, int32_t height)
{
    Child* child = FindChild(static_cast<unsigned long>(window));
    if (!child || m_dead || child->gone || width <= 0 || height <= 0)
        return false;
    XResizeWindow(m_display, child->window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(m_display, False);
    child->width = width;
    child->height = height;
    return true;
}

bool X11WindowBackend::GetParentSize(WindowId window, int32_t* width, int32_t* height)
{
    Child* child = FindChild(static_cast<unsigned long>(window));
    if (!child || m_dead || child->gone)
        return false;
    Window root = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    const int32_t errorsBefore = GetErrorCount();
    if (!XGetGeometry(m_display, child->parent, &root, &x, &y, &w, &h, &border, &depth) ||
        GetErrorCount() != errorsBefore)
        return false;
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    return true;
}

bool X11WindowBackend::GetWindowOrigin(WindowId window, int32_t* x, int32_t* y)
{
    Child* child = FindChild(static_cast<unsigned long>(window));
    if (!child)
        return false;
    *x = child->originX;
    *y = child->originY;
    return true;
}

void X11WindowBackend::Present(WindowId window, const uint32_t* pixels, int32_t stride, int32_t x, int32_t y,
                               int32_t width, int32_t height)
{
    Child* child = FindChild(static_cast<unsigned long>(window));
    if (!child || m_dead || child->gone || !pixels || width <= 0 || height <= 0)
        return;
    // Cut to the window: XPutImage of a rectangle far outside would only cost.
    int32_t fromX = 0, fromY = 0;
    if (x < 0) {
        fromX = -x;
        width += x;
        x = 0;
    }
    if (y < 0) {
        fromY = -y;
        height += y;
        y = 0;
    }
    width = std::min(width, child->width - x);
    height = std::min(height, child->height - y);
    if (width <= 0 || height <= 0)
        return;
    const char* first = reinterpret_cast<const char*>(pixels) + static_cast<size_t>(fromY) * stride + fromX * 4;
    XImage* image = XCreateImage(m_display, child->visual, static_cast<unsigned>(child->depth), ZPixmap, 0,
                                 const_cast<char*>(first), static_cast<unsigned>(width), static_cast<unsigned>(height),
                                 32, stride);
    if (!image)
        return;
    image->byte_order = LSBFirst;  // our words are little-endian BGRA
    XPutImage(m_display, child->window, child->gc, image, 0, 0, x, y, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    image->data = nullptr;  // ours, not the image's
    XDestroyImage(image);
    XFlush(m_display);
}

void X11WindowBackend::SetCursor(WindowId window, Shape shape)
{
    Child* child = FindChild(static_cast<unsigned long>(window));
    const auto index = static_cast<size_t>(shape);
    if (!child || m_dead || child->gone || index >= 6)
        return;
    XDefineCursor(m_display, child->window, m_cursors[index]);
}

void X11WindowBackend::TakeFocus(WindowId window)
{
    Child* child = FindChild(static_cast<unsigned long>(window));
    if (!child || m_dead || child->gone)
        return;
    if (!child->takesKeys) {
        XSelectInput(m_display, child->window, kChildEventMask | kKeyEventMask);
        child->takesKeys = true;
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    // Already ours (the host handed it over): moving it again would only
    // queue another round of focus events.
    if (focus == child->window)
        return;
    child->focusBefore = focus;
    XSetInputFocus(m_display, child->window, RevertToParent, CurrentTime);
    XFlush(m_display);
}

void X11WindowBackend::ReturnFocus(WindowId window)
{
    Child* child = FindChild(static_cast<unsigned long>(window));
    if (!child || m_dead || child->gone)
        return;
    // From now on a key pressed over the window goes on to the host's window.
    if (child->takesKeys && !child->dialog) {
        XSelectInput(m_display, child->window, kChildEventMask);
        child->takesKeys = false;
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    if (focus != child->window)
        return;
    // Back where it was when the window took it: the pointer-root focus of a
    // desktop without a window manager, the host's window that had it, or
    // the window a host keeps for its keys (JUCE's key proxy beside an
    // XEmbed socket). A window that went away or is hidden meanwhile cannot
    // take it: then the parent does.
    Window before = child->focusBefore;
    // A window of ours that no longer takes keys (a dialog's editor whose
    // field stopped editing meanwhile) would swallow them: its parent, the
    // host's window, gets the keyboard instead.
    if (Child* own = FindChild(before); own && !own->takesKeys)
        before = own->parent;
    const int32_t errorsBefore = GetErrorCount();
    if (before == PointerRoot || (before > PointerRoot && IsAncestorOf(m_display, before, child->window))) {
        XSetInputFocus(m_display, before, RevertToParent, CurrentTime);
    } else if (before > PointerRoot) {
        XSetInputFocus(m_display, before, RevertToParent, CurrentTime);
        XSync(m_display, False);
        if (GetErrorCount() != errorsBefore)
            XSetInputFocus(m_display, child->parent, RevertToParent, CurrentTime);
    } else {
        XSetInputFocus(m_display, child->parent, RevertToParent, CurrentTime);
    }
    XFlush(m_display);
}

void X11WindowBackend::GrabPointer(WindowId window)
{
    Child* child = FindChild(static_cast<unsigned long>(window));
    if (!child || m_dead || child->gone)
        return;
    // While a button is held the server's implicit grab already does it.
    if (m_buttonsDown != 0)
        return;
    if (XGrabPointer(m_display, child->window, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess)
        m_grabbed = child->window;
}

void X11WindowBackend::ReleasePointer()
{
    if (!m_display || m_dead || !m_grabbed)
        return;
    XUngrabPointer(m_display, CurrentTime);
    XFlush(m_display);
    m_grabbed = 0;
}

void X11WindowBackend::ReleaseInputGrabs()
{
    if (!m_display || m_dead)
        return;
    // Also ends the grab the server gave our window for a held button.
    XUngrabPointer(m_display, CurrentTime);
    XUngrabKeyboard(m_display, CurrentTime);
    XFlush(m_display);
    m_grabbed = 0;
    m_buttonsDown = 0;
}

bool X11WindowBackend::GetPointerPosition(int32_t* x, int32_t* y)
{
    *x = m_pointerX;
    *y = m_pointerY;
    return true;
}

float X11WindowBackend::GetDisplayScale()
{
    if (m_display && !m_dead)
        return ReadDisplayScale(m_display);
    if (!std::getenv("DISPLAY"))
        return 0.0f;
    Display* shortLived = XOpenDisplay(nullptr);
    if (!shortLived)
        return 0.0f;
    const float scale = ReadDisplayScale(shortLived);
    XCloseDisplay(shortLived);
    return scale;
}

void X11WindowBackend::SetWindowClass(const char* name)
{
    if (name && *name) {
        std::strncpy(m_className, name, sizeof m_className - 1);
        m_className[sizeof m_className - 1] = '\0';
    }
}

void X11WindowBackend::Dispatch(Child& child, const InputEvent& event)
{
    if (child.sink)
        child.sink->OnWindowEvent(event);
}

void X11WindowBackend::Pump()
{
    if (!m_display || m_dead)
        return;
    while (m_display && !m_dead && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        HandleEvent(&event);
    }
    if (m_display && m_children.empty())
        Disconnect();
}

void X11WindowBackend::HandleEvent(void* raw)
{
    XEvent& event = *static_cast<XEvent*>(raw);
    Child* child = FindChild(event.xany.window);
    if (!child)
        return;
    // While a modal dialog is open its owner's windows take no input.
    const bool isInput = event.type == ButtonPress || event.type == ButtonRelease || event.type == MotionNotify ||
                             event.type == KeyPress || event.type == KeyRelease;
    if (m_modal != 0 && child->window != m_modal && isInput)
        return;
    InputEvent input;
    switch (event.type) {
    case ButtonPress:
    case ButtonRelease: {
        const XButtonEvent& b = event.xbutton;
        input.screenX = b.x_root;
        input.screenY = b.y_root;
        input.clientX = b.x;
        input.clientY = b.y;
        input.flags = FlagsOf(b.state);
        child->originX = b.x_root - b.x;
        child->originY = b.y_root - b.y;
        m_pointerX = b.x_root;
        m_pointerY = b.y_root;
        if (b.button >= 4 && b.button <= 7) {
            if (event.type == ButtonRelease)
                return;
            input.kind = InputKind::MouseWheel;
            input.axis = b.button <= 5 ? 1 : 0;
            input.delta = (b.button == 4 || b.button == 7) ? 120 : -120;
            break;
        }
        if (b.button < 1 || b.button > 3)
            return;
        const int index = b.button == 1 ? 0 : b.button == 3 ? 1 : 2;  // left, right, middle
        if (event.type == ButtonPress) {
            m_buttonsDown |= 1u << b.button;
            // A second press of the same button within 500 ms and 4 px is a double click.
            const bool twice = m_lastButton == b.button && b.time - m_lastPressTime <= 500 &&
                               std::abs(b.x_root - m_lastPressX) <= 4 && std::abs(b.y_root - m_lastPressY) <= 4;
            static constexpr InputKind downs[3] = {InputKind::LButtonDown, InputKind::RButtonDown, InputKind::MButtonDown};
            static constexpr InputKind doubles[3] = {InputKind::LButtonDblClk, InputKind::RButtonDblClk,
                                                     InputKind::MButtonDblClk};
            input.kind = twice ? doubles[index] : downs[index];
            m_lastButton = twice ? 0 : b.button;
            m_lastPressTime = b.time;
            m_lastPressX = b.x_root;
            m_lastPressY = b.y_root;
        } else {
            m_buttonsDown &= ~(1u << b.button);
            static constexpr InputKind ups[3] = {InputKind::LButtonUp, InputKind::RButtonUp, InputKind::MButtonUp};
            input.kind = ups[index];
        }
        break;
    }
    case MotionNotify: {
        // Only the last of the pending moves counts.
        XEvent next;
        while (XCheckTypedWindowEvent(m_display, child->window, MotionNotify, &next))
            event = next;
        const XMotionEvent& m = event.xmotion;
        input.kind = InputKind::MouseMove;
        input.screenX = m.x_root;
        input.screenY = m.y_root;
        input.clientX = m.x;
        input.clientY = m.y;
        input.flags = FlagsOf(m.state);
        child->originX = m.x_root - m.x;
        child->originY = m.y_root - m.y;
        m_pointerX = m.x_root;
        m_pointerY = m.y_root;
        // As Windows does before each uncaptured move: back to the arrow, so
        // a hover handler's cursor lasts only while it sets it.
        if (m_buttonsDown == 0 && m_grabbed == 0)
            XDefineCursor(m_display, child->window, m_cursors[0]);
        break;
    }
    case KeyPress:
    case KeyRelease: {
        XKeyEvent& k = event.xkey;
        char text[8] = {};
        KeySym sym = NoSymbol;
        const int length = XLookupString(&k, text, sizeof text - 1, &sym, nullptr);
        input.flags = FlagsOf(k.state);
        input.keyCode = VirtualKeyOf(sym);
        if (event.type == KeyRelease) {
            // Auto-repeat arrives as a release and a press at the same time: a repeat.
            if (XEventsQueued(m_display, QueuedAfterReading) > 0) {
                XEvent next;
                XPeekEvent(m_display, &next);
                if (next.type == KeyPress && next.xkey.keycode == k.keycode && next.xkey.time == k.time) {
                    // The press of the pair, handled below as one: its key
                    // down marked as a repeat, and its character.
                    XNextEvent(m_display, &next);
                    event = next;
                    input.repeat = true;
                }
            }
            if (!input.repeat) {
                if (!input.keyCode)
                    return;
                input.kind = InputKind::KeyUp;
                break;
            }
        }
        if (input.keyCode) {
            input.kind = InputKind::KeyDown;
            Dispatch(*child, input);
            child = FindChild(event.xany.window);
            if (!child)
                return;
        }
        const auto character = static_cast<unsigned char>(text[0]);
        // The Delete key types no character, as on Windows (XLookupString gives 127).
        if (length != 1 || character < 32 || character > 127 || input.keyCode == 46)
            return;
        input.kind = InputKind::Char;
        input.character = character;
        break;
    }
    case FocusIn:
        // Pointer-detail focus events only say where the pointer is while an
        // ancestor holds the focus; the window's keyboard did not change.
        if (event.xfocus.detail == NotifyPointer)
            return;
        // A change read after the focus has moved on is past: acting on it
        // would move the keyboard again, and each such move queues the next
        // (a dialog that took its keyboard back from a message box before
        // reading the loss would hand it away and take it back for ever).
        if (ChangesOwnFocus(event.xfocus) && !HoldsFocus(m_display, event.xfocus.window))
            return;
        input.kind = kFocusInEvent;
        break;
    case FocusOut:
        if (event.xfocus.detail == NotifyPointer)
            return;
        if (ChangesOwnFocus(event.xfocus) && HoldsFocus(m_display, event.xfocus.window))
            return;
        if (event.xfocus.mode == NotifyGrab) {
            input.kind = InputKind::CaptureLost;
            Dispatch(*child, input);
            child = FindChild(event.xany.window);
            if (!child)
                return;
        }
        input.kind = kFocusOutEvent;
        break;
    case LeaveNotify:
        if (event.xcrossing.mode != NotifyGrab)
            return;
        input.kind = InputKind::CaptureLost;
        break;
    case Expose:
        if (event.xexpose.count != 0)
            return;
        input.kind = kExposeEvent;
        break;
    case ClientMessage:
        if (m_deleteAtom == 0 || static_cast<unsigned long>(event.xclient.data.l[0]) != m_deleteAtom)
            return;
        input.kind = InputKind::CloseRequest;
        break;
    case DestroyNotify: {
        if (event.xdestroywindow.window != child->window)
            return;
        // The host destroyed its window, and ours with it: the editor is told
        // and the window is forgotten here (the last one closes the connection
        // once the pump is done).
        child->gone = true;
        input.kind = InputKind::Destroyed;
        Dispatch(*child, input);
        if (Child* still = FindChild(event.xdestroywindow.window)) {
            XFreeGC(m_display, still->gc);
            m_children.erase(still->window);
            delete still;
        }
        return;
    }
    default: return;
    }
    Dispatch(*child, input);
}

}  // namespace pelm::platform
