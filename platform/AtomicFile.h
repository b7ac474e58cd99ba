#pragma once
// Replacing a file without ever leaving it half written: the data goes to a
// new file in the same folder, which is flushed and then renamed over the
// target. On any failure the old file stays as it was.

#include <cstddef>
#include <string>

namespace pelm::platform {

bool WriteFileAtomically(const std::string& path, const void* data, size_t size);

}  // namespace pelm::platform
