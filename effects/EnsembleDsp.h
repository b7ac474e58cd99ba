#pragma once
// "Dravik Ensemble": a string-ensemble chorus. Each channel is read from a short
// ring at three taps, a third of a cycle apart, whose delays two parabolic-sine
// LFOs per tap modulate (5.2 Hz and 0.27 Hz); the right channel reads its LFOs
// at a phase offset set by Stereo. The sum of the taps passes a damping
// low-pass. DMod slot 0 drives the damping frequency, slot 1 the intensity.
// Dry/wet is the base's.
//
// Second-smoother lanes: 0 damping coefficient, 1 modulation depth (samples),
// 2 right-channel phase offset (phase units).

#include <cstdint>

#include "effects/EffectDsp.h"

namespace pelm::synth {

class EnsembleDsp : public EffectDsp {
public:
    static constexpr int kOwnParamCount = 3;  // 32..34
    static constexpr int kTapCount = 3;
    static constexpr uint32_t kRingFrames = 2048;
    static constexpr uint32_t kRingMask = kRingFrames - 1;
    // Each tap's delay is (u_fast w_fast + u_slow w_slow) x depth, u in 0..1.
    static constexpr float kFastWeight = 0.08332763612270355f;
    static constexpr float kSlowWeight = 0.9999319911003113f;

    EnsembleDsp(FxWorkArea* area, int32_t capacity);

    void Process(float** inputs, float** outputs, int32_t frames) override;
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override;
    float SetParameter(int32_t index, float value, int32_t sampleOffset) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;
    void SetSampleRate(float rate) override;
    void Reset() override;
    void InitState() override;
    void AttachWorkArea(FxWorkArea* area) override;

    // Modulation depth in samples for an intensity of 0..1 at a rate, capped so that the
    // longest read stays inside the ring (rates above about 290 kHz would pass it).
    static float DepthSamples(float intensity, float rate);

private:
    struct State {
        uint32_t fastPhase[kTapCount];
        uint32_t slowPhase[kTapCount];
        int32_t fastIncrement[kTapCount];
        int32_t slowIncrement[kTapCount];
        float dampState[2];
        uint32_t writeIndex;  // counts down
    };

    template <bool Accumulate>
    void Run(float** inputs, float** outputs, int32_t frames);

    void LocateState(FxWorkArea* area);
    void LoadEnsembleDefaults();
    void UpdateEnsembleHighDamp(int32_t sampleOffset);
    void UpdateEnsembleIntensity(int32_t sampleOffset);
    void UpdateEnsembleStereo(int32_t sampleOffset);

    float m_values[kOwnParamCount];
    State* m_pState = nullptr;
    float* m_pRing = nullptr;  // kRingFrames frames of {L, R}
    float m_highDamp = 20001.0f;
    float m_stereo = 0.5f;
    float m_intensity = 0.5f;
};

}  // namespace pelm::synth
