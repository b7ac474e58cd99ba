/*
 * Turns the two inputs into a vowel-like wet signal: their mono average runs through four parallel
 * state-variable band-passes whose frequency and damping coefficients are blended per sample from
 * three vowel voices. The control side (SetParameter, SetSampleRate, SetTempo) works out per-voice
 * coefficients, the LFO increment and the manual position, and hands them to push calls with a
 * sample offset. Run only reads those values from State, which lives at offset 0 of the work area.
 * Every method except Run returns early while no State is located. LocateState must come before
 * LoadTalkDefaults, and InitState zeroes State before Reset clears the integrators.
 */
#include "effects/TalkingModulatorDsp.h"

#include <cmath>
#include <cstring>

#include "effects/FxLfo.h"
#include "effects/FxParamRows.h"
#include "engine/DspMath.h"
#include "engine/ParamQuantise.h"

namespace pelm::synth {

namespace {

// Own parameter indexes run in kParams row order from 32; SetParameter returns any index above
// kResonance unchanged without storing it.
enum Param : int32_t {
    kSweepMode = 32,
    kManualVoice,
    kLfoFreq,
    kTempoSync,
    kSyncTempo,
    kBaseNote,
    kLfoTimes,
    kTopVowel,
    kCenterVowel,
    kBottomVowel,
    kFormantShift,
    kResonance,
};

// The defaults here (Manual 50, Resonance 50, vowels I, A and U for Top, Center and Bottom) are
// the values LoadTalkDefaults and the header initialisers set directly, so the two must change
// together.
const FxParamDescriptor kParams[TalkingModulatorDsp::kOwnParamCount] = {
    {"Sweep Mode", "", 0.0f, 1.0f, 0.0f, FxDisplayKind::kCustom},
    {"Manual Voice Control", "", 0.0f, 100.0f, 50.0f, FxDisplayKind::kCustom},
    {"LFO Freq", "Hz", 1.0f, 230.0f, 25.0f, FxDisplayKind::kCustom},
    {"Tempo Sync", "", 0.0f, 1.0f, 0.0f, FxDisplayKind::kOnOff},
    {"", "", 19.0f, 400.0f, 19.0f, FxDisplayKind::kMidiOrValue},
    {"Base Note", "", 2.0f, 9.0f, 6.0f, FxDisplayKind::kCustom},
    {"LFO Times", "", 1.0f, 16.0f, 1.0f, FxDisplayKind::kCustom},
    {"Voice Top", "", 0.0f, 4.0f, 1.0f, FxDisplayKind::kCustom},
    {"Voice Center", "", 0.0f, 4.0f, 0.0f, FxDisplayKind::kCustom},
    {"Voice Bottom", "", 0.0f, 4.0f, 2.0f, FxDisplayKind::kCustom},
    {"Formant Shift", "", -100.0f, 100.0f, 0.0f, FxDisplayKind::kSigned3x1},
    {"Resonance", "", 0.0f, 100.0f, 50.0f, FxDisplayKind::kFormat3x1},
};

constexpr FxParamRows kRows(kParams);

// q is the damping constant of one formant; UpdateFormants turns hz and q into the filter's f and
// q coefficients.
struct Formant {
    float hz;
    float q;
};

// Formants 1-4 of each vowel: frequency and damping constant.
const Formant kFormantTable[TalkingModulatorDsp::kVowelCount][TalkingModulatorDsp::kFormantCount] = {
    {{715.2147f, 3.95348f}, {1190.9943f, 3.92289f}, {2701.9136f, 15.82505f}, {3915.6165f, 15.74853f}},  // A
    {{238.5053f, 3.98442f}, {2543.3352f, 15.83517f}, {3406.7896f, 3.78498f}, {4358.2563f, 15.72108f}},  // I
    {{253.0785f, 3.98347f}, {629.6175f, 7.95891f}, {2610.7197f, 15.83086f}, {4234.8813f, 15.72870f}},   // U
    {{454.0811f, 3.97040f}, {2179.3030f, 7.85911f}, {3118.9326f, 7.79985f}, {3850.4148f, 7.75454f}},    // E
    {{481.3189f, 3.96863f}, {795.3503f, 9.79426f}, {2168.8086f, 7.85978f}, {3321.5566f, 15.78577f}},    // O
};

// Order matches the rows of kFormantTable and the indexes NormToIndex returns for the vowel
// parameters.
const char* const kVowelNames[TalkingModulatorDsp::kVowelCount] = {"A", "I", "U", "E", "O"};
// Indexed by SweepNoteFromNorm(value) - kSweepFirstNote, so the order must follow the sweep note
// numbering.
const char* const kNoteNames[kSweepNoteCount] = {"1/16", "1/8T", "1/8", "1/4T", "1/4", "1/2T", "1/2", "1/1"};

// Keeps 1 - m_resonance above zero at full Resonance: at 100 the factor is 1 - 0.99996948 ≈
// 3.05e-5, so the band-passes keep a little damping.
constexpr float kResonanceScale = 0.99996948f;

// DMod slots: 0 the position, 1 the free LFO rate.
constexpr int kPositionDModSlot = 0;
// Slot 1 enters the LFO rate only through SweepLfoIncrement, so its changes call
// UpdateTalkLfoRate.
constexpr int kLfoDModSlot = 1;
constexpr int32_t kPositionDModDefaultSource = 11;  // "CC3"

// Second-smoother lane of the manual position (lane 1 is the dry gain of the split law).
constexpr int kLanePosition = 0;

// By slot: what its value row is called and the unit of its amount.
const FxDModTexts kDModTexts[kFxDModSlotCount] = {
    {"DMod:Sweep Mode", nullptr},
    {"DMod:LFO Frequency", "Hz"},
    {},
    {},
};

}  // namespace

// Rows and defaults are set before State is located; no coefficients are pushed here, so they
// arrive with the first SetSampleRate.
TalkingModulatorDsp::TalkingModulatorDsp(FxWorkArea* area, int32_t capacity) : SplitLawEffectDsp(area, capacity, FxLaneForm::kOffset, 2) {
    UseOwnRows(kRows, m_values);
    UseDModTexts(kDModTexts);
    kRows.LoadDefaults(m_values);
    LocateState(GetWorkArea());
    LoadTalkDefaults();
}

// A null area leaves m_pState null, which every caller tests before touching State.
void TalkingModulatorDsp::LocateState(FxWorkArea* area) { m_pState = area != nullptr ? EffectMemoryAt<State>(area, 0) : nullptr; }

// Position 0.5 is the Center voice; these values mirror the kParams defaults.
void TalkingModulatorDsp::LoadTalkDefaults() {
    m_position = 0.5f;
    m_rate = FxSweepRate{};
    m_resonance = 0.5f * kResonanceScale;
    m_formantShift = 0.0f;
    m_vowel[kVoiceTop] = 1;
    m_vowel[kVoiceCenter] = 0;
    m_vowel[kVoiceBottom] = 2;
    m_lastDModPosition = 0.0f;
}

// Reloads the control-side defaults, but the new State gets coefficients only from a later
// SetSampleRate or parameter write.
void TalkingModulatorDsp::AttachWorkArea(FxWorkArea* area) {
    EffectDsp::AttachWorkArea(area);
    LocateState(area);
    LoadTalkDefaults();
}

// After the memset, sweepFlag 0 selects manual mode and lfoIncrement 0 holds the LFO still until
// UpdateTalkLfoRate runs.
void TalkingModulatorDsp::InitState() {
    EffectDsp::InitState();
    if (m_pState == nullptr) return;
    std::memset(m_pState, 0, sizeof(State));
    Reset();
}

// Clears only the filter integrators and LFO phase; coefficients, sweepFlag and increment stay.
void TalkingModulatorDsp::Reset() {
    EffectDsp::Reset();
    if (m_pState == nullptr) return;
    for (int i = 0; i < kFormantCount; ++i) {
        m_pState->band[i] = 0.0f;
        m_pState->low[i] = 0.0f;
    }
    m_pState->lfoPhase = 0;
}

// The formant coefficients depend on fs through w, and the LFO increment on the rate, so all of
// them are rebuilt; the position is pushed again at offset 0.
void TalkingModulatorDsp::SetSampleRate(float rate) {
    EffectDsp::SetSampleRate(rate);
    if (m_pState == nullptr) return;
    UpdateDryWetDMod(0);
    PushPositionTarget(m_position, 0);
    UpdateTalkLfoRate(0);
    UpdateBottomFormants(0);
    UpdateCenterFormants(0);
    UpdateTopFormants(0);
}

void TalkingModulatorDsp::SetTempo(float bpm) {
    EffectDsp::SetTempo(bpm);
    if (m_pState != nullptr) UpdateTalkLfoRate(0);
}

// m_position is kept so SetSampleRate can push the same target again.
void TalkingModulatorDsp::PushPositionTarget(float position, int32_t sampleOffset) {
    m_position = position;
    PushSecondLaneTarget(kLanePosition, position, sampleOffset);
}

// lfoIncrement is unsigned but goes through the integer event path by its bits; Run lets lfoPhase
// wrap modulo 2^32.
void TalkingModulatorDsp::UpdateTalkLfoRate(int32_t sampleOffset) {
    PushParamEventInt(reinterpret_cast<int32_t*>(&m_pState->lfoIncrement),
                      SweepLfoIncrement(m_rate, Common(), kLfoDModSlot), sampleOffset);
}

// For vowel A, formant 1 at fs = 44100: w ≈ 0.1019, a ≈ 0.01037, fi ≈ 0.1006, qi ≈ 0.250, and at
// the default resonance damped ≈ 0.227. A shift of +100% scales fi by 1.4, and -100% scales it by
// 0.3.
void TalkingModulatorDsp::UpdateFormants(Voice voice, int32_t sampleOffset) {
    const float fs = GetSampleRate();
    const Formant* row = kFormantTable[m_vowel[voice]];
    float f[kFormantCount];
    float q[kFormantCount];
    for (int i = 0; i < kFormantCount; ++i) {
        const float w = row[i].hz * 6.2831855f / fs;
        const auto cosine = static_cast<float>(std::cos(static_cast<double>(w)));
        const float a = 2.0f * (1.0f - cosine);
        const auto rootA = static_cast<float>(std::sqrt(static_cast<double>(a)));
        const auto fi = static_cast<float>(std::sqrt(static_cast<double>(a / (1.0f + rootA / row[i].q))));
        const float qi = (a - fi * fi) / (a * fi);
        const float shifted = m_formantShift > 0.0f ? fi * (1.0f + m_formantShift * 0.4f)
                                                    : fi * (1.0f + m_formantShift * 0.7f);
        const float damped = (1.0f - m_resonance) * qi / 0.55f;
        f[i] = Clamp(shifted, 0.0f, 2.0f);
        q[i] = Clamp(damped, 0.0f, 2.0f);
    }
    PushParamEventVec4(m_pState->f[voice], f, sampleOffset);
    PushParamEventVec4(m_pState->q[voice], q, sampleOffset);
}

// Shared parameters go to the base first. A DMod slot 0 value is pushed as the position only when
// its source is set and the value differs from the last one pushed. Own values are stored in
// m_values even without State.
float TalkingModulatorDsp::SetParameter(int32_t index, float value, int32_t sampleOffset) {
    if (index > kResonance) return value;
    if (index < kFxParamOwnFirst) {
        const float stored = SplitLawEffectDsp::SetParameter(index, value, sampleOffset);
        if (m_pState == nullptr) return stored;
        const FxCommonState& c = Common();
        if (index == DModSourceParam(kPositionDModSlot) || index == DModValueParam(kPositionDModSlot)) {
            const float position = c.dmodValue[kPositionDModSlot];
            if (c.dmodSource[kPositionDModSlot] != 0 && position != m_lastDModPosition) {
                m_lastDModPosition = position;
                PushPositionTarget(position, sampleOffset);
            }
        } else if (IsDModParamOf(index, kLfoDModSlot)) {
            UpdateTalkLfoRate(sampleOffset);
        }
        return stored;
    }
    m_values[index - kFxParamOwnFirst] = value;
    if (m_pState == nullptr) return value;
    const float r = kRows.RealValue(index, value);
    switch (index) {
        case kSweepMode:
            // Run tests only for nonzero, so -1 (all bits set) selects the LFO.
            PushParamEventInt(&m_pState->sweepFlag, NormToBool(value) ? -1 : 0, sampleOffset);
            break;
        case kManualVoice:
            // The knob's 0..100 becomes a position of 0..1 on the smoothed lane that Run reads.
            PushPositionTarget(r * 0.01f, sampleOffset);
            break;
        case kLfoFreq:
            m_rate.knob = r;
            UpdateTalkLfoRate(sampleOffset);
            break;
        case kTempoSync:
            m_rate.sync = NormToBool(value);
            UpdateTalkLfoRate(sampleOffset);
            break;
        case kSyncTempo:
            m_rate.syncTempo = r;
            UpdateTalkLfoRate(sampleOffset);
            break;
        case kBaseNote:
            m_rate.note = SweepNoteFromNorm(value);
            UpdateTalkLfoRate(sampleOffset);
            break;
        case kLfoTimes:
            m_rate.times = SweepTimesFromNorm(value);
            UpdateTalkLfoRate(sampleOffset);
            break;
        case kTopVowel:
            m_vowel[kVoiceTop] = NormToIndex(value, kVowelCount, 0);
            UpdateTopFormants(sampleOffset);
            break;
        case kCenterVowel:
            m_vowel[kVoiceCenter] = NormToIndex(value, kVowelCount, 0);
            UpdateCenterFormants(sampleOffset);
            break;
        case kBottomVowel:
            m_vowel[kVoiceBottom] = NormToIndex(value, kVowelCount, 0);
            UpdateBottomFormants(sampleOffset);
            break;
        // Shift and resonance enter every voice's coefficients, so all three voices are
        // recomputed.
        case kFormantShift:
        case kResonance:
            if (index == kFormantShift) {
                m_formantShift = r * 0.01f;
            } else {
                m_resonance = r * 0.01f * kResonanceScale;
            }
            UpdateTopFormants(sampleOffset);
            UpdateCenterFormants(sampleOffset);
            UpdateBottomFormants(sampleOffset);
            break;
        default:
            break;
    }
    return value;
}

// Only DMod slot 0's source gets its own default; every other default comes from the base.
float TalkingModulatorDsp::GetParameterDefault(int32_t index) {
    if (index == DModSourceParam(kPositionDModSlot))
        return StepToNorm(kPositionDModDefaultSource, kFxDModSourceCount, 0);
    return EffectDsp::GetParameterDefault(index);
}

// Slot 0's amount shows "(N/A)" because the position takes the DMod value directly, and its value
// shows 0 when no source is set, matching SetParameter ignoring it then.
void TalkingModulatorDsp::GetParameterDisplay(int32_t index, char* text, float value) {
    if (text == nullptr) return;
    if (index < kFxParamOwnFirst) {
        if (index == DModAmountParam(kPositionDModSlot)) {
            CopyFxText(text, "(N/A)");
        } else if (index == DModValueParam(kPositionDModSlot)) {
            FormatSigned3x1(Common().dmodSource[kPositionDModSlot] != 0 ? value : 0.0f, text);
        } else if (index == DModAmountParam(kLfoDModSlot)) {
            FormatSigned3x1(KnobToLfoFrequencyOffset(LfoDModKnob(value)), text);
        } else {
            EffectDsp::GetParameterDisplay(index, text, value);
        }
        return;
    }
    const float r = kRows.RealValue(index, value);
    switch (index) {
        case kSweepMode:
            CopyFxText(text, NormToBool(value) ? "LFO" : "Manual");
            return;
        case kManualVoice:
            // The exact compares match only the three knob stops; any other position is shown as a
            // number.
            if (r == 0.0f) {
                CopyFxText(text, "Bottom");
            } else if (r == 50.0f) {
                CopyFxText(text, "Center");
            } else if (r == 100.0f) {
                CopyFxText(text, "Top");
            } else {
                Format3x1(r, text);
            }
            return;
        case kLfoFreq:
            Format2x3(KnobToLfoFrequency(r), text);
            return;
        case kBaseNote:
            CopyFxText(text, kNoteNames[SweepNoteFromNorm(value) - kSweepFirstNote]);
            return;
        case kLfoTimes:
            FormatInteger(SweepTimesFromNorm(value), text);
            return;
        case kTopVowel:
        case kCenterVowel:
        case kBottomVowel:
            CopyFxText(text, kVowelNames[NormToIndex(value, kVowelCount, 0)]);
            return;
        default:
            EffectDsp::GetParameterDisplay(index, text, value);
            return;
    }
}

// Accumulate is true for Process and false for ProcessReplacing; RunDelayMixFrame applies the mix.
void TalkingModulatorDsp::Process(float** inputs, float** outputs, int32_t frames) { Run<true>(inputs, outputs, frames); }

void TalkingModulatorDsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames) {
    Run<false>(inputs, outputs, frames);
}

template <bool Accumulate>
void TalkingModulatorDsp::Run(float** inputs, float** outputs, int32_t frames) {
    // m_pState is dereferenced with no null check, so Run needs a located State.
    State& st = *m_pState;
    const float* lane = Common().smoothed2;
    RunDelayMixFrame<Accumulate>(inputs, outputs, frames, [&](float aL, float aR, float& oL, float& oR) {
        // Each input is clamped to ±1 before averaging, so the filter input stays within ±1.
        const float x = (Clamp(aR, -1.0f, 1.0f) + Clamp(aL, -1.0f, 1.0f)) * 0.5f;
        st.lfoPhase += st.lfoIncrement;
        // p = 2u - 1 maps the position to -1..1. The three weights sum to 1: u = 0.75 gives p =
        // 0.5, split half Top and half Center, and u = 0.5 is Center only.
        const float u = st.sweepFlag != 0 ? LfoTriangle(st.lfoPhase) : lane[kLanePosition];
        const float p = 2.0f * u - 1.0f;
        const float top = p > 0.0f ? p : 0.0f;
        const float centre = 1.0f - std::fabs(p);
        const float bottom = p < 0.0f ? -p : 0.0f;
        float sum = 0.0f;
        for (int i = 0; i < kFormantCount; ++i) {
            const float f = top * st.f[kVoiceTop][i] + centre * st.f[kVoiceCenter][i] + bottom * st.f[kVoiceBottom][i];
            const float q = top * st.q[kVoiceTop][i] + centre * st.q[kVoiceCenter][i] + bottom * st.q[kVoiceBottom][i];
            // Band is updated first and low uses the new band; both are clamped to ±1 to bound the
            // feedback. The output is the sum of the four band outputs.
            float b = Clamp(st.band[i] + f * (x - st.low[i] - q * st.band[i]), -1.0f, 1.0f);
            float low = Clamp(st.low[i] + f * b, -1.0f, 1.0f);
            FlushCoupled(b, low);
            st.band[i] = b;
            st.low[i] = low;
            sum += b;
        }
        // Both channels get the same mono formant sum.
        oL = sum;
        oR = sum;
    });
}

}  // namespace pelm::synth
