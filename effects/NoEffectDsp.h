#pragma once
// "No Effect": the common frame with the gained input clamped to [-1, 1] as the
// wet signal. The dry/wet DMod (parameters 4-7) is not offered, so those rows
// have empty names and labels.

#include "effects/EffectDsp.h"

namespace pelm::synth {

class NoEffectDsp : public EffectDsp {
public:
    NoEffectDsp(FxWorkArea* area, int32_t capacity);

    void Process(float** inputs, float** outputs, int32_t frames) override;
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override;
    void GetParameterLabel(int32_t index, char* text) override;
    void GetParameterName(int32_t index, char* text) override;

private:
    template <bool Accumulate>
    void Run(float** inputs, float** outputs, int32_t frames) {
        RunCommonFrame<Accumulate>(inputs, outputs, frames, [](float& l, float& r) {
            l = Clamp(l, -1.0f, 1.0f);
            r = Clamp(r, -1.0f, 1.0f);
        });
    }
};

}  // namespace pelm::synth
