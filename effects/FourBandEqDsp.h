#pragma once
// "4 Band EQ": per channel an input trim and four cascaded sections. Band 1 is
// a peaking or a first-order low shelf, band 4 a peaking or a first-order high
// shelf, bands 2 and 3 always peaking. DMod slot 0 moves band 2's gain.
// Coefficient updates reach the state through the parameter queue, so a change
// lands at its sample offset.

#include <cstdint>

#include "effects/EffectDsp.h"
#include "effects/FxBandCoefficientMailbox.h"
#include "engine/DspMath.h"

namespace pelm::synth {

class FourBandEqDsp : public EffectDsp {
public:
    static constexpr int kOwnParamCount = 15;
    static constexpr int kBandCount = 4;

    FourBandEqDsp(FxWorkArea* area, int32_t capacity);

    void Process(float** inputs, float** outputs, int32_t frames) override;
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override;
    float SetParameter(int32_t index, float value, int32_t sampleOffset) override;
    float GetParameterDefault(int32_t index) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;
    void SetSampleRate(float rate) override;
    void Reset() override;
    void InitState() override;
    void AttachWorkArea(FxWorkArea* area) override;
    // Applies the block's queued writes and publishes the coefficients they leave.
    void EndBlock() override;

    // The coefficients a band runs (in the feedback-sign form of the sections), as last
    // published: after each block, parameter change and rate change. Any thread may read
    // them; all bands come from one published state. False while nothing is published.
    bool ReadBandCoefficients(FilterCoefficients (&out)[kBandCount]) const { return m_published.Read(out); }
    // One band of the same; all zero outside the range or before the first publication.
    FilterCoefficients GetBandCoefficients(int band) const;

private:
    // Each coefficient as a left and a right copy, in the order the queue writes them.
    struct SectionCoefficients {
        float b0[2], b1[2], b2[2], a1[2], a2[2];
    };
    struct SectionHistory {
        float y1[2], y2[2];
    };
    struct State {
        float trim[2];
        float x1[2], x2[2];                // input of section 1
        SectionHistory out[kBandCount];    // output of section k, input of section k + 1
        SectionCoefficients coefficients[kBandCount];
    };
    struct Band {
        int32_t type;  // 0 peaking, 1 shelving
        float hz;
        float q;
        float gain;    // linear
        float k;       // pre-warped tangent
        float w;       // 2 pi f / fs
        float gainDb;
    };

    template <bool Accumulate>
    void Run(float** inputs, float** outputs, int32_t frames);

    void LocateState(FxWorkArea* area);
    float SetOwnParameter(int32_t index, float value, int32_t sampleOffset);
    void PublishBands();
    void LoadEq4Defaults();
    void UpdateEqBandPrewarp(int band);
    void UpdateEqBandCoefficients(int band, int32_t sampleOffset);
    void SetEqBandGain(float db, int band, int32_t sampleOffset);
    void UpdateEqBand2Gain(int32_t sampleOffset);

    float m_values[kOwnParamCount];
    Band m_bands[kBandCount];
    State* m_pState = nullptr;
    FxBandCoefficientMailbox<kBandCount> m_published;
};

}  // namespace pelm::synth
