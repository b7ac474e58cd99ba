#pragma once
// "Stereo/Cross Delay": a two-channel delay with its own time (milliseconds, or
// a note value times a count at a tempo) and feedback per side, high- and
// low-damp filters on the echoes, an input trim and a spread of the delayed
// pair. Stereo feeds each side back into itself; Cross feeds it into the other
// side and plays it there (ping-pong). DMod slots 0, 1 and 2 drive the left and
// right feedback and the input level; the dry/wet law is the split law.

#include <cstdint>

#include "effects/FxDampingFilter.h"
#include "effects/SplitLawEffectDsp.h"

namespace pelm::synth {

class StereoCrossDelayDsp : public SplitLawEffectDsp {
public:
    static constexpr int kOwnParamCount = 15;  // 32..46
    static constexpr uint32_t kRingFrames = 131072;
    static constexpr uint32_t kRingMask = kRingFrames - 1;

    StereoCrossDelayDsp(FxWorkArea* area, int32_t capacity);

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
    static constexpr int kLeft = 0;
    static constexpr int kRight = 1;
    static constexpr int32_t kRoutingStereo = -1;
    static constexpr int32_t kRoutingCross = 0;

    // Effect memory layout; left then right in each pair.
    struct State {
        int32_t length[2];   // samples
        float highDamp[2];   // low-pass coefficient g
        float lowDamp[2];    // high-pass coefficient c
        FxDampState damp[2];
        int32_t routing[2];  // kRoutingStereo or kRoutingCross
        float source[2];     // filtered echoes as routed, fed back on the next sample
        float spread[2];     // 0..1
        uint32_t counter;
    };

    template <bool Accumulate>
    void Run(float** inputs, float** outputs, int32_t frames);

    void LocateState(FxWorkArea* area);
    void LoadCrossDelayDefaults();
    void UpdateCrossDelayLength(int channel, int32_t sampleOffset);
    void UpdateCrossDelayFeedback(int channel, int32_t sampleOffset);
    void UpdateCrossDelayInputLevel(int32_t sampleOffset);
    void UpdateCrossDelayHighDamp(int32_t sampleOffset);
    void UpdateCrossDelayLowDamp(int32_t sampleOffset);

    float m_values[kOwnParamCount];
    State* m_pState = nullptr;
    float* m_pRing = nullptr;  // kRingFrames frames of (left, right)
    float m_feedback[2] = {};
    float m_inputTrim = 1.0f;
    float m_highDampHz = 20001.0f;
    float m_lowDampHz = 1.0f;
    int32_t m_delayMs[2] = {};
    bool m_tempoSync = false;
    float m_tempo = 19.0f;
    int32_t m_baseNote = 6;
    int32_t m_times[2] = {1, 1};
    bool m_cut[2] = {};
};

}  // namespace pelm::synth
