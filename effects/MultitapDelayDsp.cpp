/*
 * Implements the multitap delay. SetParameter turns each knob's normalised value into a real value
 * through kRows, bends it with the LFO, delay or depth curve, and pushes the result as an event at
 * sampleOffset into State or a smoothing lane. Run reads State once per frame. The per-object
 * copies (m_lfoHz, m_feedback, m_delayMs, m_level, m_pan) hold the last settings so SetSampleRate
 * can rebuild the targets that depend on the rate. State and the line live in the work area, so
 * AttachWorkArea and InitState relocate them before use.
 */
#include "effects/MultitapDelayDsp.h"

#include <cstring>

#include "effects/FxDelayRing.h"
#include "effects/FxLfo.h"
#include "effects/FxParamRows.h"
#include "engine/ParamQuantise.h"

namespace pelm::synth {

namespace {

// Parameter indices: the LFO rate is row 32, the sixteen tap rows follow in groups of four, and
// feedback closes the range at 49; kParams lists the rows in that order.
constexpr int32_t kLfoFreq = 32;
constexpr int32_t kFirstTapParam = 33;  // tap k: time 33 + 4k, depth 34 + 4k, level 35 + 4k, pan 36 + 4k
constexpr int32_t kFeedback = 49;
constexpr int32_t kLastOwn = kFeedback;

enum TapField : int32_t { kTime, kDepth, kLevel, kPan };

const FxParamDescriptor kParams[MultitapDelayDsp::kOwnParamCount] = {
    {"LFO Freq", "Hz", 0.0f, 62.0f, 41.0f, FxDisplayKind::kCustom},
    {"Tap1(000) Delay Time", "ms", 0.0f, 126.0f, 99.0f, FxDisplayKind::kCustom},
    {"Tap1(000) Depth", "", 0.0f, 30.0f, 5.0f, FxDisplayKind::kFormat2x2},
    {"Tap1(000) Level", "", 0.0f, 30.0f, 10.0f, FxDisplayKind::kFormat2x2},
    {"Tap1(000) Pan", "", -6.0f, 6.0f, -6.0f, FxDisplayKind::kCustom},
    {"Tap2(180) Delay Time", "ms", 0.0f, 126.0f, 79.0f, FxDisplayKind::kCustom},
    {"Tap2(180) Depth", "", 0.0f, 30.0f, 5.0f, FxDisplayKind::kFormat2x2},
    {"Tap2(180) Level", "", 0.0f, 30.0f, 10.0f, FxDisplayKind::kFormat2x2},
    {"Tap2(180) Pan", "", -6.0f, 6.0f, 6.0f, FxDisplayKind::kCustom},
    {"Tap3(090) Delay Time", "ms", 0.0f, 126.0f, 19.0f, FxDisplayKind::kCustom},
    {"Tap3(090) Depth", "", 0.0f, 30.0f, 15.0f, FxDisplayKind::kFormat2x2},
    {"Tap3(090) Level", "", 0.0f, 30.0f, 30.0f, FxDisplayKind::kFormat2x2},
    {"Tap3(090) Pan", "", -6.0f, 6.0f, -3.0f, FxDisplayKind::kCustom},
    {"Tap4(270) Delay Time", "ms", 0.0f, 126.0f, 19.0f, FxDisplayKind::kCustom},
    {"Tap4(270) Depth", "", 0.0f, 30.0f, 15.0f, FxDisplayKind::kFormat2x2},
    {"Tap4(270) Level", "", 0.0f, 30.0f, 30.0f, FxDisplayKind::kFormat2x2},
    {"Tap4(270) Pan", "", -6.0f, 6.0f, 3.0f, FxDisplayKind::kCustom},
    {"Tap1(000) Feedback", "", -100.0f, 100.0f, 20.0f, FxDisplayKind::kSigned3x1},
};

constexpr FxParamRows kRows(kParams);
// Meant for tap rows 33..48 only. Index 42 gives tap (42 - 33) / 4 = 2 and field 9 % 4 = 1, which
// is kDepth of the third tap, matching the "Tap3(090) Depth" row.
int TapOf(int32_t index) { return (index - kFirstTapParam) / 4; }
TapField FieldOf(int32_t index) { return static_cast<TapField>((index - kFirstTapParam) % 4); }

constexpr int32_t kFeedbackDModSlot = 0;
// Multiplies the feedback target in UpdateTapFeedback, so a full-scale target of ±1 still leaves
// the loop gain below 1.
constexpr float kFeedbackLimit = 0.99996948f;
// Base delays stay short enough that the longest modulation and the interpolation's
// second sample remain inside the line (rates above 192 kHz would overrun it).
constexpr float kMaxBaseDelay =
    static_cast<float>(MultitapDelayDsp::kLineMask - 1) - MultitapDelayDsp::kMaxDepthSamples;

// By slot: what its value row is called and the unit of its amount.
const FxDModTexts kDModTexts[kFxDModSlotCount] = {
    {"DMod:Tap1 Feedback", nullptr},
    {},
    {},
    {},
};

}  // namespace

// Piecewise linear in knob steps: r 0 gives 0.02 Hz, the default 41 gives 0.9 + 0.1 = 1 Hz, 51
// gives 2 Hz, and 62 gives 3 + 10 = 13 Hz.
float MultitapDelayDsp::LfoCurve(float r) {
    if (r < 40.0f) return 0.02f * r + 0.02f;
    if (r < 52.0f) return 0.9f + 0.1f * (r - 40.0f);
    return 3.0f + (r - 52.0f);
}

// Steps of 1, 5 and 10 ms per knob step: r 0 gives 1 ms, 79 gives 50 + 5 * 30 = 200 ms, 99 gives
// 300 ms, and the top value 126 gives 570 ms.
float MultitapDelayDsp::DelayCurve(float r) {
    if (r < 49.0f) return r + 1.0f;
    if (r < 99.0f) return 50.0f + 5.0f * (r - 49.0f);
    return 300.0f + 10.0f * (r - 99.0f);
}

// r 5 gives 200 * 0.14285715 ≈ 28.6 samples, 15 gives 720 → ≈ 102.9, and 30 gives 3360 → 480,
// which is kMaxDepthSamples. The result is in samples whatever the rate.
float MultitapDelayDsp::DepthCurve(float r) {
    const float x = r / 30.0f;
    const auto xd = static_cast<double>(x);
    float y;
    if (xd < 0.4) {
        y = 1200.0f * x;
    } else if (xd < 0.8) {
        y = 480.0f + 2400.0f * (x - 0.4f);
    } else {
        y = 1440.0f + 9600.0f * (x - 0.8f);
    }
    return y * 0.14285715f;
}

// The constructor pushes no targets. Rate-dependent targets come only from SetSampleRate, and
// gains and depths only from SetParameter.
MultitapDelayDsp::MultitapDelayDsp(FxWorkArea* area, int32_t capacity)
    : SplitLawEffectDsp(area, capacity, FxLaneForm::kPlain, 2) {
    UseOwnRows(kRows, m_values);
    UseDModTexts(kDModTexts);
    kRows.LoadDefaults(m_values);
    LocateState(GetWorkArea());
    LoadMultitapDefaults();
}

void MultitapDelayDsp::LocateState(FxWorkArea* area) {
    LocateStateAndLine(area, m_pState, m_pLine);
}

// These are the curve outputs of the kParams defaults. Times 99, 79, 19 and 19 give 300, 200, 20
// and 20 ms. Levels are 10/30 and 30/30, and pans are ±6/6 and ±3/6.
void MultitapDelayDsp::LoadMultitapDefaults() {
    m_lfoHz = 1.0f;
    m_feedback = 0.2f;
    const float delays[kTapCount] = {300.0f, 200.0f, 20.0f, 20.0f};
    const float levels[kTapCount] = {1.0f / 3.0f, 1.0f / 3.0f, 1.0f, 1.0f};
    const float pans[kTapCount] = {-1.0f, 1.0f, -0.5f, 0.5f};
    for (int k = 0; k < kTapCount; ++k) {
        m_delayMs[k] = delays[k];
        m_level[k] = levels[k];
        m_pan[k] = pans[k];
    }
}

// Only the per-object copies return to their defaults; m_values keeps the rows set before.
void MultitapDelayDsp::AttachWorkArea(FxWorkArea* area) {
    EffectDsp::AttachWorkArea(area);
    LocateState(area);
    LoadMultitapDefaults();
}

void MultitapDelayDsp::InitState() {
    EffectDsp::InitState();
    if (m_pState == nullptr) return;
    // Zeroes all of State, including writeIndex, which Reset leaves alone.
    std::memset(m_pState, 0, sizeof(State));
    LocateState(GetWorkArea());
    Reset();
}

void MultitapDelayDsp::Reset() {
    EffectDsp::Reset();
    if (m_pState == nullptr) return;
    // Clears the line and sets all four LFO phases equal. Increments, gains, delays, depths and
    // writeIndex keep their values.
    std::memset(m_pLine, 0, sizeof(float) * kLineFrames);
    for (uint32_t& phase : m_pState->lfoPhase) phase = 0;
    m_pState->feedbackSample = 0.0f;
}

void MultitapDelayDsp::SetSampleRate(float rate) {
    EffectDsp::SetSampleRate(rate);
    if (m_pState == nullptr) return;
    // Rebuilds only what depends on the rate. Gains and depths do not depend on it and are not
    // pushed here.
    UpdateDryWetDMod(0);
    WriteLfoIncrement();
    UpdateTapFeedback(0);
    for (int k = 0; k < kTapCount; ++k) UpdateTapDelay(k, 0);
}

// The LFO rate takes effect at once in all four taps (not through the queue).
void MultitapDelayDsp::WriteLfoIncrement() {
    // One full uint32 turn is one LFO cycle: 2 * hz / rate * 2^31 = hz / rate * 2^32. So 1 Hz at
    // 48 kHz gives 89478 units, which wraps about every 48000 frames.
    const float increment = 2.0f * m_lfoHz / GetSampleRate() * 2147483648.0f;
    // Going through int64 keeps increments of 2^31 or more within range before they are narrowed
    // to uint32.
    const auto units = static_cast<uint32_t>(static_cast<int64_t>(increment));
    for (uint32_t& lane : m_pState->lfoIncrement) lane = units;
}

// Combines m_feedback with DMod slot 0's amount and bipolar value, scales it by kFeedbackLimit and
// sends it to second-smoother lane 0. Run reads that lane each frame as the feedback multiplier.
void MultitapDelayDsp::UpdateTapFeedback(int32_t sampleOffset) {
    const FxCommonState& c = Common();
    const float fb = DModTarget(m_feedback, c.dmodAmount[kFeedbackDModSlot], -100.0f, 100.0f, 0.01f,
                                c.dmodBipolar[kFeedbackDModSlot], -1.0f, 1.0f) *
                     kFeedbackLimit;
    PushSecondLaneTarget(0, fb, sampleOffset);
}

void MultitapDelayDsp::UpdateTapGains(int tap, int32_t sampleOffset) {
    const float l = m_level[tap];
    const float p = m_pan[tap];
    // Linear pan with 0.375 * level per side at centre. Pan -1 with level 1/3 gives left 2 * 0.75
    // * (1/3) * 0.5 = 0.25 and right 0.
    PushParamEvent(&m_pState->gainL[tap], (1.0f - p) * 0.75f * l * 0.5f, sampleOffset);
    PushParamEvent(&m_pState->gainR[tap], (1.0f + p) * 0.75f * l * 0.5f, sampleOffset);
}

void MultitapDelayDsp::UpdateTapDelay(int tap, int32_t sampleOffset) {
    // 300 ms at 48 kHz gives 14401 samples, and 570 ms at 192 kHz gives 109441, still under
    // kMaxBaseDelay.
    const float samples = m_delayMs[tap] * GetSampleRate() * 0.001f + 1.0f;
    PushParamEvent(&m_pState->baseDelay[tap], samples > kMaxBaseDelay ? kMaxBaseDelay : samples, sampleOffset);
}

float MultitapDelayDsp::SetParameter(int32_t index, float value, int32_t sampleOffset) {
    // Rows above feedback are not this effect's: the value comes back unchanged and nothing is
    // stored.
    if (index > kLastOwn) return value;
    if (index < kFxParamOwnFirst) {
        const float stored = EffectDsp::SetParameter(index, value, sampleOffset);
        if (IsDModParamOf(index, kFeedbackDModSlot))
            UpdateTapFeedback(sampleOffset);
        return stored;
    }
    // The raw value is kept even without State, but the copies and targets change only once State
    // exists.
    m_values[index - kFxParamOwnFirst] = value;
    if (m_pState == nullptr) return value;
    const float r = kRows.RealValue(index, value);
    if (index == kLfoFreq) {
        m_lfoHz = LfoCurve(r);
        WriteLfoIncrement();
    } else if (index == kFeedback) {
        // -100..100 becomes -1..1, so the default 20 gives 0.2.
        m_feedback = r * 0.01f;
        UpdateTapFeedback(sampleOffset);
    } else {
        const int tap = TapOf(index);
        switch (FieldOf(index)) {
            case kTime:
                m_delayMs[tap] = DelayCurve(r);
                UpdateTapDelay(tap, sampleOffset);
                break;
            case kDepth:
                PushParamEvent(&m_pState->depth[tap], DepthCurve(r), sampleOffset);
                break;
            case kLevel:
                // Level 0..30 becomes 0..1; for example, 10 gives 1/3.
                m_level[tap] = r / 30.0f;
                UpdateTapGains(tap, sampleOffset);
                break;
            case kPan:
                // Pan -6..6 becomes -1..1; for example, -3 gives -0.5.
                m_pan[tap] = r / 6.0f;
                UpdateTapGains(tap, sampleOffset);
                break;
        }
    }
    return value;
}

float MultitapDelayDsp::GetParameterDefault(int32_t index) {
    if (index == kFxParamDryWet) return 0.5f;
    return EffectDsp::GetParameterDefault(index);
}

void MultitapDelayDsp::GetParameterDisplay(int32_t index, char* text, float value) {
    if (text == nullptr) return;
    if (index < kFxParamOwnFirst) {
        if (index == DModAmountParam(kFeedbackDModSlot)) {
            // Shows slot 0's amount on the feedback scale, so value 0.75 reads as -100 + 150 = 50.
            FormatFixed3(-100.0f + 200.0f * value, text);
            return;
        }
        EffectDsp::GetParameterDisplay(index, text, value);
        return;
    }
    const float r = kRows.RealValue(index, value);
    if (index == kLfoFreq) {
        Format2x3(LfoCurve(r), text);
    } else if (index >= kFirstTapParam && index < kFeedback && FieldOf(index) == kTime) {
        Format3x2(DelayCurve(r), text);
    } else if (index >= kFirstTapParam && index < kFeedback && FieldOf(index) == kPan) {
        FormatPan(r, text);
    } else {
        EffectDsp::GetParameterDisplay(index, text, value);
    }
}

void MultitapDelayDsp::Process(float** inputs, float** outputs, int32_t frames) { Run<true>(inputs, outputs, frames); }

void MultitapDelayDsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames) {
    Run<false>(inputs, outputs, frames);
}

template <bool Accumulate>
void MultitapDelayDsp::Run(float** inputs, float** outputs, int32_t frames) {
    State& st = *m_pState;
    float* line = m_pLine;
    // Kept as a pointer and dereferenced in every frame, so each frame reads the lane's current
    // value.
    const float* feedbackLane = &Common().smoothed2[0];
    RunDelayMixFrame<Accumulate>(inputs, outputs, frames, [&](float xL, float xR, float& oL, float& oR) {
        const float mono = (Clamp(xR, -1.0f, 1.0f) + Clamp(xL, -1.0f, 1.0f)) * 0.5f;
        // Adds tap 1's output from the previous frame, times the feedback lane, to the new mono
        // sample.
        const float x = FlushDenormal(*feedbackLane * st.feedbackSample + mono);
        // The written sample is clamped as well, so feedback near 1 cannot push the stored signal
        // past ±1.
        line[st.writeIndex & kLineMask] = Clamp(x, -1.0f, 1.0f);
        float sumL = 0.0f, sumR = 0.0f;
        for (int k = 0; k < kTapCount; ++k) {
            st.lfoPhase[k] += st.lfoIncrement[k];
            // All phases take the same increment and start equal after Reset, so the taps move
            // together and differ only by depth and base delay.
            const float d = LfoTriangle(st.lfoPhase[k]) * st.depth[k] + st.baseDelay[k];
            const float y = RingReadLinear<FxRingDirection::kUp>(line, 1, 0, st.writeIndex, kLineMask, d);
            // Only the first tap's sample is kept; it feeds the next frame's write.
            if (k == 0) st.feedbackSample = y;
            sumL += y * st.gainL[k];
            sumR += y * st.gainR[k];
        }
        oL = sumL;
        oR = sumR;
        // writeIndex runs freely and is masked when used. Because 2^32 is a multiple of 131072,
        // its wraparound keeps the line continuous.
        ++st.writeIndex;
    });
}

}  // namespace pelm::synth
