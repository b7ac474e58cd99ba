#pragma once
// "Multi Band Limiter": each channel is split by three parallel band-pass filters
// three octaves apart, each band is limited with one shared ratio, threshold,
// attack and release (a per-band offset scales what its detector sees), and the
// limited bands are summed with a gain adjustment that DMod slot 0 can move.
// GetMeter offers 18 meters: per band and channel the gain, detector and output level.

#include <cstdint>

#include "effects/EffectDsp.h"
#include "effects/FxMeterRearm.h"

namespace pelm::synth {

class MultiBandLimiterDsp : public EffectDsp {
public:
    static constexpr int kOwnParamCount = 8;
    static constexpr int kBandCount = 3;
    // GetMeter indexes: gains 0-5, detector levels 6-11, output levels 12-17
    // (each: left bands 0, 1, 2, then right bands 0, 1, 2).
    static constexpr int kMeterCount = 18;

    MultiBandLimiterDsp(FxWorkArea* area, int32_t capacity);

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
    struct BandFilter {
        float c0, c1, c2;
    };
    struct BandHistory {
        float x1, x2, y1, y2;
    };
    struct State {
        float envelopeDecay;
        float envelopeCeiling;
        BandHistory history[2][kBandCount];
        float envelope[2][kBandCount];
        float smoothed[2][kBandCount];
        float gain[2][kBandCount];
        float slope;
        float threshold;  // linear
        float attack;
        float release;
        float offset[kBandCount];  // linear
        BandFilter filter[kBandCount];
        float meter[kMeterCount];
    };

    template <bool Accumulate>
    void Run(float** inputs, float** outputs, int32_t frames);

    void LocateState(FxWorkArea* area);
    void PushOutputGain(int32_t sampleOffset);
    void PushAttack(int32_t sampleOffset);
    void PushRelease(int32_t sampleOffset);

    float m_values[kOwnParamCount];
    State* m_pState = nullptr;
    float m_gainAdjustDb = 5.0f;
    float m_attackMs = 1.35f;
    float m_releaseMs = 123.0f;
    FxMeterRearm<kMeterCount> m_meters;
};

}  // namespace pelm::synth
