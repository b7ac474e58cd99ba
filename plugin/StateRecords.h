#pragma once
// The synthesizer's persistent state records: one program (ProgramRecord),
// the global settings (GlobalBlock) and the bank image (AllDataChunk), laid
// out byte for byte as they travel in host chunks and files (little-endian,
// packed). Also their default contents, the checks that bring records written
// by older versions up to date, the upgrades of older layouts, and the
// sanitising every record gets before it reaches the live state.
//
// Everything here works on caller-owned buffers, allocates nothing and takes
// no lock, so the chunk readers can run on any thread.

#include <cstddef>
#include <cstdint>
#include <string>

#include "plugin/GlobalSettingsTables.h"  // kScaleCount, kScaleNoteCount

namespace pelm::synth {

inline constexpr uint32_t kStateRecordVersion = 0x02030000;

inline constexpr size_t kChunkHeaderSize = 16;
inline constexpr size_t kProgramRecordSize = 2745;
inline constexpr size_t kGlobalBlockSize = 2048;
inline constexpr size_t kAllDataChunkSize = 95394;
inline constexpr size_t kFxProgramRecordBytes = 296;
// Program layouts of earlier versions, selected by the block size.
inline constexpr size_t kProgramSizeFirstLayout = 2048;
inline constexpr size_t kProgramSizeSecondLayout = 2640;
// Bank layouts of earlier versions, selected by the global version.
inline constexpr size_t kBankSizeFirstLayout = 71696;
inline constexpr size_t kBankSizeSecondLayout = 91824;

// Header flag: the bytes from offset 16 on are a zlib stream.
inline constexpr uint32_t kChunkFlagCompressed = 2;
// Header magic of a GlobalBlock: 'glob' as a 32-bit value (bytes "bolg").
inline constexpr uint32_t kGlobalBlockMagic = 0x676C6F62;

inline constexpr int kProgramFieldCount = 84;
inline constexpr int kCableCount = 17;
inline constexpr uint8_t kCableEnd = 0xFF;
inline constexpr uint8_t kHighestJackId = 34;
inline constexpr int kProgramSlotCount = 32;
inline constexpr int kControllerMapSize = 96;
inline constexpr uint8_t kNoParameter = 0xFF;

// Parameters of one effect program kept in a synthesizer program.
inline constexpr int kFxProgramParamSlots = 64;

#pragma pack(push, 1)

struct ChunkHeader {
    uint32_t magic;
    uint32_t size;     // ProgramRecord: record size - 8; GlobalBlock: 0
    uint32_t version;  // selects migrations; never checked otherwise
    uint32_t flags;    // kChunkFlagCompressed
};

struct CableEntry {
    uint8_t jackA;  // panel jack 0-34; kCableEnd ends the list
    uint8_t jackB;
    uint8_t style;  // drawing style chosen by the editor, kept as stored
    uint8_t reserved;
};

// One effect unit's program; the unit owns its meaning and its checks.
struct FxProgramRecord {
    char name[32];
    uint32_t effectId;
    int32_t version;
    float param[kFxProgramParamSlots];
};

struct ProgramRecord {
    ChunkHeader header;  // "prog", 2737, version, flags
    char name[32];       // zero-terminated; at most 16 characters are written
    float fields[kProgramFieldCount];
    CableEntry cables[kCableCount];
    uint32_t reserved452[15];
    uint32_t reserved512[128];
    uint32_t reserved1024[256];
    FxProgramRecord fx1;
    FxProgramRecord fx2;
    int32_t infoTypeId;  // sound type id; -1 = "No tag"
    int32_t reserved2644;
    char infoTypeName[16];  // no terminator when full
    uint8_t reserved2664[16];
    char soundName[17];
    char infoName[24];  // no terminator when full
    char infoText[24];  // no terminator when full
};

struct ModControllerSlot {
    uint8_t controller;  // 0-95, or 127 for none
    uint8_t bipolar;
    uint8_t reserved[2];
};

struct GlobalBlock {
    ChunkHeader header;  // 'glob', 0, version, flags
    float masterTune;
    float scale;
    float scaleKey;
    uint32_t reserved28;
    float reserved32[12];
    uint32_t reserved80[4];
    float switches[8];  // below 0.5 enabled
    ModControllerSlot modControllers[4];
    uint8_t reserved144[112];
    uint8_t controllerMap[kControllerMapSize];  // parameter driven by controller c; 255 none
    uint8_t reserved352[32];
    uint32_t reserved384[32];
    int8_t scaleOffsets[kScaleCount][kScaleNoteCount];  // cents, -99..99
    uint8_t reserved704[64];
    uint32_t reserved768[64];
    uint32_t reserved1024[256];
};

struct AllDataChunk {
    GlobalBlock global;
    ProgramRecord programs[kProgramSlotCount];
    uint32_t currentProgram;  // 0xFFFFFFFF after initialisation
    uint32_t modified;
    uint32_t reserved89896;
    uint32_t reserved89900;  // 1 after a migration from a version below 591422
    ProgramRecord editBuffer;
    ProgramRecord savedEditBuffer;
};

#pragma pack(pop)

static_assert(sizeof(ChunkHeader) == kChunkHeaderSize);
static_assert(offsetof(ChunkHeader, magic) == 0 && offsetof(ChunkHeader, size) == 4);
static_assert(offsetof(ChunkHeader, version) == 8 && offsetof(ChunkHeader, flags) == 12);

static_assert(sizeof(CableEntry) == 4);
static_assert(offsetof(CableEntry, jackB) == 1 && offsetof(CableEntry, style) == 2);
static_assert(offsetof(CableEntry, reserved) == 3);

static_assert(sizeof(FxProgramRecord) == kFxProgramRecordBytes);
static_assert(offsetof(FxProgramRecord, effectId) == 32 && offsetof(FxProgramRecord, version) == 36);
static_assert(offsetof(FxProgramRecord, param) == 40);

static_assert(sizeof(ProgramRecord) == kProgramRecordSize);
static_assert(offsetof(ProgramRecord, name) == 16);
static_assert(offsetof(ProgramRecord, fields) == 48);
static_assert(offsetof(ProgramRecord, cables) == 384);
static_assert(offsetof(ProgramRecord, reserved452) == 452);
static_assert(offsetof(ProgramRecord, reserved512) == 512);
static_assert(offsetof(ProgramRecord, reserved1024) == 1024);
static_assert(offsetof(ProgramRecord, fx1) == 2048);
static_assert(offsetof(ProgramRecord, fx2) == 2344);
static_assert(offsetof(ProgramRecord, infoTypeId) == 2640);
static_assert(offsetof(ProgramRecord, reserved2644) == 2644);
static_assert(offsetof(ProgramRecord, infoTypeName) == 2648);
static_assert(offsetof(ProgramRecord, reserved2664) == 2664);
static_assert(offsetof(ProgramRecord, soundName) == 2680);
static_assert(offsetof(ProgramRecord, infoName) == 2697);
static_assert(offsetof(ProgramRecord, infoText) == 2721);
static_assert(offsetof(ProgramRecord, fx1) == kProgramSizeFirstLayout);
static_assert(offsetof(ProgramRecord, infoTypeId) == kProgramSizeSecondLayout);

static_assert(sizeof(ModControllerSlot) == 4);
static_assert(sizeof(GlobalBlock) == kGlobalBlockSize);
static_assert(offsetof(GlobalBlock, masterTune) == 16);
static_assert(offsetof(GlobalBlock, scale) == 20);
static_assert(offsetof(GlobalBlock, scaleKey) == 24);
static_assert(offsetof(GlobalBlock, reserved28) == 28);
static_assert(offsetof(GlobalBlock, reserved32) == 32);
static_assert(offsetof(GlobalBlock, reserved80) == 80);
static_assert(offsetof(GlobalBlock, switches) == 96);
static_assert(offsetof(GlobalBlock, modControllers) == 128);
static_assert(offsetof(GlobalBlock, reserved144) == 144);
static_assert(offsetof(GlobalBlock, controllerMap) == 256);
static_assert(offsetof(GlobalBlock, reserved352) == 352);
static_assert(offsetof(GlobalBlock, reserved384) == 384);
static_assert(offsetof(GlobalBlock, scaleOffsets) == 512);
static_assert(offsetof(GlobalBlock, reserved704) == 704);
static_assert(offsetof(GlobalBlock, reserved768) == 768);
static_assert(offsetof(GlobalBlock, reserved1024) == 1024);

static_assert(sizeof(AllDataChunk) == kAllDataChunkSize);
static_assert(offsetof(AllDataChunk, programs) == 2048);
static_assert(offsetof(AllDataChunk, currentProgram) == 89888);
static_assert(offsetof(AllDataChunk, modified) == 89892);
static_assert(offsetof(AllDataChunk, reserved89896) == 89896);
static_assert(offsetof(AllDataChunk, reserved89900) == 89900);
static_assert(offsetof(AllDataChunk, editBuffer) == 89904);
static_assert(offsetof(AllDataChunk, savedEditBuffer) == 92649);

// ---- Defaults ---------------------------------------------------------------

// The init program. Its two effect programs are zero until the first plug-in
// instance completes them with the effect unit's init program.
const ProgramRecord& InitProgramTemplate();
// Stores the effect unit's init program as fx1 and fx2 of the template, once
// per process (later calls change nothing), before anything else reads it.
void CompleteInitProgramTemplate(const FxProgramRecord& fxInitProgram);
const GlobalBlock& GlobalBlockTemplate();

// ---- Checks (records already in the current layout) -------------------------

// Migrates stored fields of older versions; sets the current version. Never fails.
bool CheckProgramRecord(ProgramRecord& record);
// Migrates the controller map and scale offsets of older versions. Never fails.
bool CheckGlobalBlock(GlobalBlock& block);
// Rebuilds the trailer and buffers of images older than both buffers, then
// checks the global block and both buffers. The 32 slots are left as stored.
bool CheckAllData(AllDataChunk& image);

// Information fields back to "no tag" and sound name "Init Program".
void ResetProgramInfo(ProgramRecord& record);
// ResetProgramInfo on both buffers and all 32 slots.
void ResetBankProgramInfo(AllDataChunk& image);

// ---- Reading blocks from outside --------------------------------------------

// Copies the header when at least 16 bytes exist.
bool ReadChunkHeader(const void* data, size_t size, ChunkHeader& header);
// Whether the block has a header whose flags mark a zlib stream.
bool IsCompressedChunk(const void* data, size_t size);

// The smallest bank block the layout selected by a global version can hold.
size_t MinimumBankBlockSize(uint32_t globalVersion);

// Turns a program block of any accepted layout into a current, checked and
// sanitised record. Blocks of exactly 2,048 and 2,640 bytes are the older
// layouts; longer blocks give their first 2,745 bytes, shorter ones are padded
// with zeros. False, with record unspecified, below 2,048 bytes.
bool UpgradeProgramBlock(const void* data, size_t size, ProgramRecord& record);
// Turns a bank block into a current, checked image with sanitised global block
// and buffers; the layout follows the global version. False, with image
// unspecified, when the block is shorter than MinimumBankBlockSize.
bool UpgradeBankBlock(const void* data, size_t size, AllDataChunk& image);

// ---- Sanitising -------------------------------------------------------------

// A parameter value from stored data: NaN and -Inf give 0, +Inf gives 1,
// everything else is clamped to [0, 1].
float SanitiseParameterValue(float value);
// Keeps the cable entries before the first end mark whose jacks are both 0-34,
// differ and are not plugged by an earlier entry, packed from entry 0; every
// entry after them is made empty (FF FF 00 00). A clean list keeps its bytes.
// Answers whether the list changed.
bool SanitiseCables(CableEntry (&cables)[kCableCount]);
// Parameter fields, both effect programs' parameters and cables; what a slot gets
// before it becomes the edit buffer.
void SanitiseProgramRecord(ProgramRecord& record);
// The global parameter floats (master tune, scale, key, switches).
void SanitiseGlobalBlock(GlobalBlock& block);

// Number of cables in a sanitised list (entries before the first end mark).
int CountCables(const CableEntry (&cables)[kCableCount]);

// ---- Text fields --------------------------------------------------------------

// The text of a fixed-width field, up to its first zero or its width.
std::string FieldText(const char* field, size_t width);
template <size_t N>
std::string FieldText(const char (&field)[N])
{
    return FieldText(field, N);
}
// Copies text into a field of width bytes: at most width characters, the rest
// zero (no terminator when the text fills the field).
void SetFieldText(char* field, size_t width, const char* text);
template <size_t N>
void SetFieldText(char (&field)[N], const char* text)
{
    SetFieldText(field, N, text);
}

// ---- Byte order (for big-endian machines; unused on this platform) -----------

void SwapProgramByteOrder(ProgramRecord& record);
void SwapGlobalByteOrder(GlobalBlock& block);
// The global block, the four trailer words and both buffers; not the 32 slots.
void SwapAllDataByteOrder(AllDataChunk& image);

}  // namespace pelm::synth
