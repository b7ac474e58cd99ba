/*
 * Builds the default program record and global block, moves records stored by older versions up to
 * the current one, reads program and bank blocks of older layouts into the current structures,
 * clamps values read from outside, and handles fixed-width text fields and byte-order swaps. A
 * bank block flows through UpgradeBankBlock: ReadChunkHeader takes the version from the global
 * block's header, MinimumBankBlockSize gives the bytes that version needs, the layout's parts are
 * copied into a zeroed image, CheckAllData runs the migrations and the Sanitise functions clamp
 * the result. The init program is one shared record built on first use; until
 * CompleteInitProgramTemplate runs, its two effect programs are zero.
 */
#include "plugin/StateRecords.h"

#include "engine/ParamQuantise.h"
#include "plugin/GlobalSettingsTables.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>

namespace pelm::synth {
namespace {

// Version thresholds of the stored-field migrations.
constexpr uint32_t kVersionSteppedFields = 4;
// Each threshold is compared with the version in the record's own header; every threshold a record
// is below applies, in the order CheckProgramRecord lists them.
constexpr uint32_t kVersionTempoSource = 10;
constexpr uint32_t kVersionAudioInputs = 590387;
constexpr uint32_t kVersionAudioGains = 590388;
constexpr uint32_t kVersionReversedFields = 591422;
constexpr uint32_t kVersionFifteenSources = 0x01010000;
// Bank-image thresholds.
constexpr uint32_t kVersionEditBuffer = 591422;
// Bank thresholds are compared with the global block's version, lowest first, in
// MinimumBankBlockSize and UpgradeBankBlock.
constexpr uint32_t kVersionSavedEditBuffer = 592197;
constexpr uint32_t kVersionSecondBankLayout = 0x02000000;
constexpr uint32_t kVersionCurrentBankLayout = 0x02000300;
// Global-block thresholds.
constexpr uint32_t kVersionControllerMapMarks = 8;
constexpr uint32_t kVersionScaleOffsets = 21;

// Offsets inside the first and second bank layouts.
constexpr size_t kFirstLayoutTrailer = 67584;
// In the first layout the 32 slots follow the 2,048-byte global block: 2,048 + 32 × 2,048 = 67,584
// is the trailer, the edit buffer is 16 bytes later and the saved edit buffer 2,048 after that.
constexpr size_t kFirstLayoutEditBuffer = 67600;
constexpr size_t kFirstLayoutSavedEditBuffer = 69648;
constexpr size_t kSecondLayoutTrailer = 86528;
// Same arrangement with 2,640-byte records: 2,048 + 32 × 2,640 = 86,528, then 16 bytes of trailer,
// then 2,640 bytes between the two edit buffers.
constexpr size_t kSecondLayoutEditBuffer = 86544;
constexpr size_t kSecondLayoutSavedEditBuffer = 89184;
constexpr size_t kTrailerBytes = 16;

float FloatFromBits(uint32_t bits)
{
    // Keeps the exact bit pattern, so the defaults below are stored bit for bit.
    return std::bit_cast<float>(bits);
}

ProgramRecord MakeInitProgram()
{
    // Zero-initialised: every field, name byte and effect program not set below stays zero.
    ProgramRecord r {};
    std::memcpy(&r.header.magic, "prog", 4);
    // The size excludes the magic and size words themselves.
    r.header.size = kProgramRecordSize - 8;
    r.header.version = kStateRecordVersion;
    SetFieldText(r.name, "Init Program");
    // Every entry is the end mark, so the cable list starts empty and CountCables gives 0.
    for (CableEntry& cable : r.cables)
        cable = {kCableEnd, kCableEnd, 0, 0};
    struct FieldDefault {
        int field;
        float value;
    };
    const FieldDefault defaults[] = {
        {0, FloatFromBits(0x3EAAA64C)},  {2, FloatFromBits(0x3F2AAA3B)},  {5, 0.5f},   {6, FloatFromBits(0x3EAAAA3B)},
        {7, 0.5f},   {8, 1.0f},   {16, 1.0f},  {20, 0.5f},  {21, 0.2f},  {27, 0.5f},  {28, 1.0f},  {32, 1.0f},
        {35, 1.0f},  {39, 0.3f},  {42, 0.5f},  {43, FloatFromBits(0x3E2AAAAB)},  {44, 0.05f}, {45, 1.0f},
        {46, FloatFromBits(0x3EA712DD)},  {47, 0.5f},  {74, 0.125f}, {75, 0.625f}, {79, 0.8f},  {80, 0.8f},
    };
    for (const FieldDefault& entry : defaults)
        r.fields[entry.field] = entry.value;
    // The sixteen fields 56 to 71 all start at the middle value.
    for (int i = 56; i <= 71; ++i)
        r.fields[i] = 0.5f;
    return r;
}

GlobalBlock MakeGlobalBlockTemplate()
{
    GlobalBlock g {};
    g.header.magic = kGlobalBlockMagic;
    g.header.version = kStateRecordVersion;
    g.masterTune = 0.5f;
    for (int i = 0; i < 12; ++i)
        g.reserved32[i] = 0.5f;
    g.modControllers[0] = {1, 0, {0, 0}};
    g.modControllers[1] = {2, 0, {0, 0}};
    g.modControllers[2] = {16, 1, {0, 0}};
    g.modControllers[3] = {17, 1, {0, 0}};
    // Every controller first maps to no parameter; only the pairs below get one.
    std::memset(g.controllerMap, kNoParameter, sizeof g.controllerMap);
    std::memset(g.reserved352, 0xFF, sizeof g.reserved352);
    // Controller number, synthesizer parameter.
    static constexpr uint8_t kDefaultMap[][2] = {
        {5, 3},   {7, 35},  {10, 55}, {11, 30}, {12, 10}, {14, 1},  {15, 2},  {18, 7},  {19, 5},  {20, 8},
        {21, 9},  {22, 6},  {23, 23}, {24, 22}, {25, 25}, {26, 24}, {27, 21}, {28, 12}, {29, 13}, {30, 14},
        {31, 15}, {70, 28}, {71, 17}, {72, 29}, {73, 26}, {74, 16}, {75, 27}, {76, 20}, {77, 0},  {79, 19},
        {82, 4},  {85, 18}, {88, 31}, {89, 32}, {90, 33}, {91, 34}, {93, 11},
    };
    // entry[0] is the controller index into the map, entry[1] the parameter it drives.
    for (const auto& entry : kDefaultMap)
        g.controllerMap[entry[0]] = entry[1];
    // Scale 1 "Pure Major" and scale 2 "Pure Minor"; the others are equal temperament.
    static constexpr int8_t kPureMajor[kScaleNoteCount] = {0, -30, 4, 15, -14, -2, -32, 2, -28, -16, 17, -12};
    static constexpr int8_t kPureMinor[kScaleNoteCount] = {0, 33, 4, 16, -14, -2, 31, 2, 14, -16, 18, -12};
    // Rows 0 and 3 onward keep the zero offsets of g {}.
    std::memcpy(g.scaleOffsets[1], kPureMajor, sizeof kPureMajor);
    std::memcpy(g.scaleOffsets[2], kPureMinor, sizeof kPureMinor);
    return g;
}

ProgramRecord& MutableInitProgram()
{
    // Function-local static: built once on first call, and the same record that
    // CompleteInitProgramTemplate later changes.
    static ProgramRecord record = MakeInitProgram();
    return record;
}

// Makes only the first CompleteInitProgramTemplate call write the effect programs.
std::once_flag g_initProgramCompleted;

// Snaps a stored value onto the n steps of its parameter.
float Requantised(float value, int32_t n, int32_t offset)
{
    return StepToNorm(NormToIndex(value, n, offset), n, offset);
}

uint32_t ReadLe32(const uint8_t* bytes)
{
    // Little-endian: bytes 01 02 03 04 give 0x04030201, whatever the host's byte order.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Copies up to count bytes from source offset `from`, never past `size`;
// the destination keeps what it had (zeros) where the input ends early.
void CopyAvailable(void* destination, const uint8_t* source, size_t size, size_t from, size_t count)
{
    // Nothing is copied when the input ends before from; e.g. a size of 67,590 with from 67,584
    // copies only 6 of the trailer's 16 bytes.
    if (from >= size)
        return;
    std::memcpy(destination, source + from, std::min(count, size - from));
}

// The four trailer words as one 16-byte area.
uint8_t* Trailer(AllDataChunk& image)
{
    // Treats currentProgram and the three words after it as contiguous, so one 16-byte copy fills
    // all four trailer words.
    return reinterpret_cast<uint8_t*>(&image) + offsetof(AllDataChunk, currentProgram);
}

void SetInitEffectPrograms(ProgramRecord& record)
{
    // Used for records of the first layout, which hold no effect programs.
    const ProgramRecord& init = InitProgramTemplate();
    record.fx1 = init.fx1;
    record.fx2 = init.fx2;
}

// Reverses count 32-bit words from byte offset `at` of a record.
template <class Record>
void SwapWords(Record& record, size_t at, size_t count)
{
    auto* bytes = reinterpret_cast<uint8_t*>(&record) + at;
    for (size_t i = 0; i < count; ++i) {
        uint32_t value;
        std::memcpy(&value, bytes + 4 * i, 4);
        // GCC/Clang builtin that reverses the four bytes of the word.
        value = __builtin_bswap32(value);
        std::memcpy(bytes + 4 * i, &value, 4);
    }
}

}  // namespace

// ---- Defaults ---------------------------------------------------------------

const ProgramRecord& InitProgramTemplate()
{
    return MutableInitProgram();
}

void CompleteInitProgramTemplate(const FxProgramRecord& fxInitProgram)
{
    std::call_once(g_initProgramCompleted, [&] {
        ProgramRecord& record = MutableInitProgram();
        record.fx1 = fxInitProgram;
        record.fx2 = fxInitProgram;
    });
}

const GlobalBlock& GlobalBlockTemplate()
{
    static const GlobalBlock block = MakeGlobalBlockTemplate();
    return block;
}

// ---- Checks -------------------------------------------------------------------

bool CheckProgramRecord(ProgramRecord& record)
{
    // Packed fields are used by name: their addresses need not be aligned.
    auto requantise = [&record](int field, int32_t n, int32_t offset) {
        // The lambda reads and writes through record.fields by index for this reason.
        record.fields[field] = Requantised(record.fields[field], n, offset);
    };
    const uint32_t v = record.header.version;
    // Records before stepped fields get every stepped value snapped, each with its own step count
    // and offset.
    if (v < kVersionSteppedFields) {
        for (int field : {0, 2, 4, 6})
            requantise(field, 4, 0);
        requantise(74, 15, 0);
        requantise(75, 15, 0);
        requantise(40, 32, 1);
        requantise(41, 16, 1);
        requantise(42, 49, -24);
        requantise(50, 10, 0);
        requantise(51, 16, 1);
        requantise(54, 10, 0);
        requantise(55, 16, 1);
    }
    if (v < kVersionTempoSource) {
        // A record below the tempo threshold gets field 45 set as well; one between the two
        // thresholds only has 77 and 78 cleared.
        record.fields[45] = 1.0f;
        record.fields[77] = 0.0f;
        record.fields[78] = 0.0f;
    } else if (v < kVersionAudioInputs) {
        record.fields[77] = 0.0f;
        record.fields[78] = 0.0f;
    }
    if (v < kVersionAudioGains) {
        // With -48..+12 dB, -12 dB gives 36/60 = 0.6 and 0 dB gives 48/60 = 0.8.
        record.fields[79] = InvLerp(-12.0f, -48.0f, 12.0f);  // -12 dB of -48..+12 dB
        record.fields[80] = InvLerp(0.0f, -48.0f, 12.0f);    // 0 dB
    }
    if (v < kVersionReversedFields) {
        // These two fields were stored with the opposite direction, so each is mirrored: 0.25
        // becomes 0.75.
        record.fields[55] = 1.0f - record.fields[55];
        record.fields[51] = 1.0f - record.fields[51];
    }
    if (v < kVersionFifteenSources) {
        // Sources of the former 9-entry list keep their number in the 15-entry list.
        for (int field : {74, 75})
            record.fields[field] = StepToNorm(NormToStep(record.fields[field], 9, 0), 15, 0);
    }
    // Stamped with the current version so a second check runs no migration again; the function
    // always answers true.
    record.header.version = kStateRecordVersion;
    return true;
}

bool CheckGlobalBlock(GlobalBlock& block)
{
    if (block.header.version < kVersionControllerMapMarks) {
        // '%' marked "no parameter" in the map and the bytes after it.
        auto* bytes = reinterpret_cast<uint8_t*>(&block);
        // Scans from the controller map up to reserved384, so the bytes after the map are
        // rewritten too.
        for (size_t i = offsetof(GlobalBlock, controllerMap); i < offsetof(GlobalBlock, reserved384); ++i)
            if (bytes[i] == '%')
                bytes[i] = kNoParameter;
        // Each stage bumps the version so later stages see it as migrated.
        block.header.version = kVersionControllerMapMarks;
    }
    if (block.header.version < kVersionScaleOffsets) {
        // Blocks without scale offsets get the template's, replacing whatever those bytes held.
        std::memcpy(block.scaleOffsets, GlobalBlockTemplate().scaleOffsets, sizeof block.scaleOffsets);
        block.header.version = kVersionScaleOffsets;
    }
    block.header.version = kStateRecordVersion;
    return true;
}

bool CheckAllData(AllDataChunk& image)
{
    // The whole image migrates by the global block's version, not the versions in its program
    // records.
    const uint32_t v = image.global.header.version;
    if (v < kVersionEditBuffer) {
        // Images without an edit buffer get a default trailer and the init program as edit buffer.
        image.currentProgram = 0;
        image.modified = 0;
        image.reserved89896 = 0;
        image.reserved89900 = 1;
        image.editBuffer = InitProgramTemplate();
    }
    if (v < kVersionSavedEditBuffer)
        image.savedEditBuffer = InitProgramTemplate();
    // Every check here answers true, so the result is true; the program records still get their
    // own version migrations.
    return CheckGlobalBlock(image.global) && CheckProgramRecord(image.editBuffer) &&
           CheckProgramRecord(image.savedEditBuffer);
}

void ResetProgramInfo(ProgramRecord& record)
{
    auto* bytes = reinterpret_cast<uint8_t*>(&record);
    // infoTypeId and the word after it, 8 bytes, become all ones.
    std::memset(bytes + offsetof(ProgramRecord, infoTypeId), 0xFF, 8);
    // Clears everything from infoTypeName up to soundName.
    std::memset(bytes + offsetof(ProgramRecord, infoTypeName), 0, offsetof(ProgramRecord, soundName) -
                                                                      offsetof(ProgramRecord, infoTypeName));
    SetFieldText(record.soundName, "Init Program");
    // Clears from infoName to the end of the record.
    std::memset(bytes + offsetof(ProgramRecord, infoName), 0, kProgramRecordSize - offsetof(ProgramRecord, infoName));
}

void ResetBankProgramInfo(AllDataChunk& image)
{
    ResetProgramInfo(image.editBuffer);
    ResetProgramInfo(image.savedEditBuffer);
    for (ProgramRecord& slot : image.programs)
        ResetProgramInfo(slot);
}

// ---- Reading blocks from outside --------------------------------------------

bool ReadChunkHeader(const void* data, size_t size, ChunkHeader& header)
{
    // Null data or fewer bytes than a header answers false and leaves header untouched.
    if (!data || size < kChunkHeaderSize)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    header.magic = ReadLe32(bytes);
    header.size = ReadLe32(bytes + 4);
    header.version = ReadLe32(bytes + 8);
    header.flags = ReadLe32(bytes + 12);
    return true;
}

bool IsCompressedChunk(const void* data, size_t size)
{
    ChunkHeader header;
    return ReadChunkHeader(data, size, header) && (header.flags & kChunkFlagCompressed) != 0;
}

size_t MinimumBankBlockSize(uint32_t globalVersion)
{
    // E.g. a version below kVersionEditBuffer needs only 67,584 bytes; the trailer and edit
    // buffers are rebuilt by CheckAllData.
    if (globalVersion < kVersionEditBuffer)
        return kFirstLayoutTrailer;  // global block and 32 slots; the rest is rebuilt
    if (globalVersion < kVersionSavedEditBuffer)
        return kFirstLayoutSavedEditBuffer;  // up to the edit buffer; the saved one is rebuilt
    if (globalVersion < kVersionSecondBankLayout)
        return kBankSizeFirstLayout;
    if (globalVersion < kVersionCurrentBankLayout)
        return kBankSizeSecondLayout;
    return kAllDataChunkSize;
}

bool UpgradeProgramBlock(const void* data, size_t size, ProgramRecord& record)
{
    // Anything shorter than a first-layout record is refused; longer input contributes only its
    // first kProgramRecordSize bytes.
    if (!data || size < kProgramSizeFirstLayout)
        return false;
    std::memset(&record, 0, sizeof record);
    std::memcpy(&record, data, std::min(size, kProgramRecordSize));
    // Only the exact layout sizes get the missing parts rebuilt; the record stays zero past the
    // bytes given.
    if (size == kProgramSizeFirstLayout) {
        SetInitEffectPrograms(record);
        ResetProgramInfo(record);
    } else if (size == kProgramSizeSecondLayout) {
        ResetProgramInfo(record);
    }
    if (!CheckProgramRecord(record))
        return false;
    SanitiseProgramRecord(record);
    return true;
}

bool UpgradeBankBlock(const void* data, size_t size, AllDataChunk& image)
{
    ChunkHeader header;
    // The version comes from the first header of the block, which is the global block's.
    if (!ReadChunkHeader(data, size, header) || size < MinimumBankBlockSize(header.version))
        return false;
    const auto* input = static_cast<const uint8_t*>(data);
    const uint32_t v = header.version;
    // Zeroed first so parts the input does not reach read as zero, which CopyAvailable relies on.
    std::memset(&image, 0, sizeof image);
    if (v < kVersionSecondBankLayout) {
        // size is at least the minimum for the version, which is larger than the global block, so
        // this copy stays inside the input.
        std::memcpy(&image.global, input, kGlobalBlockSize);
        CopyAvailable(Trailer(image), input, size, kFirstLayoutTrailer, kTrailerBytes);
        CopyAvailable(&image.editBuffer, input, size, kFirstLayoutEditBuffer, kProgramSizeFirstLayout);
        CopyAvailable(&image.savedEditBuffer, input, size, kFirstLayoutSavedEditBuffer, kProgramSizeFirstLayout);
        for (int i = 0; i < kProgramSlotCount; ++i)
            CopyAvailable(&image.programs[i], input, size, kGlobalBlockSize + kProgramSizeFirstLayout * i,
                          kProgramSizeFirstLayout);
        // Older layouts carry no effect programs, so every record gets the template's.
        SetInitEffectPrograms(image.editBuffer);
        SetInitEffectPrograms(image.savedEditBuffer);
        for (ProgramRecord& slot : image.programs)
            SetInitEffectPrograms(slot);
        ResetBankProgramInfo(image);
    } else if (v < kVersionCurrentBankLayout) {
        std::memcpy(&image.global, input, kGlobalBlockSize);
        for (int i = 0; i < kProgramSlotCount; ++i)
            CopyAvailable(&image.programs[i], input, size, kGlobalBlockSize + kProgramSizeSecondLayout * i,
                          kProgramSizeSecondLayout);
        CopyAvailable(Trailer(image), input, size, kSecondLayoutTrailer, kTrailerBytes);
        CopyAvailable(&image.editBuffer, input, size, kSecondLayoutEditBuffer, kProgramSizeSecondLayout);
        CopyAvailable(&image.savedEditBuffer, input, size, kSecondLayoutSavedEditBuffer, kProgramSizeSecondLayout);
        ResetBankProgramInfo(image);
    } else {
        // The current layout is the image byte for byte; the size check guarantees
        // kAllDataChunkSize bytes.
        std::memcpy(&image, input, kAllDataChunkSize);
    }
    if (!CheckAllData(image))
        return false;
    // The slots are left as read here; CopyProgramToEditBuffer sanitises a slot when it enters the
    // edit buffer.
    SanitiseGlobalBlock(image.global);
    SanitiseProgramRecord(image.editBuffer);
    SanitiseProgramRecord(image.savedEditBuffer);
    return true;
}

// ---- Sanitising -------------------------------------------------------------

float SanitiseParameterValue(float value)
{
    // NaN becomes 0; infinities and other out-of-range values clamp to 0 or 1.
    if (std::isnan(value))
        return 0.0f;
    return std::clamp(value, 0.0f, 1.0f);
}

bool SanitiseCables(CableEntry (&cables)[kCableCount])
{
    // Entries after the end mark are stale and a jack carries one cable: the
    // look-ups scan the list, so neither may stay in it.
    CableEntry cleaned[kCableCount];
    // Indexed by jack id; marks a jack once a kept cable uses it.
    bool plugged[kHighestJackId + 1] = {};
    int count = 0;
    for (const CableEntry& cable : cables) {
        // The first end mark ends the list; everything after it is dropped.
        if (cable.jackA == kCableEnd)
            break;
        // Out-of-range jacks and a cable from a jack to itself are dropped.
        if (cable.jackA > kHighestJackId || cable.jackB > kHighestJackId || cable.jackA == cable.jackB)
            continue;
        // With cables (3,5) then (5,7), the second is dropped because jack 5 is already plugged.
        if (plugged[cable.jackA] || plugged[cable.jackB])
            continue;
        plugged[cable.jackA] = plugged[cable.jackB] = true;
        cleaned[count++] = cable;
    }
    for (int i = count; i < kCableCount; ++i)
        cleaned[i] = CableEntry {kCableEnd, kCableEnd, 0, 0};
    // Answers false and leaves the list untouched when nothing changed.
    if (std::memcmp(cleaned, cables, sizeof cleaned) == 0)
        return false;
    std::memcpy(cables, cleaned, sizeof cleaned);
    return true;
}

void SanitiseProgramRecord(ProgramRecord& record)
{
    for (int i = 0; i < kProgramFieldCount; ++i)
        record.fields[i] = SanitiseParameterValue(record.fields[i]);
    // The effect programs are host parameters too (the unit pages read them as stored).
    // Member by member: the record is packed, so no pointer into it may be taken.
    for (int i = 0; i < kFxProgramParamSlots; ++i) {
        // Each of the two effect programs gets the same clamp to 0..1.
        record.fx1.param[i] = SanitiseParameterValue(record.fx1.param[i]);
        record.fx2.param[i] = SanitiseParameterValue(record.fx2.param[i]);
    }
    SanitiseCables(record.cables);
}

void SanitiseGlobalBlock(GlobalBlock& block)
{
    block.masterTune = SanitiseParameterValue(block.masterTune);
    block.scale = SanitiseParameterValue(block.scale);
    block.scaleKey = SanitiseParameterValue(block.scaleKey);
    for (int i = 0; i < 8; ++i)
        block.switches[i] = SanitiseParameterValue(block.switches[i]);
    // The modulation slots as their setters store them: a controller 0-95 or
    // 127 for none, bipolar 0 or 1. A stored 100 would otherwise reach the
    // effect units and the MIDI road as a controller no setter can choose.
    for (ModControllerSlot& slot : block.modControllers) {
        // Out-of-range controllers become kNoController, and any nonzero bipolar value becomes 1.
        if (slot.controller > kMaxAssignableController)
            slot.controller = kNoController;
        slot.bipolar = slot.bipolar != 0 ? 1 : 0;
    }
}

int CountCables(const CableEntry (&cables)[kCableCount])
{
    int count = 0;
    // Stops at the first end mark or after kCableCount entries, whichever comes first.
    while (count < kCableCount && cables[count].jackA != kCableEnd)
        ++count;
    return count;
}

// ---- Text fields --------------------------------------------------------------

std::string FieldText(const char* field, size_t width)
{
    if (!field)
        return {};
    // The search stops at width, so an unterminated field yields all width characters.
    const void* zero = std::memchr(field, 0, width);
    return std::string(field, zero ? static_cast<const char*>(zero) - field : width);
}

void SetFieldText(char* field, size_t width, const char* text)
{
    if (!field || width == 0)
        return;
    // Text of width characters or more is cut to width with no terminator; the rest of the field
    // is zero-filled.
    size_t length = text ? strnlen(text, width) : 0;
    if (length > 0)
        std::memcpy(field, text, length);
    std::memset(field + length, 0, width - length);
}

// ---- Byte order -------------------------------------------------------------

void SwapProgramByteOrder(ProgramRecord& record)
{
    // Only 32-bit words are swapped; text and byte fields between these ranges keep their order.
    SwapWords(record, offsetof(ProgramRecord, header), 4);
    SwapWords(record, offsetof(ProgramRecord, fields), kProgramFieldCount);
    SwapWords(record, offsetof(ProgramRecord, reserved452), 15 + 128 + 256);
    for (size_t fx : {offsetof(ProgramRecord, fx1), offsetof(ProgramRecord, fx2)})
        SwapWords(record, fx + offsetof(FxProgramRecord, effectId), 2 + 64);
    SwapWords(record, offsetof(ProgramRecord, infoTypeId), 2);
}

void SwapGlobalByteOrder(GlobalBlock& block)
{
    SwapWords(block, offsetof(GlobalBlock, header), 4);
    // masterTune up to the switches: 3 floats, a reserved word, 12 floats, 4 words, 8 switches.
    SwapWords(block, offsetof(GlobalBlock, masterTune), 3 + 1 + 12 + 4 + 8);
    SwapWords(block, offsetof(GlobalBlock, reserved384), 32);
    // Two adjacent ranges of 64 and 256 words starting at reserved768.
    SwapWords(block, offsetof(GlobalBlock, reserved768), 64 + 256);
}

void SwapAllDataByteOrder(AllDataChunk& image)
{
    SwapGlobalByteOrder(image.global);
    // The four trailer words; the 32 slots are not swapped here.
    SwapWords(image, offsetof(AllDataChunk, currentProgram), 4);
    SwapProgramByteOrder(image.editBuffer);
    SwapProgramByteOrder(image.savedEditBuffer);
}

}  // namespace pelm::synth
