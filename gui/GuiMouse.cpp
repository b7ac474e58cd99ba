/*
 * Keeps the one process-wide GuiMouse, counted by acquire and release calls, along with its
 * capture, cursor and last-event state. The capture holder and the platform pointer grab are
 * tracked apart: DropCapture forgets the grab without telling the back-end, while ReleaseCapture
 * tells it. Each path that replaces or clears the holder notifies the old holder through
 * OnCaptureLost only after the field has changed.
 */
#include "gui/GuiMouse.h"

#include "gui/GuiWindow.h"
#include "platform/WindowBackend.h"

using pelm::platform::CursorShape;

namespace {

GuiMouse* g_mouse = nullptr;
// Acquires not yet released; the object lives while this is above 0.
int32_t g_mouseUses = 0;

// The cursor table: index -> shape.
constexpr CursorShape kCursorTable[GuiMouse::kCursorCount] = {
    CursorShape::Arrow, CursorShape::Arrow, CursorShape::Arrow, CursorShape::Arrow, CursorShape::IBeam,
    CursorShape::Cross, CursorShape::Arrow, CursorShape::Wait,  CursorShape::Arrow, CursorShape::Arrow,
    CursorShape::Hand,  CursorShape::Wait,  CursorShape::Wait,  CursorShape::Wait,  CursorShape::Wait,
    CursorShape::SizeWE, CursorShape::SizeWE, CursorShape::SizeWE,
};

}  // namespace

bool GuiAcquireMouse()
{
    if (!g_mouse)
        g_mouse = new GuiMouse();
    ++g_mouseUses;
    return g_mouse != nullptr;
}

bool GuiReleaseMouse()
{
    // A release with no matching acquire changes nothing and reports false.
    if (g_mouseUses <= 0)
        return false;
    if (--g_mouseUses == 0) {
        delete g_mouse;
        g_mouse = nullptr;
    }
    return true;
}

GuiMouse* GuiGetMouse()
{
    return g_mouse;
}

void GuiMouse::DropCapture()
{
    GuiMouseListener* holder = m_pCaptureHolder;
    // The holder is cleared before it is notified, so a handler that reads GetCaptureHolder sees
    // none, and a capture it sets inside the handler is not overwritten afterwards.
    m_pCaptureHolder = nullptr;
    m_grabbedWindow = 0;
    if (holder)
        holder->OnCaptureLost(this);
}

void GuiMouse::SetCapture(GuiMouseListener* listener, GuiWindow* window)
{
    // Comparing handles skips a second grab for the window that already has it; a null window, or
    // one with handle 0, leaves the grab as it is.
    if (window && window->GetHandle() != 0 && m_grabbedWindow != window->GetHandle()) {
        if (pelm::platform::WindowBackend* backend = pelm::platform::GetWindowBackend())
            backend->GrabPointer(window->GetHandle());
        m_grabbedWindow = window->GetHandle();
    }
    GuiMouseListener* previous = m_pCaptureHolder;
    m_pCaptureHolder = listener;
    if (previous)
        previous->OnCaptureLost(this);
}

void GuiMouse::ReleaseCapture()
{
    if (pelm::platform::WindowBackend* backend = pelm::platform::GetWindowBackend())
        backend->ReleasePointer();
    m_grabbedWindow = 0;
    GuiMouseListener* holder = m_pCaptureHolder;
    m_pCaptureHolder = nullptr;
    if (holder)
        holder->OnCaptureLost(this);
}

bool GuiMouse::GetCursorPosition(GuiPoint* out) const
{
    if (!out)
        return false;
    // With no back-end present, the last recorded screen point is the answer.
    int32_t x = m_lastScreen.x, y = m_lastScreen.y;
    if (pelm::platform::WindowBackend* backend = pelm::platform::GetWindowBackend())
        backend->GetPointerPosition(&x, &y);
    *out = GuiPoint{x, y};
    return true;
}

void GuiMouse::SetCursor(int32_t index)
{
    if (index < 0 || index >= kCursorCount)
        return;
    if (pelm::platform::WindowBackend* backend = pelm::platform::GetWindowBackend())
        backend->SetCursor(m_pLastWindow ? m_pLastWindow->GetHandle() : 0, kCursorTable[index]);
}

void GuiMouse::RecordEvent(GuiWindow* window, GuiPoint screen, GuiPoint client, GuiModifiers flags)
{
    m_pLastWindow = window;
    m_lastScreen = screen;
    m_lastClient = client;
    m_lastFlags = flags;
}

void GuiMouse::ForgetWindow(const GuiWindow* window)
{
    // Clearing keeps the last-window pointer from dangling once that window goes away.
    if (m_pLastWindow == window)
        m_pLastWindow = nullptr;
}
