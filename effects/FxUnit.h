#pragma once
// The multi-effect unit: a VST 2.4 effect with 64 parameters, 128 programs and
// 22 effect types. One DSP object per type exists for the unit's life; exactly
// one processes at a time, and a change of type fades the old one to dry, holds
// the output dry while the new one settles, then fades the new one in.
//
// Threads: the entry points that change state take the unit's lock (the owner's
// mutex when embedded, UseOwnerLock). The owner may call ProcessInPlace,
// SetParameterAt, GetChunkData, SetChunk, LoadFxFile and ReceiveMidi directly
// while it holds that same lock.

#include <atomic>
#include <cstdint>
#include <memory>

#include "effects/EffectDsp.h"
#include "effects/FxUnitVstBase.h"
#include "effects/EffectTypeTable.h"
#include "effects/FxEditorPort.h"
#include "effects/FxRecords.h"

namespace pelm::synth {

class FxUnit;

// Makes the unit's editor; the unit owns the result. A null factory gives the null editor.
using FxEditorFactory = FxEditorPort* (*)(FxUnit& unit);

class FxUnit : public FxUnitVstBase {
public:
    static constexpr uint32_t kFileId = 0x51584656u;       // "QXFV"
    static constexpr uint32_t kOtherFileId = 0x51584658u;  // "QXFX"

    explicit FxUnit(audioMasterCallback audioMaster, FxEditorFactory editorFactory = nullptr);
    ~FxUnit() override;

    // --- framework slots ---
    bool InitializeProduct() override;
    void ProcessAccumulating(float** inputs, float** outputs, int32_t frames) override;
    void ProcessInPlace(float** inputs, float** outputs, int32_t frames) override;
    float SetParameterAt(int32_t index, float value, int32_t sampleOffset) override;
    float GetProgramParameter(int32_t program, int32_t index) override;
    int32_t GetParameterCount() override { return kFxParamCount; }
    void SetModified(bool modified) override;
    void SelectProgram(int32_t index) override;
    void SetEditBufferName(const char* name) override;
    bool GetProgramNameAt(int32_t index, char* text, int32_t length, bool fromEditBuffer) override;
    bool StoreEditBuffer(int32_t index) override;
    int32_t GetProgramCount() override { return kFxProgramCount; }
    int32_t GetChunkSize(bool isPreset) override;
    int32_t GetChunkData(void** data, bool isPreset) override;
    bool SetChunk(const void* data, int32_t size, bool isPreset) override;
    void GetStartupBankName(char* text, int32_t length) override;
    void KeepEditBufferCopy() override { m_savedEditBuffer = m_editBuffer; }
    void OnSampleRateChanged() override;
    void OnBlockSizeChanged() override;
    void OnSuspend() override;
    void OnResume() override;
    uint32_t GetFileId() override { return kFileId; }
    bool AcceptsFileId(uint32_t id) override { return id == kFileId || id == kOtherFileId; }
    int32_t GetFileAccessState() override { return 0; }

    // --- product operations ---
    // Text of a value of the current effect, at most length - 1 characters (and 24).
    void FormatParameterValue(int32_t index, float value, char* text, int32_t length);
    void SetGlobalSetting(int32_t index, int32_t value, bool flag);
    int32_t GetGlobalSetting(int32_t index);
    // Command 3 formats {value, length, text}; every other command answers 0.
    int32_t HandleVendorRequest(int32_t command, int32_t index, void* record);
    // Applies the edit buffer again: its type, its common values and the global settings.
    void ReapplyAll();

    // --- effect types and switching ---
    uint32_t GetEffectType() const { return m_editBuffer.effectId; }
    bool GetEffectLongName(uint32_t id, char* text);
    void GetEffectShortName(uint32_t id, char* text);
    void SetEffectType(uint32_t id, bool loadDefaults, bool flag);
    // Entries of the unit's editor: each takes the unit's lock (the plug-in's
    // mutex when embedded) and calls the host only after releasing it.
    // RevertParam: the parameter back, automated, to its value in the current
    // program as stored; an index outside 0..63 does nothing.
    void RevertParam(int32_t index);
    void SetEffectTypeLocked(uint32_t id, bool loadDefaults, bool flag);
    void KeepEditBufferCopyLocked();
    void SelectProgramLocked(int32_t index);
    // Frames of each half of a change: about 20 ms, a multiple of 16.
    int32_t CrossOverLength() const;
    // The synthesizer reads the global block for its own dynamic-modulation display.
    const FxGlobalBlock& GetGlobalBlock() const { return m_bank.global; }
    // Clearing the held notes sends no gate value (the MIDI road of the dynamic modulation).
    void ResetHeldNotes();

    // --- dynamic modulation ---
    // Writes the value of DMod source 1..12 into every slot (dry/wet and DMod0-3) that
    // listens to it, at once, into the DSP and the edit buffer.
    void SetDModSourceValue(int32_t source, float value);
    // Short name of source 0..8; for 9..12 the name of the controller assigned to CC1..CC4
    // (at most 23 characters). Any other source leaves text untouched.
    void GetDModSourceName(int32_t source, char* text);

    // Editor-facing state.
    FxEditorPort* GetEditorPort() const { return m_pEditor.get(); }
    EffectDsp* GetCurrentDsp() const { return m_pCurrentDsp; }
    bool IsProcessing() const { return m_processing.load(std::memory_order_acquire); }
    // Set by the editor's effect-type menu; the next type change with defaults clears it and
    // sends the host vendor request 4.
    void SetEffectChosenByUser(bool chosen) { m_effectChosenByUser.store(chosen); }
    void SetProgramSelectBlocked(bool blocked) { m_programSelectBlocked = blocked; }
    const FxProgramRecord& GetEditBuffer() const { return m_editBuffer; }
    const FxProgramRecord& GetSavedEditBuffer() const { return m_savedEditBuffer; }
    const FxProgramRecord& GetStoredProgram(int32_t index) const { return m_bank.programs[index]; }
    bool IsCrossOverActive() const { return m_crossOverGate > 0.0f; }

    // --- host entry points ---
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override { return kFxRecordVersion; }
    VstInt32 canDo(char* text) override;
    bool getInputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool canParameterBeAutomated(VstInt32 index) override;
    bool string2parameter(VstInt32 index, char* text) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

    // True when construction made every DSP and work area.
    bool IsConstructed() const { return m_constructed; }

protected:
    void BeginEditorBlock() override;
    void EndEditorBlock() override;
    void NotifyProgramChanged() override;

    // Re-sends the stored controller values, channel pressure and pitch bend as DMod source
    // values after a change of type; note states are not re-sent.
    virtual void ResendDModSources();

    // MIDI handlers of the dynamic-modulation sources.
    void OnNoteOn(uint8_t key, uint8_t velocity) override;
    void OnNoteOff(uint8_t key, uint8_t velocity) override;
    void OnControlChange(uint8_t controller, uint8_t value) override;
    void OnAllSoundOff() override { ResetHeldNotes(); }
    void OnResetAllControllers() override;
    void OnAllNotesOff() override { ResetHeldNotes(); }
    void OnProgramChange(uint8_t program) override { SelectProgram(program); }
    void OnChannelPressure(uint8_t pressure) override;
    void OnPitchBend(uint8_t lsb, uint8_t msb) override;
    bool IsMidiBlocked(uint8_t status) override;

private:
    bool CreateDsps();
    void ChangeEffect(bool loadDefaults, bool reinitialise);
    void CountDownAfterChange(int32_t frames);
    void UpdateTempo();
    template <bool Accumulate>
    void RunBlock(float** inputs, float** outputs, int32_t frames);
    void RunDsp(EffectDsp* dsp, bool accumulate, float** inputs, float** outputs, int32_t frames);
    void StoreParameter(int32_t index, float value);
    // Sends a controller's value to the source of the first DMod controller setting that
    // holds it, if any.
    void SendControllerSource(int32_t controller, int32_t value);
    // Source value of a controller value under DMod controller setting 0..3's polarity.
    float ControllerSourceValue(int32_t setting, int32_t value) const;
    bool ApplyProgramChunk(const uint8_t* data, int32_t size);
    // Parameter 15 of a record made to agree with its effect id.
    static void DeriveEffectTypeParam(FxProgramRecord& record);
    bool ApplyBankChunk(const uint8_t* data, int32_t size);
    FxEditorPort& Editor();

    // Program state.
    FxProgramRecord m_editBuffer{};
    FxProgramRecord m_programChunkBuffer{};
    FxProgramRecord m_savedEditBuffer{};
    FxBankChunk m_bank{};             // the live bank: global block, programs, trailer
    FxBankChunk m_bankChunkBuffer{};  // handed out by GetChunkData

    // DSPs and switching.
    EffectDsp* m_pCurrentDsp = nullptr;
    EffectDsp* m_pFadingDsp = nullptr;
    EffectDsp* m_dsps[kEffectTypeCount] = {};
    FxWorkArea* m_workAreas[2] = {};
    int32_t m_workAreaIndex = 0;
    int32_t m_crossOverCounter = 0;
    uint32_t m_deferredEffectId = 0;
    bool m_deferredLoadDefaults = false;
    bool m_deferredFlag = false;
    bool m_deferredPending = false;
    float m_crossOverGate = 0.0f;
    bool m_effectChanged = false;
    bool m_keepParametersOnChange = false;
    float m_lastTempo = 120.0f;
    std::atomic<bool> m_processing{false};

    // MIDI state of the dynamic-modulation sources.
    uint8_t m_controllerValues[128] = {};
    uint8_t m_heldVelocities[128] = {};
    int32_t m_heldNoteCount = 0;
    int32_t m_damperValue = 0;
    int32_t m_pitchBend = 8192;
    int32_t m_channelPressure = 0;

    bool m_parameter13Latched = false;
    std::atomic<bool> m_effectChosenByUser{false};
    std::unique_ptr<FxEditorPort> m_pEditor;
    bool m_constructed = false;
};

// Makes a unit for a host callback: construction, Initialize and an editor are all
// required; any failure answers null and leaves nothing behind.
AEffect* CreateFxUnit(audioMasterCallback hostCallback, FxEditorFactory editorFactory = nullptr);
// The unit behind an AEffect made by CreateFxUnit.
FxUnit* FxUnitFromAEffect(AEffect* effect);

}  // namespace pelm::synth
