#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <system_error>
#include <vector>

namespace pelm::platform {
namespace {

// As many links as the kernel follows before it answers ELOOP.
constexpr int kMaxLinks = 40;

std::atomic<uint64_t> g_temporaryCounter {0};
std::atomic<TemporaryFileHook> g_temporaryFileHook {nullptr};

// The last failed save of this thread: its errno, and a text that says more
// than errno can (null: the system's text for it).
thread_local int t_saveError = 0;
thread_local const char* t_saveReason = nullptr;

bool Refuse(int error, const char* reason)
{
    t_saveReason = reason;
    errno = error;
    return false;
}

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

// The folder part of a path, with its slash; "" for a name in the working folder.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

uint64_t RandomBits()
{
    uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits))
        return bits;
    // No entropy yet (early boot): unique enough with O_EXCL behind it.
    bits = g_temporaryCounter.fetch_add(1) ^ (static_cast<uint64_t>(getpid()) << 40) ^
           static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    bits = (bits ^ (bits >> 30)) * 0xbf58476d1ce4e5b9ull;
    bits = (bits ^ (bits >> 27)) * 0x94d049bb133111ebull;
    return bits ^ (bits >> 31);
}

// A new, empty file in the target's folder. Its name is short, so it fits
// wherever the target's name does; mode is the replaced file's (umask
// applies), so the new contents are never more exposed than the old ones.
int CreateTemporary(const std::string& targetPath, mode_t mode, std::string& temporary)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string folder = FolderOf(targetPath);
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint64_t bits = RandomBits();
        temporary = folder + ".hv";
        for (int i = 0; i < 8; ++i, bits /= sizeof kLetters - 1)
            temporary += kLetters[bits % (sizeof kLetters - 1)];
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// After the rename: the folder's entry is what makes the new file the
// target, so it goes to disk before the save is reported done. A file system
// that cannot sync folders, or a folder we may not open, is taken as it is.
bool SyncFolder(const std::string& targetPath)
{
    const std::string folder = FolderOf(targetPath);
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool synced = fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    const int error = errno;
    close(fd);
    errno = error;
    return synced;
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

const char* NotRegularFile(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "not a regular file (a named pipe)";
    if (S_ISSOCK(mode))
        return "not a regular file (a socket)";
    if (S_ISCHR(mode))
        return "not a regular file (a character device)";
    if (S_ISBLK(mode))
        return "not a regular file (a block device)";
    return "not a regular file";
}

bool Replace(const Target& target, const void* data, size_t size)
{
    if (target.kind != TargetKind::NewName && target.kind != TargetKind::RegularFile) {
        if (S_ISDIR(target.info.st_mode)) {
            errno = EISDIR;
            return false;
        }
        return Refuse(ENOTSUP, NotRegularFile(target.info.st_mode));
    }
    const bool replacing = target.kind == TargetKind::RegularFile;
    std::string temporary;
    const int fd = CreateTemporary(target.path, replacing ? target.info.st_mode & 0777 : 0666, temporary);
    if (fd < 0)
        return false;
    const TemporaryFileHook hook = g_temporaryFileHook.load();
    // Attributes before the sync, so the file is complete on disk when it
    // gets the target's name.
    bool written = (!hook || hook(fd, temporary.c_str())) && WriteAll(fd, data, size) &&
                   (!replacing || TakeOverAttributes(fd, target.info)) && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && std::rename(temporary.c_str(), target.path.c_str()) == 0)
        return SyncFolder(target.path);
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

bool Save(const std::string& path, const void* data, size_t size, bool writeStreams)
{
    Target target;
    if (!CheckArguments(path, data, size) || !ResolveTarget(path, target))
        return false;
    if (writeStreams && target.kind == TargetKind::Stream)
        return WriteStream(target.path, data, size);
    return Replace(target, data, size);
}

// Notes why a save failed, for LastSaveError.
bool Noted(bool saved)
{
    t_saveError = saved ? 0 : errno;
    if (saved)
        t_saveReason = nullptr;
    return saved;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const void* data, size_t size)
{
    t_saveReason = nullptr;
    return Noted(Save(path, data, size, false));
}

bool WriteFileOrDevice(const std::string& path, const void* data, size_t size)
{
    t_saveReason = nullptr;
    return Noted(Save(path, data, size, true));
}

std::string LastSaveError()
{
    if (t_saveReason)
        return t_saveReason;
    if (t_saveError == 0)
        return {};
    return std::error_code(t_saveError, std::generic_category()).message();
}

void SetTemporaryFileHook(TemporaryFileHook hook)
{
    g_temporaryFileHook.store(hook);
}

}  // namespace pelm::platform
