// The plug-in's side of the sound library: the port over the library object,
// the four interfaces through which the library, the audition player and the
// browser reach the plug-in, and the road of the audition player's MIDI into
// the synthesizer.

#include <optional>
#include <utility>

#include "plugin/PluginMutex.h"
#include "plugin/SynthPluginBase.h"

namespace pelm::synth {

// ---- Port over the library object ------------------------------------------

DatasourceLibraryPort::DatasourceLibraryPort(std::unique_ptr<SoundDatasource> datasource)
    : m_datasource(std::move(datasource)) {}

int32_t DatasourceLibraryPort::GetSoundCount() { return m_datasource->GetSoundCount(); }

bool DatasourceLibraryPort::GetSoundInfo(int32_t index, SoundInfo& out) {
  return m_datasource->GetSoundInfo(index, out);
}

void DatasourceLibraryPort::RefreshSound(int32_t index) { m_datasource->RefreshSound(index); }

int32_t DatasourceLibraryPort::GetProgramChangeEntry(int32_t program) {
  // The list answers -1 outside its 128 slots.
  return m_datasource->GetIdList(SoundDatasource::kProgramChangeList).GetAt(program);
}

// ---- Providers --------------------------------------------------------------

SoundDatasource* SynthPluginBase::GetSoundDatasource() {
  return m_pSoundDatasource ? m_pSoundDatasource->GetDatasource() : nullptr;
}

AuditionPlayer* SynthPluginBase::GetAuditionPlayer() { return m_pAuditionPlayer.get(); }

int32_t SynthPluginBase::GetCurrentSoundIndex() { return getProgram(); }

// ---- Audition MIDI ----------------------------------------------------------

void SynthPluginBase::ReceiveAuditionMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t, bool lock) {
  std::optional<PluginLock> guard;
  if (lock) guard.emplace(m_mutex);
  // Phrase events land at the start of the block being rendered.
  ReceiveMidi(status, data1, data2, 0);
}

void SynthPluginBase::ResetAuditionMidi(bool lock) {
  std::optional<PluginLock> guard;
  if (lock) guard.emplace(m_mutex);
  ReceiveMidi(0xB0, 64, 0, 0);
  ReceiveMidi(0xB0, 208, 0, 0);
  ReceiveMidi(0xB0, 1, 0, 0);
  ReceiveMidi(0xE0, 0, 64, 0);
  // Past the receive filter: these run even when controllers are not received.
  HandleAllNotesOff(0);
  HandleAllSoundOff(0);
}

bool SynthPluginBase::IsAuditionMidiReady() { return m_pEngine != nullptr; }

void SynthPluginBase::LockAuditionMidi() { m_mutex.lock(); }

void SynthPluginBase::UnlockAuditionMidi() { m_mutex.unlock(); }

}  // namespace pelm::synth
