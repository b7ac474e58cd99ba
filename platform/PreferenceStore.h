#pragma once
// Stand-in for a registry key: one small JSON object of 32-bit integers per
// key, in a file that is replaced atomically on every change.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace pelm::platform {

using PreferenceValues = std::map<std::string, int32_t>;

// The file of a key in the per-user application-data folder, or "" when the
// name cannot be a file name (empty, ".", "..", or containing '/').
std::string PreferenceFilePath(const std::string& keyName);

// Parses a JSON object; members whose value is not an integer that fits in 32
// bits (signed or unsigned) are skipped. Nothing for an unreadable file or
// text that is not a JSON object.
std::optional<PreferenceValues> ParsePreferenceText(const std::string& text);
std::optional<PreferenceValues> ReadPreferenceFile(const std::string& path);

std::string FormatPreferenceText(const PreferenceValues& values);
// Replaces the file atomically (see AtomicFile.h).
bool WritePreferenceFile(const std::string& path, const PreferenceValues& values);

}  // namespace pelm::platform
