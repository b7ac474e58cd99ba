#pragma once
// The render's WAV on standard output: "-", /dev/stdout, /dev/fd/1 or
// /proc/self/fd/1 means descriptor 1 as the shell opened it, so a pipe, a
// terminal or a file opened for appending (>>) gets the stream; the path is
// never resolved and replaced.

#include <cstddef>
#include <string>

namespace halvo::render {

bool NamesStandardOutput(const std::string& path);

// Writes all of the bytes to descriptor 1; false with errno on failure.
bool WriteStandardOutput(const void* data, size_t size);

}  // namespace halvo::render
