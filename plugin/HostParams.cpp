// The 224 host parameters: page mapping, the setParameter gate, values, names,
// labels and value texts. Page 0 is the synthesizer, pages 1 and 2 the two
// effect units.

#include <cstdio>
#include <cstring>

#include "effects/FxCommonParams.h"
#include "plugin/HalvoPlugin.h"
#include "plugin/ValueText.h"

namespace pelm::synth {

// The automatable report of the host and the export.
bool GetHostParamAutomatable(int32_t hostIndex) {
  // These three indices are reported as not automatable before any range check.
  if (hostIndex == 53 || hostIndex == 94 || hostIndex == 95) return false;
  // An out-of-range index answers as parameter 0, the slot the page mapping would send it to.
  if (hostIndex < 0 || hostIndex >= kHostParamCount) return IsSynthParamReportedAutomatable(0);
  if (hostIndex < kSynthPageParamCount) return IsSynthParamReportedAutomatable(hostIndex);
  // Example: index 100 asks about common parameter 4, and index 170 asks about parameter 10.
  return IsHostExposedCommonParam(hostIndex < 160 ? hostIndex - 96 : hostIndex - 160);
}

}  // namespace pelm::synth

namespace pelm::synth::halvo {

namespace {

// One more than the longest text, to leave room for the terminator.
constexpr int kTextCapacity = kSynthParamTextMax + 1;

}  // namespace

// Indices 0-95 go to page 0, 96-159 to page 1 and 160-223 to page 2; anything else goes to page 0,
// index 0.
void HalvoPlugin::GetParamPageAndIndex(int32_t hostIndex, int32_t& page, int32_t& index) {
  if (hostIndex >= 0 && hostIndex < 96) {
    page = 0;
    index = hostIndex;
  } else if (hostIndex >= 96 && hostIndex < 160) {
    page = 1;
    index = hostIndex - 96;
  } else if (hostIndex >= 160 && hostIndex < kHostParamCount) {
    page = 2;
    index = hostIndex - 160;
  } else {
    page = 0;
    index = 0;
  }
}

// This is the gate setParameter applies. For the synthesizer page it uses IsSynthParamGateOpen,
// not the reported-automatable check that canParameterBeAutomated uses.
bool HalvoPlugin::IsParamAutomatable(int32_t page, int32_t index) {
  if (page == 0) return IsSynthParamGateOpen(index);
  if (page == 1 || page == 2) return IsHostExposedCommonParam(index);
  return false;
}

void HalvoPlugin::setParameter(VstInt32 index, float value) {
  // An index outside the 224 would map onto parameter 0.
  if (index < 0 || index >= kHostParamCount) return;
  int32_t page, i;
  GetParamPageAndIndex(index, page, i);
  // The gate is checked before the lock is taken, so a refused write never waits for the mutex.
  if (!IsParamAutomatable(page, i)) return;
  PluginLock lock(m_mutex);
  if (page == 0) {
    // Synthesizer values go on unclamped at offset 0; effect values are clamped, and
    // m_bParamFromHost is set before the unit call so it holds during that call.
    SetSynthParam(i, value, 0);
  } else {
    m_bParamFromHost = true;
    SetFxUnitParameter(page, i, ClampParamValue(value));
  }
}

// Answers from the mirror, so a write shows here only after the next Publish, not at once.
float HalvoPlugin::getParameter(VstInt32 index) { return m_hostParams.Get(index); }

// The current program reads the saved edit buffer; another program below 32 reads its slot;
// library programs beyond the slots and out-of-range numbers read the edit buffer.
float HalvoPlugin::GetSynthParamValue(int32_t program, int32_t index) {
  if (index < 0 || index >= kSynthParamCount) return 0.0f;
  const ProgramRecord* record = &m_editBuffer;
  if (program >= 0 && program < GetSoundCount()) {
    if (program == getProgram())
      record = &m_savedEditBuffer;
    else if (program < kProgramSlotCount)  // only 32 slots exist
      record = &m_programs[program];
  }
  return GetSynthParamFromFields(index, record->fields, m_nReservedChannel);
}

int32_t HalvoPlugin::GetEngineVersionCode() const { return m_pEngine ? m_pEngine->GetVersionCode() : 0; }

// The flags are tested in a fixed order and the first set bit wins; with none of them set there is
// no module name.
const char* HalvoPlugin::GetDspModuleName(uint32_t cpuFlags) {
  if (cpuFlags & 64) return "HalvoDspSSE3";
  if (cpuFlags & 8) return "HalvoDspSSE2";
  if (cpuFlags & 4) return "HalvoDspSSE";
  if (cpuFlags & 0x200) return "HalvoDspAltivec";
  return nullptr;
}

void HalvoPlugin::FormatSynthParam(int32_t index, float value, char* text) {
  FormatSynthParamValue(index, value, GetModControllerNumbers(), text);
}

void HalvoPlugin::GetSynthParamLabel(int32_t index, char* text) { CopySynthParamLabel(index, text); }

void HalvoPlugin::getParameterName(VstInt32 index, char* text) {
  if (index < 0) {
    // A negative index writes two zero bytes; an index past the end writes one.
    text[0] = text[1] = 0;
    return;
  }
  if (index >= kHostParamCount) {
    text[0] = 0;
    return;
  }
  int32_t page, i;
  GetParamPageAndIndex(index, page, i);
  if (page == 0) {
    CopySynthParamName(i, text);
    return;
  }
  // Zeroed and terminated, so a missing unit or an unterminated name gives an empty suffix.
  char unitName[256] = {};
  if (FxUnitPort* unit = GetFxUnit(page - 1)) unit->GetParameterName(i, unitName);
  unitName[sizeof unitName - 1] = 0;
  char composed[512];
  // Example: index 100 is page 1, i 4, giving "FX1 name"; index 200 is page 2, i 40, giving "FX2
  // Param 9 name". The result is cut to kTextCapacity.
  if (i < 32)
    std::snprintf(composed, sizeof composed, "FX%d %s", page, unitName);
  else
    std::snprintf(composed, sizeof composed, "FX%d Param %d %s", page, i - 31, unitName);
  CopyBoundedText(text, composed, kTextCapacity);
}

void HalvoPlugin::getParameterLabel(VstInt32 index, char* text) {
  // Negative and out-of-range indices leave text untouched.
  if (index >= 0 && index < 96) {
    GetSynthParamLabel(index, text);
  } else if (index >= 96 && index < kHostParamCount) {
    if (FxUnitPort* unit = GetFxUnit(index < 160 ? 0 : 1)) unit->GetParameterLabel(index < 160 ? index - 96 : index - 160, text);
  }
}

void HalvoPlugin::getParameterDisplay(VstInt32 index, char* text) {
  if (index >= 0 && index < 96) {
    // Formats the mirrored value, so the display matches what getParameter returns.
    FormatSynthParam(index, getParameter(index), text);
  } else if (index >= 96 && index < kHostParamCount) {
    if (FxUnitPort* unit = GetFxUnit(index < 160 ? 0 : 1))
      unit->GetParameterDisplay(index < 160 ? index - 96 : index - 160, text);
  }
}

bool HalvoPlugin::GetSoundName(int32_t soundIndex, char* text, int32_t maxLen, bool fallback) {
  // Every path reports success; a zero length writes nothing.
  if (maxLen <= 0) return true;
  SoundInfo info;
  const auto size = static_cast<size_t>(maxLen);
  // The library's name comes first. Failing that, the edit buffer's stored name is used if
  // fallback is set, otherwise the text is empty.
  if (m_pSoundDatasource && m_pSoundDatasource->GetSoundInfo(soundIndex, info))
    CopyBoundedText(text, info.name.c_str(), size);
  else if (fallback)
    CopyBoundedText(text, FieldText(m_editBuffer.soundName).c_str(), size);
  else
    text[0] = 0;
  return true;
}

void HalvoPlugin::CopyProductName(char* text, size_t size) const {
  if (size == 0) return;
  // strncpy does not terminate a text that fills size - 1 bytes, hence the explicit zero.
  std::strncpy(text, GetProductName(), size - 1);
  text[size - 1] = 0;
}

void HalvoPlugin::GetDefaultBankFileName(char* text, int32_t maxLen) const {
  if (maxLen > 0) CopyBoundedText(text, m_pIdentity->defaultBankName, static_cast<size_t>(maxLen));
}

void HalvoPlugin::GetControllerMapFileName(char* text, int32_t maxLen) const {
  if (maxLen > 0) CopyBoundedText(text, "Halvo.cmap", static_cast<size_t>(maxLen));
}

bool HalvoPlugin::canParameterBeAutomated(VstInt32 index) { return GetHostParamAutomatable(index); }

}  // namespace pelm::synth::halvo
