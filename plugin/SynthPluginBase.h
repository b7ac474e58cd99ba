#pragma once
// The framework level of the instrument plug-in: the VST 2.4 object with its
// mutex, MIDI bookkeeping, the two embedded effect units, patch reload, host
// tempo, the sound library and audition player, and the process-wide
// resources. The product class (HalvoPlugin) adds the engine's records and
// parameters.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/VoiceEngine.h"
#include "library/AuditionPlayer.h"
#include "library/LibraryProviders.h"
#include "platform/vst2/AudioEffectX.h"
#include "plugin/GlobalSettingsTables.h"
#include "plugin/PluginMutex.h"
#include "plugin/ports/EditorPort.h"
#include "plugin/ports/FxUnitPort.h"
#include "plugin/ports/SoundLibraryPort.h"

namespace pelm::synth {

struct GlobalBlock;
struct PanelScaleRow;
struct ParamTextRecord;

inline constexpr int32_t kHostParamCount = 224;
inline constexpr int32_t kSynthPageParamCount = 96;
inline constexpr int32_t kFxUnitCount = 2;
inline constexpr uint32_t kVendorVersion = 0x02030000;
inline constexpr float kMinSampleRate = 8000.0f;
inline constexpr int32_t kPreRollBlock = 256;
inline constexpr int32_t kReloadDelayMs = 20;
inline constexpr int32_t kReloadHoldMs = 20;
// Tempo request filter: tempo and nanoseconds (the named flags; only the tempo is read).
inline constexpr VstInt32 kHostTempoRequest = kVstTempoValid | kVstNanosValid;

class SynthPluginBase : public AudioEffectX,
                  public SoundListProvider,
                  public AuditionPlayerProvider,
                  public AuditionMidiProcessor,
                  public CurrentSoundProvider {
 public:
  SynthPluginBase(audioMasterCallback audioMaster, VstInt32 programs, VstInt32 params);
  ~SynthPluginBase() override;

  // Lifecycle (SynthPluginBase.cpp).
  virtual bool Initialize();
  virtual bool InitializeBank() = 0;

  // effGetProgram is answered within the host's program list (0 before any
  // selection and with an empty library); the rest goes to the VST base.
  VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;
  VstInt32 GetHostProgramNumber() const;
  // The current program (-1 before the first selection). Any thread, no lock:
  // the editor draws it while a MIDI program change on the audio thread sets
  // it under the mutex.
  VstInt32 getProgram() override { return m_currentProgram.load(std::memory_order_acquire); }

  // Identity and capabilities.
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  VstInt32 getVendorVersion() override { return static_cast<VstInt32>(kVendorVersion); }
  VstInt32 canDo(char* text) override;
  bool getInputProperties(VstInt32 index, VstPinProperties* properties) override;
  bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
  // Both pin queries: pins 0 and 1 of a direction with labels, active and
  // stereo; any other index, and a direction without pins, answers false.
  bool GetPinProperties(bool input, VstInt32 index, VstPinProperties* properties) const;
  VstIntPtr vendorSpecific(VstInt32, VstIntPtr, void*, float) override { return 0; }
  // Names and ids an edition may switch.
  virtual const char* GetPluginName() const = 0;
  // The two pin labels of a direction; null when it has no pins.
  virtual const char* const* GetPinLabels(bool input) const = 0;

  bool IsTandrelHost() const { return m_bTandrelHost; }
  bool IsOwnHost() const { return m_bOwnHost; }
  bool IsAaxHost() const { return m_bAaxHost; }
  bool IsInitialized() const { return m_bInitialized; }
  bool SharesProcessResources() const { return m_bSharedResourcesHeld; }

  bool SetModified(bool modified);
  bool IsModified() const { return m_bModified; }

  // Inflates a compressed chunk into the process-wide buffer, which hold keeps
  // locked for the caller's read; the image size, 0 on failure.
  uint32_t InflateChunk(const void* chunk, uint32_t count, ChunkMutexHold& hold);

  // Audio road (AudioRoad.cpp).
  void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;
  void process(float** inputs, float** outputs, VstInt32 frames) override;
  VstInt32 processEvents(VstEvents* events) override;
  void suspend() override;
  void resume() override;
  void setSampleRate(float rate) override;
  void setBlockSize(VstInt32 frames) override;

  virtual void ProcessReplacingBody(float** inputs, float** outputs, VstInt32 frames);
  virtual void ProcessAccumulateBody(float** inputs, float** outputs, VstInt32 frames);
  virtual void ApplySampleRate(float rate);
  virtual void SuspendEngine();
  void BeginPatchReload(int32_t delayMs, int32_t holdMs);
  void AdvancePatchReload(int32_t frames);
  virtual void MuteEngine() = 0;
  virtual void ResendPatch() = 0;
  virtual void UnmuteEngine() = 0;
  virtual void ApplyEditBuffer() = 0;
  void UpdateHostTempo(bool force);
  virtual void SetTempo(float bpm);
  virtual void ApplyTempo(float bpm);
  virtual void ApplyMgTempo(float /*bpm*/) {}
  virtual float GetMinTempo() const { return 20.0f; }
  virtual float GetMaxTempo() const { return 400.0f; }
  float GetTempo() const { return m_fTempo; }
  void RequestUpdateDisplay(bool now);
  void FlushUpdateDisplay();
  void NotifyParamChanged(int32_t hostIndex, float value, bool flag);
  int32_t GetReloadStage() const { return m_nReloadStage; }

  // MIDI reception (MidiIn.cpp). ReceiveMidi expects the plug-in mutex held.
  void ReceiveMidiLocked(uint8_t status, uint8_t data1, uint8_t data2);
  virtual void ReceiveMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset);
  virtual void DispatchMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset);
  virtual void HandleNoteOn(uint8_t status, uint8_t key, uint8_t velocity, int32_t offset);
  virtual void HandleNoteOff(uint8_t status, uint8_t key, uint8_t velocity, int32_t offset);
  virtual void HandleControlChange(uint8_t status, uint8_t controller, uint8_t value, int32_t offset);
  virtual void HandleAssignedController(uint8_t /*status*/, uint8_t /*controller*/, uint8_t /*value*/,
                                        int32_t /*offset*/) {}
  virtual void StoreControllerValue(uint8_t status, uint8_t controller, uint8_t value, int32_t offset);
  virtual void HandleDataEntry(uint8_t /*status*/, uint8_t /*controller*/, uint8_t /*value*/, int32_t /*offset*/) {}
  virtual void HandleSustainPedal(uint8_t status, uint8_t controller, uint8_t value, int32_t offset);
  virtual void HandleAllSoundOff(int32_t offset);
  virtual void HandleResetControllers(int32_t offset);
  virtual void HandleAllNotesOff(int32_t offset);
  virtual void HandleProgramChange(uint8_t /*status*/, uint8_t /*program*/, int32_t /*offset*/) {}
  virtual void HandleChannelPressure(uint8_t /*status*/, uint8_t /*value*/, int32_t /*offset*/) {}
  virtual void HandlePitchBend(uint8_t /*status*/, uint8_t /*lsb*/, uint8_t /*msb*/, int32_t /*offset*/) {}
  virtual bool FilterMidiReceive(uint8_t /*status*/, uint8_t /*data1*/, uint8_t /*data2*/) { return true; }
  virtual void HandleModWheel(uint8_t /*status*/, uint8_t /*controller*/, uint8_t /*value*/, int32_t /*offset*/) {}
  virtual void ReleaseSustained(bool on, int32_t offset);
  virtual void RefreshExtModValues(int32_t /*offset*/) {}
  void ResetNoteState();
  // Starts the keys held now again (the patch reload's re-send silenced them).
  void RetriggerHeldKeys();
  void SetReservedChannel(int32_t channel);
  int32_t GetReservedChannel() const { return m_nReservedChannel; }
  virtual void SendStatusSysEx() {}

  int32_t GetHeldCount(int key) const { return m_nKeyNoteCount[key & 127]; }
  int32_t GetSoundingCount(int key) const { return m_nKeySoundingCount[key & 127]; }
  int32_t GetHeldKeyTotal() const { return m_nHeldKeyTotal; }
  int32_t GetControllerValue(int controller) const { return m_nControllerValue[controller & 127]; }
  int32_t GetPitchBend() const { return m_nPitchBend; }
  int32_t GetChannelPressure() const { return m_nChannelPressure; }
  int32_t GetNrpnMsb() const { return m_nNrpnMsb; }
  int32_t GetNrpnLsb() const { return m_nNrpnLsb; }

  // --- Effect units (FxHosting.cpp: creation and the units' host; FxUnits.cpp:
  // parameter road, programs and the per-block steps). Units are numbered 1 and 2;
  // vector indexes are 0 and 1.
  virtual bool CreateFxUnits();
  virtual std::unique_ptr<FxUnitPort> CreateFxUnit(int32_t index) = 0;
  FxUnitPort* GetFxUnit(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(m_units.size()) ? m_units[index].get() : nullptr;
  }
  // The effect unit object of slot 0 or 1, for the editors; std::out_of_range
  // unless that slot exists, null when a stand-in fills it.
  FxUnit* GetFxUnitObject(int32_t index) const;
  bool IsFxUnitRunning(int32_t index) const { return m_bUnitRunning[index & 1]; }
  int32_t GetFxUnitResetCountdown(int32_t index) const { return m_nUnitResetCountdown[index & 1]; }
  bool IsFxValueDisplaySuppressed() const { return m_bFxValueDisplaySuppressed.load(); }
  virtual void* GetFxProgramRecord(int32_t unit) = 0;
  void CaptureFxPrograms();
  // Stores a unit parameter in the unit and its program record and follows the
  // ON/OFF switch, with the plug-in mutex held. True when the change came from
  // the unit itself and is still to be re-automated to the host, which the
  // caller does after releasing the mutex.
  bool SetFxUnitParameter(int32_t unitNumber, int32_t index, float value);
  void LoadFxProgramsIntoUnits();
  void NotifyEditorFxParam(int32_t unitNumber, int32_t index);
  VstIntPtr FxHostVendorCommand(void* unitObject, VstInt32 command, VstIntPtr value, void* ptr, float option);
  // The host callback of both units; the synthesizer is the AEffect's first reserved field.
  static VstIntPtr FxUnitHostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                      float option);
  // 96 + index for unit 1, 160 + index for unit 2.
  static VstInt32 GetFxHostParamIndex(int32_t unitNumber, int32_t index) {
    return (unitNumber == 1 ? 96 : 160) + index;
  }

  // --- Global settings, tuning, controller map and panel-scale texts
  // (GlobalSettings.cpp). The global block lives in the product class. The
  // setters expect the plug-in mutex held, as the MIDI road and the state loads
  // hold it; the editor calls the Locked forms from its UI thread.
  virtual GlobalBlock& GetGlobalBlock() = 0;
  // The controller numbers of the four modulation slots.
  ModControllerNumbers GetModControllerNumbers();
  static constexpr int32_t GetGlobalParamCount() { return 32; }
  virtual void SetGlobalParam(int32_t index, float value);
  void SetGlobalParamLocked(int32_t index, float value);
  virtual float GetGlobalParam(int32_t index);
  virtual void FormatGlobalParam(int32_t index, char* text, int32_t maxLen);
  void GetGlobalParamDisplay(int32_t index, char* text, int32_t maxLen) { FormatGlobalParam(index, text, maxLen); }
  // Sends the twelve offsets of the current scale (the pure scales tuned on the key).
  void UpdateScaleOffsets();
  // After a global block was loaded (bank chunk, bank file, global file): master
  // tune, the current scale's offsets and the four controller slots reach the
  // engine and both units again, so they play what the editor shows.
  void ResendGlobalSettings();
  virtual int32_t FindControllerOfParam(int32_t param);
  // Controller 255 clears the parameter's assignments; other numbers above 95 are ignored.
  virtual void AssignController(int32_t param, int32_t controller);
  void AssignControllerLocked(int32_t param, int32_t controller);
  void AssignControllerToParam(int32_t param, int32_t controller) { AssignController(param, controller); }
  // The parameter that controller 0-95 drives (255 none); -1 for other numbers.
  virtual int32_t GetParamOfController(int32_t controller);
  virtual void SetParamOfController(int32_t controller, int32_t param);
  void SetParamOfControllerLocked(int32_t controller, int32_t param);
  static void GetScaleName(uint32_t index, char* text, int32_t maxLen);
  static void GetControlChangeName(int32_t controller, char* text, int32_t maxLen);
  static void GetControlChangeShortName(int32_t controller, char* text, int32_t maxLen);
  // Every number of the global and panel-scale value texts passes through this
  // hook before it is printed; the instrument shows values as they are.
  virtual double AdjustDisplayValue(double value) { return value; }
  DisplayAdjust DisplayHook() {
    return [this](double value) { return AdjustDisplayValue(value); };
  }
  // "PELM" and a 32-bit zero; returns 1.
  int32_t GetVendorId(char* id);
  virtual const PanelScaleRow* GetPanelScaleTable() const;
  virtual int32_t ConvertParamText(int32_t command, int32_t index, ParamTextRecord* record);
  virtual void ParamValueToText(int32_t index, float value, char* text, int32_t maxLen);
  virtual float ParamTextToValue(int32_t index, const char* text);
  virtual void FormatExtModSource(float value, char* text);

  // --- Library interfaces (LibraryPorts.cpp). The sound library and the
  // audition player are created by Initialize and owned for the plug-in's life.
  // The editor and the browser get the library object itself; the core reads
  // it through its port, which tests may fill with a stand-in (whose library
  // object is then null).
  SoundDatasource* GetSoundDatasource() override;
  AuditionPlayer* GetAuditionPlayer() override;
  SoundLibraryPort* GetSoundLibraryPort() const { return m_pSoundDatasource.get(); }
  void ReceiveAuditionMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset, bool lock) override;
  void ReceiveAuditionMidiUnused(uint8_t, uint8_t, uint8_t, int32_t, bool) override {}
  void ResetAuditionMidi(bool lock) override;
  bool IsAuditionMidiReady() override;
  // The plug-in mutex, held by the audition player around a UI-thread operation.
  void LockAuditionMidi() override;
  void UnlockAuditionMidi() override;
  int32_t GetCurrentSoundIndex() override;
  virtual std::unique_ptr<SoundLibraryPort> CreateSoundDatasource() = 0;
  virtual std::unique_ptr<AuditionPlayer> CreateAuditionPlayer() = 0;
  virtual int32_t GetSoundCount() = 0;

  // Program selection (Programs.cpp). SelectProgram expects the plug-in mutex
  // held and reads the sound's program file itself (the MIDI road's program
  // change). SelectProgramLocked serves a UI thread (the host's setProgram, the
  // editor's sound browser): the file is read and checked first, without the
  // mutex, and only the selection is applied under it; asSaved then also makes
  // it the bank's current program and the compare copy (select-as-saved).
  // A sound whose file cannot be read or is refused is not selected: nothing
  // changes, and SelectProgramLocked answers false (true in every other case,
  // a selection that does nothing included), so an editor can say so.
  virtual void SelectProgram(int32_t program, bool reserved);
  bool SelectProgramLocked(int32_t program, bool asSaved = false);

  // Library reloads that the plug-in's own UI entries start (a UI thread, the
  // mutex free). The library is scanned without the mutex; the new list is
  // swapped in under it, and in the same hold the current program and the
  // bank's current program are moved to the positions of the files they named,
  // so no position ever names another sound. The edit buffer is not touched.
  // A program whose file is gone becomes no program, and stays nameless until
  // a sound is chosen. The editor learns of the reload on its next tick.
  void ReloadSoundLibrary();
  // The same, after which the current program names file: the file just
  // written from the edit buffer, which becomes the saved copy too. An empty
  // file (or one the new list lacks) leaves no current program: the edit
  // buffer came from somewhere that is no sound of the library.
  void ReloadSoundLibraryNaming(const std::string& file);
  // Whether the current program lost its sound in such a reload: its name is
  // then empty, not the edit buffer's title, which names the sound it came from.
  bool IsCurrentSoundLost() const { return m_bCurrentSoundLost.load(std::memory_order_acquire); }

  // Flags an editor writes on its UI thread. Program selection reads the
  // browser-page flag (while set, only the current program can be selected);
  // the controller-assign display flag outlives the editor's panels.
  bool IsBrowserPage() const { return m_bBrowserPage.load(); }
  void SetBrowserPage(bool on) { m_bBrowserPage.store(on); }
  bool IsShowControllerAssign() const { return m_bShowControllerAssign.load(); }
  void SetShowControllerAssign(bool on) { m_bShowControllerAssign.store(on); }

  halvo::VoiceEngine* GetEngine() const { return m_pEngine.get(); }
  EditorPort* GetEditorPort() const { return m_pEditorPort; }
  PluginMutex& GetMutex() { return m_mutex; }

 protected:
  void CountNoteOn(int key, int velocity);
  void StartNote(int key, int velocity, int32_t offset);
  // Attaches the editor object; the VST base deletes it with the plug-in.
  void AttachEditor(EditorPort* editor);
  // Sets the current program; with the mutex held (or by the object's only
  // user), so its writers come one at a time.
  void SetCurrentProgramNumber(int32_t program) {
    m_bCurrentSoundLost.store(false, std::memory_order_release);
    m_currentProgram.store(program, std::memory_order_release);
  }
  virtual void SetBankCurrentProgram(int32_t /*program*/) {}
  virtual int32_t GetBankCurrentProgram() const { return -1; }
  virtual void SaveCompareBuffer() {}
  virtual bool LoadFxFile(const char* /*path*/, bool /*isProgram*/) { return false; }
  // A sound's program file read and checked without applying it (no mutex
  // needed), and its chunk applied (mutex held); both false when the product
  // has no such files.
  virtual bool ReadProgramFile(const char* /*path*/, std::vector<uint8_t>& /*chunk*/) { return false; }
  virtual bool ApplyProgramFile(const char* /*path*/, const std::vector<uint8_t>& /*chunk*/) { return false; }
  // The first steps of a selection: false when the program is out of range,
  // already current (then only recorded) or held back by the browser page.
  bool BeginProgramSelection(int32_t program);
  // The rest, with the file as read (chunk null when none was read); false,
  // with nothing changed, for a sound whose file failed to read or apply. A
  // missing record (sound null) or one without a file applies the edit buffer.
  bool FinishProgramSelection(int32_t program, const SoundInfo* sound, const std::vector<uint8_t>* chunk);
  // SelectProgram with its outcome, as SelectProgramLocked answers it.
  bool SelectProgramLoading(int32_t program);
  // Both reloads; file null keeps the current sound.
  void ReloadSoundLibraryAround(const std::string* file);
  // The file of sound program; "" when the library has no such sound.
  std::string SoundPathOf(int32_t program);
  // Effect-unit steps of the audio road (FxUnits.cpp), with the plug-in mutex held.
  void ProcessFxUnits(float** outputs, VstInt32 frames);
  void SuspendFxUnits();
  void ResumeFxUnits();
  void SetFxUnitsSampleRate(float rate);

  // MIDI state.
  int32_t m_nNrpnMsb = 255;
  int32_t m_nNrpnLsb = 255;
  int32_t m_nRpnMsb = 255;
  int32_t m_nRpnLsb = 255;
  int32_t m_nHeldKeyTotal = 0;
  std::array<int32_t, 128> m_nKeyNoteCount{};
  std::array<int32_t, 128> m_nKeySoundingCount{};
  std::array<int32_t, 128> m_nKeyVelocity{};
  std::array<int32_t, 128> m_nControllerValue{};
  char m_szControllerMapPath[1024] = {};
  bool m_bNoteSinceLoad = false;
  int32_t m_nChannelPressure = 0;
  int32_t m_nPitchBend = 8192;
  std::atomic<bool> m_bShowControllerAssign{false};
  float m_fTempo = 120.0f;
  int32_t m_nReservedChannel = -1;
  std::unique_ptr<halvo::VoiceEngine> m_pEngine;
  int32_t m_nReloadCountdown = 100;
  int32_t m_nReloadStage = 0;
  int32_t m_nReloadHold = 0;
  char m_szLastFxFilePath[1024] = {};
  PluginMutex m_mutex;
  std::atomic<int32_t> m_currentProgram{0};
  std::atomic<bool> m_bCurrentSoundLost{false};
  std::atomic<bool> m_bBrowserPage{false};
  bool m_bModified = false;
  bool m_bTandrelHost = false;
  bool m_bOwnHost = false;
  bool m_bAaxHost = false;
  std::atomic<bool> m_bUpdateDisplayPending{false};
  std::vector<std::unique_ptr<FxUnitPort>> m_units;
  std::vector<AEffect*> m_unitEffects;
  bool m_bInitialized = false;
  int32_t m_nUnitResetCountdown[kFxUnitCount] = {-1, -1};
  bool m_bParamFromHost = false;
  bool m_bLoadingFxPrograms = false;  // a program is being handed to the units
  bool m_bUnitRunning[kFxUnitCount] = {false, false};
  bool m_bUnitCreated[kFxUnitCount] = {false, false};
  std::atomic<bool> m_bFxValueDisplaySuppressed{false};  // vendor command 2, read by unit automation
  std::unique_ptr<SoundLibraryPort> m_pSoundDatasource;
  std::unique_ptr<AuditionPlayer> m_pAuditionPlayer;
  std::atomic<uint32_t> m_nSetChunkTime{0};

 protected:
  // Called once the host's product string is known, before anything asks the
  // plug-in's name during initialisation.
  virtual void OnHostProductKnown(const char* /*hostProduct*/) {}

 private:
  // Hosts are known to write product strings far longer than the 64 bytes the
  // interface promises; the buffer is zeroed and generous.
  static constexpr size_t kHostProductBufferSize = 256;
  void ReadHostProduct();
  void DetectHost();
  char m_szHostProduct[kHostProductBufferSize] = {};
  // Unit number (1 or 2) of a unit's AEffect; 0 for one that is not a unit here.
  int32_t FxUnitNumberOf(const AEffect* effect) const;
  // audioMasterAutomate from a unit's editor (no mutex held).
  void AutomateFromFxUnit(int32_t unitNumber, int32_t index, float value);
  // Running follows each record's ON/OFF switch after the units' programs were captured.
  void FollowFxUnitSwitches();
  void StopFxUnit(int32_t index);

  EditorPort* m_pEditorPort = nullptr;
  bool m_bSharedResourcesHeld = false;
};

}  // namespace pelm::synth
