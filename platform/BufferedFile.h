#pragma once
// Buffered files over the C runtime, and the folder helpers the plug-in, the
// effect unit and the editors build their settings paths with.

#include <cstdint>
#include <cstdio>

class BufferedFile {
public:
    // Open flags: access = flags & 3 (1 read existing, 2 create or truncate,
    // 3 update existing); 8 selects binary mode, which on this platform is the
    // same as text mode.
    enum : int32_t { kRead = 1, kWrite = 2, kUpdate = 3, kBinary = 8 };
    // Seek origins; any other value counts from the beginning.
    enum : int32_t { kFromCurrent = 0, kFromEnd = 1, kFromBeginning = 2 };

    BufferedFile() = default;
    // Closes a stream the owner left open.
    virtual ~BufferedFile();
    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;

    // False for access 0, an open object, or a stream the runtime refuses.
    virtual bool Open(const char* path, int32_t flags);
    // False when nothing is open or the runtime's close fails (the stream is kept).
    virtual bool Close();
    // Bytes moved; 0 when closed or for a count below 1.
    virtual int32_t Read(void* buffer, int32_t count);
    virtual int32_t Write(const void* buffer, int32_t count);
    virtual bool Seek(int32_t offset, int32_t origin);
    // Stores the low 32 bits of the position.
    virtual bool GetPosition(uint32_t* position);
    virtual bool IsOpen() const { return m_pStream != nullptr; }

    // Creates every folder of the path in turn: each prefix ending in '/',
    // then the whole path. Failures are ignored; an empty path or one longer
    // than PATH_MAX creates nothing.
    static void CreateDirectories(const char* path);

private:
    FILE* m_pStream = nullptr;
};

// Size of a file; false for a folder or a missing path (size untouched).
bool GetFileSizeOf(const char* path, uint64_t* size);

// Writes base + "/" + folder1 [+ "/" + folder2] into destination, where base
// is the per-user (perUser) or common application-data folder. folder2 without
// folder1 is ignored. Writes only when the whole path and its terminating zero
// fit in capacity bytes; otherwise, or without a base folder, destination is
// left unchanged. The per-user base is created when missing.
void GetAppDataPath(char* destination, int32_t capacity, const char* folder1, const char* folder2,
                       bool perUser);
