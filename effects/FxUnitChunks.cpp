// Host chunks of the unit: a program chunk is one program record, a bank chunk the
// whole bank image. Nothing is applied before every check has passed.

#include <cstring>
#include <memory>
#include <new>

#include "effects/FxUnit.h"

namespace pelm::synth {

int32_t FxUnit::GetChunkSize(bool isPreset) {
    return isPreset ? static_cast<int32_t>(sizeof(FxProgramRecord)) : static_cast<int32_t>(sizeof(FxBankChunk));
}

int32_t FxUnit::GetChunkData(void** data, bool isPreset) {
    if (data == nullptr) return 0;
    if (isPreset) {
        m_programChunkBuffer = m_editBuffer;
        *data = &m_programChunkBuffer;
        return static_cast<int32_t>(sizeof(FxProgramRecord));
    }
    m_bankChunkBuffer = m_bank;
    m_bankChunkBuffer.currentProgram = static_cast<uint32_t>(curProgram);
    m_bankChunkBuffer.modified = m_modified ? 1u : 0u;
    m_bankChunkBuffer.reserved0 = 0;
    m_bankChunkBuffer.reserved1 = 0;
    m_bankChunkBuffer.editBuffer = m_editBuffer;
    m_bankChunkBuffer.savedEditBuffer = m_savedEditBuffer;
    *data = &m_bankChunkBuffer;
    return static_cast<int32_t>(sizeof(FxBankChunk));
}

bool FxUnit::SetChunk(const void* data, int32_t size, bool isPreset) {
    Editor().CancelPopup();
    if (data == nullptr || size < 0) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const bool ok = isPreset ? ApplyProgramChunk(bytes, size) : ApplyBankChunk(bytes, size);
    if (ok) Editor().OnChunkApplied();
    return ok;
}

void FxUnit::DeriveEffectTypeParam(FxProgramRecord& record) {
    // The effect id decides the type; parameter 15 is its position n/21. An id
    // outside the table is left to the change of type, which falls back.
    const int32_t n = EffectIndexFromId(record.effectId);
    if (n >= 0) record.param[kFxParamEffectType] = static_cast<float>(n) / 21.0f;
}

bool FxUnit::ApplyProgramChunk(const uint8_t* data, int32_t size) {
    // A short chunk reads as zeros past its end (so its version is 0 and it is refused).
    FxProgramRecord record{};
    std::memcpy(&record, data, std::min<size_t>(static_cast<size_t>(size), sizeof(record)));
    try {
        if (!CheckProgramParam(record)) throw "Bad chunk (program).";
    } catch (const char* message) {
        FxTrace("FxUnit::SetChunk(program) - %s", message);
        return false;
    }
    DeriveEffectTypeParam(record);
    m_editBuffer = record;
    m_savedEditBuffer = m_editBuffer;
    ReapplyAll();
    m_lastTempo = 19.0f;
    SetModified(true);
    return true;
}

bool FxUnit::ApplyBankChunk(const uint8_t* data, int32_t size) {
    std::unique_ptr<FxBankChunk> image;
    try {
        image.reset(new (std::nothrow) FxBankChunk{});
        if (!image) throw "Out of memory.";
        std::memcpy(image.get(), data, std::min<size_t>(static_cast<size_t>(size), sizeof(FxBankChunk)));
        if (!CheckAllParam(*image, GetProgramCount())) throw "Bad chunk (all data).";
    } catch (const char* message) {
        FxTrace("CDravikVst::SetChunk(bank) - %s", message);
        return false;
    }
    // The slot position inside the synthesizer is the unit's own, not the bank's.
    const float p13 = m_editBuffer.param[13];
    m_bank = *image;
    m_editBuffer = image->editBuffer;
    m_savedEditBuffer = image->savedEditBuffer;
    m_editBuffer.param[13] = p13;
    m_savedEditBuffer.param[13] = p13;
    DeriveEffectTypeParam(m_editBuffer);
    DeriveEffectTypeParam(m_savedEditBuffer);
    curProgram = static_cast<VstInt32>(image->currentProgram);
    ReapplyAll();
    m_lastTempo = 19.0f;
    SetModified(image->modified != 0);
    m_displayUpdatePending = true;
    return true;
}

}  // namespace pelm::synth
