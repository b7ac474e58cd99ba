#pragma once
// "Flanger": each channel writes into a short delay line whose read position an
// LFO sweeps (triangle or parabolic sine, shaped, with a left-right phase
// difference, free or tempo-synced); the tap is fed back through a one-pole
// damping filter. The dry/wet control is bipolar: negative settings add the
// flanged signal inverted. DMod slot 0 shifts the LFO frequency.
//
// The first smoother's lanes step in the plain form s := flush(c s + k), k = (1 - c) target,
// so this effect writes their step terms itself; the dry gain rides second-smoother lane 0
// in the base's offset form.

#include <cstdint>

#include "effects/EffectDsp.h"
#include "effects/FxSweepLfo.h"

namespace pelm::synth {

class FlangerDsp : public EffectDsp {
public:
    static constexpr int kOwnParamCount = 12;  // 32..43
    static constexpr uint32_t kLineFrames = 32768;
    static constexpr uint32_t kLineMask = kLineFrames - 1;

    FlangerDsp(FxWorkArea* area, int32_t capacity);

    void Process(float** inputs, float** outputs, int32_t frames) override;
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override;
    // Base Note and LFO Times come back quantised, so the stored value, its text and the
    // sound agree.
    float SetParameter(int32_t index, float value, int32_t sampleOffset) override;
    float GetParameterDefault(int32_t index) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;
    void SetTempo(float bpm) override;
    // Bipolar law: e in [-1, 1]; the split law at |e|, wet gain negated below 0.
    void UpdateDryWetDMod(int32_t sampleOffset) override;
    void SetSampleRate(float rate) override;
    void Reset() override;
    void InitState() override;
    void AttachWorkArea(FxWorkArea* area) override;

private:
    struct State {
        float baseDelay[2];  // samples
        float feedback[2];
        float damping[2];    // one-pole coefficient, 0 = undamped
        float depth[2];      // samples
        int32_t waveform[2]; // kSweepTriangle or kSweepSine
        float shape[2];
        float tap[2];        // last tap output
        float dampState[2];
        int32_t lfoIncrement;
        int32_t phaseOffset;
        uint32_t lfoPhase;
        uint32_t writeIndex;  // counts down
    };

    template <bool Accumulate>
    void Run(float** inputs, float** outputs, int32_t frames);

    void LocateState(FxWorkArea* area);
    void LoadFlangerDefaults();
    void UpdateFlangerDelay(int32_t sampleOffset);
    void UpdateFlangerDepth(int32_t sampleOffset);
    void UpdateFlangerDamp(int32_t sampleOffset);
    void UpdateFlangerLfoRate(int32_t sampleOffset);
    // A first-smoother lane in the plain form: target and step term (1 - c) target.
    void PushPlainLane(int lane, float target, int32_t sampleOffset);

    float m_values[kOwnParamCount];
    State* m_pState = nullptr;
    float* m_pLine = nullptr;  // kLineFrames frames of {L, R}
    FxSweepRate m_rate;
    float m_depth = 0.5f;
    float m_delayKnob = 0.0f;
    float m_highDamp = 20001.0f;
};

}  // namespace pelm::synth
