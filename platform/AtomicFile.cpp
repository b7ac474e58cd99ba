#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace pelm::platform {
namespace {

// As many links as the kernel follows before it answers ELOOP.
constexpr int kMaxLinks = 40;

std::atomic<unsigned> g_temporaryCounter {0};

enum class TargetKind { NewName, RegularFile, Stream, Other };

// What the path names once its links are followed.
struct Target {
    std::string path;
    TargetKind kind = TargetKind::NewName;
    struct stat info {};
};

bool ReadLink(const std::string& path, off_t sizeHint, std::string& contents)
{
    std::vector<char> buffer(static_cast<size_t>(sizeHint > 0 ? sizeHint : 255) + 1);
    for (;;) {
        const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return false;
        if (static_cast<size_t>(length) < buffer.size()) {
            contents.assign(buffer.data(), static_cast<size_t>(length));
            return true;
        }
        buffer.resize(buffer.size() * 2);  // the link changed while we read it
    }
}

// Follows links one by one as the kernel would: a relative link is read from
// the folder the link is in. Nothing is opened, so a named pipe never blocks.
bool ResolveTarget(const std::string& path, Target& target)
{
    std::string current = path;
    for (int links = 0;; ++links) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT)
                return false;
            target.path = current;
            target.kind = TargetKind::NewName;  // a missing folder fails when the file is made
            return true;
        }
        if (!S_ISLNK(info.st_mode)) {
            target.path = current;
            target.info = info;
            if (S_ISREG(info.st_mode))
                target.kind = TargetKind::RegularFile;
            else if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode))
                target.kind = TargetKind::Stream;
            else
                target.kind = TargetKind::Other;
            return true;
        }
        if (links == kMaxLinks) {
            errno = ELOOP;
            return false;
        }
        std::string next;
        if (!ReadLink(current, info.st_size, next) || next.empty()) {
            if (next.empty())
                errno = ENOENT;
            return false;
        }
        const size_t slash = current.rfind('/');
        if (next[0] != '/' && slash != std::string::npos)
            next.insert(0, current, 0, slash + 1);
        current = std::move(next);
    }
}

// A new file beside the target, created with the usual permissions (umask applies).
int CreateTemporary(const std::string& path, std::string& temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(g_temporaryCounter++);
        int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool WriteAll(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0)
            errno = EIO;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The replaced file's permission bits, and its owner when we may set it (a
// save run as root leaves a user's file theirs). The owner goes first: a
// change of owner clears the set-id bits.
bool TakeOverAttributes(int fd, const struct stat& old)
{
    if (geteuid() == 0 && (old.st_uid != geteuid() || old.st_gid != getegid())) {
        // Best effort: where the file system refuses, the save still goes ahead.
        [[maybe_unused]] const bool given = fchown(fd, old.st_uid, old.st_gid) == 0;
    }
    return fchmod(fd, old.st_mode & 07777) == 0;
}

bool Replace(const Target& target, const void* data, size_t size)
{
    if (target.kind != TargetKind::NewName && target.kind != TargetKind::RegularFile) {
        errno = target.kind == TargetKind::Other && S_ISDIR(target.info.st_mode) ? EISDIR : EEXIST;
        return false;
    }
    std::string temporary;
    const int fd = CreateTemporary(target.path, temporary);
    if (fd < 0)
        return false;
    bool written = WriteAll(fd, data, size) && fsync(fd) == 0 &&
                   (target.kind == TargetKind::NewName || TakeOverAttributes(fd, target.info));
    int error = errno;
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && std::rename(temporary.c_str(), target.path.c_str()) == 0)
        return true;
    if (written)
        error = errno;
    unlink(temporary.c_str());
    errno = error;
    return false;
}

bool WriteStream(const std::string& path, const void* data, size_t size)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, data, size);
    const int error = errno;
    if (close(fd) != 0 && written)
        return false;
    errno = error;
    return written;
}

bool CheckArguments(const std::string& path, const void* data, size_t size)
{
    if (path.empty() || (!data && size > 0)) {
        errno = EINVAL;
        return false;
    }
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const void* data, size_t size)
{
    Target target;
    return CheckArguments(path, data, size) && ResolveTarget(path, target) && Replace(target, data, size);
}

bool WriteFileOrDevice(const std::string& path, const void* data, size_t size)
{
    Target target;
    if (!CheckArguments(path, data, size) || !ResolveTarget(path, target))
        return false;
    if (target.kind == TargetKind::Stream)
        return WriteStream(target.path, data, size);
    return Replace(target, data, size);
}

}  // namespace pelm::platform
