#pragma once
// "Mastering Limiter": a look-ahead brick-wall limiter for the stereo sum. The
// louder channel's peak over 65 samples sets the gain that brings it to full scale
// (Threshold acts as drive: below it the gain is 1 / threshold), the gain recovers
// with the release, a 65-tap window smooths it, and the audio is delayed by 64
// samples so the smoothed gain is at its lowest when a peak leaves the delay.
// Output Ceiling scales the limited signal; GetMeter(0) is the smallest gain.

#include <array>
#include <cstdint>

#include "effects/EffectDsp.h"
#include "effects/FxMeterRearm.h"

namespace pelm::synth {

// The 65 weights of the gain-smoothing window: a Hann window w[m] = (1 - cos(2 pi (m + 1) / 66)) / 66
// with h[k] = w[k] at multiples of 4, w[k - 4] elsewhere and 0 for k = 1, 2, 3.
inline constexpr int kLimiterWindowLength = 65;
extern const std::array<float, kLimiterWindowLength> LimiterGainWindow;

class MasteringLimiterDsp : public EffectDsp {
public:
    static constexpr int kOwnParamCount = 3;
    static constexpr uint32_t kLookAheadFrames = 64;
    // Longest stretch processed in one pass; longer calls are processed in slices.
    static constexpr int32_t kMaxSliceFrames = 16384;

    MasteringLimiterDsp(FxWorkArea* area, int32_t capacity);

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
    struct State {
        float threshold;  // linear
        float ceiling;    // linear
        float peakWindow[kLookAheadFrames];
        float meter;
        float release;    // factor per sample
        float gain;
        uint32_t counter;
    };

    template <bool Accumulate>
    void Run(float** inputs, float** outputs, int32_t frames);
    template <bool Accumulate>
    void RunSlice(float** inputs, float** outputs, int32_t first, int32_t count, float& meter);

    void LocateState(FxWorkArea* area);
    void PushRelease(int32_t sampleOffset);

    float m_values[kOwnParamCount];
    State* m_pState = nullptr;
    float* m_pDelay = nullptr;    // 64 stereo frames
    float* m_pHistory = nullptr;  // 64 + kMaxSliceFrames gains
    float m_releaseMs = 1.0f;
    FxMeterRearm<1> m_meter;
};

}  // namespace pelm::synth
