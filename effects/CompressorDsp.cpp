/*
 * Each parameter change is turned into a real value kept on the object and then pushed as a timed
 * parameter event into a State block inside the work area, so the audio path reads only State and
 * the ring. Run handles one frame at a time. It filters the side-chain, follows the level,
 * computes a reduction through the knee, and writes the gain-scaled input into the ring. It then
 * reads the delayed taps, runs them at four times the rate against the smoothed reduction gain,
 * and decimates back. LocateState must run before anything touches State, and InitState loads the
 * 48 kHz coefficients before Reset.
 */
#include "effects/CompressorDsp.h"

#include <cmath>
#include <cstring>

#include "effects/FxDModOutputGain.h"
#include "effects/FxDecibels.h"
#include "effects/FxEnvelopeFollower.h"
#include "effects/FxParamRows.h"
#include "engine/DspMath.h"
#include "engine/ParamQuantise.h"

namespace pelm::synth {

// Built once at static initialisation. The last entry exists only so that LevelDb, whose index
// stops at 8191, can still read index + 1.
const std::array<float, kCompTableSize> CompLogTable = [] {
    std::array<float, kCompTableSize> t{};
    for (int j = 0; j < kCompTableSize; ++j) t[j] = static_cast<float>(10.0 * std::log10(1.0 + j / 8191.0));
    return t;
}();

// ReductionGain clamps its index to 8191, so the top entry is read only as the upper side of an
// interpolation. For example, a reduction of 10 dB gives index 512, and 10^(-8 × 512 / 8191) ≈
// 0.316, which is -10 dB.
const std::array<float, kCompTableSize> CompGainTable = [] {
    std::array<float, kCompTableSize> t{};
    for (int j = 0; j < kCompTableSize; ++j) t[j] = static_cast<float>(std::pow(10.0, -8.0 * j / 8191.0));
    return t;
}();

namespace {

// The order must follow the rows of kParams: m_values is indexed by index - kFxParamOwnFirst, and
// the switches below dispatch on these names.
enum Param : int32_t {
    kEnvelopeSource = 32,
    kEnvelopeDetect,
    kRatio,
    kThreshold,
    kKneeWidth,
    kAttack,
    kRelease,
    kLookAhead,
    kSideChain,
    kTriggerMonitor,
    kSideChainType,
    kSideChainFreq,
    kSideChainQ,
    kOutputGain,
};

// The defaults here must match the values that ResetObjectFields loads (knee 20, attack 1.35,
// release 123, look-ahead on, side-chain type 1, 100 Hz, Q 5), or the object fields disagree with
// the stored rows until each parameter is set.
const FxParamDescriptor kParams[CompressorDsp::kOwnParamCount] = {
    {"Envelope Source", "", 0.0f, 3.0f, 0.0f, FxDisplayKind::kCustom},
    {"Envelope Detect", "", 0.0f, 1.0f, 0.0f, FxDisplayKind::kCustom},
    {"Ratio", "", 0.0f, 131.0f, 0.0f, FxDisplayKind::kCustom},
    {"Threshold", "dB", -40.0f, 0.0f, 0.0f, FxDisplayKind::kSigned2x2},
    {"Soft Knee Width", "dB", 0.0f, 30.0f, 20.0f, FxDisplayKind::kFormat2x2},
    {"Attack", "ms", 0.1f, 500.0f, 1.35f, FxDisplayKind::kFormatTime},
    {"Release", "ms", 1.0f, 5000.0f, 123.0f, FxDisplayKind::kFormatTime},
    {"Lookahead", "", 0.0f, 1.0f, 1.0f, FxDisplayKind::kOnOff},
    {"Sidechain", "", 0.0f, 1.0f, 0.0f, FxDisplayKind::kOnOff},
    {"Trigger Monitor", "", 0.0f, 1.0f, 0.0f, FxDisplayKind::kOnOff},
    {"Sidechain Type", "", 0.0f, 3.0f, 1.0f, FxDisplayKind::kCustom},
    {"Sidechain Freq", "Hz", 20.0f, 12000.0f, 100.0f, FxDisplayKind::kFrequency},
    {"Sidechain Q", "", 0.5f, 10.0f, 5.0f, FxDisplayKind::kFormat2x3},
    {"Output Gain", "dB", -39.0f, 24.0f, 0.0f, FxDisplayKind::kCustom},
};

// These are indexed with the same NormToIndex counts that SetParameter uses. Their order matches
// kMixes and the side-chain switch, where case 0 is the low pass, 1 the band pass, 2 the high pass
// and anything else the notch.
const char* const kSourceNames[4] = {"L+R", "L  ", "  R", "L R"};
const char* const kDetectNames[2] = {"RMS", "Peak"};
const char* const kSideChainTypeNames[4] = {"Low Pass", "BandPass", "HighPass", "BandRjct"};

constexpr FxParamRows kRows(kParams);

// Both decay factors are given at 48 kHz. InitState uses them unchanged, and SetSampleRate
// rescales them through DecayFactorAtRate.
constexpr double kPeakDecayAt48k = 0.9997249841690063;
constexpr double kGainSmootherAt48k = 0.9739999771118164;
constexpr double kMaxLookAheadSeconds = 0.0075;
// Masking stands in for a modulo only because kRingFrames (2048) is a power of two. The uint32
// counter can therefore wrap freely, since 2^32 is a multiple of 2048.
constexpr uint32_t kRingMask = CompressorDsp::kRingFrames - 1;
// The look-ahead and the three older interpolation taps must stay inside the ring.
constexpr int32_t kMaxLookAheadFrames = static_cast<int32_t>(CompressorDsp::kRingFrames) - 4;
// Design frequencies stay below Nyquist, where the one-pole and shelf designs turn unstable.
constexpr float kMaxSideChainFraction = 0.49f;

constexpr float kLevelFloor = 1.1754944e-38f;  // smallest normal float
constexpr float kDbPerOctave = 3.0103f;         // 10 log10 2
constexpr float kTableScale = 8192.0f;
// 160 dB × 51.2 = 8192 entries, so the gain table spans reductions up to about 160 dB.
constexpr float kReductionToIndex = 51.2f;      // table entries per dB of reduction

// Half of a symmetric filter. kOversampling is built from it at compile time and serves both
// Interpolate4 and Decimate4 in Run.
constexpr float kOversamplingHalf[8] = {-0.0025986542f, -0.010837444f, -0.024831036f, -0.021539172f,
                                        0.040934589f,   0.18115327f,   0.35765922f,   0.48234981f};
constexpr FxPolyphase16 kOversampling = SymmetricPolyphase16(kOversamplingHalf);

// 10 log10(level) x factor through CompLogTable: level = 2^k (1 + f).
float LevelDb(float level, float factor) {
    // A level above 1 reads as 0 dB. The floor keeps the exponent finite.
    const float v = LevelMin(LevelMax(level, kLevelFloor), 1.0f);  // a NaN level reads as the floor
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    // k is the unbiased binary exponent. With the exponent field forced to 127 below, the mantissa
    // alone gives 1 + f in [1, 2). For example, 0.25 gives k = -2 and f = 0, so the result is
    // -6.02 dB × factor.
    const int32_t k = static_cast<int32_t>((bits >> 23) & 0xFFu) - 127;
    const uint32_t oneBits = (bits & 0x807FFFFFu) | 0x3F800000u;
    float onePlusF;
    std::memcpy(&onePlusF, &oneBits, sizeof(onePlusF));
    // scaled is below 8192, so i is at most 8191 and i + 1 stays inside the table.
    const float scaled = (onePlusF - 1.0f) * kTableScale;
    const auto i = static_cast<int32_t>(scaled);
    const float a = CompLogTable[static_cast<size_t>(i)];
    const float b = CompLogTable[static_cast<size_t>(i) + 1u];
    // factor is 1 for RMS, where the level is a power, and 2 for peak. A peak level of 0.5
    // therefore gives (-1 × 3.0103 + 0) × 2 ≈ -6.02 dB.
    return (static_cast<float>(k) * kDbPerOctave + a + (b - a) * (scaled - static_cast<float>(i))) * factor;
}

// Linear gain of a reduction in dB through CompGainTable.
float ReductionGain(float reductionDb) {
    float j = reductionDb * kReductionToIndex;
    j = j > 0.0f ? j : 0.0f;  // also catches NaN
    // Clamping to 8191 keeps index i + 1 at most 8192. Any reduction beyond about 160 dB uses the
    // last entry.
    if (j > static_cast<float>(kCompTableSize - 2)) j = static_cast<float>(kCompTableSize - 2);
    const auto i = static_cast<int32_t>(j);
    const float a = CompGainTable[static_cast<size_t>(i)];
    const float b = CompGainTable[static_cast<size_t>(i) + 1u];
    return a + (b - a) * (j - static_cast<float>(i));
}

// By slot: what its value row is called and the unit of its amount.
const FxDModTexts kDModTexts[kFxDModSlotCount] = {
    {nullptr, "dB"},
    {},
    {},
    {},
};

}  // namespace

// Order matters: the rows are bound to m_values before the defaults are loaded into it, and
// LocateState comes last because it also resets the object fields.
CompressorDsp::CompressorDsp(FxWorkArea* area, int32_t capacity) : EffectDsp(area, capacity) {
    UseOwnRows(kRows, m_values);
    UseDModTexts(kDModTexts);
    kRows.LoadDefaults(m_values);
    LocateState(GetWorkArea());
}

// Each time state is located, the object fields return to their defaults. Both pointers stay null
// when the area gives no state, which every method other than the constructor path checks.
void CompressorDsp::LocateState(FxWorkArea* area) {
    ResetObjectFields();
    LocateStateAndLine(area, m_pState, m_pRing);
}

void CompressorDsp::ResetObjectFields() {
    m_kneeWidthDb = 20.0f;
    m_attackMs = 1.35f;
    m_releaseMs = 123.0f;
    m_lookAheadOn = true;
    m_sideChainOn = false;
    m_sideChainType = 1;
    m_sideChainHz = 100.0f;
    m_sideChainQ = 5.0f;
    m_outputGainDb = 0.0f;
    m_thresholdDb = 0.0f;
    // The slope of ratio knob 0 matches the Ratio row's default.
    m_oneMinusSlope = 1.0f - KnobToRatioSlope(0.0f);
    m_meters.Clear();
}

void CompressorDsp::AttachWorkArea(FxWorkArea* area) {
    EffectDsp::AttachWorkArea(area);
    LocateState(area);
}

// State{} zeroes everything, including the counter, the look-ahead and the pushed parameter
// blocks. Only the two smoothing coefficients are then reloaded here; the blocks stay zero until
// their parameters are pushed.
void CompressorDsp::InitState() {
    EffectDsp::InitState();
    if (m_pState == nullptr) return;
    *m_pState = State{};
    m_pState->peakDecay = static_cast<float>(kPeakDecayAt48k);
    m_pState->smootherCoefficient = static_cast<float>(kGainSmootherAt48k);
    m_pState->smootherComplement = 1.0f - m_pState->smootherCoefficient;
    Reset();
}

// This clears the ring (two floats per frame) and every per-channel history. The parameter blocks,
// coefficients and counter are kept, and the counter can stay as it is because the whole ring now
// reads zero.
void CompressorDsp::Reset() {
    EffectDsp::Reset();
    if (m_pState == nullptr) return;
    State& s = *m_pState;
    std::memset(m_pRing, 0, sizeof(float) * 2u * kRingFrames);
    for (int ch = 0; ch < 2; ++ch) {
        s.sideChainHistory[ch] = FxSectionState{};
        s.peakEnvelope[ch] = 0.0f;
        s.level[ch] = 0.0f;
        s.smoothedGain[ch] = 0.0f;
        s.products[ch] = FxDecimatorHistory{};
    }
}

// Every rate-dependent value is re-derived and re-pushed at offset 0. The knee does not depend on
// the rate and is left alone.
void CompressorDsp::SetSampleRate(float rate) {
    EffectDsp::SetSampleRate(rate);
    if (m_pState == nullptr) return;
    State& s = *m_pState;
    s.peakDecay = DecayFactorAtRate(kPeakDecayAt48k, rate);
    s.smootherCoefficient = DecayFactorAtRate(kGainSmootherAt48k, rate);
    s.smootherComplement = 1.0f - s.smootherCoefficient;
    PushAttack(0);
    PushRelease(0);
    PushOutputGain(0);
    PushSideChain(0);
}

// T is split into 16-byte quads, each pushed with PushParamEventVec4 at the same offset, so a
// group lands together. For example, Knee (eight floats) takes two pushes. memcpy reads the bytes
// without type punning.
template <class T>
void CompressorDsp::PushBlock(T& target, const T& value, int32_t sampleOffset) {
    static_assert(sizeof(T) % 16 == 0 && alignof(T) == 16);
    float* destination = reinterpret_cast<float*>(&target);
    for (size_t part = 0; part < sizeof(T) / 16; ++part) {
        float packed[4];
        std::memcpy(packed, reinterpret_cast<const unsigned char*>(&value) + 16 * part, sizeof(packed));
        PushParamEventVec4(destination + 4 * part, packed, sampleOffset);
    }
}

// The knee is continuous. At db = upper, over equals the width, and width² × (1 - s) / (2 × width)
// = width × (1 - s) / 2, which is the same as (upper - threshold) × (1 - s). For example,
// threshold -20 and width 20 give lower -30 and upper -10. A zero width gives slope 0 with lower =
// upper = threshold, so only the straight line above applies.
void CompressorDsp::PushKnee(int32_t sampleOffset) {
    Knee k{};
    k.slope = m_kneeWidthDb > 0.0f ? m_oneMinusSlope * 0.5f / m_kneeWidthDb : 0.0f;
    k.oneMinusSlope = m_oneMinusSlope;
    k.threshold = m_thresholdDb;
    k.lower = m_thresholdDb - m_kneeWidthDb / 2.0f;
    k.upper = m_thresholdDb + m_kneeWidthDb / 2.0f;
    PushBlock(m_pState->knee, k, sampleOffset);
}

void CompressorDsp::PushAttack(int32_t sampleOffset) {
    const float rate = GetSampleRate();
    // Turning look-ahead off also comes through here: it pushes a length of 0.
    m_attackFactor = static_cast<float>(TenPercentFactor(rate, m_attackMs));
    PushParamEvent(&m_pState->attack, 1.0f - m_attackFactor, sampleOffset);
    // Twice the attack time in samples, at most 7.5 ms: the gain has fallen before the peak arrives.
    int32_t length = 0;
    if (m_lookAheadOn) {
        // With the factor 0.1^(1000 / (rate × ms)), ln 0.01 / ln factor equals twice the attack in
        // samples. For example, 1.35 ms at 48 kHz gives about 129 frames, below the 360-frame
        // limit of 7.5 ms.
        double frames = std::log(0.01) / std::log(static_cast<double>(m_attackFactor));
        // A factor of 0 gives a ratio of 0, and a factor of 1 gives minus infinity. Both, as well
        // as NaN, end as no delay.
        if (!(frames > 0.0)) frames = 0.0;
        frames = std::fmin(frames, kMaxLookAheadSeconds * static_cast<double>(rate));
        length = static_cast<int32_t>(frames);
        // This matters at high rates. 7.5 ms at 384 kHz is 2880 frames, which is cut to 2044.
        if (length > kMaxLookAheadFrames) length = kMaxLookAheadFrames;
    }
    PushParamEventInt(&m_pState->lookAhead, length, sampleOffset);
}

void CompressorDsp::PushRelease(int32_t sampleOffset) {
    PushParamEvent(&m_pState->release, FollowerCoefficient(GetSampleRate(), m_releaseMs), sampleOffset);
}

void CompressorDsp::PushSideChain(int32_t sampleOffset) {
    SideChain sc{};
    // These coefficients are kept whenever the side-chain is off.
    sc.c = FilterCoefficients{1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    if (m_sideChainOn) {
        const float rate = GetSampleRate();
        // For example, 12 kHz at a 22.05 kHz rate is designed at 0.49 × 22050 = 10804.5 Hz.
        const float f = std::fmin(m_sideChainHz, kMaxSideChainFraction * rate);
        switch (m_sideChainType) {
            case 0: OnePoleLowPassCoefficients(f, sc.c, rate); break;
            case 1: BandPassCoefficients(f, m_sideChainQ, sc.c, rate); break;
            case 2: OnePoleHighPassCoefficients(f, sc.c, rate); break;
            default: NotchCoefficients(f, m_sideChainQ, sc.c, rate); break;
        }
    }
    PushBlock(m_pState->sideChain, sc, sampleOffset);
}

void CompressorDsp::PushOutputGain(int32_t sampleOffset) {
    FxCommonState& c = Common();
    // The knob's dB and DMod slot 0 are combined and pushed as the lane 0 target of the second
    // smoother, which Run reads from smoothed2[0].
    const float gain = DModOutputGain(m_outputGainDb, c);
    PushSecondLaneTarget(0, gain, sampleOffset);
}

// Common parameters go to the base class first. The output gain is then re-pushed when the index
// is a DMod parameter of slot 0. For its own rows, an unknown index or a missing state returns the
// value without storing it. Discrete rows return their snapped normalised value, for example n / 3
// for source index n; the others return the value unchanged. m_values keeps the raw value either
// way.
float CompressorDsp::SetParameter(int32_t index, float value, int32_t sampleOffset) {
    if (index < kFxParamOwnFirst) {
        const float result = EffectDsp::SetParameter(index, value, sampleOffset);
        if (m_pState != nullptr && IsDModParamOf(index, 0))
            PushOutputGain(sampleOffset);
        return result;
    }
    if (!kRows.Has(index) || m_pState == nullptr) return value;
    m_values[index - kFxParamOwnFirst] = value;
    const float x = kRows.RealValue(index, value);
    State& s = *m_pState;
    switch (index) {
        case kEnvelopeSource: {
            const int32_t n = NormToIndex(value, 4, 0);
            // The rows are the average of both levels, the left alone, the right alone, and each
            // channel following its own level, where both weights are 0.
            static const SourceMix kMixes[4] = {{0.5f, 0.5f, 0, 0}, {1.0f, 0.0f, 0, 0}, {0.0f, 1.0f, 0, 0},
                                                {0.0f, 0.0f, 1, 0}};
            PushBlock(s.source, kMixes[n], sampleOffset);
            return InvLerp(static_cast<float>(n), 0.0f, 3.0f);
        }
        case kEnvelopeDetect: {
            const int32_t n = NormToIndex(value, 2, 0);
            // The factor of 1 for RMS matches the squared detector input. The factor of 2 turns a
            // peak amplitude into dB.
            const Detector d{n == 0 ? 1.0f : 2.0f, n, {0, 0}};
            PushBlock(s.detector, d, sampleOffset);
            return static_cast<float>(n);
        }
        case kRatio:
            m_oneMinusSlope = 1.0f - KnobToRatioSlope(x);
            PushKnee(sampleOffset);
            break;
        case kThreshold:
            m_thresholdDb = x;
            PushKnee(sampleOffset);
            break;
        case kKneeWidth:
            m_kneeWidthDb = x;
            PushKnee(sampleOffset);
            break;
        case kAttack:
            m_attackMs = x;
            PushAttack(sampleOffset);
            break;
        case kRelease:
            m_releaseMs = x;
            PushRelease(sampleOffset);
            break;
        case kLookAhead:
            m_lookAheadOn = NormToBool(value);
            PushAttack(sampleOffset);
            return m_lookAheadOn ? 1.0f : 0.0f;
        case kSideChain:
            m_sideChainOn = NormToBool(value);
            PushSideChain(sampleOffset);
            return m_sideChainOn ? 1.0f : 0.0f;
        case kTriggerMonitor: {
            const bool on = NormToBool(value);
            PushParamEventInt(&s.triggerMonitor, on ? 1 : 0, sampleOffset);
            return on ? 1.0f : 0.0f;
        }
        case kSideChainType:
            m_sideChainType = NormToIndex(value, 4, 0);
            PushSideChain(sampleOffset);
            return InvLerp(static_cast<float>(m_sideChainType), 0.0f, 3.0f);
        case kSideChainFreq:
            m_sideChainHz = x;
            PushSideChain(sampleOffset);
            break;
        case kSideChainQ:
            m_sideChainQ = x;
            PushSideChain(sampleOffset);
            break;
        case kOutputGain:
            m_outputGainDb = x;
            PushOutputGain(sampleOffset);
            break;
        default:
            break;
    }
    return value;
}

void CompressorDsp::GetParameterDisplay(int32_t index, char* text, float value) {
    if (text == nullptr) return;
    // The DMod amount of slot 0 is tested before the common-row fallback, so it shows as dB across
    // ±kFxOutputGainDModRangeDb.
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
        case kEnvelopeSource: CopyFxText(text, kSourceNames[NormToIndex(value, 4, 0)]); return;
        case kEnvelopeDetect: CopyFxText(text, kDetectNames[NormToIndex(value, 2, 0)]); return;
        case kRatio: FormatRatio(KnobToRatioSlope(x), text); return;
        case kSideChainType: CopyFxText(text, kSideChainTypeNames[NormToIndex(value, 4, 0)]); return;
        case kOutputGain:
            if (x == kFxOutputGainFloorDb)
                CopyFxText(text, "-oo  ");
            else
                FormatSigned2x2(x, text);
            return;
        default:
            EffectDsp::GetParameterDisplay(index, text, value);
            return;
    }
}

float CompressorDsp::GetMeter(int32_t index) {
    // Returns zero while no state exists.
    return m_meters.ReadOrZero(index, m_pState != nullptr ? m_pState->meter : nullptr);
}

// Process adds to the outputs and ProcessReplacing overwrites them, selected through Accumulate.
void CompressorDsp::Process(float** inputs, float** outputs, int32_t frames) { Run<true>(inputs, outputs, frames); }

void CompressorDsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames) {
    Run<false>(inputs, outputs, frames);
}

template <bool Accumulate>
void CompressorDsp::Run(float** inputs, float** outputs, int32_t frames) {
    if (m_pState == nullptr) return;
    State& s = *m_pState;
    float* ring = m_pRing;
    float meter[2];
    // meter collects the block's largest reduction per channel and is written back by End.
    m_meters.Begin(s.meter, meter, 0.0f);
    FxCommonState& common = Common();

    RunCommonFrame<Accumulate>(inputs, outputs, frames, [&](float& left, float& right) {
        // The clamped input feeds both the detector and the delayed audio.
        const float c[2] = {Clamp(left, -1.0f, 1.0f), Clamp(right, -1.0f, 1.0f)};
        const Knee& knee = s.knee;

        float sideChain[2];
        for (int ch = 0; ch < 2; ++ch) {
            const float v = RunBiquad(s.sideChain.c, s.sideChainHistory[ch], c[ch]);
            sideChain[ch] = v;
            // The peak envelope is updated every frame, in RMS mode as well.
            s.peakEnvelope[ch] = FlushDenormal(PeakEnvelopeStep(s.peakEnvelope[ch], std::fabs(v), s.peakDecay));
            // RMS mode feeds the squared side-chain sample, a power, into the attack and release
            // follower.
            const float detected = s.detector.peak != 0 ? s.peakEnvelope[ch] : v * v;
            s.level[ch] = FlushDenormal(AttackReleaseStep(s.level[ch], detected, s.attack, s.release));
        }
        const float mixed = s.source.weightLeft * s.level[0] + s.source.weightRight * s.level[1];

        float reduction[2];
        for (int ch = 0; ch < 2; ++ch) {
            // In the own-level mode both weights are 0, so mixed is unused.
            const float level = s.source.ownLevel != 0 ? s.level[ch] : mixed;
            const float db = LevelDb(level, s.detector.factor);
            float r = 0.0f;
            // For example, with threshold -20, upper -15 and oneMinusSlope 0.75, a level of -5 dB
            // gives (−5 + 20) × 0.75 = 11.25 dB of reduction. Below lower the reduction is 0.
            if (db > knee.upper) {
                r = (db - knee.threshold) * knee.oneMinusSlope;
            } else if (db > knee.lower) {
                const float over = db - knee.lower;
                r = over * over * knee.slope;
            }
            reduction[ch] = r;
            meter[ch] = LevelMax(meter[ch], r);
        }

        // The output gain goes in before the look-ahead delay.
        StepSecondSmoother(1);
        const float gain = common.smoothed2[0];
        // The input is written at the counter before it is incremented. Taps read frames before −
        // lookAhead − j, so tap 0 is the sample written lookAhead frames ago, and a look-ahead of
        // 0 reads the current one. lookAhead + 3 must stay below kRingFrames.
        const uint32_t before = s.counter;
        ring[2 * (before & kRingMask)] = gain * c[0];
        ring[2 * (before & kRingMask) + 1] = gain * c[1];
        ++s.counter;
        const auto lookAhead = static_cast<uint32_t>(s.lookAhead);

        float wet[2];
        for (int ch = 0; ch < 2; ++ch) {
            float tap[4];
            for (uint32_t j = 0; j < 4; ++j) tap[j] = ring[2 * ((before - lookAhead - j) & kRingMask) + ch];

            // The gain moves in four steps per sample, one per sub-sample.
            const float g = ReductionGain(reduction[ch]);
            float v[4];
            float previous = s.smoothedGain[ch];
            for (int k = 0; k < 4; ++k) {
                // The one-pole runs four times per frame, once per sub-sample, so the coefficient
                // acts at the four-times rate.
                previous = s.smootherCoefficient * previous + s.smootherComplement * g;
                v[k] = previous;
            }
            s.smoothedGain[ch] = FlushDenormal(previous);

            float u[4];
            // Four sub-samples are interpolated from the taps, multiplied by the four gains, and
            // filtered back to one sample. The decimator history lives in products.
            Interpolate4(kOversampling, tap[0], tap[1], tap[2], tap[3], u);
            float q[4];
            for (int p = 0; p < 4; ++p) q[p] = u[p] * v[p];
            wet[ch] = Decimate4(kOversampling, s.products[ch], q);
            // Decimation still runs first, so its history stays current while the side-chain is
            // being monitored.
            if (s.triggerMonitor != 0) wet[ch] = sideChain[ch];
        }
        left = wet[0];
        right = wet[1];
    });

    m_meters.End(s.meter, meter);
}

}  // namespace pelm::synth
