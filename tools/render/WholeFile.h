#pragma once
// Reads an input file front to back into memory, without seeking, so that a
// pipe (/dev/stdin, a process substitution's /dev/fd/N) serves as well as a
// file. Parsing starts only once the whole input has arrived.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace halvo::render {

// False with the reason (the system's text, or that the file is larger than
// maxBytes) when the input cannot be read whole.
bool ReadWholeFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& data, std::string& why);

}  // namespace halvo::render
