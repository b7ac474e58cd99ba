/*
 * Reads in chunks of at most 64 KiB, growing the buffer before each read and trimming it to what
 * actually arrived.
 */
#include "render/WholeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace halvo::render {

bool ReadWholeFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& data, std::string& why) {
  data.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  constexpr size_t kStep = size_t(1) << 16;
  bool ok = true;
  for (;;) {
    // One byte beyond the limit tells a file that is too large.
    const size_t have = data.size();
    // Reads never go past maxBytes + 1 in total: with maxBytes 100000 and 65536 bytes held, the
    // step is 34465.
    const size_t step = std::min(kStep, maxBytes + 1 - have);
    data.resize(have + step);
    const ssize_t n = ::read(fd, data.data() + have, step);
    if (n < 0 && errno == EINTR) {
      // Undoes the growth so the retry starts again from the same size.
      data.resize(have);
      continue;
    }
    if (n < 0) {
      why = std::strerror(errno);
      ok = false;
      break;
    }
    data.resize(have + static_cast<size_t>(n));
    if (n == 0) break;
    if (data.size() > maxBytes) {
      // The size is rounded down to whole MiB, so a limit of 1.5 MiB reads as 1 MiB.
      why = "larger than " + std::to_string(maxBytes >> 20) + " MiB";
      ok = false;
      break;
    }
  }
  ::close(fd);
  // On failure the caller gets an empty buffer, never a partial one.
  if (!ok) data.clear();
  return ok;
}

}  // namespace halvo::render
