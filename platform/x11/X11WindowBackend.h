#pragma once
// The X11 window back-end: the editor as an InputOutput child of the host's
// window, events pumped without blocking (effEditIdle and modal loops), the
// presenter (XPutImage of the scaled picture), cursors, focus and grabs.
//
// Threads: every call into this back-end happens under the framework's UI
// lock (host entries, dispatched events and refresh ticks all hold it), so
// its one Display connection is never used by two threads at once. It never
// touches the host's Display and never calls XInitThreads.
//
// Connection: opened by the first window, closed with the last. X errors of
// this connection are recorded (not fatal); errors of other connections go to
// the handler installed before ours (handlers are process-wide; ours is
// removed with the last connection, and only while it is still installed).
// A server that goes away marks the connection dead (our I/O error handler
// returns for our connection and the per-display exit handler takes over,
// libX11 1.7 and later): from then on nothing draws and every call returns.

#include <cstdint>
#include <map>

#include "platform/WindowBackend.h"

typedef struct _XDisplay Display;

namespace pelm::platform {

class X11WindowBackend : public WindowBackend {
public:
    X11WindowBackend();
    ~X11WindowBackend() override;
    X11WindowBackend(const X11WindowBackend&) = delete;
    X11WindowBackend& operator=(const X11WindowBackend&) = delete;

    // The parent is an X11 Window id; 0, an id that is no window, no display
    // or a visual other than TrueColor of depth 24 or 32 answer 0.
    WindowId CreateChildWindow(uintptr_t parent, int32_t x, int32_t y, int32_t width, int32_t height,
                               WindowEventSink* sink) override;
    // A top-level window on the root, transient for the owner's top-level
    // window, with the dialog window type, a fixed size and the close button
    // reported as CloseRequest.
    WindowId CreateDialogWindow(WindowId owner, int32_t width, int32_t height, const char* title,
                                WindowEventSink* sink) override;
    void SetModalWindow(WindowId window) override;
    void DestroyWindow(WindowId window) override;
    bool ResizeWindow(WindowId window, int32_t width, int32_t height) override;
    bool GetParentSize(WindowId window, int32_t* width, int32_t* height) override;
    bool GetWindowOrigin(WindowId window, int32_t* x, int32_t* y) override;
    void Present(WindowId window, const uint32_t* pixels, int32_t stride, int32_t x, int32_t y, int32_t width,
                 int32_t height) override;
    void SetCursor(WindowId window, CursorShape shape) override;
    void TakeFocus(WindowId window) override;
    void ReturnFocus(WindowId window) override;
    void GrabPointer(WindowId window) override;
    void ReleasePointer() override;
    void ReleaseInputGrabs() override;
    bool GetPointerPosition(int32_t* x, int32_t* y) override;
    // "Xft.dpi" / 96 of the display (a short connection when none is open); 0 without.
    float GetDisplayScale() override;
    void Pump() override;
    void SetWindowClass(const char* name) override;

    bool IsConnected() const { return m_display != nullptr; }
    bool IsDisplayDead() const { return m_dead; }
    // Errors of this connection seen so far (for tests).
    int32_t GetErrorCount() const;

private:
    struct Child;
    bool Connect();
    void Disconnect();
    void Dispatch(Child& child, const InputEvent& event);
    void HandleEvent(void* event);
    Child* FindChild(unsigned long window);
    void SyncAndCheck();

    Display* m_display = nullptr;
    bool m_dead = false;
    unsigned long m_modal = 0;       // the open modal dialog's window
    unsigned long m_deleteAtom = 0;  // WM_DELETE_WINDOW, once a dialog asked for it
    std::map<unsigned long, Child*> m_children;
    unsigned long m_cursors[6] = {};
    unsigned long m_grabbed = 0;
    uint32_t m_buttonsDown = 0;
    int32_t m_pointerX = 0, m_pointerY = 0;
    // Double-click synthesis: the last press.
    uint32_t m_lastButton = 0;
    unsigned long m_lastPressTime = 0;
    int32_t m_lastPressX = 0, m_lastPressY = 0;
    char m_className[80] = "QelVstEditorClass";
};

}  // namespace pelm::platform
