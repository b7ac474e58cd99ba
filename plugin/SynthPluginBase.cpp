/*
 * Hosts the plug-in shell shared by the synthesizers: setup and teardown of the audition player,
 * sound datasource, effect units and process-wide resources, plus host detection, VST identity and
 * pin queries, chunk inflation and editor notifications. Initialize reads the host product string
 * first, because DetectHost and OnHostProductKnown depend on it. It then acquires the shared
 * resources, creates the units and loads the bank, and sets m_bInitialized only after every step
 * succeeds. The destructor undoes this, detaching the audition player from this object first.
 * Editor calls go through m_pEditorPort, which may be null.
 */
#include "plugin/SynthPluginBase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/Locks.h"
#include "plugin/ProcessWide.h"

namespace pelm::synth {

SynthPluginBase::SynthPluginBase(audioMasterCallback audioMaster, VstInt32 programs, VstInt32 params)
    : AudioEffectX(audioMaster, programs, params) {}

SynthPluginBase::~SynthPluginBase() {
  // Detach only while the player still routes MIDI here, so a player given another processor keeps
  // it.
  if (m_pAuditionPlayer && m_pAuditionPlayer->GetMidiProcessor() == static_cast<AuditionMidiProcessor*>(this))
    m_pAuditionPlayer->SetMidiProcessor(nullptr);
  m_pEngine.reset();
  // The flag pairs each Acquire with exactly one Release, even after a failed or repeated
  // Initialize.
  if (m_bSharedResourcesHeld) {
    ProcessWide::Release();
    m_bSharedResourcesHeld = false;
  }
  while (!m_units.empty()) m_units.pop_back();
  m_unitEffects.clear();
  m_pAuditionPlayer.reset();
  m_pSoundDatasource.reset();
  // The VST base deletes the editor object.
}

VstInt32 SynthPluginBase::GetHostProgramNumber() const {
  // Before the first selection the current program is -1 (no sound chosen,
  // the edit buffer keeps its own name); a host expects a number of its list.
  const VstInt32 program = m_currentProgram.load(std::memory_order_acquire);
  // For example, -1 before the first selection, or a number at or past numPrograms, reports
  // program 0.
  return program >= 0 && program < cEffect.numPrograms ? program : 0;
}

VstIntPtr SynthPluginBase::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  // effGetProgram is answered here instead of by the base, so the host always sees the clamped
  // number.
  if (opcode == effGetProgram) return GetHostProgramNumber();
  return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
}

bool SynthPluginBase::Initialize() {
  // The host's product string decides the names the units and the library see.
  ReadHostProduct();

  m_pAuditionPlayer.reset();
  m_pAuditionPlayer = CreateAuditionPlayer();
  if (m_pAuditionPlayer) m_pAuditionPlayer->SetMidiProcessor(this);

  m_pSoundDatasource.reset();
  m_pSoundDatasource = CreateSoundDatasource();

  // A second Initialize reuses the existing hold; if Acquire fails, nothing is held and Initialize
  // returns false.
  if (!m_bSharedResourcesHeld) {
    if (!ProcessWide::Acquire()) return false;
    m_bSharedResourcesHeld = true;
  }

  if (!CreateFxUnits()) return false;

  ResetNoteState();
  m_nControllerValue.fill(0);
  m_szControllerMapPath[0] = 0;
  m_szLastFxFilePath[0] = 0;

  DetectHost();

  if (!InitializeBank()) return false;
  m_bInitialized = true;
  // At least one program is reported, even when the sound list is empty.
  cEffect.numPrograms = std::max<int32_t>(1, GetSoundCount());
  return true;
}

void SynthPluginBase::ReadHostProduct() {
  std::memset(m_szHostProduct, 0, sizeof m_szHostProduct);
  getHostProductString(m_szHostProduct);
  // Terminates the text whatever the host wrote into the buffer.
  m_szHostProduct[kHostProductBufferSize - 1] = 0;
  OnHostProductKnown(m_szHostProduct);
}

void SynthPluginBase::DetectHost() {
  const char* product = m_szHostProduct;
  const char* name = GetPluginName();
  char candidate[kHostProductBufferSize];
  // The flags are cleared first, so at most one ends up set; a name plus suffix too long for the
  // buffer is truncated by snprintf and then matches no longer product.
  m_bTandrelHost = m_bOwnHost = m_bAaxHost = false;
  if (std::strcmp(product, "Tandrel") == 0) {
    m_bTandrelHost = true;
    return;
  }
  std::snprintf(candidate, sizeof candidate, "%s%s", name, "Host");
  if (std::strcmp(product, candidate) == 0) {
    m_bOwnHost = true;
    return;
  }
  std::snprintf(candidate, sizeof candidate, "%s%s", name, "AAX");
  if (std::strcmp(product, candidate) == 0) m_bAaxHost = true;
}

void SynthPluginBase::AttachEditor(EditorPort* editor) {
  m_pEditorPort = editor;
  setEditor(editor ? editor->GetVstEditor() : nullptr);
}

bool SynthPluginBase::getEffectName(char* name) { return getProductString(name); }

bool SynthPluginBase::getVendorString(char* text) {
  // Copies the four letters and the terminator.
  std::memcpy(text, "PELM", 5);
  return true;
}

bool SynthPluginBase::getProductString(char* text) {
  std::strcpy(text, GetPluginName());
  return true;
}

VstInt32 SynthPluginBase::canDo(char* text) {
  static const char* const kCanDo[] = {"sendVstEvents", "sendVstMidiEvent", "receiveVstEvents",
                                       "receiveVstMidiEvent", "receiveVstTimeInfo"};
  for (const char* c : kCanDo)
    if (std::strcmp(text, c) == 0) return 1;
  return -1;
}

bool SynthPluginBase::getInputProperties(VstInt32 index, VstPinProperties* properties) {
  return GetPinProperties(true, index, properties);
}

bool SynthPluginBase::getOutputProperties(VstInt32 index, VstPinProperties* properties) {
  return GetPinProperties(false, index, properties);
}

bool SynthPluginBase::GetPinProperties(bool input, VstInt32 index, VstPinProperties* properties) const {
  const char* const* labels = GetPinLabels(input);
  // Only pins 0 and 1 exist in each direction; a null label list means there are no pins of that
  // kind.
  if (!labels || !properties || index < 0 || index > 1) return false;
  std::snprintf(properties->label, sizeof properties->label, "%s", labels[index]);
  properties->flags = kVstPinIsActive | kVstPinIsStereo;
  return true;
}

bool SynthPluginBase::SetModified(bool modified) {
  const bool previous = m_bModified;
  m_bModified = modified;
  // The editor indicator changes only on a real change; the previous state is returned so a caller
  // can restore it.
  if (previous != modified && m_pEditorPort) m_pEditorPort->SetModifiedIndicator(modified);
  return previous;
}

uint32_t SynthPluginBase::InflateChunk(const void* chunk, uint32_t count, ChunkMutexHold& hold) {
  // Gives 0 for a null or short chunk, a missing buffer or a failed lock; otherwise hold keeps the
  // chunk mutex while the caller reads the process-wide buffer.
  if (!chunk || count < kChunkHeaderSize) return 0;
  uint8_t* buffer = ProcessWide::InflateBuffer();
  if (!buffer || !hold.Lock(ProcessWide::ChunkMutex())) return 0;
  return static_cast<uint32_t>(pelm::synth::InflateChunk(chunk, count, buffer, ProcessWide::InflateBufferSize()));
}

void SynthPluginBase::NotifyParamChanged(int32_t hostIndex, float value, bool flag) {
  if (m_pEditorPort) m_pEditorPort->MarkParamChanged(hostIndex, value, flag);
}

void SynthPluginBase::RequestUpdateDisplay(bool now) {
  // Without now, the request waits for a later FlushUpdateDisplay.
  m_bUpdateDisplayPending = true;
  if (now) FlushUpdateDisplay();
}

void SynthPluginBase::FlushUpdateDisplay() {
  // Requests come under the plug-in mutex, flushes after it is released, on
  // any thread: exactly one flush sends a pending request.
  if (m_bUpdateDisplayPending.exchange(false)) updateDisplay();
}

}  // namespace pelm::synth
