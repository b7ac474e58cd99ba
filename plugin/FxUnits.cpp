// The two embedded effect units: the production units, the road of a unit
// parameter change, program hand-over in both directions, the bypass switch
// with its reset countdown, and the units' steps of the audio road. Everything
// here runs with the plug-in mutex held.

#include <algorithm>
#include <cstring>
#include <memory>

#include "effects/FxCommonParams.h"
#include "plugin/EmbeddedFxUnit.h"
#include "plugin/HalvoPlugin.h"

namespace pelm::synth {

namespace {

constexpr int kFxParamOffset = 40;  // parameters inside a unit program record
constexpr int kFxOnOffParam = 0;    // 0.0 on, 1.0 bypassed
// A unit switched off runs on through its DSP's 25 ms bypass fade, which ends
// on the dry signal, and only then stops and has its DSP cleared.
constexpr int32_t kBypassFadeMs = 30;

float* RecordParams(void* record) {
  return reinterpret_cast<float*>(static_cast<uint8_t*>(record) + kFxParamOffset);
}

}  // namespace

void SynthPluginBase::CaptureFxPrograms() {
  for (int32_t k = 0; k < static_cast<int32_t>(m_units.size()); ++k) m_units[k]->GetProgramRecord(GetFxProgramRecord(k));
}

void SynthPluginBase::LoadFxProgramsIntoUnits() {
  // Both records are taken before either unit is touched: a unit that changes
  // its type while it loads reports it (vendor command 0), and that report
  // must not capture the other unit's old program over the record it is about
  // to receive. The caller captures both units once both have loaded.
  const int32_t count = std::min<int32_t>(static_cast<int32_t>(m_units.size()), kFxUnitCount);
  uint8_t records[kFxUnitCount][kFxProgramRecordSize];
  for (int32_t k = 0; k < count; ++k) {
    std::memcpy(records[k], GetFxProgramRecord(k), kFxProgramRecordSize);
    const float slot = static_cast<float>(k);
    std::memcpy(RecordParams(records[k]) + kFxUnitSlotParam, &slot, sizeof slot);
  }
  m_bLoadingFxPrograms = true;
  for (int32_t k = 0; k < count; ++k) {
    m_units[k]->SetProgramRecord(records[k]);
    // A unit starts a program it reads with its modulation values at rest; the
    // synthesizer's program carries the values its units had when it was
    // saved, and a restored state gives them back, so that a save and a
    // restore change no parameter.
    for (const int index : {static_cast<int>(kFxParamDryWetDModValue), DModValueParam(0), DModValueParam(1), DModValueParam(2),
                            DModValueParam(3)}) {
      float value;
      std::memcpy(&value, RecordParams(records[k]) + index, sizeof value);
      m_units[k]->SetParameterAt(index, value, 0);
    }
    float onOff;
    std::memcpy(&onOff, RecordParams(records[k]) + kFxOnOffParam, sizeof onOff);
    m_bUnitRunning[k] = onOff == 0.0f;
    // A program that switches the unit on cancels a pending reset, as the switch does.
    if (m_bUnitRunning[k]) m_nUnitResetCountdown[k] = -1;
  }
  m_bLoadingFxPrograms = false;
}

bool SynthPluginBase::SetFxUnitParameter(int32_t unitNumber, int32_t index, float value) {
  const bool fromHost = m_bParamFromHost;
  m_bParamFromHost = false;
  FxUnitPort* unit = GetFxUnit(unitNumber - 1);
  if (!unit || index < 0 || index >= kFxUnitParamCount) return false;
  const int32_t k = unitNumber - 1;
  const float stored = unit->SetParameterAt(index, value, 0);
  std::memcpy(RecordParams(GetFxProgramRecord(k)) + index, &stored, sizeof stored);
  if (index == kFxOnOffParam) {
    if (static_cast<int32_t>(value) != 0) {
      StopFxUnit(k);
    } else {
      m_nUnitResetCountdown[k] = -1;
      m_bUnitRunning[k] = true;
    }
  }
  return !fromHost;
}

void SynthPluginBase::StopFxUnit(int32_t k) {
  // Keep processing through the bypass fade (a multiple of 16 samples), then
  // stop and clear the DSP; cutting at once would click and drop the tail.
  const auto rate = static_cast<int32_t>(m_units[k]->GetSampleRate());
  m_nUnitResetCountdown[k] = (rate * kBypassFadeMs / 1000) & ~15;
  m_units[k]->ClearCurrentPeaks();
  m_bUnitRunning[k] = false;
}

void SynthPluginBase::FollowFxUnitSwitches() {
  // A type change loads the new type's defaults, ON/OFF among them, and a
  // program chosen in the unit's editor brings its own: the slot runs exactly
  // while the unit's switch is on, as after a program load.
  for (int32_t k = 0; k < static_cast<int32_t>(m_units.size()); ++k) {
    float onOff;
    std::memcpy(&onOff, RecordParams(GetFxProgramRecord(k)) + kFxOnOffParam, sizeof onOff);
    if (onOff == 0.0f && !m_bUnitRunning[k]) {
      m_nUnitResetCountdown[k] = -1;
      m_bUnitRunning[k] = true;
    } else if (onOff != 0.0f && m_bUnitRunning[k]) {
      StopFxUnit(k);
    }
  }
}

void SynthPluginBase::ProcessFxUnits(float** outputs, VstInt32 frames) {
  for (int32_t k = 0; k < kFxUnitCount && k < static_cast<int32_t>(m_units.size()); ++k) {
    if (!m_bUnitCreated[k]) continue;
    const bool fading = m_nUnitResetCountdown[k] > 0;
    if ((m_bUnitRunning[k] || fading) && frames > 0) m_units[k]->ProcessInPlace(outputs, frames);
    if (fading) {
      m_nUnitResetCountdown[k] -= frames;
      if (m_nUnitResetCountdown[k] <= 0) {
        m_nUnitResetCountdown[k] = -1;
        m_units[k]->ResetCurrentDsp();
      }
    }
  }
}

void SynthPluginBase::SuspendFxUnits() {
  for (auto& unit : m_units) unit->OnSuspend();
}

void SynthPluginBase::ResumeFxUnits() {
  for (auto& unit : m_units) unit->Resume();
}

void SynthPluginBase::SetFxUnitsSampleRate(float rate) {
  for (auto& unit : m_units) unit->OnSampleRateChanged(rate);
}

}  // namespace pelm::synth

namespace pelm::synth::halvo {

std::unique_ptr<FxUnitPort> HalvoPlugin::CreateFxUnit(int32_t) {
  return CreateEmbeddedFxUnit(&SynthPluginBase::FxUnitHostCallback, &m_mutex, m_fxEditorFactory);
}

}  // namespace pelm::synth::halvo
