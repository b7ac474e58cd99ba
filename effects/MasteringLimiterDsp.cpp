/*
 * The limiter keeps three regions in effect memory: State, a 64-frame interleaved stereo delay,
 * and a gain history of 64 past gains plus one slice. Run cuts each call into slices, and RunSlice
 * handles each frame in turn. It takes the peak over the current and 64 stored samples, turns it
 * into a gain, lets the gain recover with the release, smooths it through LimiterGainWindow over
 * the history, and applies it to the sample leaving the delay. Parameters reach State as timed
 * events applied inside the frame loop. The smallest smoothed gain of each call is kept in
 * State.meter for GetMeter.
 */
#include "effects/MasteringLimiterDsp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/FxDecibels.h"
#include "effects/FxEnvelopeFollower.h"
#include "effects/FxParamRows.h"
#include "engine/ParamQuantise.h"

namespace pelm::synth {

const std::array<float, kLimiterWindowLength> LimiterGainWindow = [] {
    std::array<double, kLimiterWindowLength> w{};
    // Computed in double and narrowed once. The weight peaks at m = 32, where cos(π) = −1 gives
    // 2/66 ≈ 0.0303.
    for (int m = 0; m < kLimiterWindowLength; ++m) w[m] = (1.0 - std::cos(2.0 * M_PI * (m + 1) / 66.0)) / 66.0;
    std::array<float, kLimiterWindowLength> h{};
    for (int k = 0; k < kLimiterWindowLength; ++k) {
        // The window is stepped: k = 5 takes w[1], k = 6 takes w[2], and k = 8 takes its own w[8].
        if (k % 4 == 0)
            h[k] = static_cast<float>(w[k]);
        else if (k > 4)
            h[k] = static_cast<float>(w[k - 4]);
        else
            h[k] = 0.0f;
    }
    return h;
}();

namespace {

enum Param : int32_t {
    kThreshold = 32,
    kCeiling,
    kRelease,
};

const FxParamDescriptor kParams[MasteringLimiterDsp::kOwnParamCount] = {
    {"Threshold", "dB", -30.0f, 0.0f, 0.0f, FxDisplayKind::kSigned2x2},
    {"Output Ceiling", "dB", -30.0f, 0.0f, 0.0f, FxDisplayKind::kSigned2x2},
    {"Release", "ms", 0.01f, 1000.0f, 1.0f, FxDisplayKind::kCustom},
};

constexpr FxParamRows kRows(kParams);

// kLookAheadFrames is a power of two (64), so counter & 63 cycles through the peak-window and
// delay slots.
constexpr uint32_t kWindowMask = MasteringLimiterDsp::kLookAheadFrames - 1;
constexpr float kCeilingScale = 0.9999998807907104f;  // 1 - 2^-23: 0 dB stays just below full scale

}  // namespace

MasteringLimiterDsp::MasteringLimiterDsp(FxWorkArea* area, int32_t capacity) : EffectDsp(area, capacity) {
    UseOwnRows(kRows, m_values);
    kRows.LoadDefaults(m_values);
    LocateState(GetWorkArea());
}

// Also returns the release time and the meter rearm to their starting values. Every other method
// checks m_pState, so a null area turns the effect into a no-op.
void MasteringLimiterDsp::LocateState(FxWorkArea* area) {
    m_releaseMs = 1.0f;
    m_meter.Clear();
    if (area == nullptr) {
        m_pState = nullptr;
        m_pDelay = nullptr;
        m_pHistory = nullptr;
        return;
    }
    // State sits at offset 0, the interleaved delay follows the aligned State, and the history
    // follows the aligned delay. The static_assert checks that these sizes plus 512 bytes of slack
    // fit inside the effect memory.
    const size_t delayOffset = AlignEffectOffset(sizeof(State));
    const size_t historyOffset = delayOffset + AlignEffectOffset(sizeof(float) * 2u * kLookAheadFrames);
    m_pState = EffectMemoryAt<State>(area, 0);
    m_pDelay = EffectMemoryAt<float>(area, delayOffset);
    m_pHistory = EffectMemoryAt<float>(area, historyOffset);
    static_assert(sizeof(float) * (2u * kLookAheadFrames + kLookAheadFrames + kMaxSliceFrames) + 512u <
                  kFxEffectMemoryBytes);
}

void MasteringLimiterDsp::AttachWorkArea(FxWorkArea* area) {
    EffectDsp::AttachWorkArea(area);
    LocateState(area);
}

void MasteringLimiterDsp::InitState() {
    EffectDsp::InitState();
    if (m_pState == nullptr) return;
    *m_pState = State{};
    // Meter 1.0 is the no-reduction value, because the meter keeps the minimum smoothed gain.
    m_pState->meter = 1.0f;
    Reset();
}

void MasteringLimiterDsp::Reset() {
    EffectDsp::Reset();
    if (m_pState == nullptr) return;
    std::memset(m_pDelay, 0, sizeof(float) * 2u * kLookAheadFrames);
    std::memset(m_pHistory, 0, sizeof(float) * (kLookAheadFrames + kMaxSliceFrames));
    std::memset(m_pState->peakWindow, 0, sizeof(m_pState->peakWindow));
    // With gain 0, the first frame computes released = target·(1 − release), which is below the
    // target, so the gain climbs from 0 at the release rate.
    m_pState->gain = 0.0f;
}

void MasteringLimiterDsp::SetSampleRate(float rate) {
    EffectDsp::SetSampleRate(rate);
    // The release factor is per sample, so it is re-derived for the new rate.
    if (m_pState != nullptr) PushRelease(0);
}

void MasteringLimiterDsp::PushRelease(int32_t sampleOffset) {
    PushParamEvent(&m_pState->release, static_cast<float>(TenPercentFactor(GetSampleRate(), m_releaseMs)),
                   sampleOffset);
}

float MasteringLimiterDsp::SetParameter(int32_t index, float value, int32_t sampleOffset) {
    if (index < kFxParamOwnFirst) return EffectDsp::SetParameter(index, value, sampleOffset);
    // Unknown indices, or calls made before a work area exists, are returned unchanged and not
    // stored.
    if (!kRows.Has(index) || m_pState == nullptr) return value;
    m_values[index - kFxParamOwnFirst] = value;
    const float x = kRows.RealValue(index, value);
    switch (index) {
        case kThreshold:
            // Threshold is stored as a linear gain; RunSlice uses it as the floor of the measured
            // peak.
            PushParamEvent(&m_pState->threshold, DbToGainFloat(x), sampleOffset);
            break;
        case kCeiling:
            PushParamEvent(&m_pState->ceiling, DbToGainFloat(x) * kCeilingScale, sampleOffset);
            break;
        case kRelease:
            m_releaseMs = x;
            PushRelease(sampleOffset);
            break;
        default:
            break;
    }
    return value;
}

void MasteringLimiterDsp::GetParameterDisplay(int32_t index, char* text, float value) {
    if (text == nullptr) return;
    if (index < kFxParamOwnFirst) {
        EffectDsp::GetParameterDisplay(index, text, value);
        return;
    }
    if (index == kRelease) {
        // FormatTime shows no decimal from 1000 on; the top of the range keeps one.
        const float x = kRows.RealValue(index, value);
        if (x == 1000.0f)
            CopyFxText(text, "1000.0");
        else
            FormatTime(x, text);
        return;
    }
    EffectDsp::GetParameterDisplay(index, text, value);
}

float MasteringLimiterDsp::GetMeter(int32_t index) {
    // Only meter 0 exists; any other index, or a missing State, reads 0.
    if (index != 0 || m_pState == nullptr) return 0.0f;
    return m_meter.Read(0, m_pState->meter);
}

// Accumulate selects whether WriteOutput adds to the output buffers or overwrites them.
void MasteringLimiterDsp::Process(float** inputs, float** outputs, int32_t frames) { Run<true>(inputs, outputs, frames); }

void MasteringLimiterDsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames) {
    Run<false>(inputs, outputs, frames);
}

template <bool Accumulate>
void MasteringLimiterDsp::Run(float** inputs, float** outputs, int32_t frames) {
    if (m_pState == nullptr) return;
    // LoadMeter and StoreMeter carry the running minimum across calls, and RestartIfRead resets it
    // to 1.0 once the meter has been read.
    m_meter.RestartIfRead(0, m_pState->meter, 1.0f);
    float meter = LoadMeter(m_pState->meter);
    // The gain history holds one slice; hosts rendering offline send longer blocks.
    for (int32_t first = 0; first < frames; first += kMaxSliceFrames)
        RunSlice<Accumulate>(inputs, outputs, first, std::min(kMaxSliceFrames, frames - first), meter);
    StoreMeter(m_pState->meter, meter);
}

// The common frame with the limiter as its wet path. Events keep their offsets from the
// start of the call; the gain history is indexed from the start of the slice.
template <bool Accumulate>
void MasteringLimiterDsp::RunSlice(float** inputs, float** outputs, int32_t first, int32_t count, float& meter) {
    FxCommonState& c = Common();
    State& s = *m_pState;
    float* delay = m_pDelay;
    float* history = m_pHistory;
    // Buffer pointers are offset to the slice, while event offsets stay relative to the call,
    // hence first + i below.
    float* inL = inputs[0] + first;
    float* inR = inputs[1] + first;
    float* outL = outputs[0] + first;
    float* outR = outputs[1] + first;
    float inPeakL = c.inputPeak[0], inPeakR = c.inputPeak[1];
    float outPeakL = c.outputPeak[0], outPeakR = c.outputPeak[1];
    const float* window = LimiterGainWindow.data();

    for (int32_t i = 0; i < count; ++i) {
        ApplyDueEvents(first + i);
        const float dryL = FlushInput(inL[i]);
        const float dryR = FlushInput(inR[i]);
        inL[i] = dryL;
        inR[i] = dryR;
        const FrameLanes lanes = StepFirstSmoother();
        const float xL = dryL * lanes.inputGain;
        const float xR = dryR * lanes.inputGain;
        // Input peaks are taken after the input gain but before the clamp, so overs still show on
        // the input meter.
        inPeakL = LevelMax(std::fabs(xL), inPeakL);
        inPeakR = LevelMax(std::fabs(xR), inPeakR);
        const float cL = Clamp(xL, -1.0f, 1.0f);
        const float cR = Clamp(xR, -1.0f, 1.0f);

        // Largest peak of this sample and the 64 before it.
        const float p = LevelMax(std::fabs(cL), std::fabs(cR));
        float m = p;
        // The 64 stored peaks plus p cover 65 samples. The slot overwritten next still holds the
        // peak from 64 frames ago, which has already been counted.
        for (uint32_t k = 0; k < kLookAheadFrames; ++k) m = LevelMax(m, s.peakWindow[k]);
        const uint32_t slot = s.counter & kWindowMask;
        s.peakWindow[slot] = p;
        // The threshold floors the peak. At threshold 0.5, a peak of 0.2 gives m = 0.5 and a
        // target of 2, so quiet audio is driven up; a peak of 0.8 gives a target of 1.25, bringing
        // it to 1.0.
        m = LevelMax(m, s.threshold);
        const float target = 1.0f / m;

        // A falling target is taken at once, a rising one approached by the release factor.
        const float released = target + (s.gain - target) * s.release;
        // Example: target 1.25, gain 1.0 and release 0.9 give released = 1.25 − 0.25·0.9 = 1.025,
        // which is below the target and so is kept. A gain above the target snaps straight down to
        // it.
        s.gain = FlushDenormal(released < target ? released : target);

        // history[0..63] holds the last 64 gains of the previous slice, so the new gain for frame
        // i goes at 64 + i.
        history[kLookAheadFrames + i] = s.gain;
        float smoothed = 0.0f;
        // Covers history[i..i+64]: this frame's gain and the 64 before it, the same span as the
        // peak window.
        for (int k = 0; k < kLimiterWindowLength; ++k) smoothed += window[k] * history[i + k];

        // The slot is read before it is written, so the delayed sample is the one stored 64 frames
        // ago.
        const float delayedL = delay[2 * slot];
        const float delayedR = delay[2 * slot + 1];
        delay[2 * slot] = cL;
        delay[2 * slot + 1] = cR;
        // The meter records the deepest smoothed gain, not the per-frame target.
        meter = LevelMin(meter, smoothed);
        // The result is clamped again after gain smoothing, then scaled by the ceiling, so the wet
        // peak never exceeds the ceiling.
        const float wetL = Clamp(smoothed * delayedL, -1.0f, 1.0f) * s.ceiling;
        const float wetR = Clamp(smoothed * delayedR, -1.0f, 1.0f) * s.ceiling;

        // The dry part is the gained input xL, neither clamped nor delayed; only the wet part
        // carries the 64-frame look-ahead delay.
        const float yL = (wetL * lanes.dryWet + (1.0f - lanes.dryWet) * xL) * lanes.outputGain;
        const float yR = (wetR * lanes.dryWet + (1.0f - lanes.dryWet) * xR) * lanes.outputGain;
        outPeakL = LevelMax(std::fabs(yL), outPeakL);
        outPeakR = LevelMax(std::fabs(yR), outPeakR);
        // The raw input dryL is handed over as the bypass signal.
        WriteOutput<Accumulate>(outL[i], FinishFrameSample(yL, lanes.bypass, dryL));
        WriteOutput<Accumulate>(outR[i], FinishFrameSample(yR, lanes.bypass, dryR));
        ++s.counter;
    }
    StorePeaks(inPeakL, inPeakR, outPeakL, outPeakR);
    // The window continues across calls: the newest 64 gains become the oldest.
    std::memmove(history, history + count, sizeof(float) * kLookAheadFrames);
}

}  // namespace pelm::synth
