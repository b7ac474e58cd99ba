// The synthesizer as the host of its two effect units: their creation with the
// start-up bank, the host callback the units call, and the units' vendor
// requests.
//
// Locking: a unit's lock is the plug-in mutex. A unit calls this callback for
// vendor requests 0 and 4 and for display updates while that mutex is held
// (inside SetParameterAt), so nothing here takes it, except the automation
// handler: automation arrives from a unit's editor with no lock held, applies
// the change under the mutex and re-automates to the host after releasing it.

#include <cstring>
#include <stdexcept>
#include <string>

#include "library/LibraryFolders.h"
#include "plugin/PluginMutex.h"
#include "plugin/SynthPluginBase.h"

namespace pelm::synth {

namespace {

// The synthesizer whose units are being made on this thread: a unit calls its
// host while it is constructed and initialised, before its AEffect carries the
// synthesizer.
thread_local SynthPluginBase* t_creatingSynth = nullptr;

class CreatingSynthScope {
 public:
  explicit CreatingSynthScope(SynthPluginBase* synth) : m_previous(t_creatingSynth) { t_creatingSynth = synth; }
  ~CreatingSynthScope() { t_creatingSynth = m_previous; }
  CreatingSynthScope(const CreatingSynthScope&) = delete;
  CreatingSynthScope& operator=(const CreatingSynthScope&) = delete;

 private:
  SynthPluginBase* m_previous;
};

constexpr const char* kVendorName = "PELM";
// The product folder of the units' start-up bank; the same in both editions.
constexpr const char* kStartupBankProduct = "Halvo";

std::string StartupBankPath() {
  return library_folders::Join(library_folders::CommonMakerFolder(), {kStartupBankProduct, "Effects", "Ostrel.fxb"});
}

// Unit parameters whose value the synthesizer's display does not show: the
// DMod sources, amounts and unit-own settings (vendor command 1).
bool HidesValueDisplay(VstIntPtr index) {
  switch (index) {
    case -1: case 4: case 5: case 6: case 7: case 8: case 9: case 11: case 12: case 13: case 14:
    case 16: case 17: case 19: case 20: case 21: case 23: case 24: case 25: case 27: case 28: case 29: case 31:
      return true;
    default:
      return false;
  }
}

// Panel point of vendor command 1, inside the unit's editor.
struct FxPanelPoint {
  int32_t x, y;
};

constexpr int32_t kToolTipRise = 80;

}  // namespace

bool SynthPluginBase::CreateFxUnits() {
  m_units.clear();
  m_unitEffects.clear();
  CreatingSynthScope creating(this);
  const std::string bank = StartupBankPath();
  for (int32_t k = 0; k < kFxUnitCount; ++k) {
    std::unique_ptr<FxUnitPort> unit = CreateFxUnit(k);
    // The plug-in indexes both slots everywhere: a missing unit fails the initialisation.
    if (!unit || !unit->GetAEffect()) return false;
    AEffect* effect = unit->GetAEffect();
    m_unitEffects.push_back(effect);
    effect->resvd1 = reinterpret_cast<VstIntPtr>(this);
    m_units.push_back(std::move(unit));
    if (!bank.empty()) m_units.back()->LoadFxFile(bank.c_str(), false);  // a bad file keeps the defaults
    m_bUnitRunning[k] = true;
    m_bUnitCreated[k] = true;
  }
  return true;
}

FxUnit* SynthPluginBase::GetFxUnitObject(int32_t index) const {
  if (index < 0) throw std::out_of_range("effect unit");
  return m_units.at(static_cast<size_t>(index))->GetEffectUnit();
}

int32_t SynthPluginBase::FxUnitNumberOf(const AEffect* effect) const {
  if (!effect) return 0;
  for (size_t k = 0; k < m_unitEffects.size(); ++k)
    if (m_unitEffects[k] == effect) return static_cast<int32_t>(k) + 1;
  return 0;
}

VstIntPtr SynthPluginBase::FxUnitHostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                        float option) {
  SynthPluginBase* synth = effect ? reinterpret_cast<SynthPluginBase*>(effect->resvd1) : nullptr;
  if (!synth) synth = t_creatingSynth;
  if (!synth) return 0;
  switch (opcode) {
    case audioMasterAutomate:
      if (const int32_t unit = synth->FxUnitNumberOf(effect)) synth->AutomateFromFxUnit(unit, index, option);
      return 0;
    case audioMasterVersion:
      return synth->getMasterVersion();
    case audioMasterCurrentId:
      return synth->getCurrentUniqueId();
    case audioMasterGetTime:
      return reinterpret_cast<VstIntPtr>(synth->getTimeInfo(static_cast<VstInt32>(value)));
    case audioMasterGetSampleRate:
      return static_cast<VstIntPtr>(synth->getSampleRate());
    case audioMasterGetBlockSize:
      return synth->getBlockSize();
    case audioMasterGetVendorString:
      if (!ptr) return 0;
      std::strcpy(static_cast<char*>(ptr), kVendorName);
      return 1;
    case audioMasterGetProductString:
      if (!ptr) return 0;
      std::strcpy(static_cast<char*>(ptr), synth->GetPluginName());
      return 1;
    case audioMasterGetVendorVersion:
      return static_cast<VstIntPtr>(kVendorVersion);
    case audioMasterVendorSpecific:
      if (!synth->FxUnitNumberOf(effect)) return 0;
      return synth->FxHostVendorCommand(effect->object, index, value, ptr, option);
    case audioMasterBeginEdit:
      if (const int32_t unit = synth->FxUnitNumberOf(effect)) synth->beginEdit(GetFxHostParamIndex(unit, index));
      return 0;
    case audioMasterEndEdit:
      if (const int32_t unit = synth->FxUnitNumberOf(effect)) synth->endEdit(GetFxHostParamIndex(unit, index));
      return 0;
    default:
      return 0;
  }
}

void SynthPluginBase::AutomateFromFxUnit(int32_t unitNumber, int32_t index, float value) {
  if (!m_bInitialized) return;
  bool reautomate;
  {
    PluginLock lock(m_mutex);
    reautomate = SetFxUnitParameter(unitNumber, index, value);
  }
  // The host's setParameter takes the mutex again and applies the same value.
  if (reautomate) setParameterAutomated(GetFxHostParamIndex(unitNumber, index), value);
  const bool shown = index != -1 && (index < 4 || index > 31) && !m_bFxValueDisplaySuppressed.load();
  if (shown)
    NotifyEditorFxParam(unitNumber, index);
  else if (m_pEditorPort)
    m_pEditorPort->ShowParameterValue(-1);
}

void SynthPluginBase::NotifyEditorFxParam(int32_t unitNumber, int32_t index) {
  if (!m_pEditorPort) return;
  const int32_t hostIndex = unitNumber == 1 ? 96 + index : unitNumber == 2 ? 160 + index : index;
  m_pEditorPort->ShowParameterValue(hostIndex);
}

VstIntPtr SynthPluginBase::FxHostVendorCommand(void* unitObject, VstInt32 command, VstIntPtr value, void* ptr, float) {
  const int32_t unitIndex = !m_unitEffects.empty() && m_unitEffects[0]->object == unitObject ? 0 : 1;
  switch (command) {
    case 0: {  // the unit's effect type changed to the id in value
      // During a program load the loader captures both units once both have
      // their records; capturing now would overwrite the record of a unit
      // not yet loaded.
      if (!m_bInitialized || m_bLoadingFxPrograms) return 0;
      void* record = GetFxProgramRecord(unitIndex);
      uint32_t stored;
      std::memcpy(&stored, static_cast<uint8_t*>(record) + 32, sizeof stored);
      const auto id = static_cast<uint32_t>(value);
      if (stored == id) return 0;
      std::memcpy(static_cast<uint8_t*>(record) + 32, &id, sizeof id);
      CaptureFxPrograms();
      FollowFxUnitSwitches();
      return value;
    }
    case 1: {  // show the value of a unit parameter at a point of the unit's editor
      if (!m_pEditorPort) return 0;
      // The listed parameters have no value of their own to show; their unit-local
      // index would name a synthesizer parameter, so the display is hidden.
      if (HidesValueDisplay(value)) {
        m_pEditorPort->ShowParameterValue(-1);
        return 0;
      }
      FxPanelPoint point{0, 0};
      if (ptr) std::memcpy(&point, ptr, sizeof point);
      const FxSlotRect slot = m_pEditorPort->GetFxSlotRect(unitIndex);
      m_pEditorPort->SetValueToolTipPosition(slot.left + point.x, slot.top + point.y - kToolTipRise);
      NotifyEditorFxParam(unitIndex + 1, static_cast<int32_t>(value));
      return 0;
    }
    case 2:  // hide the value display while a graph is edited
      m_bFxValueDisplaySuppressed.store(value != 0);
      return 0;
    case 4:  // the unit's program changed (a type chosen by the user)
      if (!m_bInitialized || m_bLoadingFxPrograms) return 0;
      CaptureFxPrograms();
      FollowFxUnitSwitches();
      SetModified(true);
      return 0;
    case 5:
      if (m_pEditorPort) m_pEditorPort->RefreshEffectEditors();
      return 0;
    default:
      return 0;
  }
}

}  // namespace pelm::synth
