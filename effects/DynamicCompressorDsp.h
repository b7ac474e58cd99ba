#pragma once
// "Dynamic Compressor": a one-knob stereo compressor. A peak detector with a fixed
// release and an adjustable attack follows the undelayed input, a recursive gain
// law pulls the level towards a floor set by Sensitivity, and a make-up gain tied
// to the same knob restores loudness. The signal path passes a trim and a two-shelf
// pre-EQ and a short delay, so the gain acts on audio that arrives a little later.
// DMod slot 0 drives the output level; GetMeter(0/1) is each channel's smallest gain.

#include <cstdint>

#include "effects/EffectDsp.h"
#include "effects/FxMeterRearm.h"
#include "effects/FxSection.h"

namespace pelm::synth {

class DynamicCompressorDsp : public EffectDsp {
public:
    static constexpr int kOwnParamCount = 7;
    static constexpr uint32_t kRingFrames = 256;

    DynamicCompressorDsp(FxWorkArea* area, int32_t capacity);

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
    // Shelf coefficients of one section, pushed as one 16-byte value.
    struct ShelfCoefficients {
        float b0, b1, a1, unused;
    };
    // Effect memory layout (both channels share the knob-derived values).
    struct State {
        float trim;
        float weights[4];  // left from left, right from right, right from left, left from right
        float envelope[2];
        float envelopeDecay;
        float smoothed[2];
        float attack;
        float floorK;
        float makeUp;
        float gain[2];
        alignas(16) ShelfCoefficients lowShelf;
        alignas(16) ShelfCoefficients highShelf;
        FxSectionState lowHistory[2];
        FxSectionState highHistory[2];
        float meter[2];
        uint32_t counter;
        uint32_t delay;
    };

    template <bool Accumulate>
    void Run(float** inputs, float** outputs, int32_t frames);

    void LocateState(FxWorkArea* area);
    void ResetObjectFields();
    void PushShelves(int32_t sampleOffset, bool low, bool high);
    void PushOutputLevel(int32_t sampleOffset);
    void PushAttack(int32_t sampleOffset);

    float m_values[kOwnParamCount];
    State* m_pState = nullptr;
    float* m_pRing = nullptr;
    float m_outputLevel = 0.35f;
    float m_highK = 0.0f;
    float m_lowK = 0.0f;
    float m_highGain = 1.0f;
    float m_lowGain = 1.0f;
    float m_attackMs = 2.1f;
    FxMeterRearm<2> m_meters;
};

}  // namespace pelm::synth
