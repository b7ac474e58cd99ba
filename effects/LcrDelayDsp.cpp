/*
 * Parameter changes arrive through SetParameter. It stores the normalised value in m_values,
 * converts it through kRows, and then either keeps it in a member copy or pushes a timed event
 * into State. The Update helpers turn the member copies into State fields or second-smoother lane
 * targets. SetSampleRate and SetTempo call those helpers again, because tap lengths and damp
 * coefficients depend on rate and tempo. State and the ring live in the work area found by
 * LocateState, and the entry points that touch State return early while m_pState is null. Run
 * reads State and the lanes on every frame and writes one ring slot per frame.
 */
#include "effects/LcrDelayDsp.h"

#include <cstring>

#include "effects/FxParamRows.h"
#include "effects/FxTempoSyncLength.h"
#include "engine/ParamQuantise.h"

namespace pelm::synth {

namespace {

// Indices follow the kParams rows in order, so kTempo is row 0 and kSpread is the last of the 16
// rows.
enum Param : int32_t {
    kTempo = 32,
    kOverIndicator,
    kBaseNoteL,
    kTimesL,
    kLevelL,
    kBaseNoteC,
    kTimesC,
    kLevelC,
    kBaseNoteR,
    kTimesR,
    kLevelR,
    kFeedback,
    kHighDamp,
    kLowDamp,
    kInputTrim,
    kSpread,
};

// Rows give name, unit, real minimum, maximum and default. The defaults here must agree with
// LoadLcrDelayDefaults and the header's member initialisers.
const FxParamDescriptor kParams[LcrDelayDsp::kOwnParamCount] = {
    {"", "", 19.0f, 400.0f, 19.0f, FxDisplayKind::kMidiOrValue},
    {"", "", 0.0f, 1.0f, 0.0f, FxDisplayKind::kCustom},
    {"L Delay Base Note", "", 2.0f, 9.0f, 2.0f, FxDisplayKind::kNoteLength},
    {"L Times", "", 1.0f, 16.0f, 3.0f, FxDisplayKind::kCustom},
    {"L Level", "", 0.0f, 50.0f, 20.0f, FxDisplayKind::kFormat2x2},
    {"C Delay Base Note", "", 2.0f, 9.0f, 8.0f, FxDisplayKind::kNoteLength},
    {"C Times", "", 1.0f, 16.0f, 1.0f, FxDisplayKind::kCustom},
    {"C Level", "", 0.0f, 50.0f, 20.0f, FxDisplayKind::kFormat2x2},
    {"R Delay Base Note", "", 2.0f, 9.0f, 4.0f, FxDisplayKind::kNoteLength},
    {"R Times", "", 1.0f, 16.0f, 1.0f, FxDisplayKind::kCustom},
    {"R Level", "", 0.0f, 50.0f, 20.0f, FxDisplayKind::kFormat2x2},
    {"Feedback (C Delay)", "", -100.0f, 100.0f, 10.0f, FxDisplayKind::kSigned3x1},
    {"High Damp", "Hz", 20.0f, 20001.0f, 20001.0f, FxDisplayKind::kFrequencyThru},
    {"Low Damp", "Hz", 1.0f, 5300.0f, 1.0f, FxDisplayKind::kFrequency},
    {"Input Trim", "", 0.0f, 100.0f, 100.0f, FxDisplayKind::kFormat3x1},
    {"Spread", "", 0.0f, 50.0f, 50.0f, FxDisplayKind::kFormat2x2},
};

constexpr FxParamRows kRows(kParams);

// Each tap's three parameters (base note, times, level) follow one another from 34.
int TapOf(int32_t index) { return (index - kBaseNoteL) / 3; }

// DMod slots: 0 feedback, 1 input level.
constexpr int kFeedbackDModSlot = 0;
constexpr int kInputLevelDModSlot = 1;

// Second-smoother lanes (lane 1 is the dry gain of the split law).
constexpr int kLaneInputLevel = 0;
constexpr int kLaneFeedback = 2;

// Multiplies the feedback target so that a target of ±1 stays just below unity gain around the
// loop.
constexpr float kFeedbackLimit = 0.999969482421875f;
// There are 8 note choices; after quantising they map to note indices 2..9, the kBaseNote rows'
// range.
constexpr int32_t kNoteCount = 8;
constexpr int32_t kFirstNote = 2;
constexpr int32_t kTimesCount = 16;

// By slot: what its value row is called and the unit of its amount.
const FxDModTexts kDModTexts[kFxDModSlotCount] = {
    {"DMod:Feedback", nullptr},
    {"DMod:Input Level", nullptr},
    {},
    {},
};

}  // namespace

// UseOwnRows must come before LoadDefaults so that the defaults land in the m_values the rows are
// bound to. LocateState must come before the member defaults are loaded.
LcrDelayDsp::LcrDelayDsp(FxWorkArea* area, int32_t capacity)
    : SplitLawEffectDsp(area, capacity, FxLaneForm::kOffset, 3) {
    UseOwnRows(kRows, m_values);
    UseDModTexts(kDModTexts);
    kRows.LoadDefaults(m_values);
    LocateState(GetWorkArea());
    LoadLcrDelayDefaults();
}

void LcrDelayDsp::LocateState(FxWorkArea* area) {
    LocateStateAndLine(area, m_pState, m_pRing);
}

// Real-value copies of the kParams defaults: feedback 10 becomes 0.10, input trim 100 becomes 1.0,
// the taps take notes 2, 8, 4 with times 3, 1, 1, and the damps are fully open.
void LcrDelayDsp::LoadLcrDelayDefaults() {
    m_feedback = 0.10f;
    m_inputTrim = 1.0f;
    m_tempo = 19.0f;
    const int32_t notes[kTapCount] = {2, 8, 4};
    const int32_t times[kTapCount] = {3, 1, 1};
    for (int k = 0; k < kTapCount; ++k) {
        m_baseNote[k] = notes[k];
        m_times[k] = times[k];
        m_cut[k] = false;
    }
    m_highDampHz = 20001.0f;
    m_lowDampHz = 1.0f;
}

// A new work area means fresh State pointers, so the member copies are reset to the defaults along
// with them.
void LcrDelayDsp::AttachWorkArea(FxWorkArea* area) {
    EffectDsp::AttachWorkArea(area);
    LocateState(area);
    LoadLcrDelayDefaults();
}

// Zeroes every State field, including lengths, levels and counter, before Reset clears the filter
// memory and the ring.
void LcrDelayDsp::InitState() {
    EffectDsp::InitState();
    if (m_pState == nullptr) return;
    std::memset(m_pState, 0, sizeof(State));
    LocateState(GetWorkArea());
    Reset();
}

// The counter and tap lengths are kept; only the damping memory and all kRingFrames samples are
// cleared, so no old audio can be read back.
void LcrDelayDsp::Reset() {
    EffectDsp::Reset();
    if (m_pState == nullptr) return;
    m_pState->damp = FxDampState{};
    std::memset(m_pRing, 0, sizeof(float) * kRingFrames);
}

// Each helper is re-run at offset 0 because the lane targets, both damp coefficients and the tap
// lengths are derived with the sample rate.
void LcrDelayDsp::SetSampleRate(float rate) {
    EffectDsp::SetSampleRate(rate);
    if (m_pState == nullptr) return;
    UpdateLcrDelayInputLevel(0);
    UpdateLcrDelayFeedback(0);
    UpdateLcrDelayLowDamp(0);
    UpdateLcrDelayHighDamp(0);
    for (int k = 0; k < kTapCount; ++k) UpdateLcrDelayLength(k);
}

void LcrDelayDsp::SetTempo(float bpm) {
    EffectDsp::SetTempo(bpm);
    if (m_pState == nullptr) return;
    for (int k = 0; k < kTapCount; ++k) UpdateLcrDelayLength(k);
}

// Written at once, not at the parameter's sample offset.
void LcrDelayDsp::UpdateLcrDelayLength(int tap) {
    // kRingMask is the longest length the ring can hold. When the synced length exceeds it, n.cut
    // is set, and that flag drives the "OVER!!" display.
    const FxSyncedLength n = TempoSyncedLength(FxSyncTempo(m_tempo, GetTempo()), m_baseNote[tap], m_times[tap],
                                               GetSampleRate(), kRingMask);
    m_cut[tap] = n.cut;
    m_pState->length[tap] = static_cast<int32_t>(n.samples);
}

void LcrDelayDsp::UpdateLcrDelayFeedback(int32_t sampleOffset) {
    const FxCommonState& c = Common();
    // DModTarget mixes m_feedback with the slot-0 DMod amount, which spans -100..100 and is scaled
    // by 0.01, within bounds -1..1. The result is then scaled below unity.
    const float f = DModTarget(m_feedback, c.dmodAmount[kFeedbackDModSlot], -100.0f, 100.0f, 0.01f,
                               c.dmodBipolar[kFeedbackDModSlot], -1.0f, 1.0f) *
                    kFeedbackLimit;
    PushSecondLaneTarget(kLaneFeedback, f, sampleOffset);
}

void LcrDelayDsp::UpdateLcrDelayInputLevel(int32_t sampleOffset) {
    const FxCommonState& c = Common();
    // This is the same derivation as feedback, but with bounds 0..1 because the input level cannot
    // invert.
    PushSecondLaneTarget(kLaneInputLevel,
                         DModTarget(m_inputTrim, c.dmodAmount[kInputLevelDModSlot], -100.0f, 100.0f, 0.01f,
                                    c.dmodBipolar[kInputLevelDModSlot], 0.0f, 1.0f),
                         sampleOffset);
}

void LcrDelayDsp::UpdateLcrDelayHighDamp(int32_t sampleOffset) {
    // The coefficient is computed now from the stored frequency and applied when the event's
    // sample offset is reached.
    PushParamEvent(&m_pState->highDamp, HighDampCoefficient(m_highDampHz, GetSampleRate()), sampleOffset);
}

void LcrDelayDsp::UpdateLcrDelayLowDamp(int32_t sampleOffset) {
    PushParamEvent(&m_pState->lowDamp, LowDampCoefficient(m_lowDampHz, GetSampleRate()), sampleOffset);
}

// Indices past kSpread are not this effect's and come back unchanged. Common indices go to the
// base class, then the feedback or input-level lane is re-derived if the index belongs to that
// lane's DMod slot.
float LcrDelayDsp::SetParameter(int32_t index, float value, int32_t sampleOffset) {
    if (index > kSpread) return value;
    if (index < kFxParamOwnFirst) {
        const float stored = EffectDsp::SetParameter(index, value, sampleOffset);
        if (m_pState != nullptr) {
            if (IsDModParamOf(index, kFeedbackDModSlot)) UpdateLcrDelayFeedback(sampleOffset);
            if (IsDModParamOf(index, kInputLevelDModSlot)) UpdateLcrDelayInputLevel(sampleOffset);
        }
        return stored;
    }
    float stored = value;
    switch (index) {
        case kBaseNoteL:
        case kBaseNoteC:
        case kBaseNoteR:
            // Snaps the stored value onto the 8-point grid, so index 3 is stored as 3/7 ≈ 0.4286
            // whatever nearby value was sent.
            stored = static_cast<float>(NormToIndex(value, kNoteCount, 0)) / static_cast<float>(kNoteCount - 1);
            break;
        case kTimesL:
        case kTimesC:
        case kTimesR:
            // Times use a 16-point grid, so index 15 is stored as exactly 1.0.
            stored = static_cast<float>(NormToIndex(value, kTimesCount, 0)) / static_cast<float>(kTimesCount - 1);
            break;
        default:
            break;
    }
    m_values[index - kFxParamOwnFirst] = stored;
    // Without a work area, only the normalised value is kept.
    if (m_pState == nullptr) return stored;
    // The real value is taken from the incoming value, not from the snapped one stored above.
    const float x = kRows.RealValue(index, value);
    switch (index) {
        case kTempo:
            m_tempo = x;
            for (int k = 0; k < kTapCount; ++k) UpdateLcrDelayLength(k);
            break;
        case kBaseNoteL:
        case kBaseNoteC:
        case kBaseNoteR:
            // TapOf maps 34, 37 and 40 to taps 0, 1 and 2. The note index gets base 2, so
            // quantised index 0 becomes note 2.
            m_baseNote[TapOf(index)] = NormToIndex(value, kNoteCount, kFirstNote);
            UpdateLcrDelayLength(TapOf(index));
            break;
        case kTimesL:
        case kTimesC:
        case kTimesR:
            // With base 1, times run 1..16; with base 0 in GetParameterDisplay the display adds 1
            // to match.
            m_times[TapOf(index)] = NormToIndex(value, kTimesCount, 1);
            UpdateLcrDelayLength(TapOf(index));
            break;
        case kLevelL:
            // A level of 0..50 becomes a gain of 0..1, so the default 20 gives 0.4.
            PushParamEvent(&m_pState->levelL, x * 0.02f, sampleOffset);
            break;
        case kLevelR:
            PushParamEvent(&m_pState->levelR, x * 0.02f, sampleOffset);
            break;
        case kLevelC:
            PushParamEvent(&m_pState->levelC, x * 0.02f, sampleOffset);
            break;
        case kFeedback:
            // Feedback of -100..100 becomes -1..1 before the DMod mix and the limit are applied.
            m_feedback = x * 0.01f;
            UpdateLcrDelayFeedback(sampleOffset);
            break;
        case kInputTrim:
            m_inputTrim = x * 0.01f;
            UpdateLcrDelayInputLevel(sampleOffset);
            break;
        case kHighDamp:
            m_highDampHz = x;
            UpdateLcrDelayHighDamp(sampleOffset);
            break;
        case kLowDamp:
            m_lowDampHz = x;
            UpdateLcrDelayLowDamp(sampleOffset);
            break;
        case kSpread: {
            // Spread 0..50 becomes 0.5..1.0. At 1.0 each output keeps only its own side mix; at
            // 0.5 both outputs carry the mean of the two mixes.
            const float spread = x * 0.01f + 0.5f;
            PushParamEvent(&m_pState->spread[0], spread, sampleOffset);
            PushParamEvent(&m_pState->spread[1], spread, sampleOffset);
            break;
        }
        default:  // the cut indicator is only stored
            break;
    }
    return stored;
}

float LcrDelayDsp::GetParameterDefault(int32_t index) {
    // Only the dry/wet default differs from the base class: it is half wet.
    if (index == kFxParamDryWet) return 0.5f;
    return EffectDsp::GetParameterDefault(index);
}

void LcrDelayDsp::GetParameterDisplay(int32_t index, char* text, float value) {
    if (text == nullptr) return;
    if (index < kFxParamOwnFirst) {
        // The two DMod amounts are shown as -100..100, matching the range DModTarget is given.
        if (index == DModAmountParam(kFeedbackDModSlot) || index == DModAmountParam(kInputLevelDModSlot)) {
            FormatFixed3(Lerp(value, -100.0f, 100.0f), text);
            return;
        }
        EffectDsp::GetParameterDisplay(index, text, value);
        return;
    }
    switch (index) {
        case kOverIndicator:
            // The indicator reports whether any tap's synced length was cut to fit the ring.
            CopyFxText(text, m_cut[kTapL] || m_cut[kTapC] || m_cut[kTapR] ? "OVER!!" : "----");
            return;
        case kTimesL:
        case kTimesC:
        case kTimesR:
            FormatInteger(NormToIndex(value, kTimesCount, 0) + 1, text);
            return;
        default:
            break;
    }
    EffectDsp::GetParameterDisplay(index, text, value);
}

// Process passes Accumulate = true to the shared frame and ProcessReplacing passes false; nothing
// else differs.
void LcrDelayDsp::Process(float** inputs, float** outputs, int32_t frames) { Run<true>(inputs, outputs, frames); }

void LcrDelayDsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames) {
    Run<false>(inputs, outputs, frames);
}

template <bool Accumulate>
void LcrDelayDsp::Run(float** inputs, float** outputs, int32_t frames) {
    State& st = *m_pState;
    float* ring = m_pRing;
    const float* lane = Common().smoothed2;
    RunDelayMixFrame<Accumulate>(inputs, outputs, frames, [&](float aL, float aR, float& oL, float& oR) {
        // The line input is the clamped stereo sum times the input lane, plus the feedback lane
        // times the high-pass output DampStep left on the previous frame.
        const float m = FlushDenormal((Clamp(aL, -1.0f, 1.0f) + Clamp(aR, -1.0f, 1.0f)) * lane[kLaneInputLevel] +
                                      lane[kLaneFeedback] * st.damp.highPass);
        const uint32_t w = st.counter;
        // The clamp bounds what the ring holds, so feedback cannot build past full scale.
        ring[w & kRingMask] = Clamp(m, -1.0f, 1.0f);
        ++st.counter;
        // Unsigned wrap-around is harmless: 2^32 is a multiple of kRingFrames, so masking w −
        // length always lands on the slot written length frames earlier. A length of 0 would read
        // the sample just written.
        const float left = ring[(w - static_cast<uint32_t>(st.length[kTapL])) & kRingMask];
        const float centre = ring[(w - static_cast<uint32_t>(st.length[kTapC])) & kRingMask];
        const float right = ring[(w - static_cast<uint32_t>(st.length[kTapR])) & kRingMask];
        // Only the feedback path is damped; the centre tap in the outputs below uses the undamped
        // ring value.
        DampStep(centre, st.highDamp, st.lowDamp, st.damp);
        const float mL = left * st.levelL + centre * st.levelC;
        const float mR = right * st.levelR + centre * st.levelC;
        // With spread 0.75, mL = 1 and mR = 0, oL = 0.75 and oR = 0.25.
        oL = mR + (mL - mR) * st.spread[0];
        oR = mL + (mR - mL) * st.spread[1];
    });
}

}  // namespace pelm::synth
