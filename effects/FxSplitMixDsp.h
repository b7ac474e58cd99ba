#pragma once
// Frame and dry/wet law of the reverbs. The dry/wet share w drives two gains
// (the split law: both 0.75 at w = 0.5, so the middle is not a dip): the wet
// gain rides the first smoother's dry/wet lane, the dry gain second-smoother
// lane 0, and the mix is y = (wet x s1 + x x dry) x output gain.

#include "effects/CZ4410FxDsp.h"
#include "effects/FxDryWetLaw.h"

namespace pelm::z4410 {

inline constexpr int kLaneSplitDry = 0;  // second-smoother lane of the dry gain

class CFxSplitMixDsp : public CZ4410FxDsp {
public:
    using CZ4410FxDsp::CZ4410FxDsp;

    // w := clamp((2 amount - 1) bipolar + dryWetRaw, 0, 1) as the dry/wet target; the
    // wet and dry gains of the split law queued to their lanes.
    void UpdateDryWetDMod(int32_t sampleOffset) override {
        FxCommonState& c = Common();
        const float w = EffectiveDryWet(c.dryWetRaw, c.dryWetDModAmount, c.dryWetDModBipolar);
        const FxDryWetGains g = SplitDryWetLaw(w);
        PushParamEvent(&c.target[kLaneDryWet], w, sampleOffset);
        PushParamEvent(&c.increment[kLaneDryWet], SmoothIncrement(c.coefficient[kLaneDryWet], g.wet), sampleOffset);
        PushParamEvent(&c.increment2[kLaneSplitDry], SmoothIncrement(c.coefficient2[kLaneSplitDry], g.dry),
                       sampleOffset);
    }

protected:
    // The common frame with the split mix. wet(xL, xR, eL, eR) gets the input-gained
    // samples and writes the wet pair; it is called once per sample.
    template <bool Accumulate, class WetFn>
    void RunSplitMixFrame(float** inputs, float** outputs, int32_t frames, WetFn&& wet) {
        FxCommonState& c = Common();
        float* inL = inputs[0];
        float* inR = inputs[1];
        float* outL = outputs[0];
        float* outR = outputs[1];
        float inPeakL = c.inputPeak[0], inPeakR = c.inputPeak[1];
        float outPeakL = c.outputPeak[0], outPeakR = c.outputPeak[1];
        for (int32_t i = 0; i < frames; ++i) {
            ApplyDueEvents(i);
            const float dryL = FlushInput(inL[i]);
            const float dryR = FlushInput(inR[i]);
            inL[i] = dryL;
            inR[i] = dryR;
            const FrameLanes s = StepFirstSmoother();
            StepSecondSmoother(1);
            const float dry = c.smoothed2[kLaneSplitDry];
            const float xL = dryL * s.inputGain;
            const float xR = dryR * s.inputGain;
            inPeakL = std::fmax(inPeakL, std::fabs(xL));
            inPeakR = std::fmax(inPeakR, std::fabs(xR));
            float eL = 0.0f, eR = 0.0f;
            wet(xL, xR, eL, eR);
            const float yL = (eL * s.dryWet + xL * dry) * s.outputGain;
            const float yR = (eR * s.dryWet + xR * dry) * s.outputGain;
            outPeakL = std::fmax(outPeakL, std::fabs(yL));
            outPeakR = std::fmax(outPeakR, std::fabs(yR));
            WriteOutput<Accumulate>(outL[i], FinishFrameSample(yL, s.bypass, dryL));
            WriteOutput<Accumulate>(outR[i], FinishFrameSample(yR, s.bypass, dryR));
        }
        StorePeaks(inPeakL, inPeakR, outPeakL, outPeakR);
    }
};

}  // namespace pelm::z4410
