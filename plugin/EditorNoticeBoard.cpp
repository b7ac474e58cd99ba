/*
 * Records notifications that may arrive on any thread as lock-free atomic stores, and hands all of
 * them to the editor's refresh tick through Take. Each notifier stores its value and then raises a
 * flag, both with release order. Take clears each flag with an acq_rel exchange and reads the
 * value with acquire only when the flag was set, so the value it sees may be newer than the notice
 * that raised the flag. Bit sets are cleared as they are taken, except keysDown, which describes
 * the present keyboard and is only read.
 */
#include "plugin/EditorNoticeBoard.h"

#include "plugin/StateRecords.h"

namespace pelm::synth {

namespace {

constexpr auto kRelease = std::memory_order_release;
constexpr auto kAcquire = std::memory_order_acquire;

}  // namespace

// Each value is stored before its flag is raised, so a take that sees the flag
// also sees the value (or a later one).

void EditorNoticeBoard::MarkParamChanged(int32_t hostIndex, float, bool) { m_params.Mark(hostIndex); }

void EditorNoticeBoard::ShowParameterValue(int32_t hostIndex) {
  m_shownParameter.store(hostIndex, kRelease);
  m_showParameter.store(true, kRelease);
}

void EditorNoticeBoard::SetValueToolTipPosition(int32_t x, int32_t y) {
  // Casting x and y to uint32_t first keeps y's sign from spilling into x's half. For example,
  // x=-1 and y=5 pack to 0xFFFFFFFF00000005.
  const uint64_t packed = (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
  m_toolTip.store(static_cast<int64_t>(packed), kRelease);
  m_toolTipMoved.store(true, kRelease);
}

void EditorNoticeBoard::RefreshEffectEditors() { m_refreshEffectEditors.store(true, kRelease); }

void EditorNoticeBoard::SetModifiedIndicator(bool modified) {
  m_modified.store(modified, kRelease);
  m_modifiedChanged.store(true, kRelease);
}

// programChanged is raised on every call; redrawProgram only when refresh is set.
void EditorNoticeBoard::SetCurrentProgram(int32_t program, bool refresh) {
  m_currentProgram.store(program, kRelease);
  if (refresh) m_redrawProgram.store(true, kRelease);
  m_programChanged.store(true, kRelease);
}

// The editor reads the name from the plug-in on its own thread.
void EditorNoticeBoard::OnProgramNameChanged(const char*, bool) { m_programNameChanged.store(true, kRelease); }

void EditorNoticeBoard::OnProgramStored(int32_t) { m_programStored.store(true, kRelease); }

void EditorNoticeBoard::OnSoundLibraryReloaded() { m_soundLibraryReloaded.store(true, kRelease); }

void EditorNoticeBoard::SetBulkUpdate(bool on) {
  m_bulkUpdate.store(on, kRelease);
  m_bulkUpdateChanged.store(true, kRelease);
}

void EditorNoticeBoard::RefreshAfterProgramApplied(bool) { m_programApplied.store(true, kRelease); }

void EditorNoticeBoard::OnGlobalParamChanged(int32_t index, float, bool) {
  m_globals.Mark(index);
}

void EditorNoticeBoard::OnControllerAssigned(int32_t param, int32_t) { m_assignments.Mark(param); }

void EditorNoticeBoard::OnStateLoadBegin(bool) { m_stateLoadBegan.store(true, kRelease); }

void EditorNoticeBoard::OnStateLoadEnd(bool) { m_stateLoadEnded.store(true, kRelease); }

// Both key sets are marked, so a press and a release within one tick still show as a change.
void EditorNoticeBoard::OnMidiNoteOn(int32_t key, int32_t) {
  m_keysDown.Mark(key);
  m_keysChanged.Mark(key);
}

void EditorNoticeBoard::OnMidiNoteOff(int32_t key) {
  m_keysDown.Clear(key);
  m_keysChanged.Mark(key);
}

void EditorNoticeBoard::OnMidiController(int32_t controller, int32_t value) {
  if (controller < 0 || controller >= kControllerMapSize) return;
  // Only the first one since the last take is kept; later ones leave it
  // alone (a streaming wheel then only reads the word).
  if (m_firstController.load(std::memory_order_relaxed) >= 0) return;
  int32_t none = -1;
  // Packs the controller above bit 8 and the value in the low 7 bits, so controller 7 with value
  // 100 gives 1892. The compare-exchange succeeds only from -1, so of two racing writers only one
  // is kept.
  m_firstController.compare_exchange_strong(none, (controller << 8) | (value & 127), std::memory_order_acq_rel,
                                            std::memory_order_relaxed);
}

// Every key goes up, and every key is marked changed so the editor redraws the whole keyboard.
void EditorNoticeBoard::OnMidiAllNotesOff() {
  m_keysDown.ClearAll();
  m_keysChanged.MarkAll();
}

void EditorNoticeBoard::OnTempoChanged(float bpm) {
  m_tempo.store(bpm, kRelease);
  m_tempoChanged.store(true, kRelease);
}

void EditorNoticeBoard::OnCablesChanged(int32_t, int32_t, bool) { m_cablesChanged.store(true, kRelease); }

// Flags and values are read in the same order the notifiers write them. Only one caller may take
// at a time.
EditorNotices EditorNoticeBoard::Take() {
  EditorNotices n;
  m_params.TakeInto(n.params);
  m_assignments.TakeInto(n.assignments);
  m_globals.TakeInto(n.globals);
  m_keysChanged.TakeInto(n.keysChanged);
  m_keysDown.ReadInto(n.keysDown);
  // One exchange both reads the word and resets it to -1. 1892 unpacks to controller 7 and value
  // 100.
  if (const int32_t first = m_firstController.exchange(-1, std::memory_order_acq_rel); first >= 0) {
    n.firstController = first >> 8;
    n.firstControllerValue = first & 127;
  }
  if ((n.showParameter = TakeFlag(m_showParameter))) n.shownParameter = m_shownParameter.load(kAcquire);
  if ((n.toolTipMoved = TakeFlag(m_toolTipMoved))) {
    const auto packed = static_cast<uint64_t>(m_toolTip.load(kAcquire));
    // Casting each 32-bit half back to int32_t restores negative coordinates.
    n.toolTipX = static_cast<int32_t>(static_cast<uint32_t>(packed >> 32));
    n.toolTipY = static_cast<int32_t>(static_cast<uint32_t>(packed));
  }
  n.refreshEffectEditors = TakeFlag(m_refreshEffectEditors);
  if ((n.modifiedChanged = TakeFlag(m_modifiedChanged))) n.modified = m_modified.load(kAcquire);
  if ((n.programChanged = TakeFlag(m_programChanged))) n.currentProgram = m_currentProgram.load(kAcquire);
  n.redrawProgram = TakeFlag(m_redrawProgram);
  n.programNameChanged = TakeFlag(m_programNameChanged);
  n.programStored = TakeFlag(m_programStored);
  n.soundLibraryReloaded = TakeFlag(m_soundLibraryReloaded);
  if ((n.bulkUpdateChanged = TakeFlag(m_bulkUpdateChanged))) n.bulkUpdate = m_bulkUpdate.load(kAcquire);
  n.programApplied = TakeFlag(m_programApplied);
  n.stateLoadBegan = TakeFlag(m_stateLoadBegan);
  n.stateLoadEnded = TakeFlag(m_stateLoadEnded);
  if ((n.tempoChanged = TakeFlag(m_tempoChanged))) n.tempo = m_tempo.load(kAcquire);
  n.cablesChanged = TakeFlag(m_cablesChanged);
  return n;
}

}  // namespace pelm::synth
