#pragma once
// Program files of the sizes the sound library classifies, with the current
// layout's type and texts at their file offsets.

#include <cstdint>
#include <string>
#include <vector>

namespace halvo::test {

// A program file's header (cut to size) followed by filler bytes.
std::vector<uint8_t> ProgramFileOfSize(size_t size);
// A 2805-byte file; texts longer than their field fill it with no NUL.
std::vector<uint8_t> CurrentProgramFile(int32_t typeId, const std::string& typeText, const std::string& infoName = "",
                                        const std::string& infoText = "");

}  // namespace halvo::test
