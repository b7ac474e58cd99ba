/*
 * This reduces the sample rate and the bit depth. A 32-bit phase accumulator clocks a
 * sample-and-hold whose step an LFO triangle raises, and masking truncates each held sample.
 * Parameter and DMod changes update object fields, and the Update functions push the derived
 * values as timed events into State at offset 0 of the effect memory. For each frame, Run advances
 * the LFO and the clock, feeds the clamped input through the cascade of pre-filter stages, and
 * feeds the previous held value through the damping stages. When the clock wraps, it takes a new
 * held sample, and it scales the damped output by the smoothed level lane.
 */
#include "effects/DecimatorDsp.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "effects/FxLfo.h"
#include "effects/FxParamDescriptor.h"
#include "effects/FxParamRows.h"
#include "engine/DspMath.h"
#include "engine/ParamQuantise.h"

namespace pelm::synth {

namespace {

// SetParameter ignores indices above kLfoDepth and treats its default case as kLfoDepth, so new
// rows must go before it or the switch must change.
enum Param : int32_t {
    kPreLpf = 32,
    kSampleRate,
    kHighDamp,
    kResolution,
    kOutputLevel,
    kLfoFreq,
    kLfoDepth,
};

// A High Damp of 20001, above 20000, turns the damping off in UpdateDecimatorDamp. The defaults
// must match LoadDecimatorDefaults.
const FxParamDescriptor kParams[DecimatorDsp::kOwnParamCount] = {
    {"Pre LPF", "", 0.0f, 1.0f, 1.0f, FxDisplayKind::kOnOff},
    {"Sample Rate", "kHz", 1000.0f, 48000.0f, 12000.0f, FxDisplayKind::kCustom},
    {"High Damp", "Hz", 20.0f, 20001.0f, 4161.0f, FxDisplayKind::kFrequencyThru},
    {"Resolution", "bit", 4.0f, 24.0f, 24.0f, FxDisplayKind::kCustom},
    {"Output Level", "", 0.0f, 100.0f, 100.0f, FxDisplayKind::kFormat3x1},
    {"LFO Freq", "Hz", 1.0f, 230.0f, 10.0f, FxDisplayKind::kCustom},
    {"LFO Depth", "", 0.0f, 100.0f, 0.0f, FxDisplayKind::kFormat3x1},
};

constexpr FxParamRows kRows(kParams);

// DMod slots, all four with a target.
enum DModSlot : int { kRateSlot = 0, kLevelSlot = 1, kLfoSlot = 2, kDepthSlot = 3 };

// The amount range of each slot, in its value's units.
struct DModRange {
    float min;
    float max;
};
// SlotTarget steers a value over these ranges, and GetParameterDisplay lerps the normalised amount
// over them.
const DModRange kDModRanges[kFxDModSlotCount] = {
    {-48000.0f, 48000.0f},
    {-100.0f, 100.0f},
    {-115.0f, 115.0f},
    {0.0f, 100.0f},
};
const FxDModTexts kDModTexts[kFxDModSlotCount] = {
    {"DMod:Sampling Freq", "Hz"},
    {"DMod:Output Level", ""},
    {"DMod:LFO Freq", "Hz"},
    {"DMod:Depth", ""},
};

// base steered by a slot over its amount range, scaled, limited to lo .. hi.
float SlotTarget(const FxCommonState& c, int slot, float base, float scale, float lo, float hi) {
    return DModTarget(base, c.dmodAmount[slot], kDModRanges[slot].min, kDModRanges[slot].max, scale,
                      c.dmodBipolar[slot], lo, hi);
}

// NormToIndex over 21 steps starting at 4 gives 4 to 24 bits.
constexpr int32_t kResolutionSteps = 21;
constexpr int32_t kFewestBits = 4;
constexpr int32_t kNoReductionBits = 24;
constexpr float kMinSamplingHz = 1000.0f;
constexpr float kMaxSamplingHz = 48000.0f;
constexpr float kTwoPow31 = 2147483648.0f;
// Run shifts the step left by 2, so baseStep holds a quarter of fd × 2^32 / fs. For example, 12
// kHz at 48 kHz gives baseStep 2^28. That adds 2^30 per frame, wrapping every four frames, which
// is 12 kHz.
constexpr float kMaxStep = 1073741824.0f;  // 2^30: four of them wrap the accumulator once

// Second-smoother lane of the output level (lane 1 is the dry gain of the split law).
constexpr int kLaneLevel = 0;

// The top `bits` bits of a 32-bit sample; 24 bits keep all 32.
int32_t ResolutionMask(int32_t bits) {
    // For example, 8 bits gives ~(2^24 − 1), which keeps the top 8 bits. 24 or more returns all
    // ones, and Quantise uses that as its no-reduction mark.
    if (bits >= kNoReductionBits) return -1;
    return static_cast<int32_t>(~((uint32_t{1} << (32 - bits)) - 1u));
}

// trunc(v * 2^31), saturating at the 32-bit limits (+1.0 becomes the largest positive value).
int32_t ToFixed31(float v) {
    const float scaled = v * kTwoPow31;
    // The limit checks come before the cast because converting a float outside the int32 range is
    // undefined.
    if (scaled >= kTwoPow31) return INT32_MAX;
    if (scaled <= -kTwoPow31) return INT32_MIN;
    return static_cast<int32_t>(scaled);
}

// Below this magnitude a sample is a residual decayed to silence (about the
// grid of the offset flush, some 180 dB down).
constexpr float kSilentResidual = 1e-9f;

// The held value of a sample at the resolution of mask. Masking truncates
// towards minus infinity, which is the quantiser's character at any level; but
// a decaying negative residual would become a whole negative step held for
// good, so a sample at the floor of silence is held as 0.
float Quantise(float v, int32_t mask) {
    // The silence test applies only when a mask reduces bits.
    if (mask != -1 && std::fabs(v) < kSilentResidual) return 0.0f;
    return static_cast<float>(ToFixed31(v) & mask) * kTwoPowMinus31;
}

}  // namespace

// The DMod texts and defaults are loaded before the state is located, and the object fields are
// set last.
DecimatorDsp::DecimatorDsp(FxWorkArea* area, int32_t capacity) : SplitLawEffectDsp(area, capacity, FxLaneForm::kOffset, 2) {
    UseOwnRows(kRows, m_values);
    UseDModTexts(kDModTexts);
    kRows.LoadDefaults(m_values);
    LocateState(GetWorkArea());
    LoadDecimatorDefaults();
}

// A null area leaves m_pState null, which the Update paths guard against.
void DecimatorDsp::LocateState(FxWorkArea* area) { m_pState = area != nullptr ? EffectMemoryAt<State>(area, 0) : nullptr; }

// These fields mirror the kParams defaults. The effective rate starts equal to the knob because no
// DMod has yet been applied.
void DecimatorDsp::LoadDecimatorDefaults() {
    m_preLpf = true;
    m_rateKnobHz = 12000.0f;
    m_effectiveHz = 12000.0f;
    m_level = 1.0f;
    m_lfoHz = KnobToLfoFrequency(10.0f);
    m_depth = 0.0f;
    m_highDampHz = 4161.0f;
}

void DecimatorDsp::AttachWorkArea(FxWorkArea* area) {
    EffectDsp::AttachWorkArea(area);
    LocateState(area);
    LoadDecimatorDefaults();
}

// Zeroing also sets both masks and every pushed coefficient to 0 until the parameters are pushed.
// Each maxStep entry gets 2^30.
void DecimatorDsp::InitState() {
    EffectDsp::InitState();
    if (m_pState == nullptr) return;
    std::memset(m_pState, 0, sizeof(State));
    for (float& s : m_pState->maxStep) s = kMaxStep;
    Reset();
}

// The held samples, filter stages, LFO phase and accumulator are cleared. The coefficients and
// masks are kept.
void DecimatorDsp::Reset() {
    EffectDsp::Reset();
    if (m_pState == nullptr) return;
    State& st = *m_pState;
    st.heldL = 0.0f;
    st.heldR = 0.0f;
    for (Stage& s : st.stage) s = Stage{};
    st.lfoPhase = 0;
    st.accumulator = 0;
}

void DecimatorDsp::SetSampleRate(float rate) {
    EffectDsp::SetSampleRate(rate);
    // This is set before the state check, since every Update function needs it.
    m_twoPow32OverFs = 4294967296.0f / rate;
    if (m_pState == nullptr) return;
    UpdateDryWetDMod(0);
    UpdateDecimatorRate(0);
    UpdateDecimatorLfoRate(0);
    UpdateDecimatorLevel(0);
    UpdateDecimatorDamp(0);
}

// The DMod slot is applied and the result clamped to 1 to 48 kHz, then to the host rate. The
// pre-filter is refreshed afterwards because it follows the effective rate.
void DecimatorDsp::UpdateDecimatorRate(int32_t sampleOffset) {
    const FxCommonState& c = Common();
    float fd = SlotTarget(c, kRateSlot, m_rateKnobHz, 1.0f, kMinSamplingHz, kMaxSamplingHz);
    if (fd > c.sampleRate) fd = c.sampleRate;
    m_effectiveHz = fd;
    // At fd = fs, baseStep is 2^30 = kMaxStep. The shifted step wraps to 0, the difference in Run
    // is 0, and that still counts as a sample on every frame.
    PushParamEvent(&m_pState->baseStep, fd * m_twoPow32OverFs * 0.25f, sampleOffset);
    UpdateDecimatorPreLpf(sampleOffset);
}

void DecimatorDsp::UpdateDecimatorPreLpf(int32_t sampleOffset) {
    float coefficient = 1.0f;
    if (m_preLpf) {
        // The coefficient is 1 − (1 − fd/48000)^(48000/fs). For example, fd 12 kHz gives 0.25 at
        // 48 kHz and about 0.134 at 96 kHz, the same decay per second. A coefficient of 1, either
        // when off or at fd 48 kHz, makes each stage pass its input through.
        const double open = 1.0 - static_cast<double>(m_effectiveHz) / 48000.0;
        coefficient = static_cast<float>(1.0 - std::pow(open, 48000.0 / static_cast<double>(GetSampleRate())));
    }
    PushParamEvent(&m_pState->preCoefficient, coefficient, sampleOffset);
}

void DecimatorDsp::UpdateDecimatorLevel(int32_t sampleOffset) {
    const FxCommonState& c = Common();
    // The level knob is already 0 to 1, and the slot's amount is scaled by 0.01 onto it.
    const float level = SlotTarget(c, kLevelSlot, m_level, 0.01f, 0.0f, 1.0f);
    PushSecondLaneTarget(kLaneLevel, level, sampleOffset);
}

// The offset curve takes the amount's range value, and the bipolar value scales its result.
void DecimatorDsp::UpdateDecimatorLfoRate(int32_t sampleOffset) {
    const FxCommonState& c = Common();
    const float offset = KnobToLfoFrequencyOffset(LfoDModKnob(c.dmodAmount[kLfoSlot]));
    const float frequency = Clamp(m_lfoHz + offset * c.dmodBipolar[kLfoSlot], 0.02f, 20.0f);
    // The increment is phase units per frame. For example, 10 Hz at 48 kHz gives about 894784.
    const auto increment = static_cast<int32_t>(static_cast<int64_t>(frequency * m_twoPow32OverFs));
    PushParamEventInt(&m_pState->lfoIncrement, increment, sampleOffset);
}

void DecimatorDsp::UpdateDecimatorDepth(int32_t sampleOffset) {
    const FxCommonState& c = Common();
    const float d = SlotTarget(c, kDepthSlot, m_depth, 0.01f, 0.0f, 1.0f);
    // Run multiplies the absolute signed phase by this, giving a triangle added to the step.
    PushParamEvent(&m_pState->depthScale, 0.5f * LfoDepthCurve(d), sampleOffset);
}

void DecimatorDsp::UpdateDecimatorDamp(int32_t sampleOffset) {
    float coefficient = 1.0f;
    if (m_highDampHz <= 20000.0f) {
        // This is a one-pole coefficient, 1 − exp(−2π f / fs). For example, 4161 Hz at 48 kHz
        // gives about 0.42. Above 20000 Hz it stays 1, so the damping stages pass through.
        coefficient = static_cast<float>(1.0 - std::exp(-2.0 * std::numbers::pi * static_cast<double>(m_highDampHz) /
                                                        static_cast<double>(GetSampleRate())));
    }
    PushParamEvent(&m_pState->dampL, coefficient, sampleOffset);
    PushParamEvent(&m_pState->dampR, coefficient, sampleOffset);
}

// For DMod rows, the update of their slot runs after the base class stores the value. The default
// case covers slot 3, the depth.
float DecimatorDsp::SetParameter(int32_t index, float value, int32_t sampleOffset) {
    if (index > kLfoDepth) return value;
    if (index < kFxParamOwnFirst) {
        const float stored = SplitLawEffectDsp::SetParameter(index, value, sampleOffset);
        if (m_pState == nullptr || !IsDModParam(index)) return stored;
        switch (DModSlotOf(index)) {
            case kRateSlot: UpdateDecimatorRate(sampleOffset); break;
            case kLevelSlot: UpdateDecimatorLevel(sampleOffset); break;
            case kLfoSlot: UpdateDecimatorLfoRate(sampleOffset); break;
            default: UpdateDecimatorDepth(sampleOffset); break;
        }
        return stored;
    }
    // Own values are stored even while no state exists, and pushed only when one does.
    m_values[index - kFxParamOwnFirst] = value;
    if (m_pState == nullptr) return value;
    const float r = kRows.RealValue(index, value);
    switch (index) {
        case kPreLpf:
            m_preLpf = NormToBool(value);
            UpdateDecimatorPreLpf(sampleOffset);
            break;
        case kSampleRate:
            m_rateKnobHz = r;
            UpdateDecimatorRate(sampleOffset);
            break;
        case kHighDamp:
            m_highDampHz = r;
            UpdateDecimatorDamp(sampleOffset);
            break;
        case kResolution: {
            // Both channels always get the same mask.
            const int32_t mask = ResolutionMask(NormToIndex(value, kResolutionSteps, kFewestBits));
            PushParamEventInt(&m_pState->maskL, mask, sampleOffset);
            PushParamEventInt(&m_pState->maskR, mask, sampleOffset);
            break;
        }
        case kOutputLevel:
            m_level = r * 0.01f;
            UpdateDecimatorLevel(sampleOffset);
            break;
        case kLfoFreq:
            m_lfoHz = KnobToLfoFrequency(r);
            UpdateDecimatorLfoRate(sampleOffset);
            break;
        default:  // kLfoDepth
            m_depth = r * 0.01f;
            UpdateDecimatorDepth(sampleOffset);
            break;
    }
    return value;
}

void DecimatorDsp::GetParameterDisplay(int32_t index, char* text, float value) {
    if (text == nullptr) return;
    if (index < kFxParamOwnFirst) {
        // DMod amount rows show their slot's range value. The LFO slot shows it through the same
        // offset curve that UpdateDecimatorLfoRate applies.
        if (IsDModParam(index) && index == DModAmountParam(DModSlotOf(index))) {
            const int slot = DModSlotOf(index);
            const float range = Lerp(value, kDModRanges[slot].min, kDModRanges[slot].max);
            FormatFixed3(slot == kLfoSlot ? KnobToLfoFrequencyOffset(range) : range, text);
            return;
        }
        EffectDsp::GetParameterDisplay(index, text, value);
        return;
    }
    const float r = kRows.RealValue(index, value);
    switch (index) {
        case kSampleRate:
            Format2x3(r * 0.001f, text);
            return;
        case kResolution:
            FormatInteger(NormToIndex(value, kResolutionSteps, kFewestBits), text);
            return;
        case kLfoFreq:
            Format2x3(KnobToLfoFrequency(r), text);
            return;
        default:
            EffectDsp::GetParameterDisplay(index, text, value);
            return;
    }
}

void DecimatorDsp::Process(float** inputs, float** outputs, int32_t frames) { Run<true>(inputs, outputs, frames); }

void DecimatorDsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames) {
    Run<false>(inputs, outputs, frames);
}

template <bool Accumulate>
void DecimatorDsp::Run(float** inputs, float** outputs, int32_t frames) {
    State& st = *m_pState;
    const float* lane = Common().smoothed2;
    RunDelayMixFrame<Accumulate>(inputs, outputs, frames, [&](float sL, float sR, float& oL, float& oR) {
        // LFO and sampling clock: a sample is taken when the accumulator wraps from positive to negative.
        st.lfoPhase += static_cast<uint32_t>(st.lfoIncrement);
        const float m = std::fabs(static_cast<float>(static_cast<int32_t>(st.lfoPhase))) * st.depthScale;
        float step = m + st.baseStep;
        if (step > st.maxStep[0]) step = st.maxStep[0];
        const uint32_t before = st.accumulator;
        st.accumulator = before + (static_cast<uint32_t>(static_cast<int32_t>(step)) << 2);
        // A wrap from positive to negative gives a negative difference; normal steps give a
        // positive one.
        const bool sampleNow = static_cast<float>(static_cast<int32_t>(st.accumulator)) -
                                   static_cast<float>(static_cast<int32_t>(before)) <=
                               0.0f;
        // The LFO also opens the pre-filter. At 1 the stages pass their input through.
        float p = 2.0f * m * kTwoPowMinus31 + st.preCoefficient;
        if (p > 1.0f) p = 1.0f;

        float yL = Clamp(sL, -1.0f, 1.0f), yR = Clamp(sR, -1.0f, 1.0f);
        // The damping chain starts from the held values of the previous frame, so a new hold
        // reaches the output one frame later.
        float zL = st.heldL, zR = st.heldR;
        for (Stage& s : st.stage) {
            s.preL = FlushDenormal(s.preL + p * (yL - s.preL));
            s.preR = FlushDenormal(s.preR + p * (yR - s.preR));
            s.dampL = FlushDenormal(s.dampL + st.dampL * (zL - s.dampL));
            s.dampR = FlushDenormal(s.dampR + st.dampR * (zR - s.dampR));
            yL = s.preL;
            yR = s.preR;
            zL = s.dampL;
            zR = s.dampR;
        }
        // Between clock ticks the output keeps following the damped held value.
        if (sampleNow) {
            st.heldL = Quantise(yL, st.maskL);
            st.heldR = Quantise(yR, st.maskR);
        }
        const float level = lane[kLaneLevel];
        oL = level * zL;
        oR = level * zR;
    });
}

}  // namespace pelm::synth
