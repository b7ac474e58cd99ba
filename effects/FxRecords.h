#pragma once
// The effect unit's state records: one program, the global block and the bank
// image, all fixed-size and in the machine's little-endian order, with the
// readers' validation and migration.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "effects/FxCommonParams.h"

namespace pelm::synth {

static_assert(std::endian::native == std::endian::little, "records are stored in little-endian order");

inline constexpr int32_t kFxRecordVersion = 0x02030000;
inline constexpr int kFxProgramCount = 128;
inline constexpr int kFxNameBytes = 32;

// A four-character code as a 32-bit value, first character in the most significant byte.
constexpr uint32_t FxFourCC(const char (&s)[5]) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(s[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 8) | static_cast<uint32_t>(static_cast<uint8_t>(s[3]));
}

struct FxProgramRecord {
    char name[kFxNameBytes];   // NUL-terminated
    uint32_t effectId;         // FxFourCC of the effect type
    int32_t version;
    float param[kFxParamCount];
};
static_assert(sizeof(FxProgramRecord) == 296);
static_assert(offsetof(FxProgramRecord, param) == 40);

struct FxGlobalBlock {
    uint32_t tag;                 // FxFourCC("glbl"): bytes l, b, l, g
    uint32_t size;                // 1,016
    int32_t version;
    uint32_t zero0;
    uint8_t dmodController[4];    // sources CC1..CC4: bits 0-6 controller (127 none), bit 7 bipolar
    uint8_t zero1[12];
    uint8_t receiveControlChange; // byte 32
    uint8_t receiveProgramChange;
    uint8_t receiveChannelPressure;
    uint8_t setting7;
    uint8_t zero2[12];
    uint8_t setting8;             // byte 48
    uint8_t zero3[975];
};
static_assert(sizeof(FxGlobalBlock) == 1024);
static_assert(offsetof(FxGlobalBlock, receiveControlChange) == 32);
static_assert(offsetof(FxGlobalBlock, setting8) == 48);

struct FxBankChunk {
    FxGlobalBlock global;
    FxProgramRecord programs[kFxProgramCount];
    uint32_t currentProgram;
    uint32_t modified;
    uint32_t reserved0;
    uint32_t reserved1;           // 1 in a migrated image that predates this trailer
    FxProgramRecord editBuffer;
    FxProgramRecord savedEditBuffer;
};
static_assert(sizeof(FxBankChunk) == 39520);
static_assert(offsetof(FxBankChunk, currentProgram) == 38912);
static_assert(offsetof(FxBankChunk, editBuffer) == 38928);

// Global version from which a bank image carries its own trailer (words and edit buffers).
inline constexpr int32_t kFxTrailerVersion = 0x00090741;

// The initial global block: controllers 1, 2, 16 bipolar, 17 bipolar; receive switches on.
extern const FxGlobalBlock kFxGlobalTemplate;
// "Init Program", "No Effect", current version; its values are set from the No Effect defaults.
FxProgramRecord MakeFxProgramTemplate();

// Readers' checks. The program check refuses a version of 0 or below (record unchanged);
// both migrate older layouts. Names are forced to end within their 32 bytes.
bool CheckProgramParam(FxProgramRecord& record);
bool CheckGlobalParam(FxGlobalBlock& block);
// The whole image: trailer rebuild for old images, then every record. False when one is refused.
bool CheckAllParam(FxBankChunk& image, int programCount);

// The DMod value parameters, reset to 0.5 whenever a program is stored or read.
inline constexpr int kFxDModValueParams[5] = {6, 18, 22, 26, 30};

// Caught failure texts go here (nowhere by default); tests install a recorder.
using FxTraceHook = void (*)(const char* text);
void SetFxTraceHook(FxTraceHook hook);
void FxTrace(const char* format, const char* message);

}  // namespace pelm::synth
