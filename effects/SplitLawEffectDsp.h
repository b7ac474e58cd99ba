#pragma once
// Split dry/wet frame of the delay effects and the reverbs. The effective dry/wet
// share w drives two gains by the split law (both 0.75 at w = 0.5, so the middle is
// not a dip): the wet gain rides the first smoother's dry/wet lane, the dry gain a
// second-smoother lane (1 for the delays, 0 for the reverbs), and the mix is
// y = (wet x s1 + x x dry) x output gain. The effects keep their own smoothed
// targets in the other second-smoother lanes.

#include "effects/EffectDsp.h"
#include "effects/FxDryWetLaw.h"

namespace pelm::synth {

inline constexpr int kLaneDelayDry = 1;  // second-smoother lane of the delays' dry gain

// How an effect steps its second-smoother lanes.
enum class FxLaneForm {
    kOffset,  // s := s c + k - 0.01, k = (1 - c) target + 0.01 (the base's form)
    kPlain,   // s := flush(s c + k), k = (1 - c) target
};

class SplitLawEffectDsp : public EffectDsp {
public:
    SplitLawEffectDsp(FxWorkArea* area, int32_t capacity, FxLaneForm form, int laneCount, int dryLane = kLaneDelayDry)
        : EffectDsp(area, capacity), m_form(form), m_laneCount(laneCount), m_dryLane(dryLane) {}

    // w := clamp((2 amount - 1) bipolar + dryWetRaw, 0, 1) as the dry/wet target; the
    // wet and dry gains of the split law queued to their lanes.
    void UpdateDryWetDMod(int32_t sampleOffset) override {
        FxCommonState& c = Common();
        const float w = EffectiveDryWet(c.dryWetRaw, c.dryWetDModAmount, c.dryWetDModBipolar);
        const FxDryWetGains g = SplitDryWetLaw(w);
        PushParamEvent(&c.target[kLaneDryWet], w, sampleOffset);
        PushParamEvent(&c.increment[kLaneDryWet], SmoothIncrement(c.coefficient[kLaneDryWet], g.wet), sampleOffset);
        PushSecondLaneTarget(m_dryLane, g.dry, sampleOffset);
    }

protected:
    // Queues the step term of a second-smoother lane for its target in this effect's form.
    void PushSecondLaneTarget(int lane, float target, int32_t sampleOffset) {
        if (m_form == FxLaneForm::kPlain) {
            PushSecondLanePlainTarget(lane, target, sampleOffset);
        } else {
            EffectDsp::PushSecondLaneTarget(lane, target, sampleOffset);
        }
    }

    // The common frame with the split mix. core(xL, xR, oL, oR) gets the input-gained
    // samples after the second-smoother lanes have stepped and writes the wet pair;
    // it is called once per sample.
    template <bool Accumulate, class CoreFn>
    void RunDelayMixFrame(float** inputs, float** outputs, int32_t frames, CoreFn&& core) {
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
            StepSecondLanes(c);
            const float dry = c.smoothed2[m_dryLane];
            const float xL = dryL * s.inputGain;
            const float xR = dryR * s.inputGain;
            inPeakL = PeakOf(inPeakL, xL);
            inPeakR = PeakOf(inPeakR, xR);
            float oL = 0.0f, oR = 0.0f;
            core(xL, xR, oL, oR);
            const float yL = (oL * s.dryWet + dry * xL) * s.outputGain;
            const float yR = (oR * s.dryWet + dry * xR) * s.outputGain;
            outPeakL = PeakOf(outPeakL, yL);
            outPeakR = PeakOf(outPeakR, yR);
            WriteOutput<Accumulate>(outL[i], FinishFrameSample(yL, s.bypass, dryL));
            WriteOutput<Accumulate>(outR[i], FinishFrameSample(yR, s.bypass, dryR));
        }
        StorePeaks(inPeakL, inPeakR, outPeakL, outPeakR);
    }

private:
    void StepSecondLanes(FxCommonState& c) {
        if (m_form == FxLaneForm::kPlain) {
            for (int k = 0; k < m_laneCount; ++k)
                c.smoothed2[k] = SmoothStepPlain(c.smoothed2[k], c.coefficient2[k], c.increment2[k]);
        } else {
            StepSecondSmoother(m_laneCount);
        }
    }

    FxLaneForm m_form;
    int m_laneCount;
    int m_dryLane;
};

}  // namespace pelm::synth
