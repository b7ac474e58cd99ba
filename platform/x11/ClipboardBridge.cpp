/*
 * Keeps an X11 clipboard connection on a thread of its own and links it with a process-wide
 * clipboard store. Callers go through Call, which starts the thread on first use, queues a closure
 * under m_mutex, writes a byte to a wake pipe and waits up to a timeout on a promise. Run swaps
 * the queue out, runs the jobs, handles pending X events and polls both the display and the pipe.
 * While the bridge owns CLIPBOARD it answers other programs from the store. Reads from a foreign
 * owner convert text between the store's one-byte-per-character form and UTF-8.
 */
#include "platform/x11/ClipboardBridge.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "platform/x11/X11Connection.h"

// Xlib last: its macros (None, Status, True, ...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace pelm::platform {

namespace {

// The longest a read waits for the owner's answer, and a caller for the bridge.
constexpr int32_t kOwnerWaitMilliseconds = 1000;
// A caller waits 2500 ms, which leaves room for more than one 1000 ms owner wait inside a single
// job.
constexpr int32_t kCallWaitMilliseconds = 2500;

}  // namespace

// Takes each byte as the code point of the same value and stops at the first zero; the result has
// no terminator. For example, 0xE9 becomes 0xC0|(0xE9>>6)=0xC3, then 0x80|(0xE9&0x3F)=0xA9.
std::vector<uint8_t> ClipboardTextToUtf8(const std::vector<uint8_t>& block)
{
    std::vector<uint8_t> utf8;
    for (uint8_t byte : block) {
        if (byte == 0)
            break;
        if (byte < 0x80) {
            utf8.push_back(byte);
        } else {
            utf8.push_back(static_cast<uint8_t>(0xC0 | (byte >> 6)));
            utf8.push_back(static_cast<uint8_t>(0x80 | (byte & 0x3F)));
        }
    }
    return utf8;
}

// Decodes UTF-8 to one byte per character. Code points above 0xFF and malformed sequences become
// '?', and a terminating zero is always appended. For example, E2 82 AC builds 2, then 0x82, then
// 0x20AC, which is above 0xFF and so gives '?'.
std::vector<uint8_t> ClipboardTextFromUtf8(const std::vector<uint8_t>& utf8)
{
    std::vector<uint8_t> text;
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t lead = utf8[i];
        if (lead == 0)
            break;
        uint32_t code = 0;
        size_t length = 1;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1Fu, length = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0Fu, length = 3;
        } else if ((lead & 0xF8) == 0xF0) {
            code = lead & 0x07u, length = 4;
        } else {
            code = '?';  // a stray continuation byte
        }
        // A sequence cut short at the end, such as a final 0xC3, fails this bound test.
        bool valid = length == 1 || i + length <= utf8.size();
        for (size_t k = 1; valid && k < length; ++k) {
            if ((utf8[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                code = (code << 6) | (utf8[i + k] & 0x3Fu);
        }
        // On failure only one byte is consumed, so the next byte is examined again as a lead byte.
        if (!valid) {
            code = '?';
            length = 1;
        }
        text.push_back(code <= 0xFF ? static_cast<uint8_t>(code) : static_cast<uint8_t>('?'));
        i += length;
    }
    text.push_back(0);
    return text;
}

// What lives on the bridge's thread.
struct X11ClipboardBridge::Connection {
    // dead is handed to OpenOwnDisplay by address. The loops check it before touching the display.
    Display* display = nullptr;
    bool dead = false;
    Window window = 0;
    Atom clipboard = 0, targets = 0, timestamp = 0, utf8 = 0, text = 0, incr = 0, property = 0;
    // This value is the answer given to TIMESTAMP requests.
    Time ownedSince = CurrentTime;
    bool owned = false;

    // The target names of a format: text has three, a private format its name.
    std::vector<Atom> TargetsOf(uint32_t format)
    {
        // Text is offered as UTF8_STRING, STRING and TEXT. OwnerData tries these in that order and
        // skips TEXT.
        if (format == kClipboardFormatText)
            return {utf8, XA_STRING, text};
        // A format whose name is empty maps to no targets, so it is neither offered nor looked
        // for.
        const std::string name = ClipboardFormatName(format);
        if (name.empty())
            return {};
        return {XInternAtom(display, name.c_str(), False)};
    }

    Window ForeignOwner()
    {
        const Window owner = XGetSelectionOwner(display, clipboard);
        // Yields 0 when this window is the owner, so the bridge never converts from itself.
        return owner == window ? 0 : owner;
    }

    // Asks the owner for a target and waits for its answer, serving any
    // request that arrives meanwhile.
    std::optional<std::vector<uint8_t>> Convert(Atom target, Atom* type)
    {
        // Deleting the property first keeps an earlier answer from being read as this one.
        XDeleteProperty(display, window, property);
        XConvertSelection(display, clipboard, target, property, window, CurrentTime);
        XFlush(display);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOwnerWaitMilliseconds);
        while (!dead && std::chrono::steady_clock::now() < giveUp) {
            while (!dead && XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == SelectionNotify && event.xselection.requestor == window &&
                    event.xselection.selection == clipboard) {
                    // A property of 0 means the owner refused the target.
                    if (event.xselection.property == 0)
                        return std::nullopt;
                    return ReadProperty(type);
                }
                // Other events, including requests to this window, are still handled while
                // waiting.
                Handle(event);
            }
            WaitForInput(display, 10);
        }
        return std::nullopt;
    }

    std::optional<std::vector<uint8_t>> ReadProperty(Atom* type)
    {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Passing True deletes the property after the read. The length 0x1000000 is counted in
        // 32-bit units.
        if (XGetWindowProperty(display, window, property, 0, 0x1000000, True, AnyPropertyType, type, &format, &count,
                               &after, &data) != Success)
            return std::nullopt;
        std::vector<uint8_t> bytes;
        if (data) {
            // 32-bit items come as longs.
            const size_t unit = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
            bytes.assign(data, data + count * unit);
            XFree(data);
        }
        // Data sent in pieces (INCR) is not read: the store answers instead.
        if (*type == incr)
            return std::nullopt;
        return bytes;
    }

    std::optional<std::vector<Atom>> ForeignTargets()
    {
        if (ForeignOwner() == 0)
            return std::nullopt;
        Atom type = 0;
        auto bytes = Convert(targets, &type);
        if (!bytes || type != XA_ATOM)
            return std::nullopt;
        // The count divides by sizeof(long) because ReadProperty kept each 32-bit item as a long.
        std::vector<Atom> atoms(bytes->size() / sizeof(long));
        for (size_t i = 0; i < atoms.size(); ++i)
            atoms[i] = static_cast<Atom>(reinterpret_cast<const long*>(bytes->data())[i]);
        return atoms;
    }

    void Claim()
    {
        // With an empty store, ownership is released only while this window still holds it, so
        // another program's ownership is left alone.
        if (ClipboardStoreFormats().empty()) {
            if (owned && XGetSelectionOwner(display, clipboard) == window)
                XSetSelectionOwner(display, clipboard, 0, CurrentTime);
            owned = false;
        } else {
            XSetSelectionOwner(display, clipboard, window, CurrentTime);
            // The owner is read back because the set call reports no result.
            owned = XGetSelectionOwner(display, clipboard) == window;
        }
        XFlush(display);
    }

    void Serve(const XSelectionRequestEvent& request)
    {
        XSelectionEvent reply {};
        reply.type = SelectionNotify;
        reply.display = display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = 0;
        // A request with no property is answered on a property named after the target.
        const Atom property = request.property != 0 ? request.property : request.target;
        const std::vector<uint32_t> formats = owned ? ClipboardStoreFormats() : std::vector<uint32_t> {};
        // The limit is the maximum request size in 4-byte units, times 4, less 1024 bytes. For
        // example, 65535 units gives 261116 bytes. Larger data is refused with property 0.
        const long limit = std::max(0L, (XExtendedMaxRequestSize(display) > 0 ? XExtendedMaxRequestSize(display)
                                                                              : XMaxRequestSize(display)) * 4 -
                                            1024);
        if (request.selection == clipboard && owned) {
            if (request.target == targets) {
                // TARGETS lists itself and TIMESTAMP ahead of the targets of each stored format.
                std::vector<Atom> list {targets, timestamp};
                for (uint32_t format : formats)
                    for (Atom atom : TargetsOf(format))
                        list.push_back(atom);
                XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
                reply.property = property;
            } else if (request.target == timestamp) {
                long time = static_cast<long>(ownedSince);
                XChangeProperty(display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(&time), 1);
                reply.property = property;
            } else {
                // The first format whose targets include the request answers it. A store miss
                // breaks out and leaves the reply as a refusal.
                for (uint32_t format : formats) {
                    const std::vector<Atom> names = TargetsOf(format);
                    if (std::find(names.begin(), names.end(), request.target) == names.end())
                        continue;
                    auto block = PeekClipboardStoreData(format);
                    if (!block)
                        break;
                    Atom type = request.target;
                    std::vector<uint8_t> bytes = *block;
                    if (format == kClipboardFormatText) {
                        // The round trip cuts the text at its first zero and appends a terminator,
                        // which pop_back then removes.
                        if (request.target == XA_STRING) {
                            bytes = ClipboardTextFromUtf8(ClipboardTextToUtf8(*block));
                            bytes.pop_back();  // no terminator on the wire
                        } else {
                            // UTF8_STRING and TEXT requests both get UTF-8 typed as UTF8_STRING.
                            bytes = ClipboardTextToUtf8(*block);
                            type = utf8;
                        }
                    }
                    if (static_cast<long>(bytes.size()) <= limit) {
                        XChangeProperty(display, request.requestor, property, type, 8, PropModeReplace, bytes.data(),
                                        static_cast<int>(bytes.size()));
                        reply.property = property;
                    }
                    break;
                }
            }
        }
        // A reply is sent in every case, because the requestor waits for it. Property 0 marks a
        // refusal.
        XSendEvent(display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(display);
    }

    void Handle(XEvent& event)
    {
        if (event.type == SelectionRequest) {
            Serve(event.xselectionrequest);
        } else if (event.type == SelectionClear && event.xselectionclear.selection == clipboard) {
            // Another program copied: the process store keeps what it holds.
            owned = false;
        }
    }
};

X11ClipboardBridge::~X11ClipboardBridge()
{
    // Stopping joins the thread before the members go away.
    Stop();
}

bool X11ClipboardBridge::IsRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_thread.joinable() && !m_stopping;
}

bool X11ClipboardBridge::StartLocked()
{
    // Must be called with m_mutex held. An existing thread counts as running unless a stop is
    // pending.
    if (m_thread.joinable())
        return !m_stopping;
    auto connection = std::make_unique<Connection>();
    connection->display = OpenOwnDisplay(&connection->dead);
    if (!connection->display)
        return false;
    Display* d = connection->display;
    // A 1×1 input-only window serves both as the requestor for reads and as the owner for writes.
    connection->window = XCreateWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, 0,
                                       nullptr);
    XSelectInput(d, connection->window, PropertyChangeMask);
    connection->clipboard = XInternAtom(d, "CLIPBOARD", False);
    connection->targets = XInternAtom(d, "TARGETS", False);
    connection->timestamp = XInternAtom(d, "TIMESTAMP", False);
    connection->utf8 = XInternAtom(d, "UTF8_STRING", False);
    connection->text = XInternAtom(d, "TEXT", False);
    connection->incr = XInternAtom(d, "INCR", False);
    // This property receives converted data from foreign owners.
    connection->property = XInternAtom(d, "HALVO_CLIPBOARD", False);
    // The sync makes the window and atoms exist on the server before the thread uses them.
    XSync(d, False);
    if (pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        CloseOwnDisplay(d, connection->dead);
        return false;
    }
    // The raw pointer owns the connection until Stop deletes it after the join.
    m_connection = connection.release();
    m_stopping = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void X11ClipboardBridge::Run()
{
    Connection& c = *m_connection;
    while (true) {
        // Jobs are swapped out under the lock but run without it, so callers can queue more while
        // jobs run.
        std::deque<std::function<void()>> jobs;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                break;
            jobs.swap(m_jobs);
        }
        for (auto& job : jobs)
            job();
        while (!c.dead && XPending(c.display) > 0) {
            XEvent event;
            XNextEvent(c.display, &event);
            c.Handle(event);
        }
        // A dead display gets fd -1, which poll ignores. The pipe wakes the loop for new jobs or a
        // stop, and the 100 ms timeout bounds each wait.
        pollfd fds[2] = {{c.dead ? -1 : ConnectionNumber(c.display), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        poll(fds, 2, 100);
        char drain[64];
        // Draining the non-blocking pipe keeps the next poll from returning at once.
        while (read(m_wake[0], drain, sizeof drain) > 0) {
        }
    }
    // Jobs still queued are dropped; their callers stop waiting on their own.
    if (!c.dead) {
        // The window is destroyed only while the display is still usable.
        XDestroyWindow(c.display, c.window);
        XSync(c.display, False);
    }
    CloseOwnDisplay(c.display, c.dead);
}

bool X11ClipboardBridge::Call(const std::function<void(Connection&)>& job, int32_t milliseconds)
{
    // The promise is shared, so a job can still complete after its caller has stopped waiting.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    {
        std::lock_guard lock(m_mutex);
        if (!StartLocked())
            return false;
        Connection* connection = m_connection;
        // The captured pointer stays valid while the thread runs, because Stop deletes it only
        // after the join.
        m_jobs.push_back([job, done, connection] {
            job(*connection);
            done->set_value();
        });
        const char wake = 1;
        [[maybe_unused]] const ssize_t written = write(m_wake[1], &wake, 1);
    }
    // Returns false on timeout. The queued job may still run later against the captured shared
    // state.
    return finished.wait_for(std::chrono::milliseconds(milliseconds)) == std::future_status::ready;
}

void X11ClipboardBridge::Stop()
{
    std::thread thread;
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            return;
        // The thread is swapped out so the join happens without the lock, which Run takes on every
        // loop.
        m_stopping = true;
        const char wake = 1;
        [[maybe_unused]] const ssize_t written = write(m_wake[1], &wake, 1);
        thread.swap(m_thread);
    }
    thread.join();
    std::lock_guard lock(m_mutex);
    delete m_connection;
    m_connection = nullptr;
    m_jobs.clear();
    close(m_wake[0]);
    close(m_wake[1]);
    m_wake[0] = m_wake[1] = -1;
    m_stopping = false;
}

void X11ClipboardBridge::OnStoreChanged()
{
    // The call's result is ignored; the claim happens on the thread when the job runs.
    Call([](Connection& c) { c.Claim(); }, kCallWaitMilliseconds);
}

std::optional<bool> X11ClipboardBridge::OwnerHasFormat(uint32_t format)
{
    auto answer = std::make_shared<std::optional<bool>>();
    const bool finished = Call(
        [answer, format](Connection& c) {
            // With no foreign owner or no TARGETS answer, the answer stays empty even when the
            // call finishes.
            if (auto targets = c.ForeignTargets()) {
                bool has = false;
                for (Atom atom : c.TargetsOf(format))
                    has = has || std::find(targets->begin(), targets->end(), atom) != targets->end();
                *answer = has;
            }
        },
        kCallWaitMilliseconds);
    // Empty on timeout as well as when the owner is unknown.
    return finished ? *answer : std::nullopt;
}

std::optional<std::vector<uint8_t>> X11ClipboardBridge::OwnerData(uint32_t format)
{
    auto answer = std::make_shared<std::optional<std::vector<uint8_t>>>();
    const bool finished = Call(
        [answer, format](Connection& c) {
            auto targets = c.ForeignTargets();
            if (!targets)
                return;
            for (Atom atom : c.TargetsOf(format)) {
                // TEXT is skipped, so UTF8_STRING is tried before STRING.
                if (atom == c.text || std::find(targets->begin(), targets->end(), atom) == targets->end())
                    continue;
                Atom type = 0;
                auto bytes = c.Convert(atom, &type);
                if (!bytes)
                    continue;
                // STRING data is taken as one byte per character. Other text is decoded from UTF-8
                // into the store's form.
                if (format == kClipboardFormatText)
                    *answer = type == XA_STRING ? ClipboardTextFromUtf8(ClipboardTextToUtf8(*bytes))
                                                : ClipboardTextFromUtf8(*bytes);
                else
                    *answer = std::move(*bytes);
                return;
            }
        },
        kCallWaitMilliseconds);
    return finished ? *answer : std::nullopt;
}

bool X11ClipboardBridge::OwnsSelection()
{
    auto owned = std::make_shared<bool>(false);
    Call([owned](Connection& c) { *owned = XGetSelectionOwner(c.display, c.clipboard) == c.window; },
         kCallWaitMilliseconds);
    // Reports false on timeout, because the flag starts as false.
    return *owned;
}

}  // namespace pelm::platform
