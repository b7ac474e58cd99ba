#pragma once
// File containers of the plug-in's state: program (.fxp) and bank (.fxb) files
// in the VST "CcnK" container with an opaque chunk, controller-map files
// (.cmap) and the global settings file (.global). Header numbers are
// big-endian and are read and written byte by byte; the chunks inside are the
// little-endian records of StateRecords.h.
//
// Pure functions over byte buffers: opening files, applying the contents and
// the plug-in's lock belong to the caller.

#include "plugin/StateRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pelm::synth {

// Four characters as one 32-bit value, the first in the most significant byte.
constexpr uint32_t FourCharCode(const char (&text)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8 | static_cast<uint32_t>(static_cast<uint8_t>(text[3]));
}

inline constexpr uint32_t kHalvoFileId = FourCharCode("ZWDS");

inline constexpr size_t kFxProgramHeaderSize = 60;
inline constexpr size_t kFxBankHeaderSize = 160;
inline constexpr size_t kFxProgramNameSize = 28;
inline constexpr size_t kFxProgramNameChars = 24;
// Chunks larger than this are refused before anything is allocated.
inline constexpr uint32_t kMaxFxChunkSize = 1024 * 1024;
inline constexpr int32_t kFxProgramParamCount = 224;

inline constexpr size_t kControllerMapFileSize = 160;
inline constexpr size_t kControllerMapOffset = 32;
inline constexpr uint32_t kControllerMapByteSize = 152;
inline constexpr int32_t kHighestMappableParameter = 223;

inline constexpr size_t kGlobalFileSize = kGlobalBlockSize;

// Decides whether a file id belongs to this product.
using FileIdFilter = std::function<bool(uint32_t fileId)>;
// ZWDS, ZWDE, HLVA and HLVE: the ids of this product's files, old and new.
bool AcceptsHalvoFileId(uint32_t fileId);

uint32_t ReadBe32(const uint8_t* bytes);
void WriteBe32(uint8_t* bytes, uint32_t value);

// ---- Program and bank files -------------------------------------------------

size_t FxHeaderSize(bool isProgram);

struct FxFileHeader {
    uint32_t fxId = 0;
    int32_t count = 0;  // numParams (program) or numPrograms (bank); not checked
    uint32_t chunkSize = 0;
};

// Builds the 60- or 160-byte header. count is numParams (224) for a program,
// the number of sounds for a bank; programName (at most 24 characters,
// zero-filled) is written for a program only.
std::vector<uint8_t> BuildFxHeader(bool isProgram, uint32_t fxId, int32_t count, const char* programName,
                                   uint32_t chunkSize);
// The header followed by the chunk: the whole file.
std::vector<uint8_t> BuildFxFile(bool isProgram, uint32_t fxId, int32_t count, const char* programName,
                                 const void* chunk, uint32_t chunkSize);

// Checks a header of at least FxHeaderSize bytes: "CcnK", "FPCh" or "FBCh",
// an accepted id, and a chunk size of 1 to kMaxFxChunkSize bytes.
bool ParseFxHeader(const uint8_t* header, size_t size, bool isProgram, const FileIdFilter& accepts,
                   FxFileHeader& result);
// Checks a whole file image and finds its chunk, which must lie inside the
// image; chunk then points into data.
bool ParseFxImage(const void* data, size_t size, bool isProgram, const FileIdFilter& accepts, FxFileHeader& header,
                  const uint8_t*& chunk);

// ---- Controller maps --------------------------------------------------------

using ControllerMap = std::array<uint8_t, kControllerMapSize>;

// The 160-byte file of a controller map (big-endian header).
std::array<uint8_t, kControllerMapFileSize> BuildControllerMapFile(const ControllerMap& map, uint32_t fxId,
                                                                   uint32_t vendorVersion = kStateRecordVersion);
// Reads the first 160 bytes of a map file written in either byte order and
// hands out the 96 entries as stored. False for fewer bytes, a wrong magic, a
// byteSize other than 152 or an id that is not accepted.
bool ParseControllerMapFile(const void* data, size_t size, const FileIdFilter& accepts, ControllerMap& entries);
// Gives parameter to controller: a parameter outside 0..223 means none (255);
// any other controller holding the parameter loses it first. Controllers
// above 95 change nothing. Answers the parameter stored.
uint8_t AssignControllerParameter(uint8_t (&controllerMap)[kControllerMapSize], int controller, int parameter);

// ---- Global settings file -----------------------------------------------------

// The file is the 2,048 bytes of the block.
std::vector<uint8_t> BuildGlobalFile(const GlobalBlock& block);
// Refuses fewer than 2,048 bytes and reads only the first 2,048; the block is
// checked and its parameter values sanitised.
bool ParseGlobalFile(const void* data, size_t size, GlobalBlock& block);

}  // namespace pelm::synth
