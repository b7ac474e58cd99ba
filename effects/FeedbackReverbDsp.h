#pragma once
// "Feedback Reverb": the FennikFeedbackReverb engine behind the effect unit's
// parameters (Type, Time, Tone, Level), in the reverbs' frame and dry/wet law.
// The engine's delay lines live in the work area's effect memory.

#include "effects/FxFennikFeedbackReverb.h"
#include "effects/ReverbFrameDsp.h"

namespace pelm::synth {

inline constexpr int kFeedbackReverbParamType = 32;
inline constexpr int kFeedbackReverbParamTime = 33;
inline constexpr int kFeedbackReverbParamTone = 34;
inline constexpr int kFeedbackReverbParamLevel = 35;
inline constexpr int kFeedbackReverbOwnParamCount = 4;

class FeedbackReverbDsp : public ReverbFrameDsp {
public:
    FeedbackReverbDsp(FxWorkArea* area, int32_t capacity);

    // Both store their output: the engine's tail is never summed onto the host's buffer.
    void Process(float** inputs, float** outputs, int32_t frames) override;
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override;
    // 32..35 are quantised to their steps, applied to the engine at once and returned.
    float SetParameter(int32_t index, float value, int32_t sampleOffset) override;
    float GetParameter(int32_t index) override;
    float GetParameterDefault(int32_t index) override;
    void GetParameterLabel(int32_t index, char* text) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;
    void GetParameterName(int32_t index, char* text) override;
    void SetSampleRate(float rate) override;
    void Reset() override;
    void InitState() override;
    void AttachWorkArea(FxWorkArea* area) override;

    const pelm::plugin::effect::FennikFeedbackReverb& Engine() const { return m_engine; }

private:
    void Run(float** inputs, float** outputs, int32_t frames);
    static float* EngineBuffer(FxWorkArea* area);

    float m_values[kFeedbackReverbOwnParamCount];
    pelm::plugin::effect::FennikFeedbackReverb m_engine;
};

}  // namespace pelm::synth
