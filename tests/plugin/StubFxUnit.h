/*
 * Declares an FxUnitPort whose entries mostly do nothing or return fixed answers: LoadFxFile
 * always fails, ProcessInPlace leaves the buffers as they are, and MIDI and note resets are
 * dropped. Only the program record, the sample rate and nine global settings are kept, so the
 * core's writes can be read back.
 */
#pragma once
// An effect unit that keeps its 64 parameters and passes audio through
// unchanged: a light stand-in for the real unit in tests of the plug-in core.

#include <cstring>

#include "platform/vst2/vst2_abi.h"
#include "plugin/ports/FxUnitPort.h"

namespace pelm::synth {

class StubFxUnit : public FxUnitPort {
 public:
  StubFxUnit();

  // Returns a member, so the pointer stays valid only as long as this object lives.
  AEffect* GetAEffect() override { return &m_effect; }
  bool LoadFxFile(const char*, bool) override { return false; }
  void Resume() override {}
  void OnSuspend() override {}
  // The stored rate is what GetSampleRate reports; it starts at 44100.
  void OnSampleRateChanged(float rate) override { m_sampleRate = rate; }
  float GetSampleRate() const override { return m_sampleRate; }
  // Does nothing, so in-place buffers keep their input samples.
  void ProcessInPlace(float**, int32_t) override {}
  void ReceiveMidi(uint8_t, uint8_t, uint8_t, int32_t) override {}
  void ResetHeldNotes() override {}
  float SetParameterAt(int32_t index, float value, int32_t offset) override;
  // Copies the whole record; the caller must supply kFxProgramRecordSize bytes.
  void GetProgramRecord(void* record) override { std::memcpy(record, m_program, sizeof m_program); }
  bool SetProgramRecord(const void* record) override;
  void GetProgramTemplate(void* record) override;
  void ResetCurrentDsp() override {}
  void ClearCurrentPeaks() override {}
  void GetParameterName(int32_t index, char* text) override;
  void GetParameterDisplay(int32_t index, char* text) override;
  void GetParameterLabel(int32_t, char* text) override { text[0] = 0; }
  void SetGlobalSetting(int32_t index, int32_t value, bool) override;
  int32_t GetGlobalSetting(int32_t index) override;
  void SetDModSourceMenuText(int32_t, const char*) override {}

 private:
  // alignas(4) on m_program and the offset 40, a multiple of 4, keep this float pointer aligned.
  float* Params() { return reinterpret_cast<float*>(m_program + 40); }

  AEffect m_effect;
  alignas(4) unsigned char m_program[kFxProgramRecordSize];
  // GetGlobalSetting returns these starting values until SetGlobalSetting replaces them; the nine
  // slots match the 0..8 checks in the .cpp.
  int32_t m_globals[9] = {1, 2, 0x90, 0x91, 1, 1, 1, 0, 0};
  float m_sampleRate = 44100.0f;
};

}  // namespace pelm::synth
