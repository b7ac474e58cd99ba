#pragma once
// Framework base of the effect unit's VST 2.4 object: the lock around the host
// entry points, host detection, deferred display updates, and program and bank
// files in the published fxProgram/fxBank containers (big-endian header, the
// unit's chunk inside).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "effects/FxUnitLock.h"
#include "platform/vst2/AudioEffectX.h"

namespace pelm::synth {

class FxUnitVstBase : public AudioEffectX {
public:
    static constexpr int32_t kPathBytes = 260;
    static constexpr int32_t kProgramHeaderBytes = 60;
    static constexpr int32_t kBankHeaderBytes = 160;
    // A file's chunk may be no larger than this (and no larger than what the file holds).
    static constexpr uint32_t kMaxFileChunkBytes = 1u << 20;

    FxUnitVstBase(audioMasterCallback audioMaster, int32_t programs, int32_t params);
    ~FxUnitVstBase() override;

    // Embedded in the synthesizer, the owner's mutex serialises the unit's entry points
    // with the owner's direct calls; on its own the unit uses a mutex of its own.
    void UseOwnerLock(FxUnitLock* lock) { m_pLock = lock != nullptr ? lock : &m_ownMutex; }

    // --- framework operations ---
    virtual bool Initialize();
    virtual bool InitializeProduct() { return true; }
    virtual void ProcessAccumulating(float** inputs, float** outputs, int32_t frames) = 0;
    virtual void ProcessInPlace(float** inputs, float** outputs, int32_t frames) = 0;
    virtual float SetParameterAt(int32_t index, float value, int32_t sampleOffset) = 0;
    virtual float GetProgramParameter(int32_t program, int32_t index) = 0;
    virtual void AutomateFromProgram(int32_t index);
    virtual int32_t GetParameterCount() = 0;
    virtual void SetModified(bool modified) = 0;
    virtual void SelectProgram(int32_t index) = 0;
    virtual void SetEditBufferName(const char* name) = 0;
    virtual bool GetCurrentProgramName(char* text, int32_t length, bool fromEditBuffer);
    virtual bool GetProgramNameAt(int32_t index, char* text, int32_t length, bool fromEditBuffer) = 0;
    virtual bool StoreEditBuffer(int32_t index) = 0;
    virtual bool WriteCurrentProgram();
    virtual bool WriteProgram(int32_t index);
    virtual int32_t GetProgramCount() = 0;
    virtual int32_t GetChunkSize(bool isPreset) = 0;
    // Hands out a buffer owned by the unit, valid until the next call; returns its size.
    virtual int32_t GetChunkData(void** data, bool isPreset) = 0;
    virtual bool SetChunk(const void* data, int32_t size, bool isPreset) = 0;

    virtual bool WriteFxFile(std::FILE* file, bool isPreset);
    virtual bool SaveFxFile(const char* path, bool isPreset, bool remember);
    virtual bool SaveStartupBank();
    virtual bool ReadFxFile(std::FILE* file, bool isPreset, bool checkOnly);
    virtual bool LoadFxFile(const char* path, bool isPreset);
    virtual bool ReadFxData(const void* data, size_t size, bool isPreset, bool checkOnly);
    virtual void RememberFilePath(const char* path, bool isPreset);
    virtual void GetDefaultFileName(char* text, int32_t length, bool isPreset);
    virtual bool LoadStartupBank();
    virtual void GetStartupBankName(char* text, int32_t length) = 0;
    virtual void KeepEditBufferCopy() = 0;

    virtual void OnSampleRateChanged() = 0;
    virtual void OnBlockSizeChanged() = 0;
    virtual void OnSuspend() = 0;
    virtual void OnResume() = 0;
    virtual void OnBeforeResume() {}
    // The bodies of resume (after OnBeforeResume) and setSampleRate, for an owner
    // that already holds the unit's lock.
    void ResumeUnderLock();
    void SetSampleRateUnderLock(float rate);

    // MIDI road (the unit listens for its dynamic-modulation sources). ReceiveMidi masks the
    // data bytes to 7 bits, drops what IsMidiBlocked refuses and dispatches by status; the
    // channel is not examined. The handlers do nothing here; the product overrides the ones
    // it needs.
    virtual void ReceiveMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t sampleOffset);
    virtual void DispatchMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t sampleOffset);
    virtual void OnNoteOn(uint8_t /*key*/, uint8_t /*velocity*/) {}
    virtual void OnNoteOff(uint8_t /*key*/, uint8_t /*velocity*/) {}
    virtual void DispatchControlChange(uint8_t controller, uint8_t value);
    virtual void OnControlChange(uint8_t /*controller*/, uint8_t /*value*/) {}
    virtual void OnDataEntry(uint8_t /*value*/) {}
    virtual void OnNrpnMsb(uint8_t /*value*/) {}
    virtual void OnNrpnLsb(uint8_t /*value*/) {}
    virtual void OnRpnMsb(uint8_t /*value*/) {}
    virtual void OnRpnLsb(uint8_t /*value*/) {}
    virtual void OnAllSoundOff() {}
    virtual void OnResetAllControllers() {}
    virtual void OnLocalControl(uint8_t /*value*/) {}
    virtual void OnAllNotesOff() {}
    virtual void OnOmniOn() {}
    virtual void OnOmniOff() {}
    virtual void OnMonoOn(uint8_t /*channels*/) {}
    virtual void OnPolyOn() {}
    virtual void OnProgramChange(uint8_t /*program*/) {}
    virtual void OnChannelPressure(uint8_t /*pressure*/) {}
    virtual void OnPitchBend(uint8_t /*lsb*/, uint8_t /*msb*/) {}
    virtual bool IsMidiBlocked(uint8_t /*status*/) { return false; }

    virtual uint32_t GetFileId() = 0;
    virtual bool AcceptsFileId(uint32_t id) = 0;
    virtual void GetFolderProductName(char* text, int32_t length);
    // <app data>/PELM/<product>, per user or common; "" when the base folder is unknown.
    virtual std::string GetSettingsFolder(bool perUser);
    virtual std::string GetStartupBankPath(bool perUser);
    // 5 would refuse chunk and file access; the unit never answers it.
    virtual int32_t GetFileAccessState() = 0;

    // Marks a host display update; with now (and not in Live) sends it at once.
    void RequestDisplayUpdate(bool now);
    void FlushDisplayUpdate();
    // The same for a caller that holds no lock: the mark is taken under the
    // lock, the host is called after it is released.
    void RequestDisplayUpdateLocked(bool now);
    void FlushDisplayUpdateLocked();

    // The lock of the entry points, for an editor that reads several values at once.
    FxUnitLock& EntryLock() { return *m_pLock; }

    bool IsModified() const { return m_modified; }
    bool IsHostLive() const { return m_hostIsLive; }
    bool IsHostTandrel() const { return m_hostIsTandrel; }
    bool IsHostOwnHost() const { return m_hostIsOwnHost; }
    bool IsHostOwnAax() const { return m_hostIsOwnAax; }
    int32_t GetMidiChannel() const { return m_midiChannel; }
    const char* GetBankFilePath() const { return m_bankFilePath; }
    const char* GetProgramFilePath() const { return m_programFilePath; }

    // --- host entry points (those that change state take the lock) ---
    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;
    void setBlockSize(VstInt32 frames) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;
    void process(float** inputs, float** outputs, VstInt32 frames) override;
    VstInt32 processEvents(VstEvents* events) override;
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;

protected:
    // Block bracket for the editor's refresh; the product class routes it to its editor.
    virtual void BeginEditorBlock() {}
    virtual void EndEditorBlock() {}
    // The editor's program-changed notification.
    virtual void NotifyProgramChanged() {}
    // Frames of silence rendered by resume before the host's first block.
    static int32_t ResumePreRollBlocks(float sampleRate);

    FxUnitLock& Lock() { return *m_pLock; }

    bool m_modified = false;
    bool m_programSelectBlocked = false;
    int32_t m_midiChannel = -1;
    char m_bankFilePath[kPathBytes];
    char m_programFilePath[kPathBytes];
    float m_tempo = 120.0f;
    bool m_hostIsLive = false;
    bool m_hostIsTandrel = false;
    bool m_hostIsOwnHost = false;
    bool m_hostIsOwnAax = false;
    bool m_displayUpdatePending = false;

private:
    bool ReadFxImage(const uint8_t* data, size_t size, bool isPreset, bool checkOnly);

    FxUnitOwnMutex m_ownMutex;
    FxUnitLock* m_pLock = &m_ownMutex;
};

}  // namespace pelm::synth
