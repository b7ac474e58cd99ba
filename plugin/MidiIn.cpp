// MIDI reception: receive filter, copy to the effect units, dispatch by status,
// note bookkeeping with the sustain pedal, fixed and assigned controllers,
// cable patching by NRPN, pressure, bend, program change and the status
// messages sent back to the host. All messages are received in omni mode.

#include <algorithm>
#include <cstring>

#include "engine/ParamQuantise.h"
#include "plugin/HalvoPlugin.h"

namespace pelm::synth {

// Framework level.

void SynthPluginBase::ReceiveMidiLocked(uint8_t status, uint8_t data1, uint8_t data2) {
  // Entry for callers not already holding the mutex; the message is treated as arriving at offset
  // 0.
  PluginLock lock(m_mutex);
  ReceiveMidi(status, data1, data2, 0);
}

void SynthPluginBase::ReceiveMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset) {
  // The filter runs first, so a refused message reaches neither the effect units nor the
  // synthesizer.
  if (!FilterMidiReceive(status, data1, data2)) return;
  // Program changes stay with the synthesizer; every other message goes to each unit before the
  // synthesizer handles it.
  if ((status & 0xF0) != 0xC0)
    for (auto& unit : m_units) unit->ReceiveMidi(status, data1, data2, offset);
  DispatchMidi(status, data1, data2, offset);
}

void SynthPluginBase::DispatchMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset) {
  switch (status & 0xF0) {
    case 0x80:
      HandleNoteOff(status, data1, data2, offset);
      break;
    case 0x90:
      // A note-on with velocity 0 is a note-off, passed on with release velocity 0.
      if (data2 > 0)
        HandleNoteOn(status, data1, data2, offset);
      else
        HandleNoteOff(status, data1, 0, offset);
      break;
    case 0xB0:
      HandleControlChange(status, data1, data2, offset);
      HandleAssignedController(status, data1, data2, offset);
      // Stored last, so the handlers above still see the controller's previous value; the sustain
      // pedal depends on this.
      StoreControllerValue(status, data1, data2, offset);
      break;
    case 0xC0:
      HandleProgramChange(status, data1, offset);
      break;
    case 0xD0:
      // Stored before the handler, which reads the member rather than data1.
      m_nChannelPressure = data1 & 127;
      HandleChannelPressure(status, data1, offset);
      break;
    case 0xE0:
      // Example: data1 0, data2 64 gives 8192, the centre of the 14-bit range.
      m_nPitchBend = ((data2 & 127) << 7) | (data1 & 127);
      HandlePitchBend(status, data1, data2, offset);
      break;
    default:  // poly pressure and system messages are not used
      break;
  }
}

// m_nKeyNoteCount counts keys held down, m_nKeySoundingCount counts the notes the engine still
// plays (including pedal-held ones), and the velocity is the latest for the key.
void SynthPluginBase::CountNoteOn(int key, int velocity) {
  ++m_nHeldKeyTotal;
  ++m_nKeyNoteCount[key];
  m_nKeyVelocity[key] = velocity;
  ++m_nKeySoundingCount[key];
}

void SynthPluginBase::StartNote(int key, int velocity, int32_t offset) {
  if (m_pEngine) m_pEngine->NoteOn(offset, static_cast<uint32_t>(key), static_cast<uint32_t>(velocity));
  if (m_pEditorPort) m_pEditorPort->OnMidiNoteOn(key, velocity);
  m_bNoteSinceLoad = true;
}

void SynthPluginBase::HandleNoteOn(uint8_t, uint8_t key, uint8_t velocity, int32_t offset) {
  CountNoteOn(key & 127, velocity & 127);
  StartNote(key & 127, velocity & 127, offset);
}

void SynthPluginBase::HandleNoteOff(uint8_t, uint8_t key, uint8_t, int32_t offset) {
  const int k = key & 127;
  // Clamped so that stray note-offs never drive the counts below zero.
  m_nHeldKeyTotal = std::max(m_nHeldKeyTotal - 1, 0);
  if (--m_nKeyNoteCount[k] < 1) {
    m_nKeyNoteCount[k] = 0;
    m_nKeyVelocity[k] = 0;
  }
  // While the pedal is down the engine keeps the note.
  if (m_nControllerValue[64] < 64) {
    m_nKeySoundingCount[k] = std::max(m_nKeySoundingCount[k] - 1, 0);
    if (m_pEngine) m_pEngine->NoteOff(offset, static_cast<uint32_t>(k));
  }
  if (m_pEditorPort) m_pEditorPort->OnMidiNoteOff(k);
}

void SynthPluginBase::HandleControlChange(uint8_t status, uint8_t controller, uint8_t value, int32_t offset) {
  switch (controller) {
    case 6:
      HandleDataEntry(status, controller, value, offset);
      break;
    case 64:
      HandleSustainPedal(status, controller, value, offset);
      break;
    case 98:
      m_nNrpnLsb = value & 127;
      break;
    case 99:
      m_nNrpnMsb = value & 127;
      break;
    case 100:
      m_nRpnLsb = value & 127;
      break;
    case 101:
      m_nRpnMsb = value & 127;
      break;
    case 120:
      HandleAllSoundOff(offset);
      break;
    case 121:
      HandleResetControllers(offset);
      break;
    case 123:
    case 124:
    case 125:
    case 126:
    case 127:
      HandleAllNotesOff(offset);
      break;
    default:
      break;
  }
}

void SynthPluginBase::StoreControllerValue(uint8_t, uint8_t controller, uint8_t value, int32_t) {
  m_nControllerValue[controller & 127] = value & 127;
}

void SynthPluginBase::HandleSustainPedal(uint8_t, uint8_t, uint8_t value, int32_t offset) {
  // The stored value is still the one before this message.
  const bool on = (value & 127) >= 64;
  const bool was = m_nControllerValue[64] >= 64;
  if (on != was) ReleaseSustained(on, offset);
}

void SynthPluginBase::ReleaseSustained(bool on, int32_t offset) {
  // Pressing the pedal releases nothing. Example on release: a key struck twice and let go once
  // has sounding 2 and held 1, so it gets one NoteOff and sounding drops to 1.
  if (on) return;
  for (int k = 0; k < 128; ++k) {
    for (int32_t n = m_nKeySoundingCount[k] - m_nKeyNoteCount[k]; n > 0; --n)
      if (m_pEngine) m_pEngine->NoteOff(offset, static_cast<uint32_t>(k));
    m_nKeySoundingCount[k] = m_nKeyNoteCount[k];
  }
}

void SynthPluginBase::RetriggerHeldKeys() {
  // A note that arrived while a program was being reloaded (a host sends the
  // program change and the first note in one block) lost its voice when the
  // patch was re-sent: a key still held sounds again with the new patch.
  for (int k = 0; k < 128; ++k) {
    if (m_nKeyNoteCount[k] < 1) {
      m_nKeySoundingCount[k] = 0;  // a pedal-held note whose key is up stays silent
      continue;
    }
    if (!m_pEngine) continue;
    // Sends one NoteOn per sounding note, all at the key's latest velocity.
    for (int32_t n = 0; n < m_nKeySoundingCount[k]; ++n)
      m_pEngine->NoteOn(0, static_cast<uint32_t>(k), static_cast<uint32_t>(m_nKeyVelocity[k]));
  }
}

// Controller values, including the pedal, are left as they were.
void SynthPluginBase::ResetNoteState() {
  m_nHeldKeyTotal = 0;
  m_nKeyNoteCount.fill(0);
  m_nKeySoundingCount.fill(0);
  m_nKeyVelocity.fill(0);
}

void SynthPluginBase::HandleAllSoundOff(int32_t offset) {
  ResetNoteState();
  // Sound-off resets the voices; notes-off below asks the engine for AllNotesOff instead. Both
  // clear the note counts and the units' held notes.
  if (m_pEngine) m_pEngine->ResetVoices(offset);
  for (auto& unit : m_units) unit->ResetHeldNotes();
  if (m_pEditorPort) m_pEditorPort->OnMidiAllSoundOff();
}

void SynthPluginBase::HandleAllNotesOff(int32_t offset) {
  ResetNoteState();
  if (m_pEngine) m_pEngine->AllNotesOff(offset);
  for (auto& unit : m_units) unit->ResetHeldNotes();
  if (m_pEditorPort) m_pEditorPort->OnMidiAllNotesOff();
}

void SynthPluginBase::HandleResetControllers(int32_t) {
  // Every caller passes offset 0; the message's own offset is not used.
  static const uint8_t kReset[][3] = {{0xB0, 1, 0},   {0xB0, 64, 0},  {0xB0, 101, 127}, {0xB0, 100, 127},
                                      {0xB0, 99, 127}, {0xB0, 98, 127}, {0xD0, 0, 0},     {0xE0, 0, 64}};
  // Routed through DispatchMidi, so handlers and stored values change as if the messages were
  // received, bypassing the filter and the effect units; the pedal message at value 0 releases
  // sustained notes.
  for (const auto& m : kReset) DispatchMidi(m[0], m[1], m[2], 0);
  // Runs after pressure and bend are back at rest, so the external modulation inputs match the
  // reset values.
  RefreshExtModValues(0);
}

void SynthPluginBase::SetReservedChannel(int32_t channel) {
  // -1 matches no channel nibble, so reserved-channel checks then skip nothing.
  m_nReservedChannel = (channel < -1 || channel > 15) ? -1 : channel;
}

}  // namespace pelm::synth

namespace pelm::synth::halvo {

namespace {

constexpr int kWheelParam = 36;
constexpr int kMomentaryParam = 37;
constexpr int kVolumeParam = 35;
constexpr int kMgFrequencyParam = 21;
constexpr int kMgTempoSyncParam = 56;
constexpr int kMgTimesParam = 59;
constexpr int kExtModFirstControllerSource = 5;
constexpr int kExtModPressureSource = 3;
constexpr int kExtModBendSource = 4;
constexpr int kNoJackNumber = 127;

float MidiToNorm(int value) { return StepToNorm(value - 1, 127); }
float BendToNorm(int bend) { return StepToNorm(bend - 1, 16383); }

}  // namespace

bool HalvoPlugin::FilterMidiReceive(uint8_t status, uint8_t, uint8_t) {
  switch (status & 0xF0) {
    case 0xB0:
      // The first three global switches, when on, block controllers, program changes and channel
      // pressure; all other statuses pass.
      return !NormToBool(m_global.switches[0]);
    case 0xC0:
      return !NormToBool(m_global.switches[1]);
    case 0xD0:
      return !NormToBool(m_global.switches[2]);
    default:
      return true;
  }
}

void HalvoPlugin::HandleNoteOn(uint8_t, uint8_t key, uint8_t velocity, int32_t offset) {
  CountNoteOn(key & 127, velocity & 127);
  // Key sync restarts the modulation generator with the first held key;
  // without it, only the first note after a program load does.
  const bool restartMg = IsMgKeySync() ? m_nHeldKeyTotal == 1 : !m_bNoteSinceLoad;
  if (restartMg && m_pEngine) m_pEngine->ApplyMgWaveformNow();
  StartNote(key & 127, velocity & 127, offset);
}

void HalvoPlugin::HandleModWheel(uint8_t, uint8_t controller, uint8_t value, int32_t offset) {
  if (controller == 1) SetSynthParam(kWheelParam, MidiToNorm(value & 127), offset);
}

void HalvoPlugin::HandleAssignedController(uint8_t status, uint8_t controller, uint8_t value, int32_t offset) {
  const int v = value & 127;
  HandleModWheel(status, controller, value, offset);

  // Each slot assigned to this controller feeds any external modulation input whose source step is
  // 5 plus the slot; a unipolar slot maps the value into the upper half, 0.5 to 1.
  for (int slot = 0; slot < kModControllerSlotCount; ++slot) {
    const auto& assignment = m_global.modControllers[slot];
    if (assignment.controller != controller) continue;
    float x = MidiToNorm(v);
    if (!assignment.bipolar) x = 0.5f + 0.5f * x;
    for (int which = 0; which < 2; ++which)
      if (NormToStep(ReadSynthParam(GetExtModSourceParam(which)), 15) == kExtModFirstControllerSource + slot &&
          m_pEngine)
        m_pEngine->SetExtModValue(static_cast<uint32_t>(which), x, offset);
  }

  // Messages on the reserved channel still drive the wheel and modulation inputs above, but not
  // the editor or the controller map.
  if ((status & 0x0F) == m_nReservedChannel) return;
  const int c = controller & 127;
  if (GetEditorPort()) GetEditorPort()->OnMidiController(c, v);

  // Controllers 96-127 read the reserved bytes behind the map, which hold 0xFF.
  int param = c < 96 ? m_global.controllerMap[c] : m_global.reserved352[c - 96];
  // A map entry at or past kSynthParamCount, 0xFF included, leaves the controller unmapped.
  if (param >= kSynthParamCount) return;
  float x = MidiToNorm(v);
  if (param == kMgFrequencyParam && NormToBool(ReadSynthParam(kMgTempoSyncParam))) param = kMgTimesParam;
  // Example: value 0 sets volume to 0.1, so a controller never silences it; only the panel reset
  // below writes 0.
  if (param == kVolumeParam) x = 0.1f + 0.9f * x;
  SetSynthParam(param, x, offset);
}

void HalvoPlugin::HandleDataEntry(uint8_t status, uint8_t, uint8_t value, int32_t offset) {
  if ((status & 0x0F) == m_nReservedChannel) return;
  const int v = value & 127;
  const int a = m_nNrpnLsb;
  switch (m_nNrpnMsb) {
    // Jacks 0-34 can be patched, and a jack patched to itself is ignored. Example: LSB 127 with
    // value 5 disconnects whatever jack 5 is connected to.
    case 4: {  // connect jack a to jack v; 127 on either side frees the other jack
      const int b = v;
      if (a == b) return;
      if (a == kNoJackNumber || b == kNoJackNumber) {
        const int jack = a == kNoJackNumber ? b : a;
        if (jack > 34) return;
        const uint32_t other = GetConnectedJack(static_cast<uint32_t>(jack));
        // 0xFFFFFFFF means the jack has no partner.
        if (other != 0xFFFFFFFFu) DisconnectJack(static_cast<int32_t>(other), offset);
        return;
      }
      if (a <= 34 && b <= 34) ConnectCable(a, b, 0, offset);
      return;
    }
    case 5:  // disconnect both jacks
      if (a != v) {
        DisconnectJack(a, offset);
        DisconnectJack(v, offset);
      }
      return;
    case 6:  // panel reset
      // Only LSB 0 resets. A value of 64 or more sets volume to 0.1 and disconnects every jack;
      // below 64 only sets volume to 0.
      if (a != 0) return;
      if (v >= 64) {
        SetSynthParam(kVolumeParam, 0.1f, 0);
        for (int jack = 0; jack < kPanelJackCount; ++jack) DisconnectJack(jack, 0);
      } else {
        SetSynthParam(kVolumeParam, 0.0f, 0);
      }
      return;
    default:
      return;
  }
}

void HalvoPlugin::HandleProgramChange(uint8_t, uint8_t program, int32_t) {
  if (!m_pSoundDatasource) return;
  // The library's entry, -1 included, goes to SelectProgram unchanged.
  SelectProgram(m_pSoundDatasource->GetProgramChangeEntry(program & 127), false);
}

void HalvoPlugin::HandleChannelPressure(uint8_t, uint8_t, int32_t offset) {
  // The modulation input gets the unipolar form 0.5 + 0.5x; the momentary parameter gets x itself.
  const float x = MidiToNorm(m_nChannelPressure);
  for (int which = 0; which < 2; ++which)
    if (NormToStep(ReadSynthParam(GetExtModSourceParam(which)), 15) == kExtModPressureSource && m_pEngine)
      m_pEngine->SetExtModValue(static_cast<uint32_t>(which), 0.5f + 0.5f * x, offset);
  SetSynthParam(kMomentaryParam, x, offset);
}

void HalvoPlugin::HandlePitchBend(uint8_t, uint8_t, uint8_t, int32_t offset) {
  // The modulation input gets the normalised bend; the engine gets the raw 14-bit value.
  const float x = BendToNorm(m_nPitchBend);
  for (int which = 0; which < 2; ++which)
    if (NormToStep(ReadSynthParam(GetExtModSourceParam(which)), 15) == kExtModBendSource && m_pEngine)
      m_pEngine->SetExtModValue(static_cast<uint32_t>(which), x, offset);
  if (m_pEngine) m_pEngine->PushPitchBend(offset, static_cast<uint32_t>(m_nPitchBend));
}

// Rebuilds both modulation inputs from stored state. Sources with no stored value get 0.5, and a
// controller slot uses the stored value only when its controller is 1.
void HalvoPlugin::RefreshExtModValues(int32_t offset) {
  for (int which = 0; which < 2; ++which) {
    const int source = NormToStep(ReadSynthParam(GetExtModSourceParam(which)), 15);
    float value = 0.5f;
    if (source == kExtModPressureSource) {
      value = MidiToNorm(m_nChannelPressure);
    } else if (source == kExtModBendSource) {
      value = BendToNorm(m_nPitchBend);
    } else if (source >= kExtModFirstControllerSource && source < kExtModFirstControllerSource + 4) {
      const auto& assignment = m_global.modControllers[source - kExtModFirstControllerSource];
      if (assignment.controller == 1) {
        value = MidiToNorm(m_nControllerValue[1]);
        if (!assignment.bipolar) value = 0.5f + 0.5f * value;
      }
    }
    if (m_pEngine) m_pEngine->SetExtModValue(static_cast<uint32_t>(which), value, offset);
  }
}

void HalvoPlugin::SendStatusSysEx() {
  // Refresh thread, no lock: the engine publishes its status values atomically.
  if (!m_pEngine) return;
  // Sends one event per status value that changed since the last send, then remembers it.
  for (int i = 0; i < kStatusValueCount; ++i) {
    const int32_t v = m_pEngine->GetStatusValue(i);
    if (v == m_lastStatus[i]) continue;
    // Only the status index and the byte chosen by whether the value is nonzero vary between
    // dumps.
    char dump[9] = {char(0xF0), 0x7D, 0x40, 0x6E, 0x01, 0x01, char(i), char(v ? 0x3F : 0x1F), char(0xF7)};
    VstMidiSysexEvent event{};
    event.type = kVstSysExType;
    event.byteSize = 24;  // the size hosts have always been sent; none reads it
    event.deltaFrames = 0;
    event.flags = 0;
    event.dumpBytes = sizeof dump;
    event.sysexDump = dump;
    // The dump, the event and this one-entry list all live on the stack for this call only.
    struct {
      VstInt32 numEvents;
      VstIntPtr reserved;
      VstEvent* events[1];
    } list{1, 0, {reinterpret_cast<VstEvent*>(&event)}};
    sendVstEventsToHost(reinterpret_cast<VstEvents*>(&list));
    m_lastStatus[i] = v;
  }
}

}  // namespace pelm::synth::halvo
