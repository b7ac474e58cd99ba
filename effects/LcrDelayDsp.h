#pragma once
// "LCR BPM Delay": a tempo-synchronised three-tap delay. Both inputs are summed
// into one line read at a left, a centre and a right tap, each a note value
// times a count at a tempo. Only the centre tap feeds back, through the high-
// and low-damp filters; the left output carries the left and centre taps, the
// right output the right and centre taps, with a spread towards the mean. DMod
// slot 0 drives the feedback, slot 1 the input level; the dry/wet law is the
// split law.

#include <cstdint>

#include "effects/FxDampingFilter.h"
#include "effects/SplitLawEffectDsp.h"

namespace pelm::synth {

class LcrDelayDsp : public SplitLawEffectDsp {
public:
    static constexpr int kOwnParamCount = 16;  // 32..47
    static constexpr int kTapCount = 3;
    static constexpr uint32_t kRingFrames = 262144;
    static constexpr uint32_t kRingMask = kRingFrames - 1;

    LcrDelayDsp(FxWorkArea* area, int32_t capacity);

    void Process(float** inputs, float** outputs, int32_t frames) override;
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override;
    float SetParameter(int32_t index, float value, int32_t sampleOffset) override;
    float GetParameterDefault(int32_t index) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;
    void SetTempo(float bpm) override;
    void SetSampleRate(float rate) override;
    void Reset() override;
    void InitState() override;
    void AttachWorkArea(FxWorkArea* area) override;

private:
    static constexpr int kTapL = 0;
    static constexpr int kTapC = 1;
    static constexpr int kTapR = 2;

    // Effect memory layout.
    struct State {
        int32_t length[kTapCount];  // samples: left, centre, right
        float levelL;
        float levelR;
        float levelC;
        float spread[2];            // 0.5..1, left then right
        float highDamp;             // low-pass coefficient g
        float lowDamp;              // high-pass coefficient c
        FxDampState damp;           // its high-pass output is the feedback source
        uint32_t counter;
    };

    template <bool Accumulate>
    void Run(float** inputs, float** outputs, int32_t frames);

    void LocateState(FxWorkArea* area);
    void LoadLcrDelayDefaults();
    void UpdateLcrDelayLength(int tap);
    void UpdateLcrDelayFeedback(int32_t sampleOffset);
    void UpdateLcrDelayInputLevel(int32_t sampleOffset);
    void UpdateLcrDelayHighDamp(int32_t sampleOffset);
    void UpdateLcrDelayLowDamp(int32_t sampleOffset);

    float m_values[kOwnParamCount];
    State* m_pState = nullptr;
    float* m_pRing = nullptr;
    float m_feedback = 0.1f;
    float m_inputTrim = 1.0f;
    float m_tempo = 19.0f;
    int32_t m_baseNote[kTapCount] = {2, 8, 4};
    int32_t m_times[kTapCount] = {3, 1, 1};
    float m_highDampHz = 20001.0f;
    float m_lowDampHz = 1.0f;
    bool m_cut[kTapCount] = {};
};

}  // namespace pelm::synth
