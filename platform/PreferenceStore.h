#pragma once
// Stand-in for a registry key: one small JSON object per key, in a file that
// is replaced atomically on every change. The store reads and writes 32-bit
// integers; every other member (a string, 1.5, an object, a number too wide)
// is carried through a rewrite as the text it had.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pelm::platform {

using PreferenceValues = std::map<std::string, int32_t>;

// One member of a key's file: its name, the JSON text of the name and of the
// value as they stood, and the value when it is an integer that fits in 32
// bits (signed or unsigned).
struct PreferenceMember {
    std::string name;
    std::string nameText;
    std::string valueText;
    std::optional<int32_t> integer;
};
// A key's file: its members in file order.
using PreferenceDocument = std::vector<PreferenceMember>;

enum class PreferenceFileState {
    Missing,     // nothing at the path
    Read,        // a JSON object, or a blank file (no members)
    Unreadable,  // something is there that gives no object: keep it
};

// The file of a key in the per-user application-data folder, or "" when the
// name cannot be a file name (empty, ".", "..", or containing '/').
std::string PreferenceFilePath(const std::string& keyName);

// Nothing for text that is not one JSON object.
std::optional<PreferenceDocument> ParsePreferenceDocument(const std::string& text);
// The integer members; a later member of the same name wins.
PreferenceValues IntegerValues(const PreferenceDocument& document);
// The first member of that name takes the value and later ones go; a new
// name is added at the end. Other members stay as they were.
void SetPreferenceInteger(PreferenceDocument& document, const std::string& name, int32_t value);
std::string FormatPreferenceDocument(const PreferenceDocument& document);

// Unreadable covers a folder or other non-file at the path, a file that
// cannot be read, and text that is not one JSON object.
PreferenceFileState ReadPreferenceDocument(const std::string& path, PreferenceDocument& document);
// Replaces the file atomically (see AtomicFile.h).
bool WritePreferenceDocument(const std::string& path, const PreferenceDocument& document);

// The integers alone, for a file this program writes afresh.
std::optional<PreferenceValues> ParsePreferenceText(const std::string& text);
std::optional<PreferenceValues> ReadPreferenceFile(const std::string& path);
std::string FormatPreferenceText(const PreferenceValues& values);
bool WritePreferenceFile(const std::string& path, const PreferenceValues& values);

}  // namespace pelm::platform
