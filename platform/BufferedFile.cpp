/*
 * Wraps a C stdio stream in a class that owns it from Open until Close or destruction, and adds
 * free helpers for a file's size and for settings folders. GetAppDataPath builds on the
 * special-folder lookup and on CreateDirectories, so the per-user base folder exists before a path
 * under it is handed out.
 */
#include "platform/BufferedFile.h"

#include "platform/SpecialFolders.h"

#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <string>

BufferedFile::~BufferedFile()
{
    if (m_pStream)
        std::fclose(m_pStream);
}

bool BufferedFile::Open(const char* path, int32_t flags)
{
    if (m_pStream || !path)
        return false;
    // Text and binary mode are the same on this platform.
    const char* mode = nullptr;
    // Only the two access bits pick the mode; kBinary (8) and any other high bits are ignored, and
    // access 0 fails.
    switch (flags & 3) {
    case kRead: mode = "rb"; break;
    case kWrite: mode = "wb"; break;
    case kUpdate: mode = "r+b"; break;
    default: return false;
    }
    m_pStream = std::fopen(path, mode);
    return m_pStream != nullptr;
}

bool BufferedFile::Close()
{
    if (!m_pStream)
        return false;
    if (std::fclose(m_pStream) != 0) {
        // POSIX leaves the stream unusable after a failed fclose; forgetting it
        // avoids a second close of a freed stream.
        m_pStream = nullptr;
        return false;
    }
    m_pStream = nullptr;
    return true;
}

int32_t BufferedFile::Read(void* buffer, int32_t count)
{
    if (!m_pStream || !buffer || count < 1)
        return 0;
    // The runtime moves at most count one-byte items, so the result always fits back in int32_t; a
    // short count means end of file or an error.
    return static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(count), m_pStream));
}

int32_t BufferedFile::Write(const void* buffer, int32_t count)
{
    if (!m_pStream || !buffer || count < 1)
        return 0;
    return static_cast<int32_t>(std::fwrite(buffer, 1, static_cast<size_t>(count), m_pStream));
}

bool BufferedFile::Seek(int32_t offset, int32_t origin)
{
    if (!m_pStream)
        return false;
    // Any unknown origin, like kFromBeginning, maps to SEEK_SET; the int32_t offset limits a
    // single seek to about 2 GiB either way.
    int whence = origin == kFromCurrent ? SEEK_CUR : origin == kFromEnd ? SEEK_END : SEEK_SET;
    return std::fseek(m_pStream, offset, whence) == 0;
}

bool BufferedFile::GetPosition(uint32_t* position)
{
    if (!m_pStream || !position)
        return false;
    long where = std::ftell(m_pStream);
    if (where < 0)
        return false;
    *position = static_cast<uint32_t>(static_cast<unsigned long>(where));
    return true;
}

void BufferedFile::CreateDirectories(const char* path)
{
    if (!path)
        return;
    const size_t length = std::strlen(path);
    if (length == 0 || length > PATH_MAX)
        return;
    size_t end = 0;
    while (end < length) {
        const char* slash = std::strchr(path + end, '/');
        // For "a/b/c" the prefixes are "a/", "a/b/", then "a/b/c"; for "/x" the first is the root
        // "/", and a path ending in '/' stops after its last prefix.
        end = slash ? static_cast<size_t>(slash - path) + 1 : length;
        std::string prefix(path, end);
        // Existing folders and the root simply fail.
        mkdir(prefix.c_str(), 0777);
    }
}

bool GetFileSizeOf(const char* path, uint64_t* size)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a file reports the size of the file it names.
    if (!path || !size || stat(path, &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    *size = static_cast<uint64_t>(info.st_size);
    return true;
}

void GetAppDataPath(char* destination, int32_t capacity, const char* folder1, const char* folder2,
                       bool perUser)
{
    using pelm::platform::SpecialFolder;
    using pelm::platform::SpecialFolderKind;
    if (!destination)
        return;
    std::string path = SpecialFolder(perUser ? SpecialFolderKind::UserAppData : SpecialFolderKind::CommonAppData);
    if (path.empty())
        return;
    // Only the base folder is created; folder1 and folder2 are appended afterwards and left for
    // the caller to create.
    if (perUser)
        BufferedFile::CreateDirectories(path.c_str());
    if (folder1) {
        path += '/';
        path += folder1;
        if (folder2) {
            path += '/';
            path += folder2;
        }
    }
    // The check comes before any copy, so a path of exactly capacity characters, with no room for
    // its zero, leaves destination as it was.
    if (capacity <= 0 || path.size() >= static_cast<size_t>(capacity))
        return;
    std::memcpy(destination, path.c_str(), path.size() + 1);
}
