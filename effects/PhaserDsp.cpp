/*
 * Runs the phaser described in the header. The setters turn knob values into targets that are
 * pushed as sample-offset events into a State in the effect's work area. Run walks each frame
 * through a four-row ring that starts kRingOffset bytes after that State. The constructor and
 * AttachWorkArea locate the State and ring; InitState zeroes the State and then calls Reset, which
 * clears the ring. SetSampleRate and SetTempo recompute the rate-dependent targets, and every
 * setter skips its pushes while no State is located.
 */
#include "effects/PhaserDsp.h"

#include <cmath>
#include <cstring>

#include "effects/FxDryWetLaw.h"
#include "effects/FxParamDescriptor.h"
#include "effects/FxParamRows.h"
#include "engine/DspMath.h"
#include "engine/ParamQuantise.h"

namespace pelm::synth {

namespace {

// Own parameter indices start at 32 and follow the order of the kParams rows; m_values is indexed
// from the same start.
enum PhaserParam : int32_t {
    kWaveform = 32,
    kShape,
    kPhase,
    kLfoFreq,
    kTempoSync,
    kSyncTempo,
    kBaseNote,
    kLfoTimes,
    kManual,
    kDepth,
    kResonance,
    kHighDamp,
};
constexpr int32_t kLastOwn = kHighDamp;

const FxParamDescriptor kParams[PhaserDsp::kOwnParamCount] = {
    {"LFO Waveform", "", 0.0f, 1.0f, 0.0f, FxDisplayKind::kCustom},
    {"LFO Shape", "", -100.0f, 100.0f, -50.0f, FxDisplayKind::kSigned3x1},
    {"LFO L-R Phase", "", -180.0f, 180.0f, 90.0f, FxDisplayKind::kSigned3x1},
    {"LFO Freq", "Hz", 1.0f, 230.0f, 35.0f, FxDisplayKind::kCustom},
    {"Tempo Sync", "", 0.0f, 1.0f, 0.0f, FxDisplayKind::kOnOff},
    {"", "", 19.0f, 400.0f, 19.0f, FxDisplayKind::kMidiOrValue},
    {"Base Note", "", 2.0f, 9.0f, 6.0f, FxDisplayKind::kNoteLength},
    {"LFO Times", "", 1.0f, 16.0f, 1.0f, FxDisplayKind::kCustom},
    {"Manual", "", 0.0f, 100.0f, 90.0f, FxDisplayKind::kFormat3x1},
    {"Depth", "", 0.0f, 100.0f, 30.0f, FxDisplayKind::kFormat3x1},
    {"Resonance", "", -100.0f, 100.0f, 40.0f, FxDisplayKind::kSigned3x1},
    {"High Damp", "Hz", 0.0f, 20001.0f, 20001.0f, FxDisplayKind::kFrequencyThru},
};

constexpr FxParamRows kRows(kParams);

constexpr int32_t kLfoDModSlot = 0;
constexpr int32_t kDepthDModSlot = 1;
constexpr float kDryWetDefault = 0.75f;          // +50: dry 0.75, wet 0.75
constexpr float kResonanceLimit = 0.999969482421875f;  // 32767 / 32768: |feedback| never reaches 1
constexpr int kLaneDepth = 0;                    // second-smoother lane of the depth
constexpr size_t kRingOffset = 256;              // the row ring lies after the state

// By slot: what its value row is called and the unit of its amount.
const FxDModTexts kDModTexts[kFxDModSlotCount] = {
    {"DMod:LFO Freq", "Hz"},
    {"DMod:Depth", nullptr},
    {},
    {},
};

}  // namespace

// The thresholds sit at 1.5, 2.5 and 3.5 times 48 kHz, so this rounds rate / 48000 to the nearest
// whole sample, kept within 1..4: 44.1 kHz gives 1, 96 kHz gives 2, 192 kHz gives 4.
uint32_t PhaserDsp::StageDelayForRate(float rate) {
    if (rate < 72000.0f) return 1;
    if (rate < 120000.0f) return 2;
    if (rate < 168000.0f) return 3;
    return 4;
}

PhaserDsp::PhaserDsp(FxWorkArea* area, int32_t capacity) : SplitLawEffectDsp(area, capacity, FxLaneForm::kOffset, 2) {
    UseOwnRows(kRows, m_values);
    UseDModTexts(kDModTexts);
    static_assert(sizeof(State) <= kRingOffset);
    kRows.LoadDefaults(m_values);
    LocateState(GetWorkArea());
    LoadPhaserDefaults();
}

void PhaserDsp::LocateState(FxWorkArea* area) {
    LocateStateAndLine(area, m_pState, m_pRows, kRingOffset);
}

void PhaserDsp::LoadPhaserDefaults() {
    m_rate = FxSweepRate{};
    m_rate.knob = 35.0f;
    m_depth = 0.3f;
}

void PhaserDsp::AttachWorkArea(FxWorkArea* area) {
    EffectDsp::AttachWorkArea(area);
    LocateState(area);
    LoadPhaserDefaults();
}

void PhaserDsp::InitState() {
    EffectDsp::InitState();
    if (m_pState == nullptr) return;
    // Zeroing also clears writeIndex, the LFO increment and every target field; one row of stage
    // delay keeps the ring readable before any rate arrives.
    std::memset(m_pState, 0, sizeof(State));
    m_pState->stageDelay = 1;
    Reset();
}

void PhaserDsp::Reset() {
    EffectDsp::Reset();
    if (m_pState == nullptr) return;
    // All ring rows, the damping memories and the LFO phase restart, but writeIndex, stageDelay
    // and every pushed target are kept.
    std::memset(m_pRows, 0, sizeof(RingRow) * kRowCount);
    State& st = *m_pState;
    st.dampState[0] = st.dampState[1] = 0.0f;
    st.lfoPhase = 0;
}

void PhaserDsp::SetSampleRate(float rate) {
    EffectDsp::SetSampleRate(rate);
    if (m_pState == nullptr) return;
    // The wet and dry gains follow the new smoothing coefficient too, so they still settle
    // on the law's values when no resume re-sends the common parameters.
    UpdateDryWetDMod(0);
    UpdatePhaserLfoRate(0);
    UpdatePhaserDepth(0);
    UpdatePhaserDamping(0);
    // Assigned directly rather than as an event; StageDelayForRate never exceeds the four rows the
    // ring holds.
    m_pState->stageDelay = StageDelayForRate(rate);
}

void PhaserDsp::SetTempo(float bpm) {
    EffectDsp::SetTempo(bpm);
    if (m_pState != nullptr) UpdatePhaserLfoRate(0);
}

void PhaserDsp::UpdateDryWetDMod(int32_t sampleOffset) {
    FxCommonState& c = Common();
    const float w = EffectiveSignedDryWet(c.dryWetRaw, c.dryWetDModAmount, c.dryWetDModBipolar);
    const float m = std::fabs(w);
    float wet, dry;
    // At m = 0.25 wet is 0.375 and dry 0.875; at m = 0.5 both branches meet at 0.75; at m = 1 wet
    // is 1 and dry 0. With w = -1 the wet gain becomes -1.
    if (m < 0.5f) {
        wet = 1.5f * m;
        dry = 1.0f - 0.5f * m;
    } else {
        wet = 0.5f + 0.5f * m;
        dry = 1.5f * (1.0f - m);
    }
    if (w < 0.0f) wet = -wet;
    // The first smoother's dry/wet lane gets w as its target, and its increment comes from the
    // signed wet gain; the dry gain goes to the second smoother's delay-dry lane.
    PushParamEvent(&c.target[kLaneDryWet], w, sampleOffset);
    PushParamEvent(&c.increment[kLaneDryWet], SmoothIncrement(c.coefficient[kLaneDryWet], wet), sampleOffset);
    PushSecondLaneTarget(kLaneDelayDry, dry, sampleOffset);
}

void PhaserDsp::UpdatePhaserLfoRate(int32_t sampleOffset) {
    // Pushed as an integer phase step per frame, built from m_rate (knob, sync, note, times, sync
    // tempo) and the common state holding slot 0's modulation.
    PushParamEventInt(&m_pState->lfoIncrement, SweepLfoIncrement(m_rate, Common(), kLfoDModSlot), sampleOffset);
}

// Three straight segments, continuous, up to 2.0 at depth 1.
void PhaserDsp::UpdatePhaserDepth(int32_t sampleOffset) {
    const FxCommonState& c = Common();
    const float d = DModTarget(m_depth, c.dmodAmount[kDepthDModSlot], -100.0f, 100.0f, 0.01f,
                               c.dmodBipolar[kDepthDModSlot], 0.0f, 1.0f);
    // Both sides give 0.2857 at 0.4 and 0.8571 at 0.8. The default depth of 0.3 maps to 0.2143,
    // and depth 1 maps to 2.0, so the top fifth of the knob covers more than half the range.
    float curved;
    if (d < 0.4f) {
        curved = d * 0.71428573f;
    } else if (d < 0.8f) {
        curved = d * 1.4285715f - 0.2857143f;
    } else {
        curved = d * 5.714286f - 3.7142856f;
    }
    PushSecondLaneTarget(kLaneDepth, curved, sampleOffset);
}

void PhaserDsp::UpdatePhaserDamping(int32_t sampleOffset) {
    float coefficient = 0.0f;
    // At the 20001 top of the knob the coefficient stays 0, and Run's damping filter then passes
    // y4 unchanged. Otherwise the coefficient is exp(-2π f / fs); for example, 1000 Hz at 48 kHz
    // gives about 0.877. At 0 Hz the coefficient is 1, which holds the filter at its stored value
    // and so silences the feedback after a Reset.
    if (m_highDamp <= 20000.0f) {
        const float exponent = m_highDamp * -6.2831854f / GetSampleRate();
        coefficient = static_cast<float>(std::exp(static_cast<double>(exponent)));
    }
    PushParamEventPair(m_pState->damping, coefficient, sampleOffset);
}

float PhaserDsp::SetParameter(int32_t index, float value, int32_t sampleOffset) {
    // Indices past the last own parameter are neither stored nor forwarded.
    if (index > kLastOwn) return value;
    // Common parameters go to the base class. When a parameter of DMod slot 0 or slot 1 changes,
    // the LFO rate or the depth that depends on it is recomputed.
    if (index < kFxParamOwnFirst) {
        const float stored = EffectDsp::SetParameter(index, value, sampleOffset);
        if (m_pState != nullptr) {
            if (IsDModParamOf(index, kLfoDModSlot)) UpdatePhaserLfoRate(sampleOffset);
            if (IsDModParamOf(index, kDepthDModSlot)) UpdatePhaserDepth(sampleOffset);
        }
        return stored;
    }
    float stored = value;
    // x is the row's real value (Hz, ±100 and so on), while value stays normalised; Depth and
    // Manual use the normalised value.
    const float x = kRows.RealValue(index, value);
    switch (index) {
        case kWaveform: stored = NormToBool(value) ? 1.0f : 0.0f; break;
        case kTempoSync:
            m_rate.sync = NormToBool(value);
            stored = m_rate.sync ? 1.0f : 0.0f;
            break;
        case kBaseNote:
            m_rate.note = SweepNoteFromNorm(value);
            stored = SweepNoteToNorm(m_rate.note);
            break;
        case kLfoTimes:
            m_rate.times = SweepTimesFromNorm(value);
            stored = SweepTimesToNorm(m_rate.times);
            break;
        case kLfoFreq: m_rate.knob = x; break;
        case kSyncTempo: m_rate.syncTempo = x; break;
        case kDepth: m_depth = value; break;
        case kHighDamp: m_highDamp = x; break;
        default: break;
    }
    m_values[index - kFxParamOwnFirst] = stored;
    if (m_pState == nullptr) return stored;
    State& st = *m_pState;
    switch (index) {
        case kWaveform: {
            // Both channels always get the same flag; 0.5 and above selects sine.
            const int32_t flag = stored >= 0.5f ? kSweepSine : kSweepTriangle;
            PushParamEventInt(&st.waveform[0], flag, sampleOffset);
            PushParamEventInt(&st.waveform[1], flag, sampleOffset);
            break;
        }
        case kShape:
            PushParamEventPair(st.shape, x * 0.01f, sampleOffset);
            break;
        case kPhase:
            PushParamEventInt(&st.phaseOffset, SweepPhaseOffset(x), sampleOffset);
            break;
        case kLfoFreq:
        case kTempoSync:
        case kSyncTempo:
        case kBaseNote:
        case kLfoTimes:
            UpdatePhaserLfoRate(sampleOffset);
            break;
        case kManual:
            PushParamEvent(&st.manual, value, sampleOffset);
            break;
        case kDepth:
            UpdatePhaserDepth(sampleOffset);
            break;
        case kResonance:
            // x * 0.01 maps ±100 to ±1, and kResonanceLimit scales that just inside ±1.
            PushParamEventPair(st.resonance, x * 0.01f * kResonanceLimit, sampleOffset);
            break;
        case kHighDamp:
            UpdatePhaserDamping(sampleOffset);
            break;
        default:
            break;
    }
    return stored;
}

float PhaserDsp::GetParameterDefault(int32_t index) {
    if (index == kFxParamDryWet) return kDryWetDefault;
    return EffectDsp::GetParameterDefault(index);
}

void PhaserDsp::GetParameterDisplay(int32_t index, char* text, float value) {
    if (text == nullptr) return;
    if (index < kFxParamOwnFirst) {
        if (index == kFxParamDryWet) {
            FormatBalance(value, text);
        } else if (index == DModAmountParam(kLfoDModSlot)) {
            FormatFixed3(KnobToLfoFrequencyOffset(LfoDModKnob(value)), text);
        } else if (index == DModAmountParam(kDepthDModSlot)) {
            FormatFixed3(Lerp(value, -100.0f, 100.0f), text);
        } else {
            EffectDsp::GetParameterDisplay(index, text, value);
        }
        return;
    }
    switch (index) {
        case kWaveform: CopyFxText(text, NormToBool(value) ? "Sine" : "Triangle"); return;
        case kLfoFreq: Format2x3(KnobToLfoFrequency(kRows.RealValue(index, value)), text); return;
        case kLfoTimes: FormatInteger(SweepTimesFromNorm(value), text); return;
        default: EffectDsp::GetParameterDisplay(index, text, value); return;
    }
}

void PhaserDsp::Process(float** inputs, float** outputs, int32_t frames) { Run<true>(inputs, outputs, frames); }

void PhaserDsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames) {
    Run<false>(inputs, outputs, frames);
}

// For each frame, the LFO advances first. Then, per channel, the code reads the row written
// stageDelay frames ago, outputs its last stage, derives the shared all-pass coefficient, feeds
// back the damped last stage and writes the new chain into the current row.
template <bool Accumulate>
void PhaserDsp::Run(float** inputs, float** outputs, int32_t frames) {
    State& st = *m_pState;
    RingRow* const rows = m_pRows;
    const float* depthLane = &Common().smoothed2[kLaneDepth];
    RunDelayMixFrame<Accumulate>(inputs, outputs, frames, [&](float xL, float xR, float& oL, float& oR) {
        RingRow& cur = rows[st.writeIndex & kRowMask];
        // The row written D samples ago; with D = 4 it is cur itself, so each channel reads
        // everything it needs from it before writing.
        const RingRow& prev = rows[(st.writeIndex + st.stageDelay) & kRowMask];
        // The phase wraps in unsigned 32-bit arithmetic; the right channel adds a fixed
        // phaseOffset, so the L-R difference holds across wraps.
        st.lfoPhase += static_cast<uint32_t>(st.lfoIncrement);
        const uint32_t phase[2] = {st.lfoPhase, st.lfoPhase + static_cast<uint32_t>(st.phaseOffset)};
        const float x[2] = {xL, xR};
        float out[2];
        for (int ch = 0; ch < 2; ++ch) {
            float prevIn[kStageCount], prevOut[kStageCount];
            prevIn[0] = prev.input[ch];
            for (int j = 0; j < kStageCount; ++j) {
                prevOut[j] = prev.stage[j][ch];
                if (j > 0) prevIn[j] = prev.stage[j - 1][ch];
            }
            // The output is the last stage as it stood stageDelay frames ago, not the value about
            // to be written.
            const float y4 = prevOut[kStageCount - 1];
            out[ch] = y4;

            const float u = SweepWave(st.waveform[ch], phase[ch]);
            const float k = st.shape[ch];
            // Shape k bends the wave by (1 + k(1 - u)), Manual subtracts a fixed offset, and the
            // clamp keeps g within [-1, 1].
            const float g = Clamp(*depthLane * u * (1.0f + k * (1.0f - u)) - st.manual, -1.0f, 1.0f);

            // One-pole low-pass on the fed-back signal; with damping 0, s equals y4.
            const float s = FlushDenormal(y4 + (st.dampState[ch] - y4) * st.damping[ch]);
            st.dampState[ch] = s;
            const float fb = s * st.resonance[ch];
            float in = Clamp(FlushDenormal(Clamp(x[ch], -1.0f, 1.0f) + fb), -1.0f, 1.0f);
            cur.input[ch] = in;
            for (int j = 0; j < kStageCount; ++j) {
                // z = g (in - y[n-D]) + x[n-D] is a first-order all-pass whose delay element spans
                // stageDelay samples; each stage's output feeds the next.
                const float z = FlushDenormal(g * (in - prevOut[j]) + prevIn[j]);
                cur.stage[j][ch] = z;
                in = z;
            }
        }
        oL = out[0];
        oR = out[1];
        st.writeIndex -= 1u;
    });
}

}  // namespace pelm::synth
