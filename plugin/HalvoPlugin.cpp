/*
 * Implements the instrument's glue between its synthesizer parameters, its edit buffer and its
 * voice engine. SetSynthParam clamps values and hands them to RunSynthParamSetter.
 * SendParamToEngine either forwards a value to the engine or, while the reload stage is 1, parks
 * it in the pending arrays that ResendPatch flushes after rebuilding voices and cables. Every
 * engine call checks m_pEngine first. Host-visible values are republished from the edit buffer at
 * construction and at each release of the plug-in mutex.
 */
#include "plugin/HalvoPlugin.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/JackIds.h"
#include "plugin/HeadlessEditor.h"

namespace pelm::synth::halvo {

HalvoPlugin::HalvoPlugin(audioMasterCallback audioMaster)
    : HalvoPlugin(audioMaster, std::unique_ptr<VoiceEngine>(new (std::nothrow) VoiceEngine(44100.0f, 1))) {}

HalvoPlugin::HalvoPlugin(audioMasterCallback audioMaster, std::unique_ptr<VoiceEngine> engine)
    : SynthPluginBase(audioMaster, 1, kHostParamCount) {
  m_pEngine = std::move(engine);
  ConfigureAEffect();
  m_global = GlobalBlockTemplate();
  m_editBuffer = EditionInitProgram();
  // The saved copy starts equal to the edit buffer, so a fresh instance has no difference to
  // report against its compare copy.
  m_savedEditBuffer = m_editBuffer;
  // This publish runs before the release hook is installed, so getParameter has the init program's
  // values before the mutex is ever taken.
  PublishHostParams();
  // From here on, each release of m_mutex republishes the edit buffer; the hook receives this as
  // its untyped argument and casts it back.
  m_mutex.SetBeforeRelease([](void* self) { static_cast<HalvoPlugin*>(self)->PublishHostParams(); }, this);
}

HalvoPlugin::~HalvoPlugin() {
  // An instance that failed before its editor existed skips the teardown.
  if (m_bEditorCreated && GetEditorPort()) GetEditorPort()->Teardown();
  // The base's teardown still takes the mutex; this part is gone by then.
  m_mutex.SetBeforeRelease(nullptr, nullptr);
}

void HalvoPlugin::OnHostProductKnown(const char* hostProduct) {
  // GetPluginName and WrittenFileId read through this pointer afterwards.
  m_pIdentity = &IdentityForHost(BuiltEdition(), hostProduct);
}

const char* const* HalvoPlugin::GetPinLabels(bool input) const {
  const EditionTraits& edition = BuiltEdition();
  const char* const* labels = input ? edition.inputPinLabels : edition.outputPinLabels;
  // An edition whose label list begins with a null entry reports no labels at all, rather than an
  // empty list.
  return labels[0] ? labels : nullptr;
}

std::unique_ptr<AuditionPlayer> HalvoPlugin::CreateAuditionPlayer() {
  return std::unique_ptr<AuditionPlayer>(new (std::nothrow) FactoryAuditionPlayer(GetProductName()));
}

EditorPort* HalvoPlugin::CreateEditor() {
  // A factory set through SetEditorFactory takes precedence; otherwise the headless editor is
  // used, which is null if its nothrow allocation fails.
  if (m_editorFactory) return m_editorFactory(this);
  return new (std::nothrow) HeadlessEditor(this);
}

float HalvoPlugin::ReadField(int field) const {
  // A field outside the range reads as 0, and a write to it is dropped.
  if (field < 0 || field >= kProgramFieldCount) return 0.0f;
  return m_editBuffer.fields[field];
}

void HalvoPlugin::WriteField(int field, float value) {
  if (field < 0 || field >= kProgramFieldCount) return;
  m_editBuffer.fields[field] = value;
}

void HalvoPlugin::SetSynthParam(int index, float value, int sampleOffset) {
  // The unsigned cast folds the negative check into one comparison: index -1 becomes 4294967295
  // and is rejected.
  if (static_cast<unsigned>(index) >= static_cast<unsigned>(kSynthParamCount)) return;
  const float v = ClampParamValue(value);
  // The modified flag is raised only when the clamped value differs from the current one, and
  // never for indices 36 and 37. This check runs before the setter, so it still sees the old
  // value.
  if (index != 36 && index != 37 && GetSynthParamValue(-1, index) != v) SetModified(true);
  RunSynthParamSetter(*this, index, v, sampleOffset);
}

void HalvoPlugin::SetSynthParamLocked(int index, float value) {
  PluginLock lock(m_mutex);
  SetSynthParam(index, value, 0);
}

void HalvoPlugin::SendParamToEngine(int engineId, float value, int sampleOffset) {
  if (engineId < 0 || engineId >= kEngineParamSlots) return;
  // During reload stage 1 the last write per id wins and the sample offset is dropped; ResendPatch
  // later sends the parked value at offset 0.
  if (m_nReloadStage == 1) {
    m_pendingValue[engineId] = value;
    m_pendingFlag[engineId] = 1;
    return;
  }
  if (m_pEngine) m_pEngine->SetParameter(sampleOffset, engineId, value);
}

void HalvoPlugin::ResetPendingParams() {
  m_pendingValue.fill(0.0f);
  m_pendingFlag.fill(0);
  if (m_pEngine) {
    m_pEngine->SetExtModValue(0, 0.5f, 0);
    m_pEngine->SetExtModValue(1, 0.5f, 0);
  }
}

void HalvoPlugin::SetExtModSource(int source, int sourceStep) {
  if (m_pEngine) m_pEngine->SetExtModSource(source, sourceStep);
}

void HalvoPlugin::SetMgTempoSync(bool on) {
  if (m_pEngine) m_pEngine->SetMgTempoSync(on ? 1 : 0);
}

void HalvoPlugin::ApplyMgTempo(float bpm) {
  const float length = MgSyncPeriodSamples(sampleRate, ReadSynthParam(58), ReadSynthParam(59), bpm);
  m_fMgSyncPeriod = length;
  // Only a positive period reaches the engine, and it is passed as a rate: a period of 22050
  // samples gives 1/22050, about 0.0000454. The stored period is kept even when it is zero or
  // negative.
  if (m_pEngine && length > 0.0f) m_pEngine->SetMgSyncRate(1.0f / length);
}

float HalvoPlugin::GetEffectiveTempo() {
  // Field 45 at 0.5 or above selects the host's tempo; below that, field 46 is converted into the
  // internal tempo.
  return IsHostTempoSync() ? m_fTempo : InternalTempoFromNorm(m_editBuffer.fields[46]);
}

bool HalvoPlugin::IsHostTempoSync() const { return m_editBuffer.fields[45] >= 0.5f; }

bool HalvoPlugin::IsMgTempoSync() { return ReadSynthParam(56) >= 0.5f; }

bool HalvoPlugin::IsMgKeySync() { return ReadSynthParam(57) >= 0.5f; }

void HalvoPlugin::StoreEditBufferAsSaved() {
  m_savedEditBuffer = m_editBuffer;
  SetModified(false);
}

void HalvoPlugin::MuteEngine() {
  if (m_pEngine) m_pEngine->SetMute(1);
}

void HalvoPlugin::UnmuteEngine() {
  if (m_pEngine) m_pEngine->SetMute(0);
}

void HalvoPlugin::ResendPatch() {
  if (m_pEngine) {
    // Voices and patch are reset and the cables reconnected before any parked value is applied, so
    // those values are sent to the rebuilt patch.
    m_pEngine->ResetVoices(0);
    m_pEngine->ResetPatch();
    const int32_t cables = GetCableCount();
    for (int32_t i = 0; i < cables; ++i) {
      const auto& c = m_editBuffer.cables[i];
      if (c.jackA >= kPanelJackCount || c.jackB >= kPanelJackCount) continue;  // never index with a bad id
      m_pEngine->ConnectJacks(0, JackDspIdTable[c.jackA], JackDspIdTable[c.jackB], 1);
    }
  }
  for (int32_t id = 0; id < kEngineParamSlots; ++id) {
    if (!m_pendingFlag[id]) continue;
    // The flag is cleared before the send, so each parked value is consumed once even when no
    // engine exists.
    m_pendingFlag[id] = 0;
    if (m_pEngine) m_pEngine->SetParameter(0, id, m_pendingValue[id]);
  }
  RetriggerHeldKeys();
}

}  // namespace pelm::synth::halvo
