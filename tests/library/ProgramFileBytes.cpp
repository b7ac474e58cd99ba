/*
 * Builds program-file byte images for the library tests. ProgramFileOfSize fills the file with
 * 0x5A and lays a 60-byte big-endian header over its start, cut off when the file is shorter.
 * CurrentProgramFile starts from a 2805-byte image and writes a little-endian type id and three
 * fixed-width texts into it.
 */
#include "ProgramFileBytes.h"

#include <algorithm>

namespace halvo::test {

namespace {

// Zeroes the whole field, then copies at most width bytes: a 30-character text in a 24-byte field
// keeps 24 characters and no NUL.
void PutText(std::vector<uint8_t>& bytes, size_t offset, size_t width, const std::string& text) {
    std::fill(bytes.begin() + long(offset), bytes.begin() + long(offset + width), 0);
    std::copy_n(text.begin(), std::min(width, text.size()), bytes.begin() + long(offset));
}

}  // namespace

std::vector<uint8_t> ProgramFileOfSize(size_t size) {
    std::vector<uint8_t> bytes(size, 0x5A);
    // The program-file header, big-endian, cut where the file ends.
    std::vector<uint8_t> header(60, 0);
    const auto put = [&](size_t offset, const char* text) { std::copy_n(text, 4, header.begin() + long(offset)); };
    const auto putNumber = [&](size_t offset, uint32_t value) {
        for (size_t k = 0; k < 4; ++k) {
            header[offset + k] = uint8_t(value >> (24 - 8 * k));
        }
    };
    put(0, "CcnK");
    put(8, "FPCh");
    putNumber(12, 1);
    put(16, "ZWDS");
    putNumber(20, 1);
    putNumber(24, 224);
    put(28, "Test");
    // Holds the byte count after the header: 2805 gives 2745, and sizes up to 60 give 0.
    putNumber(56, size > 60 ? uint32_t(size - 60) : 0);
    std::copy_n(header.begin(), std::min<size_t>(header.size(), size), bytes.begin());
    return bytes;
}

std::vector<uint8_t> CurrentProgramFile(int32_t typeId, const std::string& typeText, const std::string& infoName,
                                        const std::string& infoText) {
    std::vector<uint8_t> bytes = ProgramFileOfSize(2805);
    const uint32_t id = uint32_t(typeId);
    // Little-endian, unlike the header: 5 is stored as 05 00 00 00.
    for (int i = 0; i < 4; ++i) {
        bytes[2700 + size_t(i)] = uint8_t(id >> (8 * i));
    }
    PutText(bytes, 2708, 32, typeText);
    PutText(bytes, 2757, 24, infoName);
    PutText(bytes, 2781, 24, infoText);
    return bytes;
}

}  // namespace halvo::test
