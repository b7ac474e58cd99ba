/*
 * Mono reverb on top of ReverbFrameDsp. Both inputs are clamped, summed, trimmed and run through
 * four EQ sections, two fixed by the reverb type and two user shelves. The signal then passes a
 * pre-delay line, two series diffusion all-passes and four damped combs, whose taps are summed
 * into two more all-passes that give the left and right wet outputs. The FxReverbState sits at
 * offset 0 of the work area and one float ring starts at kRingOffset. SetSampleRate scales the
 * line lengths from the type's 48 kHz values and rebuilds every rate-dependent coefficient, and
 * InitState loads the type's template and clears the lines.
 */
#include "effects/ReverbDsp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/FxDelayRing.h"
#include "engine/DspMath.h"

namespace pelm::synth {

namespace {

// The State must end before the ring begins, and the ring must end inside the effect memory.
static_assert(sizeof(FxReverbState) <= ReverbDsp::kRingOffset);
static_assert(ReverbDsp::kRingOffset + ReverbDsp::kRingFloats * sizeof(float) <= kFxEffectMemoryBytes);

constexpr float kDefaultPreDelayMs = 60.0f;
constexpr float kPreEqLowHz = 500.0f;
constexpr float kPreEqHighHz = 1500.0f;
constexpr float kPeakingQ = 2.0f;

// Shelf and peak corners stay below Nyquist: at low host rates a corner at or
// above it would give a negative tangent and an unstable section.
float DesignFrequency(float hz, float sampleRate) { return std::min(hz, 0.49f * sampleRate); }

// trunc(r x length), capped at the line's capacity (only rates above 192 kHz reach it).
int32_t ScaledLength(float r, int32_t length, uint32_t mask) {
    // At 96 kHz r = 2, so a 48 kHz length of 1000 becomes 2000; at 44.1 kHz it becomes 918.
    const auto n = static_cast<uint32_t>(r * static_cast<float>(length));
    return static_cast<int32_t>(RingCapLength(n, mask));
}

// 10^(dB/20): +6 dB gives about 1.995, -6 dB about 0.501, 0 dB exactly 1.
float DbToGain(float db) { return static_cast<float>(std::pow(10.0, static_cast<double>(db * 0.05f))); }

}  // namespace

ReverbDsp::ReverbDsp(FxWorkArea* area, int32_t capacity, const FxReverbType& type)
    : ReverbFrameDsp(area, capacity), m_type(type) {
    LocateState(GetWorkArea());
    LoadObjectDefaults();
}

void ReverbDsp::LocateState(FxWorkArea* area) {
    if (area == nullptr) return;
    // A null area leaves both pointers as they were.
    m_pState = EffectMemoryAt<FxReverbState>(area, 0);
    m_pRing = EffectMemoryAt<float>(area, kRingOffset);
}

void ReverbDsp::LoadObjectDefaults() {
    for (int k = 0; k < kReverbOwnParamCount; ++k) m_values[k] = DescriptorDefault(m_type.params[k]);
    m_preEqGainDb[0] = 0.0f;
    m_preEqGainDb[1] = 0.0f;
    m_preDelayMs = kDefaultPreDelayMs;
    m_highDampHz = m_type.params[kReverbHighDamp - kFxParamOwnFirst].def;
    for (int s = 0; s < 2; ++s) {
        // Pass sections get unity gain; other fixed sections take the type's gain, which
        // ComputeFixedSection uses later.
        m_fixedGain[s] = m_type.section[s].kind == FxReverbSectionKind::kPass ? 1.0f : m_type.section[s].gain;
    }
}

// The type's initial state: all-pass coefficients and pass-through (b0 = 1) fixed
// sections; lengths, gains and the computed sections stay 0 until the rate and the
// parameters arrive.
void ReverbDsp::LoadStateTemplate() {
    FxReverbState& s = *m_pState;
    s = FxReverbState{};
    for (int k = 0; k < kAllPassCount; ++k) s.allPassCoefficient[k] = m_type.allPassCoefficient[k];
    for (int sec = 0; sec < 2; ++sec) {
        if (m_type.section[sec].kind == FxReverbSectionKind::kPass) s.eqCoefficients[sec].b0 = 1.0f;
    }
}

// --- processing ---

void ReverbDsp::Process(float** inputs, float** outputs, int32_t frames) { Run<true>(inputs, outputs, frames); }

void ReverbDsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames) {
    Run<false>(inputs, outputs, frames);
}

template <bool Accumulate>
void ReverbDsp::Run(float** inputs, float** outputs, int32_t frames) {
    RunDelayMixFrame<Accumulate>(inputs, outputs, frames,
                                 [this](float xL, float xR, float& eL, float& eR) { ReverbSample(xL, xR, eL, eR); });
}

void ReverbDsp::ReverbSample(float xL, float xR, float& wetL, float& wetR) {
    FxReverbState& s = *m_pState;
    float* const preDelay = m_pRing;
    // Ring layout: the pre-delay line first, then the all-pass lines and then the comb lines, each
    // set interleaved four floats to a frame.
    float* const allPass = preDelay + (kPreDelayMask + 1);
    float* const comb = allPass + (kAllPassMask + 1) * kAllPassCount;
    const uint32_t w = s.writeIndex;

    // trim already holds the 0.5 that averages the two clamped channels.
    const float x = (Clamp(xL, -1.0f, 1.0f) + Clamp(xR, -1.0f, 1.0f)) * s.trim;
    // Sections 0 and 1 are the type's fixed sections; 2 and 3 are the user low and high shelves.
    const float y3 = RunPipeline<4>(s.eqCoefficients, s.eq, x);

    preDelay[w & kPreDelayMask] = y3;
    // Because writeIndex counts down and the write comes first, w + preDelayLength reads the
    // sample written that many frames ago; thruGain adds the undelayed EQ output.
    const float d = preDelay[(w + static_cast<uint32_t>(s.preDelayLength)) & kPreDelayMask] + s.thruGain * y3;

    // Two all-passes in series (0, 1) diffuse the feed; 2 and 3 colour the tap sums of
    // the previous sample into the left and right outputs.
    const float inputs[kAllPassCount] = {d, s.keptAllPass0, s.tapSumA, s.tapSumB};
    // The second all-pass is fed keptAllPass0, which holds the first all-pass's output from the
    // previous sample.
    float o[kAllPassCount];
    for (int k = 0; k < kAllPassCount; ++k) {
        const float r =
            RingRead<FxRingDirection::kDown>(allPass, 4, k, w, kAllPassMask, static_cast<uint32_t>(s.allPassLength[k]));
        const FxAllPassStep step = AllPassStep(inputs[k], s.allPassCoefficient[k], r);
        allPass[(w & kAllPassMask) * 4 + k] = step.stored;
        o[k] = step.output;
        s.allPassOutput[k] = step.output;
    }
    s.keptAllPass0 = o[0];

    for (int k = 0; k < kCombCount; ++k) {
        const float c =
            RingRead<FxRingDirection::kDown>(comb, 4, k, w, kCombMask, static_cast<uint32_t>(s.combLength[k]));
        // Each comb takes the second diffusion all-pass's output plus its own feedback, clamped to
        // ±1 before the damping step stores it.
        const float q = Clamp(s.feedback[k] * c + o[1], -1.0f, 1.0f);
        comb[(w & kCombMask) * 4 + k] = DampedCombStep(s.damping[k], q, s.combState[k]);
    }

    auto tap = [&](int k, int32_t offset) {
        return RingRead<FxRingDirection::kDown>(comb, 4, k, w, kCombMask, static_cast<uint32_t>(offset));
    };
    // The A and B tap sets read the combs at their own offsets; each four-tap sum is halved and
    // reaches the output all-passes on the next sample.
    s.tapSumA = 0.5f * (tap(0, s.tapA[0]) + tap(1, s.tapA[1]) + tap(2, s.tapA[2]) + tap(3, s.tapA[3]));
    s.tapSumB = 0.5f * (tap(0, s.tapB[0]) + tap(1, s.tapB[1]) + tap(2, s.tapB[2]) + tap(3, s.tapB[3]));
    s.writeIndex = w - 1u;

    wetL = o[2];
    wetR = o[3];
}

// --- parameters ---

float ReverbDsp::SetParameter(int32_t index, float value, int32_t sampleOffset) {
    // Common parameters go to the frame base; indices past the own rows are ignored and returned
    // unchanged.
    if (index < kFxParamOwnFirst) return ReverbFrameDsp::SetParameter(index, value, sampleOffset);
    if (index >= kFxParamOwnFirst + kReverbOwnParamCount) return value;
    m_values[index - kFxParamOwnFirst] = value;
    const float x = DescriptorValue(Row(index), value);
    FxReverbState& s = *m_pState;
    switch (index) {
        case kReverbTime: {
            float gains[kCombCount];
            // The time sets each comb's feedback gain from the type's tau.
            CombDecayGains(m_type.tau, x, gains);
            for (int k = 0; k < kCombCount; ++k) PushParamEvent(&s.feedback[k], gains[k], sampleOffset);
            break;
        }
        case kReverbHighDamp:
            m_highDampHz = x;
            UpdateReverbDamping(sampleOffset);
            break;
        case kReverbPreDelay:
            m_preDelayMs = x;
            UpdateReverbPreDelay(sampleOffset);
            break;
        case kReverbPreDelayThru:
            PushParamEvent(&s.thruGain, x * 0.01f, sampleOffset);
            break;
        case kReverbPreEqTrim:
            // 0.5 compensates for the sum of the two channels.
            PushParamEvent(&s.trim, DbToGain(x) * 0.5f, sampleOffset);
            break;
        case kReverbPreEqLowGain:
        case kReverbPreEqHighGain: {
            // The low and high gain indices are adjacent, so band 0 is the low shelf and band 1
            // the high shelf, as UpdateReverbPreEq expects.
            const int band = index - kReverbPreEqLowGain;
            m_preEqGainDb[band] = x;
            UpdateReverbPreEq(band, sampleOffset);
            break;
        }
        default:
            break;
    }
    return value;
}

float ReverbDsp::GetParameter(int32_t index) {
    if (index < kFxParamOwnFirst) return ReverbFrameDsp::GetParameter(index);
    if (index < kFxParamOwnFirst + kReverbOwnParamCount) return m_values[index - kFxParamOwnFirst];
    return 0.0f;
}

float ReverbDsp::GetParameterDefault(int32_t index) {
    // Dry/wet defaults to 0.2; own rows take their defaults from the type's descriptors.
    if (index == kFxParamDryWet) return 0.2f;
    if (index < kFxParamOwnFirst) return ReverbFrameDsp::GetParameterDefault(index);
    if (index < kFxParamOwnFirst + kReverbOwnParamCount) return DescriptorDefault(Row(index));
    return 0.0f;
}

void ReverbDsp::GetParameterLabel(int32_t index, char* text) {
    if (index < kFxParamOwnFirst) {
        ReverbFrameDsp::GetParameterLabel(index, text);
        return;
    }
    CopyFxText(text, index < kFxParamOwnFirst + kReverbOwnParamCount ? Row(index).label : "");
}

void ReverbDsp::GetParameterName(int32_t index, char* text) {
    if (index < kFxParamOwnFirst) {
        ReverbFrameDsp::GetParameterName(index, text);
        return;
    }
    CopyFxText(text, index < kFxParamOwnFirst + kReverbOwnParamCount ? Row(index).name : "");
}

void ReverbDsp::GetParameterDisplay(int32_t index, char* text, float value) {
    if (index < kFxParamOwnFirst) {
        ReverbFrameDsp::GetParameterDisplay(index, text, value);
        return;
    }
    if (text == nullptr) return;
    // The text is emptied first, so an index past the own rows shows an empty string.
    text[0] = '\0';
    if (index < kFxParamOwnFirst + kReverbOwnParamCount) FormatDescriptorValue(Row(index), value, text);
}

// --- derived values ---

void ReverbDsp::UpdateReverbPreEq(int band, int32_t sampleOffset) {
    FilterCoefficients c;
    // The tangent is the one cached by the last SetSampleRate. Only b0, b1 and a1 are pushed
    // because the shelves are first-order.
    ShelvingCoefficients(DbToGain(m_preEqGainDb[band]), m_preEqTangent[band], band == 1, c);
    FilterCoefficients& section = m_pState->eqCoefficients[2 + band];
    PushParamEvent(&section.b0, c.b0, sampleOffset);
    PushParamEvent(&section.b1, c.b1, sampleOffset);
    PushParamEvent(&section.a1, c.a1, sampleOffset);
}

void ReverbDsp::UpdateReverbDamping(int32_t sampleOffset) {
    FxReverbState& s = *m_pState;
    float damping[kCombCount];
    // The per-comb coefficients depend on the comb lengths, so SetSampleRate sets the lengths
    // before calling this.
    CombDampingCoefficients(CombDampingCoefficient(m_highDampHz, GetSampleRate()), s.combLength, damping);
    for (int k = 0; k < kCombCount; ++k) PushParamEvent(&s.damping[k], damping[k], sampleOffset);
}

void ReverbDsp::UpdateReverbPreDelay(int32_t sampleOffset) {
    // The extra sample makes 0 ms read the previous frame instead of the sample just written; 60
    // ms at 48 kHz gives 2881 frames.
    const float samples = GetSampleRate() * m_preDelayMs * 0.001f + 1.0f;
    const auto n = RingCapLength(static_cast<uint32_t>(samples), kPreDelayMask);
    PushParamEventInt(&m_pState->preDelayLength, static_cast<int32_t>(n), sampleOffset);
}

void ReverbDsp::ComputeFixedSection(int section) {
    const FxReverbFixedSection& row = m_type.section[section];
    const float fs = GetSampleRate();
    const float f = DesignFrequency(row.frequency, fs);
    FilterCoefficients& out = m_pState->eqCoefficients[section];
    // Pass sections keep the template's b0 = 1. Peaking sections use Q 2 and fill the whole
    // section, while shelves fill only b0, b1 and a1. All are written directly, not as events.
    switch (row.kind) {
        case FxReverbSectionKind::kPass:
            break;
        case FxReverbSectionKind::kPeaking: {
            float w = 0.0f;
            const float k = PeakingPrewarp(f, kPeakingQ, w, fs);
            PeakingCoefficients(m_fixedGain[section], k, w, out);
            break;
        }
        case FxReverbSectionKind::kLowShelf:
        case FxReverbSectionKind::kHighShelf: {
            const bool high = row.kind == FxReverbSectionKind::kHighShelf;
            FilterCoefficients c;
            ShelvingCoefficients(m_fixedGain[section], high ? HighPassPrewarp(f, fs) : LowPassPrewarp(f, fs), high, c);
            out.b0 = c.b0;
            out.b1 = c.b1;
            out.a1 = c.a1;
            break;
        }
    }
}

// --- lifecycle ---

void ReverbDsp::SetSampleRate(float rate) {
    ReverbFrameDsp::SetSampleRate(rate);
    FxReverbState& s = *m_pState;
    // Lengths come first, since the damping coefficients computed below depend on the comb
    // lengths.
    const float r = rate / 48000.0f;
    for (int k = 0; k < kAllPassCount; ++k) s.allPassLength[k] = ScaledLength(r, m_type.allPassLength[k], kAllPassMask);
    for (int k = 0; k < kCombCount; ++k) {
        s.combLength[k] = ScaledLength(r, m_type.combLength[k], kCombMask);
        s.tapA[k] = ScaledLength(r, m_type.tapA[k], kCombMask);
        s.tapB[k] = ScaledLength(r, m_type.tapB[k], kCombMask);
    }
    ComputeFixedSection(0);
    ComputeFixedSection(1);
    // Both tangents are cached so that a gain change in UpdateReverbPreEq does not recompute them.
    m_preEqTangent[0] = LowPassPrewarp(kPreEqLowHz, rate);
    m_preEqTangent[1] = HighPassPrewarp(DesignFrequency(kPreEqHighHz, rate), rate);
    UpdateReverbPreEq(0, 0);
    UpdateReverbPreEq(1, 0);
    UpdateReverbPreDelay(0);
    UpdateReverbDamping(0);
}

void ReverbDsp::Reset() {
    ReverbFrameDsp::Reset();
    // Every line, EQ history, comb and all-pass memory and kept tap sum is cleared; coefficients,
    // lengths, gains and writeIndex are kept.
    std::memset(m_pRing, 0, kRingFloats * sizeof(float));
    FxReverbState& s = *m_pState;
    for (FxSectionState& eq : s.eq) eq = FxSectionState{};
    for (int k = 0; k < kCombCount; ++k) s.combState[k] = 0.0f;
    for (int k = 0; k < kAllPassCount; ++k) s.allPassOutput[k] = 0.0f;
    s.keptAllPass0 = 0.0f;
    s.tapSumA = 0.0f;
    s.tapSumB = 0.0f;
}

void ReverbDsp::InitState() {
    ReverbFrameDsp::InitState();
    LocateState(GetWorkArea());
    // The template replaces the whole State before Reset clears the ring and histories.
    LoadStateTemplate();
    Reset();
}

void ReverbDsp::AttachWorkArea(FxWorkArea* area) {
    ReverbFrameDsp::AttachWorkArea(area);
    // Only the pointers and the object-side defaults change; the State in the new area is not
    // rebuilt here.
    LocateState(area);
    LoadObjectDefaults();
}

}  // namespace pelm::synth
