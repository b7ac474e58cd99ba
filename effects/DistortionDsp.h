#pragma once
// "Distortion": three characters ("Brennix", "Soft Clip", "Hard Clip") with drive,
// tone and mix, run by the distortion engine on each stereo sample inside the
// common frame. The engine keeps its own state and glides; no DMod targets.

#include <cstdint>

#include "effects/EffectDsp.h"
#include "effects/FxDistortionEngine.h"

namespace pelm::synth {

class DistortionDsp : public EffectDsp {
public:
    static constexpr int kOwnParamCount = 4;  // 32..35

    DistortionDsp(FxWorkArea* area, int32_t capacity);

    void Process(float** inputs, float** outputs, int32_t frames) override;
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override;
    float SetParameter(int32_t index, float value, int32_t sampleOffset) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;
    void SetSampleRate(float rate) override;
    void Reset() override;
    void InitState() override;

    const orvel::effector::Distortion& GetEngine() const { return m_engine; }

private:
    template <bool Accumulate>
    void Run(float** inputs, float** outputs, int32_t frames) {
        RunCommonFrame<Accumulate>(inputs, outputs, frames, [this](float& l, float& r) {
            float* frame[2] = {&l, &r};
            m_engine.Process(frame, frame, 1);
        });
    }

    float m_values[kOwnParamCount];
    orvel::effector::Distortion m_engine;
};

}  // namespace pelm::synth
