#pragma once
// Message boxes on the desktop: a small modal window over its owner (or
// centred on the screen) with the caption as its title, the wrapped text, an
// icon and the buttons of the request; Enter answers the first button,
// Escape Cancel or No (OK in a box with OK alone), closing the window the
// same. It runs on a connection of its own and keeps itself above the other
// windows while it is open. Without a display the text goes to stderr as
// before and the box counts as not shown.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/MessageBoxBackend.h"
#include "platform/x11/PopupMenuWindow.h"

namespace pelm::platform {

struct MessageBoxLayout {
    int32_t width = 0, height = 0;
    std::vector<std::string> lines;  // the text, wrapped
    int32_t textX = 0, textY = 0, lineHeight = 0;
    MenuBox icon;                    // empty without an icon
    std::vector<MenuBox> buttons;    // left to right, the first is the default
};

// The buttons of a request, left to right, and the answer each gives.
std::vector<MessageBoxAnswer> MessageBoxButtonAnswers(MessageBoxButtons buttons);
// What Escape and closing the window answer.
MessageBoxAnswer MessageBoxCancelAnswer(MessageBoxButtons buttons);
// Lays a box out at a display scale; textWidth measures UTF-8 text in pixels.
MessageBoxLayout LayoutMessageBox(const MessageBoxRequest& request, float scale,
                                  const std::function<float(const std::string&)>& textWidth);

class X11MessageBoxBackend : public MessageBoxBackend {
public:
    MessageBoxAnswer Show(const MessageBoxRequest& request) override;

    // For tests: whether a box is open, its window and its screen boxes.
    bool IsShowing() const { return m_showing.load(); }
    unsigned long GetWindow() const;
    bool GetScreenBox(MenuBox* box) const;
    bool GetButtonScreenBox(int32_t button, MenuBox* box) const;

private:
    friend class MessageBoxSession;
    mutable std::mutex m_mutex;
    unsigned long m_window = 0;
    MenuBox m_box;
    std::vector<MenuBox> m_buttons;
    std::atomic<bool> m_showing {false};
};

}  // namespace pelm::platform
