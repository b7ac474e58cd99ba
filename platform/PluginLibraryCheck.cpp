/*
 * Checks a plug-in library file before loading by opening it read-only, confirming it is a regular
 * file, then reading the ELF header and program header table with positioned reads. It compares
 * the file range of each loadable or dynamic segment with the file's size. The first failed check
 * returns a refusal with a reason, and passing all of them gives a loadable result with an empty
 * reason. OpenFile closes the descriptor on every return path.
 */
#include "platform/PluginLibraryCheck.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pelm::platform {
namespace {

PluginLibraryCheck Refused(std::string reason) { return {false, std::move(reason)}; }

// Whether [offset, offset + length) lies inside a file of the given size,
// without overflowing on hostile values.
bool InsideFile(uint64_t offset, uint64_t length, uint64_t fileSize)
{
    // Testing offset first keeps fileSize - offset from wrapping: offset 10, length 2^64-1, size
    // 100 fails the second test instead of overflowing a sum.
    return offset <= fileSize && length <= fileSize - offset;
}

bool ReadAt(int fd, void* target, size_t length, uint64_t offset)
{
    auto* bytes = static_cast<char*>(target);
    while (length > 0) {
        // pread may return fewer bytes than asked, so the loop carries on from where it stopped.
        // It retries on EINTR and treats end of file (0) or any other error as failure.
        ssize_t got = pread(fd, bytes, length, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        length -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

class OpenFile {
public:
    explicit OpenFile(const std::string& path) : fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile()
    {
        if (fd >= 0)
            close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    const int fd;
};

PluginLibraryCheck CheckElf(int fd, uint64_t fileSize)
{
    Elf64_Ehdr header {};
    // The identification bytes are read before the full header, so a short file that is not ELF at
    // all is refused as "not an ELF file" rather than as damaged.
    if (fileSize < EI_NIDENT || !ReadAt(fd, header.e_ident, EI_NIDENT, 0) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return Refused("not an ELF file");
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB)
        return Refused("not a 64-bit x86-64 shared object");
    if (fileSize < sizeof header || !ReadAt(fd, &header, sizeof header, 0))
        return Refused("damaged: the ELF header is cut short");
    if (header.e_machine != EM_X86_64 || header.e_type != ET_DYN)
        return Refused("not a 64-bit x86-64 shared object");
    if (header.e_phnum == 0 || header.e_phentsize != sizeof(Elf64_Phdr))
        return Refused("damaged: no usable program headers");
    // e_phnum is 16 bits, so the widened product cannot overflow; 3 entries of 56 bytes give 168.
    uint64_t tableSize = uint64_t {header.e_phnum} * sizeof(Elf64_Phdr);
    if (!InsideFile(header.e_phoff, tableSize, fileSize))
        return Refused("damaged: the program headers run past the end of the file");
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    if (!ReadAt(fd, segments.data(), static_cast<size_t>(tableSize), header.e_phoff))
        return Refused("damaged: the program headers cannot be read");
    // Only PT_LOAD and PT_DYNAMIC segments are compared with the file size; other segment types
    // are not checked.
    for (const Elf64_Phdr& segment : segments)
        if ((segment.p_type == PT_LOAD || segment.p_type == PT_DYNAMIC) &&
            !InsideFile(segment.p_offset, segment.p_filesz, fileSize))
            return Refused("damaged: a segment runs past the end of the file (truncated?)");
    return {true, {}};
}

}  // namespace

PluginLibraryCheck CheckPluginLibrary(const std::string& path)
{
    OpenFile file(path);
    if (file.fd < 0)
        return Refused(errno == ENOENT ? "missing" : std::string("cannot be opened: ") + std::strerror(errno));
    struct stat info {};
    if (fstat(file.fd, &info) != 0)
        return Refused(std::string("cannot be read: ") + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return Refused("not a regular file");
    return CheckElf(file.fd, static_cast<uint64_t>(info.st_size));
}

}  // namespace pelm::platform
