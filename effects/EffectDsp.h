#pragma once
// Base of every effect algorithm of the effect unit.
//
// How an algorithm plugs in (NoEffectDsp is the smallest complete example):
//
//   class FlangerDsp : public EffectDsp {
//   public:
//       FlangerDsp(FxWorkArea* area, int32_t capacity);   // locate state in area->effectMemory, load defaults
//       void Process(float** in, float** out, int32_t n) override          { Run<true>(in, out, n); }
//       void ProcessReplacing(float** in, float** out, int32_t n) override { Run<false>(in, out, n); }
//       float SetParameter(int32_t i, float v, int32_t offset) override;   // i >= 32 own; else base (or own law)
//       // UseOwnRows(kRows, m_values) in the constructor: the base then reads values, defaults,
//       // names, labels and display texts of 32..63 from the rows; UseDModTexts(kDModTexts) names
//       // what the DMod slots steer. Override those only for other common-parameter changes.
//       void GetParameterDisplay(int32_t i, char* text, float v) override;  // custom texts of v; the rest to the base
//       void SetTempo(float bpm) override;           // base stores it, then re-derive tempo-synced rates
//       void SetSampleRate(float rate) override;     // base (smoothing c), then rewrite rate-dependent values
//       void Reset() override;                       // base, then clear lines, filter states, LFO phases
//       void InitState() override;                   // base, then reload the effect memory from its template
//       void AttachWorkArea(FxWorkArea* a) override; // base, then re-locate the state inside a
//       void UpdateDryWetDMod(int32_t offset) override;  // only for effects with their own dry/wet law
//   private:
//       template <bool Accumulate> void Run(float** in, float** out, int32_t n) {
//           RunCommonFrame<Accumulate>(in, out, n, [&](float& l, float& r) { /* wet from gained input */ });
//       }
//   };
//
// Rules for subclasses:
// - Every write that must land at its sample goes through PushParamEvent / PushParamEventInt
//   (targets inside the work area); an offset <= 0 writes at once. Never write smoother
//   targets directly from SetParameter.
// - Processing runs between BeginBlock and EndBlock (the unit brackets each call), allocates
//   nothing and takes no lock. Effects whose frame departs from RunCommonFrame build their
//   loop from ApplyDueEvents, FlushInput, StepFirstSmoother and FinishFrameSample.
// - The effect's state and delay lines live in the work area's effect memory (2 MiB), never in
//   the object, so a type change can fade the old effect out on the other area. Keep only the
//   normalised parameter values and derived "knob" fields in the object.
// - Names, labels and display texts: at most kFxTextMax characters (CopyFxText, the formatters).
// - Indexes outside 0..63 give empty texts, 0.0 or no effect; pass anything not handled to the base.

#include <atomic>
#include <cstdint>

#include "effects/FxCommonParams.h"
#include "effects/FxFormat.h"
#include "effects/FxParamEvent.h"
#include "effects/FxParamRows.h"
#include "effects/FxSmoothing.h"
#include "effects/FxWorkArea.h"

namespace pelm::synth {

// What an effect's DMod slot steers: the name of its value row and the unit of its
// amount row; null keeps the common text.
struct FxDModTexts {
    const char* valueName = nullptr;
    const char* amountLabel = nullptr;
};

class EffectDsp {
public:
    // Queue length the unit uses.
    static constexpr int32_t kDefaultQueueCapacity = 4;

    // With a null area the DSP allocates its own (and frees it). Check IsReady(): an
    // allocation failure leaves the DSP without area or queue.
    EffectDsp(FxWorkArea* area, int32_t capacity);
    virtual ~EffectDsp();

    EffectDsp(const EffectDsp&) = delete;
    EffectDsp& operator=(const EffectDsp&) = delete;

    bool IsReady() const { return Area() != nullptr && m_pEvents != nullptr; }

    // Adds the effect's output to outputs.
    virtual void Process(float** inputs, float** outputs, int32_t frames) = 0;
    // Stores the effect's output in outputs (which may be the inputs).
    virtual void ProcessReplacing(float** inputs, float** outputs, int32_t frames) = 0;

    // Returns the value as stored (0, 4 and the DMod sources come back quantised).
    virtual float SetParameter(int32_t index, float value, int32_t sampleOffset);
    virtual float GetParameter(int32_t index);
    virtual float GetParameterDefault(int32_t index);
    virtual void GetParameterLabel(int32_t index, char* text);
    // Text of the given value (not necessarily the current one).
    virtual void GetParameterDisplay(int32_t index, char* text, float value);
    virtual void GetParameterName(int32_t index, char* text);
    // No text conversion: always false.
    virtual bool StringToParameter(int32_t index, const char* text);
    virtual void SetTempo(float bpm);
    // Peak since the previous reading of that channel (0 or 1); the read re-arms it.
    virtual float GetInputPeak(int32_t channel);
    virtual float GetOutputPeak(int32_t channel);
    virtual void BeginBlock();
    virtual void ClearPeaks();
    // Gain-reduction and level meters of the dynamics effects; 0.0 here.
    virtual float GetMeter(int32_t index);
    virtual void UpdateDryWetDMod(int32_t sampleOffset);
    virtual void UpdateDModValue(int32_t slot);
    virtual void UpdateDryWetDModValue();
    virtual void SetSampleRate(float rate);
    virtual void SetBlockSize(int32_t frames);
    // Bypassed start: smoothed lanes (1, 0, 0, 0), peaks cleared, pending events applied.
    virtual void Reset();
    virtual void InitState();
    virtual void EndBlock();
    // Display mapping used by FormatPan; identity here.
    virtual float MapDisplayValue(float value);
    // Takes area as the work area and restores its common state from the template.
    virtual void AttachWorkArea(FxWorkArea* area);

    // Queue: an offset <= 0 writes at once; a full queue is applied early before appending.
    void PushParamEvent(float* target, float value, int32_t sampleOffset);
    void PushParamEventInt(int32_t* target, int32_t value, int32_t sampleOffset);
    void PushParamEventVec4(float* target, const float (&value)[4], int32_t sampleOffset);
    // One value to both channels' targets, left first.
    void PushParamEventPair(float (&target)[2], float value, int32_t sampleOffset) {
        PushParamEvent(&target[0], value, sampleOffset);
        PushParamEvent(&target[1], value, sampleOffset);
    }
    // Applies every pending event in order, then EndBlock.
    void FlushParamEvents();
    int32_t PendingEventCount() const { return m_count - m_readIndex; }

    FxWorkArea* GetWorkArea() const { return Area(); }
    FxCommonState& Common() { return Area()->common; }
    const FxCommonState& Common() const { return Area()->common; }
    float GetSampleRate() const { return Area()->common.sampleRate; }
    float GetTempo() const { return Area()->common.tempo; }

protected:
    // The effect's own table: GetParameter, GetParameterDefault, GetParameterName,
    // GetParameterLabel and GetParameterDisplay of 32 onwards read it, with values[k] the
    // value of 32 + k. Rows of the custom display kind get no text from the base.
    // Both must outlive the DSP.
    void UseOwnRows(const FxParamRows& rows, float* values) {
        m_pOwnRows = &rows;
        m_pOwnValues = values;
    }
    // The texts of the four DMod slots' value names and amount labels; the table must outlive the DSP.
    void UseDModTexts(const FxDModTexts (&texts)[kFxDModSlotCount]) { m_pDModTexts = texts; }

    // Queues a first-smoother lane target and its increment (both at the offset).
    void PushLaneTarget(int lane, float target, int32_t sampleOffset);
    // Queues the step term of a second-smoother lane for its target: the offset form
    // (StepSecondSmoother, SmoothStep) or the plain form (SmoothStepPlain).
    void PushSecondLaneTarget(int lane, float target, int32_t sampleOffset) {
        FxCommonState& c = Common();
        PushParamEvent(&c.increment2[lane], SmoothIncrement(c.coefficient2[lane], target), sampleOffset);
    }
    void PushSecondLanePlainTarget(int lane, float target, int32_t sampleOffset) {
        FxCommonState& c = Common();
        PushParamEvent(&c.increment2[lane], SmoothAddTerm(c.coefficient2[lane], target), sampleOffset);
    }
    // "R0.50"/"L0.50"/"Center" through MapDisplayValue.
    void FormatPan(float value, char* text);

    // Applies queued events whose offset is at most frame.
    void ApplyDueEvents(int32_t frame) {
        while (HasDueEvent(frame)) {
            m_pEvents[m_readIndex].Apply();
            ++m_readIndex;
        }
    }

    struct FrameLanes {
        float bypass, dryWet, inputGain, outputGain;
    };
    // Steps the four lanes of the first smoother once and returns them.
    FrameLanes StepFirstSmoother() {
        FxCommonState& c = Common();
        for (int k = 0; k < 4; ++k) c.smoothed[k] = SmoothStep(c.smoothed[k], c.coefficient[k], c.increment[k]);
        return {c.smoothed[0], c.smoothed[1], c.smoothed[2], c.smoothed[3]};
    }
    // Steps the lanes of the second smoother that an effect uses (lanes 0..count-1).
    void StepSecondSmoother(int count) {
        FxCommonState& c = Common();
        for (int k = 0; k < count; ++k) c.smoothed2[k] = SmoothStep(c.smoothed2[k], c.coefficient2[k], c.increment2[k]);
    }

    // Steps 7-8 of the frame for one channel: clamp, bypass cross-fade with the flushed
    // ungained input, denormal flush.
    static float FinishFrameSample(float y, float bypass, float input) {
        return FlushByOffset(Clamp(y, -1.0f, 1.0f) * (1.0f - bypass) + bypass * input);
    }
    // max(peak, |x|) without fmax's NaN handling (a library call without fast math).
    static float PeakOf(float peak, float x) {
        const float a = std::fabs(x);
        return a > peak ? a : peak;
    }
    template <bool Accumulate>
    static void WriteOutput(float& destination, float value) {
        if constexpr (Accumulate) {
            destination += value;
        } else {
            destination = value;
        }
    }

    // The common frame: events, input flush, smoothers, input gain and peak, wet(l, r) in
    // place on the gained input, dry/wet and output gain, output peak, clamp, bypass
    // cross-fade, flush, store or add. wet is called once per sample. The first smoother
    // lives in registers during the block, so wet must not touch its lanes.
    template <bool Accumulate, class WetFn>
    void RunCommonFrame(float** inputs, float** outputs, int32_t frames, WetFn&& wet) {
        FxCommonState& c = Common();
        float* inL = inputs[0];
        float* inR = inputs[1];
        float* outL = outputs[0];
        float* outR = outputs[1];
        float inPeakL = c.inputPeak[0], inPeakR = c.inputPeak[1];
        float outPeakL = c.outputPeak[0], outPeakR = c.outputPeak[1];
        float s[4], k[4], inc[4];
        LoadFirstSmoother(s, k, inc);
        for (int32_t i = 0; i < frames; ++i) {
            if (HasDueEvent(i)) {
                StoreFirstSmoother(s);
                ApplyDueEvents(i);
                LoadFirstSmoother(s, k, inc);
            }
            const float dryL = FlushInput(inL[i]);
            const float dryR = FlushInput(inR[i]);
            inL[i] = dryL;
            inR[i] = dryR;
            for (int lane = 0; lane < 4; ++lane) s[lane] = SmoothStep(s[lane], k[lane], inc[lane]);
            const float xL = dryL * s[kLaneInputGain];
            const float xR = dryR * s[kLaneInputGain];
            inPeakL = PeakOf(inPeakL, xL);
            inPeakR = PeakOf(inPeakR, xR);
            float wL = xL, wR = xR;
            wet(wL, wR);
            const float dw = s[kLaneDryWet];
            const float yL = (wL * dw + (1.0f - dw) * xL) * s[kLaneOutputGain];
            const float yR = (wR * dw + (1.0f - dw) * xR) * s[kLaneOutputGain];
            outPeakL = PeakOf(outPeakL, yL);
            outPeakR = PeakOf(outPeakR, yR);
            WriteOutput<Accumulate>(outL[i], FinishFrameSample(yL, s[kLaneBypass], dryL));
            WriteOutput<Accumulate>(outR[i], FinishFrameSample(yR, s[kLaneBypass], dryR));
        }
        StoreFirstSmoother(s);
        StorePeaks(inPeakL, inPeakR, outPeakL, outPeakR);
    }

    bool HasDueEvent(int32_t frame) const {
        return m_readIndex < m_count && m_pEvents[m_readIndex].sampleOffset <= frame;
    }
    void LoadFirstSmoother(float (&s)[4], float (&k)[4], float (&inc)[4]) {
        const FxCommonState& c = Common();
        for (int lane = 0; lane < 4; ++lane) {
            s[lane] = c.smoothed[lane];
            k[lane] = c.coefficient[lane];
            inc[lane] = c.increment[lane];
        }
    }
    void StoreFirstSmoother(const float (&s)[4]) {
        FxCommonState& c = Common();
        for (int lane = 0; lane < 4; ++lane) c.smoothed[lane] = s[lane];
    }

    // Stores block peaks (the editor reads them from another thread).
    void StorePeaks(float inL, float inR, float outL, float outR);

private:
    void Push(const FxParamEvent& event);
    // The effect's text for field 1 (amount label) or 2 (value name) of a DMod row, or null.
    const char* DModText(int32_t index, int32_t field) const;
    // A 32-bit word written at once (offset <= 0) or queued.
    template <class Word>
    void PushWord(Word* target, Word value, int32_t sampleOffset);

    FxWorkArea* Area() const { return m_pWorkArea.load(std::memory_order_relaxed); }

    // Changed under the unit's lock; the editor's meters follow it without the
    // lock (the areas live as long as the unit).
    std::atomic<FxWorkArea*> m_pWorkArea{nullptr};
    const FxParamRows* m_pOwnRows = nullptr;  // null: the effect has no own rows (or reads them itself)
    float* m_pOwnValues = nullptr;
    const FxDModTexts* m_pDModTexts = nullptr;  // null: the common DMod texts
    bool m_ownsWorkArea = false;
    FxWorkArea* m_pOwnWorkArea = nullptr;  // the area this DSP allocated, freed with it
    FxParamEvent* m_pEvents = nullptr;
    int32_t m_readIndex = 0;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};

}  // namespace pelm::synth
