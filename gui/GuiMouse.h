#pragma once
// The process-wide mouse object: who holds the mouse capture, the cursor
// table and the last mouse event. Made by the first GuiAcquireMouse (each
// editor's open), deleted by the last GuiReleaseMouse.

#include <cstdint>

#include "gui/GuiGeometry.h"
#include "gui/GuiListeners.h"

class GuiWindow;

class GuiMouse {
public:
    static constexpr int32_t kCursorCount = 18;

    GuiMouse() = default;
    virtual ~GuiMouse() = default;
    GuiMouse(const GuiMouse&) = delete;
    GuiMouse& operator=(const GuiMouse&) = delete;

    // Tells the holder it lost the capture and clears it, without releasing
    // the window system's grab (the window system took it away).
    virtual void DropCapture();

    // The listener becomes the holder (the window takes the pointer grab when
    // it does not have it); a previous holder is then told OnCaptureLost,
    // also when it is the same listener.
    void SetCapture(GuiMouseListener* listener, GuiWindow* window);
    // Releases the grab; the holder (if any) is told and cleared.
    void ReleaseCapture();
    GuiMouseListener* GetCaptureHolder() const { return m_pCaptureHolder; }

    // The last pointer position the window back-end saw, in screen coordinates.
    bool GetCursorPosition(GuiPoint* out) const;
    // Cursor table index 0..17 (0 arrow, 4 text beam, 5 cross, 10 hand, 15..17
    // horizontal size, the rest arrow or wait); others are ignored.
    void SetCursor(int32_t index);

    // The last button or move event (GuiWindow::RecordMouseEvent).
    void RecordEvent(GuiWindow* window, GuiPoint screen, GuiPoint client, GuiModifiers flags);
    GuiWindow* GetLastWindow() const { return m_pLastWindow; }
    GuiPoint GetLastScreenPoint() const { return m_lastScreen; }
    GuiPoint GetLastClientPoint() const { return m_lastClient; }
    GuiModifiers GetLastFlags() const { return m_lastFlags; }
    // A window that goes away is forgotten as the last window.
    void ForgetWindow(const GuiWindow* window);

private:
    GuiMouseListener* m_pCaptureHolder = nullptr;
    GuiWindow* m_pLastWindow = nullptr;
    GuiPoint m_lastScreen;
    GuiPoint m_lastClient;
    GuiModifiers m_lastFlags = 0;
    uint64_t m_grabbedWindow = 0;
};

// Counted: the first acquire makes the object; true when it exists.
bool GuiAcquireMouse();
// The release that brings the count to 0 deletes it.
bool GuiReleaseMouse();
// The object, or null while no editor is open.
GuiMouse* GuiGetMouse();
