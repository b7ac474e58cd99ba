/*
 * Implements the flanger: a stereo delay line in effect memory, placed after the State at offset
 * 256, is read at an LFO-swept delay, and a damped copy of the read tap feeds back into the line.
 * SetParameter caches real values, and the Update methods combine them with sample rate, tempo and
 * DMod slot 0 into per-channel events on State fields. This effect steps the bypass, input-gain
 * and output-gain lanes in the plain smoother form, so it writes those lanes' increments itself.
 * It also splits dry/wet into a wet term on the first smoother and a dry gain on second lane 0,
 * which Run mixes per sample.
 */
#include "effects/FlangerDsp.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "effects/FxDelayRing.h"
#include "effects/FxDryWetLaw.h"
#include "effects/FxParamDescriptor.h"
#include "effects/FxParamRows.h"
#include "engine/DspMath.h"
#include "engine/ParamQuantise.h"

namespace pelm::synth {

namespace {

enum FlangerParam : int32_t {
    kDelayTime = 32,
    kWaveform,
    kShape,
    kPhase,
    kLfoFreq,
    kTempoSync,
    kSyncTempo,
    kBaseNote,
    kLfoTimes,
    kDepth,
    kFeedback,
    kHighDamp,
};
// SetParameter returns indexes above this one untouched.
constexpr int32_t kLastOwn = kHighDamp;

const FxParamDescriptor kParams[FlangerDsp::kOwnParamCount] = {
    {"Delay Time", "ms", 0.0f, 140.0f, 0.0f, FxDisplayKind::kCustom},
    {"LFO Waveform", "", 0.0f, 1.0f, 0.0f, FxDisplayKind::kCustom},
    {"LFO Shape", "", -100.0f, 100.0f, -50.0f, FxDisplayKind::kSigned3x1},
    {"LFO L-R Phase", "", -180.0f, 180.0f, 180.0f, FxDisplayKind::kSigned3x1},
    {"LFO Freq", "Hz", 1.0f, 230.0f, 25.0f, FxDisplayKind::kCustom},
    {"Tempo Sync", "", 0.0f, 1.0f, 0.0f, FxDisplayKind::kOnOff},
    {"", "", 19.0f, 400.0f, 19.0f, FxDisplayKind::kMidiOrValue},
    {"Base Note", "", 2.0f, 9.0f, 6.0f, FxDisplayKind::kNoteLength},
    {"LFO Times", "", 1.0f, 16.0f, 1.0f, FxDisplayKind::kCustom},
    {"Depth", "", 0.0f, 100.0f, 50.0f, FxDisplayKind::kFormat3x1},
    {"Feedback", "", -100.0f, 100.0f, -50.0f, FxDisplayKind::kSigned3x1},
    {"High Damp", "Hz", 20.0f, 20001.0f, 20001.0f, FxDisplayKind::kFrequencyThru},
};

constexpr FxParamRows kRows(kParams);

// DMod slot 0 offsets the LFO frequency.
constexpr int32_t kLfoDModSlot = 0;
constexpr float kDryWetDefault = 0.25f;  // -50: wet -0.75, dry 0.75
constexpr float kFeedbackLimit = 0.99996948f;
constexpr float kLineLimit = 0.99999994f;  // just below 1: the line never holds +1
constexpr int kLaneDry = 0;                // second-smoother lane of the dry gain
constexpr size_t kLineOffset = 256;        // the line follows the state in the effect memory

// By slot: what its value row is called and the unit of its amount.
const FxDModTexts kDModTexts[kFxDModSlotCount] = {
    {"DMod:LFO Freq", "Hz"},
    {},
    {},
    {},
};

}  // namespace

FlangerDsp::FlangerDsp(FxWorkArea* area, int32_t capacity) : EffectDsp(area, capacity) {
    UseOwnRows(kRows, m_values);
    UseDModTexts(kDModTexts);
    // The State must fit below the line's offset, or the two regions would overlap.
    static_assert(sizeof(State) <= kLineOffset);
    kRows.LoadDefaults(m_values);
    LocateState(GetWorkArea());
    LoadFlangerDefaults();
}

void FlangerDsp::LocateState(FxWorkArea* area) {
    LocateStateAndLine(area, m_pState, m_pLine, kLineOffset);
}

// The cached values match the row defaults: LFO Freq knob 25, depth 50 becoming 0.5, delay knob 0,
// and 20001 Hz, which turns damping off.
void FlangerDsp::LoadFlangerDefaults() {
    m_rate = FxSweepRate{};
    m_rate.knob = 25.0f;
    m_depth = 0.5f;
    m_delayKnob = 0.0f;
    m_highDamp = 20001.0f;
}

void FlangerDsp::AttachWorkArea(FxWorkArea* area) {
    EffectDsp::AttachWorkArea(area);
    LocateState(area);
    // A new area means a new state, so the cached knob values return to their defaults.
    LoadFlangerDefaults();
}

void FlangerDsp::InitState() {
    EffectDsp::InitState();
    if (m_pState == nullptr) return;
    std::memset(m_pState, 0, sizeof(State));
    Reset();
}

void FlangerDsp::Reset() {
    EffectDsp::Reset();
    if (m_pState == nullptr) return;
    // Clears the line and the per-channel feedback history and restarts the LFO at phase 0; the
    // delay, depth, feedback and damping coefficients keep their pushed values.
    std::memset(m_pLine, 0, sizeof(float) * 2 * kLineFrames);
    State& st = *m_pState;
    st.tap[0] = st.tap[1] = 0.0f;
    st.dampState[0] = st.dampState[1] = 0.0f;
    st.lfoPhase = 0;
    st.writeIndex = 0;
}

void FlangerDsp::SetSampleRate(float rate) {
    EffectDsp::SetSampleRate(rate);
    if (m_pState == nullptr) return;
    // The base wrote its offset-form increments; these lanes step in the plain form.
    FxCommonState& c = Common();
    for (int lane : {kLaneBypass, kLaneInputGain, kLaneOutputGain})
        c.increment[lane] = SmoothAddTerm(c.coefficient[lane], c.target[lane]);
    // Every rate-dependent value is derived again: dry/wet gains, delay and depth in frames, the
    // damping coefficient and the LFO increment.
    UpdateDryWetDMod(0);
    UpdateFlangerDelay(0);
    UpdateFlangerLfoRate(0);
    UpdateFlangerDepth(0);
    UpdateFlangerDamp(0);
}

void FlangerDsp::SetTempo(float bpm) {
    EffectDsp::SetTempo(bpm);
    // Tempo sets the rate of the synced LFO.
    if (m_pState != nullptr) UpdateFlangerLfoRate(0);
}

void FlangerDsp::UpdateDryWetDMod(int32_t sampleOffset) {
    FxCommonState& c = Common();
    // The effective signed dry/wet includes its DMod, and the split law turns it into separate
    // gains. Wet becomes the increment of the first smoother's dry/wet lane, which Run reads as
    // the wet gain; dry goes to second lane 0.
    const float e = EffectiveSignedDryWet(c.dryWetRaw, c.dryWetDModAmount, c.dryWetDModBipolar);
    const FxDryWetGains g = SignedSplitDryWetLaw(e);
    PushParamEvent(&c.target[kLaneDryWet], e, sampleOffset);
    PushParamEvent(&c.increment[kLaneDryWet], SmoothAddTerm(c.coefficient[kLaneDryWet], g.wet), sampleOffset);
    PushSecondLaneTarget(kLaneDry, g.dry, sampleOffset);
}

// Plain-form smoothing needs both the target and an increment term derived from it and the lane's
// coefficient; pushing both at the same offset keeps them matched.
void FlangerDsp::PushPlainLane(int lane, float target, int32_t sampleOffset) {
    FxCommonState& c = Common();
    PushParamEvent(&c.target[lane], target, sampleOffset);
    PushParamEvent(&c.increment[lane], SmoothAddTerm(c.coefficient[lane], target), sampleOffset);
}

void FlangerDsp::UpdateFlangerDelay(int32_t sampleOffset) {
    // The knob maps to milliseconds and then to frames: 5 ms at 48 kHz gives 240 frames.
    PushParamEventPair(m_pState->baseDelay, KnobToDelayTime(m_delayKnob) * GetSampleRate() * 0.001f, sampleOffset);
}

// Along the LFO depth curve, 10 ms at depth 1.
void FlangerDsp::UpdateFlangerDepth(int32_t sampleOffset) {
    // At 48 kHz, a curve value of 1 gives a sweep of 480 frames.
    PushParamEventPair(m_pState->depth, LfoDepthCurve(m_depth) * 0.01f * GetSampleRate(), sampleOffset);
}

void FlangerDsp::UpdateFlangerDamp(int32_t sampleOffset) {
    float b = 0.0f;
    // The 20001 setting, being above 20000, leaves b at 0, so the filter passes the tap unchanged.
    // Otherwise b = exp(-2πf/rate): 1000 Hz at 48 kHz gives about 0.877.
    if (m_highDamp <= 20000.0f) {
        constexpr double kTwoPi = 6.283185307179586;
        b = static_cast<float>(std::exp(-kTwoPi * static_cast<double>(m_highDamp) /
                                        static_cast<double>(GetSampleRate())));
    }
    PushParamEventPair(m_pState->damping, b, sampleOffset);
}

void FlangerDsp::UpdateFlangerLfoRate(int32_t sampleOffset) {
    PushParamEventInt(&m_pState->lfoIncrement, SweepLfoIncrement(m_rate, Common(), kLfoDModSlot), sampleOffset);
}

float FlangerDsp::SetParameter(int32_t index, float value, int32_t sampleOffset) {
    if (index > kLastOwn) return value;
    if (index < kFxParamOwnFirst) {
        switch (index) {
            case kFxParamOnOff: {
                // On/off is snapped to 0 or 1 and returned. These three common lanes skip the
                // base's SetParameter, because this effect steps them in plain form.
                const float b = value >= 0.5f ? 1.0f : 0.0f;
                PushPlainLane(kLaneBypass, b, sampleOffset);
                return b;
            }
            case kFxParamInputGain:
                PushPlainLane(kLaneInputGain, CommonGainFromNorm(value), sampleOffset);
                return value;
            case kFxParamOutputGain:
                PushPlainLane(kLaneOutputGain, CommonGainFromNorm(value), sampleOffset);
                return value;
            default:
                break;
        }
        const float stored = EffectDsp::SetParameter(index, value, sampleOffset);
        // Only slot 0's DMod parameters affect the flanger, and any change to them recomputes the
        // LFO increment.
        if (m_pState != nullptr && IsDModParamOf(index, kLfoDModSlot))
            UpdateFlangerLfoRate(sampleOffset);
        return stored;
    }
    float stored = value;
    const float r = kRows.RealValue(index, value);
    switch (index) {
        // Base note and LFO times are quantised; the normalised value of the chosen step is what
        // gets stored and returned.
        case kBaseNote:
            m_rate.note = SweepNoteFromNorm(value);
            stored = SweepNoteToNorm(m_rate.note);
            break;
        case kLfoTimes:
            m_rate.times = SweepTimesFromNorm(value);
            stored = SweepTimesToNorm(m_rate.times);
            break;
        case kDelayTime: m_delayKnob = r; break;
        case kLfoFreq: m_rate.knob = r; break;
        case kTempoSync: m_rate.sync = NormToBool(value); break;
        case kSyncTempo: m_rate.syncTempo = r; break;
        case kDepth: m_depth = r * 0.01f; break;
        case kHighDamp: m_highDamp = r; break;
        default: break;
    }
    m_values[index - kFxParamOwnFirst] = stored;
    // The cached fields above are updated even without state; the pushes below need it.
    if (m_pState == nullptr) return stored;
    State& st = *m_pState;
    switch (index) {
        case kDelayTime:
            UpdateFlangerDelay(sampleOffset);
            break;
        case kWaveform: {
            // On means sine and off means triangle; both channels get the same flag.
            const int32_t flag = NormToBool(value) ? kSweepSine : kSweepTriangle;
            PushParamEventInt(&st.waveform[0], flag, sampleOffset);
            PushParamEventInt(&st.waveform[1], flag, sampleOffset);
            break;
        }
        case kShape:
            // -100..100 becomes -1..1 for the sweep curve in Run.
            PushParamEventPair(st.shape, r * 0.01f, sampleOffset);
            break;
        case kPhase:
            // Degrees become the phase units that are added to the right channel's LFO phase.
            PushParamEventInt(&st.phaseOffset, SweepPhaseOffset(r), sampleOffset);
            break;
        case kLfoFreq:
        case kTempoSync:
        case kSyncTempo:
        case kBaseNote:
        case kLfoTimes:
            UpdateFlangerLfoRate(sampleOffset);
            break;
        case kDepth:
            UpdateFlangerDepth(sampleOffset);
            break;
        case kFeedback:
            // Scaling by kFeedbackLimit keeps the magnitude of the feedback below 1, even at ±100.
            PushParamEventPair(st.feedback, r * 0.01f * kFeedbackLimit, sampleOffset);
            break;
        case kHighDamp:
            UpdateFlangerDamp(sampleOffset);
            break;
        default:
            break;
    }
    return stored;
}

float FlangerDsp::GetParameterDefault(int32_t index) {
    if (index == kFxParamDryWet) return kDryWetDefault;
    return EffectDsp::GetParameterDefault(index);
}

void FlangerDsp::GetParameterDisplay(int32_t index, char* text, float value) {
    if (text == nullptr) return;
    if (index < kFxParamOwnFirst) {
        if (index == kFxParamDryWet) {
            FormatBalance(value, text);
        } else if (index == DModAmountParam(kLfoDModSlot)) {
            // The LFO slot's DMod amount shows as the frequency offset it produces.
            FormatSigned3x1(KnobToLfoFrequencyOffset(LfoDModKnob(value)), text);
        } else {
            EffectDsp::GetParameterDisplay(index, text, value);
        }
        return;
    }
    const float r = kRows.RealValue(index, value);
    switch (index) {
        case kDelayTime: FormatTime(KnobToDelayTime(r), text); return;
        case kWaveform: CopyFxText(text, NormToBool(value) ? "Sine" : "Triangle"); return;
        case kLfoFreq: Format2x3(KnobToLfoFrequency(r), text); return;
        case kLfoTimes: FormatInteger(SweepTimesFromNorm(value), text); return;
        default: EffectDsp::GetParameterDisplay(index, text, value); return;
    }
}

void FlangerDsp::Process(float** inputs, float** outputs, int32_t frames) { Run<true>(inputs, outputs, frames); }

void FlangerDsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames) {
    Run<false>(inputs, outputs, frames);
}

template <bool Accumulate>
void FlangerDsp::Run(float** inputs, float** outputs, int32_t frames) {
    FxCommonState& c = Common();
    State& st = *m_pState;
    float* const line = m_pLine;
    float* inL = inputs[0];
    float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    float inPeakL = c.inputPeak[0], inPeakR = c.inputPeak[1];
    float outPeakL = c.outputPeak[0], outPeakR = c.outputPeak[1];
    // The smoother lanes live in registers; queued events may rewrite their step terms.
    float s[4], k[4], inc[4];
    LoadFirstSmoother(s, k, inc);
    float dry = c.smoothed2[kLaneDry];
    for (int32_t i = 0; i < frames; ++i) {
        // The lanes are written back before events apply, so the events see current values;
        // reloading then picks up any rewritten step terms.
        if (HasDueEvent(i)) {
            StoreFirstSmoother(s);
            ApplyDueEvents(i);
            LoadFirstSmoother(s, k, inc);
        }
        // The flushed input is written back into the input buffer, and it is also the dry signal
        // that the bypass path uses.
        const float dryInL = FlushInput(inL[i]);
        const float dryInR = FlushInput(inR[i]);
        inL[i] = dryInL;
        inR[i] = dryInR;
        for (int lane = 0; lane < 4; ++lane) s[lane] = SmoothStepPlain(s[lane], k[lane], inc[lane]);
        const float x[2] = {dryInL * s[kLaneInputGain], dryInR * s[kLaneInputGain]};
        inPeakL = PeakOf(inPeakL, x[0]);
        inPeakR = PeakOf(inPeakR, x[1]);

        // The phase wraps modulo 2^32 as an unsigned add; the right channel reads the same phase
        // plus the stereo offset.
        st.lfoPhase += static_cast<uint32_t>(st.lfoIncrement);
        const uint32_t phase[2] = {st.lfoPhase, st.lfoPhase + static_cast<uint32_t>(st.phaseOffset)};
        const uint32_t w = st.writeIndex & kLineMask;
        float y[2];
        for (int ch = 0; ch < 2; ++ch) {
            const float tap = st.tap[ch];
            // One-pole low-pass on the previous frame's tap: z = (1 - b)·tap + b·z_prev, so b = 0
            // passes the tap unchanged.
            const float z = FlushDenormal(tap + st.damping[ch] * (st.dampState[ch] - tap));
            st.dampState[ch] = z;
            // Damped feedback plus the input clamped to ±1, the sum clamped again to [-1,
            // kLineLimit], goes interleaved L/R into the slot at the write index.
            line[w * 2 + ch] =
                FlushDenormal(Clamp(z * st.feedback[ch] + Clamp(x[ch], -1.0f, 1.0f), -1.0f, kLineLimit));
            const float t = SweepWave(st.waveform[ch], phase[ch]);
            const float shape = st.shape[ch];
            // With shape s, the LFO value t becomes (s·t + 1 - s)·t: s = 0 gives t, s = 1 gives
            // t², and the default -0.5 gives 1.5t - 0.5t². This is then scaled by depth and offset
            // by the base delay, all in frames.
            const float m = (shape * t + 1.0f - shape) * t * st.depth[ch] + st.baseDelay[ch];
            // The write comes before this read, so a delay near 0 returns the sample just written;
            // the tap also feeds the next frame's feedback.
            y[ch] = RingReadLinear<FxRingDirection::kDown>(line, 2, static_cast<uint32_t>(ch), w, kLineMask, m);
            st.tap[ch] = y[ch];
        }

        // The dry gain steps on its own second lane, while the wet gain is the first smoother's
        // dry/wet lane.
        dry = SmoothStep(dry, c.coefficient2[kLaneDry], c.increment2[kLaneDry]);
        const float wet = s[kLaneDryWet];
        const float yL = (dry * x[0] + wet * y[0]) * s[kLaneOutputGain];
        const float yR = (dry * x[1] + wet * y[1]) * s[kLaneOutputGain];
        outPeakL = PeakOf(outPeakL, yL);
        outPeakR = PeakOf(outPeakR, yR);
        // Output gain scales the mix, and FinishFrameSample combines the result with the flushed
        // dry input according to the bypass lane.
        WriteOutput<Accumulate>(outL[i], FinishFrameSample(yL, s[kLaneBypass], dryInL));
        WriteOutput<Accumulate>(outR[i], FinishFrameSample(yR, s[kLaneBypass], dryInR));
        // The write index counts down, and the mask keeps it in range when it wraps.
        st.writeIndex -= 1u;
    }
    // The smoother lanes, the dry gain and the peaks are saved for the next call.
    StoreFirstSmoother(s);
    c.smoothed2[kLaneDry] = dry;
    StorePeaks(inPeakL, inPeakR, outPeakL, outPeakR);
}

}  // namespace pelm::synth
