/*
 * The editor window a VST host opens for the effect. open acquires the shared mouse and key, names
 * the window class and creates the window in the host's parent; close clears the open flag, stops
 * the refresh thread, then under the UI lock drops focus and capture, destroys the window and
 * releases what open acquired. The host's idle pumps the window backend and then either updates in
 * place or starts a low-priority thread that calls OnTimer under the UI lock. The base layer draws
 * into an unscaled bitmap, which CopyScaled widens to whole d x d blocks, scales to n x n and
 * presents, joining consecutive scaled bands before they are shown. Mouse input arrives in client
 * pixels and is divided by the scale before it reaches the capture holder or the window; keys pass
 * only to a focused field or a key sink.
 */
#include "gui/GuiVstEditor.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "gui/EditorScaleTable.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiKey.h"
#include "platform/Locks.h"
#include "gui/GuiMouse.h"
#include "gui/GuiScaler.h"
#include "gui/GuiSystem.h"
#include "gui/GuiWindowLayer.h"
#include "platform/vst2/AudioEffectX.h"

using pelm::platform::InputEvent;
using pelm::platform::InputKind;

namespace {

// Counts the live editors; the class name is written only when the count is zero, so every editor
// made while another lives shares the first one's name.
std::atomic<int32_t> g_editorCount{0};
// A fixed prefix and the low 32 bits of the first editor's address in eight hex digits; empty
// until an editor is constructed.
char g_className[64] = {};

pelm::platform::WindowBackend* Backend()
{
    return pelm::platform::GetWindowBackend();
}

void ErrorBox(const char* text)
{
    GuiMessageBox(text, "Error", 0, 0);
}

}  // namespace

int32_t GuiGetEditorCount()
{
    return g_editorCount.load();
}

const char* GuiGetEditorClassName()
{
    return g_className;
}

GuiVstEditor::GuiVstEditor(AudioEffect* effect)
    : AEffEditor(effect)
{
    // The zero check and the naming run under the UI lock so two editors constructed at once do
    // not both write the name.
    UiLock lock;
    if (g_editorCount.load() == 0)
        std::snprintf(g_className, sizeof g_className, "%s_%08x", "QelVstEditorClass",
                      static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)));
    ++g_editorCount;
}

GuiVstEditor::~GuiVstEditor()
{
    // An editor destroyed while any part of an open state remains (flag, window, thread or
    // acquired devices) is closed first.
    if (m_bOpen || m_hWindow != 0 || m_refreshThread.joinable() || m_bAcquired)
        close();
    --g_editorCount;
}

bool GuiVstEditor::getRect(ERect** rect)
{
    UiLock lock;
    if (!rect)
        return false;
    // The host gets the size in scaled pixels, truncated: 400 x 300 at scale 1.5 gives 600 x 450.
    // The pointer handed out refers to a member and stays valid while the editor lives.
    m_hostRect.top = 0;
    m_hostRect.left = 0;
    m_hostRect.bottom = static_cast<int16_t>(static_cast<float>(m_size.Height()) * m_fScale);
    m_hostRect.right = static_cast<int16_t>(static_cast<float>(m_size.Width()) * m_fScale);
    *rect = &m_hostRect;
    return true;
}

bool GuiVstEditor::open(void* parent)
{
    // Reopening closes the old window first; close is called outside the lock because it stops the
    // refresh thread before it locks.
    if (m_bOpen || m_hWindow != 0)
        close();
    UiLock lock;
    AEffEditor::open(parent);
    GuiAcquireMouse();
    GuiAcquireKey();
    // Tells close and the destructor that the mouse and key must be released.
    m_bAcquired = true;
    // Set before CreateIn so the new window is made with the shared class name.
    if (Backend())
        Backend()->SetWindowClass(g_className);
    if (!CreateIn(reinterpret_cast<uintptr_t>(parent), m_placement)) {
        // No window: nothing stays behind, and a later open can try again.
        GuiReleaseKey();
        GuiReleaseMouse();
        m_bAcquired = false;
        AEffEditor::close();
        return false;
    }
    // The window accepts drops only after it was created; close disables them first.
    EnableDrop();
    m_bCreated = true;
    m_bOpen = true;
    return true;
}

void GuiVstEditor::close()
{
    // Cleared first, so an idle call running at the same time stops at its next check.
    m_bOpen = false;
    DisableDrop();
    // Joins the thread before this function takes the UI lock; StopRefreshThread also gives up any
    // lock levels the caller holds while it waits.
    StopRefreshThread();
    UiLock lock;
    m_bCreated = false;
    // Both the window's own key focus and the shared key (when this editor is its listener) are
    // released, so no key reaches a destroyed window.
    ReleaseKeyFocus(nullptr);
    if (GuiKey* key = GuiGetKey(); key && key->GetListener() == static_cast<GuiKeyListener*>(this))
        key->ReleaseFocus();
    if (GuiMouse* mouse = GuiGetMouse()) {
        // A gesture still running in this window ends with it.
        if (mouse->GetCaptureHolder() && mouse->GetLastWindow() == this)
            mouse->DropCapture();
        // The mouse keeps no reference to this window once it is gone.
        mouse->ForgetWindow(this);
    }
    // The window goes before the mouse and key are released, so none of its events arrive after
    // they are given back.
    DestroyHandle();
    if (m_bAcquired) {
        GuiReleaseMouse();
        GuiReleaseKey();
        m_bAcquired = false;
    }
    AEffEditor::close();
}

void GuiVstEditor::idle()
{
    if (!m_bOpen)
        return;
    {
        UiLock lock;
        if (Backend())
            Backend()->Pump();
    }
    // Pumping can dispatch events that close the editor, hence the second check.
    if (!m_bOpen)
        return;
    if (m_bThreaded) {
        // Started lazily on the first idle after open, and again after close joined it; the stop
        // flag is reset under the mutex before the start so the new thread does not exit at once.
        if (!m_refreshThread.joinable()) {
            std::lock_guard guard(m_refreshMutex);
            m_bStopRefresh = false;
            m_refreshThread = std::thread(&GuiVstEditor::RefreshThreadProc, this);
        }
    } else {
        // Unthreaded, each host idle is one update on the host's thread.
        UiLock lock;
        Update();
    }
}

bool GuiVstEditor::setKnobMode(VstInt32 mode)
{
    // The mode goes to the shared knob setting; the host is always told false.
    GuiSetKnobMode(mode);
    return false;
}

void GuiVstEditor::SetSize(int32_t width, int32_t height, int32_t, float scale)
{
    // The unscaled size; the placement is reset to it too, and Resize later compares against the
    // placement.
    m_size = m_placement = GuiRect{0, 0, width, height};
    m_fScale = scale;
}

void GuiVstEditor::SetScale(float scale)
{
    // The requested scale snaps to the nearest table row, which gives the factor and the block
    // denominator d. For a row of 1.5 with d 2, n is 3, so each 2 x 2 block becomes 3 x 3.
    const GuiScaleRow row = GuiFindNearestScale(scale);
    m_fScale = row.scale;
    m_iScaleDenominator = row.denominator;
    Resize(static_cast<int32_t>(static_cast<float>(m_size.Width()) * m_fScale),
           static_cast<int32_t>(static_cast<float>(m_size.Height()) * m_fScale), true);
    // The next OnTimer redraws the whole bitmap at the new scale.
    m_bReblitPending = true;
}

int32_t GuiVstEditor::RequestBlit()
{
    // Only sets the flag; the copy waits for OnTimer, so several exposes in a row give one blit.
    m_bReblitPending = true;
    return 1;
}

void GuiVstEditor::OnTimer()
{
    UiLock lock;
    if (m_bReblitPending && m_pBaseLayer) {
        m_bReblitPending = false;
        // A null rectangle means the whole bitmap.
        BlitScaled(nullptr);
    }
    Update();
}

// ---- refresh thread ----

void GuiVstEditor::RefreshThreadProc()
{
    // Lowest priority: a higher nice value for this thread alone.
    const pid_t thread = static_cast<pid_t>(syscall(SYS_gettid));
    // getpriority can return -1 as a real value, so only errno tells a failure. The nice value
    // rises by 5 and stops at 19: 0 becomes 5, 17 becomes 19.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    if (errno == 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(thread), std::min(nice + 5, 19));

    // The mutex is held only while waiting; the wait returns true when stop was requested, false
    // when the interval passed.
    std::unique_lock guard(m_refreshMutex);
    for (;;) {
        if (m_refreshWake.wait_for(guard, std::chrono::milliseconds(m_iRefreshInterval),
                                   [this] { return m_bStopRefresh; }))
            return;
        // Unlocked during the tick so StopRefreshThread can set the flag meanwhile.
        guard.unlock();
        bool ticked = false;
        while (!ticked) {
            {
                // Stop is checked on each retry, also while waiting for the audio block or the
                // lock.
                std::lock_guard check(m_refreshMutex);
                if (m_bStopRefresh)
                    return;
            }
            // No tick while an audio block is in progress: look again shortly.
            if (!MayTickNow()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            // The UI lock, given up when close asks the thread to stop.
            if (!UiLock::TryAcquire(5))
                continue;
            // Runs with the lock level taken here, and Release gives back exactly that level.
            OnTimer();
            UiLock::Release();
            ticked = true;
        }
        // Locked again before the next timed wait.
        guard.lock();
    }
}

void GuiVstEditor::StopRefreshThread()
{
    if (!m_refreshThread.joinable())
        return;
    {
        std::lock_guard guard(m_refreshMutex);
        // Set under the mutex so the waiting thread's predicate sees it.
        m_bStopRefresh = true;
    }
    m_refreshWake.notify_all();
    // The thread gives up waiting for the UI lock, so this cannot deadlock
    // even when the caller holds it.
    const int32_t levels = UiLock::ReleaseAll();
    m_refreshThread.join();
    UiLock::Restore(levels);
}

// ---- window ----

bool GuiVstEditor::OnCreate()
{
    // On a failed create the layer is detached, freed and the pointer cleared, so CopyScaled skips
    // drawing.
    auto* base = new GuiWindowLayer();
    m_pBaseLayer = base;
    if (!base->Create(0, 0, m_size.Width(), m_size.Height(), this)) {
        RemoveLayer(base, false);
        delete base;
        m_pBaseLayer = nullptr;
        return false;
    }
    return true;
}

void GuiVstEditor::Invalidate(const GuiRect* r)
{
    // Unlike RequestBlit, the area is scaled and shown at once.
    BlitScaled(r);
}

int32_t GuiVstEditor::GetRedrawBandAlignment() const
{
    const int32_t d = std::max(m_iScaleDenominator, 1);
    // Zero when n equals d (scale 1); otherwise d, so redraw bands begin on block rows. Scale 1.5,
    // d 2: lround(3.0) is 3, not 2, so 2.
    return std::lround(m_fScale * static_cast<float>(d)) == d ? 0 : d;
}

void GuiVstEditor::BlitScaled(const GuiRect* r)
{
    CopyScaled(r);
    // The bands of one redraw are shown together, once the last has come.
    if (!IsRedrawContinuing())
        PresentScaledRows();
}

void GuiVstEditor::PresentScaledRows()
{
    pelm::platform::WindowBackend* backend = Backend();
    // Shows the rows gathered in the buffer (32-bit pixels, so width x 4 bytes a row). The count
    // is reset even when nothing could be shown, so stale rows never appear later.
    if (m_pending.rows > 0 && backend && m_hWindow != 0)
        backend->Present(m_hWindow, m_scaled.data(), m_pending.width * 4, m_pending.x, m_pending.y, m_pending.width,
                         m_pending.rows);
    m_pending.rows = 0;
}

void GuiVstEditor::CopyScaled(const GuiRect* r)
{
    pelm::platform::WindowBackend* backend = Backend();
    if (!backend || m_hWindow == 0 || !m_pBaseLayer || !m_pBaseLayer->GetContext())
        return;
    GuiBitmap* bitmap = m_pBaseLayer->GetContext()->GetBitmap();
    // A null rectangle means the whole bitmap; only left and top are clamped here, right and
    // bottom may pass the edge.
    GuiRect area = r ? *r : GuiRect{0, 0, bitmap->m_iWidth, bitmap->m_iHeight};
    area.left = std::max(area.left, 0);
    area.top = std::max(area.top, 0);
    if (GuiIsRectEmpty(area))
        return;
    const int32_t d = std::max(m_iScaleDenominator, 1);
    // n output pixels per d source pixels: scale 1.5 with d 2 gives n 3.
    const auto n = static_cast<int32_t>(std::lround(m_fScale * static_cast<float>(d)));
    if (n <= 0)
        return;
    // Widened to whole d x d blocks (a margin past the bitmap reads as 0).
    const int32_t x0 = area.left - area.left % d, y0 = area.top - area.top % d;
    // Left 5 and right 10 with d 2 widen to x0 4 and x1 10, so sw is 6 and dw is 6 / 2 x 3 = 9.
    const int32_t x1 = (area.right + d - 1) / d * d, y1 = (area.bottom + d - 1) / d * d;
    const int32_t sw = x1 - x0;
    const int32_t dw = sw / d * n;
    // Widened blocks inside the bitmap are scaled straight from its pixels;
    // only a margin past its edge needs a zero-padded copy first.
    if (x1 <= bitmap->m_iWidth && y1 <= bitmap->m_iHeight) {
        const uint8_t* bits = bitmap->Lock();
        if (!bits)
            return;
        const int32_t stride = bitmap->GetStride();
        const auto* origin = reinterpret_cast<const uint32_t*>(bits + static_cast<size_t>(y0) * stride) + x0;
        // Scale 1: rows still waiting are shown first so the order on screen holds, then the area
        // is presented straight from the locked bitmap.
        if (n == d) {
            PresentScaledRows();
            backend->Present(m_hWindow, origin, stride, x0, y0, sw, y1 - y0);
        } else {
            // Scaled rows are gathered in a buffer small enough to stay in the
            // cache until they are shown: the rows of this area join those
            // still waiting when they continue them.
            constexpr int32_t kBandBytes = 256 * 1024;
            // With dw 900 and n 3, a block row scales to 900 x 3 x 4 = 10800 bytes; 262144 / 10800
            // is 24 block rows, 48 source rows at d 2, and the capacity is 72 output rows.
            const int32_t bandRows = std::max(1, kBandBytes / std::max(dw * n * 4, 1)) * d;
            const int32_t capacity = bandRows / d * n;
            const int32_t outX = x0 / d * n;
            // Rows of another column span cannot be joined, so they are shown first.
            if (m_pending.rows > 0 && (m_pending.x != outX || m_pending.width != dw))
                PresentScaledRows();
            // Grows only after the waiting rows are shown; the buffer then holds capacity rows of
            // dw pixels.
            if (m_scaled.size() < static_cast<size_t>(dw) * capacity) {
                PresentScaledRows();
                m_scaled.resize(static_cast<size_t>(dw) * capacity);
            }
            for (int32_t top = y0; top < y1; top += bandRows) {
                const int32_t rows = std::min(bandRows, y1 - top);
                const int32_t dh = rows / d * n, outY = top / d * n;
                // A band joins only when it starts right below the waiting rows and fits: pending
                // y 0 with 72 rows joins a band at outY 72 only if the capacity allows.
                if (m_pending.rows > 0 && (m_pending.y + m_pending.rows != outY || m_pending.rows + dh > capacity))
                    PresentScaledRows();
                if (m_pending.rows == 0)
                    m_pending = ScaledRows{outX, outY, dw, 0};
                // The band is scaled into the buffer after the rows already waiting, with a
                // destination stride of dw x 4 bytes.
                GuiScaleBlocks(reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(origin) +
                                                                 static_cast<size_t>(top - y0) * stride),
                               stride, sw, rows, n, d, m_scaled.data() + static_cast<size_t>(m_pending.rows) * dw,
                               dw * 4);
                m_pending.rows += dh;
            }
        }
        // Waiting rows live in the buffer, not the bitmap, so unlocking before they are shown is
        // fine.
        bitmap->Unlock();
        return;
    }
    // This path presents each band at once, so rows waiting from earlier must be shown first.
    PresentScaledRows();
    // Copied, scaled and shown in bands of whole block rows small enough to
    // stay in the cache between the three steps: each block depends on itself
    // alone, so the bands give exactly the pixels of one big copy.
    constexpr int32_t kBandBytes = 256 * 1024;
    // Bytes of one source block row copied plus, when scaling, its scaled rows: sw 6, d 2, dw 9, n
    // 3 gives (12 + 27) x 4 = 156.
    const int32_t bytesPerBlockRow = (sw * d + (n == d ? 0 : dw * n)) * 4;
    const int32_t bandRows = std::max(1, kBandBytes / std::max(bytesPerBlockRow, 1)) * d;
    for (int32_t top = y0; top < y1; top += bandRows) {
        const int32_t rows = std::min(bandRows, y1 - top);
        // A copy of the band, which reads past the bitmap as 0; a failed copy ends the blit with
        // the remaining bands unshown.
        const GuiPixelBuffer* dib = bitmap->CreateDibSection(x0, top, sw, rows);
        if (!dib)
            return;
        if (n == d) {
            // Scale 1: the copy itself is the picture.
            backend->Present(m_hWindow, dib->pixels.data(), sw * 4, x0, top, sw, rows);
        } else {
            const int32_t dh = rows / d * n;
            if (m_scaled.size() < static_cast<size_t>(dw) * dh)
                m_scaled.resize(static_cast<size_t>(dw) * dh);
            GuiScaleBlocks(dib->pixels.data(), sw * 4, sw, rows, n, d, m_scaled.data(), dw * 4);
            backend->Present(m_hWindow, m_scaled.data(), dw * 4, x0 / d * n, top / d * n, dw, dh);
        }
        // Each band's copy is freed before the next is made.
        bitmap->DeleteDibSection();
    }
}

bool GuiVstEditor::Resize(int32_t width, int32_t height, bool)
{
    pelm::platform::WindowBackend* backend = Backend();
    if (m_hWindow == 0 || !backend)
        return false;
    int32_t parentWidth = 0, parentHeight = 0;
    if (!backend->GetParentSize(m_hWindow, &parentWidth, &parentHeight)) {
        ErrorBox("Failed to get parent window.");
        return false;
    }
    // The parent grows by the change of this window: parent 420 x 320, placement 400 x 300 and a
    // new 600 x 450 want 620 x 470.
    const int32_t wantedWidth = parentWidth + (width - m_placement.Width());
    const int32_t wantedHeight = parentHeight + (height - m_placement.Height());
    if (!effect) {
        ErrorBox("Failed to resize parent window.");
        return false;
    }
    // The window is first sized to the wanted parent size and the parent read again; only when the
    // parent did not follow is the host asked through sizeWindow.
    backend->ResizeWindow(m_hWindow, wantedWidth, wantedHeight);
    backend->GetParentSize(m_hWindow, &parentWidth, &parentHeight);
    if (parentWidth != wantedWidth || parentHeight != wantedHeight)
        if (auto* host = dynamic_cast<AudioEffectX*>(effect)) {
            char canDo[] = "sizeWindow";
            // canHostDo takes a non-const char pointer, hence the local array.
            if (host->canHostDo(canDo) != 0)
                host->sizeWindow(width, height);
        }
    // Finally the window itself takes the new size; a failure leaves the placement unchanged.
    if (!backend->ResizeWindow(m_hWindow, width, height)) {
        ErrorBox("Failed to resize own window.");
        return false;
    }
    m_placement.right = m_placement.left + width;
    m_placement.bottom = m_placement.top + height;
    m_iClientWidth = width;
    m_iClientHeight = height;
    // Layers hear of the size after the placement and client size are updated.
    OnSized(width, height);
    return true;
}

// ---- input ----

void GuiVstEditor::OnInputEvent(const InputEvent& event)
{
    const int32_t x = event.clientX, y = event.clientY;
    switch (event.kind) {
    case InputKind::LButtonDown: OnLButtonDownMessage(x, y, event.flags); break;
    case InputKind::LButtonDblClk: OnLButtonDblClkMessage(x, y, event.flags); break;
    case InputKind::LButtonUp: OnLButtonUpMessage(x, y, event.flags); break;
    case InputKind::RButtonDown: OnRButtonDownMessage(x, y, event.flags); break;
    case InputKind::RButtonDblClk: OnRButtonDblClkMessage(x, y, event.flags); break;
    case InputKind::RButtonUp: OnRButtonUpMessage(x, y, event.flags); break;
    case InputKind::MButtonDown: OnMButtonDownMessage(x, y, event.flags); break;
    case InputKind::MButtonDblClk: OnMButtonDblClkMessage(x, y, event.flags); break;
    case InputKind::MButtonUp: OnMButtonUpMessage(x, y, event.flags); break;
    case InputKind::MouseMove: OnMouseMoveMessage(x, y, event.flags); break;
    case InputKind::MouseWheel: OnMouseWheelMessage(x, y, event.axis, event.delta, event.flags); break;
    case InputKind::CaptureLost: OnCaptureChanged(); break;
    // Only marks a reblit; the copy waits for the next OnTimer.
    case InputKind::Expose: RequestBlit(); break;
    case InputKind::KeyDown:
    case InputKind::KeyUp:
    case InputKind::Char:
        // Keys reach only a text field holding the key focus or a key sink
        // holding the window's keyboard.
        if ((GetKeyFocus()->GetListener() && GetKeyFocus()->HasFocus()) || GuiGetKeySink(m_hWindow))
            GuiWindow::OnInputEvent(event);
        break;
    default: GuiWindow::OnInputEvent(event); break;
    }
}

int32_t GuiVstEditor::HandleMouse(MouseMessage kind, int32_t clientX, int32_t clientY, GuiModifiers flags)
{
    // Base-bitmap coordinates, truncated toward zero.
    GuiPoint point{static_cast<int32_t>(static_cast<float>(clientX) / m_fScale),
                   static_cast<int32_t>(static_cast<float>(clientY) / m_fScale)};
    // Listeners work in screen coordinates of the base bitmap.
    ClientToScreen(&point);
    GuiMouse* mouse = GuiGetMouse();
    if (!mouse)
        return 0;
    GuiMouseListener* holder = mouse->GetCaptureHolder();
    // While captured, every mouse message goes to the holder, even outside its area.
    GuiMouseListener* target = holder ? holder : static_cast<GuiWindow*>(this);
    const int32_t x = point.x, y = point.y;
    bool taken = false;
    switch (kind) {
    case MouseMessage::LDown: taken = target->OnScreenLButtonDown(mouse, x, y, flags); break;
    case MouseMessage::LDbl: taken = target->OnScreenLButtonDblClk(mouse, x, y, flags); break;
    case MouseMessage::LUp: taken = target->OnScreenLButtonUp(mouse, x, y, flags); break;
    case MouseMessage::RDown: taken = target->OnScreenRButtonDown(mouse, x, y, flags); break;
    case MouseMessage::RDbl: taken = target->OnScreenRButtonDblClk(mouse, x, y, flags); break;
    case MouseMessage::RUp: taken = target->OnScreenRButtonUp(mouse, x, y, flags); break;
    case MouseMessage::MDown: taken = target->OnScreenMButtonDown(mouse, x, y, flags); break;
    case MouseMessage::MDbl: taken = target->OnScreenMButtonDblClk(mouse, x, y, flags); break;
    case MouseMessage::MUp: taken = target->OnScreenMButtonUp(mouse, x, y, flags); break;
    case MouseMessage::Move: taken = target->OnScreenMouseMove(mouse, x, y, flags); break;
    }
    // Double-clicks count as presses for the focus rule below.
    const bool press = kind == MouseMessage::LDown || kind == MouseMessage::LDbl || kind == MouseMessage::RDown ||
                       kind == MouseMessage::RDbl || kind == MouseMessage::MDown || kind == MouseMessage::MDbl;
    const bool release = kind == MouseMessage::LUp || kind == MouseMessage::RUp || kind == MouseMessage::MUp;
    // A click on an empty place takes the keyboard away from a text field.
    // The editor's own listener uses no key, so the keyboard goes back to
    // the host's window instead of to ours: the host's shortcuts work again.
    // Every such click does, also when the editor's listener is current
    // already (a field that its owner put into editing since then).
    if (press && !holder && !taken) {
        if (GuiKey* key = GuiGetKey(); key && key->GetListener() != static_cast<GuiKeyListener*>(this))
            key->SetFocus(this, 0);
        // The window's own field focus is dropped too, which ends its editing.
        if (GetKeyFocus()->HasFocus())
            GetKeyFocus()->OnKillFocusMessage();
        if (pelm::platform::WindowBackend* backend = pelm::platform::GetWindowBackend(); backend && m_hWindow)
            backend->ReturnFocus(m_hWindow);
    }
    // An untaken release ends any capture, so no gesture waits for a release that already came.
    if (release && !taken)
        if (GuiMouse* current = GuiGetMouse())
            current->ReleaseCapture();
    return 0;
}

int32_t GuiVstEditor::OnLButtonDownMessage(int32_t x, int32_t y, GuiModifiers f) { return HandleMouse(MouseMessage::LDown, x, y, f); }
int32_t GuiVstEditor::OnLButtonDblClkMessage(int32_t x, int32_t y, GuiModifiers f) { return HandleMouse(MouseMessage::LDbl, x, y, f); }
int32_t GuiVstEditor::OnLButtonUpMessage(int32_t x, int32_t y, GuiModifiers f) { return HandleMouse(MouseMessage::LUp, x, y, f); }
int32_t GuiVstEditor::OnRButtonDownMessage(int32_t x, int32_t y, GuiModifiers f) { return HandleMouse(MouseMessage::RDown, x, y, f); }
int32_t GuiVstEditor::OnRButtonDblClkMessage(int32_t x, int32_t y, GuiModifiers f) { return HandleMouse(MouseMessage::RDbl, x, y, f); }
int32_t GuiVstEditor::OnRButtonUpMessage(int32_t x, int32_t y, GuiModifiers f) { return HandleMouse(MouseMessage::RUp, x, y, f); }
int32_t GuiVstEditor::OnMButtonDownMessage(int32_t x, int32_t y, GuiModifiers f) { return HandleMouse(MouseMessage::MDown, x, y, f); }
int32_t GuiVstEditor::OnMButtonDblClkMessage(int32_t x, int32_t y, GuiModifiers f) { return HandleMouse(MouseMessage::MDbl, x, y, f); }
int32_t GuiVstEditor::OnMButtonUpMessage(int32_t x, int32_t y, GuiModifiers f) { return HandleMouse(MouseMessage::MUp, x, y, f); }
int32_t GuiVstEditor::OnMouseMoveMessage(int32_t x, int32_t y, GuiModifiers f) { return HandleMouse(MouseMessage::Move, x, y, f); }

int32_t GuiVstEditor::OnCaptureChanged()
{
    // When the system takes the capture away, the shared mouse drops its holder too.
    if (GuiMouse* mouse = GuiGetMouse())
        mouse->DropCapture();
    return 0;
}

int32_t GuiVstEditor::OnMouseWheelMessage(int32_t clientX, int32_t clientY, int32_t axis, int32_t delta,
                                           GuiModifiers flags)
{
    GuiMouse* mouse = GuiGetMouse();
    if (!mouse)
        return 0;
    // The wheel uses the same scaling and capture routing as other mouse messages, but its result
    // is ignored and it leaves the key focus alone.
    GuiPoint point{static_cast<int32_t>(static_cast<float>(clientX) / m_fScale),
                   static_cast<int32_t>(static_cast<float>(clientY) / m_fScale)};
    ClientToScreen(&point);
    GuiMouseListener* holder = mouse->GetCaptureHolder();
    GuiMouseListener* target = holder ? holder : static_cast<GuiWindow*>(this);
    target->OnScreenMouseWheel(mouse, point.x, point.y, axis, delta, flags);
    return 0;
}
