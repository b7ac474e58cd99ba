#pragma once
// What the synthesizer calls on each of its two embedded effect units. The
// real unit is reached through an adapter (EmbeddedFxUnit); tests put the stub
// unit in its place. The synthesizer calls every operation that changes a
// unit with its own mutex held.

#include <cstdint>

struct AEffect;

namespace pelm::synth {

class FxUnit;

inline constexpr int kFxUnitParamCount = 64;
inline constexpr int kFxProgramRecordSize = 296;
// The unit parameter that tells a unit its slot: 0 for unit 1, 1 for unit 2.
inline constexpr int kFxUnitSlotParam = 13;

class FxUnitPort {
 public:
  virtual ~FxUnitPort() = default;

  // The unit's own AEffect (its first reserved field carries the synthesizer).
  virtual AEffect* GetAEffect() = 0;
  // The effect unit object behind the port, for the editors; null for a stand-in.
  virtual FxUnit* GetEffectUnit() { return nullptr; }

  virtual bool LoadFxFile(const char* path, bool isProgram) = 0;
  // The unit's resume, with its own pre-roll of silence.
  virtual void Resume() = 0;
  virtual void OnSuspend() = 0;
  virtual void OnSampleRateChanged(float rate) = 0;
  virtual float GetSampleRate() const = 0;
  // Processes the two channels in place.
  virtual void ProcessInPlace(float** channels, int32_t frames) = 0;
  virtual void ReceiveMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset) = 0;
  virtual void ResetHeldNotes() = 0;
  // Returns the value the unit keeps.
  virtual float SetParameterAt(int32_t index, float value, int32_t offset) = 0;
  // The current program as a 296-byte program record.
  virtual void GetProgramRecord(void* record) = 0;
  virtual bool SetProgramRecord(const void* record) = 0;
  // The program a fresh unit starts with ("Init Program", "No Effect").
  virtual void GetProgramTemplate(void* record) = 0;
  virtual void ResetCurrentDsp() = 0;
  virtual void ClearCurrentPeaks() = 0;
  virtual void GetParameterName(int32_t index, char* text) = 0;
  virtual void GetParameterDisplay(int32_t index, char* text) = 0;
  virtual void GetParameterLabel(int32_t index, char* text) = 0;
  virtual void SetGlobalSetting(int32_t index, int32_t value, bool notify) = 0;
  virtual int32_t GetGlobalSetting(int32_t index) = 0;
  // Renames item 9 + slot of the unit editor's DMod source menu.
  virtual void SetDModSourceMenuText(int32_t slot, const char* text) = 0;
};

}  // namespace pelm::synth
