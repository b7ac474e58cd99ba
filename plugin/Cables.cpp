// Patch cables on the edit buffer's cable list: packed from entry 0 and ended
// by the first entry whose first jack is 0xFF. A jack carries at most one cable.

#include <cstring>

#include "engine/JackIds.h"
#include "plugin/HalvoPlugin.h"

namespace pelm::synth::halvo {

namespace {

// An entry whose first jack equals kFree ends the live list.
constexpr int32_t kCables = kCableCount;
constexpr uint8_t kFree = kCableEnd;
// GetJackName copies a whole row, padding included, so its text buffer must hold 32 bytes.
constexpr size_t kJackNameRow = 32;

// Name of each panel jack, indexed by panel id, in rows of 32 bytes.
constexpr char JackNameTable[kPanelJackCount][kJackNameRow] = {
    "TOTAL IN",          "MG TRI OUT",         "SAMPLE HOLD IN",  "ESP SIGNAL IN",     "SAMPLE HOLD CLOCK IN",
    "VCO FREQ IN",       "MG PW OUT",          "SAMPLE HOLD OUT", "ESP AMP OUT",       "EXT SIGNAL IN",
    "EG1 OUT",           "EG1 REV OUT",        "VCA IN",          "HPF CUTOFF IN",     "VCA CONTROL IN",
    "ESP BPF OUT",       "VCA OUT",            "LPF CUTOFF IN",   "EG1 TRIG IN",       "PINK NOISE OUT",
    "ESP FV CONV CV OUT", "VCA INIGAIN IN",    "EG2 REV OUT",     "WHITE NOISE OUT",   "VCO2 CV IN",
    "VCO CV IN",         "KBD TRIG IN",        "WHEEL OUT",       "ESP ENV OUT",       "SIGNAL OUT",
    "PHONES OUT",        "KBD CV OUT",         "KBD TRIG OUT",    "MOMENTARY SW OUT",  "ESP TRIG OUT",
};

}  // namespace

void HalvoPlugin::GetJackName(uint32_t jack, char* text) const {
  // An out-of-range jack or a null text leaves text untouched.
  if (!text || jack >= static_cast<uint32_t>(kPanelJackCount)) return;
  std::memcpy(text, JackNameTable[jack], kJackNameRow);
}

// Counts entries up to the first free one, never more than kCables.
int32_t HalvoPlugin::GetCableCount() const {
  int32_t count = 0;
  while (count < kCables && m_editBuffer.cables[count].jackA != kFree) ++count;
  return count;
}

// Searches only live entries and returns -1 when the jack is unplugged.
int32_t HalvoPlugin::FindCableOfJack(int32_t jack) const {
  const int32_t count = GetCableCount();
  for (int32_t i = 0; i < count; ++i) {
    const auto& c = m_editBuffer.cables[i];
    if (c.jackA == jack || c.jackB == jack) return i;
  }
  return -1;
}

uint32_t HalvoPlugin::GetConnectedJack(uint32_t jack) const {
  // 0xFFFFFFFF means the jack is out of range or unplugged.
  if (jack >= static_cast<uint32_t>(kPanelJackCount)) return 0xFFFFFFFFu;
  const int32_t count = GetCableCount();
  for (int32_t i = 0; i < count; ++i) {
    const auto& c = m_editBuffer.cables[i];
    if (c.jackA == jack) return c.jackB;
    if (c.jackB == jack) return c.jackA;
  }
  return 0xFFFFFFFFu;
}

void HalvoPlugin::GetCableJacks(int32_t cable, int32_t* jackA, int32_t* jackB) const {
  // An index outside the live list yields -1 for both jacks.
  if (cable < 0 || cable >= GetCableCount()) {
    *jackA = *jackB = -1;
    return;
  }
  *jackA = m_editBuffer.cables[cable].jackA;
  *jackB = m_editBuffer.cables[cable].jackB;
}

int32_t HalvoPlugin::GetCableStyle(int32_t cable) const {
  if (cable < 0 || cable >= GetCableCount()) return 0;
  return m_editBuffer.cables[cable].style;
}

// These wrappers take the plug-in lock. ConnectCable and DisconnectJack expect it to be held
// already, as when ConnectCable calls DisconnectJack.
void HalvoPlugin::ConnectCableLocked(int32_t jackA, int32_t jackB, int32_t style, int32_t time) {
  PluginLock lock(m_mutex);
  ConnectCable(jackA, jackB, style, time);
}

void HalvoPlugin::DisconnectJackLocked(int32_t jack, int32_t time) {
  PluginLock lock(m_mutex);
  DisconnectJack(jack, time);
}

// The unsigned casts turn negative jacks into large values so they are rejected too. A cable
// already on either jack is removed first, with its own engine and editor notices. For example,
// connecting 3 to 9 while 3 is wired to 7 removes 3-7, then appends 3-9.
void HalvoPlugin::ConnectCable(int32_t jackA, int32_t jackB, int32_t style, int32_t time) {
  if (static_cast<uint32_t>(jackA) >= static_cast<uint32_t>(kPanelJackCount) ||
      static_cast<uint32_t>(jackB) >= static_cast<uint32_t>(kPanelJackCount) || jackA == jackB)
    return;
  SanitiseCables(m_editBuffer.cables);  // an edit starts from a clean list
  if (FindCableOfJack(jackA) >= 0) DisconnectJack(jackA, time);
  if (FindCableOfJack(jackB) >= 0) DisconnectJack(jackB, time);
  const int32_t count = GetCableCount();
  if (count >= kCables) return;  // cannot happen: both jacks were just freed
  m_editBuffer.cables[count] = {static_cast<uint8_t>(jackA), static_cast<uint8_t>(jackB),
                                static_cast<uint8_t>(style), 0};
  // The engine is given the jacks' DSP ids from JackDspIdTable; a last argument of 1 connects
  // them.
  if (m_pEngine) m_pEngine->ConnectJacks(time, JackDspIdTable[jackA], JackDspIdTable[jackB], 1);
  if (GetEditorPort()) GetEditorPort()->OnCablesChanged(jackA, jackB, false);
}

void HalvoPlugin::DisconnectJack(int32_t jack, int32_t time) {
  SanitiseCables(m_editBuffer.cables);
  const int32_t index = FindCableOfJack(jack);
  if (index < 0) return;
  const auto removed = m_editBuffer.cables[index];
  // Later entries shift down one place so the list stays packed from entry 0.
  for (int32_t i = index; i + 1 < kCables; ++i) m_editBuffer.cables[i] = m_editBuffer.cables[i + 1];
  // The last entry is always freed, so the list stays terminated even when it was full.
  m_editBuffer.cables[kCables - 1] = {kFree, kFree, 0, 0};
  // The range check keeps corrupt jack numbers out of JackDspIdTable; a last argument of 0
  // disconnects.
  if (m_pEngine && removed.jackA < kPanelJackCount && removed.jackB < kPanelJackCount)
    m_pEngine->ConnectJacks(time, JackDspIdTable[removed.jackA], JackDspIdTable[removed.jackB], 0);
  if (GetEditorPort()) GetEditorPort()->OnCablesChanged(removed.jackA, removed.jackB, false);
}

}  // namespace pelm::synth::halvo
