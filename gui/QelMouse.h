#pragma once
// The process-wide mouse object: who holds the mouse capture, the cursor
// table and the last mouse event. Made by the first QelAcquireMouse (each
// editor's open), deleted by the last QelReleaseMouse.

#include <cstdint>

#include "gui/QelGeometry.h"
#include "gui/QelListeners.h"

class CQelWindow;

class CQelMouse {
public:
    static constexpr int32_t kCursorCount = 18;

    CQelMouse() = default;
    virtual ~CQelMouse() = default;
    CQelMouse(const CQelMouse&) = delete;
    CQelMouse& operator=(const CQelMouse&) = delete;

    // Tells the holder it lost the capture and clears it, without releasing
    // the window system's grab (the window system took it away).
    virtual void DropCapture();

    // The listener becomes the holder (the window takes the pointer grab when
    // it does not have it); a previous holder is then told OnCaptureLost,
    // also when it is the same listener.
    void SetCapture(CQelMouseListener* listener, CQelWindow* window);
    // Releases the grab; the holder (if any) is told and cleared.
    void ReleaseCapture();
    CQelMouseListener* GetCaptureHolder() const { return m_pCaptureHolder; }

    // The last pointer position the window back-end saw, in screen coordinates.
    bool GetCursorPosition(QelPoint* out) const;
    // Cursor table index 0..17 (0 arrow, 4 text beam, 5 cross, 10 hand, 15..17
    // horizontal size, the rest arrow or wait); others are ignored.
    void SetCursor(int32_t index);

    // The last button or move event (CQelWindow::RecordMouseEvent).
    void RecordEvent(CQelWindow* window, QelPoint screen, QelPoint client, QelCtrlFlags flags);
    CQelWindow* GetLastWindow() const { return m_pLastWindow; }
    QelPoint GetLastScreenPoint() const { return m_lastScreen; }
    QelPoint GetLastClientPoint() const { return m_lastClient; }
    QelCtrlFlags GetLastFlags() const { return m_lastFlags; }
    // A window that goes away is forgotten as the last window.
    void ForgetWindow(const CQelWindow* window);

private:
    CQelMouseListener* m_pCaptureHolder = nullptr;
    CQelWindow* m_pLastWindow = nullptr;
    QelPoint m_lastScreen;
    QelPoint m_lastClient;
    QelCtrlFlags m_lastFlags = 0;
    uint64_t m_grabbedWindow = 0;
};

// Counted: the first acquire makes the object; true when it exists.
bool QelAcquireMouse();
// The release that brings the count to 0 deletes it.
bool QelReleaseMouse();
// The object, or null while no editor is open.
CQelMouse* QelGetMouse();
