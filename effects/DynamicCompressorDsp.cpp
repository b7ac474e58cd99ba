/*
 * Handles the one-knob compressor's parameters and per-frame processing on a State and a stereo
 * delay ring, both in the effect's work area, so every path first checks that the state was found.
 * SetParameter turns knob changes into coefficients that reach State through the base class's
 * sample-offset event queue, and SetSampleRate recomputes what depends on the rate. Each frame,
 * Run equalises and delays the signal, follows the undelayed input with the detector, updates a
 * recursive gain and writes the gained, made-up, level-scaled delayed sample. InitState zeroes
 * State before Reset clears the ring and filter histories.
 */
#include "effects/DynamicCompressorDsp.h"

#include <cmath>
#include <cstring>

#include "effects/FxDecibels.h"
#include "effects/FxEnvelopeFollower.h"
#include "effects/FxParamRows.h"
#include "engine/DspMath.h"
#include "engine/ParamQuantise.h"

namespace pelm::synth {

namespace {

// Own indices start at 32 in the same order as the kParams rows, since m_values and kRows are
// indexed by index - kFxParamOwnFirst.
enum Param : int32_t {
    kLink = 32,
    kSensitivity,
    kAttack,
    kTrim,
    kLowGain,
    kHighGain,
    kOutputLevel,
};

// Rows give name, unit, real minimum, maximum and default; the defaults match ResetObjectFields
// (Output Level 35 becomes 0.35, 0 dB becomes gain 1.0, Attack 2.1 ms).
const FxParamDescriptor kParams[DynamicCompressorDsp::kOwnParamCount] = {
    {"Envelope L/R Link", "", 0.0f, 1.0f, 0.0f, FxDisplayKind::kCustom},
    {"Sensitivity", "", 1.0f, 100.0f, 50.0f, FxDisplayKind::kFormat3x1},
    {"Attack", "ms", 0.1f, 500.0f, 2.1f, FxDisplayKind::kFormatTime},
    {"Pre EQ Trim", "dB", -24.0f, 0.0f, 0.0f, FxDisplayKind::kSigned2x2},
    {"Pre EQ Low Gain", "dB", -15.0f, 15.0f, 0.0f, FxDisplayKind::kSigned2x2},
    {"Pre EQ High Gain", "dB", -15.0f, 15.0f, 0.0f, FxDisplayKind::kSigned2x2},
    {"Output Level", "", 0.0f, 100.0f, 35.0f, FxDisplayKind::kFormat3x1},
};

constexpr FxParamRows kRows(kParams);

constexpr float kLowShelfHz = 500.0f;
constexpr float kHighShelfHz = 1500.0f;
// Detector release per 48 kHz frame; SetSampleRate converts it to the host rate with
// DecayFactorAtRate.
constexpr double kEnvelopeDecayAt48k = 0.999755859375;  // 1 - 2^-12
// Signal-path delay in 48 kHz frames; at 44.1 kHz SetSampleRate computes 44100 * 28 / 48000 =
// 25.7, truncated to 25 frames.
constexpr float kDelayFramesAt48k = 28.0f;
// Masking works only because kRingFrames is a power of two, and since 256 divides 2^32 the
// uint32_t counter can wrap freely.
constexpr uint32_t kRingMask = DynamicCompressorDsp::kRingFrames - 1;

// Make-up of Sensitivity s: 64 y, y continuous at 60 and 90 and 1.0 at 100.
float MakeUpGain(float s) {
    // At the default Sensitivity 50 the first branch gives y = (100 + 80) * 0.001 = 0.18, a
    // make-up of 11.52; at 100 the last branch gives 1.0, a make-up of 64.
    float y;
    if (s < 60.0f)
        y = (2.0f * s + 80.0f) * 0.001f;
    else if (s < 90.0f)
        y = (s - 40.0f) * 0.01f;
    else
        y = (5.0f * s - 400.0f) * 0.01f;
    return 64.0f * y;
}

template <class T>
void CopyTo16(const T& value, float (&out)[4]) {
    // ShelfCoefficients is four floats, so the copy exactly fills the 16-byte array
    // PushParamEventVec4 takes; a layout change stops the build here.
    static_assert(sizeof(T) == sizeof(out));
    std::memcpy(out, &value, sizeof(out));
}

// By slot: what its value row is called and the unit of its amount.
const FxDModTexts kDModTexts[kFxDModSlotCount] = {
    {"DMod:Output Level", nullptr},
    {},
    {},
    {},
};

}  // namespace

// The base constructor may create its own area when area is null, so the state is looked up
// through GetWorkArea, not the argument.
DynamicCompressorDsp::DynamicCompressorDsp(FxWorkArea* area, int32_t capacity) : EffectDsp(area, capacity) {
    UseOwnRows(kRows, m_values);
    UseDModTexts(kDModTexts);
    kRows.LoadDefaults(m_values);
    LocateState(GetWorkArea());
    ResetObjectFields();
}

void DynamicCompressorDsp::LocateState(FxWorkArea* area) {
    LocateStateAndLine(area, m_pState, m_pRing);
}

// PushShelves, PushOutputLevel and PushAttack rebuild coefficients from these cached values, so
// they must match the row defaults.
void DynamicCompressorDsp::ResetObjectFields() {
    m_outputLevel = 0.35f;
    m_lowGain = 1.0f;
    m_highGain = 1.0f;
    m_attackMs = 2.1f;
    m_meters.Clear();
}

// A new area gets a template common state, so the state pointers are found again and the cached
// knob values return to their defaults.
void DynamicCompressorDsp::AttachWorkArea(FxWorkArea* area) {
    EffectDsp::AttachWorkArea(area);
    LocateState(area);
    ResetObjectFields();
}

void DynamicCompressorDsp::InitState() {
    EffectDsp::InitState();
    if (m_pState == nullptr) return;
    *m_pState = State{};
    // Meters start at 1.0, no gain reduction; delay holds the 48 kHz value until SetSampleRate
    // scales it.
    m_pState->meter[0] = 1.0f;
    m_pState->meter[1] = 1.0f;
    m_pState->delay = static_cast<uint32_t>(kDelayFramesAt48k);
    Reset();
}

void DynamicCompressorDsp::Reset() {
    EffectDsp::Reset();
    if (m_pState == nullptr) return;
    State& s = *m_pState;
    // The ring holds kRingFrames interleaved stereo frames; zeroing it stops old audio coming back
    // out through the delay.
    std::memset(m_pRing, 0, sizeof(float) * 2u * kRingFrames);
    for (int ch = 0; ch < 2; ++ch) {
        s.lowHistory[ch] = FxSectionState{};
        s.highHistory[ch] = FxSectionState{};
        s.envelope[ch] = 0.0f;
        s.smoothed[ch] = 0.0f;
        // gain restarts at 0 and the recursion in Run lifts it towards 1 on silence: with floorK
        // 0.06 it goes 0, 0.06, 0.116 and so on.
        s.gain[ch] = 0.0f;
    }
}

void DynamicCompressorDsp::SetSampleRate(float rate) {
    EffectDsp::SetSampleRate(rate);
    if (m_pState == nullptr) return;
    // Prewarps, attack coefficient and level all depend on the rate; pushing at offset 0 writes
    // them at once.
    m_lowK = LowPassPrewarp(kLowShelfHz, rate);
    m_highK = HighPassPrewarp(kHighShelfHz, rate);
    PushShelves(0, true, true);
    PushOutputLevel(0);
    PushAttack(0);
    // A 256-frame ring covers every rate below 438 kHz; the cap only keeps reads inside it.
    const auto delay = static_cast<uint32_t>(rate * kDelayFramesAt48k / 48000.0f);
    m_pState->delay = delay > kRingMask ? kRingMask : delay;
    m_pState->envelopeDecay = DecayFactorAtRate(kEnvelopeDecayAt48k, rate);
}

// One vector event per shelf makes b0, b1 and a1 change at the same sample; only flagged shelves
// are recomputed.
void DynamicCompressorDsp::PushShelves(int32_t sampleOffset, bool low, bool high) {
    FilterCoefficients c;
    float packed[4];
    if (low) {
        ShelvingCoefficients(m_lowGain, m_lowK, false, c);
        CopyTo16(ShelfCoefficients{c.b0, c.b1, c.a1, 0.0f}, packed);
        PushParamEventVec4(&m_pState->lowShelf.b0, packed, sampleOffset);
    }
    if (high) {
        ShelvingCoefficients(m_highGain, m_highK, true, c);
        CopyTo16(ShelfCoefficients{c.b0, c.b1, c.a1, 0.0f}, packed);
        PushParamEventVec4(&m_pState->highShelf.b0, packed, sampleOffset);
    }
}

void DynamicCompressorDsp::PushOutputLevel(int32_t sampleOffset) {
    FxCommonState& c = Common();
    // Amount 0..1 maps to -100..100 percent, scaled by slot 0's bipolar value: level 0.35, amount
    // 1.0 and bipolar 0.5 give 0.85, clamped to 0..1.
    const float level = Clamp(m_outputLevel + Lerp(c.dmodAmount[0], -100.0f, 100.0f) * 0.01f * c.dmodBipolar[0],
                              0.0f, 1.0f);
    PushSecondLaneTarget(0, level, sampleOffset);
}

void DynamicCompressorDsp::PushAttack(int32_t sampleOffset) {
    PushParamEvent(&m_pState->attack, FollowerCoefficient(GetSampleRate(), m_attackMs), sampleOffset);
}

float DynamicCompressorDsp::SetParameter(int32_t index, float value, int32_t sampleOffset) {
    if (index < kFxParamOwnFirst) {
        const float result = EffectDsp::SetParameter(index, value, sampleOffset);
        // The base stores DMod rows but pushes nothing, so a slot 0 change re-pushes the output
        // level here.
        if (m_pState != nullptr && IsDModParamOf(index, 0))
            PushOutputLevel(sampleOffset);
        return result;
    }
    // Without a state not even the normalised value is stored.
    if (!kRows.Has(index) || m_pState == nullptr) return value;
    m_values[index - kFxParamOwnFirst] = value;
    const float x = kRows.RealValue(index, value);
    State& s = *m_pState;
    switch (index) {
        case kLink: {
            // Linked, both detectors get the average of the two channels; unlinked, each follows
            // its own. The return snaps the host value to 0 or 1.
            const bool linked = NormToBool(value);
            const float self = linked ? 0.5f : 1.0f;
            const float cross = linked ? 0.5f : 0.0f;
            const float weights[4] = {self, self, cross, cross};
            PushParamEventVec4(s.weights, weights, sampleOffset);
            return linked ? 1.0f : 0.0f;
        }
        case kSensitivity:
            // A higher Sensitivity lowers the floor the gain is pulled to: x = 50 gives 0.06, x =
            // 100 gives 0.01.
            PushParamEvent(&s.floorK, (110.0f - x) * 0.001f, sampleOffset);
            PushParamEvent(&s.makeUp, MakeUpGain(x), sampleOffset);
            break;
        case kAttack:
            m_attackMs = x;
            PushAttack(sampleOffset);
            break;
        case kTrim:
            PushParamEvent(&s.trim, DbToGainFloat(x), sampleOffset);
            break;
        case kLowGain:
            m_lowGain = DbToGainFloat(x);
            PushShelves(sampleOffset, true, false);
            break;
        case kHighGain:
            m_highGain = DbToGainFloat(x);
            PushShelves(sampleOffset, false, true);
            break;
        case kOutputLevel:
            m_outputLevel = x * 0.01f;
            PushOutputLevel(sampleOffset);
            break;
        default:
            break;
    }
    return value;
}

void DynamicCompressorDsp::GetParameterDisplay(int32_t index, char* text, float value) {
    if (text == nullptr) return;
    if (index < kFxParamOwnFirst) {
        EffectDsp::GetParameterDisplay(index, text, value);
        return;
    }
    if (index == kLink) {
        CopyFxText(text, NormToBool(value) ? "L+R" : "L R");
        return;
    }
    // Other own rows are formatted by their descriptor kind in the base class.
    EffectDsp::GetParameterDisplay(index, text, value);
}

float DynamicCompressorDsp::GetMeter(int32_t index) {
    return m_meters.ReadOrZero(index, m_pState != nullptr ? m_pState->meter : nullptr);
}

void DynamicCompressorDsp::Process(float** inputs, float** outputs, int32_t frames) { Run<true>(inputs, outputs, frames); }

void DynamicCompressorDsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames) {
    Run<false>(inputs, outputs, frames);
}

template <bool Accumulate>
void DynamicCompressorDsp::Run(float** inputs, float** outputs, int32_t frames) {
    // Without a state it returns before touching inputs or outputs.
    if (m_pState == nullptr) return;
    State& s = *m_pState;
    float* ring = m_pRing;
    float meter[2];
    // Per-frame values go into the local meter pair, which End hands back with the state's meters.
    m_meters.Begin(s.meter, meter, 1.0f);
    FxCommonState& common = Common();

    RunCommonFrame<Accumulate>(inputs, outputs, frames, [&](float& left, float& right) {
        const float c[2] = {Clamp(left, -1.0f, 1.0f), Clamp(right, -1.0f, 1.0f)};

        // Pre-EQ of the signal path: the high shelf takes the low shelf's previous output.
        const FilterCoefficients low{s.lowShelf.b0, s.lowShelf.b1, 0.0f, s.lowShelf.a1, 0.0f};
        const FilterCoefficients high{s.highShelf.b0, s.highShelf.b1, 0.0f, s.highShelf.a1, 0.0f};
        float h[2];
        for (int ch = 0; ch < 2; ++ch) {
            // The low shelf's y1 must be read before RunFirstOrder below overwrites it with this
            // frame's output.
            h[ch] = RunFirstOrder(high, s.highHistory[ch], s.lowHistory[ch].y1);
            RunFirstOrder(low, s.lowHistory[ch], c[ch] * s.trim);
        }

        // Writing comes before reading, so delay 0 returns the sample just written and delay 28
        // lags the detector by 28 frames.
        const uint32_t write = s.counter & kRingMask;
        const uint32_t read = (s.counter - s.delay) & kRingMask;
        ring[2 * write] = h[0];
        ring[2 * write + 1] = h[1];
        const float d[2] = {ring[2 * read], ring[2 * read + 1]};

        // The detector follows the clamped input, not the trimmed and equalised path.
        const float e[2] = {s.weights[0] * c[0] + s.weights[3] * c[1], s.weights[1] * c[1] + s.weights[2] * c[0]};

        // Steps the second smoother lanes one frame, so the output level glides per sample.
        StepSecondSmoother(1);
        const float level = common.smoothed2[0];
        float wet[2];
        for (int ch = 0; ch < 2; ++ch) {
            s.envelope[ch] = FlushDenormal(PeakEnvelopeStep(s.envelope[ch], std::fabs(e[ch]), s.envelopeDecay));
            s.smoothed[ch] = FlushDenormal(AttackStep(s.smoothed[ch], s.envelope[ch], s.attack));
            // With a steady smoothed value the gain settles at floorK / (1 - (1 - floorK)(1 -
            // smoothed)): 1 on silence, and 0.06 / 0.53 = 0.113 for floorK 0.06 and smoothed 0.5.
            s.gain[ch] = s.floorK + (1.0f - s.floorK) * (1.0f - s.smoothed[ch]) * s.gain[ch];
            meter[ch] = LevelMin(meter[ch], s.gain[ch]);
            // Gain 0.113 with make-up 11.52 scales the delayed sample by about 1.3 before the
            // level.
            wet[ch] = Clamp(s.gain[ch] * d[ch] * s.makeUp * level, -1.0f, 1.0f);
        }
        left = wet[0];
        right = wet[1];
        ++s.counter;
    });

    m_meters.End(s.meter, meter);
}

}  // namespace pelm::synth
