#pragma once
// The one door from the GUI framework to a window system. The framework's
// behaviour (layer stack, dispatch, capture, key routing) lives in gui/ and
// calls only this interface; the memory back-end (tests, screenshots, runs
// without a display) and the X11 back-end implement it.

#include <cstdint>

namespace pelm::platform {

// A window of the back-end; 0 is no window.
using WindowId = uint64_t;

enum class InputKind : int32_t {
    LButtonDown,
    LButtonDblClk,
    LButtonUp,
    RButtonDown,
    RButtonDblClk,
    RButtonUp,
    MButtonDown,
    MButtonDblClk,
    MButtonUp,
    MouseMove,
    MouseWheel,
    KeyDown,     // keyCode: Windows virtual-key code; repeat for auto-repeat
    KeyUp,       // keyCode
    Char,        // character: 32..127 reach listeners
    FocusIn,     // the window got the keyboard
    FocusOut,    // the window lost the keyboard
    CaptureLost, // the window system broke the pointer grab
    Expose,      // part of the window needs repainting
    Destroyed,   // the window system destroyed the window
    CloseRequest, // the user asked to close a top-level window (its title bar's close button)
};

// One input event of a window: the pointer in screen coordinates and in the
// window's own pixels (client), the modifier flags (1 Shift, 2 Ctrl, 4 Alt),
// the wheel (axis 1 vertical, 0 horizontal; 120 per notch), keys.
struct InputEvent {
    InputKind kind = InputKind::MouseMove;
    int32_t screenX = 0, screenY = 0;
    int32_t clientX = 0, clientY = 0;
    uint32_t flags = 0;
    int32_t axis = 1;
    int32_t delta = 0;
    int32_t keyCode = 0;
    int32_t character = 0;
    bool repeat = false;
};

// Receives the events of one window (the framework window that made it).
class WindowEventSink {
public:
    virtual ~WindowEventSink() = default;
    virtual void OnWindowEvent(const InputEvent& event) = 0;
};

// The 18-entry cursor table of the framework reduces to these shapes.
enum class CursorShape : int32_t { Arrow, IBeam, Cross, Wait, Hand, SizeWE };

class WindowBackend {
public:
    virtual ~WindowBackend() = default;

    // A child window of parent (a window-system id; 0 accepted only by
    // back-ends that can make a window without one) at (x, y, width, height)
    // of the parent, shown. 0 when it cannot be made.
    virtual WindowId CreateChildWindow(uintptr_t parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                       WindowEventSink* sink) = 0;
    // A top-level window of a modal dialog, titled, transient for the
    // top-level window that holds owner (a window of this back-end, or 0) and
    // centred over it (else on the screen), shown. 0 when it cannot be made.
    virtual WindowId CreateDialogWindow(WindowId, int32_t, int32_t, const char*, WindowEventSink*) { return 0; }
    // While a window is set, the input of every other window of the back-end
    // is dropped (the owner of a modal dialog waits); 0 ends it.
    virtual void SetModalWindow(WindowId) {}
    virtual void DestroyWindow(WindowId window) = 0;
    virtual bool ResizeWindow(WindowId window, int32_t width, int32_t height) = 0;
    // The size of the parent's client area; false when it cannot be asked.
    virtual bool GetParentSize(WindowId window, int32_t* width, int32_t* height) = 0;
    // The window's top-left corner in screen coordinates.
    virtual bool GetWindowOrigin(WindowId window, int32_t* x, int32_t* y) = 0;
    // Puts width x height pixels (rows stride bytes apart, 32-bit BGRA, alpha
    // ignored) at (x, y) of the window, clipped to it.
    virtual void Present(WindowId window, const uint32_t* pixels, int32_t stride, int32_t x, int32_t y,
                         int32_t width, int32_t height) = 0;
    virtual void SetCursor(WindowId window, CursorShape shape) = 0;
    // Gives the window the keyboard: from now on it takes key events.
    virtual void TakeFocus(WindowId window) = 0;
    // The window stops taking key events: a key pressed over it goes on to
    // its parent (the host's window), as if it were not there. While the
    // window holds the keyboard, the keyboard also goes back (to where it was
    // when the window took it, else to the parent); when the user has clicked
    // elsewhere, it stays where it went.
    virtual void ReturnFocus(WindowId) {}
    // Takes and releases a pointer grab for the window.
    virtual void GrabPointer(WindowId window) = 0;
    virtual void ReleasePointer() = 0;
    // Before a popup of another connection opens: gives up every pointer and
    // keyboard grab of the back-end's windows, the one a held button makes
    // included, so the popup can take its own.
    virtual void ReleaseInputGrabs() {}
    // The last pointer position the back-end saw, in screen coordinates.
    virtual bool GetPointerPosition(int32_t* x, int32_t* y) = 0;
    // Dots per inch of the display / 96; 0 when unknown.
    virtual float GetDisplayScale() { return 0.0f; }
    // The class name windows made from now on carry (the editors' per-process name).
    virtual void SetWindowClass(const char*) {}
    // Hands every pending event of the back-end's windows to their sinks
    // without blocking.
    virtual void Pump() {}
};

// The back-end in use, null until one is installed (tests and tools install
// the memory back-end; the plug-in installs the X11 one).
WindowBackend* GetWindowBackend();
// Installs a back-end (null removes it); answers the previous one.
WindowBackend* SetWindowBackend(WindowBackend* backend);

}  // namespace pelm::platform
