#pragma once
// The process-wide clipboard: one block of bytes per format, format ids handed
// out by name from 0xC000 on, and the open/owner state that brackets access.

#include <cstdint>
#include <optional>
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

}  // namespace pelm::platform
