/*
 * Implements the shared VST 2.4 side of the effect unit. It detects the host, defers display
 * updates, and takes the unit's lock around each host entry point that changes state. It also
 * reads and writes program and bank files. Saving builds a complete in-memory image first: a
 * big-endian header followed by the chunk from GetChunkData. Loading checks the magic values, the
 * file id and the declared chunk size before it hands the chunk to SetChunk. The `*UnderLock`
 * bodies and the `Lock()` guards assume the lock is not recursive, so a caller must never already
 * hold it when it enters a locking entry point.
 */
#include "effects/FxUnitVstBase.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "effects/FxFormat.h"
#include "platform/AtomicFile.h"
#include "platform/SpecialFolders.h"

namespace pelm::synth {

namespace {

// The first character lands in the high byte, so the value written by PutBigEndian spells the four
// characters in file order.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) | static_cast<uint32_t>(static_cast<uint8_t>(d));
}
// Every file starts with this value; the value at offset 8 tells a program file from a bank file.
constexpr uint32_t kChunkMagic = FourCC('C', 'c', 'n', 'K');
constexpr uint32_t kProgramMagic = FourCC('F', 'P', 'C', 'h');
constexpr uint32_t kBankMagic = FourCC('F', 'B', 'C', 'h');

// Writes the most significant byte first, so the file layout does not depend on the machine's byte
// order.
void PutBigEndian(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v >> 24);
    at[1] = static_cast<uint8_t>(v >> 16);
    at[2] = static_cast<uint8_t>(v >> 8);
    at[3] = static_cast<uint8_t>(v);
}

uint32_t GetBigEndian(const uint8_t* at) {
    return (static_cast<uint32_t>(at[0]) << 24) | (static_cast<uint32_t>(at[1]) << 16) |
           (static_cast<uint32_t>(at[2]) << 8) | static_cast<uint32_t>(at[3]);
}

// Copies at most length - 1 bytes and always terminates. With length 5, "Untitled" becomes "Unti".
// A null text or a length of 0 or less does nothing, but source itself must be non-null.
void CopyBounded(char* text, int32_t length, const char* source) {
    if (text == nullptr || length <= 0) return;
    const size_t n = strnlen(source, static_cast<size_t>(length - 1));
    std::memcpy(text, source, n);
    text[n] = '\0';
}

}  // namespace

FxUnitVstBase::FxUnitVstBase(audioMasterCallback audioMaster, int32_t programs, int32_t params)
    : AudioEffectX(audioMaster, programs, params) {
    // These names stand until a load or a remembering save stores a real path.
    std::strcpy(m_bankFilePath, "Untitled Bank.fxb");
    std::strcpy(m_programFilePath, "Untitled Program.fxp");
}

FxUnitVstBase::~FxUnitVstBase() = default;

// --- framework ---

bool FxUnitVstBase::Initialize() {
    // The extra byte and the forced terminator keep the string bounded even if the host fills the
    // whole buffer.
    char product[kVstMaxProductStrLen + 1] = {};
    getHostProductString(product);
    product[kVstMaxProductStrLen] = '\0';
    char effect[kVstMaxEffectNameLen + 1] = {};
    GetFolderProductName(effect, sizeof(effect));
    const std::string host = product;
    const std::string own = effect;
    // Only exact matches count. The two checks against the unit's own name run only when neither
    // of the first two hosts matched; an effect named "X" is looked for as "XHost", then "XAax".
    m_hostIsLive = host == "Live";
    m_hostIsTandrel = host == "Tandrel";
    if (!m_hostIsLive && !m_hostIsTandrel) {
        m_hostIsOwnHost = host == own + "Host";
        m_hostIsOwnAax = !m_hostIsOwnHost && host == own + "AAX";
    }
    // The product hook runs after the host flags are set, so it can read them.
    return InitializeProduct();
}

void FxUnitVstBase::AutomateFromProgram(int32_t index) {
    setParameterAutomated(index, GetProgramParameter(getProgram(), index));
}

bool FxUnitVstBase::GetCurrentProgramName(char* text, int32_t length, bool fromEditBuffer) {
    return GetProgramNameAt(getProgram(), text, length, fromEditBuffer);
}

bool FxUnitVstBase::WriteCurrentProgram() { return WriteProgram(getProgram()); }

bool FxUnitVstBase::WriteProgram(int32_t index) {
    // An index out of range returns false and changes nothing.
    if (index < 0 || index >= GetProgramCount()) return false;
    m_programSelectBlocked = false;
    // The edit buffer is stored first; only if that succeeds does the current program change, then
    // the copy is kept, the editor notified and the modified flag cleared.
    if (!StoreEditBuffer(index)) return false;
    curProgram = index;
    KeepEditBufferCopy();
    NotifyProgramChanged();
    SetModified(false);
    m_displayUpdatePending = true;
    return true;
}

void FxUnitVstBase::RequestDisplayUpdate(bool now) {
    m_displayUpdatePending = true;
    // In Live the mark stays set and is never sent from here; FlushDisplayUpdate then clears it
    // without calling the host.
    if (now && !m_hostIsLive) {
        m_displayUpdatePending = false;
        updateDisplay();
    }
}

void FxUnitVstBase::FlushDisplayUpdate() {
    if (!m_displayUpdatePending) return;
    m_displayUpdatePending = false;
    if (!m_hostIsLive) updateDisplay();
}

// The flag is changed under the lock, but updateDisplay is called only after the guard's scope
// ends, so the host call is made without the unit's lock held.
void FxUnitVstBase::RequestDisplayUpdateLocked(bool now) {
    {
        std::lock_guard<FxUnitLock> guard(Lock());
        m_displayUpdatePending = true;
        if (!now || m_hostIsLive) return;
        m_displayUpdatePending = false;
    }
    updateDisplay();
}

void FxUnitVstBase::FlushDisplayUpdateLocked() {
    {
        std::lock_guard<FxUnitLock> guard(Lock());
        if (!m_displayUpdatePending) return;
        m_displayUpdatePending = false;
        if (m_hostIsLive) return;
    }
    updateDisplay();
}

int32_t FxUnitVstBase::ResumePreRollBlocks(float sampleRate) {
    // Blocks of 256 frames covering a tenth of a second, rounded up: at 48000 Hz, 4800 / 256 =
    // 18.75 gives 19 blocks.
    return static_cast<int32_t>(std::ceil(0.1 * static_cast<double>(sampleRate) / 256.0));
}

// --- files ---

namespace {

// The whole program or bank file, header and chunk, built before anything is
// written; empty when the unit refuses file access or has no chunk.
std::vector<uint8_t> FxFileImage(FxUnitVstBase& unit, bool isPreset) {
    // State 5 yields no image, the same refusal ReadFxImage and setChunk apply.
    if (unit.GetFileAccessState() == 5) return {};
    void* chunk = nullptr;
    const int32_t size = unit.GetChunkData(&chunk, isPreset);
    // A chunk of size 0 is still accepted and gives a header-only image.
    if (chunk == nullptr || size < 0) return {};
    const size_t headerBytes =
        static_cast<size_t>(isPreset ? FxUnitVstBase::kProgramHeaderBytes : FxUnitVstBase::kBankHeaderBytes);
    // The vector is zero-filled, so every header field not written below, including the name
    // padding, is zero.
    std::vector<uint8_t> image(headerBytes + static_cast<size_t>(size));
    uint8_t* header = image.data();
    // Offset 4 (byte size) is written as 0, offsets 12 and 20 as version 1, and offset 16 holds
    // the unit's file id.
    PutBigEndian(header + 0, kChunkMagic);
    PutBigEndian(header + 4, 0);
    PutBigEndian(header + 8, isPreset ? kProgramMagic : kBankMagic);
    PutBigEndian(header + 12, 1);
    PutBigEndian(header + 16, unit.GetFileId());
    PutBigEndian(header + 20, 1);
    if (isPreset) {
        PutBigEndian(header + 24, static_cast<uint32_t>(unit.GetParameterCount()));
        char name[kVstMaxProgNameLen + 8] = {};
        unit.getProgramName(name);
        // At most 27 name bytes go into the field at 28; the zeroed tail keeps it terminated.
        std::memcpy(header + 28, name, strnlen(name, 27));
        // The chunk size sits in the last four bytes of each header (56 of 60, 156 of 160);
        // ReadFxImage reads it at headerBytes - 4 for both kinds.
        PutBigEndian(header + 56, static_cast<uint32_t>(size));
    } else {
        PutBigEndian(header + 24, static_cast<uint32_t>(unit.GetProgramCount()));
        // Always written as 0.
        PutBigEndian(header + 28, 0);  // current program
        PutBigEndian(header + 156, static_cast<uint32_t>(size));
    }
    std::memcpy(header + headerBytes, chunk, static_cast<size_t>(size));
    return image;
}

}  // namespace

bool FxUnitVstBase::WriteFxFile(std::FILE* file, bool isPreset) {
    if (file == nullptr) return false;
    const std::vector<uint8_t> image = FxFileImage(*this, isPreset);
    // An empty image returns false without writing, and so does a short write. The file is neither
    // flushed nor closed here.
    return !image.empty() && std::fwrite(image.data(), 1, image.size(), file) == image.size();
}

// Through a new file renamed over the old one: a save that fails part way
// keeps the file that was there.
bool FxUnitVstBase::SaveFxFile(const char* path, bool isPreset, bool remember) {
    if (path == nullptr) return false;
    const std::vector<uint8_t> image = FxFileImage(*this, isPreset);
    // The path is remembered only after the write succeeded.
    if (image.empty() || !platform::WriteFileAtomically(path, image.data(), image.size())) return false;
    if (remember) RememberFilePath(path, isPreset);
    return true;
}

bool FxUnitVstBase::SaveStartupBank() {
    const std::string folder = GetSettingsFolder(true);
    if (folder.empty()) return false;
    std::error_code error;
    // A failure here is ignored and surfaces as the save failing. The save passes remember =
    // false, so the bank path is left unchanged.
    std::filesystem::create_directories(folder, error);
    return SaveFxFile(GetStartupBankPath(true).c_str(), false, false);
}

bool FxUnitVstBase::ReadFxFile(std::FILE* file, bool isPreset, bool checkOnly) {
    if (file == nullptr) return false;
    // Header plus the largest chunk we accept, plus one byte to see a larger file.
    const size_t limit = static_cast<size_t>(kBankHeaderBytes) + kMaxFileChunkBytes + 1;
    std::vector<uint8_t> data;
    uint8_t buffer[4096];
    size_t got = 0;
    while (data.size() < limit && (got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        data.insert(data.end(), buffer, buffer + got);
    }
    // An empty file gives a size of 0, which ReadFxImage refuses.
    return ReadFxImage(data.data(), data.size(), isPreset, checkOnly);
}

bool FxUnitVstBase::LoadFxFile(const char* path, bool isPreset) {
    if (path == nullptr) return false;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    const bool ok = ReadFxFile(file, isPreset, false);
    // The file is closed whether or not the read succeeded; the path is remembered only on
    // success.
    std::fclose(file);
    if (ok) RememberFilePath(path, isPreset);
    return ok;
}

bool FxUnitVstBase::ReadFxData(const void* data, size_t size, bool isPreset, bool checkOnly) {
    if (data == nullptr) return false;
    return ReadFxImage(static_cast<const uint8_t*>(data), size, isPreset, checkOnly);
}

bool FxUnitVstBase::ReadFxImage(const uint8_t* data, size_t size, bool isPreset, bool checkOnly) {
    if (GetFileAccessState() == 5) return false;
    const size_t headerBytes = isPreset ? kProgramHeaderBytes : kBankHeaderBytes;
    // Checking size against the header length first keeps every fixed-offset read below inside the
    // data.
    if (data == nullptr || size < headerBytes) return false;
    if (GetBigEndian(data) != kChunkMagic) return false;
    if (GetBigEndian(data + 8) != (isPreset ? kProgramMagic : kBankMagic)) return false;
    if (!AcceptsFileId(GetBigEndian(data + 16))) return false;
    const uint32_t chunkSize = GetBigEndian(data + headerBytes - 4);
    // A size the file does not hold is refused, not trusted.
    if (chunkSize > kMaxFileChunkBytes || chunkSize > size - headerBytes) return false;
    // With checkOnly the header is validated and the unit's state is left untouched.
    if (checkOnly) return true;
    // The cast fits because chunkSize is at most 1 MiB.
    return SetChunk(data + headerBytes, static_cast<int32_t>(chunkSize), isPreset);
}

void FxUnitVstBase::RememberFilePath(const char* path, bool isPreset) {
    // A null path is stored as an empty string.
    CopyBounded(isPreset ? m_programFilePath : m_bankFilePath, kPathBytes, path != nullptr ? path : "");
}

void FxUnitVstBase::GetDefaultFileName(char* text, int32_t length, bool isPreset) {
    if (text == nullptr || length <= 0) return;
    if (!isPreset) {
        CopyBounded(text, length, m_bankFilePath);
        return;
    }
    char product[kVstMaxEffectNameLen + 1] = {};
    GetFolderProductName(product, sizeof(product));
    char name[kVstMaxProgNameLen + 8] = {};
    GetCurrentProgramName(name, sizeof(name), true);
    std::string file = std::string(product) + "_" + name;
    // Replacement starts after the product name and its underscore, so only the program part
    // changes: program "A/B" of product "P" becomes "P_A_B".
    for (size_t i = std::strlen(product) + 1; i < file.size(); ++i) {
        if (std::strchr("\"'*/:;<>?\\", file[i]) != nullptr) file[i] = '_';
    }
    CopyBounded(text, length, file.c_str());
}

bool FxUnitVstBase::LoadStartupBank() {
    const std::string user = GetStartupBankPath(true);
    // The per-user bank is tried first; the common one is tried only if that is missing or fails
    // to load.
    if (!user.empty() && LoadFxFile(user.c_str(), false)) return true;
    const std::string common = GetStartupBankPath(false);
    return !common.empty() && LoadFxFile(common.c_str(), false);
}

void FxUnitVstBase::GetFolderProductName(char* text, int32_t length) {
    char name[kVstMaxEffectNameLen + 1] = {};
    getEffectName(name);
    CopyBounded(text, length, name);
}

std::string FxUnitVstBase::GetSettingsFolder(bool perUser) {
    const std::string base = platform::SpecialFolder(perUser ? platform::SpecialFolderKind::UserAppData
                                                             : platform::SpecialFolderKind::CommonAppData);
    if (base.empty()) return {};
    char product[kVstMaxEffectNameLen + 1] = {};
    GetFolderProductName(product, sizeof(product));
    // No trailing separator is added here; GetStartupBankPath adds one when it is missing.
    return base + "/PELM/" + product;
}

std::string FxUnitVstBase::GetStartupBankPath(bool perUser) {
    std::string folder = GetSettingsFolder(perUser);
    if (folder.empty()) return {};
    if (folder.back() != '/') folder += '/';
    char name[64] = {};
    GetStartupBankName(name, sizeof(name));
    return folder + name;
}

// --- host entry points ---

void FxUnitVstBase::suspend() {
    std::lock_guard<FxUnitLock> guard(Lock());
    OnSuspend();
}

void FxUnitVstBase::resume() {
    // OnBeforeResume runs before the lock is taken; the rest runs inside it.
    OnBeforeResume();
    std::lock_guard<FxUnitLock> guard(Lock());
    ResumeUnderLock();
}

void FxUnitVstBase::ResumeUnderLock() {
    OnResume();
    // Silence through the unit so a pending type change and the smoothers settle
    // before the host's first block.
    float scratch[4][256];
    const int32_t blocks = ResumePreRollBlocks(sampleRate);
    for (int32_t b = 0; b < blocks; ++b) {
        // The buffers are cleared before every pass, so each pass is fed silence whatever the
        // previous one left in them.
        std::memset(scratch, 0, sizeof(scratch));
        float* inputs[2] = {scratch[0], scratch[1]};
        float* outputs[2] = {scratch[2], scratch[3]};
        ProcessInPlace(inputs, outputs, 256);
    }
}

void FxUnitVstBase::setSampleRate(float rate) {
    std::lock_guard<FxUnitLock> guard(Lock());
    SetSampleRateUnderLock(rate);
}

void FxUnitVstBase::SetSampleRateUnderLock(float rate) {
    // Rates below 8000 Hz, including 0 and negative values, are raised to 8000.
    sampleRate = rate > 8000.0f ? rate : 8000.0f;
    OnSampleRateChanged();
}

void FxUnitVstBase::setBlockSize(VstInt32 frames) {
    std::lock_guard<FxUnitLock> guard(Lock());
    blockSize = frames;
    OnBlockSizeChanged();
}

void FxUnitVstBase::processReplacing(float** inputs, float** outputs, VstInt32 frames) {
    std::lock_guard<FxUnitLock> guard(Lock());
    BeginEditorBlock();
    ProcessInPlace(inputs, outputs, frames);
    EndEditorBlock();
}

void FxUnitVstBase::process(float** inputs, float** outputs, VstInt32 frames) {
    std::lock_guard<FxUnitLock> guard(Lock());
    BeginEditorBlock();
    ProcessAccumulating(inputs, outputs, frames);
    EndEditorBlock();
}

VstInt32 FxUnitVstBase::processEvents(VstEvents* events) {
    // A null event list returns 1 without taking the lock.
    if (events == nullptr) return 1;
    std::lock_guard<FxUnitLock> guard(Lock());
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* e = VstEventAt(events, i);
        // Only MIDI events reach ReceiveMidi; other event types are skipped.
        if (e == nullptr || e->type != kVstMidiType) continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(e);
        ReceiveMidi(static_cast<uint8_t>(midi->midiData[0]), static_cast<uint8_t>(midi->midiData[1]),
                    static_cast<uint8_t>(midi->midiData[2]), midi->deltaFrames);
    }
    return 1;
}

void FxUnitVstBase::setParameter(VstInt32 index, float value) {
    std::lock_guard<FxUnitLock> guard(Lock());
    // Host changes always apply at sample offset 0.
    SetParameterAt(index, value, 0);
}

// Takes no lock, and reads through program -1 rather than the current program index.
float FxUnitVstBase::getParameter(VstInt32 index) { return GetProgramParameter(-1, index); }

void FxUnitVstBase::setProgram(VstInt32 program) {
    std::lock_guard<FxUnitLock> guard(Lock());
    SelectProgram(program);
    // The plain flush is used because the lock is already held, so here updateDisplay runs under
    // the lock.
    FlushDisplayUpdate();
}

void FxUnitVstBase::setProgramName(char* name) {
    std::lock_guard<FxUnitLock> guard(Lock());
    SetEditBufferName(name);
}

void FxUnitVstBase::getProgramName(char* name) {
    if (name != nullptr) GetCurrentProgramName(name, kVstMaxProgNameLen, true);
}

// The category argument is ignored.
bool FxUnitVstBase::getProgramNameIndexed(VstInt32, VstInt32 index, char* text) {
    return GetProgramNameAt(index, text, kVstMaxProgNameLen, true);
}

VstInt32 FxUnitVstBase::getChunk(void** data, bool isPreset) {
    std::lock_guard<FxUnitLock> guard(Lock());
    return GetChunkData(data, isPreset);
}

VstInt32 FxUnitVstBase::setChunk(void* data, VstInt32 byteSize, bool isPreset) {
    std::lock_guard<FxUnitLock> guard(Lock());
    bool ok = false;
    // For that host the chunk is loaded whatever GetFileAccessState answers, and the modified flag
    // is cleared afterwards.
    if (m_hostIsTandrel) {
        ok = SetChunk(data, byteSize, isPreset);
        SetModified(false);
    } else if (GetFileAccessState() != 5) {
        ok = SetChunk(data, byteSize, isPreset);
    }
    // A bank load marks a display update even when SetChunk failed.
    if (!isPreset) m_displayUpdatePending = true;
    return ok ? 1 : 0;
}

}  // namespace pelm::synth
