/*
 * Wraps the platform clipboard store: registering format names, opening, closing and emptying it,
 * checking formats, and reading or writing raw byte blocks, with text stored under
 * kQelClipboardText. GetData and SetData trace failures through QelTrace and return false instead
 * of letting the exception escape.
 */
#include "gui/QelClipboard.h"

#include "gui/QelSystem.h"
#include "platform/ClipboardStore.h"

#include <algorithm>
#include <cstring>
#include <vector>

uint32_t QelRegisterClipboardFormat(const char* name)
{
    return pelm::platform::RegisterClipboardFormatName(name);
}

bool CQelClipboard::Open(const void* window)
{
    return pelm::platform::OpenClipboardStore(window);
}

bool CQelClipboard::Close()
{
    return pelm::platform::CloseClipboardStore();
}

bool CQelClipboard::Empty()
{
    return pelm::platform::EmptyClipboardStore();
}

bool CQelClipboard::IsFormatAvailable(uint32_t format)
{
    return pelm::platform::ClipboardStoreHasFormat(format);
}

bool CQelClipboard::GetData(uint32_t format, void* buffer, uint32_t count)
{
    try {
        auto block = pelm::platform::GetClipboardStoreData(format);
        if (!block)
            throw "Failed to get a handle.";
        // A null buffer is accepted only when count is 0; then nothing is copied and the call
        // still succeeds.
        if (count > 0 && !buffer)
            throw "Failed to lock a handle.";
        // Copy no further than the block reaches.
        size_t copied = std::min<size_t>(count, block->size());
        if (copied > 0)
            std::memcpy(buffer, block->data(), copied);
        return true;
    } catch (const char* message) {
        QelTrace("CQelClipboard::GetData - %s", message);
        return false;
    }
}

bool CQelClipboard::GetBlock(uint32_t format, std::vector<uint8_t>& out)
{
    auto block = pelm::platform::GetClipboardStoreData(format);
    if (!block)
        return false;
    // The block replaces whatever out held; when the format is missing, out is left unchanged.
    out = std::move(*block);
    return true;
}

bool CQelClipboard::GetText(char* buffer, uint32_t count)
{
    // A buffer shorter than the stored block receives no terminating zero.
    return GetData(kQelClipboardText, buffer, count);
}

bool CQelClipboard::SetData(uint32_t format, const void* data, uint32_t size)
{
    try {
        if (size > 0 && !data)
            throw "Failed to lock a handle...";
        const auto* bytes = static_cast<const uint8_t*>(data);
        // With size 0 this stores an empty block for the format.
        std::vector<uint8_t> block(bytes, bytes + size);
        if (!pelm::platform::SetClipboardStoreData(format, std::move(block)))
            throw "Failed to set data to clipboard...";
        return true;
    } catch (const char* message) {
        QelTrace("CQelClipboard::SetData - %s", message);
        return false;
    }
}

bool CQelClipboard::SetText(const std::string& text)
{
    // c_str() carries the terminating zero after the characters.
    return SetData(kQelClipboardText, text.c_str(), static_cast<uint32_t>(text.size() + 1));
}
