/*
 * Each channel is split by three parallel band-pass biquads whose outputs are limited separately
 * and then summed. Per band, the filtered sample scaled by its offset drives a peak envelope, an
 * attack/release follower and a one-pole gain recursion; the gain multiplies the unscaled band.
 * Parameters reach State as timed events. The output level is the second smoother's lane 0, which
 * PushOutputGain sets from Gain Adjust and DMod slot 0. SetSampleRate recomputes every
 * rate-dependent coefficient. Gain, detector and output meters per channel and band are gathered
 * in a local copy during Run and stored back at its end.
 */
#include "effects/MultiBandLimiterDsp.h"

#include <cmath>
#include <cstring>

#include "effects/FxDModOutputGain.h"
#include "effects/FxDecibels.h"
#include "effects/FxEnvelopeFollower.h"
#include "effects/FxParamRows.h"
#include "engine/DspMath.h"
#include "engine/ParamQuantise.h"

namespace pelm::synth {

namespace {

enum Param : int32_t {
    kRatio = 32,
    kThreshold,
    kAttack,
    kRelease,
    kLowOffset,
    kMidOffset,
    kHighOffset,
    kGainAdjust,
};

// Ratio is a knob position of 0..131 that KnobToRatioSlope turns into the slope used by the gain
// recursion.
const FxParamDescriptor kParams[MultiBandLimiterDsp::kOwnParamCount] = {
    {"Ratio", "", 0.0f, 131.0f, 25.0f, FxDisplayKind::kCustom},
    {"Threshold", "dB", -40.0f, 0.0f, -25.0f, FxDisplayKind::kSigned2x2},
    {"Attack", "ms", 0.1f, 500.0f, 1.35f, FxDisplayKind::kFormatTime},
    {"Release", "ms", 1.0f, 5000.0f, 123.0f, FxDisplayKind::kFormatTime},
    {"Low Offset", "dB", -40.0f, 0.0f, 0.0f, FxDisplayKind::kSigned2x2},
    {"Mid Offset", "dB", -40.0f, 0.0f, 0.0f, FxDisplayKind::kSigned2x2},
    {"High Offset", "dB", -40.0f, 0.0f, 0.0f, FxDisplayKind::kSigned2x2},
    {"Gain Adjust", "dB", -39.0f, 24.0f, 5.0f, FxDisplayKind::kCustom},
};

constexpr FxParamRows kRows(kParams);

constexpr float kEnvelopeCeiling = 0.99999994f;  // largest float below 1.0
constexpr double kEnvelopeDecayAt48k = 0.999725341796875;  // 1 - 9/32768
// 2 pi x 70, 560 and 4480 Hz; not pre-warped, so the digital centres lie near 140 Hz, 1118 Hz and 8 kHz.
constexpr float kBandOmega[MultiBandLimiterDsp::kBandCount] = {439.823f, 3518.584f, 28148.672f};

constexpr int kGainMeter = 0;
constexpr int kDetectorMeter = 6;
constexpr int kOutputMeter = 12;
// Meters are grouped by kind, then channel, then band. The right channel's high-band detector is 6
// + 3·1 + 2 = 11.
int MeterIndex(int kind, int channel, int band) { return kind + 3 * channel + band; }
// Gain meters, below index 6, keep minima and rest at 1.0; detector and output meters keep maxima
// and rest at 0.
float MeterRest(int index) { return index < kDetectorMeter ? 1.0f : 0.0f; }

// By slot: what its value row is called and the unit of its amount.
const FxDModTexts kDModTexts[kFxDModSlotCount] = {
    {"DMod:Gain Adjust", "dB"},
    {},
    {},
    {},
};

}  // namespace

MultiBandLimiterDsp::MultiBandLimiterDsp(FxWorkArea* area, int32_t capacity) : EffectDsp(area, capacity) {
    UseOwnRows(kRows, m_values);
    UseDModTexts(kDModTexts);
    kRows.LoadDefaults(m_values);
    LocateState(GetWorkArea());
}

// The member copies go back to the kParams defaults for Gain Adjust, Attack and Release whenever
// the area changes.
void MultiBandLimiterDsp::LocateState(FxWorkArea* area) {
    m_pState = area != nullptr ? EffectMemoryAt<State>(area, 0) : nullptr;
    m_gainAdjustDb = 5.0f;
    m_attackMs = 1.35f;
    m_releaseMs = 123.0f;
    m_meters.Clear();
}

void MultiBandLimiterDsp::AttachWorkArea(FxWorkArea* area) {
    EffectDsp::AttachWorkArea(area);
    LocateState(area);
}

void MultiBandLimiterDsp::InitState() {
    EffectDsp::InitState();
    if (m_pState == nullptr) return;
    *m_pState = State{};
    // Capping the follower below 1.0 keeps 1 − sm positive in the gain recursion.
    m_pState->envelopeCeiling = kEnvelopeCeiling;
    for (int i = 0; i < kMeterCount; ++i) m_pState->meter[i] = MeterRest(i);
    Reset();
}

void MultiBandLimiterDsp::Reset() {
    EffectDsp::Reset();
    if (m_pState == nullptr) return;
    State& s = *m_pState;
    for (int ch = 0; ch < 2; ++ch) {
        for (int b = 0; b < kBandCount; ++b) {
            // Only the per-channel running state is cleared; the coefficients and parameter
            // targets in State are kept.
            s.history[ch][b] = BandHistory{};
            s.envelope[ch][b] = 0.0f;
            s.smoothed[ch][b] = 0.0f;
            s.gain[ch][b] = 0.0f;
        }
    }
}

void MultiBandLimiterDsp::SetSampleRate(float rate) {
    EffectDsp::SetSampleRate(rate);
    if (m_pState == nullptr) return;
    State& s = *m_pState;
    // Bilinear image (unit constant) of the analog band-pass 2a s / (s + a)^2: gain 1.0 at its centre.
    for (int b = 0; b < kBandCount; ++b) {
        // Normalised analog frequency, so at 48 kHz the low band has a ≈ 0.00916, d ≈ 0.9819 and
        // c0 ≈ 0.0180.
        const float a = kBandOmega[b] / rate;
        const float d = 1.0f / (1.0f + 2.0f * a + a * a);
        // This expands 2a(1 − z⁻²) over ((1 + a) − (1 − a)z⁻¹)², normalised by (1 + a)².
        s.filter[b] = {2.0f * a * d, -2.0f * (1.0f - a * a) * d, (1.0f - 2.0f * a + a * a) * d};
    }
    PushAttack(0);
    PushRelease(0);
    PushOutputGain(0);
    // The decay is defined per sample at 48 kHz and rescaled so that it fades at the same speed at
    // other rates.
    s.envelopeDecay = DecayFactorAtRate(kEnvelopeDecayAt48k, rate);
}

void MultiBandLimiterDsp::PushAttack(int32_t sampleOffset) {
    PushParamEvent(&m_pState->attack, FollowerCoefficient(GetSampleRate(), m_attackMs), sampleOffset);
}

void MultiBandLimiterDsp::PushRelease(int32_t sampleOffset) {
    PushParamEvent(&m_pState->release, FollowerCoefficient(GetSampleRate(), m_releaseMs), sampleOffset);
}

// The Gain Adjust dB and the DMod slot 0 amount are combined into a linear level, and lane 0
// glides to it.
void MultiBandLimiterDsp::PushOutputGain(int32_t sampleOffset) {
    FxCommonState& c = Common();
    const float gain = DModOutputGain(m_gainAdjustDb, c);
    PushSecondLaneTarget(0, gain, sampleOffset);
}

float MultiBandLimiterDsp::SetParameter(int32_t index, float value, int32_t sampleOffset) {
    if (index < kFxParamOwnFirst) {
        const float result = EffectDsp::SetParameter(index, value, sampleOffset);
        // Changing DMod slot 0's settings changes the output level, so the target is re-pushed.
        if (m_pState != nullptr && IsDModParamOf(index, 0))
            PushOutputGain(sampleOffset);
        return result;
    }
    if (!kRows.Has(index) || m_pState == nullptr) return value;
    m_values[index - kFxParamOwnFirst] = value;
    const float x = kRows.RealValue(index, value);
    State& s = *m_pState;
    switch (index) {
        case kRatio:
            PushParamEvent(&s.slope, KnobToRatioSlope(x), sampleOffset);
            break;
        case kThreshold:
            PushParamEvent(&s.threshold, DbToGainFloat(x), sampleOffset);
            break;
        case kAttack:
            m_attackMs = x;
            PushAttack(sampleOffset);
            break;
        case kRelease:
            m_releaseMs = x;
            PushRelease(sampleOffset);
            break;
        case kLowOffset:
        case kMidOffset:
        case kHighOffset:
            // kLowOffset..kHighOffset map to bands 0..2. The offset scales only the detector
            // input, so a lower offset makes that band limit later without making it quieter.
            PushParamEvent(&s.offset[index - kLowOffset], DbToGainFloat(x), sampleOffset);
            break;
        case kGainAdjust:
            m_gainAdjustDb = x;
            PushOutputGain(sampleOffset);
            break;
        default:
            break;
    }
    return value;
}

void MultiBandLimiterDsp::GetParameterDisplay(int32_t index, char* text, float value) {
    if (text == nullptr) return;
    // The slot-0 amount is shown in dB across ±kFxOutputGainDModRangeDb.
    if (index == DModAmountParam(0)) {
        FormatFixed3(Lerp(value, -kFxOutputGainDModRangeDb, kFxOutputGainDModRangeDb), text);
        return;
    }
    if (index < kFxParamOwnFirst) {
        EffectDsp::GetParameterDisplay(index, text, value);
        return;
    }
    const float x = kRows.RealValue(index, value);
    switch (index) {
        case kRatio:
            FormatRatio(KnobToRatioSlope(x), text);
            return;
        case kGainAdjust:
            // The floor value is shown as minus infinity rather than as a number.
            if (x == kFxOutputGainFloorDb)
                CopyFxText(text, "-oo  ");
            else
                FormatSigned2x3(x, text);
            return;
        default:
            EffectDsp::GetParameterDisplay(index, text, value);
            return;
    }
}

float MultiBandLimiterDsp::GetMeter(int32_t index) {
    // Out-of-range indices, or a missing State, read 0.
    return m_meters.ReadOrZero(index, m_pState != nullptr ? m_pState->meter : nullptr);
}

void MultiBandLimiterDsp::Process(float** inputs, float** outputs, int32_t frames) { Run<true>(inputs, outputs, frames); }

void MultiBandLimiterDsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames) {
    Run<false>(inputs, outputs, frames);
}

template <bool Accumulate>
void MultiBandLimiterDsp::Run(float** inputs, float** outputs, int32_t frames) {
    if (m_pState == nullptr) return;
    State& s = *m_pState;
    float meter[kMeterCount];
    // Begin fills the local array from State, with MeterRest giving the resting value for each
    // meter.
    m_meters.Begin(s.meter, meter, MeterRest);
    FxCommonState& common = Common();

    RunCommonFrame<Accumulate>(inputs, outputs, frames, [&](float& left, float& right) {
        // Clamping before filtering keeps the band outputs and detectors within the level range
        // the recursion expects.
        const float c[2] = {Clamp(left, -1.0f, 1.0f), Clamp(right, -1.0f, 1.0f)};
        float band[2][kBandCount];
        for (int ch = 0; ch < 2; ++ch) {
            for (int b = 0; b < kBandCount; ++b) {
                const BandFilter& f = s.filter[b];
                BandHistory& h = s.history[ch][b];
                const float y = FlushDenormal(f.c0 * (c[ch] - h.x2) - f.c1 * h.y1 - f.c2 * h.y2);
                h.x2 = h.x1;
                h.x1 = c[ch];
                h.y2 = h.y1;
                h.y1 = y;

                const float p = std::fabs(y * s.offset[b]);
                float& detectorMeter = meter[MeterIndex(kDetectorMeter, ch, b)];
                detectorMeter = LevelMax(detectorMeter, p);

                float& env = s.envelope[ch][b];
                // The peak envelope falls by envelopeDecay per sample; the attack/release follower
                // then smooths it into sm.
                env = FlushDenormal(PeakEnvelopeStep(env, p, s.envelopeDecay));
                float& sm = s.smoothed[ch][b];
                sm = AttackReleaseStep(sm, env, s.attack, s.release);
                sm = FlushDenormal(LevelMin(sm, s.envelopeCeiling));

                // Fixed point (threshold + slope (s - threshold)) / s: the band's level follows
                // the threshold plus the slope times the excess; 1.0 below the threshold.
                float& g = s.gain[ch][b];
                // Each step gives g − g* = (1 − sm)(g_old − g*), so louder bands settle faster.
                // With T = 0.1, slope 0.5 and sm = 0.3, g* = (0.1 + 0.5·0.2)/0.3 ≈ 0.667, and the
                // band level is 0.2. With sm = 0.05, g* = 1.5, which is capped to 1.
                g = FlushDenormal(LevelMin(1.0f, g * (1.0f - sm) + s.threshold + s.slope * (sm - s.threshold)));
                band[ch][b] = g * y;
                float& gainMeter = meter[MeterIndex(kGainMeter, ch, b)];
                gainMeter = LevelMin(gainMeter, g);
            }
        }

        // The smoother is stepped once per frame, before lane 0 is read, so the level glides
        // sample by sample.
        StepSecondSmoother(1);
        const float level = common.smoothed2[0];
        float wet[2];
        for (int ch = 0; ch < 2; ++ch) {
            for (int b = 0; b < kBandCount; ++b) {
                float& outputMeter = meter[MeterIndex(kOutputMeter, ch, b)];
                outputMeter = LevelMax(outputMeter, std::fabs(level * band[ch][b]));
            }
            // The wet signal holds only the three band-pass outputs; content outside their
            // passbands does not reach it.
            wet[ch] = level * (band[ch][0] + band[ch][1] + band[ch][2]);
        }
        left = wet[0];
        right = wet[1];
    });

    // The local minima and maxima are written back so GetMeter sees this call's extremes.
    m_meters.End(s.meter, meter);
}

}  // namespace pelm::synth
