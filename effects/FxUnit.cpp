// The effect unit object: construction, identity, parameters, programs and the
// host's name and text queries.

#include <cstring>
#include <new>

#include "effects/FxUnit.h"
#include "effects/FxFormat.h"
#include "engine/ParamQuantise.h"

namespace pelm::synth {

namespace {

constexpr int32_t kFxUnitPrograms = kFxProgramCount;
constexpr const char* kEffectName = "Ostrel";
constexpr const char* kVendorName = "PELM";

// The five DMod source parameters; SetParameterAt snaps their values onto the source steps.
bool IsDModSourceIndex(int32_t index) {
    return index == kFxParamDryWetDModSource || index == 16 || index == 20 || index == 24 || index == 28;
}

// The first test is false for NaN and for negatives, so both read as 0; anything above 1 reads as
// 1.
float ClampUnit(float v) {
    if (!(v >= 0.0f)) return 0.0f;  // NaN reads as 0
    return v > 1.0f ? 1.0f : v;
}

// Copies at most maxChars characters and then a NUL, so text needs maxChars + 1 bytes. name need
// not end within maxChars.
void CopyName(char* text, const char* name, size_t maxChars) {
    const size_t n = strnlen(name, maxChars);
    std::memcpy(text, name, n);
    text[n] = '\0';
}

// The port Editor() falls back on when m_pEditor is empty, so callers never test for a missing
// editor.
NullFxEditor g_nullEditor;

}  // namespace

FxUnit::FxUnit(audioMasterCallback audioMaster, FxEditorFactory editorFactory)
    : FxUnitVstBase(audioMaster, kFxUnitPrograms, kFxParamCount) {
    setUniqueID(static_cast<VstInt32>(kFileId));
    setNumInputs(2);
    setNumOutputs(2);
    canMono();
    canProcessReplacing();
    programsAreChunks();
    m_lastTempo = 120.0f;

    m_bank.global = kFxGlobalTemplate;
    for (FxProgramRecord& p : m_bank.programs) p = MakeFxProgramTemplate();
    m_editBuffer = m_bank.programs[0];
    m_midiChannel = -1;
    // Runs after the edit buffer holds the template and the MIDI channel is -1.
    OnResetAllControllers();  // bipolar controller sources rest at their centre

    // If the DSPs cannot be created, the constructor returns here and m_constructed stays false,
    // which InitializeProduct reports.
    if (!CreateDsps()) return;

    // Every program starts as "No Effect" with that effect's defaults.
    for (FxProgramRecord& p : m_bank.programs) {
        p = MakeFxProgramTemplate();
        // Every program takes its defaults from the first DSP in m_dsps.
        for (int32_t i = 0; i < kFxParamCount; ++i) p.param[i] = m_dsps[0]->GetParameterDefault(i);
    }
    m_bank.currentProgram = 0;
    m_bank.modified = 0;
    m_bank.reserved0 = 0;
    m_bank.reserved1 = 0;
    m_bank.editBuffer = m_bank.programs[0];
    m_bank.savedEditBuffer = m_bank.programs[0];
    m_editBuffer = m_bank.programs[0];
    m_savedEditBuffer = m_editBuffer;
    if (!m_programSelectBlocked) {
        // Parameter 13 survives the program load: it is read from the old edit buffer and written
        // back after the copy, as in SelectProgram.
        const float p13 = m_editBuffer.param[13];
        curProgram = 0;
        m_editBuffer = m_bank.programs[0];
        m_editBuffer.param[13] = p13;
        m_savedEditBuffer = m_editBuffer;
        SetModified(false);
        ReapplyAll();
        RequestDisplayUpdate(false);
    }
    m_pCurrentDsp->ClearPeaks();

    // With no factory, a NullFxEditor is allocated without throwing. If that allocation fails,
    // m_pEditor stays empty and setEditor is skipped.
    m_pEditor.reset(editorFactory != nullptr ? editorFactory(*this) : new (std::nothrow) NullFxEditor());
    // The editor with a window is the unit's VST editor too; the unit owns it.
    if (m_pEditor) setEditor(m_pEditor->GetVstEditor());
    m_constructed = true;
}

FxUnit::~FxUnit() {
    // The base's editor pointer is cleared before m_pEditor frees the object it points to. The
    // DSPs are freed next, and the shared work areas last.
    editor = nullptr;  // owned by m_pEditor, not by the base
    m_pEditor.reset();
    for (EffectDsp*& dsp : m_dsps) {
        delete dsp;
        dsp = nullptr;
    }
    for (FxWorkArea*& area : m_workAreas) {
        FreeSharedWork(area);
        area = nullptr;
    }
}

FxEditorPort& FxUnit::Editor() { return m_pEditor ? *m_pEditor : g_nullEditor; }

bool FxUnit::InitializeProduct() { return m_constructed; }

// --- parameters ---

float FxUnit::SetParameterAt(int32_t index, float value, int32_t sampleOffset) {
    // Returns the value the write settled on. An out-of-range index, or no current DSP, gives 0
    // and changes nothing.
    if (index < 0 || index >= kFxParamCount || m_pCurrentDsp == nullptr) return 0.0f;
    float v = ClampUnit(value);
    switch (index) {
        case kFxParamOnOff: {
            // Values below 0.5 give 0 and all others give 1. While m_crossOverGate is above 0, the
            // DSP is sent 1 whatever the edit buffer stores.
            const float b = v < 0.5f ? 0.0f : 1.0f;
            // While a change of type fades, the DSP stays bypassed; the program keeps its choice.
            m_pCurrentDsp->SetParameter(kFxParamOnOff, m_crossOverGate > 0.0f ? 1.0f : b, sampleOffset);
            m_editBuffer.param[kFxParamOnOff] = b;
            Editor().MarkParamDirty(kFxParamOnOff, b);
            return b;
        }
        case 9:
            // A write to 9 never changes parameter 9. On the Tandrel host it copies the edit
            // buffer into the saved copy.
            if (m_hostIsTandrel) m_savedEditBuffer = m_editBuffer;
            return m_editBuffer.param[9];
        case 11:
            // On the Tandrel host, the channel comes from NormToStep over 17 steps starting at -1.
            // The return value is that channel read back through GetProgramParameter.
            if (m_hostIsTandrel) m_midiChannel = NormToStep(v, 17, -1);
            return GetProgramParameter(-1, 11);
        case 12:
            return m_editBuffer.param[12];
        case 13: {
            // The value is quantised to 0 or 1. Once 1 is stored, the latch keeps it, and later
            // writes only reach the editor.
            const float s = InvLerp(static_cast<float>(NormToIndex(v, 2, 0)), 0.0f, 1.0f);
            if (!m_parameter13Latched) {
                m_editBuffer.param[13] = s;
                if (s == 1.0f) m_parameter13Latched = true;
            }
            Editor().MarkParamDirty(13, s);
            return m_editBuffer.param[13];
        }
        case kFxParamEffectType: {
            const uint32_t id = EffectIdFromIndex(NormToStep(v, kEffectTypeCount, 0));
            // SetEffectType runs only when the chosen type differs from the edit buffer's, so
            // writing the same type again does nothing.
            if (id != m_editBuffer.effectId) SetEffectType(id, true, false);
            return m_editBuffer.param[kFxParamEffectType];
        }
        default:
            break;
    }
    // Snaps DMod source values onto the source steps, but only when m_effectChanged is false. When
    // it is true, the DSP's returned value replaces v before it is stored.
    if (IsDModSourceIndex(index) && !m_effectChanged) {
        v = StepToNorm(NormToStep(v, kFxDModSourceCount, 0), kFxDModSourceCount, 0);
    }
    if (m_effectChanged) v = m_pCurrentDsp->SetParameter(index, v, sampleOffset);
    StoreParameter(index, v);
    return v;
}

void FxUnit::StoreParameter(int32_t index, float value) {
    m_editBuffer.param[index] = value;
    // The modified flag is only ever set here, never cleared. Writing back the saved value leaves
    // it set.
    if (value != m_savedEditBuffer.param[index]) SetModified(true);
    Editor().MarkParamDirty(index, value);
}

void FxUnit::RevertParam(int32_t index) {
    if (index < 0 || index >= kFxParamCount) return;
    float stored;
    {
        // The lock covers only the stored-value read; setParameterAutomated runs after the guard
        // is released.
        std::lock_guard<FxUnitLock> guard(Lock());
        stored = GetProgramParameter(curProgram, index);
    }
    setParameterAutomated(index, stored);
}

void FxUnit::SelectProgramLocked(int32_t index) {
    std::lock_guard<FxUnitLock> guard(Lock());
    SelectProgram(index);
}

void FxUnit::KeepEditBufferCopyLocked() {
    std::lock_guard<FxUnitLock> guard(Lock());
    KeepEditBufferCopy();
}

float FxUnit::GetProgramParameter(int32_t program, int32_t index) {
    if (index < 0 || index >= kFxParamCount) return 0.0f;
    // Parameter 11 ignores the program and reports the channel as (channel + 1) / 16, clamped to
    // 0..1. Channel 3 gives 0.25, and -1 gives 0.
    if (index == 11) {
        const int32_t channel = m_midiChannel + 1;
        return static_cast<float>(channel < 0 ? 0 : (channel > 16 ? 16 : channel)) / 16.0f;
    }
    // The current program reads its saved copy, not the live edit buffer. An index outside the
    // bank, such as -1, reads the edit buffer.
    if (program == curProgram) return m_savedEditBuffer.param[index];
    if (program >= 0 && program < kFxProgramCount) return m_bank.programs[program].param[index];
    return m_editBuffer.param[index];
}

void FxUnit::FormatParameterValue(int32_t index, float value, char* text, int32_t length) {
    if (text == nullptr || length <= 0 || m_pCurrentDsp == nullptr) return;
    char buffer[64] = {};
    m_pCurrentDsp->GetParameterDisplay(index, buffer, value);
    // Keeps at most kFxTextMax characters and leaves room for the NUL; a length of 1 yields an
    // empty string.
    const size_t max = static_cast<size_t>(length - 1 < kFxTextMax ? length - 1 : kFxTextMax);
    CopyName(text, buffer, max);
}

int32_t FxUnit::HandleVendorRequest(int32_t command, int32_t index, void* record) {
    // Only command 3 is handled. Its record is read as a value, a buffer length and a buffer, and
    // the result 1 means it was formatted.
    if (command != 3 || record == nullptr) return 0;
    struct FormatRequest {
        float value;
        int32_t length;
        char* text;
    };
    auto* request = static_cast<FormatRequest*>(record);
    FormatParameterValue(index, request->value, request->text, request->length);
    return 1;
}

// --- programs ---

void FxUnit::SetModified(bool modified) {
    // The editor hears only real changes of the flag.
    if (modified == m_modified) return;
    m_modified = modified;
    Editor().OnModifiedChanged(modified);
}

void FxUnit::SelectProgram(int32_t index) {
    // Ignored while program selection is blocked or when the index lies outside the bank. After
    // the copy, ReapplyAll pushes the loaded values to the DSP before the editor is told.
    if (m_programSelectBlocked || index < 0 || index >= kFxProgramCount) return;
    curProgram = index;
    m_bank.currentProgram = static_cast<uint32_t>(index);
    const float p13 = m_editBuffer.param[13];
    m_editBuffer = m_bank.programs[index];
    m_editBuffer.param[13] = p13;
    m_savedEditBuffer = m_editBuffer;
    SetModified(false);
    ReapplyAll();
    Editor().OnProgramChanged(index);
    RequestDisplayUpdate(false);
}

void FxUnit::SetEditBufferName(const char* name) {
    // At most 31 characters plus the NUL fit the 32 name bytes; a null name gives an empty one.
    CopyName(m_editBuffer.name, name != nullptr ? name : "", kFxNameBytes - 1);
    Editor().OnProgramNameChanged(m_editBuffer.name);
}

bool FxUnit::GetProgramNameAt(int32_t index, char* text, int32_t length, bool fromEditBuffer) {
    if (index < 0 || index >= kFxProgramCount || text == nullptr || length <= 0) return false;
    const FxProgramRecord& record = fromEditBuffer && index == curProgram ? m_editBuffer : m_bank.programs[index];
    // Names are cut to 16 characters. The current program's unsaved name is returned only when
    // fromEditBuffer is set.
    CopyName(text, record.name, static_cast<size_t>(length - 1 < 16 ? length - 1 : 16));
    return true;
}

bool FxUnit::StoreEditBuffer(int32_t index) {
    if (index < 0 || index >= kFxProgramCount) return false;
    FxProgramRecord& stored = m_bank.programs[index];
    stored = m_editBuffer;
    // Only the stored copy gets the 0.5 DMod values; the edit buffer and the saved copy keep
    // theirs, and the modified flag is left as it is.
    for (int p : kFxDModValueParams) stored.param[p] = 0.5f;
    if (index == curProgram) m_savedEditBuffer = m_editBuffer;
    return true;
}

void FxUnit::NotifyProgramChanged() { Editor().OnProgramChanged(curProgram); }

void FxUnit::ReapplyAll() {
    // The effect type goes first so the common values reach the DSP that is now current. It is
    // skipped in the loop so SetEffectType is not triggered again.
    SetEffectType(m_editBuffer.effectId, false, true);
    for (int32_t i = 0; i < kFxCommonParamCount; ++i) {
        if (i != kFxParamEffectType) SetParameterAt(i, m_editBuffer.param[i], 0);
    }
    // Re-sends the eight global settings with their current values.
    for (int32_t i = 0; i < 8; ++i) SetGlobalSetting(i, GetGlobalSetting(i), false);
    Editor().RefreshPanel(false);
}

void FxUnit::GetStartupBankName(char* text, int32_t length) {
    if (text == nullptr || length <= 0) return;
    // The fixed bank name is cut to length - 1 characters.
    CopyName(text, "Ostrel.fxb", static_cast<size_t>(length - 1));
}

// --- lifecycle hooks ---

void FxUnit::OnSampleRateChanged() {
    if (m_pCurrentDsp != nullptr) m_pCurrentDsp->SetSampleRate(sampleRate);
    Editor().NotifySampleRateChanged(sampleRate);
}

void FxUnit::OnBlockSizeChanged() {
    if (m_pCurrentDsp != nullptr) m_pCurrentDsp->SetBlockSize(blockSize);
}

void FxUnit::OnSuspend() {
    if (m_pCurrentDsp != nullptr) m_pCurrentDsp->ClearPeaks();
}

void FxUnit::OnResume() {
    ReapplyAll();
    // Resuming pushes every edit-buffer value to the DSP again and asks the host for events.
    wantEvents();
}

void FxUnit::BeginEditorBlock() { Editor().BeginAudioBlock(); }
void FxUnit::EndEditorBlock() { Editor().EndAudioBlock(); }

// --- identity and host texts ---

bool FxUnit::getEffectName(char* name) {
    if (name == nullptr) return false;
    std::strcpy(name, kEffectName);
    return true;
}

bool FxUnit::getVendorString(char* text) {
    if (text == nullptr) return false;
    std::strcpy(text, kVendorName);
    return true;
}

bool FxUnit::getProductString(char* text) { return getEffectName(text); }

VstInt32 FxUnit::canDo(char* text) {
    if (text == nullptr) return -1;
    // Only the two event capabilities answer 1; every other string, and null, answers -1.
    return std::strcmp(text, "receiveVstEvents") == 0 || std::strcmp(text, "receiveVstMidiEvent") == 0 ? 1 : -1;
}

namespace {
bool PinProperties(VstInt32 index, VstPinProperties* properties) {
    // Only pins 0 and 1 exist, labelled as the left and right halves of one active stereo pair.
    if (properties == nullptr || index < 0 || index > 1) return false;
    std::memset(properties, 0, sizeof(*properties));
    std::strcpy(properties->label, index == 0 ? "Lch" : "Rch");
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}
}  // namespace

bool FxUnit::getInputProperties(VstInt32 index, VstPinProperties* properties) {
    return PinProperties(index, properties);
}

bool FxUnit::getOutputProperties(VstInt32 index, VstPinProperties* properties) {
    return PinProperties(index, properties);
}

bool FxUnit::canParameterBeAutomated(VstInt32 index) {
    return index >= 0 && index < kFxParamCount && IsHostExposedCommonParam(index);
}

bool FxUnit::string2parameter(VstInt32 index, char* text) {
    return m_pCurrentDsp != nullptr && m_pCurrentDsp->StringToParameter(index, text);
}

void FxUnit::getParameterLabel(VstInt32 index, char* label) {
    if (label == nullptr) return;
    label[0] = '\0';
    if (m_pCurrentDsp != nullptr) m_pCurrentDsp->GetParameterLabel(index, label);
}

void FxUnit::getParameterDisplay(VstInt32 index, char* text) {
    if (text == nullptr) return;
    // Returns before writing, so the caller's text keeps whatever it held.
    if (index == 13) return;  // the slot position shows nothing of its own
    if (index < 0 || index >= kFxParamCount || m_pCurrentDsp == nullptr) {
        text[0] = '\0';
        return;
    }
    // Parameters 10 and the effect type both show the long name of the edit buffer's effect.
    if (index == 10 || index == kFxParamEffectType) {
        char name[kFxNameBytes] = {};
        GetEffectLongName(m_editBuffer.effectId, name);
        CopyFxText(text, name);
        return;
    }
    if (index == 14) {
        CopyFxText(text, "Generic PPC");
        return;
    }
    m_pCurrentDsp->GetParameterDisplay(index, text, m_editBuffer.param[index]);
}

void FxUnit::getParameterName(VstInt32 index, char* text) {
    if (text == nullptr) return;
    text[0] = '\0';
    if (m_pCurrentDsp == nullptr) return;
    // Hosts other than the own AAX host take every name from the DSP.
    if (!m_hostIsOwnAax) {
        m_pCurrentDsp->GetParameterName(index, text);
        return;
    }
    static const struct { int32_t index; const char* name; } kAaxNames[] = {
        {5, "Dry/Wet DMod Amount"}, {6, "Dry/Wet DMod Value"}, {17, "DMod-1 Amount"}, {18, "DMod-1 Value"},
        {21, "DMod-2 Amount"},      {22, "DMod-2 Value"},      {25, "DMod-3 Amount"}, {26, "DMod-3 Value"},
        {29, "DMod-4 Amount"},      {30, "DMod-4 Value"},
    };
    if (index >= 0 && index <= 3) {
        m_pCurrentDsp->GetParameterName(index, text);
        return;
    }
    for (const auto& row : kAaxNames) {
        if (row.index == index) {
            CopyFxText(text, row.name);
            return;
        }
    }
    if (index >= kFxParamOwnFirst && index < kFxParamCount) {
        char name[32];
        // The effect's own parameters are numbered from 1, so index 32 reads "Param 01". Indices
        // matched by no rule stay empty.
        std::snprintf(name, sizeof(name), "Param %02d", static_cast<int>(index - 31));
        CopyFxText(text, name);
    }
}

VstIntPtr FxUnit::vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float) {
    // The VST index is passed as the command and the VST value as the parameter index.
    return HandleVendorRequest(index, static_cast<int32_t>(value), ptr);
}

// --- creation ---

AEffect* CreateFxUnit(audioMasterCallback hostCallback, FxEditorFactory editorFactory) {
    FxUnit* unit = nullptr;
    try {
        unit = new (std::nothrow) FxUnit(hostCallback, editorFactory);
        // Every failure is traced with its text, and the partly built unit is deleted before null
        // is returned.
        if (unit == nullptr) throw "Out of memory.";
        if (!unit->Initialize()) throw "Failed to initialize.";
        if (unit->GetEditorPort() == nullptr) throw "Failed to get editor.";
    } catch (const char* message) {
        FxTrace("CreateFxUnit() - %s", message);
        delete unit;
        return nullptr;
    }
    return unit->getAeffect();
}

FxUnit* FxUnitFromAEffect(AEffect* effect) {
    if (effect == nullptr || effect->object == nullptr) return nullptr;
    // Gives null when the AEffect's object is not an FxUnit.
    return dynamic_cast<FxUnit*>(static_cast<AudioEffect*>(effect->object));
}

}  // namespace pelm::synth
