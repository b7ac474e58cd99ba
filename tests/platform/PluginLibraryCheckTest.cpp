// The check a plug-in library passes before dlopen: a small, well-formed
// 64-bit x86-64 shared object image and the ways a file can fall short of it.

#include "platform/PluginLibraryCheck.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

// An ELF header, two loadable segments and a dynamic one, followed by the
// bytes the segments describe.
struct ElfImage {
    // The 64-byte header is followed directly by the three 56-byte program headers at offset 64,
    // which end at byte 232.
    Elf64_Ehdr header {};
    Elf64_Phdr segments[3] {};
    // The whole file is 4096 bytes, and Bytes lays the header and program headers over its first
    // 232.
    std::string body = std::string(4096, '\0');

    ElfImage()
    {
        // Marks the image as a 64-bit little-endian x86-64 shared object (ET_DYN), which the
        // well-formed case expects to pass.
        std::memcpy(header.e_ident, ELFMAG, SELFMAG);
        header.e_ident[EI_CLASS] = ELFCLASS64;
        header.e_ident[EI_DATA] = ELFDATA2LSB;
        header.e_ident[EI_VERSION] = EV_CURRENT;
        header.e_type = ET_DYN;
        header.e_machine = EM_X86_64;
        header.e_version = EV_CURRENT;
        header.e_phoff = sizeof header;
        header.e_ehsize = sizeof header;
        header.e_phentsize = sizeof(Elf64_Phdr);
        header.e_phnum = 3;
        // Fields in Elf64_Phdr order: type, flags, offset, virtual and physical address, size in
        // file, size in memory, alignment. The first loadable segment covers file bytes 0–2048 and
        // the second 2048–4096, ending exactly at the end of the file; the dynamic one covers
        // 3072–3328.
        segments[0] = {PT_LOAD, PF_R | PF_X, 0, 0, 0, 2048, 2048, 4096};
        segments[1] = {PT_LOAD, PF_R | PF_W, 2048, 8192, 8192, 2048, 4096, 4096};
        segments[2] = {PT_DYNAMIC, PF_R | PF_W, 3072, 9216, 9216, 256, 256, 8};
    }
    std::string Bytes() const
    {
        // Copies header and program headers as raw bytes, then fills the rest up to 4096 from
        // body, so edits to the structs show in the file.
        std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
        bytes.append(reinterpret_cast<const char*>(segments), sizeof segments);
        return bytes + body.substr(bytes.size());
    }
};

struct LibraryCase {
    const char* name;
    std::function<void(ElfImage&)> edit;
    size_t keptBytes;  // the file is cut to this length; 0 keeps it whole
    const char* reason;  // part of the refusal; nullptr when loadable
};

// Each cut falls in a different part of the file. At 10 bytes the file is short of the 16-byte
// identification and reads as not ELF even though the 4 magic bytes are present. 40 is inside the
// 64-byte header, and 100 is inside the program headers that end at 232. 1024 cuts the first
// segment (0–2048), and 3100 cuts the second (2048–4096) while the first still fits.
const LibraryCase kCases[] = {
    {"WellFormed", [](ElfImage&) {}, 0, nullptr},
    {"CutInsideTheIdent", [](ElfImage&) {}, 10, "not an ELF file"},
    {"CutInsideTheHeader", [](ElfImage&) {}, 40, "cut short"},
    {"CutInsideTheProgramHeaders", [](ElfImage&) {}, 100, "program headers run past"},
    {"CutInsideTheFirstSegment", [](ElfImage&) {}, 1024, "runs past the end"},
    {"CutInsideTheSecondSegment", [](ElfImage&) {}, 3100, "runs past the end"},
    {"NotElf", [](ElfImage& e) { e.header.e_ident[EI_MAG1] = 'X'; }, 0, "not an ELF file"},
    {"Elf32Bit", [](ElfImage& e) { e.header.e_ident[EI_CLASS] = ELFCLASS32; }, 0, "not a 64-bit x86-64"},
    {"BigEndian", [](ElfImage& e) { e.header.e_ident[EI_DATA] = ELFDATA2MSB; }, 0, "not a 64-bit x86-64"},
    {"ForeignArchitecture", [](ElfImage& e) { e.header.e_machine = EM_AARCH64; }, 0, "not a 64-bit x86-64"},
    {"Executable", [](ElfImage& e) { e.header.e_type = ET_EXEC; }, 0, "not a 64-bit x86-64"},
    {"NoProgramHeaders", [](ElfImage& e) { e.header.e_phnum = 0; }, 0, "no usable program headers"},
    {"OddProgramHeaderSize", [](ElfImage& e) { e.header.e_phentsize = 32; }, 0, "no usable program headers"},
    {"ProgramHeadersFarAway", [](ElfImage& e) { e.header.e_phoff = ~0ull - 8; }, 0, "program headers run past"},
    {"SegmentOffsetWrapsAround",
     [](ElfImage& e) {
         // The offset is 2^64 − 101, and adding 200 wraps past 2^64 to 99, which looks like a
         // range inside the file; the case is still refused. The far-away program header offset
         // wraps the same way: 2^64 − 9 plus 168 bytes lands on 159.
         e.segments[1].p_offset = ~0ull - 100;
         e.segments[1].p_filesz = 200;
     },
     0, "runs past the end"},
    {"DynamicSegmentPastTheEnd", [](ElfImage& e) { e.segments[2].p_filesz = 5000; }, 0, "runs past the end"},
    // Only what the loader maps is checked: other segments may lie anywhere.
    {"NoteSegmentPastTheEndIsIgnored",
     [](ElfImage& e) {
         // A 1,048,576-byte note segment lies far past the 4096-byte file and still passes, while
         // the dynamic segment case above is refused at 3072 + 5000 = 8072.
         e.segments[2].p_type = PT_NOTE;
         e.segments[2].p_filesz = 1 << 20;
     },
     0, nullptr},
};

class PluginLibraryCheckTest : public ::testing::TestWithParam<LibraryCase> {};

TEST_P(PluginLibraryCheckTest, RefusesWhatTheLoaderCannotMapSafely)
{
    ScopedEnvironment env;
    ElfImage image;
    GetParam().edit(image);
    // Edits are applied before Bytes and the cut comes after, so a cut file keeps the well-formed
    // layout in the bytes it keeps.
    std::string bytes = image.Bytes();
    if (GetParam().keptBytes)
        bytes.resize(GetParam().keptBytes);
    const fs::path path = env.root / "Library.so";
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    pelm::platform::PluginLibraryCheck check = pelm::platform::CheckPluginLibrary(path.string());
    // A loadable result must carry an empty reason. A refusal only has to contain the case's
    // phrase, so the full message may say more.
    if (!GetParam().reason) {
        EXPECT_TRUE(check.loadable) << check.reason;
        EXPECT_EQ(check.reason, "");
    } else {
        EXPECT_FALSE(check.loadable);
        EXPECT_NE(check.reason.find(GetParam().reason), std::string::npos) << check.reason;
    }
}

INSTANTIATE_TEST_SUITE_P(Images, PluginLibraryCheckTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PluginLibraryCheck, MissingFilesFoldersAndEmptyFilesAreRefused)
{
    ScopedEnvironment env;
    auto reasonFor = [](const fs::path& path) {
        pelm::platform::PluginLibraryCheck check = pelm::platform::CheckPluginLibrary(path.string());
        EXPECT_FALSE(check.loadable) << path;
        return check.reason;
    };
    // These reasons are compared whole, unlike the image cases, which match a phrase.
    EXPECT_EQ(reasonFor(env.root / "Missing.so"), "missing");
    fs::create_directories(env.root / "Folder.so");
    EXPECT_EQ(reasonFor(env.root / "Folder.so"), "not a regular file");
    // Creates a zero-byte file, which is reported as not ELF rather than cut short.
    std::ofstream(env.root / "Empty.so").flush();
    EXPECT_EQ(reasonFor(env.root / "Empty.so"), "not an ELF file");
}

}  // namespace
