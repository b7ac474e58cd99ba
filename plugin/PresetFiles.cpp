/*
 * Builds and parses the plug-in's file formats. Program and bank files are a big-endian container
 * header followed by an opaque chunk, and controller-map files carry a fixed-size map. The global
 * settings file is a raw copy of GlobalBlock. Parsing checks magic values, sizes and the file id
 * before copying anything out, using an optional filter with a fixed default list. Outputs are
 * written only on success. ParseFxImage adds a length check on top of ParseFxHeader and returns a
 * pointer into the caller's data.
 */
#include "plugin/PresetFiles.h"

#include <algorithm>
#include <cstring>

namespace pelm::synth {
namespace {

constexpr uint32_t kContainerMagic = FourCharCode("CcnK");
constexpr uint32_t kProgramChunkMagic = FourCharCode("FPCh");
constexpr uint32_t kBankChunkMagic = FourCharCode("FBCh");
constexpr uint32_t kControllerMapMagic = FourCharCode("cmap");
// Versions of maps that older releases wrote little-endian.
constexpr uint32_t kLittleEndianMapVersions[] = {0x01020100, 0x01010900};

// The name sits at 28 and the chunk size at 56 in program headers; banks keep the chunk size at
// 156; the count at 24 is shared by both.
constexpr size_t kProgramNameOffset = 28;
constexpr size_t kProgramChunkSizeOffset = 56;
constexpr size_t kBankCountOffset = 24;
constexpr size_t kBankChunkSizeOffset = 156;

uint32_t ReadLe32(const uint8_t* bytes)
{
    // Little-endian reads are used only for controller maps whose byte order is detected.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool Accepts(const FileIdFilter& accepts, uint32_t fileId)
{
    // An empty filter falls back to the fixed list of four ids.
    return accepts ? accepts(fileId) : AcceptsHalvoFileId(fileId);
}

}  // namespace

bool AcceptsHalvoFileId(uint32_t fileId)
{
    return fileId == FourCharCode("ZWDE") || fileId == FourCharCode("ZWDS") || fileId == FourCharCode("HLVA") ||
           fileId == FourCharCode("HLVE");
}

uint32_t ReadBe32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]);
}

void WriteBe32(uint8_t* bytes, uint32_t value)
{
    bytes[0] = static_cast<uint8_t>(value >> 24);
    bytes[1] = static_cast<uint8_t>(value >> 16);
    bytes[2] = static_cast<uint8_t>(value >> 8);
    bytes[3] = static_cast<uint8_t>(value);
}

// ---- Program and bank files -------------------------------------------------

size_t FxHeaderSize(bool isProgram)
{
    return isProgram ? kFxProgramHeaderSize : kFxBankHeaderSize;
}

std::vector<uint8_t> BuildFxHeader(bool isProgram, uint32_t fxId, int32_t count, const char* programName,
                                   uint32_t chunkSize)
{
    std::vector<uint8_t> header(FxHeaderSize(isProgram), 0);
    WriteBe32(&header[0], kContainerMagic);
    // The byte-size field at offset 4 is left at 0.
    WriteBe32(&header[4], 0);
    WriteBe32(&header[8], isProgram ? kProgramChunkMagic : kBankChunkMagic);
    WriteBe32(&header[12], 1);
    WriteBe32(&header[16], fxId);
    WriteBe32(&header[20], 1);
    WriteBe32(&header[kBankCountOffset], static_cast<uint32_t>(count));
    if (isProgram) {
        // The name is cut at kFxProgramNameChars with no terminator added; the zeroed header
        // supplies one only when the name is shorter.
        const size_t length = programName ? strnlen(programName, kFxProgramNameChars) : 0;
        std::memcpy(&header[kProgramNameOffset], programName ? programName : "", length);
        WriteBe32(&header[kProgramChunkSizeOffset], chunkSize);
    } else {
        // currentProgram 0 and the reserved bytes stay zero.
        WriteBe32(&header[kBankChunkSizeOffset], chunkSize);
    }
    return header;
}

std::vector<uint8_t> BuildFxFile(bool isProgram, uint32_t fxId, int32_t count, const char* programName,
                                 const void* chunk, uint32_t chunkSize)
{
    // With no chunk, the header declares size 0 and nothing is appended.
    std::vector<uint8_t> file = BuildFxHeader(isProgram, fxId, count, programName, chunk ? chunkSize : 0);
    if (chunk)
        file.insert(file.end(), static_cast<const uint8_t*>(chunk), static_cast<const uint8_t*>(chunk) + chunkSize);
    return file;
}

bool ParseFxHeader(const uint8_t* header, size_t size, bool isProgram, const FileIdFilter& accepts,
                   FxFileHeader& result)
{
    if (!header || size < FxHeaderSize(isProgram))
        return false;
    if (ReadBe32(&header[0]) != kContainerMagic ||
        ReadBe32(&header[8]) != (isProgram ? kProgramChunkMagic : kBankChunkMagic))
        return false;
    const uint32_t fxId = ReadBe32(&header[16]);
    if (!Accepts(accepts, fxId))
        return false;
    const uint32_t chunkSize = ReadBe32(&header[isProgram ? kProgramChunkSizeOffset : kBankChunkSizeOffset]);
    // A parsed header therefore always promises between 1 and kMaxFxChunkSize chunk bytes.
    if (chunkSize < 1 || chunkSize > kMaxFxChunkSize)
        return false;
    result.fxId = fxId;
    result.count = static_cast<int32_t>(ReadBe32(&header[kBankCountOffset]));
    result.chunkSize = chunkSize;
    return true;
}

bool ParseFxImage(const void* data, size_t size, bool isProgram, const FileIdFilter& accepts, FxFileHeader& header,
                  const uint8_t*& chunk)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    FxFileHeader parsed;
    if (!ParseFxHeader(bytes, size, isProgram, accepts, parsed))
        return false;
    const size_t headerSize = FxHeaderSize(isProgram);
    // ParseFxHeader has already ensured size >= headerSize, so this subtraction cannot wrap, and
    // no sum that could overflow is formed.
    if (size - headerSize < parsed.chunkSize)
        return false;
    header = parsed;
    chunk = bytes + headerSize;
    return true;
}

// ---- Controller maps --------------------------------------------------------

std::array<uint8_t, kControllerMapFileSize> BuildControllerMapFile(const ControllerMap& map, uint32_t fxId,
                                                                   uint32_t vendorVersion)
{
    std::array<uint8_t, kControllerMapFileSize> file {};
    WriteBe32(&file[0], kControllerMapMagic);
    // The version goes at both offset 8 and offset 20; bytes 12-15 stay zero.
    WriteBe32(&file[4], kControllerMapByteSize);
    WriteBe32(&file[8], vendorVersion);
    WriteBe32(&file[16], fxId);
    WriteBe32(&file[20], vendorVersion);
    std::copy(map.begin(), map.end(), file.begin() + kControllerMapOffset);
    return file;
}

bool ParseControllerMapFile(const void* data, size_t size, const FileIdFilter& accepts, ControllerMap& entries)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size < kControllerMapFileSize)
        return false;
    // Byte order is decided from the file itself. A listed version read little-endian at offset 8,
    // or an accepted id read little-endian at offset 16, selects little-endian; otherwise
    // big-endian is used.
    const uint32_t versionLe = ReadLe32(&bytes[8]);
    const bool littleEndian =
        std::find(std::begin(kLittleEndianMapVersions), std::end(kLittleEndianMapVersions), versionLe) !=
            std::end(kLittleEndianMapVersions) ||
        Accepts(accepts, ReadLe32(&bytes[16]));
    auto read = [&](size_t at) { return littleEndian ? ReadLe32(&bytes[at]) : ReadBe32(&bytes[at]); };
    // Magic, size and id are then all rechecked in the chosen byte order.
    if (read(0) != kControllerMapMagic || read(4) != kControllerMapByteSize || !Accepts(accepts, read(16)))
        return false;
    // The map entries are single bytes, so they are copied the same way in either byte order.
    std::copy_n(bytes + kControllerMapOffset, kControllerMapSize, entries.begin());
    return true;
}

uint8_t AssignControllerParameter(uint8_t (&controllerMap)[kControllerMapSize], int controller, int parameter)
{
    // The unsigned cast folds negative controllers into the upper-bound check.
    if (static_cast<unsigned>(controller) >= kControllerMapSize)
        return kNoParameter;
    const uint8_t stored =
        parameter < 0 || parameter > kHighestMappableParameter ? kNoParameter : static_cast<uint8_t>(parameter);
    if (stored != kNoParameter)
        std::replace(std::begin(controllerMap), std::end(controllerMap), stored, kNoParameter);
    controllerMap[controller] = stored;
    return stored;
}

// ---- Global settings file -----------------------------------------------------

std::vector<uint8_t> BuildGlobalFile(const GlobalBlock& block)
{
    std::vector<uint8_t> file(kGlobalFileSize);
    // Copies the block's bytes as they lie in memory, so the file layout follows GlobalBlock's
    // layout.
    std::memcpy(file.data(), &block, kGlobalFileSize);
    return file;
}

bool ParseGlobalFile(const void* data, size_t size, GlobalBlock& block)
{
    if (!data || size < kGlobalFileSize)
        return false;
    GlobalBlock parsed;
    // Parsing into a local leaves block unchanged when CheckGlobalBlock rejects the data; accepted
    // data still passes through SanitiseGlobalBlock before it is stored.
    std::memcpy(&parsed, data, kGlobalFileSize);
    if (!CheckGlobalBlock(parsed))
        return false;
    SanitiseGlobalBlock(parsed);
    block = parsed;
    return true;
}

}  // namespace pelm::synth
