/*
 * Derives the class ID from the wrapped plug-in's unique ID and product name. ClassIdText writes
 * 32 hex digits, and BridgeClassId reads them back as four 8-digit groups to build the FUID.
 */
#include "VST3Wrapper/ClassId.h"

#include <cstdio>
#include <cstdlib>

namespace pelm::vst3wrapper {

std::string ClassIdText(int32_t uniqueId, const char* productName)
{
    char text[33];
    // Six fixed digits plus eight for the ID fill 14 characters, and nine name bytes add 18,
    // making 32; that fits text[33] with its terminator.
    int length = std::snprintf(text, sizeof text, "%06X%08X", 0x565354u, static_cast<uint32_t>(uniqueId));
    // After the first zero byte, or for a null name, the remaining bytes are written as 00, so
    // nothing past the terminator is read.
    bool ended = productName == nullptr;
    for (int i = 0; i < 9; ++i) {
        unsigned char byte = ended ? 0 : static_cast<unsigned char>(productName[i]);
        if (byte == 0)
            ended = true;
        if (byte >= 'A' && byte <= 'Z')
            byte = static_cast<unsigned char>(byte - 'A' + 'a');
        length += std::snprintf(text + length, sizeof text - static_cast<size_t>(length), "%02X", byte);
    }
    return std::string(text, static_cast<size_t>(length));
}

Steinberg::FUID BridgeClassId(int32_t uniqueId, const char* productName)
{
    std::string text = ClassIdText(uniqueId, productName);
    auto part = [&](size_t start) {
        return static_cast<Steinberg::uint32>(std::strtoul(text.substr(start, 8).c_str(), nullptr, 16));
    };
    // The 32-bit part, the two 16-bit parts (digits 8-15) and the eight bytes
    // (digits 16-31), each group read most significant first.
    return Steinberg::FUID(part(0), part(8), part(16), part(24));
}

}  // namespace pelm::vst3wrapper
