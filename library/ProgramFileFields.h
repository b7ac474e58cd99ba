#pragma once
// What the sound library reads from a program file: a file whose header is a
// program file's of this product is classified by its total size, and the
// current layout's type and texts are read at fixed offsets. Any other file
// gives nothing, so the browser never shows its bytes as texts.

#include <cstdint>
#include <string>

namespace pelm::synth {

struct ProgramFileFields {
    int32_t typeId = -1;
    std::string typeText;
    std::string infoName;
    std::string infoText;
};

inline constexpr int64_t kProgramFileSizeOldest = 2108;   // 60-byte header + 2048-byte record
inline constexpr int64_t kProgramFileSizeOlder = 2700;    // 60 + 2640
inline constexpr int64_t kProgramFileSizeCurrent = 2805;  // 60 + 2745

inline constexpr int64_t kFileOffsetTypeId = 2700;
inline constexpr int64_t kFileOffsetTypeText = 2708;
inline constexpr int64_t kTypeTextWidth = 32;
inline constexpr int64_t kFileOffsetInfoName = 2757;
inline constexpr int64_t kFileOffsetInfoText = 2781;
inline constexpr int64_t kInfoTextWidth = 24;

// Reads the fields as the size decides: the current size gives the stored
// values, the two older sizes type -1 and "No tag", anything else (or a file
// that cannot be read, or whose header is not a program file's) type -1 and
// empty texts. isCurrentLayout tells whether the file was a program file of
// the current size and was read whole.
ProgramFileFields ReadProgramFileFields(const std::string& path, bool* isCurrentLayout = nullptr);

}  // namespace pelm::synth
