#include "platform/UnreadableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace pelm::platform {
namespace {

constexpr const char* kAsideSuffix = ".unreadable";
constexpr int kMaxAsideNames = 1000;

// Renames only onto a free name: false with errno EEXIST when it is taken.
bool RenameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link takes a name only when it is free.
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    if (unlink(from.c_str()) != 0) {
        const int error = errno;
        unlink(to.c_str());
        errno = error;
        return false;
    }
    return true;
}

}  // namespace

bool MoveUnreadableFileAside(const std::string& path, std::string* keptAs)
{
    if (keptAs)
        keptAs->clear();
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    if (!S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return false;
    const std::string file(resolved);
    std::free(resolved);
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        const std::string aside = file + kAsideSuffix + (n == 1 ? std::string() : "-" + std::to_string(n));
        if (RenameWithoutReplacing(file, aside)) {
            if (keptAs)
                *keptAs = aside;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

}  // namespace pelm::platform
