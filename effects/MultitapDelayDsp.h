#pragma once
// "Multitap Chorus/Delay": both inputs mixed to mono into one delay line read
// by four taps, each with its own time, triangle-LFO depth, level and pan; tap 1
// feeds back into the line. Short times with depth make a chorus, long ones a
// multitap delay. The four LFOs share one rate and phase. DMod slot 0 drives the
// tap-1 feedback; the dry/wet law is the split law.

#include <cstdint>

#include "effects/SplitLawEffectDsp.h"

namespace pelm::synth {

class MultitapDelayDsp : public SplitLawEffectDsp {
public:
    static constexpr int kTapCount = 4;
    static constexpr int kOwnParamCount = 18;  // 32..49
    static constexpr uint32_t kLineFrames = 131072;
    static constexpr uint32_t kLineMask = kLineFrames - 1;
    // Longest modulation in samples (depth 30), at every rate.
    static constexpr float kMaxDepthSamples = 480.0f;

    MultitapDelayDsp(FxWorkArea* area, int32_t capacity);

    void Process(float** inputs, float** outputs, int32_t frames) override;
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override;
    float SetParameter(int32_t index, float value, int32_t sampleOffset) override;
    float GetParameterDefault(int32_t index) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;
    void SetSampleRate(float rate) override;
    void Reset() override;
    void InitState() override;
    void AttachWorkArea(FxWorkArea* area) override;

    // Knob curves: LFO rate (Hz), tap time (ms) and modulation depth (samples) of r.
    static float LfoCurve(float r);
    static float DelayCurve(float r);
    static float DepthCurve(float r);

private:
    struct State {
        uint32_t lfoIncrement[kTapCount];
        uint32_t lfoPhase[kTapCount];
        float baseDelay[kTapCount];  // samples
        float depth[kTapCount];      // samples
        float gainL[kTapCount];
        float gainR[kTapCount];
        float feedbackSample;        // tap 1's last output
        uint32_t writeIndex;
    };

    template <bool Accumulate>
    void Run(float** inputs, float** outputs, int32_t frames);

    void LocateState(FxWorkArea* area);
    void LoadMultitapDefaults();
    void WriteLfoIncrement();
    void UpdateTapFeedback(int32_t sampleOffset);
    void UpdateTapGains(int tap, int32_t sampleOffset);
    void UpdateTapDelay(int tap, int32_t sampleOffset);

    float m_values[kOwnParamCount];
    State* m_pState = nullptr;
    float* m_pLine = nullptr;
    float m_lfoHz = 1.0f;
    float m_feedback = 0.2f;
    float m_delayMs[kTapCount] = {};
    float m_level[kTapCount] = {};
    float m_pan[kTapCount] = {};
};

}  // namespace pelm::synth
