// The two embedded effect units: creation, program hand-over in both
// directions and the road of a unit parameter change.

#include <cstring>
#include <string>

#include "platform/SpecialFolders.h"
#include "plugin/Z4410Vst.h"

namespace pelm::z4410 {

namespace {

constexpr int kFxParamOffset = 40;  // parameters inside a unit program record
constexpr int kFxSlotParam = 13;    // the slot position the unit panels read

float* RecordParams(void* record) {
  return reinterpret_cast<float*>(static_cast<uint8_t*>(record) + kFxParamOffset);
}

std::string StartupBankPath(const char* product) {
  const std::string common = platform::SpecialFolder(platform::SpecialFolderKind::CommonAppData);
  if (common.empty()) return {};
  return common + "/PELM/" + product + "/Effects/Ostrel.fxb";
}

}  // namespace

bool CZ4410Vst::CreateFxUnits() {
  m_units.clear();
  m_unitEffects.clear();
  for (int32_t k = 0; k < kFxUnitCount; ++k) {
    std::unique_ptr<FxUnitPort> unit = CreateFxUnit(k);
    if (!unit || !unit->GetAEffect()) return false;  // the plug-in needs both slots
    AEffect* effect = unit->GetAEffect();
    effect->resvd1 = reinterpret_cast<VstIntPtr>(this);
    m_unitEffects.push_back(effect);
    m_units.push_back(std::move(unit));
    const std::string bank = StartupBankPath(GetPluginName());
    if (!bank.empty()) m_units.back()->LoadFxFile(bank.c_str(), false);
    m_bUnitRunning[k] = true;
    m_bUnitCreated[k] = true;
  }
  return true;
}

void CZ4410Vst::CaptureFxPrograms() {
  for (int32_t k = 0; k < static_cast<int32_t>(m_units.size()); ++k) m_units[k]->GetProgramRecord(GetFxProgramRecord(k));
}

void CZ4410Vst::LoadFxProgramsIntoUnits() {
  for (int32_t k = 0; k < static_cast<int32_t>(m_units.size()); ++k) {
    void* record = GetFxProgramRecord(k);
    const float slot = static_cast<float>(k);
    std::memcpy(RecordParams(record) + kFxSlotParam, &slot, sizeof slot);
    m_units[k]->SetProgramRecord(record);
    float onOff;
    std::memcpy(&onOff, RecordParams(record), sizeof onOff);
    m_bUnitRunning[k] = onOff == 0.0f;
  }
}

void CZ4410Vst::SetFxUnitParameter(int32_t unitNumber, int32_t index, float value) {
  FxUnitPort* unit = GetFxUnit(unitNumber - 1);
  if (!unit || index < 0 || index >= kFxUnitParamCount) {
    m_bParamFromHost = false;
    return;
  }
  const int32_t k = unitNumber - 1;
  const float stored = unit->SetParameterAt(index, value, 0);
  std::memcpy(RecordParams(GetFxProgramRecord(k)) + index, &stored, sizeof stored);
  if (index == 0) {
    if (static_cast<int32_t>(value) != 0) {
      // Stop processing now; clear the DSP after 20 ms (a multiple of 16 samples).
      m_nUnitResetCountdown[k] = (static_cast<int32_t>(sampleRate) * 20 / 1000) & ~15;
      unit->ClearCurrentPeaks();
      m_bUnitRunning[k] = false;
    } else {
      m_nUnitResetCountdown[k] = -1;
      m_bUnitRunning[k] = true;
    }
  }
  if (!m_bParamFromHost) setParameterAutomated((unitNumber == 1 ? 96 : 160) + index, value);
  m_bParamFromHost = false;
}

}  // namespace pelm::z4410
