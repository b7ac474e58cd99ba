#pragma once
// The distortion engine behind the "Distortion" effect. It sums the two inputs
// to mono ("Soft Clip" takes the left one alone), distorts that signal ("Brennix"
// and "Hard Clip" 4x oversampled) and adds it to each channel's dry input by the
// mix. Drive, tone and mix glide to their targets by 1/256 per sample; the Hard
// Clip clipper follows drive and tone every 128 samples.

#include <cstdint>

#include "effects/FxDistortionHardClip.h"
#include "effects/FxDistortionSoftClip.h"

namespace orvel::effector {

// Base of the engine: rate and tempo, and hooks that do nothing.
class Effector {
public:
    virtual ~Effector() = default;
    virtual void Reset() {}
    virtual void Process(const float* const* /*inputs*/, float* const* /*outputs*/, int32_t /*frames*/) {}
    virtual void SetParameter(int32_t /*id*/, float /*value*/) {}
    virtual void SetSampleRate(float rate) { m_sampleRate = rate; }
    virtual void SetTempo(float bpm) { m_tempo = bpm; }

    float SampleRate() const { return m_sampleRate; }

protected:
    float m_sampleRate = 44100.0f;
    float m_tempo = 120.0f;
};

class Distortion : public Effector {
public:
    enum Type : int32_t { kBrennix = 0, kSoftClip = 1, kHardClip = 2 };
    enum ParamId : int32_t { kType = 0, kDrive = 1, kTone = 2, kMix = 3, kTrim = 10000 };

    Distortion();

    void Reset() override;
    // In place is allowed (outputs may be the inputs).
    void Process(const float* const* inputs, float* const* outputs, int32_t frames) override;
    void SetSampleRate(float rate) override;
    void SetParameter(int32_t id, float value) override;

    int32_t GetType() const { return m_type; }
    float SmoothedDrive() const { return m_drive; }
    float SmoothedTone() const { return m_tone; }
    float SmoothedMix() const { return m_mix; }
    float DriveTarget() const { return m_driveTarget; }

private:
    void ProcessSample(float inL, float inR, float& outL, float& outR);
    float Brennix(float v);
    void ControlStep();
    void SmoothTowardsTargets();

    int32_t m_type = kBrennix;
    float m_driveTarget = 0.55f;  // 0.1 .. 1.0
    float m_toneTarget = 0.5f;
    float m_mixTarget = 0.5f;
    float m_drive = 0.55f;
    float m_tone = 0.5f;
    float m_mix = 0.5f;
    float m_trimDb = 0.0f;
    float m_trimGain = 1.0f;

    float m_cHighPass = 0.0f;
    float m_cLowPass = 0.0f;
    // "Brennix" shaper state
    float m_previousShaped = 0.0f;
    float m_shaperHighPass = 0.0f;
    float m_shaperLowPass = 0.0f;

    // Oversampler: the last three mono inputs and the last three sub-samples.
    float m_x1 = 0.0f, m_x2 = 0.0f, m_x3 = 0.0f;
    float m_d0 = 0.0f, m_d1 = 0.0f, m_d2 = 0.0f;

    int32_t m_controlCounter = 0;
    DistortionHardClip m_clipper;
    DistortionSoftClip m_softClip;
};

}  // namespace orvel::effector
