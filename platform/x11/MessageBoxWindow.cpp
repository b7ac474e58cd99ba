/*
 * Runs each message box as a session on an X connection of its own: the request is laid out at the
 * display scale, with the renderer measuring the text, and a window is created centred over the
 * owner's window or the screen. The box is drawn into a pixel buffer and copied to the window.
 * Events are handled until a button, key, close request or the owner's destruction gives an
 * answer, or the connection dies. While the window exists, the session publishes it and the screen
 * boxes of its buttons to the backend under the backend's mutex, for the query methods at the end.
 */
#include "platform/x11/MessageBoxWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/VectorRenderer.h"
#include "platform/x11/X11Connection.h"

// A name Xlib's headers turn into a macro, taken before they are included.
namespace {
// LayoutMessageBox compares the request's icon with this to leave out the icon column and its
// margin.
constexpr auto kNoIcon = pelm::platform::MessageBoxIcon::None;
}  // namespace

// Xlib last: its macros (None, Status, True, ...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace pelm::platform {

namespace {

constexpr uint32_t kBackground = 0xFFF4F4F4u;
constexpr uint32_t kText = 0xFF1C1C1Cu;
constexpr uint32_t kButton = 0xFFE6E6E6u;
constexpr uint32_t kButtonPressed = 0xFFCCCCCCu;
constexpr uint32_t kButtonFrame = 0xFF9A9A9Au;
constexpr uint32_t kDefaultFrame = 0xFF3A78D4u;
constexpr const char* kFont = "DejaVu Sans";
constexpr float kFontPixels = 13.0f;
// The event loop waits at most this long for input before it checks again whether the box is
// answered or the connection is gone.
constexpr int kPollMilliseconds = 10;

// Rounds to the nearest pixel; for example Px(16, 1.5) is 24 and Px(84, 1.25) is 105.
int32_t Px(float value, float scale)
{
    return static_cast<int32_t>(std::lround(value * scale));
}

// Ok and any other answer are labelled "OK".
const char* ButtonText(MessageBoxAnswer answer)
{
    switch (answer) {
    case MessageBoxAnswer::Cancel: return "Cancel";
    case MessageBoxAnswer::Yes: return "Yes";
    case MessageBoxAnswer::No: return "No";
    default: return "OK";
    }
}

// Greedy word wrap; a word wider than the line is cut between characters.
std::vector<std::string> Wrap(const std::string& text, float maxWidth,
                              const std::function<float(const std::string&)>& textWidth)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Uses <= so that empty text still yields one empty line, and a trailing newline yields a last
    // empty line: "a\n" gives "a" and "".
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string paragraph = text.substr(start, end - start);
        // Drops the CR of a CRLF pair, so Windows line ends wrap like plain newlines.
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.pop_back();
        std::string line;
        size_t at = 0;
        while (at < paragraph.size()) {
            // Words are split at single spaces. The empty word between two spaces adds one space
            // to a line that already has text, and adds nothing at the start of a line.
            size_t next = paragraph.find(' ', at);
            if (next == std::string::npos)
                next = paragraph.size();
            const std::string word = paragraph.substr(at, next - at);
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (textWidth(candidate) <= maxWidth) {
                line = candidate;
            } else if (!line.empty()) {
                lines.push_back(line);
                line.clear();
                // The position does not advance, so the same word is measured again, now against
                // an empty line.
                continue;  // the word again, on a line of its own
            } else {
                // One word wider than a line: as many characters as fit (at least one).
                size_t fit = 1;
                // Grows the cut while one more character still fits; the first character is always
                // taken, so the loop always moves forward.
                while (fit < word.size() && textWidth(word.substr(0, fit + 1)) <= maxWidth)
                    ++fit;
                lines.push_back(word.substr(0, fit));
                // The rest of the word is handled as the next word, because the next search for a
                // space starts here.
                at += fit;
                continue;
            }
            // Skips the space that ended the word.
            at = next + 1;
        }
        // Pushed even when empty, so every paragraph, blank ones included, gives at least one
        // line.
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::vector<MessageBoxAnswer> MessageBoxButtonAnswers(MessageBoxButtons buttons)
{
    // The first answer is the default that Enter gives, and the last is the one Escape and closing
    // give.
    switch (buttons) {
    case MessageBoxButtons::OkCancel: return {MessageBoxAnswer::Ok, MessageBoxAnswer::Cancel};
    case MessageBoxButtons::YesNo: return {MessageBoxAnswer::Yes, MessageBoxAnswer::No};
    default: return {MessageBoxAnswer::Ok};
    }
}

MessageBoxAnswer MessageBoxCancelAnswer(MessageBoxButtons buttons)
{
    // The list is never empty, so back() is valid: Cancel for OK/Cancel, No for Yes/No, OK for OK
    // alone.
    return MessageBoxButtonAnswers(buttons).back();
}

MessageBoxLayout LayoutMessageBox(const MessageBoxRequest& request, float scale,
                                  const std::function<float(const std::string&)>& textWidth)
{
    // Uses a negated test so that NaN, zero and negative scales all fall back to 1.
    if (!(scale > 0.0f))
        scale = 1.0f;
    MessageBoxLayout layout;
    const int32_t margin = Px(16, scale);
    const int32_t iconSize = request.icon == kNoIcon ? 0 : Px(32, scale);
    const int32_t buttonW = Px(84, scale), buttonH = Px(28, scale), gap = Px(8, scale);
    layout.lineHeight = Px(18, scale);
    // The store's Latin-1 text becomes UTF-8 for measuring, and is wrapped at 380 scaled pixels.
    layout.lines = Wrap(Latin1ToUtf8(request.text), static_cast<float>(Px(380, scale)), textWidth);
    float widest = 0.0f;
    for (const std::string& line : layout.lines)
        widest = std::max(widest, textWidth(line));
    const auto buttons = MessageBoxButtonAnswers(request.buttons);
    // For example, two buttons at scale 1 take 2 * (84 + 8) - 8 = 176 pixels, with no gap after
    // the last.
    const int32_t buttonsWidth = static_cast<int32_t>(buttons.size()) * (buttonW + gap) - gap;
    layout.textX = margin + (iconSize ? iconSize + margin : 0);
    layout.textY = margin;
    const int32_t textHeight = static_cast<int32_t>(layout.lines.size()) * layout.lineHeight;
    // Takes the widest of the text row, the button row and a 240-pixel minimum. At scale 1 with an
    // icon, textX is 16 + 32 + 16 = 64; a 200-pixel line gives 280, buttons give 208, so the width
    // is 280.
    layout.width = std::max({layout.textX + static_cast<int32_t>(std::ceil(widest)) + margin,
                             buttonsWidth + 2 * margin, Px(240, scale)});
    const int32_t bodyHeight = std::max(textHeight, iconSize);
    // Text shorter than the icon is centred beside it: one 18-pixel line next to a 32-pixel icon
    // gives textY = 16 + 7 = 23.
    if (textHeight < iconSize)
        layout.textY += (iconSize - textHeight) / 2;
    if (iconSize)
        layout.icon = MenuBox {margin, margin, iconSize, iconSize};
    // The buttons sit one margin below the taller of text and icon: 16 + 32 + 16 = 64, giving a
    // height of 64 + 28 + 16 = 108.
    const int32_t buttonY = margin + bodyHeight + margin;
    layout.height = buttonY + buttonH + margin;
    // The buttons are right-aligned: in a 280-wide box, two buttons start at 280 - 16 - 176 = 88
    // and at 180.
    int32_t x = layout.width - margin - buttonsWidth;
    for (size_t i = 0; i < buttons.size(); ++i, x += buttonW + gap)
        layout.buttons.push_back(MenuBox {x, buttonY, buttonW, buttonH});
    return layout;
}

// One box on its own connection.
class MessageBoxSession {
public:
    // Keeps the request by reference, so a session must not outlive the request it is given in
    // Show. The answers are fixed here, and index i of the layout's buttons answers m_answers[i].
    MessageBoxSession(X11MessageBoxBackend& owner, const MessageBoxRequest& request)
        : m_owner(owner), m_request(request), m_answers(MessageBoxButtonAnswers(request.buttons))
    {
    }

    MessageBoxAnswer Run()
    {
        // m_dead is passed by address here and later to CloseOwnDisplay; once it is set, the loop
        // stops.
        m_display = OpenOwnDisplay(&m_dead);
        if (!m_display)
            return ShowMessageBoxOnStderr(m_request);
        MessageBoxAnswer answer = Loop();
        // Runs after Loop whether or not it opened a window, so the connection is always closed.
        Close();
        return answer;
    }

private:
    MessageBoxAnswer Loop()
    {
        m_screen = DefaultScreen(m_display);
        m_root = RootWindow(m_display, m_screen);
        m_scale = ReadDisplayScale(m_display);
        if (!(m_scale > 0.0f))
            m_scale = 1.0f;
        // Measures without the renderer's padding on either side, so widths are the text's own;
        // Draw subtracts the padding again when placing lines.
        m_layout = LayoutMessageBox(m_request, m_scale, [this](const std::string& text) {
            TextMetrics metrics = m_renderer.MeasureText(text, kFont, kFontPixels * m_scale);
            return metrics.width - 2 * metrics.padding;
        });
        if (!Open())
            return ShowMessageBoxOnStderr(m_request);
        // Drains every queued event before waiting, and stops as soon as one of them settles the
        // box.
        while (!m_dead && !m_done) {
            while (!m_dead && !m_done && XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                Handle(event);
            }
            if (m_done || m_dead)
                break;
            WaitForInput(m_display, kPollMilliseconds);
        }
        // A dead connection ends the box with the answer Escape would give.
        return m_done ? m_answer : MessageBoxCancelAnswer(m_request.buttons);
    }

    // The owner's top-level window (its ancestor just below the root) and
    // its place on the screen; false without a usable owner.
    bool FindOwner(Window* topLevel, MenuBox* area)
    {
        const Window owner = static_cast<Window>(m_request.ownerWindow);
        if (owner == 0)
            return false;
        // An error raised while querying the owner, such as for a window that no longer exists,
        // turns into "no owner" by comparing error counts before and after.
        const int32_t errorsBefore = OwnDisplayErrorCount(m_display);
        XWindowAttributes attributes {};
        if (!XGetWindowAttributes(m_display, owner, &attributes) || OwnDisplayErrorCount(m_display) != errorsBefore)
            return false;
        Window child = 0;
        int x = 0, y = 0;
        // Finds the owner's origin in root coordinates, which is the area the box is centred on.
        XTranslateCoordinates(m_display, owner, m_root, 0, 0, &x, &y, &child);
        *area = MenuBox {x, y, attributes.width, attributes.height};
        Window window = owner;
        // Walks up the parents until the next one is the root. That ancestor is what
        // MarkDialogWindow is given as the top-level.
        while (true) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(m_display, window, &root, &parent, &children, &count))
                return false;
            // XQueryTree allocates the child list; only the parent is needed, so the list is freed
            // at once.
            if (children)
                XFree(children);
            if (parent == root || parent == 0)
                break;
            window = parent;
        }
        *topLevel = window;
        return OwnDisplayErrorCount(m_display) == errorsBefore;
    }

    bool Open()
    {
        const int32_t w = m_layout.width, h = m_layout.height;
        const int32_t screenW = DisplayWidth(m_display, m_screen), screenH = DisplayHeight(m_display, m_screen);
        MenuBox area {0, 0, screenW, screenH};
        Window topLevel = 0;
        const bool owned = FindOwner(&topLevel, &area);
        // Centres the box on the area, then keeps it on screen. For example, a 280-wide box over a
        // 300-wide owner at x 1800 on a 1920-wide screen would start at 1810, and is clamped to
        // 1640.
        const int32_t x = std::clamp(area.x + (area.width - w) / 2, 0, std::max(0, screenW - w));
        const int32_t y = std::clamp(area.y + (area.height - h) / 2, 0, std::max(0, screenH - h));

        XSetWindowAttributes set {};
        // The same colour as kBackground without its alpha byte, so the window looks the same
        // before the first Expose paints it.
        set.background_pixel = 0xF4F4F4;
        // StructureNotify brings MapNotify, which takes focus; VisibilityChange lets the box raise
        // itself when covered.
        set.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | StructureNotifyMask |
                         VisibilityChangeMask;
        m_window = XCreateWindow(m_display, m_root, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                                 CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &set);
        if (!m_window)
            return false;
        // A fixed-size dialog, placed by us, over its owner.
        if (owned) {
            m_watched = static_cast<Window>(m_request.ownerWindow);
            // Watching the owner's structure delivers its DestroyNotify, which cancels the box.
            XSelectInput(m_display, m_watched, StructureNotifyMask);
        }
        m_deleteWindow = MarkDialogWindow(m_display, m_window, x, y, w, h, owned ? topLevel : 0, m_request.caption,
                                          true);

        // Multiplies in size_t so the pixel count cannot overflow int.
        m_pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), kBackground);
        Draw();
        XMapRaised(m_display, m_window);
        // Waits until the server has handled the window before publishing it for the query
        // methods.
        XSync(m_display, False);
        {
            // Publishes window coordinates moved to screen coordinates by adding the box's origin.
            std::lock_guard lock(m_owner.m_mutex);
            m_owner.m_window = m_window;
            m_owner.m_box = MenuBox {x, y, w, h};
            m_owner.m_buttons.clear();
            for (const MenuBox& b : m_layout.buttons)
                m_owner.m_buttons.push_back(MenuBox {x + b.x, y + b.y, b.width, b.height});
        }
        return true;
    }

    void Close()
    {
        // Cleared first, so IsShowing turns false before the window is unpublished and destroyed.
        m_owner.m_showing = false;
        {
            std::lock_guard lock(m_owner.m_mutex);
            m_owner.m_window = 0;
            m_owner.m_buttons.clear();
        }
        // On a dead connection no request can be sent, so only the display is closed.
        if (!m_dead && m_window) {
            XDestroyWindow(m_display, m_window);
            XSync(m_display, False);
        }
        CloseOwnDisplay(m_display, m_dead);
        m_display = nullptr;
    }

    // Repaints the whole buffer every time: background, icon, text lines, then buttons with the
    // pressed one shaded.
    void Draw()
    {
        const int32_t w = m_layout.width, h = m_layout.height;
        PixelView view {m_pixels.data(), w, h, w * 4};
        FillPixels(view, 0, 0, w, h, kBackground);
        const float em = kFontPixels * m_scale;
        if (m_layout.icon.width > 0) {
            const MenuBox& icon = m_layout.icon;
            // Error is red with a multiplication sign, Warning amber with "!", and any other icon
            // blue with "i".
            const uint32_t colour = m_request.icon == MessageBoxIcon::Error     ? 0xFFD0392Bu
                                    : m_request.icon == MessageBoxIcon::Warning ? 0xFFE0A010u
                                                                                : 0xFF3A78D4u;
            const char* mark = m_request.icon == MessageBoxIcon::Error     ? "\xC3\x97"  // multiplication sign
                               : m_request.icon == MessageBoxIcon::Warning ? "!"
                                                                           : "i";
            m_renderer.FillPie(view, static_cast<float>(icon.x), static_cast<float>(icon.y),
                               static_cast<float>(icon.width), static_cast<float>(icon.height), 0.0f, 360.0f, colour);
            const float markEm = em * 1.5f;
            const TextMetrics metrics = m_renderer.MeasureText(mark, kFont, markEm);
            m_renderer.DrawText(view, static_cast<float>(icon.x) + (static_cast<float>(icon.width) - metrics.width) * 0.5f,
                                static_cast<float>(icon.y) + (static_cast<float>(icon.height) - metrics.height) * 0.5f,
                                mark, kFont, markEm, 0xFFFFFFFFu);
        }
        for (size_t i = 0; i < m_layout.lines.size(); ++i) {
            const TextMetrics metrics = m_renderer.MeasureText(m_layout.lines[i], kFont, em);
            // Shifts left by the padding that layout leaves out of text widths, so the text starts
            // exactly at textX.
            m_renderer.DrawText(view, static_cast<float>(m_layout.textX) - metrics.padding,
                                static_cast<float>(m_layout.textY + static_cast<int32_t>(i) * m_layout.lineHeight) +
                                    (static_cast<float>(m_layout.lineHeight) - metrics.height) * 0.5f,
                                m_layout.lines[i], kFont, em, kText);
        }
        for (size_t i = 0; i < m_layout.buttons.size(); ++i) {
            const MenuBox& b = m_layout.buttons[i];
            const float radius = 3.0f * m_scale;
            m_renderer.FillRoundRect(view, static_cast<float>(b.x), static_cast<float>(b.y),
                                     static_cast<float>(b.width), static_cast<float>(b.height), radius,
                                     static_cast<int32_t>(i) == m_pressed ? kButtonPressed : kButton);
            // The first button is the one Enter answers, and it gets a thicker frame in the accent
            // colour.
            const bool isDefault = i == 0;
            const float pen = (isDefault ? 2.0f : 1.0f) * m_scale;
            // Insets the frame by half a pen width so the stroke stays inside the button's box.
            m_renderer.FrameRoundRect(view, static_cast<float>(b.x) + pen * 0.5f, static_cast<float>(b.y) + pen * 0.5f,
                                      static_cast<float>(b.width) - pen, static_cast<float>(b.height) - pen, radius,
                                      isDefault ? kDefaultFrame : kButtonFrame, pen);
            const std::string label = ButtonText(m_answers[i]);
            const TextMetrics metrics = m_renderer.MeasureText(label, kFont, em);
            m_renderer.DrawText(view, static_cast<float>(b.x) + (static_cast<float>(b.width) - metrics.width) * 0.5f,
                                static_cast<float>(b.y) + (static_cast<float>(b.height) - metrics.height) * 0.5f,
                                label, kFont, em, kText);
        }
    }

    void Present()
    {
        // Copies the whole buffer to the window; it is called on the last Expose of a series and
        // after every redraw.
        PutPixels(m_display, m_window, PixelView {m_pixels.data(), m_layout.width, m_layout.height, m_layout.width * 4});
    }

    // Takes window coordinates and returns the index of the button under them, or -1.
    int32_t ButtonAt(int32_t x, int32_t y) const
    {
        for (size_t i = 0; i < m_layout.buttons.size(); ++i)
            if (m_layout.buttons[i].Contains(x, y))
                return static_cast<int32_t>(i);
        return -1;
    }

    // Only records the answer; the loop leaves once the current event is done.
    void Finish(MessageBoxAnswer answer)
    {
        m_answer = answer;
        m_done = true;
    }

    void Handle(XEvent& event)
    {
        switch (event.type) {
        case MapNotify:
            if (event.xmap.window == m_window) {
                // Showing means holding the keyboard: a key pressed once the box
                // shows must reach the box, not the window it covers.
                XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
                XSync(m_display, False);
                // Set only after the window is mapped and focused, so a test that sees IsShowing
                // can send keys that reach the box.
                m_owner.m_showing = true;
            }
            break;
        case Expose:
            // Only the last Expose of a series repaints, since Present copies the whole buffer
            // anyway.
            if (event.xexpose.window == m_window && event.xexpose.count == 0)
                Present();
            break;
        case VisibilityNotify:
            // Modal: it stays above the windows it covers, its owner among them.
            if (event.xvisibility.window == m_window && event.xvisibility.state != VisibilityUnobscured)
                XRaiseWindow(m_display, m_window);
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window == m_watched && m_watched != 0)
                Finish(MessageBoxCancelAnswer(m_request.buttons));
            break;
        case ClientMessage:
            // The close request registered by MarkDialogWindow answers like Escape.
            if (event.xclient.window == m_window && static_cast<Atom>(event.xclient.data.l[0]) == m_deleteWindow)
                Finish(MessageBoxCancelAnswer(m_request.buttons));
            break;
        case ButtonPress:
            if (event.xbutton.window == m_window && event.xbutton.button == Button1) {
                // Records the button under the pointer, or -1 for none, and redraws it as pressed.
                m_pressed = ButtonAt(event.xbutton.x, event.xbutton.y);
                Draw();
                Present();
            }
            break;
        case ButtonRelease:
            // Answers only when the button is released over the same button it was pressed on.
            // Moving off first clears the press with no answer.
            if (event.xbutton.window == m_window && event.xbutton.button == Button1 && m_pressed >= 0) {
                const int32_t released = ButtonAt(event.xbutton.x, event.xbutton.y);
                const int32_t pressed = m_pressed;
                m_pressed = -1;
                Draw();
                Present();
                if (released == pressed)
                    Finish(m_answers[static_cast<size_t>(pressed)]);
            }
            break;
        case KeyPress: {
            // Uses index 0 of the key's symbols, so modifier state does not change which key is
            // seen.
            const KeySym sym = XLookupKeysym(&event.xkey, 0);
            if (sym == XK_Return || sym == XK_KP_Enter)
                Finish(m_answers.front());
            else if (sym == XK_Escape)
                Finish(MessageBoxCancelAnswer(m_request.buttons));
            break;
        }
        default: break;
        }
    }

    X11MessageBoxBackend& m_owner;
    const MessageBoxRequest& m_request;
    std::vector<MessageBoxAnswer> m_answers;
    Display* m_display = nullptr;
    bool m_dead = false;
    int m_screen = 0;
    Window m_root = 0;
    Window m_window = 0;
    Window m_watched = 0;
    Atom m_deleteWindow = 0;
    float m_scale = 1.0f;
    MessageBoxLayout m_layout;
    VectorRenderer m_renderer;
    std::vector<uint32_t> m_pixels;
    // Index of the button held down by the first mouse button, or -1.
    int32_t m_pressed = -1;
    bool m_done = false;
    MessageBoxAnswer m_answer = MessageBoxAnswer::NotShown;
};

// Blocks the caller until the box is answered or fails; each call opens and closes its own
// connection.
MessageBoxAnswer X11MessageBoxBackend::Show(const MessageBoxRequest& request)
{
    MessageBoxSession session(*this, request);
    return session.Run();
}

// Returns 0 when no box is open.
unsigned long X11MessageBoxBackend::GetWindow() const
{
    std::lock_guard lock(m_mutex);
    return m_window;
}

bool X11MessageBoxBackend::GetScreenBox(MenuBox* box) const
{
    std::lock_guard lock(m_mutex);
    if (!m_window)
        return false;
    *box = m_box;
    return true;
}

// Indices run left to right, as in MessageBoxButtonAnswers. The result is false out of range,
// which includes every index once Close clears the list.
bool X11MessageBoxBackend::GetButtonScreenBox(int32_t button, MenuBox* box) const
{
    std::lock_guard lock(m_mutex);
    if (button < 0 || button >= static_cast<int32_t>(m_buttons.size()))
        return false;
    *box = m_buttons[static_cast<size_t>(button)];
    return true;
}

}  // namespace pelm::platform
