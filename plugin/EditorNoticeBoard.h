#pragma once
// The editor side of the core's notifications. They may arrive on the audio
// thread, where nothing may touch a window, a layer or the mouse capture, so
// each one is only recorded here in atomic flags and words: no lock, no
// allocation. The editor's refresh tick takes the record whole and acts on it
// on its own thread, one tick later at most.

#include <atomic>
#include <bitset>
#include <cstdint>

#include "plugin/ParamChangeSet.h"
#include "plugin/ports/EditorPort.h"

namespace pelm::synth {

// What happened since the last take. Booleans say "at least once"; values are
// the latest ones.
struct EditorNotices {
  std::bitset<ParamChangeSet::kSize> params;       // MarkParamChanged
  std::bitset<ParamChangeSet::kSize> assignments;  // OnControllerAssigned, by parameter
  std::bitset<32> globals;                         // OnGlobalParamChanged
  std::bitset<128> keysChanged;                    // keys pressed or released
  std::bitset<128> keysDown;                       // the keyboard as it is now
  // The first controller 0..95 (the controller map's range) received since
  // the last take, and its value; -1 none. Learn mode takes the controller the
  // user moved first, not the lowest-numbered one that came along.
  int32_t firstController = -1;
  int32_t firstControllerValue = 0;
  bool showParameter = false;
  int32_t shownParameter = -1;  // -1 hides the value display
  bool toolTipMoved = false;
  int32_t toolTipX = 0, toolTipY = 0;
  bool refreshEffectEditors = false;
  bool modifiedChanged = false;
  bool modified = false;
  bool programChanged = false;
  int32_t currentProgram = -1;
  bool redrawProgram = false;
  bool programNameChanged = false;
  bool programStored = false;
  bool soundLibraryReloaded = false;
  bool bulkUpdateChanged = false;
  bool bulkUpdate = false;
  bool programApplied = false;
  bool stateLoadBegan = false;  // release the mouse capture
  bool stateLoadEnded = false;
  bool tempoChanged = false;
  float tempo = 0.0f;
  bool cablesChanged = false;
};

class EditorNoticeBoard : public EditorPort {
 public:
  void MarkParamChanged(int32_t hostIndex, float value, bool flag) override;
  void ShowParameterValue(int32_t hostIndex) override;
  void SetValueToolTipPosition(int32_t x, int32_t y) override;
  void RefreshEffectEditors() override;
  void SetModifiedIndicator(bool modified) override;
  void SetCurrentProgram(int32_t program, bool refresh) override;
  void OnProgramNameChanged(const char* name, bool flag) override;
  void OnProgramStored(int32_t slot) override;
  void OnSoundLibraryReloaded() override;
  void SetBulkUpdate(bool on) override;
  void RefreshAfterProgramApplied(bool flag) override;
  void OnGlobalParamChanged(int32_t index, float value, bool flag) override;
  void OnControllerAssigned(int32_t param, int32_t controller) override;
  void OnStateLoadBegin(bool isProgram) override;
  void OnStateLoadEnd(bool isProgram) override;
  void OnMidiNoteOn(int32_t key, int32_t velocity) override;
  void OnMidiNoteOff(int32_t key) override;
  void OnMidiController(int32_t controller, int32_t value) override;
  void OnMidiAllNotesOff() override;
  void OnTempoChanged(float bpm) override;
  void OnCablesChanged(int32_t jackA, int32_t jackB, bool flag) override;

  // Everything recorded since the last take; the record starts empty again.
  // One taker (the refresh tick) at a time.
  EditorNotices Take();

 private:
  static bool TakeFlag(std::atomic<bool>& flag) { return flag.exchange(false, std::memory_order_acq_rel); }

  ParamChangeSet m_params;
  ParamChangeSet m_assignments;
  AtomicBitSet<32> m_globals;
  AtomicBitSet<128> m_keysChanged;
  AtomicBitSet<128> m_keysDown;
  // Controller number in bits 8 and up, its value in the low byte; -1 none.
  std::atomic<int32_t> m_firstController{-1};
  static_assert(std::atomic<int32_t>::is_always_lock_free);
  std::atomic<bool> m_showParameter{false};
  std::atomic<int32_t> m_shownParameter{-1};
  std::atomic<bool> m_toolTipMoved{false};
  std::atomic<int64_t> m_toolTip{0};  // x in the high half, y in the low one
  std::atomic<bool> m_refreshEffectEditors{false};
  std::atomic<bool> m_modifiedChanged{false};
  std::atomic<bool> m_modified{false};
  std::atomic<bool> m_programChanged{false};
  std::atomic<int32_t> m_currentProgram{-1};
  std::atomic<bool> m_redrawProgram{false};
  std::atomic<bool> m_programNameChanged{false};
  std::atomic<bool> m_programStored{false};
  std::atomic<bool> m_soundLibraryReloaded{false};
  std::atomic<bool> m_bulkUpdateChanged{false};
  std::atomic<bool> m_bulkUpdate{false};
  std::atomic<bool> m_programApplied{false};
  std::atomic<bool> m_stateLoadBegan{false};
  std::atomic<bool> m_stateLoadEnded{false};
  std::atomic<bool> m_tempoChanged{false};
  std::atomic<float> m_tempo{0.0f};
  std::atomic<bool> m_cablesChanged{false};
};

}  // namespace pelm::synth
