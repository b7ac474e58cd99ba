/*
 * Produces a three-tap ensemble chorus. Each sample writes the gained input into a stereo ring in
 * the work area's effect memory, reads it back at three delays swept by a fast and a slow LFO,
 * sums the taps and passes the sum through a one-pole high-damping filter. SetParameter and
 * SetSampleRate turn the knob fields into three second-smoother lanes: damping coefficient, depth
 * in samples and right-channel phase offset. The wet lambda in Run reads these lanes after
 * stepping them. LocateState must run, in the constructor and in AttachWorkArea, before the state
 * is used.
 */
#include "effects/EnsembleDsp.h"

#include <cmath>
#include <cstring>

#include "effects/FxDelayRing.h"
#include "effects/FxDryWetLaw.h"
#include "effects/FxLfo.h"
#include "effects/FxParamDescriptor.h"
#include "effects/FxParamRows.h"
#include "engine/ParamQuantise.h"

namespace pelm::synth {

namespace {

enum EnsembleParam : int32_t { kHighDamp = 32, kStereo, kIntensity };
constexpr int32_t kLastOwn = kIntensity;

const FxParamDescriptor kParams[EnsembleDsp::kOwnParamCount] = {
    {"High Damp", "Hz", 20.0f, 20001.0f, 20001.0f, FxDisplayKind::kFrequencyThru},
    {"Stereo", "", 0.0f, 10.0f, 5.0f, FxDisplayKind::kFormat2x2},
    {"Intensity", "", 0.0f, 10.0f, 5.0f, FxDisplayKind::kFormat2x2},
};

constexpr FxParamRows kRows(kParams);

constexpr int32_t kDampDModSlot = 0;
constexpr int32_t kIntensityDModSlot = 1;
constexpr float kDampDModRange = 19980.0f;  // Hz either way
constexpr float kIntensityDModRange = 10.0f;

constexpr int kLaneDamping = 0;
constexpr int kLaneDepth = 1;
constexpr int kLaneStereo = 2;
constexpr int kLaneCount = 3;

constexpr float kFastHz = 5.2f;
constexpr float kSlowHz = 0.27f;
// The three taps start a third of a cycle apart.
constexpr uint32_t kTapStartPhase[EnsembleDsp::kTapCount] = {0u, 1431655765u, 2863311530u};
// State takes the first 256 bytes of the effect memory. The static_assert in the constructor stops
// it from growing into the ring.
constexpr size_t kRingOffset = 256;  // the ring lies after the state
// Longest modulation that keeps both interpolation frames of every read inside the ring.
constexpr float kMaxDepthSamples =
    static_cast<float>(EnsembleDsp::kRingMask - 1) / (EnsembleDsp::kFastWeight + EnsembleDsp::kSlowWeight);

// By slot: what its value row is called and the unit of its amount.
const FxDModTexts kDModTexts[kFxDModSlotCount] = {
    {"DMod:High Damp", "Hz"},
    {"DMod:Intensity", nullptr},
    {},
    {},
};

}  // namespace

// Depth rises linearly with intensity, from 0.125 to 0.5 of 0.0128 s worth of samples. At
// intensity 0.5 and 48000 Hz this is 0.3125 × 0.0128 × 48000 = 192 samples. The cap applies only
// when that product exceeds kMaxDepthSamples.
float EnsembleDsp::DepthSamples(float intensity, float rate) {
    const float depth = (0.125f + 0.375f * intensity) * 0.0128f * rate;
    return depth > kMaxDepthSamples ? kMaxDepthSamples : depth;
}

EnsembleDsp::EnsembleDsp(FxWorkArea* area, int32_t capacity) : EffectDsp(area, capacity) {
    UseOwnRows(kRows, m_values);
    UseDModTexts(kDModTexts);
    static_assert(sizeof(State) <= kRingOffset);
    kRows.LoadDefaults(m_values);
    LocateState(GetWorkArea());
    LoadEnsembleDefaults();
}

void EnsembleDsp::LocateState(FxWorkArea* area) {
    LocateStateAndLine(area, m_pState, m_pRing, kRingOffset);
}

// These match the kParams defaults: 20001 Hz is Thru, and 5 of 10 becomes 0.5. m_values is not
// reloaded here.
void EnsembleDsp::LoadEnsembleDefaults() {
    m_highDamp = 20001.0f;
    m_stereo = 0.5f;
    m_intensity = 0.5f;
}

void EnsembleDsp::AttachWorkArea(FxWorkArea* area) {
    EffectDsp::AttachWorkArea(area);
    LocateState(area);
    LoadEnsembleDefaults();
}

// The LFO phases and increments start from their template; the rate sets the increments.
void EnsembleDsp::InitState() {
    EffectDsp::InitState();
    if (m_pState == nullptr) return;
    // Zeroing also clears the damp states, the write index and the LFO increments. The increments
    // are written in SetSampleRate, so the LFOs stand still until it runs.
    std::memset(m_pState, 0, sizeof(State));
    for (int k = 0; k < kTapCount; ++k) {
        m_pState->fastPhase[k] = kTapStartPhase[k];
        m_pState->slowPhase[k] = kTapStartPhase[k];
    }
    Reset();
}

// The LFOs and the write index keep running.
void EnsembleDsp::Reset() {
    EffectDsp::Reset();
    if (m_pState == nullptr) return;
    // Two interleaved floats per frame, left then right.
    std::memset(m_pRing, 0, sizeof(float) * 2 * kRingFrames);
    m_pState->dampState[0] = m_pState->dampState[1] = 0.0f;
}

void EnsembleDsp::SetSampleRate(float rate) {
    EffectDsp::SetSampleRate(rate);
    if (m_pState == nullptr) return;
    // A phase cycle is 2^32 steps, so k = 2^32 / rate steps per hertz. At 48000 Hz, k ≈ 89478.5,
    // which gives fast ≈ 465288 and slow ≈ 24159 steps per sample.
    const float k = 2147483648.0f / (rate * 0.5f);
    for (int tap = 0; tap < kTapCount; ++tap) {
        m_pState->fastIncrement[tap] = static_cast<int32_t>(static_cast<int64_t>(k * kFastHz));
        m_pState->slowIncrement[tap] = static_cast<int32_t>(static_cast<int64_t>(k * kSlowHz));
    }
    UpdateEnsembleHighDamp(0);
    UpdateEnsembleStereo(0);
    UpdateEnsembleIntensity(0);
}

// 20001 Hz ("Thru ") switches the damping off whatever DMod does.
void EnsembleDsp::UpdateEnsembleHighDamp(int32_t sampleOffset) {
    float coefficient = 0.0f;
    // Only the Thru value 20001 exceeds 20000. It leaves the coefficient at 0, so the filter
    // passes the taps' sum unchanged.
    if (m_highDamp <= 20000.0f) {
        const FxCommonState& c = Common();
        const float f = DModTarget(m_highDamp, c.dmodAmount[kDampDModSlot], -kDampDModRange, kDampDModRange, 1.0f,
                                   c.dmodBipolar[kDampDModSlot], 20.0f, 20000.0f);
        // This is the one-pole coefficient exp(-2πf/rate). For example, 1000 Hz at 48000 Hz gives
        // exp(-0.1309) ≈ 0.877.
        const float exponent = f * -6.2831854f / GetSampleRate();
        coefficient = static_cast<float>(std::exp(static_cast<double>(exponent)));
    }
    PushSecondLaneTarget(kLaneDamping, coefficient, sampleOffset);
}

void EnsembleDsp::UpdateEnsembleIntensity(int32_t sampleOffset) {
    const FxCommonState& c = Common();
    const float i = DModTarget(m_intensity, c.dmodAmount[kIntensityDModSlot], -kIntensityDModRange,
                               kIntensityDModRange, 0.1f, c.dmodBipolar[kIntensityDModSlot], 0.0f, 1.0f);
    PushSecondLaneTarget(kLaneDepth, DepthSamples(i, GetSampleRate()), sampleOffset);
}

// Up to a twelfth of a cycle (30 degrees) at Stereo 10.
void EnsembleDsp::UpdateEnsembleStereo(int32_t sampleOffset) {
    // At Stereo 5: 0.25 / 6 × 2^31 ≈ 89478485, which is a forty-eighth of a cycle (7.5 degrees).
    PushSecondLaneTarget(kLaneStereo, m_stereo * m_stereo * (1.0f / 6.0f) * 2147483648.0f, sampleOffset);
}

float EnsembleDsp::SetParameter(int32_t index, float value, int32_t sampleOffset) {
    // Indexes past the three own rows are neither stored nor applied. The value is just returned.
    if (index > kLastOwn) return value;
    if (index < kFxParamOwnFirst) {
        // The damping and depth targets include the DMod amount of slots 0 and 1. So when a common
        // row of either slot changes, that target is re-queued at the same offset.
        const float stored = EffectDsp::SetParameter(index, value, sampleOffset);
        if (m_pState != nullptr) {
            if (IsDModParamOf(index, kDampDModSlot)) UpdateEnsembleHighDamp(sampleOffset);
            if (IsDModParamOf(index, kIntensityDModSlot)) UpdateEnsembleIntensity(sampleOffset);
        }
        return stored;
    }
    // m_values keeps the normalised value for GetParameter. Stereo and Intensity are then scaled
    // from 0..10 to 0..1.
    m_values[index - kFxParamOwnFirst] = value;
    const float x = kRows.RealValue(index, value);
    switch (index) {
        case kHighDamp: m_highDamp = x; break;
        case kStereo: m_stereo = x * 0.1f; break;
        case kIntensity: m_intensity = x * 0.1f; break;
        default: break;
    }
    // Without located state the knob fields are still stored, and a later SetSampleRate builds the
    // lanes from them.
    if (m_pState == nullptr) return value;
    switch (index) {
        case kHighDamp: UpdateEnsembleHighDamp(sampleOffset); break;
        case kStereo: UpdateEnsembleStereo(sampleOffset); break;
        case kIntensity: UpdateEnsembleIntensity(sampleOffset); break;
        default: break;
    }
    return value;
}

void EnsembleDsp::GetParameterDisplay(int32_t index, char* text, float value) {
    if (text == nullptr) return;
    if (index < kFxParamOwnFirst) {
        // The amounts of the two used slots are shown in their own spans, ±19980 Hz and ±10,
        // instead of the common text.
        if (index == DModAmountParam(kDampDModSlot)) {
            FormatFixed3(Lerp(value, -kDampDModRange, kDampDModRange), text);
        } else if (index == DModAmountParam(kIntensityDModSlot)) {
            FormatFixed3(Lerp(value, -kIntensityDModRange, kIntensityDModRange), text);
        } else {
            EffectDsp::GetParameterDisplay(index, text, value);
        }
        return;
    }
    EffectDsp::GetParameterDisplay(index, text, value);
}

void EnsembleDsp::Process(float** inputs, float** outputs, int32_t frames) { Run<true>(inputs, outputs, frames); }

void EnsembleDsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames) {
    Run<false>(inputs, outputs, frames);
}

template <bool Accumulate>
void EnsembleDsp::Run(float** inputs, float** outputs, int32_t frames) {
    State& st = *m_pState;
    float* const ring = m_pRing;
    const float* lanes = Common().smoothed2;
    RunCommonFrame<Accumulate>(inputs, outputs, frames, [&](float& l, float& r) {
        // The second smoother is stepped here, once per sample inside wet. RunCommonFrame keeps
        // only the first smoother in registers, so this is allowed.
        StepSecondSmoother(kLaneCount);
        const float damping = lanes[kLaneDamping];
        const float depth = lanes[kLaneDepth];
        // The stereo lane carries a phase count as a float. The casts through int32 and uint32
        // turn it into an offset added to the right channel's LFO phases.
        const auto offset = static_cast<uint32_t>(static_cast<int32_t>(lanes[kLaneStereo]));
        const uint32_t w = st.writeIndex & kRingMask;
        ring[w * 2] = Clamp(l, -1.0f, 1.0f);
        ring[w * 2 + 1] = Clamp(r, -1.0f, 1.0f);
        float tL = 0.0f, tR = 0.0f;
        for (int k = 0; k < kTapCount; ++k) {
            st.fastPhase[k] += static_cast<uint32_t>(st.fastIncrement[k]);
            st.slowPhase[k] += static_cast<uint32_t>(st.slowIncrement[k]);
            // Each tap's delay is the weighted sum of both LFOs scaled by depth. The three taps
            // read one ring and are summed without division.
            const float dL = (LfoParabolicSine(st.fastPhase[k]) * kFastWeight +
                              LfoParabolicSine(st.slowPhase[k]) * kSlowWeight) *
                             depth;
            const float dR = (LfoParabolicSine(st.fastPhase[k] + offset) * kFastWeight +
                              LfoParabolicSine(st.slowPhase[k] + offset) * kSlowWeight) *
                             depth;
            tL += RingReadLinear<FxRingDirection::kDown>(ring, 2, 0, w, kRingMask, dL);
            tR += RingReadLinear<FxRingDirection::kDown>(ring, 2, 1, w, kRingMask, dR);
        }
        // One-pole lowpass: with damping 0 the state becomes the taps' sum, and with damping near
        // 1 it follows slowly. FlushDenormal stops a decaying state from turning denormal.
        st.dampState[0] = FlushDenormal(tL + (st.dampState[0] - tL) * damping);
        st.dampState[1] = FlushDenormal(tR + (st.dampState[1] - tR) * damping);
        l = st.dampState[0];
        r = st.dampState[1];
        // The write index moves down by one each sample, which is why the reads use the kDown
        // direction. The mask applied at the write wraps it.
        st.writeIndex -= 1u;
    });
}

}  // namespace pelm::synth
