/*
 * Reads the descriptive fields of a preset program file without parsing the rest of it. The file
 * is opened non-blocking, and fstat must show a regular file whose size is one of three known
 * layout sizes. The fixed header is then read and checked, and only for the current layout is the
 * whole file read to take its type id and texts. Every failing step returns a default-constructed
 * ProgramFileFields, and isCurrentLayout turns true only when the full path succeeds.
 */
#include "library/ProgramFileFields.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace pelm::synth {

namespace {

// Owns the descriptor and closes it on every return of ReadProgramFileFields; a failed open leaves
// -1, which Get reports.
class FileDescriptor {
public:
    // Non-blocking, so a FIFO or device among the presets cannot stall a scan;
    // only regular files are read.
    explicit FileDescriptor(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// pread reads at offsets counted from the start of the file, so the header read and the later
// whole-file read both begin at byte 0. Zero bytes (end of file) or an error fails the read, so a
// file shorter than count fails.
bool ReadWhole(int fd, uint8_t* out, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, out + done, count - done, off_t(done));
        if (n <= 0) {
            return false;
        }
        done += size_t(n);
    }
    return true;
}

uint32_t ReadBe32(const uint8_t* bytes) {
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

// Packs four characters big-endian, the same way ReadBe32 does, so a tag compares as one integer.
constexpr uint32_t FourChars(const char (&text)[5]) {
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

constexpr int64_t kHeaderSize = 60;

// The header as the plug-in's program reader wants it: the container and
// program-chunk magics, one of this product's file ids (old and new), and a
// chunk that lies inside the file.
bool IsProgramFileHeader(const uint8_t (&header)[kHeaderSize], int64_t fileSize) {
    const uint32_t id = ReadBe32(header + 16);
    // Offsets 0, 8 and 16 hold tags. Offset 56 holds the chunk size, which must be at least 1 and
    // fit in the bytes after the 60-byte header.
    const uint32_t chunkSize = ReadBe32(header + 56);
    return ReadBe32(header) == FourChars("CcnK") && ReadBe32(header + 8) == FourChars("FPCh") &&
           (id == FourChars("ZWDS") || id == FourChars("ZWDE") || id == FourChars("HLVA") || id == FourChars("HLVE")) &&
           chunkSize >= 1 && int64_t(chunkSize) <= fileSize - kHeaderSize;
}

// A text ends at its first NUL or at the end of its field.
std::string FieldText(const uint8_t* bytes, int64_t offset, int64_t width) {
    // memchr is bounded by the field width, so a field filled to its end without a NUL keeps all
    // its bytes.
    const char* begin = reinterpret_cast<const char*>(bytes + offset);
    const void* nul = std::memchr(begin, 0, size_t(width));
    return std::string(begin, nul != nullptr ? static_cast<const char*>(nul) : begin + width);
}

}  // namespace

ProgramFileFields ReadProgramFileFields(const std::string& path, bool* isCurrentLayout) {
    if (isCurrentLayout != nullptr) {
        *isCurrentLayout = false;
    }
    ProgramFileFields fields;
    const FileDescriptor file(path);
    struct stat info {};
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return fields;
    }
    const int64_t size = int64_t(info.st_size);
    // Only the three known layout sizes go on; any other size returns before a byte is read.
    if (size != kProgramFileSizeOldest && size != kProgramFileSizeOlder && size != kProgramFileSizeCurrent) {
        return fields;
    }
    uint8_t header[kHeaderSize];
    if (!ReadWhole(file.Get(), header, sizeof header) || !IsProgramFileHeader(header, size)) {
        return fields;
    }
    // The older layouts pass the header check but carry no fields, so they report only this type
    // text.
    if (size == kProgramFileSizeOldest || size == kProgramFileSizeOlder) {
        fields.typeText = "No tag";
        return fields;
    }
    // The current layout is read whole, header included, from offset 0.
    uint8_t bytes[kProgramFileSizeCurrent];
    if (!ReadWhole(file.Get(), bytes, sizeof bytes)) {
        return fields;
    }
    const uint8_t* type = bytes + kFileOffsetTypeId;
    // The type id is little-endian, unlike the big-endian header fields.
    fields.typeId = int32_t(uint32_t(type[0]) | (uint32_t(type[1]) << 8) | (uint32_t(type[2]) << 16) |
                            (uint32_t(type[3]) << 24));
    fields.typeText = FieldText(bytes, kFileOffsetTypeText, kTypeTextWidth);
    fields.infoName = FieldText(bytes, kFileOffsetInfoName, kInfoTextWidth);
    fields.infoText = FieldText(bytes, kFileOffsetInfoText, kInfoTextWidth);
    if (isCurrentLayout != nullptr) {
        *isCurrentLayout = true;
    }
    return fields;
}

}  // namespace pelm::synth
