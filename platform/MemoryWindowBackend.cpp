/*
 * Keeps each window by id in an ordered map with its picture, screen origin and sink; ids start at
 * 1, so 0 means failure. A window's origin is its parent's recorded area plus the given offset.
 * Present copies pixels into the picture clipped to its size, and Inject turns a screen point into
 * a client point before calling the sink. Requests are appended to records in call order.
 */
#include "platform/MemoryWindowBackend.h"

#include <algorithm>
#include <cstring>

namespace pelm::platform {

WindowId MemoryWindowBackend::CreateChildWindow(uintptr_t parent, int32_t x, int32_t y, int32_t width,
                                                int32_t height, WindowEventSink* sink)
{
    // A refused parent or a size outside 0..16384 answers 0; a zero width or height is accepted
    // and gets an empty picture.
    if (m_refused.count(parent) || width < 0 || height < 0 || width > 16384 || height > 16384)
        return 0;
    // An unknown parent sits at (0, 0), and count is checked first so operator[] adds no entry.
    // After SetParentOrigin(p, 100, 50, ...), a window made at (10, 20) in p gets origin (110,
    // 70).
    const ParentArea area = m_parents.count(parent) ? m_parents[parent] : ParentArea{};
    Window window;
    window.parent = parent;
    window.originX = area.x + x;
    window.originY = area.y + y;
    window.width = width;
    window.height = height;
    window.picture.assign(static_cast<size_t>(width) * height, 0u);
    window.sink = sink;
    const WindowId id = m_next++;
    m_windows.emplace(id, std::move(window));
    records.push_back(Record{Record::Create, id, width});
    return id;
}

void MemoryWindowBackend::DestroyWindow(WindowId window)
{
    if (!m_windows.erase(window))
        return;
    records.push_back(Record{Record::Destroy, window, 0});
    // Focus and grab are cleared so they do not name a window that is gone.
    if (focused == window)
        focused = 0;
    if (grabbed == window)
        grabbed = 0;
}

bool MemoryWindowBackend::ResizeWindow(WindowId window, int32_t width, int32_t height)
{
    auto found = m_windows.find(window);
    if (found == m_windows.end() || width < 0 || height < 0 || width > 16384 || height > 16384)
        return false;
    Window& w = found->second;
    // The top-left overlap of the old picture is kept row by row and the rest is 0. For example,
    // going from 4x3 to 2x5 copies 2 pixels from each of the 3 old rows.
    std::vector<uint32_t> picture(static_cast<size_t>(width) * height, 0u);
    for (int32_t y = 0; y < std::min(height, w.height); ++y)
        std::memcpy(&picture[static_cast<size_t>(y) * width], &w.picture[static_cast<size_t>(y) * w.width],
                    static_cast<size_t>(std::min(width, w.width)) * 4);
    w.picture = std::move(picture);
    w.width = width;
    w.height = height;
    records.push_back(Record{Record::Resize, window, width});
    return true;
}

bool MemoryWindowBackend::GetParentSize(WindowId window, int32_t* width, int32_t* height)
{
    auto found = m_windows.find(window);
    if (found == m_windows.end())
        return false;
    // Without a recorded area for the parent, the window's own size is answered.
    auto parent = m_parents.find(found->second.parent);
    *width = parent != m_parents.end() ? parent->second.width : found->second.width;
    *height = parent != m_parents.end() ? parent->second.height : found->second.height;
    return true;
}

bool MemoryWindowBackend::GetWindowOrigin(WindowId window, int32_t* x, int32_t* y)
{
    auto found = m_windows.find(window);
    if (found == m_windows.end())
        return false;
    *x = found->second.originX;
    *y = found->second.originY;
    return true;
}

void MemoryWindowBackend::Present(WindowId window, const uint32_t* pixels, int32_t stride, int32_t x, int32_t y,
                                  int32_t width, int32_t height)
{
    auto found = m_windows.find(window);
    if (found == m_windows.end() || !pixels)
        return;
    Window& w = found->second;
    // Counted before clipping, so a Present that lands wholly outside the picture still counts.
    ++w.presents;
    // Columns are clipped to the picture. For example, x = -3 and width 10 on a 5-wide window give
    // firstCol 3 and lastCol min(10, 8) = 8, so source columns 3..7 go to picture columns 0..4.
    const int32_t firstCol = std::max(0, -x), lastCol = std::min(width, w.width - x);
    if (lastCol <= firstCol)
        return;
    // Rows are clipped the same way; stride counts bytes, so each source row is found by byte
    // offset.
    for (int32_t row = std::max(0, -y); row < height && y + row < w.height; ++row) {
        const auto* src = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                            static_cast<size_t>(row) * stride);
        std::memcpy(&w.picture[static_cast<size_t>(y + row) * w.width + x + firstCol], src + firstCol,
                    static_cast<size_t>(lastCol - firstCol) * 4);
    }
}

void MemoryWindowBackend::SetCursor(WindowId window, CursorShape shape)
{
    records.push_back(Record{Record::Cursor, window, static_cast<int32_t>(shape)});
}

void MemoryWindowBackend::TakeFocus(WindowId window)
{
    focused = window;
    records.push_back(Record{Record::Focus, window, 0});
}

void MemoryWindowBackend::ReturnFocus(WindowId window)
{
    // Only the focused window can give focus back; otherwise nothing is recorded.
    if (focused != window)
        return;
    focused = 0;
    records.push_back(Record{Record::ReturnFocus, window, 0});
}

void MemoryWindowBackend::GrabPointer(WindowId window)
{
    grabbed = window;
    records.push_back(Record{Record::Grab, window, 0});
}

void MemoryWindowBackend::ReleasePointer()
{
    records.push_back(Record{Record::Release, grabbed, 0});
    grabbed = 0;
}

bool MemoryWindowBackend::GetPointerPosition(int32_t* x, int32_t* y)
{
    // Answers the last injected pointer position, (0, 0) before any, and is always true.
    std::lock_guard lock(m_pointerMutex);
    *x = m_pointerX;
    *y = m_pointerY;
    return true;
}

void MemoryWindowBackend::SetParentSize(uintptr_t parent, int32_t width, int32_t height)
{
    m_parents[parent].width = width;
    m_parents[parent].height = height;
}

void MemoryWindowBackend::SetParentOrigin(uintptr_t parent, int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_parents[parent] = ParentArea{x, y, width, height};
}

bool MemoryWindowBackend::Inject(WindowId window, InputEvent event)
{
    auto found = m_windows.find(window);
    if (found == m_windows.end() || !found->second.sink)
        return false;
    // Any client point the caller set is overwritten. Screen (150, 90) in a window at (110, 70)
    // becomes client (40, 20).
    event.clientX = event.screenX - found->second.originX;
    event.clientY = event.screenY - found->second.originY;
    // InputKind values up to MouseWheel are taken as pointer events, and only they move the
    // recorded pointer.
    if (event.kind <= InputKind::MouseWheel) {
        std::lock_guard lock(m_pointerMutex);
        m_pointerX = event.screenX;
        m_pointerY = event.screenY;
    }
    // The sink runs without the pointer mutex held and sees the event before a Destroyed window is
    // erased. That erase clears neither focus nor grab and records nothing, unlike DestroyWindow.
    found->second.sink->OnWindowEvent(event);
    // A window the window system destroyed is gone, as on a real server.
    if (event.kind == InputKind::Destroyed)
        m_windows.erase(window);
    return true;
}

bool MemoryWindowBackend::InjectMouse(WindowId window, InputKind kind, int32_t screenX, int32_t screenY,
                                      uint32_t flags)
{
    InputEvent event;
    event.kind = kind;
    event.screenX = screenX;
    event.screenY = screenY;
    event.flags = flags;
    return Inject(window, event);
}

const MemoryWindowBackend::Window* MemoryWindowBackend::Find(WindowId window) const
{
    auto found = m_windows.find(window);
    return found == m_windows.end() ? nullptr : &found->second;
}

std::vector<WindowId> MemoryWindowBackend::Windows() const
{
    // The map orders by id and ids only grow, so this is creation order.
    std::vector<WindowId> ids;
    for (const auto& [id, window] : m_windows)
        ids.push_back(id);
    return ids;
}

WindowId MemoryWindowBackend::CreateDialogWindow(WindowId, int32_t width, int32_t height, const char* title,
                                                WindowEventSink* sink)
{
    // A dialog is a child of parent 0, placed at that parent's area, which is (0, 0) unless set;
    // the owner is unused. A null title is kept as an empty string.
    const WindowId window = CreateChildWindow(0, 0, 0, width, height, sink);
    if (window != 0)
        dialogTitles[window] = title ? title : "";
    return window;
}

}  // namespace pelm::platform
