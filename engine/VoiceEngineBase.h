#pragma once
// The abstract voice-engine interface the plug-in drives. Every operation of
// the base does nothing; the engine overrides what it implements.

#include <cstdint>

namespace pelm::synth {

class VoiceEngineBase {
public:
    virtual ~VoiceEngineBase() = default;

    // Render `frames` samples and add them to (Process) or write them over
    // (ProcessReplacing) the two output channels.
    virtual void Process(const float* const* /*inputs*/, float* const* /*outputs*/, int32_t /*frames*/) {}
    virtual void ProcessReplacing(const float* const* /*inputs*/, float* const* /*outputs*/, int32_t /*frames*/) {}
    virtual void SetParameter(int32_t /*time*/, int32_t /*id*/, float /*value*/) {}
    virtual void SetTuning(int32_t /*index*/, float /*value*/) {}
    virtual void SetExtModSource(int32_t /*which*/, int32_t /*source*/) {}
    virtual void SetExtModValue(uint32_t /*which*/, float /*value*/, int32_t /*time*/) {}
    virtual void NoteOn(int32_t /*time*/, uint32_t /*note*/, uint32_t /*velocity*/) {}
    virtual void NoteOff(int32_t /*time*/, uint32_t /*note*/) {}
    virtual void AllNotesOff(int32_t /*time*/) {}
    virtual void ResetVoices(int32_t /*time*/) {}
    virtual void ClearVoices() {}
    virtual void Start() {}
    virtual void Stop() {}
    virtual void SetSampleRate(float /*rate*/) {}
    virtual void SetMgTempoSync(int32_t /*on*/) {}
    virtual void SetMgSyncRate(float /*rate*/) {}
    virtual int32_t GetVersionCode() { return 0; }
    virtual void SetMute(int32_t /*on*/) {}
    virtual bool GetStateFlag() = 0;
};

}  // namespace pelm::synth
