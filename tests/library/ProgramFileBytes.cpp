#include "ProgramFileBytes.h"

#include <algorithm>

namespace halvo::test {

namespace {

void PutText(std::vector<uint8_t>& bytes, size_t offset, size_t width, const std::string& text) {
    std::fill(bytes.begin() + long(offset), bytes.begin() + long(offset + width), 0);
    std::copy_n(text.begin(), std::min(width, text.size()), bytes.begin() + long(offset));
}

}  // namespace

std::vector<uint8_t> ProgramFileOfSize(size_t size) {
    std::vector<uint8_t> bytes(size, 0x5A);
    const char magic[] = "CcnK";
    std::copy_n(magic, std::min<size_t>(4, size), bytes.begin());
    return bytes;
}

std::vector<uint8_t> CurrentProgramFile(int32_t typeId, const std::string& typeText, const std::string& infoName,
                                        const std::string& infoText) {
    std::vector<uint8_t> bytes = ProgramFileOfSize(2805);
    const uint32_t id = uint32_t(typeId);
    for (int i = 0; i < 4; ++i) {
        bytes[2700 + size_t(i)] = uint8_t(id >> (8 * i));
    }
    PutText(bytes, 2708, 32, typeText);
    PutText(bytes, 2757, 24, infoName);
    PutText(bytes, 2781, 24, infoText);
    return bytes;
}

}  // namespace halvo::test
