#pragma once
// The favourites and program-change list files: a JSON array of objects
// {"index", "patch", "path"} in that key order, written by JUCE's JSON writer
// (2-space indent, CR LF) and replaced as a whole through a temporary file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelm::synth {

struct UserListEntry {
    int32_t index = -1;
    int32_t patch = -1;
    std::string path;
};

// The entries of a list file's text: elements that are not objects are
// skipped; a missing "path" reads as "". With slotIndexes, "index" must be an
// integer 0..127 or the element is skipped; without, "index" is not read.
// Blank text is an empty list; nothing for text that is not JSON or whose
// top level is not an array.
std::optional<std::vector<UserListEntry>> ParseUserListText(const std::string& text, bool slotIndexes);
// The same, with no entries for text that is not a list.
std::vector<UserListEntry> ParseUserList(const std::string& text, bool slotIndexes);
// The file text: "[]" for no entries.
std::string FormatUserList(const std::vector<UserListEntry>& entries);

enum class UserListFileState {
    Missing,     // nothing at the path
    Read,        // a list, or an empty file
    Unreadable,  // something is there that gives no list: keep it
};

// false when the file does not exist or cannot be read.
bool ReadUserListFile(const std::string& path, std::string& text);
// Reads and parses the file at path. Unreadable covers a folder or other
// non-file at the path, a file that cannot be read, text that is not JSON and
// JSON whose top level is not an array.
UserListFileState ReadUserList(const std::string& path, bool slotIndexes, std::vector<UserListEntry>& entries);
// Creates an empty file (and its folders) when none exists.
bool CreateEmptyUserListFile(const std::string& path);
// Writes a temporary file beside the target and renames it over the target
// (a link is followed and stays); on any failure the old file stays as it
// was and the answer is false.
bool ReplaceUserListFile(const std::string& path, const std::string& text);
// Replaces the file as above unless it is Unreadable now: such a file is first
// moved aside ("Favorite.json.unreadable", see UnreadableFile.h), and when it
// cannot be moved nothing is written and the answer is false.
bool ReplaceUserListFileKeepingUnreadable(const std::string& path, const std::string& text);

}  // namespace pelm::synth
