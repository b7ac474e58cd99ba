/*
 * Holds the one mouse object behind a use count, and within it the capture holder, the pointer
 * grab and the last recorded event. Every capture change clears or replaces the holder field
 * before it calls OnCaptureLost on the old holder, so a handler that queries or sets the capture
 * sees the new state. The grab is tracked by window handle, so repeated SetCapture calls for one
 * window ask the back-end only once.
 */
#include "gui/QelMouse.h"

#include "gui/QelWindow.h"
#include "platform/WindowBackend.h"

using pelm::platform::CursorShape;

namespace {

CQelMouse* g_mouse = nullptr;
int32_t g_mouseUses = 0;

// The cursor table: index -> shape.
constexpr CursorShape kCursorTable[CQelMouse::kCursorCount] = {
    CursorShape::Arrow, CursorShape::Arrow, CursorShape::Arrow, CursorShape::Arrow, CursorShape::IBeam,
    CursorShape::Cross, CursorShape::Arrow, CursorShape::Wait,  CursorShape::Arrow, CursorShape::Arrow,
    CursorShape::Hand,  CursorShape::Wait,  CursorShape::Wait,  CursorShape::Wait,  CursorShape::Wait,
    CursorShape::SizeWE, CursorShape::SizeWE, CursorShape::SizeWE,
};

}  // namespace

bool QelAcquireMouse()
{
    if (!g_mouse)
        g_mouse = new CQelMouse();
    ++g_mouseUses;
    return g_mouse != nullptr;
}

bool QelReleaseMouse()
{
    // An unmatched release leaves the count at 0 and answers false instead of driving the count
    // negative.
    if (g_mouseUses <= 0)
        return false;
    if (--g_mouseUses == 0) {
        delete g_mouse;
        g_mouse = nullptr;
    }
    return true;
}

CQelMouse* QelGetMouse()
{
    return g_mouse;
}

void CQelMouse::DropCapture()
{
    CQelMouseListener* holder = m_pCaptureHolder;
    m_pCaptureHolder = nullptr;
    m_grabbedWindow = 0;
    if (holder)
        holder->OnCaptureLost(this);
}

void CQelMouse::SetCapture(CQelMouseListener* listener, CQelWindow* window)
{
    // A handle of 0 takes no grab, but the listener still becomes the holder below.
    if (window && window->GetHandle() != 0 && m_grabbedWindow != window->GetHandle()) {
        if (pelm::platform::WindowBackend* backend = pelm::platform::GetWindowBackend())
            backend->GrabPointer(window->GetHandle());
        m_grabbedWindow = window->GetHandle();
    }
    CQelMouseListener* previous = m_pCaptureHolder;
    m_pCaptureHolder = listener;
    if (previous)
        previous->OnCaptureLost(this);
}

void CQelMouse::ReleaseCapture()
{
    // The back-end pointer is released even when no listener holds the capture.
    if (pelm::platform::WindowBackend* backend = pelm::platform::GetWindowBackend())
        backend->ReleasePointer();
    m_grabbedWindow = 0;
    CQelMouseListener* holder = m_pCaptureHolder;
    m_pCaptureHolder = nullptr;
    if (holder)
        holder->OnCaptureLost(this);
}

bool CQelMouse::GetCursorPosition(QelPoint* out) const
{
    if (!out)
        return false;
    // Without a back-end, the last recorded screen point is the answer.
    int32_t x = m_lastScreen.x, y = m_lastScreen.y;
    if (pelm::platform::WindowBackend* backend = pelm::platform::GetWindowBackend())
        backend->GetPointerPosition(&x, &y);
    *out = QelPoint{x, y};
    return true;
}

void CQelMouse::SetCursor(int32_t index)
{
    if (index < 0 || index >= kCursorCount)
        return;
    if (pelm::platform::WindowBackend* backend = pelm::platform::GetWindowBackend())
        backend->SetCursor(m_pLastWindow ? m_pLastWindow->GetHandle() : 0, kCursorTable[index]);
}

void CQelMouse::RecordEvent(CQelWindow* window, QelPoint screen, QelPoint client, QelCtrlFlags flags)
{
    m_pLastWindow = window;
    m_lastScreen = screen;
    m_lastClient = client;
    m_lastFlags = flags;
}

void CQelMouse::ForgetWindow(const CQelWindow* window)
{
    if (m_pLastWindow == window)
        m_pLastWindow = nullptr;
}
