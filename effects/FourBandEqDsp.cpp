/*
 * Runs a stereo four-band equaliser: each channel is clamped to ±1, scaled by the trim and passed
 * through four cascaded biquad sections whose coefficients live in the work area. Parameter
 * changes go from SetOwnParameter through the per-band pre-warp and coefficient routines, which
 * queue left-right coefficient pairs at the change's sample offset; band 2's gain also takes DMod
 * slot 0. The coefficients held in the state are copied into the mailbox after every parameter
 * change, sample-rate change and block, for other threads to read. InitState, Reset and processing
 * each return early until a work area has given the state a location.
 */
#include "effects/FourBandEqDsp.h"

#include <cmath>

#include "effects/FxDecibels.h"
#include "effects/FxParamRows.h"
#include "engine/ParamQuantise.h"

namespace pelm::synth {

namespace {

enum Param : int32_t {
    kTrim = 32,
    kBand1Type,
    kBand4Type,
    kFirstBandParam,  // band b: frequency 35 + 3b, Q 36 + 3b, gain 37 + 3b
    // Offset 3 * 1 + 2 = 5 from 35, i.e. index 40: the second band's gain, the one DMod slot 0
    // moves.
    kBand2Gain = kFirstBandParam + 3 * 1 + 2,
};

// One row per own parameter in index order from 32; their ranges and defaults give SetOwnParameter
// the real values it uses.
const FxParamDescriptor kParams[FourBandEqDsp::kOwnParamCount] = {
    {"Trim", "dB", -24.0f, 0.0f, 0.0f, FxDisplayKind::kSigned2x2},
    {"Band 1 Type", "", 0.0f, 1.0f, 0.0f, FxDisplayKind::kCustom},
    {"Band 4 Type", "", 0.0f, 1.0f, 0.0f, FxDisplayKind::kCustom},
    {"Band 1 Freq", "Hz", 20.0f, 20000.0f, 80.0f, FxDisplayKind::kFrequency},
    {"Band 1 Q", "", 0.5f, 10.0f, 1.0f, FxDisplayKind::kFormat2x3},
    {"Band 1 Gain", "dB", -18.0f, 18.0f, 0.0f, FxDisplayKind::kSigned2x2},
    {"Band 2 Freq", "Hz", 20.0f, 20000.0f, 1000.0f, FxDisplayKind::kFrequency},
    {"Band 2 Q", "", 0.5f, 10.0f, 1.0f, FxDisplayKind::kFormat2x3},
    {"Band 2 Gain", "dB", -18.0f, 18.0f, 0.0f, FxDisplayKind::kSigned2x2},
    {"Band 3 Freq", "Hz", 20.0f, 20000.0f, 6300.0f, FxDisplayKind::kFrequency},
    {"Band 3 Q", "", 0.5f, 10.0f, 1.0f, FxDisplayKind::kFormat2x3},
    {"Band 3 Gain", "dB", -18.0f, 18.0f, 0.0f, FxDisplayKind::kSigned2x2},
    {"Band 4 Freq", "Hz", 20.0f, 20000.0f, 16000.0f, FxDisplayKind::kFrequency},
    {"Band 4 Q", "", 0.5f, 10.0f, 1.0f, FxDisplayKind::kFormat2x3},
    {"Band 4 Gain", "dB", -18.0f, 18.0f, 0.0f, FxDisplayKind::kSigned2x2},
};

// Must match the Freq defaults in kParams: LoadEq4Defaults fills m_bands from here while m_values
// comes from the rows.
constexpr float kDefaultHz[FourBandEqDsp::kBandCount] = {80.0f, 1000.0f, 6300.0f, 16000.0f};
// Both the span of band 2's modulation and the clamp on its modulated gain.
constexpr float kGainLimitDb = 18.0f;
// DMod slot 0 defaults to "Velocity".
constexpr float kDModSourceDefault = 0.5f;
// Shelf corners stay below Nyquist, where the first-order designs turn unstable at low rates.
constexpr float kMaxShelfFraction = 0.49f;

constexpr FxParamRows kRows(kParams);

// By slot: what its value row is called and the unit of its amount.
const FxDModTexts kDModTexts[kFxDModSlotCount] = {
    {nullptr, "dB"},
    {},
    {},
    {},
};

}  // namespace

FourBandEqDsp::FourBandEqDsp(FxWorkArea* area, int32_t capacity) : EffectDsp(area, capacity) {
    UseOwnRows(kRows, m_values);
    UseDModTexts(kDModTexts);
    LocateState(GetWorkArea());
}

// Re-locating also reloads every default into m_values and m_bands, so attaching a new work area
// drops earlier settings; a null area leaves m_pState null, and every method that touches the
// state then returns early.
void FourBandEqDsp::LocateState(FxWorkArea* area) {
    m_pState = area != nullptr ? EffectMemoryAt<State>(area, 0) : nullptr;
    LoadEq4Defaults();
}

void FourBandEqDsp::LoadEq4Defaults() {
    kRows.LoadDefaults(m_values);
    for (int b = 0; b < kBandCount; ++b) {
        Band& band = m_bands[b];
        band.type = 0;
        band.hz = kDefaultHz[b];
        band.q = 1.0f;
        // Linear 1 is 0 dB, matching gainDb; k and w stay zero until a sample rate is set.
        band.gain = 1.0f;
        band.gainDb = 0.0f;
        band.k = 0.0f;
        band.w = 0.0f;
    }
}

void FourBandEqDsp::AttachWorkArea(FxWorkArea* area) {
    EffectDsp::AttachWorkArea(area);
    LocateState(area);
}

void FourBandEqDsp::InitState() {
    EffectDsp::InitState();
    if (m_pState == nullptr) return;
    // Silent until the trim and the coefficients are set: section 1 passes, the trim is 0.
    *m_pState = State{};
    m_pState->coefficients[0].b0[0] = 1.0f;
    m_pState->coefficients[0].b0[1] = 1.0f;
    Reset();
}

// Clears only the signal histories; trim and coefficients stay, so sound resumes with the current
// settings.
void FourBandEqDsp::Reset() {
    EffectDsp::Reset();
    if (m_pState == nullptr) return;
    State& s = *m_pState;
    for (int ch = 0; ch < 2; ++ch) {
        s.x1[ch] = 0.0f;
        s.x2[ch] = 0.0f;
        for (SectionHistory& h : s.out) {
            h.y1[ch] = 0.0f;
            h.y2[ch] = 0.0f;
        }
    }
}

void FourBandEqDsp::SetSampleRate(float rate) {
    EffectDsp::SetSampleRate(rate);
    if (m_pState == nullptr) return;
    // Every pre-warp depends on the rate, so all four bands are recomputed and queued at offset 0
    // before publishing.
    for (int b = 0; b < kBandCount; ++b) {
        UpdateEqBandPrewarp(b);
        UpdateEqBandCoefficients(b, 0);
    }
    PublishBands();
}

void FourBandEqDsp::UpdateEqBandPrewarp(int band) {
    Band& b = m_bands[band];
    const float fs = GetSampleRate();
    if (b.type == 1) {
        // At 32 kHz the cap is 0.49 * 32000 = 15680 Hz, so band 4's 16000 Hz default shelf runs at
        // 15680 Hz; at 44.1 kHz the cap is 21609 Hz, above the 20 kHz range, so nothing changes.
        const float hz = std::fmin(b.hz, kMaxShelfFraction * fs);
        // Band index 0 gets the low-shelf pre-warp; the only other band that can be shelving is
        // band index 3, which gets the high-shelf one.
        b.k = band == 0 ? LowPassPrewarp(hz, fs) : HighPassPrewarp(hz, fs);
    } else {
        // Peaking uses frequency and Q, which is why a Q change also re-runs this step.
        b.k = PeakingPrewarp(b.hz, b.q, b.w, fs);
    }
}

void FourBandEqDsp::UpdateEqBandCoefficients(int band, int32_t sampleOffset) {
    if (m_pState == nullptr) return;
    const Band& b = m_bands[band];
    FilterCoefficients c;
    // band != 0 selects the high shelf.
    if (b.type == 1)
        ShelvingCoefficients(b.gain, b.k, band != 0, c);
    else
        PeakingCoefficients(b.gain, b.k, b.w, c);
    // Each coefficient goes as a left/right pair in the struct's order, to take effect at
    // sampleOffset once the queue is applied.
    SectionCoefficients& target = m_pState->coefficients[band];
    PushParamEventPair(target.b0, c.b0, sampleOffset);
    PushParamEventPair(target.b1, c.b1, sampleOffset);
    PushParamEventPair(target.b2, c.b2, sampleOffset);
    PushParamEventPair(target.a1, c.a1, sampleOffset);
    PushParamEventPair(target.a2, c.a2, sampleOffset);
}

void FourBandEqDsp::SetEqBandGain(float db, int band, int32_t sampleOffset) {
    // gainDb keeps the unmodulated knob value; band 2 never comes here, its gain goes through
    // UpdateEqBand2Gain.
    m_bands[band].gainDb = db;
    m_bands[band].gain = DbToGainDouble(db);
    UpdateEqBandCoefficients(band, sampleOffset);
}

void FourBandEqDsp::UpdateEqBand2Gain(int32_t sampleOffset) {
    const FxCommonState& c = Common();
    // The slot's amount is mapped onto -18..18 dB and scaled by the slot's bipolar value from the
    // common state.
    const float modulation = Lerp(c.dmodAmount[0], -kGainLimitDb, kGainLimitDb) * c.dmodBipolar[0];
    // Only the linear gain carries the sum, clamped: a +12 dB knob with +9 dB of modulation runs
    // at +18 dB, while gainDb stays +12.
    const float db = Clamp(m_bands[1].gainDb + modulation, -kGainLimitDb, kGainLimitDb);
    m_bands[1].gain = DbToGainDouble(db);
    UpdateEqBandCoefficients(1, sampleOffset);
}

FilterCoefficients FourBandEqDsp::GetBandCoefficients(int band) const {
    FilterCoefficients bands[kBandCount];
    // Reads the whole set and picks one, so a band matches its neighbours' publication; a failed
    // read also returns zeros.
    if (band < 0 || band >= kBandCount || !m_published.Read(bands)) return {};
    return bands[band];
}

void FourBandEqDsp::PublishBands() {
    if (m_pState == nullptr) return;
    FilterCoefficients bands[kBandCount];
    for (int b = 0; b < kBandCount; ++b) {
        const SectionCoefficients& s = m_pState->coefficients[b];
        // Only the left copies are published.
        bands[b] = {s.b0[0], s.b1[0], s.b2[0], s.a1[0], s.a2[0]};
    }
    m_published.Publish(bands);
}

void FourBandEqDsp::EndBlock() {
    EffectDsp::EndBlock();
    // Publishing after EffectDsp::EndBlock lets readers see the coefficients that step leaves in
    // the state.
    PublishBands();
}

float FourBandEqDsp::SetParameter(int32_t index, float value, int32_t sampleOffset) {
    const float stored = SetOwnParameter(index, value, sampleOffset);
    // Publishes after every index, including the base's own, so readers follow changes between
    // blocks.
    PublishBands();
    return stored;
}

float FourBandEqDsp::SetOwnParameter(int32_t index, float value, int32_t sampleOffset) {
    if (index < kFxParamOwnFirst) {
        const float result = EffectDsp::SetParameter(index, value, sampleOffset);
        // A change to DMod slot 0 re-applies band 2's gain from the knob value kept in gainDb.
        if (IsDModParamOf(index, 0)) UpdateEqBand2Gain(sampleOffset);
        return result;
    }
    // Unknown indices come back as given and nothing is stored.
    if (!kRows.Has(index)) return value;
    // The normalised value is stored and returned; r is the same setting in the row's real unit.
    m_values[index - kFxParamOwnFirst] = value;
    const float r = kRows.RealValue(index, value);
    switch (index) {
        case kTrim: {
            // Without a state the trim is only stored.
            if (m_pState == nullptr) break;
            const float g = DbToGainDouble(r);
            PushParamEventPair(m_pState->trim, g, sampleOffset);
            break;
        }
        case kBand1Type:
        case kBand4Type: {
            const int band = index == kBand1Type ? 0 : 3;
            // Two choices, 0 peaking and 1 shelving; the type changes the pre-warp, so both steps
            // run.
            m_bands[band].type = NormToIndex(value, 2, 0);
            UpdateEqBandPrewarp(band);
            UpdateEqBandCoefficients(band, sampleOffset);
            break;
        }
        default: {
            // Example: index 44 gives offset 9, band index 3 (band 4) and kind 0, frequency.
            const int band = (index - kFirstBandParam) / 3;
            switch ((index - kFirstBandParam) % 3) {
                case 0:
                    m_bands[band].hz = r;
                    UpdateEqBandPrewarp(band);
                    UpdateEqBandCoefficients(band, sampleOffset);
                    break;
                case 1:
                    m_bands[band].q = r;
                    UpdateEqBandPrewarp(band);
                    UpdateEqBandCoefficients(band, sampleOffset);
                    break;
                default:
                    // Band 2's gain takes the modulated path so the DMod offset stays added.
                    if (index == kBand2Gain) {
                        m_bands[1].gainDb = r;
                        UpdateEqBand2Gain(sampleOffset);
                    } else {
                        SetEqBandGain(r, band, sampleOffset);
                    }
                    break;
            }
            break;
        }
    }
    return value;
}

float FourBandEqDsp::GetParameterDefault(int32_t index) {
    // Slot 0's source default overrides the base's.
    if (index == DModSourceParam(0)) return kDModSourceDefault;
    return EffectDsp::GetParameterDefault(index);
}

void FourBandEqDsp::GetParameterDisplay(int32_t index, char* text, float value) {
    if (text == nullptr) return;
    if (index == DModAmountParam(0)) {
        // Slot 0's amount is shown in dB on the same -18..18 span the modulation uses.
        FormatSigned3x1(Lerp(value, -kGainLimitDb, kGainLimitDb), text);
        return;
    }
    if (index < kFxParamOwnFirst) {
        EffectDsp::GetParameterDisplay(index, text, value);
        return;
    }
    switch (index) {
        // Only the two type rows have their own text; every other own row falls to the base
        // display.
        case kBand1Type: CopyFxText(text, NormToBool(value) ? "LowShelv" : "Peaking"); return;
        case kBand4Type: CopyFxText(text, NormToBool(value) ? "HighShelv" : "Peaking"); return;
        default: EffectDsp::GetParameterDisplay(index, text, value); return;
    }
}

void FourBandEqDsp::Process(float** inputs, float** outputs, int32_t frames) { Run<true>(inputs, outputs, frames); }

void FourBandEqDsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames) {
    Run<false>(inputs, outputs, frames);
}

template <bool Accumulate>
void FourBandEqDsp::Run(float** inputs, float** outputs, int32_t frames) {
    // Without a state nothing is written, so outputs stay as they were in both modes.
    if (m_pState == nullptr) return;
    State& s = *m_pState;
    RunCommonFrame<Accumulate>(inputs, outputs, frames, [&](float& left, float& right) {
        float* channel[2] = {&left, &right};
        for (int ch = 0; ch < 2; ++ch) {
            // Input is clamped to ±1 before the trim.
            float x = Clamp(*channel[ch], -1.0f, 1.0f) * s.trim[ch];
            float x1 = s.x1[ch];
            float x2 = s.x2[ch];
            s.x2[ch] = x1;
            s.x1[ch] = x;
            // Sections run in series; each keeps only its output history, since the previous
            // section's output history is its input history.
            for (int b = 0; b < kBandCount; ++b) {
                const SectionCoefficients& c = s.coefficients[b];
                SectionHistory& h = s.out[b];
                const float y1 = h.y1[ch];
                const float y2 = h.y2[ch];
                // The a1 and a2 terms are added because the stored feedback coefficients carry
                // their sign; the output is flushed of denormals before it recirculates.
                const float y = FlushDenormal(c.b0[ch] * x + c.b1[ch] * x1 + c.b2[ch] * x2 + c.a1[ch] * y1 +
                                              c.a2[ch] * y2);
                h.y2[ch] = y1;
                h.y1[ch] = y;
                // The new and previous outputs of this section become the next section's x, x1 and
                // x2.
                x = y;
                x1 = y1;
                x2 = y2;
            }
            *channel[ch] = x;
        }
    });
}

}  // namespace pelm::synth
