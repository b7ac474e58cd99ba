// The audio road: blocks, host events, suspend and resume with the pre-roll,
// sample-rate and block-size changes, the patch-reload countdown and the host
// tempo.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "plugin/SynthPluginBase.h"

namespace pelm::synth {

namespace {

// At 44100 Hz this makes the pre-roll in resume 4410 frames long.
constexpr double kPreRollSeconds = 0.1;

// Zeroes only channels 0 and 1, and skips a null channel pointer.
void ClearOutputs(float** outputs, VstInt32 frames) {
  if (!outputs || frames <= 0) return;
  for (int c = 0; c < 2; ++c)
    if (outputs[c]) std::memset(outputs[c], 0, sizeof(float) * static_cast<size_t>(frames));
}

}  // namespace

// Runs under the plug-in lock. While the audition player plays, it is advanced by the block, and
// the stored tempo is pushed to the engine, the editor and the player before the engine renders.
// The FX units then process the engine's output in place.
void SynthPluginBase::processReplacing(float** inputs, float** outputs, VstInt32 frames) {
  PluginLock lock(m_mutex);
  // A negative count is treated as 0, so the reload countdown can never be raised by a block.
  const VstInt32 n = std::max<VstInt32>(frames, 0);
  if (m_pAuditionPlayer && m_pAuditionPlayer->IsPlaying()) {
    m_pAuditionPlayer->Advance(static_cast<uint32_t>(n));
    ApplyTempo(m_fTempo);
    if (m_pEditorPort) m_pEditorPort->OnTempoChanged(m_fTempo);
    m_pAuditionPlayer->SetTempo(m_fTempo);
  }
  SuspendEditorRefreshThread(m_pEditorPort);
  ProcessReplacingBody(inputs, outputs, n);
  ProcessFxUnits(outputs, n);
  ResumeEditorRefreshThread(m_pEditorPort);
}

// The accumulating path has no audition step and no FX pass.
void SynthPluginBase::process(float** inputs, float** outputs, VstInt32 frames) {
  PluginLock lock(m_mutex);
  SuspendEditorRefreshThread(m_pEditorPort);
  ProcessAccumulateBody(inputs, outputs, std::max<VstInt32>(frames, 0));
  ResumeEditorRefreshThread(m_pEditorPort);
}

// The host tempo is read before rendering so the block plays at it. The reload stage machine then
// advances by the frames just rendered.
void SynthPluginBase::ProcessReplacingBody(float** inputs, float** outputs, VstInt32 frames) {
  UpdateHostTempo(false);
  if (m_pEngine)
    m_pEngine->ProcessReplacing(inputs, outputs, frames);
  else
    ClearOutputs(outputs, frames);
  AdvancePatchReload(frames);
}

void SynthPluginBase::ProcessAccumulateBody(float** inputs, float** outputs, VstInt32 frames) {
  UpdateHostTempo(false);
  if (m_pEngine) m_pEngine->Process(inputs, outputs, frames);
  AdvancePatchReload(frames);
}

VstInt32 SynthPluginBase::processEvents(VstEvents* events) {
  if (events && events->numEvents > 0) {
    PluginLock lock(m_mutex);
    // A host offset outside the block would hold back the engine's event queue.
    const VstInt32 lastFrame = std::max<VstInt32>(blockSize - 1, 0);
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
      const VstEvent* event = VstEventAt(events, i);
      if (!event || event->type != kVstMidiType) continue;
      const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
      const int32_t offset = std::clamp<VstInt32>(midi->deltaFrames, 0, lastFrame);
      ReceiveMidi(static_cast<uint8_t>(midi->midiData[0]), static_cast<uint8_t>(midi->midiData[1]),
                  static_cast<uint8_t>(midi->midiData[2]), offset);
    }
  }
  // Runs on every call, even with no events, and outside the lock.
  FlushUpdateDisplay();
  return 1;
}

void SynthPluginBase::suspend() {
  PluginLock lock(m_mutex);
  SuspendFxUnits();
  SuspendEngine();
}

// All sound is turned off before the engine stops.
void SynthPluginBase::SuspendEngine() {
  HandleAllSoundOff(0);
  if (m_pEngine) m_pEngine->Stop();
}

// The lock is released before the pre-roll because processReplacing takes it itself. The block
// count rounds up: if kPreRollBlock were 512, 4410 frames would take 9 blocks.
void SynthPluginBase::resume() {
  {
    PluginLock lock(m_mutex);
    ResumeFxUnits();
    if (m_pEngine) m_pEngine->Start();
    ApplyEditBuffer();
  }

  // Pre-roll: render silence so that the reload just begun has finished
  // before the host's first block. The scratch is made outside the lock; a
  // failed allocation only skips the pre-roll.
  const auto total = static_cast<int64_t>(static_cast<double>(sampleRate) * kPreRollSeconds);
  if (total >= 1) {
    std::unique_ptr<float[]> scratch(new (std::nothrow) float[4 * kPreRollBlock]);
    if (scratch) {
      float* inputs[2] = {scratch.get(), scratch.get() + kPreRollBlock};
      float* outputs[2] = {scratch.get() + 2 * kPreRollBlock, scratch.get() + 3 * kPreRollBlock};
      const int64_t blocks = (total + kPreRollBlock - 1) / kPreRollBlock;
      for (int64_t b = 0; b < blocks; ++b) {
        // The buffer is cleared before each block so the inputs stay silent whatever the last
        // block left in it.
        std::fill(scratch.get(), scratch.get() + 4 * kPreRollBlock, 0.0f);
        processReplacing(inputs, outputs, kPreRollBlock);
      }
    }
  }
  wantEvents(1);
}

void SynthPluginBase::setSampleRate(float rate) {
  PluginLock lock(m_mutex);
  // A NaN fails the comparison, so it also becomes kMinSampleRate.
  sampleRate = rate >= kMinSampleRate ? rate : kMinSampleRate;  // also catches NaN
  ApplySampleRate(sampleRate);
}

void SynthPluginBase::ApplySampleRate(float rate) {
  if (m_pEngine) m_pEngine->SetSampleRate(sampleRate);
  SetFxUnitsSampleRate(rate);
  if (m_pAuditionPlayer) m_pAuditionPlayer->SetSampleRate(rate);
  // ApplyEditBuffer runs after the new rate reaches the engine, the FX and the audition player.
  ApplyEditBuffer();
}

void SynthPluginBase::setBlockSize(VstInt32 frames) {
  PluginLock lock(m_mutex);
  // Stored unchecked; processEvents clamps event offsets against this value.
  blockSize = frames;
}

// Converts milliseconds to frames at the current rate, truncating. At 48000 Hz, delay 50 and hold
// 20 give 2400 and 960.
void SynthPluginBase::BeginPatchReload(int32_t delayMs, int32_t holdMs) {
  const auto rate = static_cast<int32_t>(sampleRate);
  m_nReloadCountdown = rate * delayMs / 1000;
  m_nReloadHold = rate * holdMs / 1000;
  m_nReloadStage = 1;
  MuteEngine();
}

// Stage 1 counts down and resends the patch once the countdown drops below 1. Stage 2 unmutes at
// -hold. For example, a countdown of 2400 with hold 960 and blocks of 512 resends on block 5 (at
// -160) and unmutes on block 7 (at -1184).
void SynthPluginBase::AdvancePatchReload(int32_t frames) {
  switch (m_nReloadStage) {
    case 1:
      m_nReloadCountdown -= frames;
      if (m_nReloadCountdown < 1) {
        m_nReloadStage = 2;
        ResendPatch();
      }
      break;
    case 2:
      // The hold counts from the moment the countdown passed 0, overshoot included.
      m_nReloadCountdown -= frames;
      if (m_nReloadCountdown <= -m_nReloadHold) {
        m_nReloadStage = 0;
        UnmuteEngine();
      }
      break;
    default:
      break;
  }
}

void SynthPluginBase::UpdateHostTempo(bool force) {
  const VstTimeInfo* time = getTimeInfo(kHostTempoRequest);
  // Missing time info, an invalid tempo flag or a non-finite tempo leaves the current tempo
  // unchanged.
  if (!time || !(time->flags & kVstTempoValid) || !std::isfinite(time->tempo)) return;
  const double clamped = std::clamp(time->tempo, static_cast<double>(GetMinTempo()),
                                    static_cast<double>(GetMaxTempo()));
  const auto tempo = static_cast<float>(clamped);
  // SetTempo runs only when the clamped float value differs, unless force is set.
  if (tempo != m_fTempo || force) SetTempo(tempo);
}

void SynthPluginBase::SetTempo(float bpm) {
  m_fTempo = bpm;
  ApplyTempo(bpm);
  if (m_pEditorPort) m_pEditorPort->OnTempoChanged(bpm);
  if (m_pAuditionPlayer) m_pAuditionPlayer->SetTempo(bpm);
}

void SynthPluginBase::ApplyTempo(float bpm) {
  const float clamped = std::clamp(bpm, GetMinTempo(), GetMaxTempo());
  // std::clamp passes a NaN through unchanged, so a NaN is replaced by the minimum tempo.
  ApplyMgTempo(std::isnan(bpm) ? GetMinTempo() : clamped);
}

}  // namespace pelm::synth
