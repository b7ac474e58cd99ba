/*
 * Runs a two-channel delay whose lines sit interleaved in one ring, each channel reading back at
 * its own length set in milliseconds or as tempo-synced note values. SetParameter quantises
 * stepped rows, keeps the real values in members and turns them into queued events. Lengths,
 * damping coefficients, routing and spread go straight into the state, while feedback and input
 * level become second-smoother lane targets of the split-law frame. Per sample, Run clamps and
 * scales the input, adds each channel's fed-back source, writes the ring, reads and damps both
 * taps, picks the sources by routing and blends them into the wet pair by spread.
 */
#include "effects/StereoCrossDelayDsp.h"

#include <cstring>

#include "effects/FxParamRows.h"
#include "effects/FxTempoSyncLength.h"
#include "engine/ParamQuantise.h"

namespace pelm::synth {

namespace {

// Own parameters are numbered from 32 in the order of the rows of kParams, so the enumerators and
// the rows must stay in step.
enum Param : int32_t {
    kRouting = 32,
    kDelayTimeL,
    kDelayTimeR,
    kFeedbackL,
    kFeedbackR,
    kHighDamp,
    kLowDamp,
    kInputTrim,
    kSpread,
    kTempoSync,
    kTempo,
    kBaseNote,
    kTimesL,
    kTimesR,
    kOverIndicator,
};

// Ranges and defaults are in real units; LoadCrossDelayDefaults repeats these defaults (15 becomes
// feedback 0.15, 100 becomes trim 1.0), so changing a default here means changing it there too.
const FxParamDescriptor kParams[StereoCrossDelayDsp::kOwnParamCount] = {
    {"Stereo/Cross", "", 0.0f, 1.0f, 0.0f, FxDisplayKind::kCustom},
    {"L Delay Time", "ms", 0.0f, 680.0f, 300.0f, FxDisplayKind::kFormat3x1},
    {"R Delay Time", "ms", 0.0f, 680.0f, 300.0f, FxDisplayKind::kFormat3x1},
    {"L Feedback", "", -100.0f, 100.0f, 15.0f, FxDisplayKind::kSigned3x1},
    {"R Feedback", "", -100.0f, 100.0f, 15.0f, FxDisplayKind::kSigned3x1},
    {"High Damp", "Hz", 20.0f, 20001.0f, 20001.0f, FxDisplayKind::kFrequencyThru},
    {"Low Damp", "Hz", 1.0f, 5300.0f, 1.0f, FxDisplayKind::kFrequency},
    {"Input Trim", "", 0.0f, 100.0f, 100.0f, FxDisplayKind::kFormat3x1},
    {"Spread", "", -50.0f, 50.0f, 50.0f, FxDisplayKind::kSigned2x1},
    {"Tempo Sync", "", 0.0f, 1.0f, 0.0f, FxDisplayKind::kOnOff},
    {"", "", 19.0f, 400.0f, 19.0f, FxDisplayKind::kMidiOrValue},
    {"Base Note", "", 2.0f, 9.0f, 6.0f, FxDisplayKind::kNoteLength},
    {"L Times", "", 1.0f, 16.0f, 1.0f, FxDisplayKind::kCustom},
    {"R Times", "", 1.0f, 16.0f, 1.0f, FxDisplayKind::kCustom},
    {"", "", 0.0f, 1.0f, 0.0f, FxDisplayKind::kCustom},
};

constexpr FxParamRows kRows(kParams);

// DMod slots: 0 left feedback, 1 right feedback, 2 input level.
constexpr int kInputLevelDModSlot = 2;
// Only DMod slots below this count drive a target; SetParameter recomputes on them and
// GetParameterDisplay shows their amounts as -100..100.
constexpr int kDModTargetSlots = 3;

// Second-smoother lanes (lane 1 is the dry gain of the split law).
constexpr int kLaneInputLevel = 0;
// These lanes are stepped together with dry lane 1 because the constructor asks for four lanes;
// another lane would need that count raised.
constexpr int kLaneFeedbackL = 2;
constexpr int kLaneFeedbackR = 3;

// Full-scale feedback of ±100 comes out as about ±0.99997, just under one.
constexpr float kFeedbackLimit = 0.999969482421875f;
// Millisecond lengths run 0..680, so the delay rows hold 681 steps.
constexpr int32_t kMaxDelayMs = 680;
// Base note has eight steps, held as values 2..9 to match its row range.
constexpr int32_t kNoteCount = 8;
constexpr int32_t kFirstNote = 2;
constexpr int32_t kTimesCount = 16;

// True only for the DMod rows of the three target slots.
bool IsTargetedDModParam(int32_t index) { return IsDModParam(index) && DModSlotOf(index) < kDModTargetSlots; }

// By slot: what its value row is called and the unit of its amount.
const FxDModTexts kDModTexts[kFxDModSlotCount] = {
    {"DMod:L Feedback", nullptr},
    {"DMod:R Feedback", nullptr},
    {"DMod:Input Level", nullptr},
    {},
};

}  // namespace

// Rows and texts are registered first, then the own values take the table defaults, then the state
// is located and the real-unit members are set; nothing is queued here, since SetSampleRate
// derives the state values.
StereoCrossDelayDsp::StereoCrossDelayDsp(FxWorkArea* area, int32_t capacity)
    : SplitLawEffectDsp(area, capacity, FxLaneForm::kOffset, 4) {
    UseOwnRows(kRows, m_values);
    UseDModTexts(kDModTexts);
    kRows.LoadDefaults(m_values);
    LocateState(GetWorkArea());
    LoadCrossDelayDefaults();
}

// Points m_pState and m_pRing into the given work area; methods that touch the state check
// m_pState for null first.
void StereoCrossDelayDsp::LocateState(FxWorkArea* area) {
    LocateStateAndLine(area, m_pState, m_pRing);
}

// Also clears both cut flags, so the indicator shows "----" until a synced length is cut again.
void StereoCrossDelayDsp::LoadCrossDelayDefaults() {
    m_feedback[kLeft] = m_feedback[kRight] = 0.15f;
    m_inputTrim = 1.0f;
    m_highDampHz = 20001.0f;
    m_lowDampHz = 1.0f;
    m_delayMs[kLeft] = m_delayMs[kRight] = 300;
    m_tempoSync = false;
    m_tempo = 19.0f;
    m_baseNote = 6;
    m_times[kLeft] = m_times[kRight] = 1;
    m_cut[kLeft] = m_cut[kRight] = false;
}

// Re-points state and ring into the new area and returns the real-unit members to their defaults.
void StereoCrossDelayDsp::AttachWorkArea(FxWorkArea* area) {
    EffectDsp::AttachWorkArea(area);
    LocateState(area);
    LoadCrossDelayDefaults();
}

// Zeroes the whole State, finds the pointers again, then lets Reset clear the damp filters,
// sources and ring.
void StereoCrossDelayDsp::InitState() {
    EffectDsp::InitState();
    if (m_pState == nullptr) return;
    std::memset(m_pState, 0, sizeof(State));
    LocateState(GetWorkArea());
    Reset();
}

// Lengths, coefficients, routing and spread survive; only the signal memory is cleared.
void StereoCrossDelayDsp::Reset() {
    EffectDsp::Reset();
    if (m_pState == nullptr) return;
    for (int ch = 0; ch < 2; ++ch) {
        m_pState->damp[ch] = FxDampState{};
        m_pState->source[ch] = 0.0f;
    }
    // The ring holds two floats per frame, left and right interleaved.
    std::memset(m_pRing, 0, sizeof(float) * 2u * kRingFrames);
}

// Re-derives every queued state value from the stored members, taking effect at the first sample.
void StereoCrossDelayDsp::SetSampleRate(float rate) {
    EffectDsp::SetSampleRate(rate);
    if (m_pState == nullptr) return;
    UpdateCrossDelayLength(kLeft, 0);
    UpdateCrossDelayLength(kRight, 0);
    UpdateCrossDelayFeedback(kLeft, 0);
    UpdateCrossDelayFeedback(kRight, 0);
    UpdateCrossDelayInputLevel(0);
    UpdateCrossDelayHighDamp(0);
    UpdateCrossDelayLowDamp(0);
}

// Only lengths depend on the host tempo; in millisecond mode they come out unchanged.
void StereoCrossDelayDsp::SetTempo(float bpm) {
    EffectDsp::SetTempo(bpm);
    if (m_pState == nullptr) return;
    UpdateCrossDelayLength(kLeft, 0);
    UpdateCrossDelayLength(kRight, 0);
}

// Synchronised lengths are cut to the ring and flag the cut; millisecond lengths leave
// the flag as it is (they fit the ring up to about 192 kHz and are capped above).
void StereoCrossDelayDsp::UpdateCrossDelayLength(int channel, int32_t sampleOffset) {
    const float fs = GetSampleRate();
    uint32_t samples;
    if (m_tempoSync) {
        const FxSyncedLength n =
            TempoSyncedLength(FxSyncTempo(m_tempo, GetTempo()), m_baseNote, m_times[channel], fs, kRingMask);
        m_cut[channel] = n.cut;
        samples = n.samples;
    } else {
        // For example, 300 ms at 48000 Hz gives 300 x 48000 x 0.001 = 14400 samples; any fraction
        // is truncated.
        const float n = static_cast<float>(m_delayMs[channel]) * fs * 0.001f;
        samples = static_cast<uint32_t>(static_cast<int64_t>(n));
        if (samples > kRingMask) samples = kRingMask;
    }
    // Queued so the new length applies from sampleOffset within the block.
    PushParamEventInt(&m_pState->length[channel], static_cast<int32_t>(samples), sampleOffset);
}

void StereoCrossDelayDsp::UpdateCrossDelayFeedback(int channel, int32_t sampleOffset) {
    const FxCommonState& c = Common();
    // The channel doubles as the DMod slot index here (slot 0 left, slot 1 right feedback); the
    // result is scaled by kFeedbackLimit.
    const float f = DModTarget(m_feedback[channel], c.dmodAmount[channel], -100.0f, 100.0f, 0.01f,
                               c.dmodBipolar[channel], -1.0f, 1.0f) *
                    kFeedbackLimit;
    PushSecondLaneTarget(channel == kLeft ? kLaneFeedbackL : kLaneFeedbackR, f, sampleOffset);
}

void StereoCrossDelayDsp::UpdateCrossDelayInputLevel(int32_t sampleOffset) {
    const FxCommonState& c = Common();
    // Input trim of 0..1 combined with slot 2's DMod amount and polarity.
    PushSecondLaneTarget(kLaneInputLevel,
                         DModTarget(m_inputTrim, c.dmodAmount[kInputLevelDModSlot], -100.0f, 100.0f, 0.01f,
                                    c.dmodBipolar[kInputLevelDModSlot], 0.0f, 1.0f),
                         sampleOffset);
}

void StereoCrossDelayDsp::UpdateCrossDelayHighDamp(int32_t sampleOffset) {
    // Both channels share one coefficient, and so do the low-damp coefficients below.
    const float g = HighDampCoefficient(m_highDampHz, GetSampleRate());
    PushParamEvent(&m_pState->highDamp[kLeft], g, sampleOffset);
    PushParamEvent(&m_pState->highDamp[kRight], g, sampleOffset);
}

void StereoCrossDelayDsp::UpdateCrossDelayLowDamp(int32_t sampleOffset) {
    const float c = LowDampCoefficient(m_lowDampHz, GetSampleRate());
    PushParamEvent(&m_pState->lowDamp[kLeft], c, sampleOffset);
    PushParamEvent(&m_pState->lowDamp[kRight], c, sampleOffset);
}

float StereoCrossDelayDsp::SetParameter(int32_t index, float value, int32_t sampleOffset) {
    // Indices past the cut indicator are ignored and echoed back.
    if (index > kOverIndicator) return value;
    if (index < kFxParamOwnFirst) {
        const float stored = EffectDsp::SetParameter(index, value, sampleOffset);
        // A change to a target slot's DMod recomputes that target from its stored member; other
        // base rows only store.
        if (IsTargetedDModParam(index) && m_pState != nullptr) {
            const int slot = DModSlotOf(index);
            if (slot == kInputLevelDModSlot) {
                UpdateCrossDelayInputLevel(sampleOffset);
            } else {
                UpdateCrossDelayFeedback(slot, sampleOffset);
            }
        }
        return stored;
    }
    // Switches and stepped rows are snapped so the host reads back an exact step; for instance
    // base note step 3 of 8 is stored as 3/7, about 0.4286.
    float stored = value;
    const float x = kRows.RealValue(index, value);
    switch (index) {
        case kRouting:
        case kTempoSync:
            stored = NormToBool(value) ? 1.0f : 0.0f;
            break;
        case kDelayTimeL:
        case kDelayTimeR:
            stored = static_cast<float>(NormToIndex(value, kMaxDelayMs + 1, 0)) / static_cast<float>(kMaxDelayMs);
            break;
        case kBaseNote:
            stored = static_cast<float>(NormToIndex(value, kNoteCount, 0)) / static_cast<float>(kNoteCount - 1);
            break;
        case kTimesL:
        case kTimesR:
            stored = static_cast<float>(NormToIndex(value, kTimesCount, 0)) / static_cast<float>(kTimesCount - 1);
            break;
        default:
            break;
    }
    m_values[index - kFxParamOwnFirst] = stored;
    // Without state only the stored value is kept; the members in the switch below stay as they
    // were.
    if (m_pState == nullptr) return stored;
    switch (index) {
        case kRouting: {
            // Both channels take the same routing; Cross makes each channel feed back the other's
            // delayed output.
            const int32_t routing = NormToBool(value) ? kRoutingCross : kRoutingStereo;
            PushParamEventInt(&m_pState->routing[kLeft], routing, sampleOffset);
            PushParamEventInt(&m_pState->routing[kRight], routing, sampleOffset);
            break;
        }
        case kDelayTimeL:
        case kDelayTimeR: {
            const int channel = index == kDelayTimeL ? kLeft : kRight;
            // Gives whole milliseconds 0..680.
            m_delayMs[channel] = NormToIndex(value, kMaxDelayMs + 1, 0);
            UpdateCrossDelayLength(channel, sampleOffset);
            break;
        }
        case kFeedbackL:
        case kFeedbackR: {
            const int channel = index == kFeedbackL ? kLeft : kRight;
            // -100..100 becomes -1..1 before the DMod and kFeedbackLimit are applied.
            m_feedback[channel] = x * 0.01f;
            UpdateCrossDelayFeedback(channel, sampleOffset);
            break;
        }
        case kHighDamp:
            m_highDampHz = x;
            UpdateCrossDelayHighDamp(sampleOffset);
            break;
        case kLowDamp:
            m_lowDampHz = x;
            UpdateCrossDelayLowDamp(sampleOffset);
            break;
        case kInputTrim:
            m_inputTrim = x * 0.01f;
            UpdateCrossDelayInputLevel(sampleOffset);
            break;
        case kSpread: {
            // -50..50 maps to 0..1: 50 gives 1 (each channel keeps its own tap), 0 gives 0.5 (both
            // outputs the mean of the two), -50 gives 0 (sides swapped).
            const float spread = (x + 50.0f) * 0.01f;
            PushParamEvent(&m_pState->spread[kLeft], spread, sampleOffset);
            PushParamEvent(&m_pState->spread[kRight], spread, sampleOffset);
            break;
        }
        case kTempoSync:
            // Leaving sync keeps the last cut flag, since millisecond lengths never change it.
            m_tempoSync = NormToBool(value);
            UpdateCrossDelayLength(kLeft, sampleOffset);
            UpdateCrossDelayLength(kRight, sampleOffset);
            break;
        case kTempo:
            m_tempo = x;
            UpdateCrossDelayLength(kLeft, sampleOffset);
            UpdateCrossDelayLength(kRight, sampleOffset);
            break;
        case kBaseNote:
            m_baseNote = NormToIndex(value, kNoteCount, kFirstNote);
            UpdateCrossDelayLength(kLeft, sampleOffset);
            UpdateCrossDelayLength(kRight, sampleOffset);
            break;
        case kTimesL:
        case kTimesR: {
            const int channel = index == kTimesL ? kLeft : kRight;
            // Gives multiples 1..16.
            m_times[channel] = NormToIndex(value, kTimesCount, 1);
            UpdateCrossDelayLength(channel, sampleOffset);
            break;
        }
        default:  // the cut indicator is only stored
            break;
    }
    return stored;
}

float StereoCrossDelayDsp::GetParameterDefault(int32_t index) {
    // Dry/wet starts in the middle of the split law rather than at the base default.
    if (index == kFxParamDryWet) return 0.5f;
    return EffectDsp::GetParameterDefault(index);
}

void StereoCrossDelayDsp::GetParameterDisplay(int32_t index, char* text, float value) {
    if (text == nullptr) return;
    if (index < kFxParamOwnFirst) {
        for (int slot = 0; slot < kDModTargetSlots; ++slot) {
            if (index == DModAmountParam(slot)) {
                // Amounts of the target slots read as -100..100.
                FormatFixed3(Lerp(value, -100.0f, 100.0f), text);
                return;
            }
        }
        EffectDsp::GetParameterDisplay(index, text, value);
        return;
    }
    switch (index) {
        case kRouting:
            CopyFxText(text, value < 0.5f ? "Stereo" : "Cross");
            return;
        case kTimesL:
        case kTimesR:
            // Step indices 0..15 are shown as 1..16.
            FormatInteger(NormToIndex(value, kTimesCount, 0) + 1, text);
            return;
        case kOverIndicator:
            // Warns while either synced length was cut to the ring.
            CopyFxText(text, m_cut[kLeft] || m_cut[kRight] ? "OVER!!" : "----");
            return;
        default:
            break;
    }
    EffectDsp::GetParameterDisplay(index, text, value);
}

void StereoCrossDelayDsp::Process(float** inputs, float** outputs, int32_t frames) { Run<true>(inputs, outputs, frames); }

void StereoCrossDelayDsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames) {
    Run<false>(inputs, outputs, frames);
}

template <bool Accumulate>
void StereoCrossDelayDsp::Run(float** inputs, float** outputs, int32_t frames) {
    State& st = *m_pState;
    float* ring = m_pRing;
    // RunDelayMixFrame steps these lanes before calling the core, so each sample sees its current
    // input level and feedback.
    const float* lane = Common().smoothed2;
    RunDelayMixFrame<Accumulate>(inputs, outputs, frames, [&](float xL, float xR, float& oL, float& oR) {
        const float inputLevel = lane[kLaneInputLevel];
        // Input is clamped to ±1 before the input level; last sample's source of this channel is
        // added through its feedback lane.
        const float wL = FlushDenormal(inputLevel * Clamp(xL, -1.0f, 1.0f) + lane[kLaneFeedbackL] * st.source[kLeft]);
        const float wR =
            FlushDenormal(inputLevel * Clamp(xR, -1.0f, 1.0f) + lane[kLaneFeedbackR] * st.source[kRight]);
        // Both writes use one frame, left at the even float and right at the odd one.
        const uint32_t frame = st.counter & kRingMask;
        ring[2u * frame] = wL;
        ring[2u * frame + 1u] = wR;
        // A length of 0 reads the frame written just above, so that channel has no delay; the
        // unsigned subtraction wraps before the mask.
        const uint32_t readL = (st.counter - static_cast<uint32_t>(st.length[kLeft])) & kRingMask;
        const uint32_t readR = (st.counter - static_cast<uint32_t>(st.length[kRight])) & kRingMask;
        // Each tap runs through its own damping state.
        const float yL = DampStep(ring[2u * readL], st.highDamp[kLeft], st.lowDamp[kLeft], st.damp[kLeft]);
        const float yR = DampStep(ring[2u * readR + 1u], st.highDamp[kRight], st.lowDamp[kRight], st.damp[kRight]);
        // Stereo feeds each channel its own tap; Cross swaps them, so a sound moves to the other
        // side on each repeat.
        const float sourceL = st.routing[kLeft] == kRoutingStereo ? yL : yR;
        const float sourceR = st.routing[kRight] == kRoutingStereo ? yR : yL;
        // Kept for the feedback term of the next sample.
        st.source[kLeft] = sourceL;
        st.source[kRight] = sourceR;
        oL = sourceR + (sourceL - sourceR) * st.spread[kLeft];
        oR = sourceL + (sourceR - sourceL) * st.spread[kRight];
        // Advanced once per sample, after both reads have used it.
        ++st.counter;
    });
}

}  // namespace pelm::synth
