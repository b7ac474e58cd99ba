/*
 * Thin layer over the platform clipboard store. Open, Close, Empty, format queries and
 * registration pass straight through, while the data calls move bytes between caller memory and
 * the store's byte blocks. GetData and SetData throw C-string messages internally, catch them,
 * trace them and answer false, so no exception leaves these methods.
 */
#include "gui/GuiClipboard.h"

#include "gui/GuiSystem.h"
#include "platform/ClipboardStore.h"

#include <algorithm>
#include <cstring>
#include <vector>

uint32_t GuiRegisterClipboardFormat(const char* name)
{
    return pelm::platform::RegisterClipboardFormatName(name);
}

bool GuiClipboard::Open(const void* window)
{
    return pelm::platform::OpenClipboardStore(window);
}

bool GuiClipboard::Close()
{
    return pelm::platform::CloseClipboardStore();
}

bool GuiClipboard::Empty()
{
    return pelm::platform::EmptyClipboardStore();
}

bool GuiClipboard::IsFormatAvailable(uint32_t format)
{
    return pelm::platform::ClipboardStoreHasFormat(format);
}

bool GuiClipboard::GetData(uint32_t format, void* buffer, uint32_t count)
{
    try {
        auto block = pelm::platform::GetClipboardStoreData(format);
        if (!block)
            throw "Failed to get a handle.";
        // A nonzero count needs a buffer; a zero count with no buffer is accepted and only reports
        // whether the block exists.
        if (count > 0 && !buffer)
            throw "Failed to lock a handle.";
        // Copy no further than the block reaches.
        size_t copied = std::min<size_t>(count, block->size());
        // Example: count 100 and a 40-byte block copy 40 bytes and leave the rest of the buffer as
        // it was; the answer is true even when nothing is copied.
        if (copied > 0)
            std::memcpy(buffer, block->data(), copied);
        return true;
    } catch (const char* message) {
        GuiTrace("GuiClipboard::GetData - %s", message);
        return false;
    }
}

bool GuiClipboard::GetBlock(uint32_t format, std::vector<uint8_t>& out)
{
    auto block = pelm::platform::GetClipboardStoreData(format);
    if (!block)
        return false;
    // The block is moved into out, replacing whatever out held.
    out = std::move(*block);
    return true;
}

bool GuiClipboard::GetText(char* buffer, uint32_t count)
{
    return GetData(kGuiClipboardText, buffer, count);
}

bool GuiClipboard::SetData(uint32_t format, const void* data, uint32_t size)
{
    try {
        if (size > 0 && !data)
            throw "Failed to lock a handle...";
        const auto* bytes = static_cast<const uint8_t*>(data);
        // The bytes are copied into a vector that the store takes over; a zero size gives an empty
        // block.
        std::vector<uint8_t> block(bytes, bytes + size);
        if (!pelm::platform::SetClipboardStoreData(format, std::move(block)))
            throw "Failed to set data to clipboard...";
        return true;
    } catch (const char* message) {
        GuiTrace("GuiClipboard::SetData - %s", message);
        return false;
    }
}

bool GuiClipboard::SetText(const std::string& text)
{
    // c_str() carries the terminating zero after the characters.
    return SetData(kGuiClipboardText, text.c_str(), static_cast<uint32_t>(text.size() + 1));
}
