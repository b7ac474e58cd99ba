/*
 * Shows a platform message box and reduces its answer to three codes: 1 for OK or Yes, -1 for
 * abort, retry, ignore, try-again or continue, and 2 for any other answer. Both public entry
 * points go through ShowBox, one with no owner and one owned by a window's handle; the UI locks
 * are released while the box is open.
 */
#include "gui/GuiSystem.h"

#include "platform/Locks.h"
#include "gui/GuiWindow.h"
#include "platform/MessageBoxBackend.h"

namespace {

using pelm::platform::MessageBoxAnswer;
using pelm::platform::MessageBoxButtons;
using pelm::platform::MessageBoxIcon;

int32_t ShowBox(const char* text, const char* caption, const GuiWindow* owner, int32_t buttons, int32_t icon)
{
    pelm::platform::MessageBoxRequest request;
    // Null text or caption become empty strings, so the back-end always gets a string.
    request.text = text ? text : "";
    request.caption = caption ? caption : "";
    request.owner = owner;
    request.ownerWindow = owner ? owner->GetHandle() : 0;
    // Buttons 1 gives OK/Cancel, 2 gives Yes/No, and any other value gives OK alone; icon 3 then
    // overrides this below.
    request.buttons = buttons == 1 ? MessageBoxButtons::OkCancel
                      : buttons == 2 ? MessageBoxButtons::YesNo
                                     : MessageBoxButtons::Ok;
    switch (icon) {
    case 2: request.icon = MessageBoxIcon::Information; break;
    case 3:
        // A warning box offers OK alone.
        request.icon = MessageBoxIcon::Warning;
        request.buttons = MessageBoxButtons::Ok;
        break;
    case 4: request.icon = MessageBoxIcon::Error; break;
    default: request.icon = MessageBoxIcon::None; break;
    }
    // Modal: the refresh ticks go on while the box waits for the user.
    const int32_t levels = UiLock::ReleaseAll();
    const MessageBoxAnswer answer = pelm::platform::ShowMessageBox(request);
    // Restore takes the nesting count that ReleaseAll returned, so the caller holds the locks at
    // the same depth as before the box.
    UiLock::Restore(levels);
    switch (answer) {
    case MessageBoxAnswer::Ok:
    case MessageBoxAnswer::Yes: return 1;
    case MessageBoxAnswer::Abort:
    case MessageBoxAnswer::Retry:
    case MessageBoxAnswer::Ignore:
    case MessageBoxAnswer::TryAgain:
    case MessageBoxAnswer::Continue: return -1;
    default: return 2;
    }
}

}  // namespace

int32_t GuiMessageBox(const char* text, const char* caption, int32_t buttons, int32_t icon)
{
    return ShowBox(text, caption, nullptr, buttons, icon);
}

int32_t GuiMessageBoxOwned(const char* text, const char* caption, const GuiWindow* window, int32_t buttons,
                           int32_t icon)
{
    return ShowBox(text, caption, window, buttons, icon);
}
