/*
 * Implements the exciter/enhancer effect's parameters and its per-frame processing. The work
 * area's effect memory holds, in order, the State, a 64-entry exciter ring and a 16384-entry
 * enhancer ring; LocateState points the three members at them, and InitState and Reset zero them.
 * SetParameter turns knob values into cached real values, and the Update methods combine these
 * with the DMod slots into smoother-lane targets or coefficient events. SetSampleRate recomputes
 * the shelf prewarps and re-runs every Update method. Run steps the lanes each frame and passes
 * every sample through trim, EQ, exciter and enhancer, with one counter indexing both rings.
 */
#include "effects/ExciterDsp.h"

#include <cmath>
#include <cstring>

#include "effects/FxDecibels.h"
#include "effects/FxParamRows.h"
#include "engine/DspMath.h"
#include "engine/ParamQuantise.h"

namespace pelm::synth {

namespace {

// Own parameter indexes start at 32 and follow the order of the kParams rows; SetParameter and
// GetParameterDisplay switch on them.
enum Param : int32_t {
    kExciterBlend = 32,
    kEmphaticPoint,
    kEnhancerDelayL,
    kEnhancerDelayR,
    kEnhancerDepth,
    kEqTrim,
    kEqLowGain,
    kEqHighGain,
};

const FxParamDescriptor kParams[ExciterDsp::kOwnParamCount] = {
    {"Exciter Blend", "", -100.0f, 100.0f, 50.0f, FxDisplayKind::kSigned3x1},
    {"Emphatic Point", "", 0.0f, 70.0f, 20.0f, FxDisplayKind::kFormat2x2},
    {"Enhancer Delay L", "ms", 0.0f, 140.0f, 82.0f, FxDisplayKind::kCustom},
    {"Enhancer Delay R", "ms", 0.0f, 140.0f, 100.0f, FxDisplayKind::kCustom},
    {"Enhancer Depth", "", 0.0f, 100.0f, 0.0f, FxDisplayKind::kFormat3x1},
    {"EQ Trim", "dB", -24.0f, 0.0f, 0.0f, FxDisplayKind::kSigned2x2},
    {"EQ Low Gain", "dB", -15.0f, 15.0f, 0.0f, FxDisplayKind::kSigned2x2},
    {"EQ High Gain", "dB", -15.0f, 15.0f, 0.0f, FxDisplayKind::kSigned2x2},
};

// Second-smoother lanes.
constexpr int kLaneEnhancerGain = 0;
constexpr int kLaneExciterDelay = 1;
constexpr int kLaneExciterBlend = 2;

// DMod slots 0..2: the range of each amount.
constexpr float kDModRange[3] = {100.0f, 70.0f, 100.0f};

// Corner frequencies of the low and high shelf sections, prewarped per rate into m_shelfK.
constexpr float kLowShelfHz = 500.0f;
constexpr float kHighShelfHz = 1500.0f;
// Emphatic points are counted in frames at this rate, and other rates scale them: point 3 becomes
// 6 frames at 96 kHz.
constexpr float kEmphaticReferenceRate = 48000.0f;
// The fractional exciter delay reads two neighbouring frames: it stays inside the 64-frame ring
// at any rate (8 frames at 48 kHz reaches the ring only above 372 kHz).
constexpr float kMaxExciterDelay = static_cast<float>(ExciterDsp::kExciterFrames - 2);
// The enhancer delays stay inside their ring (50 ms passes 16,383 frames only above 327 kHz).
constexpr int32_t kMaxEnhancerDelay = static_cast<int32_t>(ExciterDsp::kEnhancerFrames - 1);

constexpr FxParamRows kRows(kParams);

// The DMod slot (0..2) whose amount or value parameter this is, else -1.
int ModulatedSlotOf(int32_t index) { return IsDModParam(index) && DModSlotOf(index) < 3 ? DModSlotOf(index) : -1; }

// By slot: what its value row is called and the unit of its amount.
const FxDModTexts kDModTexts[kFxDModSlotCount] = {
    {"DMod:Exciter Blend", nullptr},
    {"DMod:Emphatic Point", nullptr},
    {"DMod:Enhancer Depth", nullptr},
    {},
};

}  // namespace

// Registers the row table and DMod texts with the base, then finds the state in whatever work area
// the base holds, which also loads the defaults.
ExciterDsp::ExciterDsp(FxWorkArea* area, int32_t capacity) : EffectDsp(area, capacity) {
    UseOwnRows(kRows, m_values);
    UseDModTexts(kDModTexts);
    LocateState(GetWorkArea());
}

// With no area all three pointers are null, and every path that checks m_pState does nothing.
// Otherwise the State sits at offset 0, the exciter ring after the aligned State, and the enhancer
// ring right after the 64 exciter entries.
void ExciterDsp::LocateState(FxWorkArea* area) {
    if (area == nullptr) {
        m_pState = nullptr;
        m_pExciter = nullptr;
        m_pEnhancer = nullptr;
    } else {
        const size_t exciterOffset = AlignEffectOffset(sizeof(State));
        const size_t enhancerOffset = exciterOffset + sizeof(ExciterEntry) * kExciterFrames;
        m_pState = EffectMemoryAt<State>(area, 0);
        m_pExciter = EffectMemoryAt<ExciterEntry>(area, exciterOffset);
        m_pEnhancer = EffectMemoryAt<EnhancerEntry>(area, enhancerOffset);
    }
    // Runs on both branches, so attaching a new area also returns the knobs to their defaults.
    LoadObjectDefaults();
}

void ExciterDsp::LoadObjectDefaults() {
    kRows.LoadDefaults(m_values);
    m_blend = 0.5f;
    m_emphatic = 2.0f;
    m_depth = 0.0f;
    m_gainDb[0] = 0.0f;
    m_gainDb[1] = 0.0f;
    // Prewarping needs a rate, so it runs only once an area exists; SetSampleRate recomputes both
    // values whenever state is present.
    if (GetWorkArea() != nullptr) {
        m_shelfK[0] = LowPassPrewarp(kLowShelfHz, GetSampleRate());
        m_shelfK[1] = HighPassPrewarp(kHighShelfHz, GetSampleRate());
    }
}

void ExciterDsp::AttachWorkArea(FxWorkArea* area) {
    EffectDsp::AttachWorkArea(area);
    LocateState(area);
}

void ExciterDsp::InitState() {
    EffectDsp::InitState();
    if (m_pState == nullptr) return;
    // Silent until the trim is set.
    *m_pState = State{};
    // The masks work only because both ring lengths are powers of two; every ring index ANDs the
    // counter, which State{} has just zeroed.
    m_pState->exciterMask = kExciterFrames - 1;
    m_pState->enhancerMask = kEnhancerFrames - 1;
    Reset();
}

void ExciterDsp::Reset() {
    EffectDsp::Reset();
    if (m_pState == nullptr) return;
    // Clears both rings and the filter histories, which removes the old signal; trim, shelf
    // coefficients, enhancer delays and masks keep their values.
    std::memset(m_pExciter, 0, sizeof(ExciterEntry) * kExciterFrames);
    std::memset(m_pEnhancer, 0, sizeof(EnhancerEntry) * kEnhancerFrames);
    m_pState->history[0] = ChannelHistory{};
    m_pState->history[1] = ChannelHistory{};
}

void ExciterDsp::SetSampleRate(float rate) {
    EffectDsp::SetSampleRate(rate);
    if (m_pState == nullptr) return;
    m_shelfK[0] = LowPassPrewarp(kLowShelfHz, rate);
    m_shelfK[1] = HighPassPrewarp(kHighShelfHz, rate);
    // Every lane and coefficient is pushed again at sample offset 0, because the emphatic delay in
    // frames and the shelf corners depend on the rate.
    UpdateExciterEq(0, 0);
    UpdateExciterEq(1, 0);
    UpdateExciterBlend(0);
    UpdateEnhancerDepth(0);
    UpdateEmphaticPoint(0);
}

void ExciterDsp::UpdateExciterBlend(int32_t sampleOffset) {
    const FxCommonState& c = Common();
    // The DMod amount is mapped onto ±100 and scaled by the slot's bipolar value. With amount +50
    // and bipolar 1, a blend of 0.5 becomes 1.0; the clamp keeps the result in -1..1.
    const float amount = Lerp(c.dmodAmount[0], -kDModRange[0], kDModRange[0]);
    PushSecondLanePlainTarget(kLaneExciterBlend, Clamp(m_blend + amount * 0.01f * c.dmodBipolar[0], -1.0f, 1.0f), sampleOffset);
}

void ExciterDsp::UpdateEmphaticPoint(int32_t sampleOffset) {
    const FxCommonState& c = Common();
    const float amount = Lerp(c.dmodAmount[1], -kDModRange[1], kDModRange[1]);
    // The point is 1 plus knob/10 plus amount/10, clamped to 1..8 frames at the reference rate:
    // the default knob of 20 gives m_emphatic 2 and a point of 3.
    const float point = Clamp(1.0f + m_emphatic + amount * 0.1f * c.dmodBipolar[1], 1.0f, 8.0f);
    const float frames = point * GetSampleRate() * (1.0f / kEmphaticReferenceRate);
    // Capping at kMaxExciterDelay keeps both interpolated reads inside the 64-frame ring.
    PushSecondLanePlainTarget(kLaneExciterDelay, frames < kMaxExciterDelay ? frames : kMaxExciterDelay, sampleOffset);
}

void ExciterDsp::UpdateEnhancerDepth(int32_t sampleOffset) {
    const FxCommonState& c = Common();
    const float amount = Lerp(c.dmodAmount[2], -kDModRange[2], kDModRange[2]);
    // The lane holds the negated depth, so the enhancer subtracts the cross-fed channel: a depth
    // of 0.4 gives a gain of -0.4.
    PushSecondLanePlainTarget(kLaneEnhancerGain, -Clamp(m_depth + amount * 0.01f * c.dmodBipolar[2], 0.0f, 1.0f), sampleOffset);
}

void ExciterDsp::UpdateExciterEq(int section, int32_t sampleOffset) {
    if (m_pState == nullptr) return;
    FilterCoefficients c;
    // The dB value becomes a linear gain, section 1 selects the high-shelf form, and that
    // section's prewarped corner places the shelf.
    ShelvingCoefficients(DbToGainDouble(m_gainDb[section]), m_shelfK[section], section == 1, c);
    ShelfCoefficients& target = m_pState->shelf[section];
    // Pair events update the left and right entries of b0, b1 and a1 at the same sample offset.
    PushParamEventPair(target.b0, c.b0, sampleOffset);
    PushParamEventPair(target.b1, c.b1, sampleOffset);
    PushParamEventPair(target.a1, c.a1, sampleOffset);
}

// Requires m_pState, which SetParameter checks before calling. The knob maps to milliseconds and
// then to frames by truncation: 20 ms at 48 kHz gives 960 frames. Clamping to 0..16383 keeps
// counter + delay within one turn of the ring.
void ExciterDsp::SetEnhancerDelay(int channel, float knob, int32_t sampleOffset) {
    const float seconds = KnobToDelayTime(knob) * 0.001f;
    auto frames = static_cast<int32_t>(seconds * GetSampleRate());
    if (frames > kMaxEnhancerDelay) frames = kMaxEnhancerDelay;
    if (frames < 0) frames = 0;
    PushParamEventInt(&m_pState->enhancerDelay[channel], frames, sampleOffset);
}

float ExciterDsp::SetParameter(int32_t index, float value, int32_t sampleOffset) {
    // Common parameters go to the base first. If the index belongs to DMod slot 0..2, the matching
    // lane is recomputed so that the new amount or value takes effect.
    if (index < kFxParamOwnFirst) {
        const float result = EffectDsp::SetParameter(index, value, sampleOffset);
        if (m_pState == nullptr) return result;
        switch (ModulatedSlotOf(index)) {
            case 0: UpdateExciterBlend(sampleOffset); break;
            case 1: UpdateEmphaticPoint(sampleOffset); break;
            case 2: UpdateEnhancerDepth(sampleOffset); break;
            default: break;
        }
        return result;
    }
    // Unknown indexes, and any own index while there is no state, come back unchanged and nothing
    // is stored.
    if (!kRows.Has(index) || m_pState == nullptr) return value;
    // The normalised value is stored as given; only the derived real value drives the processing.
    m_values[index - kFxParamOwnFirst] = value;
    const float r = kRows.RealValue(index, value);
    switch (index) {
        case kExciterBlend:
            // -100..100 becomes -1..1.
            m_blend = r * 0.01f;
            UpdateExciterBlend(sampleOffset);
            break;
        case kEmphaticPoint:
            // 0..70 becomes 0..7, which UpdateEmphaticPoint adds to 1.
            m_emphatic = r * 0.1f;
            UpdateEmphaticPoint(sampleOffset);
            break;
        case kEnhancerDelayL: SetEnhancerDelay(0, r, sampleOffset); break;
        case kEnhancerDelayR: SetEnhancerDelay(1, r, sampleOffset); break;
        case kEnhancerDepth:
            m_depth = r * 0.01f;
            UpdateEnhancerDepth(sampleOffset);
            break;
        case kEqTrim: {
            // The trim row spans -24..0 dB, so the gain is at most 1; one value is pushed for both
            // channels.
            const float g = DbToGainDouble(r);
            PushParamEventPair(m_pState->trim, g, sampleOffset);
            break;
        }
        case kEqLowGain:
        case kEqHighGain: {
            const int section = index == kEqLowGain ? 0 : 1;
            m_gainDb[section] = r;
            UpdateExciterEq(section, sampleOffset);
            break;
        }
        default: break;
    }
    return value;
}

void ExciterDsp::GetParameterDisplay(int32_t index, char* text, float value) {
    if (text == nullptr) return;
    if (index < kFxParamOwnFirst) {
        const int slot = ModulatedSlotOf(index);
        // Only the amount rows of slots 0..2 get custom text, which shows the amount in ±range;
        // value rows fall through to the base.
        if (slot >= 0 && index == DModAmountParam(slot)) {
            FormatFixed3(Lerp(value, -kDModRange[slot], kDModRange[slot]), text);
            return;
        }
        EffectDsp::GetParameterDisplay(index, text, value);
        return;
    }
    // The delays show the time that the knob maps to, not a count of frames.
    if (index == kEnhancerDelayL || index == kEnhancerDelayR) {
        FormatTime(KnobToDelayTime(kRows.RealValue(index, value)), text);
        return;
    }
    EffectDsp::GetParameterDisplay(index, text, value);
}

// Process sums onto the outputs and ProcessReplacing overwrites them; both share Run.
void ExciterDsp::Process(float** inputs, float** outputs, int32_t frames) { Run<true>(inputs, outputs, frames); }

void ExciterDsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames) {
    Run<false>(inputs, outputs, frames);
}

template <bool Accumulate>
void ExciterDsp::Run(float** inputs, float** outputs, int32_t frames) {
    if (m_pState == nullptr) return;
    State& s = *m_pState;
    ExciterEntry* exciter = m_pExciter;
    EnhancerEntry* enhancer = m_pEnhancer;
    FxCommonState& common = Common();
    // The lambda rewrites each frame's left and right in place; RunCommonFrame supplies the frame
    // loop around it.
    RunCommonFrame<Accumulate>(inputs, outputs, frames, [&](float& left, float& right) {
        // All three second lanes step once per frame, before any of their values are read.
        for (int lane = 0; lane < 3; ++lane)
            common.smoothed2[lane] = SmoothStepPlain(common.smoothed2[lane], common.coefficient2[lane],
                                                     common.increment2[lane]);
        const float enhancerGain = common.smoothed2[kLaneEnhancerGain];
        const float delay = common.smoothed2[kLaneExciterDelay];
        const float blend = common.smoothed2[kLaneExciterBlend];
        // The delay splits into whole frames and a fraction: 3.25 reads entries counter+3 and
        // counter+4 with weight 0.25 on the farther one. Since the counter counts down, counter+k
        // is the entry written k frames ago.
        const auto whole = static_cast<uint32_t>(static_cast<int32_t>(delay));
        const float fraction = delay - static_cast<float>(whole);

        const uint32_t n = s.counter;
        ExciterEntry& now = exciter[n & s.exciterMask];
        const ExciterEntry& near = exciter[(n + whole) & s.exciterMask];
        const ExciterEntry& far = exciter[(n + whole + 1u) & s.exciterMask];

        float* channel[2] = {&left, &right};
        float excited[2];
        for (int ch = 0; ch < 2; ++ch) {
            // The input is clamped to ±1, then scaled by that channel's trim.
            const float x = Clamp(*channel[ch], -1.0f, 1.0f) * s.trim[ch];
            ChannelHistory& h = s.history[ch];
            const ShelfCoefficients& lo = s.shelf[0];
            const ShelfCoefficients& hi = s.shelf[1];
            // The high section takes the low section's output one sample late.
            const float u = FlushDenormal(lo.b0[ch] * x + lo.b1[ch] * h.x1 + lo.a1[ch] * h.u1);
            const float z = FlushDenormal(hi.b0[ch] * h.u1 + hi.b1[ch] * h.u2 + hi.a1[ch] * h.z1);
            // The histories shift only after both sections have run, because the high section
            // needs the previous u1 and u2.
            h.u2 = h.u1;
            h.u1 = u;
            h.z1 = z;
            h.x1 = x;

            // The current EQ output is written before the reads; when the delay is below one
            // frame, near is this same entry.
            now.z[ch] = z;
            const float zDelayed = near.z[ch] + (far.z[ch] - near.z[ch]) * fraction;
            const float dDelayed = near.d[ch] + (far.d[ch] - near.d[ch]) * fraction;
            const float d = z - zDelayed;
            now.d[ch] = d;
            // Because d - dDelayed equals z - 2·zDelayed + z delayed twice, the result is a
            // symmetric three-tap comb around zDelayed. With blend 0.5 it becomes 3·zDelayed - z -
            // z delayed twice.
            excited[ch] = zDelayed - 2.0f * blend * (d - dDelayed);
        }

        // Both excited channels enter the enhancer ring at the counter's slot before the cross
        // reads, so a delay of 0 feeds in the other channel's current sample.
        enhancer[n & s.enhancerMask].e[0] = excited[0];
        enhancer[n & s.enhancerMask].e[1] = excited[1];
        const auto delayL = static_cast<uint32_t>(s.enhancerDelay[0]);
        const auto delayR = static_cast<uint32_t>(s.enhancerDelay[1]);
        // Left adds right delayed by DL, and right adds left delayed by DR, each scaled by the
        // negative enhancer gain.
        left = excited[0] + enhancerGain * enhancer[(n + delayL) & s.enhancerMask].e[1];
        right = excited[1] + enhancerGain * enhancer[(n + delayR) & s.enhancerMask].e[0];
        // The counter may wrap below zero; masking keeps every index in range.
        s.counter = n - 1u;
    });
}

}  // namespace pelm::synth
