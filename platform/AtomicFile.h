#pragma once
// Saving a file without ever leaving it half written, and without replacing
// what the user put at the path.
//
// WriteFileAtomically: the data goes to a new file beside the target, which
// is flushed and then renamed over it; on any failure the old file stays as
// it was and no temporary file is left. A symbolic link (also a dangling one
// or a chain of links) is followed, so the link stays and the file it names
// is replaced or created. A replaced file keeps its permission bits. A path
// that is, or whose links end in, anything but a regular file or a new name
// in an existing folder (a device, a named pipe, a folder, a socket) is left
// alone and the save fails.
//
// WriteFileOrDevice: the same, except that a character device or a named
// pipe is opened and written directly (so /dev/null discards, /dev/full
// fails, and a pipe's reader gets the whole data); it is never replaced.
//
// Both answer false on failure with errno saying why.

#include <cstddef>
#include <string>

namespace pelm::platform {

bool WriteFileAtomically(const std::string& path, const void* data, size_t size);

bool WriteFileOrDevice(const std::string& path, const void* data, size_t size);

}  // namespace pelm::platform
