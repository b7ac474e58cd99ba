#pragma once
// Clipboard access. Callers bracket their work with Open and Close and empty
// the clipboard before they set data.

#include <cstdint>
#include <string>
#include <vector>

// The plain-text format.
constexpr uint32_t kGuiClipboardText = 1;

// Registers a private format by name and answers its id (0xC000 and up; the
// same name gives the same id); 0 for an empty name.
uint32_t GuiRegisterClipboardFormat(const char* name);
inline uint32_t RegisterClipboardFormatA(const char* name) { return GuiRegisterClipboardFormat(name); }

class GuiClipboard {
public:
    GuiClipboard() = default;
    virtual ~GuiClipboard() = default;

    // Opens the clipboard for the window's thread; false while another has it open.
    bool Open(const void* window);
    bool Close();
    // Empties the clipboard; it must be open.
    bool Empty();
    bool IsFormatAvailable(uint32_t format);
    // Copies the block of that format into buffer, at most count bytes and
    // never more than the block holds; false when there is no such block.
    bool GetData(uint32_t format, void* buffer, uint32_t count);
    // The whole block of that format, at its own size; false when there is none.
    bool GetBlock(uint32_t format, std::vector<uint8_t>& out);
    // The same for the text format.
    bool GetText(char* buffer, uint32_t count);
    // Puts size bytes under the format; false when the clipboard refuses them.
    bool SetData(uint32_t format, const void* data, uint32_t size);
    // Puts the text followed by a terminating zero under the text format.
    bool SetText(const std::string& text);
};
