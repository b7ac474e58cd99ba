#pragma once
// "Talking Modulator": the two inputs mixed to mono drive four parallel
// state-variable band-passes (formants) whose frequencies and damping glide
// between three chosen vowels (Top, Center, Bottom), steered by a manual
// position or a triangle LFO that can follow the tempo. The formant sum is the
// wet signal of both channels. DMod slot 0 steers the position, slot 1 shifts
// the free LFO rate; the dry/wet law is the split law.

#include <cstdint>

#include "effects/SplitLawEffectDsp.h"
#include "effects/FxSweepLfo.h"

namespace pelm::synth {

class TalkingModulatorDsp : public SplitLawEffectDsp {
public:
    static constexpr int kOwnParamCount = 12;  // 32..43
    static constexpr int kFormantCount = 4;
    static constexpr int kVowelCount = 5;

    // Coefficient rows of the three voices.
    enum Voice : int { kVoiceTop = 0, kVoiceCenter = 1, kVoiceBottom = 2, kVoiceCount = 3 };

    // Effect memory layout (all zero after InitState).
    struct State {
        int32_t sweepFlag;  // all bits set: LFO, 0: manual
        int32_t reserved[3];
        float band[kFormantCount];
        float low[kFormantCount];
        float f[kVoiceCount][kFormantCount];  // frequency coefficients
        float q[kVoiceCount][kFormantCount];  // damping coefficients
        uint32_t lfoPhase;
        uint32_t lfoIncrement;
    };

    TalkingModulatorDsp(FxWorkArea* area, int32_t capacity);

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

    // The effect's state in its work area (null without one), for inspection.
    const State* GetState() const { return m_pState; }

private:
    template <bool Accumulate>
    void Run(float** inputs, float** outputs, int32_t frames);

    void LocateState(FxWorkArea* area);
    void LoadTalkDefaults();
    void UpdateTalkLfoRate(int32_t sampleOffset);
    void UpdateTopFormants(int32_t sampleOffset) { UpdateFormants(kVoiceTop, sampleOffset); }
    void UpdateCenterFormants(int32_t sampleOffset) { UpdateFormants(kVoiceCenter, sampleOffset); }
    void UpdateBottomFormants(int32_t sampleOffset) { UpdateFormants(kVoiceBottom, sampleOffset); }
    void UpdateFormants(Voice voice, int32_t sampleOffset);
    void PushPositionTarget(float position, int32_t sampleOffset);

    float m_values[kOwnParamCount];
    State* m_pState = nullptr;
    float m_position = 0.5f;        // last position target, from Manual Voice Control or DMod slot 0
    FxSweepRate m_rate;
    float m_lastDModPosition = 0.0f;
    float m_resonance = 0.5f * 0.99996948f;
    float m_formantShift = 0.0f;
    int32_t m_vowel[kVoiceCount] = {1, 0, 2};
};

}  // namespace pelm::synth
