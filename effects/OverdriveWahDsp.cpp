/*
 * Runs a mono chain: pre low cut, a wah built from an all-pass pair, a clip followed by a
 * polynomial shaper, a coupling high-pass, three EQ biquads and a switchable four-biquad cabinet,
 * with the same result sent to both outputs. SetOwnParameter turns rows into per-object settings
 * and pushes timed targets into State or three second-smoother lanes. SetSampleRate recomputes
 * every rate-dependent value from those settings. The EQ coefficients are published after each
 * parameter change and each block, so GetBandCoefficients reads a snapshot.
 */
#include "effects/OverdriveWahDsp.h"

#include <cmath>
#include <numbers>

#include "effects/FxParamRows.h"
#include "engine/ParamQuantise.h"

namespace pelm::synth {

namespace {

// Rows 32..48 in the same order as kParams, which the switch in SetOwnParameter relies on.
enum Param : int32_t {
    kWah = 32,
    kPedalMode,
    kWahSweepRange,
    kDriveMode,
    kDrive,
    kPreLowCut,
    kOutputLevel,
    kLowCutoff,
    kLowGain,
    kMid1Cutoff,
    kMid1Q,
    kMid1Gain,
    kMid2Cutoff,
    kMid2Q,
    kMid2Gain,
    kDirectMix,
    kCabinet,
};

const FxParamDescriptor kParams[OverdriveWahDsp::kOwnParamCount] = {
    {"Wah", "", 0.0f, 1.0f, 0.0f, FxDisplayKind::kOnOff},
    {"", "", 0.0f, 1.0f, 1.0f, FxDisplayKind::kCustom},
    {"Wah Sweep Range", "", -10.0f, 10.0f, -10.0f, FxDisplayKind::kCustom},
    {"Drive Mode", "", 0.0f, 1.0f, 0.0f, FxDisplayKind::kCustom},
    {"Drive", "", 1.0f, 100.0f, 50.0f, FxDisplayKind::kFormat3x1},
    {"Pre Low Cut", "Hz", 0.0f, 180.0f, 90.0f, FxDisplayKind::kCustom},
    {"Output Level", "", 0.0f, 50.0f, 10.0f, FxDisplayKind::kFormat2x2},
    {"Low Cutoff", "Hz", 20.0f, 20000.0f, 100.0f, FxDisplayKind::kFrequency},
    {"Low Gain", "dB", -18.0f, 18.0f, 12.0f, FxDisplayKind::kSigned2x1},
    {"Mid 1 Cutoff", "Hz", 20.0f, 20000.0f, 3400.0f, FxDisplayKind::kFrequency},
    {"Mid 1 Q", "", 0.0f, 60.0f, 5.0f, FxDisplayKind::kCustom},
    {"Mid 1 Gain", "dB", -18.0f, 18.0f, 3.0f, FxDisplayKind::kSigned2x1},
    {"Mid 2 Cutoff", "Hz", 20.0f, 20000.0f, 11000.0f, FxDisplayKind::kFrequency},
    {"Mid 2 Q", "", 0.0f, 60.0f, 35.0f, FxDisplayKind::kCustom},
    {"Mid 2 Gain", "dB", -18.0f, 18.0f, -13.0f, FxDisplayKind::kSigned2x1},
    {"Direct Mix", "", 0.0f, 50.0f, 0.0f, FxDisplayKind::kFormat2x2},
    {"Cabinet", "", 0.0f, 1.0f, 1.0f, FxDisplayKind::kOnOff},
};

// Second-smoother lanes.
constexpr int kLaneWah = 0;
// Lane 0 carries the wah amount, lane 1 the pedal position and lane 2 the output level; Run steps
// all three each frame.
constexpr int kLanePedal = 1;
constexpr int kLaneLevel = 2;

// Slope and offset of the two all-pass coefficients, each a linear function of the pedal.
// InitState copies them into State, where Run reads them.
constexpr float kWahASlope = 0.03509521484375f;
constexpr float kWahBSlope = -0.125946044921875f;
constexpr float kWahAOffset = 0.963470458984375f;
constexpr float kWahBOffset = -0.86773681640625f;
// Masking the ring index requires kWahRingFrames to be a power of two.
constexpr uint32_t kWahMask = OverdriveWahDsp::kWahRingFrames - 1;

constexpr float kShaperScale[2] = {0.2249755859375f, 0.3599853515625f};  // Overdrive, Hi-Gain
// driveFactor is the range times m_drive. Drive 50 gives 0.5 * 256 = 128 in Overdrive and 512 in
// Hi-Gain, the gain before the ±1 clip.
constexpr float kDriveRange[2] = {256.0f, 1024.0f};
// Output Level 10 with no modulation gives a lane target of 0.4. The target is clamped to [0, 2],
// which a level of 50 reaches.
constexpr float kLevelScale = 0.04f;
constexpr float kLevelDModRange = 50.0f;
// Direct Mix 0..50 gives a directMix factor of 0..4.
constexpr float kDirectMixScale = 0.08f;
// Floor for the pre-low-cut corner, so knob value 0 ("Thru") still gives a pole just under 1.
constexpr double kMinPreLowCutHz = 0.234;
// The clip and shaper square a lopsided waveform into unequal halves, an offset
// that follows the notes; a coupling capacitor after the stage takes it out.
constexpr double kCouplingHz = 3.0;
// DMod slot 1 defaults to "CC2".
constexpr float kPedalSourceDefault = 10.0f / 12.0f;
// Low-band corners stay below Nyquist, where the first-order shelf turns unstable at low rates.
constexpr float kMaxShelfFraction = 0.49f;

struct CabinetSection {
    float hz, q, db;
};
// Slots 0 and 1 are fixed. Presence and top are computed for each mode and copied into slots 2 and
// 3.
constexpr CabinetSection kCabinetFixed[2] = {{2000.0f, 3.2f, -7.0f}, {3200.0f, 3.9f, 12.0f}};
constexpr CabinetSection kCabinetPresence[2] = {{5000.0f, 2.2f, 6.0f}, {5000.0f, 2.2f, 9.0f}};
constexpr CabinetSection kCabinetTop[2] = {{11800.0f, 1.2f, -12.0f}, {11800.0f, 1.2f, -10.0f}};

constexpr FxParamRows kRows(kParams);

// Q 0.5..10 of a knob 0..60: 0.1 per step below 25, 0.2 above.
float QCurve(float x) { return x < 25.0f ? 0.1f * x + 0.5f : 0.2f * x - 2.0f; }

// 12 dB gives about 3.98 and -13 dB about 0.224.
float DbToGain(float db) { return static_cast<float>(std::pow(10.0, static_cast<double>(db) / 20.0)); }

// PeakingPrewarp fills w through its reference argument and returns k; both feed
// PeakingCoefficients.
FilterCoefficients CabinetCoefficients(const CabinetSection& section, float rate) {
    float w = 0.0f;
    const float k = PeakingPrewarp(section.hz, section.q, w, rate);
    FilterCoefficients c;
    PeakingCoefficients(DbToGain(section.db), k, w, c);
    return c;
}

// 44.1 or 48 kHz gives a lag of 1 sample, 96 kHz gives 2, 144 kHz gives 3, and 176.4 kHz or more
// gives 4.
uint32_t WahLagForRate(float rate) {
    if (rate < 72000.0f) return 1;
    if (rate < 120000.0f) return 2;
    if (rate < 168000.0f) return 3;
    return 4;
}

// By slot: what its value row is called and the unit of its amount.
const FxDModTexts kDModTexts[kFxDModSlotCount] = {
    {"DMod:Wah", nullptr},
    {"DMod:Wah Sweep Range", nullptr},
    {"DMod:Output Level", nullptr},
    {},
};

}  // namespace

OverdriveWahDsp::OverdriveWahDsp(FxWorkArea* area, int32_t capacity) : EffectDsp(area, capacity) {
    UseOwnRows(kRows, m_values);
    UseDModTexts(kDModTexts);
    LocateState(GetWorkArea());
}

// Every relocation reloads the defaults, so AttachWorkArea drops the settings the object held
// before.
void OverdriveWahDsp::LocateState(FxWorkArea* area) {
    LocateStateAndLine(area, m_pState, m_pWahRing);
    LoadObjectDefaults();
}

// Mirrors the kParams defaults through the same curves: sweep -10 gives -1, drive 50 gives 0.5,
// and Mid Q 5 and 35 give 1 and 5. Band 0 is type 1, the shelving band, whose Q is not used. K and
// W stay 0 until UpdateBandPrewarp runs.
void OverdriveWahDsp::LoadObjectDefaults() {
    kRows.LoadDefaults(m_values);
    m_wahSwitch = 0.0f;
    m_pedalFollows = true;
    m_previousWahDMod = 0.0f;
    m_wahState = 0.0f;
    m_sweepRange = -1.0f;
    m_drive = 0.5f;
    m_hiGain = false;
    m_outputLevel = 10.0f;
    const float hz[kBandCount] = {100.0f, 3400.0f, 11000.0f};
    const float q[kBandCount] = {0.0f, QCurve(5.0f), QCurve(35.0f)};
    const float db[kBandCount] = {12.0f, 3.0f, -13.0f};
    for (int b = 0; b < kBandCount; ++b) {
        m_bandType[b] = b == 0 ? 1 : 0;
        m_bandHz[b] = hz[b];
        m_bandQ[b] = q[b];
        m_bandGain[b] = DbToGain(db[b]);
        m_bandK[b] = 0.0f;
        m_bandW[b] = 0.0f;
    }
    m_preLowCutHz = 90.0f;
}

void OverdriveWahDsp::AttachWorkArea(FxWorkArea* area) {
    EffectDsp::AttachWorkArea(area);
    LocateState(area);
}

// Value-initialises State, then writes the wah constants and a lag of 1, which SetSampleRate
// replaces with the lag for the actual rate.
void OverdriveWahDsp::InitState() {
    EffectDsp::InitState();
    if (m_pState == nullptr) return;
    *m_pState = State{};
    m_pState->wahASlope = kWahASlope;
    m_pState->wahBSlope = kWahBSlope;
    m_pState->wahAOffset = kWahAOffset;
    m_pState->wahBOffset = kWahBOffset;
    m_pState->wahMask = kWahMask;
    m_pState->wahLag = 1;
    Reset();
}

// Coefficients, targets and the wah counter keep their values; only the audio histories are
// cleared.
void OverdriveWahDsp::Reset() {
    EffectDsp::Reset();
    if (m_pState == nullptr) return;
    State& s = *m_pState;
    for (uint32_t i = 0; i < kWahRingFrames; ++i) m_pWahRing[i] = WahEntry{};
    for (FxSectionState& h : s.eqHistory) h = FxSectionState{};
    for (FxSectionState& h : s.cabinetHistory) h = FxSectionState{};
    s.preLowCutX1 = 0.0f;
    s.preLowCutY1 = 0.0f;
    s.previousClipped = 0.0f;
    s.couplingX1 = 0.0f;
    s.couplingY1 = 0.0f;
}

void OverdriveWahDsp::SetSampleRate(float rate) {
    EffectDsp::SetSampleRate(rate);
    if (m_pState == nullptr) return;
    UpdateCabinet();
    UpdateCoupling();
    PushPreLowCut(0);
    UpdateWahState(0);
    UpdatePedal(0);
    UpdateOutputLevel(0);
    // Prewarp must come before the coefficients for each band, since the coefficients read m_bandK
    // and m_bandW.
    for (int b = 0; b < kBandCount; ++b) {
        UpdateBandPrewarp(b);
        UpdateBandCoefficients(b, 0);
    }
    m_pState->wahLag = WahLagForRate(rate);
    PublishBands();
}

void OverdriveWahDsp::UpdateCabinet() {
    const float rate = GetSampleRate();
    // Both voicings are computed here, so a drive-mode change only has to copy them.
    for (int s = 0; s < 2; ++s) m_pState->cabinet[s] = CabinetCoefficients(kCabinetFixed[s], rate);
    for (int mode = 0; mode < 2; ++mode) {
        m_cabinetPresence[mode] = CabinetCoefficients(kCabinetPresence[mode], rate);
        m_cabinetTop[mode] = CabinetCoefficients(kCabinetTop[mode], rate);
    }
    SelectCabinetVoicing();
}

void OverdriveWahDsp::SelectCabinetVoicing() {
    const int mode = m_hiGain ? 1 : 0;
    // Written straight into State rather than through the event queue, so the change takes effect
    // at once.
    m_pState->cabinet[2] = m_cabinetPresence[mode];
    m_pState->cabinet[3] = m_cabinetTop[mode];
}

// When slot 0's source is 0, the Wah switch decides. In follow mode the wah is on while the value
// is at least 0.5. Otherwise each upward crossing of 0.5 flips it: the values 0.2, 0.7, 0.8, 0.3,
// 0.6 flip it at 0.7 and again at 0.6.
void OverdriveWahDsp::UpdateWahState(int32_t sampleOffset) {
    const FxCommonState& c = Common();
    const float m = c.dmodBipolar[0];
    if (c.dmodSource[0] == 0) {
        m_wahState = m_wahSwitch;
    } else if (m_pedalFollows) {
        m_wahState = m >= 0.5f ? 1.0f : 0.0f;
    } else if (m >= 0.5f && m_previousWahDMod < 0.5f) {
        m_wahState = 1.0f - m_wahState;
    }
    // Stored on every call, so the next call can detect a crossing.
    m_previousWahDMod = m;
    PushSecondLaneTarget(kLaneWah, m_wahState, sampleOffset);
}

void OverdriveWahDsp::UpdatePedal(int32_t sampleOffset) {
    const FxCommonState& c = Common();
    const float m = c.dmodSource[1] == 0 ? 1.0f : c.dmodBipolar[1];
    const float r = m_sweepRange;
    const float p = r > 0.0f ? (2.0f * m - m * m) * r : 1.0f + m * m * r;
    PushSecondLaneTarget(kLanePedal, Clamp(p, 0.0f, 1.0f), sampleOffset);
}

void OverdriveWahDsp::UpdateOutputLevel(int32_t sampleOffset) {
    const FxCommonState& c = Common();
    // Example: level 10 plus a modulation of +20 gives 30 * 0.04 = 1.2.
    const float modulation = Lerp(c.dmodAmount[2], -kLevelDModRange, kLevelDModRange) * c.dmodBipolar[2];
    PushSecondLaneTarget(kLaneLevel, Clamp((m_outputLevel + modulation) * kLevelScale, 0.0f, 2.0f), sampleOffset);
}

void OverdriveWahDsp::UpdateBandPrewarp(int band) {
    const float fs = GetSampleRate();
    // The shelf corner is capped at 0.49 of the rate: 20000 Hz at 22050 Hz becomes about 10804 Hz.
    if (m_bandType[band] == 1)
        m_bandK[band] = LowPassPrewarp(std::fmin(m_bandHz[band], kMaxShelfFraction * fs), fs);
    else
        m_bandK[band] = PeakingPrewarp(m_bandHz[band], m_bandQ[band], m_bandW[band], fs);
}

void OverdriveWahDsp::UpdateBandCoefficients(int band, int32_t sampleOffset) {
    if (m_pState == nullptr) return;
    FilterCoefficients c;
    if (m_bandType[band] == 1)
        ShelvingCoefficients(m_bandGain[band], m_bandK[band], false, c);
    else
        PeakingCoefficients(m_bandGain[band], m_bandK[band], m_bandW[band], c);
    FilterCoefficients& target = m_pState->eq[band];
    // Each coefficient is its own timed event at the same offset.
    PushParamEvent(&target.b0, c.b0, sampleOffset);
    PushParamEvent(&target.b1, c.b1, sampleOffset);
    PushParamEvent(&target.b2, c.b2, sampleOffset);
    PushParamEvent(&target.a1, c.a1, sampleOffset);
    PushParamEvent(&target.a2, c.a2, sampleOffset);
}

void OverdriveWahDsp::PushDriveFactor(int32_t sampleOffset) {
    PushParamEvent(&m_pState->driveFactor, kDriveRange[m_hiGain ? 1 : 0] * m_drive, sampleOffset);
}

void OverdriveWahDsp::PushPreLowCut(int32_t sampleOffset) {
    const double hz = std::fmax(static_cast<double>(m_preLowCutHz), kMinPreLowCutHz);
    // c = exp(-2π hz / rate), so 90 Hz at 48 kHz gives about 0.988. Run uses c as the pole of a
    // one-pole, one-zero high-pass.
    const double c = std::exp(-6.283185307 * hz / static_cast<double>(GetSampleRate()));
    PushParamEvent(&m_pState->preLowCut, static_cast<float>(c), sampleOffset);
}

// A one-pole, one-zero high-pass with unity gain at Nyquist.
void OverdriveWahDsp::UpdateCoupling() {
    // 3 Hz at 48 kHz gives a pole of about 0.99961.
    const double pole = std::exp(-2.0 * std::numbers::pi * kCouplingHz / static_cast<double>(GetSampleRate()));
    m_pState->couplingPole = static_cast<float>(pole);
    m_pState->couplingGain = static_cast<float>(0.5 * (1.0 + pole));
}

FilterCoefficients OverdriveWahDsp::GetBandCoefficients(int band) const {
    FilterCoefficients bands[kBandCount];
    // Returns default coefficients for a band outside 0..2, or when no snapshot can be read.
    if (band < 0 || band >= kBandCount || !m_published.Read(bands)) return {};
    return bands[band];
}

void OverdriveWahDsp::PublishBands() {
    if (m_pState != nullptr) m_published.Publish(m_pState->eq);
}

void OverdriveWahDsp::EndBlock() {
    EffectDsp::EndBlock();
    PublishBands();
}

float OverdriveWahDsp::SetParameter(int32_t index, float value, int32_t sampleOffset) {
    // Every path, including early returns, ends with the EQ published.
    const float stored = SetOwnParameter(index, value, sampleOffset);
    PublishBands();
    return stored;
}

float OverdriveWahDsp::SetOwnParameter(int32_t index, float value, int32_t sampleOffset) {
    if (index < kFxParamOwnFirst) {
        const float result = EffectDsp::SetParameter(index, value, sampleOffset);
        if (m_pState == nullptr) return result;
        // Slots 0 and 1 react only to their source and value rows, since their amounts are not
        // used; any row of slot 2 changes the output level.
        if (index == DModSourceParam(0) || index == DModValueParam(0)) {
            UpdateWahState(sampleOffset);
        } else if (index == DModSourceParam(1) || index == DModValueParam(1)) {
            UpdatePedal(sampleOffset);
        } else if (IsDModParamOf(index, 2)) {
            UpdateOutputLevel(sampleOffset);
        }
        return result;
    }
    // Unknown rows, or any row without State, leave m_values untouched.
    if (!kRows.Has(index) || m_pState == nullptr) return value;
    m_values[index - kFxParamOwnFirst] = value;
    const float x = kRows.RealValue(index, value);
    switch (index) {
        case kWah:
            // Switch rows return their quantised setting instead of the raw value.
            m_wahSwitch = static_cast<float>(NormToIndex(value, 2, 0));
            UpdateWahState(sampleOffset);
            return m_wahSwitch;
        case kPedalMode:
            m_pedalFollows = NormToBool(value);
            UpdateWahState(sampleOffset);
            return m_pedalFollows ? 1.0f : 0.0f;
        case kWahSweepRange:
            // Sweep -10..10 becomes -1..1.
            m_sweepRange = x * 0.1f;
            UpdatePedal(sampleOffset);
            break;
        case kDriveMode:
            m_hiGain = NormToBool(value);
            // The voicing, drive factor and shaper scale change together; the shaper scale is
            // written directly.
            SelectCabinetVoicing();
            PushDriveFactor(sampleOffset);
            m_pState->shaperScale = kShaperScale[m_hiGain ? 1 : 0];
            return m_hiGain ? 1.0f : 0.0f;
        case kDrive:
            m_drive = x * 0.01f;
            PushDriveFactor(sampleOffset);
            break;
        case kPreLowCut:
            m_preLowCutHz = x;
            PushPreLowCut(sampleOffset);
            break;
        case kOutputLevel:
            m_outputLevel = x;
            UpdateOutputLevel(sampleOffset);
            break;
        case kLowCutoff:
        case kMid1Cutoff:
        case kMid2Cutoff: {
            const int band = index == kLowCutoff ? 0 : (index == kMid1Cutoff ? 1 : 2);
            m_bandHz[band] = x;
            UpdateBandPrewarp(band);
            UpdateBandCoefficients(band, sampleOffset);
            break;
        }
        case kMid1Q:
        case kMid2Q: {
            const int band = index == kMid1Q ? 1 : 2;
            m_bandQ[band] = QCurve(x);
            UpdateBandPrewarp(band);
            UpdateBandCoefficients(band, sampleOffset);
            break;
        }
        case kLowGain:
        case kMid1Gain:
        case kMid2Gain: {
            const int band = index == kLowGain ? 0 : (index == kMid1Gain ? 1 : 2);
            // Only the gain changes, so the stored prewarp is reused.
            m_bandGain[band] = DbToGain(x);
            UpdateBandCoefficients(band, sampleOffset);
            break;
        }
        case kDirectMix: PushParamEvent(&m_pState->directMix, x * kDirectMixScale, sampleOffset); break;
        case kCabinet: {
            const bool on = NormToBool(value);
            // Sent as an integer event; Run only tests it against 0.
            PushParamEventInt(&m_pState->cabinetMask, on ? -1 : 0, sampleOffset);
            return on ? 1.0f : 0.0f;
        }
        default: break;
    }
    return value;
}

float OverdriveWahDsp::GetParameterDefault(int32_t index) {
    if (index == DModSourceParam(1)) return kPedalSourceDefault;
    return EffectDsp::GetParameterDefault(index);
}

void OverdriveWahDsp::GetParameterDisplay(int32_t index, char* text, float value) {
    if (text == nullptr) return;
    if (index < kFxParamOwnFirst) {
        // Slot 2's amount is shown in level steps from -50 to 50.
        if (index == DModAmountParam(0) || index == DModAmountParam(1)) {
            CopyFxText(text, "(N/A)");
        } else if (index == DModAmountParam(2)) {
            FormatSigned3x1(Lerp(value, -kLevelDModRange, kLevelDModRange), text);
        } else {
            EffectDsp::GetParameterDisplay(index, text, value);
        }
        return;
    }
    const float x = kRows.RealValue(index, value);
    switch (index) {
        // Mode 0 toggles on each upward crossing of the source; mode 1 follows it.
        case kPedalMode: CopyFxText(text, NormToBool(value) ? "Momentary" : "Toggle"); return;
        case kWahSweepRange:
            // The range is shown negated: the pedal sits at 1 + x for x <= 0.
            if (x <= 0.0f)
                Format2x2(std::fabs(x), text);
            else
                FormatSigned2x2(-x, text);
            return;
        case kDriveMode: CopyFxText(text, NormToBool(value) ? "Hi-Gain" : "Overdrive"); return;
        case kPreLowCut:
            // 0 shows as Thru; PushPreLowCut then uses the 0.234 Hz floor.
            if (x == 0.0f)
                CopyFxText(text, "Thru");
            else
                Format3x1(x, text);
            return;
        case kMid1Q:
        case kMid2Q: Format2x1(QCurve(x), text); return;
        default: EffectDsp::GetParameterDisplay(index, text, value); return;
    }
}

void OverdriveWahDsp::Process(float** inputs, float** outputs, int32_t frames) { Run<true>(inputs, outputs, frames); }

void OverdriveWahDsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames) {
    Run<false>(inputs, outputs, frames);
}

template <bool Accumulate>
void OverdriveWahDsp::Run(float** inputs, float** outputs, int32_t frames) {
    // Without State the outputs are left untouched.
    if (m_pState == nullptr) return;
    State& s = *m_pState;
    WahEntry* ring = m_pWahRing;
    const FxCommonState& common = Common();
    RunCommonFrame<Accumulate>(inputs, outputs, frames, [&](float& left, float& right) {
        // Steps the three second-smoother lanes once per frame, before they are read.
        StepSecondSmoother(3);
        const float wahAmount = common.smoothed2[kLaneWah];
        const float pedal = common.smoothed2[kLanePedal];
        const float level = common.smoothed2[kLaneLevel];

        const float x = (Clamp(left, -1.0f, 1.0f) + Clamp(right, -1.0f, 1.0f)) * 0.5f;
        // h = c * y1 + x - x1, the pre-low-cut high-pass.
        const float h = FlushDenormal(s.preLowCut * s.preLowCutY1 + x - s.preLowCutX1);
        s.preLowCutX1 = x;
        s.preLowCutY1 = h;

        // Wah: an all-pass pair over a lag that follows the rate, so the sweep keeps its pitch.
        const float a = s.wahASlope * pedal + s.wahAOffset;
        const float b = s.wahBSlope * pedal + s.wahBOffset;
        const uint32_t counter = s.wahCounter;
        // The counter counts down, so index counter + lag holds the entry written lag frames
        // earlier.
        const WahEntry old = ring[(counter + s.wahLag) & s.wahMask];
        const float u = h + b * (h - old.v);
        const float v = FlushDenormal(a * (u + old.v) - old.u);
        ring[counter & s.wahMask] = WahEntry{u, v};
        s.wahCounter = counter - 1u;
        // With the wah off, only a quarter of h passes; fully on, v passes alone.
        const float w = 0.25f * h + wahAmount * (v - 0.25f * h);

        // The shaper works on the previous sample's clip.
        const float clipped = Clamp(w * s.driveFactor, -1.0f, 1.0f);
        const float q = s.previousClipped * s.shaperScale;
        const float bend = std::fabs(q) - 1.0f;
        // q = 0.225, a full clip in Overdrive, gives 0.225 * 0.775^2 ≈ 0.135 before level.
        const float shaped = q * bend * bend * level;
        s.previousClipped = clipped;
        // Coupling high-pass using the pole and gain from UpdateCoupling.
        const float coupled =
            FlushDenormal(s.couplingGain * (shaped - s.couplingX1) + s.couplingPole * s.couplingY1);
        s.couplingX1 = shaped;
        s.couplingY1 = coupled;

        float e = coupled;
        for (int band = 0; band < kBandCount; ++band) e = RunBiquad(s.eq[band], s.eqHistory[band], e);
        // Adds the wah output as the direct mix, cut by 75% when the wah is fully on.
        const float z = e + w * s.directMix * (1.0f - 0.75f * wahAmount);

        float cabinet = z;
        // The cabinet runs even when switched off, so its histories stay current; the mask only
        // picks which signal is output.
        for (int section = 0; section < kCabinetCount; ++section)
            cabinet = RunBiquad(s.cabinet[section], s.cabinetHistory[section], cabinet);

        const float wet = s.cabinetMask != 0 ? cabinet : z;
        left = wet;
        right = wet;
    });
}

}  // namespace pelm::synth
