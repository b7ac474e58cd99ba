#pragma once
// The memory back-end: a window is an in-memory 32-bit picture at a fixed
// screen origin. It records cursor, focus and grab changes in order, keeps the
// last pointer position of the events injected into it, and accepts a null
// parent (the offscreen window of tests and the screenshot tool, whose screen
// coordinates equal its client coordinates). Tests inject events through the
// same sink the X11 pump feeds.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/WindowBackend.h"

namespace pelm::platform {

class MemoryWindowBackend : public WindowBackend {
public:
    struct Window {
        uintptr_t parent = 0;
        int32_t originX = 0, originY = 0;  // screen coordinates of the top-left corner
        int32_t width = 0, height = 0;
        std::vector<uint32_t> picture;     // width x height, what Present put there
        int32_t presents = 0;              // Present calls that reached the window
        WindowEventSink* sink = nullptr;
    };

    // What the framework asked of the back-end, in order.
    struct Record {
        enum Kind { Cursor, Focus, Grab, Release, Create, Destroy, Resize, ReturnFocus } kind;
        WindowId window;
        int32_t value;  // cursor shape; width for Resize
    };

    MemoryWindowBackend() = default;

    WindowId CreateChildWindow(uintptr_t parent, int32_t x, int32_t y, int32_t width, int32_t height,
                               WindowEventSink* sink) override;
    // A window without a parent at the screen's origin; its title is kept in dialogTitles.
    WindowId CreateDialogWindow(WindowId owner, int32_t width, int32_t height, const char* title,
                                WindowEventSink* sink) override;
    // Recorded only (modalWindow); injected events still reach every window.
    void SetModalWindow(WindowId window) override { modalWindow = window; }
    void DestroyWindow(WindowId window) override;
    bool ResizeWindow(WindowId window, int32_t width, int32_t height) override;
    bool GetParentSize(WindowId window, int32_t* width, int32_t* height) override;
    bool GetWindowOrigin(WindowId window, int32_t* x, int32_t* y) override;
    void Present(WindowId window, const uint32_t* pixels, int32_t stride, int32_t x, int32_t y, int32_t width,
                 int32_t height) override;
    void SetCursor(WindowId window, CursorShape shape) override;
    void TakeFocus(WindowId window) override;
    // Recorded; the window's keyboard goes back to its parent (focused = 0).
    void ReturnFocus(WindowId window) override;
    void GrabPointer(WindowId window) override;
    void ReleasePointer() override;
    bool GetPointerPosition(int32_t* x, int32_t* y) override;
    float GetDisplayScale() override { return displayScale; }

    // Screen position of a parent's client area; windows made in it are
    // placed relative to it. A null parent sits at (0, 0).
    void SetParentOrigin(uintptr_t parent, int32_t x, int32_t y, int32_t width, int32_t height);
    // The parent's client size changes (a host that honours a size request).
    void SetParentSize(uintptr_t parent, int32_t width, int32_t height);
    // Refuses every window made in this parent from now on (a parent that is no window).
    void RefuseParent(uintptr_t parent) { m_refused[parent] = true; }

    // Sends an event to the window's sink: the client point is worked out
    // from the screen point, and pointer events move the recorded pointer.
    bool Inject(WindowId window, InputEvent event);
    // Short forms: a mouse event at a screen point.
    bool InjectMouse(WindowId window, InputKind kind, int32_t screenX, int32_t screenY, uint32_t flags = 0);

    const Window* Find(WindowId window) const;
    // The live windows, oldest first.
    std::vector<WindowId> Windows() const;

    std::vector<Record> records;
    WindowId focused = 0;
    WindowId modalWindow = 0;
    std::map<WindowId, std::string> dialogTitles;
    WindowId grabbed = 0;
    float displayScale = 1.0f;

private:
    struct ParentArea {
        int32_t x = 0, y = 0, width = 0, height = 0;
    };
    std::map<WindowId, Window> m_windows;
    std::map<uintptr_t, ParentArea> m_parents;
    std::map<uintptr_t, bool> m_refused;
    WindowId m_next = 1;
    // A window system answers the pointer position to any thread: a refresh
    // tick asks while the test thread's events move it.
    std::mutex m_pointerMutex;
    int32_t m_pointerX = 0, m_pointerY = 0;
};

}  // namespace pelm::platform
