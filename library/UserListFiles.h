#pragma once
// The favourites and program-change list files: a JSON array of objects
// {"index", "patch", "path"} in that key order, written by JUCE's JSON writer
// (2-space indent, CR LF) and replaced as a whole through a temporary file.

#include <cstdint>
#include <string>
#include <vector>

namespace pelm::synth {

struct UserListEntry {
    int32_t index = -1;
    int32_t patch = -1;
    std::string path;
};

// The entries of a list file's text. Text that is not JSON, or JSON whose top
// level is not an array, gives none; elements that are not objects are
// skipped; a missing "path" reads as "". With slotIndexes, "index" must be an
// integer 0..127 or the element is skipped; without, "index" is not read.
std::vector<UserListEntry> ParseUserList(const std::string& text, bool slotIndexes);
// The file text: "[]" for no entries.
std::string FormatUserList(const std::vector<UserListEntry>& entries);

// false when the file does not exist or cannot be read.
bool ReadUserListFile(const std::string& path, std::string& text);
// Creates an empty file (and its folders) when none exists.
bool CreateEmptyUserListFile(const std::string& path);
// Writes a temporary file beside the target and renames it over the target
// (a link is followed and stays); on any failure the old file stays as it
// was and the answer is false.
bool ReplaceUserListFile(const std::string& path, const std::string& text);

}  // namespace pelm::synth
