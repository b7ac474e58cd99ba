#pragma once
// Saving a file without ever leaving it half written, and without replacing
// what the user put at the path.
//
// WriteFileAtomically: the data goes to a new file with a short name in the
// target's folder (so every name the file system accepts can be saved), made
// with the replaced file's permission bits so its contents are never more
// exposed than the old file's; it takes over the old file's owner and mode,
// is flushed to disk, renamed over the target, and then the folder is flushed
// too, so a save reported done survives a power cut. On any failure before
// the rename the old file stays as it was and no temporary file is left (a
// folder sync that fails after it is reported with the new file in place). A
// symbolic link (also a dangling one or a chain of links) is followed, so the
// link stays and the file it names is replaced or created (beside that file,
// which may lie on another file system than the link). A new file gets 0666
// less the umask. A path that is, or whose links end in, anything but a
// regular file or a new name in an existing folder is left alone and the save
// fails: a folder with EISDIR; a device, a named pipe or a socket, which is
// never opened, with ENOTSUP and LastSaveError saying it is not a regular
// file.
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

// Why this thread's last save through the functions above failed, to follow
// "cannot write <path>: " in a message: the system's text for errno, or for a
// path that is not a regular file one that says so ("not a regular file (a
// socket)"). Empty after a save that succeeded.
std::string LastSaveError();

// Test seam: called on the saving thread right after a temporary file was
// made (its descriptor, still empty, and its path). Answering false fails the
// save at that point with the errno the hook leaves. Null: none.
using TemporaryFileHook = bool (*)(int fd, const char* temporary);
void SetTemporaryFileHook(TemporaryFileHook hook);

}  // namespace pelm::platform
