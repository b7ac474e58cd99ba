#pragma once
// "Phaser": per channel four first-order all-pass stages share one coefficient
// that an LFO sweeps (triangle or parabolic sine, shaped, with a left-right
// phase difference, free or tempo-synced); the chain's output is fed back
// through a damping low-pass. The dry/wet control is signed: a negative wet
// amount inverts the all-pass signal. DMod slot 0 drives the LFO frequency,
// slot 1 the depth. Above 72 kHz each stage's delay element stretches to 2, 3
// or 4 samples, so the sweep keeps its frequency range.
//
// Second-smoother lane 0 carries the depth, lane 1 the dry gain; the first
// smoother's dry/wet lane carries the signed wet gain.

#include <cstdint>

#include "effects/SplitLawEffectDsp.h"
#include "effects/FxSweepLfo.h"

namespace pelm::synth {

class PhaserDsp : public SplitLawEffectDsp {
public:
    static constexpr int kOwnParamCount = 12;  // 32..43
    static constexpr int kStageCount = 4;
    static constexpr uint32_t kRowCount = 4;
    static constexpr uint32_t kRowMask = kRowCount - 1;

    PhaserDsp(FxWorkArea* area, int32_t capacity);

    void Process(float** inputs, float** outputs, int32_t frames) override;
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override;
    // Waveform and Tempo Sync come back as 0 or 1, Base Note and LFO Times quantised.
    float SetParameter(int32_t index, float value, int32_t sampleOffset) override;
    float GetParameterDefault(int32_t index) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;
    void SetTempo(float bpm) override;
    // Signed law: w in [-1, 1]; the split law at |w|, wet gain with the sign of w.
    void UpdateDryWetDMod(int32_t sampleOffset) override;
    void SetSampleRate(float rate) override;
    void Reset() override;
    void InitState() override;
    void AttachWorkArea(FxWorkArea* area) override;

    // Samples of each stage's delay element at a rate: 1 below 72 kHz up to 4 from 168 kHz.
    static uint32_t StageDelayForRate(float rate);

private:
    struct State {
        int32_t waveform[2];   // kSweepTriangle or kSweepSine (always equal)
        float shape[2];
        float damping[2];
        float resonance[2];
        float dampState[2];
        float manual;
        uint32_t lfoPhase;
        int32_t phaseOffset;
        int32_t lfoIncrement;
        uint32_t writeIndex;   // counts down
        uint32_t stageDelay;   // 1..4 rows
    };
    // One row of the ring: the chain input and the four stage outputs, {L, R} each.
    struct RingRow {
        float input[2];
        float stage[kStageCount][2];
        float unused[2];
    };

    template <bool Accumulate>
    void Run(float** inputs, float** outputs, int32_t frames);

    void LocateState(FxWorkArea* area);
    void LoadPhaserDefaults();
    void UpdatePhaserLfoRate(int32_t sampleOffset);
    void UpdatePhaserDepth(int32_t sampleOffset);
    void UpdatePhaserDamping(int32_t sampleOffset);

    float m_values[kOwnParamCount];
    State* m_pState = nullptr;
    RingRow* m_pRows = nullptr;  // kRowCount rows
    FxSweepRate m_rate;
    float m_depth = 0.3f;
    float m_highDamp = 20001.0f;
};

}  // namespace pelm::synth
