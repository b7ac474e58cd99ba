// The 32 global parameters on the plug-in object (master tune, scale, key and
// the user scales, receive and further switches, the four controller slots
// shared with the effect units), the controller map, and the panel-scale text
// command. The texts, quantisations and tables are GlobalSettingsTables and
// PanelScaleText; this file stores, sends and notifies.

#include <array>
#include <cstring>
#include <mutex>

#include "engine/ParamQuantise.h"
#include "plugin/GlobalSettingsTables.h"
#include "plugin/PanelScaleText.h"
#include "plugin/StateRecords.h"
#include "plugin/SynthParamTable.h"
#include "plugin/PluginMutex.h"
#include "plugin/SynthPluginBase.h"

namespace pelm::synth {

namespace {

constexpr int kMasterTuneParam = 0;
constexpr int kScaleParam = 1;
constexpr int kFirstOffsetParam = 2;
constexpr int kFirstSwitchParam = 14;
constexpr int kFirstSlotParam = 22;
constexpr int kFirstPolarityParam = 26;
constexpr int kScaleKeyParam = 30;
// Bit 7 of a unit's slot setting marks the slot bipolar, and bits 0-6 carry the controller number;
// controller 16 bipolar is sent as 0x90.
constexpr uint8_t kBipolarBit = 0x80;

// Each global parameter has a setter, a getter and a formatter, chosen by index
// from tables built once per process.
using GlobalSetter = void (*)(SynthPluginBase& plugin, int32_t index, float value);
using GlobalGetter = float (*)(SynthPluginBase& plugin, int32_t index);

// With no engine the call is skipped, so a setter still stores the value in the global block.
void SendToEngine(SynthPluginBase& plugin, int32_t index, float value) {
  if (halvo::VoiceEngine* engine = plugin.GetEngine()) engine->SetTuning(index, value);
}

void Notify(SynthPluginBase& plugin, int32_t index, float value) {
  if (EditorPort* editor = plugin.GetEditorPort()) editor->OnGlobalParamChanged(index, value, true);
}

// The stored scale value quantised to 0-15, read fresh on each call, so a setter sees a scale
// change made just before it.
int32_t CurrentScale(SynthPluginBase& plugin) { return ScaleFromNorm(plugin.GetGlobalBlock().scale); }

// --- setters ---

void SetMasterTune(SynthPluginBase& plugin, int32_t index, float value) {
  plugin.GetGlobalBlock().masterTune = value;
  SendToEngine(plugin, index, value);
  Notify(plugin, index, value);
}

void SetScale(SynthPluginBase& plugin, int32_t index, float value) {
  // The scale is stored before UpdateScaleOffsets runs, because that function reads the scale from
  // the block and sends all twelve offsets of the new scale.
  plugin.GetGlobalBlock().scale = value;
  SendToEngine(plugin, index, value);
  plugin.UpdateScaleOffsets();
  Notify(plugin, index, value);
}

void SetScaleOffset(SynthPluginBase& plugin, int32_t index, float value) {
  // For scales 0-2 nothing is stored, sent or notified, so the editor keeps showing the fixed
  // offset.
  const int32_t scale = CurrentScale(plugin);
  if (!IsUserScale(scale)) return;  // the fixed scales keep their offsets
  const int32_t cents = ScaleOffsetFromNorm(value);
  // index - 2 is the note, so index 13 writes note 11 (B) of the current scale's row; the value
  // sent and notified is the cents grid value, not the raw one.
  plugin.GetGlobalBlock().scaleOffsets[scale][index - kFirstOffsetParam] = static_cast<int8_t>(cents);
  const float stored = ScaleOffsetToNorm(cents);
  SendToEngine(plugin, index, stored);
  Notify(plugin, index, stored);
}

void SetSwitch(SynthPluginBase& plugin, int32_t index, float value) {
  // Stored as given after the clamp in SetGlobalParam, with no quantising; the formatter shows it
  // as a boolean.
  plugin.GetGlobalBlock().switches[index - kFirstSwitchParam] = value;
  SendToEngine(plugin, index, value);
  Notify(plugin, index, value);
}

void SendSlotToUnits(SynthPluginBase& plugin, int32_t slot, int32_t controller) {
  for (int32_t k = 0; k < kFxUnitCount; ++k) {
    FxUnitPort* unit = plugin.GetFxUnit(k);
    if (!unit) continue;
    // The unit keeps its polarity: only the polarity setter changes it.
    const int32_t polarity = unit->GetGlobalSetting(slot) & kBipolarBit;
    // Each unit keeps its bit 7 and receives the new controller in bits 0-6, and its menu text
    // comes from the long-name row.
    unit->SetGlobalSetting(slot, polarity | controller, false);
    unit->SetDModSourceMenuText(slot, ControlChangeNameTable[controller & 127].data());
  }
}

void SetModController(SynthPluginBase& plugin, int32_t index, float value) {
  const int32_t slot = index - kFirstSlotParam;
  const int32_t controller = ModControllerFromNorm(value);
  // A controller feeds one slot at most: another slot holding it gives it up.
  for (int32_t other = 0; other < kModControllerSlotCount; ++other) {
    if (other == slot) continue;
    const int32_t held = NormToStep(plugin.GetGlobalParam(kFirstSlotParam + other), 128, 0);
    // The held <= 95 test keeps slots that hold no controller from being reset again when this
    // slot is also being set to none.
    if (held <= kMaxAssignableController && held == controller) plugin.SetGlobalParam(kFirstSlotParam + other, 1.0f);
  }
  // Units are updated before the block stores the new controller. The editor is notified with the
  // quantised value, not the raw one.
  SendSlotToUnits(plugin, slot, controller);
  plugin.GetGlobalBlock().modControllers[slot].controller = static_cast<uint8_t>(controller);
  Notify(plugin, index, ModControllerToNorm(controller));
}

void SetModPolarity(SynthPluginBase& plugin, int32_t index, float value) {
  const int32_t slot = index - kFirstPolarityParam;
  const bool bipolar = NormToBool(value);
  for (int32_t k = 0; k < kFxUnitCount; ++k) {
    FxUnitPort* unit = plugin.GetFxUnit(k);
    if (!unit) continue;
    // Only bit 7 changes: each unit keeps its own controller bits, masked to 0-127.
    const int32_t controller = unit->GetGlobalSetting(slot) & 127;
    unit->SetGlobalSetting(slot, (bipolar ? kBipolarBit : 0) | controller, false);
  }
  plugin.GetGlobalBlock().modControllers[slot].bipolar = bipolar ? 1 : 0;
  Notify(plugin, index, bipolar ? 1.0f : 0.0f);
}

void SetScaleKey(SynthPluginBase& plugin, int32_t index, float value) {
  // The key is snapped to the 12-step grid before it is stored and sent. Only the pure scales are
  // rotated by the key, so the offsets are resent only for them.
  const float key = QuantiseScaleKey(value);
  plugin.GetGlobalBlock().scaleKey = key;
  SendToEngine(plugin, index, key);
  if (IsPureScale(CurrentScale(plugin))) plugin.UpdateScaleOffsets();
  Notify(plugin, index, key);
}

// Index 31 gets these do-nothing entries, so every slot of the dispatch table holds a function;
// reading index 31 gives 0.
void SetNothing(SynthPluginBase&, int32_t, float) {}

// --- getters ---

float GetMasterTune(SynthPluginBase& plugin, int32_t) { return plugin.GetGlobalBlock().masterTune; }
float GetScale(SynthPluginBase& plugin, int32_t) { return plugin.GetGlobalBlock().scale; }
float GetScaleOffset(SynthPluginBase& plugin, int32_t index) {
  const int32_t scale = CurrentScale(plugin);
  // Reads the current scale's stored row directly, without the key rotation that
  // UpdateScaleOffsets applies to the pure scales.
  return ScaleOffsetToNorm(plugin.GetGlobalBlock().scaleOffsets[scale][index - kFirstOffsetParam]);
}
float GetSwitch(SynthPluginBase& plugin, int32_t index) {
  return plugin.GetGlobalBlock().switches[index - kFirstSwitchParam];
}
float GetModController(SynthPluginBase& plugin, int32_t index) {
  return ModControllerToNorm(plugin.GetGlobalBlock().modControllers[index - kFirstSlotParam].controller);
}
float GetModPolarity(SynthPluginBase& plugin, int32_t index) {
  return plugin.GetGlobalBlock().modControllers[index - kFirstPolarityParam].bipolar ? 1.0f : 0.0f;
}
float GetScaleKey(SynthPluginBase& plugin, int32_t) { return plugin.GetGlobalBlock().scaleKey; }
float GetNothing(SynthPluginBase&, int32_t) { return 0.0f; }

struct GlobalDispatch {
  std::array<GlobalSetter, kGlobalParamCount> setters;
  std::array<GlobalGetter, kGlobalParamCount> getters;
};

GlobalDispatch MakeGlobalDispatch() {
  GlobalDispatch d{};
  // The switch names every GlobalParamKind, so each of the 32 setter and getter entries is filled.
  for (int i = 0; i < kGlobalParamCount; ++i) {
    switch (GlobalParamKindOf(i)) {
      case GlobalParamKind::MasterTune: d.setters[i] = SetMasterTune; d.getters[i] = GetMasterTune; break;
      case GlobalParamKind::Scale: d.setters[i] = SetScale; d.getters[i] = GetScale; break;
      case GlobalParamKind::ScaleOffset: d.setters[i] = SetScaleOffset; d.getters[i] = GetScaleOffset; break;
      case GlobalParamKind::Switch: d.setters[i] = SetSwitch; d.getters[i] = GetSwitch; break;
      case GlobalParamKind::ModController: d.setters[i] = SetModController; d.getters[i] = GetModController; break;
      case GlobalParamKind::ModBipolar: d.setters[i] = SetModPolarity; d.getters[i] = GetModPolarity; break;
      case GlobalParamKind::ScaleKey: d.setters[i] = SetScaleKey; d.getters[i] = GetScaleKey; break;
      case GlobalParamKind::Unused: d.setters[i] = SetNothing; d.getters[i] = GetNothing; break;
    }
  }
  return d;
}

const GlobalDispatch& Dispatch() {
  // Built on first use and shared by every plug-in instance in the process.
  static const GlobalDispatch dispatch = MakeGlobalDispatch();  // thread-safe static initialisation
  return dispatch;
}

bool IsGlobalIndex(int32_t index) { return index >= 0 && index < kGlobalParamCount; }

}  // namespace

// --- global parameters ---

ModControllerNumbers SynthPluginBase::GetModControllerNumbers() {
  ModControllerNumbers numbers{};
  for (int i = 0; i < kModControllerSlotCount; ++i) numbers[i] = GetGlobalBlock().modControllers[i].controller;
  return numbers;
}

void SynthPluginBase::SetGlobalParam(int32_t index, float value) {
  if (!IsGlobalIndex(index)) return;
  // Out-of-range indexes are ignored, and every setter receives a clamped value. This form takes
  // no lock, so the controller setter can call it again while m_mutex is already held.
  Dispatch().setters[index](*this, index, ClampParamValue(value));
}

void SynthPluginBase::SetGlobalParamLocked(int32_t index, float value) {
  // For callers that do not already hold the plug-in mutex; the unlocked form must not be called
  // from them.
  PluginLock lock(m_mutex);
  SetGlobalParam(index, value);
}

float SynthPluginBase::GetGlobalParam(int32_t index) {
  return IsGlobalIndex(index) ? Dispatch().getters[index](*this, index) : 0.0f;
}

void SynthPluginBase::FormatGlobalParam(int32_t index, char* text, int32_t maxLen) {
  if (!text || !IsGlobalIndex(index)) return;
  // Formats the getter's value, so the text shows what is stored, such as the quantised key, and
  // not what was last set.
  FormatGlobalParamValue(index, GetGlobalParam(index), text, maxLen, DisplayHook());
}

void SynthPluginBase::UpdateScaleOffsets() {
  const GlobalBlock& global = GetGlobalBlock();
  const int32_t scale = ScaleFromNorm(global.scale);
  const int32_t key = ScaleKeyFromNorm(global.scaleKey);
  for (int32_t note = 0; note < kScaleNoteCount; ++note) {
    // Each of the 12 notes is sent and notified. For Pure Major with key 2 (D), note 2 reads row
    // element (2 + 12 - 2) % 12 = 0, so D gets the tuning that C has at key 0.
    const float value = ScaleOffsetToNorm(ScaleNoteOffset(global.scaleOffsets, scale, key, note));
    SendToEngine(*this, kFirstOffsetParam + note, value);
    Notify(*this, kFirstOffsetParam + note, value);
  }
}

// Pushes the stored tuning and controller slots back to the engine and to every existing unit. The
// switches are not resent here, and the editor is told only about the offsets, through
// UpdateScaleOffsets.
void SynthPluginBase::ResendGlobalSettings() {
  GlobalBlock& global = GetGlobalBlock();
  SendToEngine(*this, kMasterTuneParam, global.masterTune);
  SendToEngine(*this, kScaleParam, global.scale);
  SendToEngine(*this, kScaleKeyParam, global.scaleKey);
  UpdateScaleOffsets();
  for (int32_t slot = 0; slot < kModControllerSlotCount; ++slot) {
    const ModControllerSlot& stored = global.modControllers[slot];
    // The & 127 keeps the row index inside the 128-row name table whatever byte the block holds.
    const int32_t controller = stored.controller & 127;
    for (int32_t k = 0; k < kFxUnitCount; ++k) {
      FxUnitPort* unit = GetFxUnit(k);
      if (!unit) continue;
      unit->SetGlobalSetting(slot, (stored.bipolar ? kBipolarBit : 0) | controller, false);
      unit->SetDModSourceMenuText(slot, ControlChangeNameTable[controller].data());
    }
  }
}

void SynthPluginBase::GetScaleName(uint32_t index, char* text, int32_t maxLen) { ::pelm::synth::GetScaleName(index, text, maxLen); }

void SynthPluginBase::GetControlChangeName(int32_t controller, char* text, int32_t maxLen) {
  ::pelm::synth::GetControlChangeName(controller, text, maxLen);
}

void SynthPluginBase::GetControlChangeShortName(int32_t controller, char* text, int32_t maxLen) {
  ::pelm::synth::GetControlChangeShortName(controller, text, maxLen);
}

int32_t SynthPluginBase::GetVendorId(char* id) {
  static const char kId[8] = {'P', 'E', 'L', 'M', 0, 0, 0, 0};
  // Writes 8 bytes, so id must have room for at least 8.
  std::memcpy(id, kId, sizeof kId);
  return 1;
}

// --- controller map ---

int32_t SynthPluginBase::FindControllerOfParam(int32_t param) {
  if (param < 0 || param >= kHostParamCount) return -1;
  const GlobalBlock& global = GetGlobalBlock();
  // Returns the lowest controller mapped to param, or -1 when none is.
  for (int32_t c = 0; c < kControllerMapSize; ++c)
    if (global.controllerMap[c] == param) return c;
  return -1;
}

void SynthPluginBase::AssignController(int32_t param, int32_t controller) {
  if (param < 0 || param >= kHostParamCount) return;
  // kNoMappedParam as the controller means clear param's mapping without assigning a new one.
  const bool clearOnly = controller == kNoMappedParam;
  if (!clearOnly && (controller < 0 || controller > kMaxAssignableController)) return;
  GlobalBlock& global = GetGlobalBlock();
  EditorPort* editor = GetEditorPort();
  if (!clearOnly) {
    const int32_t previous = global.controllerMap[controller];
    // The controller's old parameter is unlinked only when the entry holds a host parameter index;
    // the editor then shows "--" for it.
    if (previous < kHostParamCount) {
      global.controllerMap[controller] = kNoParameter;
      if (editor) editor->OnControllerAssigned(previous, kNoMappedParam);
    }
  }
  bool cleared = false;
  // Every controller mapped to param is cleared. After the assignment below, the parameter has at
  // most one controller and the controller at most one parameter.
  for (int32_t c = 0; c < kControllerMapSize; ++c) {
    if (global.controllerMap[c] != param) continue;
    global.controllerMap[c] = kNoParameter;
    cleared = true;
    if (editor) editor->OnControllerAssigned(param, kNoMappedParam);
  }
  if (clearOnly) {
    // The editor shows "--" for the parameter even when it had no controller.
    if (!cleared && editor) editor->OnControllerAssigned(param, kNoMappedParam);
    return;
  }
  global.controllerMap[controller] = static_cast<uint8_t>(param);
  if (editor) editor->OnControllerAssigned(param, controller);
}

void SynthPluginBase::AssignControllerLocked(int32_t param, int32_t controller) {
  PluginLock lock(m_mutex);
  AssignController(param, controller);
}

void SynthPluginBase::SetParamOfControllerLocked(int32_t controller, int32_t param) {
  PluginLock lock(m_mutex);
  SetParamOfController(controller, param);
}

int32_t SynthPluginBase::GetParamOfController(int32_t controller) {
  // The whole map, 95 included.
  if (static_cast<uint32_t>(controller) >= static_cast<uint32_t>(kControllerMapSize)) return -1;
  return GetGlobalBlock().controllerMap[controller];
}

void SynthPluginBase::SetParamOfController(int32_t controller, int32_t param) {
  if (static_cast<uint32_t>(controller) >= static_cast<uint32_t>(kControllerMapSize)) return;
  // A parameter out of range is turned into kNoMappedParam, so the controller's entry is set to
  // none.
  if (param < 0 || param >= kHostParamCount) param = kNoMappedParam;
  GlobalBlock& global = GetGlobalBlock();
  // Other controllers holding param are cleared without an editor call, unlike AssignController.
  // The editor is told only about this controller's new entry, even when it is none.
  if (param != kNoMappedParam)
    for (uint8_t& entry : global.controllerMap)
      if (entry == param) entry = kNoParameter;
  global.controllerMap[controller] = static_cast<uint8_t>(param);
  if (EditorPort* editor = GetEditorPort()) editor->OnControllerAssigned(param, controller);
}

// --- panel-scale texts ---

const PanelScaleRow* SynthPluginBase::GetPanelScaleTable() const { return PanelScaleTable; }

int32_t SynthPluginBase::ConvertParamText(int32_t command, int32_t index, ParamTextRecord* record) {
  // The current slot controllers are passed so that texts of external modulation sources can name
  // them.
  return ::pelm::synth::ConvertParamText(GetPanelScaleTable(), command, index, record, GetModControllerNumbers(),
                                         DisplayHook());
}

void SynthPluginBase::ParamValueToText(int32_t index, float value, char* text, int32_t maxLen) {
  // A null buffer writes nothing; a null text in ParamTextToValue returns 0.
  if (!text) return;
  ::pelm::synth::ParamValueToText(GetPanelScaleTable(), index, value, GetModControllerNumbers(), text, maxLen,
                                  DisplayHook());
}

float SynthPluginBase::ParamTextToValue(int32_t index, const char* text) {
  if (!text) return 0.0f;
  return ::pelm::synth::ParamTextToValue(GetPanelScaleTable(), index, text);
}

void SynthPluginBase::FormatExtModSource(float value, char* text) {
  if (text) ::pelm::synth::FormatExtModSource(value, GetModControllerNumbers(), text);
}

}  // namespace pelm::synth
