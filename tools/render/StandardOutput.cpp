/*
 * Recognises the names that mean descriptor 1, and writes a buffer there in full by looping over
 * partial writes.
 */
#include "render/StandardOutput.h"

#include <unistd.h>

#include <cerrno>

namespace halvo::render {

bool NamesStandardOutput(const std::string& path) {
  return path == "-" || path == "/dev/stdout" || path == "/dev/fd/1" || path == "/proc/self/fd/1";
}

bool WriteStandardOutput(const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes, size);
    // A signal arrived before any byte was written, so the same chunk is retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // A write of zero bytes would loop forever, so it is reported as EIO to give callers an errno.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace halvo::render
