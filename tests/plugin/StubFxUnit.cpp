/*
 * Implements a pass-through effect unit whose whole state is one program record in m_program, plus
 * nine integer global settings and a sample rate. The record layout is a name from offset 0, a
 * four-byte tag at 32, a 32-bit version at 36 and the float parameters from offset 40, four bytes
 * each. The constructor fills the record from GetProgramTemplate. After that, SetParameterAt and
 * GetParameterDisplay read and write the floats directly at 40 + 4 * index, and SetProgramRecord
 * replaces the whole record at once.
 */
#include "StubFxUnit.h"

#include <cmath>
#include <cstdio>

#include "effects/FxCommonParams.h"

namespace pelm::synth {

StubFxUnit::StubFxUnit() {
  // Zeroing first means every AEffect field not assigned below, callbacks included, stays zero.
  std::memset(&m_effect, 0, sizeof m_effect);
  m_effect.magic = kEffectMagic;
  m_effect.numPrograms = 128;
  m_effect.numParams = kFxUnitParamCount;
  m_effect.numInputs = 2;
  m_effect.numOutputs = 2;
  // Lets code holding only the AEffect reach this instance again.
  m_effect.object = this;
  // The unit starts on the init program, so GetProgramRecord has a full record before any
  // SetProgramRecord.
  GetProgramTemplate(m_program);
}

void StubFxUnit::GetProgramTemplate(void* record) {
  // Zero-initialised, so the name's tail, the bytes after the version and every parameter not set
  // below stay 0.
  unsigned char bytes[kFxProgramRecordSize] = {};
  // "Init Program" plus its terminator takes 13 bytes, well inside the 32 before the tag.
  std::strcpy(reinterpret_cast<char*>(bytes), "Init Program");
  std::memcpy(bytes + 32, "xfon", 4);  // "No Effect"
  const int32_t version = 0x02030000;
  std::memcpy(bytes + 36, &version, 4);
  float params[kFxUnitParamCount] = {};
  params[kFxParamDryWet] = 1.0f;
  params[kFxParamInputGain] = kFxDefaultGainNorm;
  params[kFxParamOutputGain] = kFxDefaultGainNorm;
  // The floats fill kFxUnitParamCount * 4 bytes from offset 40, so the record size must cover at
  // least that much.
  std::memcpy(bytes + 40, params, sizeof params);
  // Writes kFxProgramRecordSize bytes, so the caller's buffer must hold a whole record.
  std::memcpy(record, bytes, sizeof bytes);
}

float StubFxUnit::SetParameterAt(int32_t index, float value, int32_t) {
  if (index < 0 || index >= kFxUnitParamCount) return 0.0f;
  // Clamps into [0, 1] and maps NaN to 0. For example, 1.7 gives 1.0 and -0.2 gives 0.0; the
  // clamped value is what gets stored and returned. The sample offset argument is ignored.
  const float v = std::isnan(value) ? 0.0f : std::fmin(std::fmax(value, 0.0f), 1.0f);
  std::memcpy(m_program + 40 + 4 * index, &v, sizeof v);
  return v;
}

bool StubFxUnit::SetProgramRecord(const void* record) {
  // Copies a whole record without checking its contents, so the call always reports success.
  std::memcpy(m_program, record, sizeof m_program);
  return true;
}

void StubFxUnit::GetParameterName(int32_t index, char* text) {
  // Names exist only for the common parameters; any higher index gets an empty string.
  if (index < kFxCommonParamCount)
    GetCommonParamName(index, text);
  else
    text[0] = 0;
}

void StubFxUnit::GetParameterDisplay(int32_t index, char* text) {
  float v = 0.0f;
  // An out-of-range index leaves v at 0, so it displays as " 0.00".
  if (index >= 0 && index < kFxUnitParamCount) std::memcpy(&v, m_program + 40 + 4 * index, sizeof v);
  // The caller's text must hold 25 bytes; for example, 0.5 prints as " 0.50".
  std::snprintf(text, 25, "%5.2f", static_cast<double>(v));
}

void StubFxUnit::SetGlobalSetting(int32_t index, int32_t value, bool) {
  // Indices outside 0..8 are ignored, and so is the third argument.
  if (index >= 0 && index < 9) m_globals[index] = value;
}

int32_t StubFxUnit::GetGlobalSetting(int32_t index) { return index >= 0 && index < 9 ? m_globals[index] : 0; }

}  // namespace pelm::synth
