#pragma once
// "Compressor": a feed-forward stereo compressor working in decibels. A side-chain
// filter shapes the detector signal, an RMS or peak detector with attack and release
// feeds a soft-knee gain computer, and the gain is applied at four times the sample
// rate to the audio delayed by an optional look-ahead. The detector follows the
// left, the right, their average, or each channel its own level. Trigger Monitor
// plays the side-chain signal; DMod slot 0 moves the output gain; GetMeter(0/1)
// is each channel's largest gain reduction in dB.

#include <array>
#include <cstdint>

#include "effects/EffectDsp.h"
#include "effects/FxMeterRearm.h"
#include "effects/FxPolyphase4x.h"
#include "effects/FxSection.h"

namespace pelm::synth {

// 10 log10(1 + j / 8191), j = 0..8192: the fraction part of a level in dB.
inline constexpr int kCompTableSize = 8193;
extern const std::array<float, kCompTableSize> CompLogTable;
// 10^(-8 j / 8191): the linear gain of a reduction of 160 j / 8191 dB.
extern const std::array<float, kCompTableSize> CompGainTable;

class CompressorDsp : public EffectDsp {
public:
    static constexpr int kOwnParamCount = 14;
    static constexpr uint32_t kRingFrames = 2048;

    CompressorDsp(FxWorkArea* area, int32_t capacity);

    void Process(float** inputs, float** outputs, int32_t frames) override;
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override;
    float SetParameter(int32_t index, float value, int32_t sampleOffset) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;
    float GetMeter(int32_t index) override;
    void SetSampleRate(float rate) override;
    void Reset() override;
    void InitState() override;
    void AttachWorkArea(FxWorkArea* area) override;

private:
    // Groups written together by one parameter change, each pushed as 16-byte values.
    struct alignas(16) SourceMix {
        float weightLeft, weightRight;
        int32_t ownLevel;  // each channel follows its own level
        int32_t unused;
    };
    struct alignas(16) Detector {
        float factor;  // 1.0 RMS (the level is a power), 2.0 peak
        int32_t peak;
        int32_t unused[2];
    };
    struct alignas(16) Knee {
        float slope;         // (1 - slope) / 2 / width inside the knee
        float oneMinusSlope;
        float threshold;     // dB
        float lower;         // dB
        float upper;         // dB
        float unused[3];
    };
    struct alignas(16) SideChain {
        FilterCoefficients c;
        float unused[3];
    };
    struct State {
        float peakDecay;
        float smootherCoefficient;
        float smootherComplement;  // 1 - coefficient
        FxSectionState sideChainHistory[2];
        float peakEnvelope[2];
        float level[2];
        float smoothedGain[2];
        FxDecimatorHistory products[2];
        SourceMix source;
        Detector detector;
        Knee knee;
        SideChain sideChain;
        float attack;
        float release;
        float meter[2];
        int32_t triggerMonitor;
        int32_t lookAhead;  // frames
        uint32_t counter;
    };

    template <bool Accumulate>
    void Run(float** inputs, float** outputs, int32_t frames);

    void LocateState(FxWorkArea* area);
    void ResetObjectFields();
    void PushKnee(int32_t sampleOffset);
    void PushAttack(int32_t sampleOffset);
    void PushRelease(int32_t sampleOffset);
    void PushSideChain(int32_t sampleOffset);
    void PushOutputGain(int32_t sampleOffset);
    template <class T>
    void PushBlock(T& target, const T& value, int32_t sampleOffset);

    float m_values[kOwnParamCount];
    State* m_pState = nullptr;
    float* m_pRing = nullptr;
    float m_outputGainDb = 0.0f;
    float m_attackMs = 1.35f;
    float m_releaseMs = 123.0f;
    float m_oneMinusSlope = 0.0f;
    float m_thresholdDb = 0.0f;
    float m_kneeWidthDb = 20.0f;
    float m_attackFactor = 0.0f;  // 0.1^(1000 / (rate * attack ms))
    bool m_lookAheadOn = true;
    bool m_sideChainOn = false;
    int32_t m_sideChainType = 1;
    float m_sideChainHz = 100.0f;
    float m_sideChainQ = 5.0f;
    FxMeterRearm<2> m_meters;
};

}  // namespace pelm::synth
