/*
 * Adapts an FxUnit to the FxUnitPort interface so the synth can run it inside its own signal
 * chain. CreateEmbeddedFxUnit builds the unit, gives it the owner's lock and wraps it, and the
 * adapter then owns the unit and deletes it. Nearly every method forwards to the unit's unlocked
 * operation. The init program template is copied once, at construction, and later program-template
 * requests return that copy.
 */
#include "plugin/EmbeddedFxUnit.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "effects/FxUnit.h"

namespace pelm::synth {

namespace {

// GetProgramRecord and GetProgramTemplate copy kFxProgramRecordSize bytes, so the struct must be
// exactly that size.
static_assert(sizeof(FxProgramRecord) == kFxProgramRecordSize);

// The owner holds its mutex around every call, and that mutex is the unit's
// lock: the adapter therefore reaches the unit's unlocked operations only,
// never its host entry points (which would take the lock a second time).
class EmbeddedFxUnit final : public FxUnitPort {
 public:
  explicit EmbeddedFxUnit(FxUnit* unit) : m_unit(unit) {
    // Read before any bank is loaded: every program of a fresh unit is the init program.
    m_template = unit->GetStoredProgram(0);
  }
  // The adapter owns the unit; destroying the port destroys the unit.
  ~EmbeddedFxUnit() override { delete m_unit; }

  AEffect* GetAEffect() override { return m_unit->getAeffect(); }
  FxUnit* GetEffectUnit() override { return m_unit; }

  bool LoadFxFile(const char* path, bool isProgram) override { return m_unit->LoadFxFile(path, isProgram); }

  // OnBeforeResume must run before the unit resumes.
  void Resume() override {
    m_unit->OnBeforeResume();
    m_unit->ResumeUnderLock();
  }
  void OnSuspend() override { m_unit->OnSuspend(); }
  void OnSampleRateChanged(float rate) override { m_unit->SetSampleRateUnderLock(rate); }
  float GetSampleRate() const override { return m_unit->getSampleRate(); }

  // The same channel pointers serve as input and output, so the unit processes in place.
  void ProcessInPlace(float** channels, int32_t frames) override { m_unit->ProcessInPlace(channels, channels, frames); }
  void ReceiveMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset) override {
    m_unit->ReceiveMidi(status, data1, data2, offset);
  }
  void ResetHeldNotes() override { m_unit->ResetHeldNotes(); }
  float SetParameterAt(int32_t index, float value, int32_t offset) override {
    return m_unit->SetParameterAt(index, value, offset);
  }

  void GetProgramRecord(void* record) override {
    void* data = nullptr;
    // The record is left untouched unless the program chunk has exactly the record size and a
    // non-null pointer.
    if (m_unit->GetChunkData(&data, true) == kFxProgramRecordSize && data) std::memcpy(record, data, kFxProgramRecordSize);
  }
  bool SetProgramRecord(const void* record) override { return m_unit->SetChunk(record, kFxProgramRecordSize, true); }
  void GetProgramTemplate(void* record) override { std::memcpy(record, &m_template, sizeof m_template); }

  void ResetCurrentDsp() override {
    // Does nothing while the unit has no current DSP.
    if (EffectDsp* dsp = m_unit->GetCurrentDsp()) dsp->Reset();
  }
  void ClearCurrentPeaks() override {
    if (EffectDsp* dsp = m_unit->GetCurrentDsp()) dsp->ClearPeaks();
  }

  void GetParameterName(int32_t index, char* text) override { m_unit->getParameterName(index, text); }
  void GetParameterDisplay(int32_t index, char* text) override { m_unit->getParameterDisplay(index, text); }
  void GetParameterLabel(int32_t index, char* text) override { m_unit->getParameterLabel(index, text); }

  void SetGlobalSetting(int32_t index, int32_t value, bool notify) override {
    m_unit->SetGlobalSetting(index, value, notify);
  }
  int32_t GetGlobalSetting(int32_t index) override { return m_unit->GetGlobalSetting(index); }
  void SetDModSourceMenuText(int32_t slot, const char* text) override {
    // Dropped when the unit has no editor.
    if (FxEditorPort* editor = m_unit->GetEditorPort()) editor->SetDModSourceMenuText(slot, text);
  }

 private:
  FxUnit* m_unit;
  FxProgramRecord m_template{};
};

}  // namespace

std::unique_ptr<FxUnitPort> CreateEmbeddedFxUnit(audioMasterCallback hostCallback, FxUnitLock* ownerLock,
                                                 FxEditorFactory editorFactory) {
  FxUnit* unit = FxUnitFromAEffect(CreateFxUnit(hostCallback, editorFactory));
  // A failed creation returns null before any lock is attached.
  if (!unit) return nullptr;
  unit->UseOwnerLock(ownerLock);
  std::unique_ptr<FxUnitPort> port(new (std::nothrow) EmbeddedFxUnit(unit));
  // If the adapter cannot be allocated, the unit is deleted here so it is not lost.
  if (!port) delete unit;
  return port;
}

}  // namespace pelm::synth
