/*
 * Declares CHalvoVst, the instrument object built on CZ4410Vst that also acts as the
 * SynthParamHost through which parameter rows read and write. It owns the global block, the
 * program slots, the edit buffer and its saved compare copy, and a pending value and flag for each
 * engine parameter id. Host parameter, MIDI, program and cable entry points are only declared
 * here. The inline members either forward to CZ4410Vst with fixed arguments or read and write
 * these fields directly.
 */
#pragma once
// The instrument: the framework plug-in object with the voice engine's
// records, the 96 synthesizer parameters, cables and programs.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "plugin/StateRecords.h"
#include "plugin/SynthParamTable.h"
#include "plugin/Z4410Vst.h"

namespace pelm::z4410 {

// What canParameterBeAutomated and the exported query report for a host index.
bool GetHostParamAutomatable(int32_t hostIndex);

}  // namespace pelm::z4410

namespace pelm::z4410::halvo {

// Sizes the pending value and flag arrays: one entry for each engine id from 0 to 127.
inline constexpr int32_t kEngineParamSlots = 128;
inline constexpr int32_t kStatusValueCount = 4;
inline constexpr VstInt32 kHalvoUniqueId = Vst2FourCC('Z', 'W', 'D', 'S');

// Inheriting SynthParamHost lets the same object serve the parameter rows as their host.
class CHalvoVst : public CZ4410Vst, public SynthParamHost {
 public:
  explicit CHalvoVst(audioMasterCallback audioMaster);
  ~CHalvoVst() override;

  // The name is fixed and does not vary with the host.
  const char* GetPluginName() const override { return "Halvo"; }
  const char* GetProductName() const { return "Halvo"; }

  // Host parameters (HostParams.cpp).
  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  void getParameterName(VstInt32 index, char* text) override;
  void getParameterLabel(VstInt32 index, char* text) override;
  void getParameterDisplay(VstInt32 index, char* text) override;
  bool canParameterBeAutomated(VstInt32 index) override;
  // Being static, this maps a host index without needing an instance.
  static void GetParamPageAndIndex(int32_t hostIndex, int32_t& page, int32_t& index);
  virtual bool IsParamAutomatable(int32_t page, int32_t index);
  virtual float GetSynthParamValue(int32_t program, int32_t index);
  virtual void FormatSynthParam(int32_t index, float value, char* text);
  virtual void GetSynthParamLabel(int32_t index, char* text);
  virtual bool GetSoundName(int32_t soundIndex, char* text, int32_t maxLen, bool fallback);
  void CopyProductName(char* text, size_t size) const;
  void GetDefaultBankFileName(char* text, int32_t maxLen) const;
  void GetControllerMapFileName(char* text, int32_t maxLen) const;
  // Each of these text getters returns a new std::string built by FieldText from a fixed field of
  // the edit buffer.
  std::string GetProgramInfoName() const { return FieldText(m_editBuffer.infoName); }
  // The stored signed id is reinterpreted as unsigned, so a negative id comes back as a large
  // value.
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
  // The no-argument form supplies kReloadDelayMs and kReloadHoldMs. The using line keeps the
  // base's other BeginPatchReload overloads callable, which this override would otherwise hide.
  void BeginPatchReload() override { CZ4410Vst::BeginPatchReload(kReloadDelayMs, kReloadHoldMs); }
  using CZ4410Vst::BeginPatchReload;
  void SendParamToEngine(int engineId, float value, int sampleOffset) override;
  void SetExtModSource(int source, int sourceStep) override;
  void SetMgTempoSync(bool on) override;
  void ApplyMgTempo(float bpm) override;
  float GetEffectiveTempo() override;
  // Forwards with true as the third argument; the using line keeps the base's three-argument form
  // visible alongside this override.
  void NotifyParamChanged(int index, float value) override { CZ4410Vst::NotifyParamChanged(index, value, true); }
  using CZ4410Vst::NotifyParamChanged;
  bool IsTandrelHost() const override { return m_bTandrelHost; }
  void StoreEditBufferAsSaved() override;
  void SetReservedChannel(int channel) override { CZ4410Vst::SetReservedChannel(channel); }

  // Audio road steps.
  void MuteEngine() override;
  void ResendPatch() override;
  void UnmuteEngine() override;
  // Returns the last stored period without recomputing it.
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
  // Maps a source to parameter 42 or 43 by its low bit alone: source 0 gives 42, 1 gives 43, and 2
  // gives 42 again.
  static int32_t GetExtModSourceParam(int32_t source) { return 42 + (source & 1); }

  // Programs (Programs.cpp).
  bool InitializeBank() override;
  void ApplyEditBuffer() override;
  void setProgram(VstInt32 program) override;
  int32_t GetSoundCount() override;
  // Unit 0 gets fx1; every other unit number, including a negative one, gets fx2.
  void* GetFxProgramRecord(int32_t unit) override { return unit == 0 ? &m_editBuffer.fx1 : &m_editBuffer.fx2; }

  // Cables (Cables.cpp), on the edit buffer's cable list.
  void ConnectCable(int32_t jackA, int32_t jackB, int32_t style, int32_t time);
  void DisconnectJack(int32_t jack, int32_t time);
  int32_t FindCableOfJack(int32_t jack) const;
  uint32_t GetConnectedJack(uint32_t jack) const;
  int32_t GetCableCount() const;
  void GetCableJacks(int32_t cable, int32_t* jackA, int32_t* jackB) const;
  int32_t GetCableStyle(int32_t cable) const;

  // State.
  ProgramRecord& GetEditBuffer() { return m_editBuffer; }
  ProgramRecord& GetSavedEditBuffer() { return m_savedEditBuffer; }
  // Returns the live block by reference, so callers change it in place.
  GlobalBlock& GetGlobalBlock() { return m_global; }
  // Returned by value from a const method, so the caller receives its own copy.
  ModControllerNumbers GetModControllerNumbers() const;

 protected:
  // Tests hand in an engine of their own.
  CHalvoVst(audioMasterCallback audioMaster, std::unique_ptr<CHalvoDsp> engine);

  // Neighbours, replaced by tests.
  std::unique_ptr<FxUnitPort> CreateFxUnit(int32_t index) override;
  std::unique_ptr<SoundLibraryPort> CreateSoundDatasource() override;
  std::unique_ptr<AuditionPort> CreateAuditionPlayer() override;
  virtual EditorPort* CreateEditor();

  // The program is stored unsigned and read back signed, so -1 round-trips. The initial 0xFFFFFFFF
  // reads as -1 before any program is set.
  void SetBankCurrentProgram(int32_t program) override { m_nBankCurrentProgram = static_cast<uint32_t>(program); }
  int32_t GetBankCurrentProgram() const override { return static_cast<int32_t>(m_nBankCurrentProgram); }
  // Makes the current edit buffer the reference that later comparisons use.
  void SaveCompareBuffer() override { m_savedEditBuffer = m_editBuffer; }

 private:
  void ConfigureAEffect();

  GlobalBlock m_global{};
  std::array<ProgramRecord, kProgramSlotCount> m_programs{};
  ProgramRecord m_editBuffer{};
  ProgramRecord m_savedEditBuffer{};
  uint32_t m_nBankCurrentProgram = 0xFFFFFFFFu;
  // Paired index for index with m_pendingFlag, one entry per engine id.
  std::array<float, kEngineParamSlots> m_pendingValue{};
  std::array<uint8_t, kEngineParamSlots> m_pendingFlag{};
  // Holds kStatusValueCount entries, four, all zero at construction.
  std::array<int32_t, kStatusValueCount> m_lastStatus{};
  float m_fMgSyncPeriod = 0.0f;
  bool m_bEditorCreated = false;
};

}  // namespace pelm::z4410::halvo
