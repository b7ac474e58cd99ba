#pragma once
// The process-wide clipboard: one block of bytes per format, format ids handed
// out by name from 0xC000 on, and the open/owner state that brackets access.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelm::platform {

constexpr uint32_t kClipboardFormatText = 1;
constexpr uint32_t kFirstRegisteredClipboardFormat = 0xC000;

// The id of a format name (compared without regard to ASCII case); the same
// name always gives the same id. 0 for an empty name or when ids run out.
uint32_t RegisterClipboardFormatName(const char* name);

// Opens the clipboard for the calling thread; false while another thread has it open.
bool OpenClipboardStore(const void* window);
// False when the calling thread does not have it open.
bool CloseClipboardStore();
// Drops every block; needs the clipboard open by the calling thread.
bool EmptyClipboardStore();
bool ClipboardStoreHasFormat(uint32_t format);
// A copy of the block of that format; nothing when absent or not open by the caller.
std::optional<std::vector<uint8_t>> GetClipboardStoreData(uint32_t format);
// Replaces the block of that format; needs the clipboard open by the calling thread.
bool SetClipboardStoreData(uint32_t format, std::vector<uint8_t> data);

// The name a format was registered under; empty for the text format and
// for ids never handed out.
std::string ClipboardFormatName(uint32_t format);
// The formats the store holds and a copy of one block, without opening the
// clipboard (for a selection owner serving other programs).
std::vector<uint32_t> ClipboardStoreFormats();
std::optional<std::vector<uint8_t>> PeekClipboardStoreData(uint32_t format);

// A clipboard shared with other programs beside the process store (the X11
// CLIPBOARD selection). The store tells it of every change, once the
// clipboard is closed after it; while another program owns the shared
// clipboard, reads and format checks ask that program first and use the
// process store only when it gives no answer. The store calls it without
// holding its own lock.
class ClipboardSelection {
public:
    virtual ~ClipboardSelection() = default;
    // The process store holds new content (or none): offer it to other programs.
    virtual void OnStoreChanged() = 0;
    // Nothing when no other program owns the shared clipboard or it did not answer.
    virtual std::optional<bool> OwnerHasFormat(uint32_t format) = 0;
    virtual std::optional<std::vector<uint8_t>> OwnerData(uint32_t format) = 0;
    // Stops serving and waits for that; the next use starts it again.
    virtual void Stop() = 0;
};
// Installs a shared clipboard (null removes it); answers the previous one.
ClipboardSelection* SetClipboardSelection(ClipboardSelection* selection);
// Stops the installed one, if any (the last plug-in instance going).
void StopClipboardSelection();

}  // namespace pelm::platform
