#pragma once
// The process clipboard shared through the X11 CLIPBOARD selection, on a
// connection and a thread of its own. After a copy the process owns the
// selection and serves TARGETS, TIMESTAMP, text (UTF8_STRING, STRING, TEXT)
// and each private format as a target named like the format's registered
// name, so two host processes exchange programs. While another client owns
// the selection, reads and format checks ask it (targets, then data, each
// with a bounded wait); while we own it, or without an answer, the process
// store answers. Losing the selection drops nothing from the store.
//
// It starts with the first copy or read that finds a display and runs until
// Stop (the last plug-in instance going, the library being unloaded).

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/ClipboardStore.h"

namespace pelm::platform {

// Text between the store's CF_TEXT blocks (Latin-1, zero-terminated) and the
// selection's UTF8_STRING.
std::vector<uint8_t> ClipboardTextToUtf8(const std::vector<uint8_t>& block);
// UTF-8 to a zero-terminated Latin-1 block; characters beyond Latin-1 become '?'.
std::vector<uint8_t> ClipboardTextFromUtf8(const std::vector<uint8_t>& utf8);

class X11ClipboardBridge : public ClipboardSelection {
public:
    X11ClipboardBridge() = default;
    ~X11ClipboardBridge() override;
    X11ClipboardBridge(const X11ClipboardBridge&) = delete;
    X11ClipboardBridge& operator=(const X11ClipboardBridge&) = delete;

    void OnStoreChanged() override;
    std::optional<bool> OwnerHasFormat(uint32_t format) override;
    std::optional<std::vector<uint8_t>> OwnerData(uint32_t format) override;
    void Stop() override;

    bool IsRunning() const;
    // Whether this process owns the CLIPBOARD selection (asked on the bridge's thread).
    bool OwnsSelection();

private:
    struct Connection;
    // Runs a job on the bridge's thread and waits for it, at most the time;
    // false when the bridge cannot run or the job did not finish in time.
    bool Call(const std::function<void(Connection&)>& job, int32_t milliseconds);
    bool StartLocked();
    void Run();

    mutable std::mutex m_mutex;
    std::thread m_thread;
    Connection* m_connection = nullptr;  // the thread's; set while it runs
    std::deque<std::function<void()>> m_jobs;
    int m_wake[2] = {-1, -1};
    bool m_stopping = false;
};

}  // namespace pelm::platform
