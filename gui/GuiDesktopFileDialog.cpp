/*
 * Shows a file dialog modally and returns its answer. It first releases the mouse capture and the
 * back-end's input grabs, opens the dialog window and makes it the back-end's modal window, all
 * under the UI lock. It then polls every 10 ms, pumping events and ticking the dialog, until the
 * dialog finishes or its window disappears. The lock is held only during each pump-and-tick step,
 * so other threads can take it while this one sleeps.
 */
#include "gui/GuiDesktopFileDialog.h"

#include <chrono>
#include <thread>

#include "gui/GuiFileDialogWindow.h"
#include "platform/Locks.h"
#include "gui/GuiMouse.h"
#include "platform/WindowBackend.h"

using pelm::platform::FileDialogAnswer;

pelm::platform::FileDialogAnswer GuiDesktopFileDialog::Show(const pelm::platform::FileDialogRequest& request)
{
    pelm::platform::WindowBackend* backend = pelm::platform::GetWindowBackend();
    // With no back-end there is nothing to show, so a default answer comes back.
    if (!backend)
        return FileDialogAnswer{};
    GuiFileDialogWindow dialog(request);
    {
        UiLock lock;
        // A press of the editor that opened the dialog must not keep the pointer.
        if (GuiMouse* mouse = GuiGetMouse(); mouse && mouse->GetCaptureHolder())
            mouse->ReleaseCapture();
        backend->ReleaseInputGrabs();
        // Failing here leaves nothing to undo, because the modal window has not been set yet.
        if (!dialog.Open())
            return FileDialogAnswer{};
        backend->SetModalWindow(dialog.GetHandle());
    }
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    for (;;) {
        {
            UiLock lock;
            backend->Pump();
            if (dialog.IsDone() || dialog.GetHandle() == 0)
                break;
            const auto now = Clock::now();
            // The first tick measures from the moment just before the loop, then from each
            // previous tick.
            dialog.Tick(static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count()));
            last = now;
        }
        // The sleep happens outside the lock scope so the UI lock is free between polls.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    UiLock lock;
    backend->SetModalWindow(0);
    FileDialogAnswer answer = dialog.GetAnswer();
    // The loop also ends when the handle becomes 0 without the dialog finishing; that case is
    // reported as Cancelled.
    if (!dialog.IsDone())
        answer.outcome = FileDialogAnswer::Cancelled;  // the window went away
    dialog.Close();
    return answer;
}
