#pragma once
// The instrument: the framework plug-in object with the voice engine's
// records, the 96 synthesizer parameters, cables and programs.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plugin/Edition.h"
#include "plugin/HostParamMirror.h"
#include "plugin/PresetFiles.h"
#include "plugin/StateRecords.h"
#include "plugin/SynthParamTable.h"
#include "plugin/SynthPluginBase.h"

class BufferedFile;

namespace pelm::synth {

class FxUnit;
class FxEditorPort;

// What canParameterBeAutomated and the exported query report for a host index.
bool GetHostParamAutomatable(int32_t hostIndex);

// --- Base folders of the plug-in's files (Files.cpp); "" when unknown, never created.
// The common application-data folder followed by "PELM": factory presets, the
// init-program template, audition phrases.
std::string GetCommonMakerFolder();
// The user's documents folder: user presets and the library's lists.
std::string GetUserDocumentsFolder();
// The per-user application-data folder followed by "Application Support" and "PELM".
std::string GetUserMakerSupportFolder();

}  // namespace pelm::synth

namespace pelm::synth::halvo {

inline constexpr int32_t kEngineParamSlots = 128;
inline constexpr int32_t kStatusValueCount = 4;
inline constexpr VstInt32 kHalvoUniqueId = Vst2FourCC('Z', 'W', 'D', 'S');
inline constexpr VstInt32 kHalvoFxUniqueId = Vst2FourCC('Z', 'W', 'D', 'E');

class HalvoPlugin : public SynthPluginBase, public SynthParamHost {
 public:
  explicit HalvoPlugin(audioMasterCallback audioMaster);
  ~HalvoPlugin() override;

  // Makes the editor object of an instance; the module hands one in so that
  // this library never depends on the editor. Without one the instance keeps
  // the headless editor.
  using EditorFactory = EditorPort* (*)(HalvoPlugin* plugin);
  void SetEditorFactory(EditorFactory factory) { m_editorFactory = factory; }
  // The effect units' editors; set before Initialize, which makes the units.
  void SetFxEditorFactory(FxEditorPort* (*factory)(FxUnit&)) { m_fxEditorFactory = factory; }

  // The name presented to the host; decided once from the host's product string
  // at initialisation (the effect-input edition names itself "Halvo" under
  // "HalvoHost"), the edition's own before.
  const char* GetPluginName() const override { return m_pIdentity->pluginName; }
  // The settings-folder product name, the instrument's in both editions.
  const char* GetProductName() const { return "Halvo"; }
  // Engine variant name for a processor-feature mask; null when no known set is in it.
  const char* GetDspName(int32_t featureMask) const { return DspVariantName(BuiltEdition(), featureMask); }
  const char* GetDspModuleName(int32_t featureMask) const { return GetDspName(featureMask); }
  // The init program of this edition: the effect-input edition's has its input switched on.
  static ProgramRecord EditionInitProgram();

  // Host parameters (HostParams.cpp).
  void setParameter(VstInt32 index, float value) override;
  // Lock-free, for any thread: the value as of the last release of the plug-in
  // mutex. The plug-in's own code under the mutex reads the edit buffer itself
  // (ReadSynthParam), which a change in the same hold has already reached.
  float getParameter(VstInt32 index) override;
  void getParameterName(VstInt32 index, char* text) override;
  void getParameterLabel(VstInt32 index, char* text) override;
  void getParameterDisplay(VstInt32 index, char* text) override;
  bool canParameterBeAutomated(VstInt32 index) override;
  static void GetParamPageAndIndex(int32_t hostIndex, int32_t& page, int32_t& index);
  virtual bool IsParamAutomatable(int32_t page, int32_t index);
  virtual float GetSynthParamValue(int32_t program, int32_t index);
  float ReadSynthParam(int32_t index) { return GetSynthParamValue(-1, index); }
  // Hands the edit buffer's parameter values to getParameter; runs at each
  // release of the plug-in mutex, and where the object changes them alone.
  void PublishHostParams() { m_hostParams.Publish(m_editBuffer, GetReservedChannel()); }
  virtual void FormatSynthParam(int32_t index, float value, char* text);
  virtual void GetSynthParamLabel(int32_t index, char* text);
  virtual bool GetSoundName(int32_t soundIndex, char* text, int32_t maxLen, bool fallback);
  // The names the editors ask by: a synthesizer parameter of a program (the
  // edit buffer for a negative program or one outside the library, the compare
  // copy for the current one, else a slot), the automatable report of a host
  // index, and the host parameter count, whole and per page.
  float GetProgramParam(int32_t program, int32_t index) { return GetSynthParamValue(program, index); }
  bool IsParameterAutomatable(int32_t hostIndex) const { return GetHostParamAutomatable(hostIndex); }
  bool IsSynthParamAutomatable(int32_t index) { return IsParamAutomatable(0, index); }
  static constexpr int32_t GetParamCount() { return kHostParamCount; }
  static constexpr int32_t GetNumParams() { return kHostParamCount; }
  static constexpr int32_t GetPageParamCount(int32_t page) {
    return page == 0 ? kSynthPageParamCount : page == 1 || page == 2 ? kFxUnitParamCount : 0;
  }
  int32_t GetEngineVersionCode() const;
  // The name of the engine module built for a CPU's feature flags (64 SSE3,
  // 8 SSE2, 4 SSE, 0x200 AltiVec); null for any other set. Kept for the
  // framework's module naming; this build has one engine for every CPU.
  static const char* GetDspModuleName(uint32_t cpuFlags);
  void CopyProductName(char* text, size_t size) const;
  void GetDefaultBankFileName(char* text, int32_t maxLen) const;
  void GetControllerMapFileName(char* text, int32_t maxLen) const;
  std::string GetProgramInfoName() const { return FieldText(m_editBuffer.infoName); }
  uint32_t GetProgramInfoTypeId() const { return static_cast<uint32_t>(m_editBuffer.infoTypeId); }
  std::string GetProgramInfoTypeName() const { return FieldText(m_editBuffer.infoTypeName); }
  bool IsHostTempoSync() const;
  bool IsMgTempoSync();
  bool IsMgKeySync();
  void ResetPendingParams();

  // SynthParamHost: what the parameter rows reach.
  float ReadField(int field) const override;
  void WriteField(int field, float value) override;
  void SetSynthParam(int index, float value, int sampleOffset) override;
  // The editor's raw setter on its UI thread: under the plug-in mutex, the host not told.
  void SetSynthParamLocked(int index, float value);
  void BeginPatchReload() override { SynthPluginBase::BeginPatchReload(kReloadDelayMs, kReloadHoldMs); }
  using SynthPluginBase::BeginPatchReload;
  void SendParamToEngine(int engineId, float value, int sampleOffset) override;
  void SetExtModSource(int source, int sourceStep) override;
  void SetMgTempoSync(bool on) override;
  void ApplyMgTempo(float bpm) override;
  float GetEffectiveTempo() override;
  void NotifyParamChanged(int index, float value) override { SynthPluginBase::NotifyParamChanged(index, value, true); }
  using SynthPluginBase::NotifyParamChanged;
  bool IsTandrelHost() const override { return m_bTandrelHost; }
  // The effect-input edition's input switches (rows 80, 81) are real on/off switches.
  bool HasAudioInput() const override { return BuiltEdition().effectInput; }
  void StoreEditBufferAsSaved() override;
  void SetReservedChannel(int channel) override { SynthPluginBase::SetReservedChannel(channel); }

  // Audio road steps.
  void MuteEngine() override;
  void ResendPatch() override;
  void UnmuteEngine() override;
  float GetMgSyncPeriod() const { return m_fMgSyncPeriod; }

  // MIDI (MidiIn.cpp).
  void HandleNoteOn(uint8_t status, uint8_t key, uint8_t velocity, int32_t offset) override;
  void HandleAssignedController(uint8_t status, uint8_t controller, uint8_t value, int32_t offset) override;
  void HandleDataEntry(uint8_t status, uint8_t controller, uint8_t value, int32_t offset) override;
  void HandleProgramChange(uint8_t status, uint8_t program, int32_t offset) override;
  void HandleChannelPressure(uint8_t status, uint8_t value, int32_t offset) override;
  void HandlePitchBend(uint8_t status, uint8_t lsb, uint8_t msb, int32_t offset) override;
  bool FilterMidiReceive(uint8_t status, uint8_t data1, uint8_t data2) override;
  void HandleModWheel(uint8_t status, uint8_t controller, uint8_t value, int32_t offset) override;
  void RefreshExtModValues(int32_t offset) override;
  void SendStatusSysEx() override;
  static int32_t GetExtModSourceParam(int32_t source) { return 42 + (source & 1); }

  // ---- Programs and edit buffer (Programs.cpp) ----
  // Host program i is sound i of the library; the 32 slots are a separate
  // store that travels in banks.
  bool InitializeBank() override;
  void ApplyEditBuffer() override;
  void setProgram(VstInt32 program) override { SelectHostProgram(program); }
  // The sound browser's choice goes the host's way, with its outcome.
  bool SelectSound(int32_t index) override { return SelectHostProgram(index); }
  void setProgramName(char* name) override;
  void getProgramName(char* name) override;
  bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
  bool copyProgram(VstInt32 destination) override;
  VstInt32 getMidiProgramName(VstInt32 channel, MidiProgramName* name) override;
  int32_t GetSoundCount() override;
  void* GetFxProgramRecord(int32_t unit) override { return unit == 0 ? &m_editBuffer.fx1 : &m_editBuffer.fx2; }
  static constexpr int32_t GetProgramSlotCount() { return kProgramSlotCount; }
  // Slot 0-31; anything else throws std::out_of_range.
  const ProgramRecord& GetProgramSlot(int32_t slot) const { return m_programs.at(static_cast<size_t>(slot)); }
  std::string GetEditBufferSoundName() const { return FieldText(m_editBuffer.soundName); }
  void SelectProgramAsSaved(int32_t program);
  virtual void SetProgramName(const char* name);
  // The current sound's name; without one the edit buffer's sound name when
  // fallback is set, else an empty text. At most maxLen - 1 characters.
  void GetProgramName(char* text, int32_t maxLen, bool fallback) { GetSoundName(getProgram(), text, maxLen, fallback); }
  virtual bool CopyEditBufferToProgram(int32_t slot);
  void StoreCurrentProgram() { StoreProgram(getProgram()); }
  bool StoreProgram(int32_t slot);
  virtual void CopyProgramToEditBuffer(int32_t slot);
  void SetProgramInfoName(const std::string& text) { SetFieldText(m_editBuffer.infoName, text.c_str()); }
  void SetProgramInfoTypeId(uint32_t id) { m_editBuffer.infoTypeId = static_cast<int32_t>(id); }
  void SetProgramInfoTypeName(const std::string& text) { SetFieldText(m_editBuffer.infoTypeName, text.c_str()); }
  // Whether the current program is factory content (or has no file of its own).
  bool IsFactoryProgram();
  // Writes the edit buffer over the current sound's program file, replacing it
  // only once the new file is complete. Takes the plug-in mutex: call it without.
  bool OverwriteProgramFile();
  // The names the editor and the library use for the operations above.
  bool WriteProgram(int32_t slot) { return StoreProgram(slot); }
  bool IsFactoryProgram(int32_t /*index*/) { return IsFactoryProgram(); }
  std::string GetEditBufferTitle() const { return GetEditBufferSoundName(); }
  // The editor's name of the current program: none while the program is one
  // whose sound a reload lost (the edit buffer's title names that old sound).
  void GetCurrentProgramName(char* text, int32_t maxLen, bool fallback) {
    GetProgramName(text, maxLen, fallback && !IsCurrentSoundLost());
  }
  void SetEditBufferName(const char* name) { SetProgramName(name); }
  int32_t GetProgramType() const { return m_editBuffer.infoTypeId; }
  void SetProgramType(int32_t id) { SetProgramInfoTypeId(static_cast<uint32_t>(id)); }
  std::string GetProgramTypeText() const { return GetProgramInfoTypeName(); }
  void SetProgramTypeText(const std::string& text) { SetProgramInfoTypeName(text); }

  // The editors' program entries on their UI thread: each takes the plug-in
  // mutex for its change (program selection reads its file before taking it).
  bool StoreProgramLocked(int32_t slot);
  bool WriteProgramLocked(int32_t slot) { return StoreProgramLocked(slot); }
  bool StoreCurrentProgramLocked();
  bool CopyEditBufferToProgramLocked(int32_t slot);
  void SelectProgramAsSavedLocked(int32_t program);
  // False when the sound's file could not be read or was refused (the editor
  // says so; nothing changed).
  bool SelectSoundLocked(int32_t index) { return SelectProgramLocked(index); }
  // The host's program selection (setProgram), ignored right after a chunk
  // restore; false as SelectProgramLocked answers it.
  bool SelectHostProgram(int32_t program);
  void SetProgramNameLocked(const char* name);
  void SetEditBufferNameLocked(const char* name) { SetProgramNameLocked(name); }
  void SetProgramInfoNameLocked(const std::string& text);
  void SetProgramTypeLocked(int32_t id);
  void SetProgramTypeTextLocked(const std::string& text);

  // ---- Host chunks (HostChunks.cpp) ----
  // A program chunk is one ProgramRecord, a bank chunk one AllDataChunk.
  using MillisecondClock = std::function<uint32_t()>;
  VstInt32 getChunk(void** data, bool isPreset) override;
  VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
  // Hands out the edit buffer (program -1), a slot (0-31) or the bank; the
  // area stays valid until the next call of the same kind.
  virtual int32_t GetChunkData(void** data, bool isProgram, int32_t program = -1);
  // Replaces the live state from a chunk; 1, or 0 with nothing changed.
  virtual int32_t SetChunkData(const void* data, int32_t byteSize, bool isProgram);
  // The editor's paste road: SetChunkData under the plug-in mutex.
  int32_t SetChunkDataLocked(const void* data, int32_t byteSize, bool isProgram);
  // The editor's copy road: the edit buffer's program chunk written into the
  // caller's buffer under the plug-in mutex, never through the area a host's
  // getChunk hands out. The bytes written, 0 when it does not fit.
  int32_t CopyProgramChunkLocked(void* out, int32_t capacity);
  static int32_t GetChunkSize(bool isProgram) {
    return static_cast<int32_t>(isProgram ? kProgramRecordSize : kAllDataChunkSize);
  }
  // The clock of the rule that ignores a host's program selection right after
  // a restore; tests hand in their own.
  void SetMillisecondClock(MillisecondClock clock);
  bool IsWithinSetChunkGuard() const;

  // ---- Files and settings folders (Files.cpp) ----
  // Program (.fxp) and bank (.fxb) files, controller maps (.cmap), the global
  // settings file and the folders they live in. A save writes a new file beside
  // the target and renames it over it, so a failed save keeps the old file.
  // The entries the editor calls on its UI thread take the plug-in mutex
  // themselves, after the disk was read (the ...Locked forms where a road also
  // runs with the mutex held); LoadFxFile and ApplyGlobalData belong to program
  // selection and start-up, whose callers hold the mutex (or own the object alone).
  // The edition's file id; WrittenFileId is what written files carry (the
  // instrument's under the host for which the instrument's identity is presented).
  virtual uint32_t GetFileId() const { return BuiltEdition().identity.fileId; }
  uint32_t WrittenFileId() const { return m_pIdentity->fileId; }
  virtual bool AcceptsFileId(uint32_t fileId) const { return AcceptsHalvoFileId(fileId); }
  // The program file of the edit buffer (program -1) or of slot 0-31, or the bank file.
  bool WriteFxFile(BufferedFile& file, bool isProgram, int32_t program = -1);
  bool SaveFxFile(const char* path, bool isProgram, int32_t program, bool remember);
  // Checks a file and, unless dryRun, applies its chunk; true only when the
  // chunk was accepted. A refused file changes nothing.
  bool ReadFxFile(BufferedFile& file, bool isProgram, bool dryRun);
  bool LoadFxFile(const char* path, bool isProgram) override;
  bool LoadFxFileLocked(const char* path, bool isProgram);
  // The same for a file image of size bytes; an applied bank then selects program 0.
  bool ReadFxData(const void* data, size_t size, bool isProgram, bool dryRun);
  // The library carries no file resources: always false.
  bool LoadFxResource(int32_t resourceId, bool isProgram, bool dryRun);
  // The default bank file of the per-user settings folder, else of the common one.
  bool LoadDefaultBank();
  // A program: the current program's name with " ' * / : ; < > ? \ made '_';
  // a bank: the remembered bank name.
  void GetDefaultFileName(char* text, int32_t maxLen, bool isProgram);
  // Remembers path as the bank name unless it is a program's.
  void RememberBankPath(const char* path, bool isProgram);
  void SetBankName(const char* name, bool keep) { RememberBankPath(name, keep); }
  void GetDefaultBankName(char* text, int32_t maxLen) const { GetDefaultBankFileName(text, maxLen); }
  // Paths are written only when they fit size bytes with their terminator.
  void GetSettingsFolder(char* buffer, int32_t size, bool perUser) const;
  void GetDefaultBankPath(char* buffer, int32_t size, bool perUser) const;
  void GetDefaultControllerMapPath(char* buffer, int32_t size, bool perUser) const;
  std::string GetGlobalFilePath() const;
  // <documents>/PELM/<product>/Presets; "" when the documents folder is unknown.
  std::string GetUserPresetFolder() const;
  // Controller maps: the reader applies under the plug-in mutex unless dryRun.
  bool ReadControllerMap(BufferedFile& file, bool dryRun);
  // The 160 bytes of a map file; applying expects the plug-in mutex held.
  bool ParseControllerMap(const uint8_t* bytes, bool dryRun);
  bool WriteControllerMap(BufferedFile& file);
  bool SaveControllerMapFile(const char* path, bool remember);
  bool SaveDefaultControllerMap();
  // The per-user default map, else the common one.
  bool LoadDefaultControllerMap();
  // The map last saved with remember set; "" when none.
  void GetControllerMapPath(char* text, int32_t maxLen) const;
  // The per-user global settings file: only its first 2,048 bytes are read.
  bool LoadGlobalFile();
  bool SaveGlobalFile();
  bool SaveGlobalDefault() { return SaveGlobalFile(); }
  // A checked global block from size bytes replaces the live one, then all
  // sound off and the edit buffer applied again; the plug-in mutex held.
  virtual bool ApplyGlobalData(const void* data, size_t size);
  bool ApplyGlobalDataLocked(const void* data, size_t size);
  // The edit buffer as <user presets>/User/<legal name>[.fxp].
  bool SaveProgramToUserFolder(const std::string& name);
  // The edit buffer, just loaded from loadedPath, into <user presets>/User
  // under the loaded file's name. A different file of that name already there
  // is kept: the first free name with " 1", " 2" ... appended is taken; the
  // loaded file itself is replaced.
  // The path written goes to written when it is given.
  bool ImportProgramToUserPresets(const std::string& loadedPath, std::string* written = nullptr);
  // The 32 slots as "NN <name>.fxp" into a new folder of the user presets
  // named after the remembered bank file.
  virtual bool ExportBankAsPrograms();
  bool ImportBankToUserPresets() { return ExportBankAsPrograms(); }

  // Cables (Cables.cpp), on the edit buffer's cable list.
  void ConnectCable(int32_t jackA, int32_t jackB, int32_t style, int32_t time);
  void DisconnectJack(int32_t jack, int32_t time);
  // The editor's cable edits on its UI thread, under the plug-in mutex.
  void ConnectCableLocked(int32_t jackA, int32_t jackB, int32_t style, int32_t time);
  void DisconnectJackLocked(int32_t jack, int32_t time);
  int32_t FindCableOfJack(int32_t jack) const;
  uint32_t GetConnectedJack(uint32_t jack) const;
  int32_t GetCableCount() const;
  void GetCableJacks(int32_t cable, int32_t* jackA, int32_t* jackB) const;
  int32_t GetCableStyle(int32_t cable) const;
  // Copies the 32-byte name row of a panel jack; any other jack leaves text alone.
  void GetJackName(uint32_t jack, char* text) const;

  // State.
  ProgramRecord& GetEditBuffer() { return m_editBuffer; }
  ProgramRecord& GetSavedEditBuffer() { return m_savedEditBuffer; }
  GlobalBlock& GetGlobalBlock() override { return m_global; }

 protected:
  // Tests hand in an engine of their own.
  HalvoPlugin(audioMasterCallback audioMaster, std::unique_ptr<VoiceEngine> engine);

  // Neighbours, replaced by tests.
  std::unique_ptr<FxUnitPort> CreateFxUnit(int32_t index) override;
  std::unique_ptr<SoundLibraryPort> CreateSoundDatasource() override;
  std::unique_ptr<AuditionPlayer> CreateAuditionPlayer() override;
  virtual EditorPort* CreateEditor();
  EditorFactory m_editorFactory = nullptr;
  FxEditorPort* (*m_fxEditorFactory)(FxUnit&) = nullptr;

  void SetBankCurrentProgram(int32_t program) override { m_nBankCurrentProgram = static_cast<uint32_t>(program); }
  int32_t GetBankCurrentProgram() const override { return static_cast<int32_t>(m_nBankCurrentProgram); }
  void SaveCompareBuffer() override { m_savedEditBuffer = m_editBuffer; }
  // Host chunk readers, called only by SetChunkData; 1 or 0.
  virtual int32_t ReadProgramChunk(const void* data, int32_t byteSize);
  virtual int32_t ReadBankChunk(const void* data, int32_t byteSize);
  // The whole file of the edit buffer (program -1), a slot or the bank, taken
  // under the plug-in mutex; empty for a slot outside 0-31.
  std::vector<uint8_t> BuildFxFileImage(bool isProgram, int32_t program);
  // A program or bank file read and checked, and its chunk applied.
  bool ReadFxFileAt(const char* path, bool isProgram, std::vector<uint8_t>& chunk);
  bool ApplyFxFileChunk(const char* path, bool isProgram, const std::vector<uint8_t>& chunk);
  bool ReadProgramFile(const char* path, std::vector<uint8_t>& chunk) override {
    return ReadFxFileAt(path, true, chunk);
  }
  bool ApplyProgramFile(const char* path, const std::vector<uint8_t>& chunk) override {
    return ApplyFxFileChunk(path, true, chunk);
  }

 private:
  void ConfigureAEffect();
  // A program chunk as it goes out: the edit buffer (program -1) or a slot,
  // with its compressed flag clear; out is left alone for a slot outside 0-31.
  void FillProgramChunk(ProgramRecord& out, int32_t program) const;
  void OnHostProductKnown(const char* hostProduct) override;
  const char* const* GetPinLabels(bool input) const override;

  const EditionIdentity* m_pIdentity = &BuiltEdition().identity;

  GlobalBlock m_global{};
  std::array<ProgramRecord, kProgramSlotCount> m_programs{};
  ProgramRecord m_editBuffer{};
  ProgramRecord m_savedEditBuffer{};
  HostParamMirror m_hostParams;
  uint32_t m_nBankCurrentProgram = 0xFFFFFFFFu;
  std::array<float, kEngineParamSlots> m_pendingValue{};
  std::array<uint8_t, kEngineParamSlots> m_pendingFlag{};
  std::array<int32_t, kStatusValueCount> m_lastStatus{};
  float m_fMgSyncPeriod = 0.0f;
  bool m_bEditorCreated = false;

  // Host chunks: the output areas handed to the host, and the restore clock.
  ProgramRecord m_programChunkOut{};
  AllDataChunk m_bankChunkOut{};
  MillisecondClock m_clock;
  std::atomic<bool> m_bSetChunkStamped{false};  // with the time: a host may select on another thread
};

}  // namespace pelm::synth::halvo
