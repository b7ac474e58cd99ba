#pragma once
// "Exciter/Enhancer": per channel a trim and a two-band first-order shelving EQ,
// then an exciter that emphasises the band picked by a short fractional delay
// (a symmetric three-tap comb around the delayed sample), then an enhancer that
// adds a delayed, inverted copy of the other channel. DMod slots 0, 1 and 2 move
// the exciter blend, the emphatic point and the enhancer depth.

#include <cstdint>

#include "effects/EffectDsp.h"

namespace pelm::synth {

class ExciterDsp : public EffectDsp {
public:
    static constexpr int kOwnParamCount = 8;
    static constexpr uint32_t kExciterFrames = 64;
    static constexpr uint32_t kEnhancerFrames = 16384;

    ExciterDsp(FxWorkArea* area, int32_t capacity);

    void Process(float** inputs, float** outputs, int32_t frames) override;
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override;
    float SetParameter(int32_t index, float value, int32_t sampleOffset) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;
    void SetSampleRate(float rate) override;
    void Reset() override;
    void InitState() override;
    void AttachWorkArea(FxWorkArea* area) override;

private:
    // b0, b1, a1 of one first-order section, each for left and right.
    struct ShelfCoefficients {
        float b0[2], b1[2], a1[2];
    };
    struct ChannelHistory {
        float u1, u2;  // the low section's last two outputs
        float z1;      // the high section's last output
        float x1;      // the last input
    };
    struct State {
        uint32_t exciterMask;
        uint32_t enhancerMask;
        float trim[2];
        ShelfCoefficients shelf[2];  // 0 low, 1 high
        ChannelHistory history[2];
        int32_t enhancerDelay[2];    // DL (right into left), DR (left into right), in frames
        uint32_t counter;            // counts down; every index is (counter + delay) & mask
    };
    // One exciter frame: the EQ output of each channel and its emphasis difference.
    struct ExciterEntry {
        float z[2];
        float d[2];
    };
    struct EnhancerEntry {
        float e[2];
    };

    template <bool Accumulate>
    void Run(float** inputs, float** outputs, int32_t frames);

    void LocateState(FxWorkArea* area);
    void LoadObjectDefaults();
    void UpdateExciterBlend(int32_t sampleOffset);
    void UpdateEmphaticPoint(int32_t sampleOffset);
    void UpdateEnhancerDepth(int32_t sampleOffset);
    void UpdateExciterEq(int section, int32_t sampleOffset);
    void SetEnhancerDelay(int channel, float knob, int32_t sampleOffset);

    float m_values[kOwnParamCount];
    float m_blend = 0.5f;     // Exciter Blend / 100
    float m_emphatic = 2.0f;  // Emphatic Point / 10
    float m_depth = 0.0f;     // Enhancer Depth / 100
    float m_gainDb[2] = {0.0f, 0.0f};
    float m_shelfK[2] = {0.0f, 0.0f};
    State* m_pState = nullptr;
    ExciterEntry* m_pExciter = nullptr;
    EnhancerEntry* m_pEnhancer = nullptr;
};

}  // namespace pelm::synth
