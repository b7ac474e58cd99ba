/*
 * Builds the default global block and program record, then validates and migrates program, global
 * and whole-bank records read back from storage. Each check ends by setting the version to
 * kFxRecordVersion, so a second pass over a record rescales nothing. Refused records are reported
 * through a trace hook that stays silent until one is installed.
 */
#include "effects/FxRecords.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace pelm::synth {

namespace {

std::atomic<FxTraceHook> g_traceHook{nullptr};

FxGlobalBlock MakeGlobalTemplate() {
    FxGlobalBlock b{};
    b.tag = FxFourCC("glbl");
    // The size counts only the bytes after the tag and size words: 1024 - 8 = 1016.
    b.size = sizeof(FxGlobalBlock) - 8;
    b.version = kFxRecordVersion;
    b.dmodController[0] = 1;
    b.dmodController[1] = 2;
    // Bit 7 marks a source as bipolar, so controllers 16 and 17 read as bipolar.
    b.dmodController[2] = 0x80 | 16;
    b.dmodController[3] = 0x80 | 17;
    b.receiveControlChange = 1;
    b.receiveProgramChange = 1;
    b.receiveChannelPressure = 1;
    return b;
}

// Cuts a name read back without its terminator to 31 characters.
void TerminateName(FxProgramRecord& record) { record.name[kFxNameBytes - 1] = '\0'; }

}  // namespace

const FxGlobalBlock kFxGlobalTemplate = MakeGlobalTemplate();

FxProgramRecord MakeFxProgramTemplate() {
    FxProgramRecord r{};
    std::strcpy(r.name, "Init Program");
    r.effectId = FxFourCC("nofx");
    r.version = kFxRecordVersion;
    return r;
}

void SetFxTraceHook(FxTraceHook hook) { g_traceHook.store(hook); }

void FxTrace(const char* format, const char* message) {
    const FxTraceHook hook = g_traceHook.load();
    if (hook == nullptr) return;
    char text[256];
    // The formatted text is cut to 255 characters plus the NUL.
    std::snprintf(text, sizeof(text), format, message);
    hook(text);
}

bool CheckProgramParam(FxProgramRecord& record) {
    try {
        if (record.version <= 0) throw "Version incorrect!";
    } catch (const char* message) {
        FxTrace("CheckProgramParam() - %s\n", message);
        return false;
    }
    TerminateName(record);
    // Effect-type values in records older than 0x02000000 are scaled by 19/21, so a stored 1.0
    // becomes about 0.905.
    if (record.version < 0x02000000) record.param[kFxParamEffectType] *= 0.9047619f;  // 19 types became 21
    for (int p : kFxDModValueParams) record.param[p] = 0.5f;
    record.version = kFxRecordVersion;
    return true;
}

bool CheckGlobalParam(FxGlobalBlock& block) {
    // A block older than 6 is replaced whole; the template already has the current version, so the
    // next step skips it.
    if (block.version < 6) block = kFxGlobalTemplate;
    if (block.version < 46) {
        const auto* from = reinterpret_cast<const uint8_t*>(&kFxGlobalTemplate);
        auto* to = reinterpret_cast<uint8_t*>(&block);
        // Copies template bytes 32..47 (the three receive switches, setting7 and zero2) into
        // blocks older than 46.
        std::memcpy(to + 32, from + 32, 16);
    }
    block.version = kFxRecordVersion;
    return true;
}

bool CheckAllParam(FxBankChunk& image, int programCount) {
    try {
        // Must run before CheckGlobalParam, which overwrites the version tested here. Old images
        // get their trailer rebuilt from program 0.
        if (image.global.version < kFxTrailerVersion) {
            image.currentProgram = 0;
            image.modified = 0;
            image.reserved0 = 0;
            image.reserved1 = 1;
            image.editBuffer = image.programs[0];
            image.savedEditBuffer = image.programs[0];
        }
        if (!CheckGlobalParam(image.global)) throw "Bad global param.";
        // Checks only the first programCount programs, and never more than 128.
        const int count = programCount < kFxProgramCount ? programCount : kFxProgramCount;
        for (int i = 0; i < count; ++i) {
            if (!CheckProgramParam(image.programs[i])) throw "Bad program param.";
        }
        if (!CheckProgramParam(image.editBuffer)) throw "Bad program param. (Edit Buffer)";
        if (!CheckProgramParam(image.savedEditBuffer)) throw "Bad program param. (Edit Buffer, Saved)";
        // A current-program word outside the bank would be reported to the host as is.
        if (image.currentProgram >= static_cast<uint32_t>(kFxProgramCount)) image.currentProgram = 0;
    } catch (const char* message) {
        FxTrace("FxUnit::CheckAllParam() - %s", message);
        return false;
    }
    return true;
}

}  // namespace pelm::synth
