#pragma once
// "Decimator": a stereo sample-rate and bit-depth reducer. Each channel passes an
// optional three-pole pre-filter, is sampled and held at a reduced rate,
// truncated to a number of bits and smoothed by a three-pole high-damp low-pass.
// A triangle LFO raises the sampling rate (and opens the pre-filter) by a depth.
// DMod slots: 0 sampling frequency, 1 output level, 2 LFO rate, 3 LFO depth; the
// dry/wet law is the split law.

#include <cstdint>

#include "effects/SplitLawEffectDsp.h"

namespace pelm::synth {

class DecimatorDsp : public SplitLawEffectDsp {
public:
    static constexpr int kOwnParamCount = 7;  // 32..38
    static constexpr int kStageCount = 3;

    struct Stage {
        float preL, preR;    // pre-filter
        float dampL, dampR;  // high-damp low-pass
    };

    // Effect memory layout; InitState loads it from its template (maximum step 2^30, the rest 0).
    struct State {
        float maxStep[4];
        float heldL, heldR;
        Stage stage[kStageCount];
        float dampL, dampR;  // damp coefficients
        int32_t maskL, maskR;
        float depthScale;
        float baseStep;
        float preCoefficient;
        int32_t lfoIncrement;
        uint32_t lfoPhase;
        uint32_t accumulator;
    };

    DecimatorDsp(FxWorkArea* area, int32_t capacity);

    void Process(float** inputs, float** outputs, int32_t frames) override;
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override;
    float SetParameter(int32_t index, float value, int32_t sampleOffset) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;
    void SetSampleRate(float rate) override;
    void Reset() override;
    void InitState() override;
    void AttachWorkArea(FxWorkArea* area) override;

    // The effect's state in its work area (null without one), for inspection.
    const State* GetState() const { return m_pState; }
    // Sampling frequency after DMod and the limits (1000 Hz .. min(48000 Hz, host rate)).
    float GetEffectiveSamplingFrequency() const { return m_effectiveHz; }

private:
    template <bool Accumulate>
    void Run(float** inputs, float** outputs, int32_t frames);

    void LocateState(FxWorkArea* area);
    void LoadDecimatorDefaults();
    void UpdateDecimatorRate(int32_t sampleOffset);
    void UpdateDecimatorPreLpf(int32_t sampleOffset);
    void UpdateDecimatorLevel(int32_t sampleOffset);
    void UpdateDecimatorLfoRate(int32_t sampleOffset);
    void UpdateDecimatorDepth(int32_t sampleOffset);
    void UpdateDecimatorDamp(int32_t sampleOffset);

    float m_values[kOwnParamCount];
    State* m_pState = nullptr;
    float m_twoPow32OverFs = 89478.484375f;  // 2^32 / 48000 until a rate is set
    bool m_preLpf = true;
    float m_rateKnobHz = 12000.0f;
    float m_effectiveHz = 12000.0f;
    float m_level = 1.0f;
    float m_lfoHz = 0.2f;
    float m_depth = 0.0f;
    float m_highDampHz = 4161.0f;
};

}  // namespace pelm::synth
