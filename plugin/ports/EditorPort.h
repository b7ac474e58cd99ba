#pragma once
// What the plug-in core asks of its editor object. The synthesizer editor
// implements it; until that exists, and in tests, simpler editors stand in.
// Every notification may arrive on the audio thread, so implementations only
// record what changed and act on it in their own UI or refresh thread.

#include <atomic>
#include <cstdint>

class AEffEditor;

namespace pelm::synth {

struct FxSlotRect {
  int32_t left, top, right, bottom;
};

// Keeps the editor's refresh tick and the audio block apart without ever
// making the audio thread wait: the audio thread marks a block in progress and
// the refresh thread skips a tick that would start during one.
class RefreshGate {
 public:
  void EnterBlock() { m_blockInProgress.store(true, std::memory_order_release); }
  void LeaveBlock() { m_blockInProgress.store(false, std::memory_order_release); }
  bool IsBlockInProgress() const { return m_blockInProgress.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> m_blockInProgress{false};
};

class EditorPort {
 public:
  virtual ~EditorPort() = default;

  // The same object as the VST editor the dispatcher drives.
  virtual AEffEditor* GetVstEditor() = 0;

  virtual void Setup() {}
  virtual void Teardown() {}

  virtual void MarkParamChanged(int32_t /*hostIndex*/, float /*value*/, bool /*flag*/) {}
  virtual void ShowParameterValue(int32_t /*hostIndex*/) {}
  virtual void SetValueToolTipPosition(int32_t /*x*/, int32_t /*y*/) {}
  virtual FxSlotRect GetFxSlotRect(int32_t unit) {
    return unit == 0 ? FxSlotRect{72, 1008, 994, 1184} : FxSlotRect{1055, 1008, 1977, 1184};
  }
  virtual void RefreshEffectEditors() {}
  virtual void SetModifiedIndicator(bool /*modified*/) {}
  virtual void SetCurrentProgram(int32_t /*program*/, bool /*refresh*/) {}
  virtual void OnProgramNameChanged(const char* /*name*/, bool /*flag*/) {}
  virtual void OnProgramStored(int32_t /*slot*/) {}
  // The sound library was scanned again: every position the editor holds is old.
  virtual void OnSoundLibraryReloaded() {}
  virtual void SetBulkUpdate(bool /*on*/) {}
  virtual void RefreshAfterProgramApplied(bool /*flag*/) {}
  virtual void OnGlobalParamChanged(int32_t /*index*/, float /*value*/, bool /*flag*/) {}
  virtual void OnControllerAssigned(int32_t /*param*/, int32_t /*controller*/) {}
  virtual void OnStateLoadBegin(bool /*isProgram*/) {}
  virtual void OnStateLoadEnd(bool /*isProgram*/) {}
  virtual void OnMidiNoteOn(int32_t /*key*/, int32_t /*velocity*/) {}
  virtual void OnMidiNoteOff(int32_t /*key*/) {}
  virtual void OnMidiController(int32_t /*controller*/, int32_t /*value*/) {}
  virtual void OnMidiAllNotesOff() {}
  virtual void OnMidiAllSoundOff() { OnMidiAllNotesOff(); }
  virtual void OnTempoChanged(float /*bpm*/) {}
  virtual void OnCablesChanged(int32_t /*jackA*/, int32_t /*jackB*/, bool /*flag*/) {}

  RefreshGate& GetRefreshGate() { return m_refreshGate; }

 private:
  RefreshGate m_refreshGate;
};

// The block bracket of the audio road; both do nothing without an editor.
inline void SuspendEditorRefreshThread(EditorPort* editor) {
  if (editor) editor->GetRefreshGate().EnterBlock();
}
inline void ResumeEditorRefreshThread(EditorPort* editor) {
  if (editor) editor->GetRefreshGate().LeaveBlock();
}

}  // namespace pelm::synth
