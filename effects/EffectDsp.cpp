/*
 * Provides the base of every effect: a work area holding FxCommonState, borrowed or created here;
 * a fixed-capacity queue of parameter writes stamped with a sample offset; the common parameters
 * below kFxParamOwnFirst (on/off, dry/wet, input and output gain, DMod rows); and input and output
 * peaks shared with the editor. Parameter changes become lane targets with a smoothing increment,
 * or plain 32-bit or 16-byte writes, applied at once when the offset is zero or later through
 * FlushParamEvents. Derived effects call these methods before their own work, and their own rows
 * go through the FxParamRows table they register.
 */
#include "effects/EffectDsp.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

#include "effects/FxDryWetLaw.h"
#include "engine/ParamQuantise.h"

namespace pelm::synth {

namespace {

// Peaks and their read flags are shared with the editor's refresh: 32-bit relaxed
// loads and stores are the only synchronisation they need.
float LoadFloat(float& f) { return std::atomic_ref<float>(f).load(std::memory_order_relaxed); }
void StoreFloat(float& f, float v) { std::atomic_ref<float>(f).store(v, std::memory_order_relaxed); }
uint32_t LoadFlag(uint32_t& f) { return std::atomic_ref<uint32_t>(f).load(std::memory_order_relaxed); }
void StoreFlag(uint32_t& f, uint32_t v) { std::atomic_ref<uint32_t>(f).store(v, std::memory_order_relaxed); }

// Source number of a normalised source value as the displays read it.
int32_t DisplayedSource(float value) {
    // The small bias keeps exact steps from truncating one low: a stored source 5, read back as 5
    // / 13, could land just under 5 without it. A value of 1.0 gives 13, which the clamp makes 12.
    const auto n = static_cast<int32_t>(value * 13.0f + 0.0001f);
    return n < 0 ? 0 : (n > 12 ? 12 : n);
}

}  // namespace

EffectDsp::EffectDsp(FxWorkArea* area, int32_t capacity) {
    // The effect creates its own area and frees it in the destructor only if creation succeeded.
    if (area == nullptr) {
        area = CreateSharedWork();
        m_pOwnWorkArea = area;
        m_ownsWorkArea = area != nullptr;
    }
    m_pWorkArea.store(area, std::memory_order_relaxed);
    if (capacity > 0) {
        // Events are placement-constructed in the block; if allocation fails, m_capacity is not
        // set.
        void* block = FxAllocate(sizeof(FxParamEvent) * static_cast<size_t>(capacity));
        if (block != nullptr) {
            m_pEvents = new (block) FxParamEvent[capacity];
            m_capacity = capacity;
        }
    }
}

EffectDsp::~EffectDsp() {
    FxFree(m_pEvents);
    if (m_ownsWorkArea) FreeSharedWork(m_pOwnWorkArea);
}

// --- queue ---

void EffectDsp::Push(const FxParamEvent& event) {
    // A full queue is applied whole, ahead of the events' offsets, so no write is lost; with
    // capacity 0 each event is applied on the spot.
    if (m_count >= m_capacity) FlushParamEvents();
    if (m_capacity == 0) {
        event.Apply();
        return;
    }
    m_pEvents[m_count++] = event;
}

template <class Word>
void EffectDsp::PushWord(Word* target, Word value, int32_t sampleOffset) {
    static_assert(sizeof(Word) == sizeof(uint32_t));
    // An offset of 0 or less writes the value directly and never touches the queue.
    if (sampleOffset <= 0) {
        *target = value;
        return;
    }
    FxParamEvent e;
    e.sampleOffset = sampleOffset;
    e.kind = FxParamEvent::kWord;
    e.target = target;
    // A bytewise copy lets floats and int32_t share one event kind.
    std::memcpy(&e.value.word, &value, sizeof(value));
    Push(e);
}

void EffectDsp::PushParamEvent(float* target, float value, int32_t sampleOffset) {
    PushWord(target, value, sampleOffset);
}

void EffectDsp::PushParamEventInt(int32_t* target, int32_t value, int32_t sampleOffset) {
    PushWord(target, value, sampleOffset);
}

void EffectDsp::PushParamEventVec4(float* target, const float (&value)[4], int32_t sampleOffset) {
    // Same rule for 16 bytes; one event carries all four floats, so they land together.
    if (sampleOffset <= 0) {
        std::memcpy(target, value, sizeof(value));
        return;
    }
    FxParamEvent e;
    e.sampleOffset = sampleOffset;
    e.kind = FxParamEvent::kVector4;
    e.target = target;
    std::memcpy(e.value.vec, value, sizeof(value));
    Push(e);
}

void EffectDsp::FlushParamEvents() {
    // Applies events from m_readIndex up to m_count, then empties the queue through EndBlock.
    for (int32_t i = m_readIndex; i < m_count; ++i) m_pEvents[i].Apply();
    EndBlock();
}

void EffectDsp::PushLaneTarget(int lane, float target, int32_t sampleOffset) {
    FxCommonState& c = Common();
    PushParamEvent(&c.target[lane], target, sampleOffset);
    // Target and increment go in at the same offset, so the glide starts with a step computed from
    // the lane's coefficient and the new target.
    PushParamEvent(&c.increment[lane], SmoothIncrement(c.coefficient[lane], target), sampleOffset);
}

// --- parameters ---

float EffectDsp::SetParameter(int32_t index, float value, int32_t sampleOffset) {
    FxCommonState& c = Common();
    switch (index) {
        case kFxParamOnOff: {
            // The value is snapped at 0.5 and returned snapped, so the host holds 0 or 1; the
            // display shows 1 as Off.
            const float b = value >= 0.5f ? 1.0f : 0.0f;
            PushLaneTarget(kLaneBypass, b, sampleOffset);
            return b;
        }
        case kFxParamDryWet:
            // The raw knob is kept so that DMod changes can recompute the effective dry/wet from
            // it.
            c.dryWetRaw = value;
            UpdateDryWetDMod(sampleOffset);
            return value;
        case kFxParamInputGain:
            PushLaneTarget(kLaneInputGain, CommonGainFromNorm(value), sampleOffset);
            return value;
        case kFxParamOutputGain:
            PushLaneTarget(kLaneOutputGain, CommonGainFromNorm(value), sampleOffset);
            return value;
        case kFxParamDryWetDModSource:
            c.dryWetDModSource = NormToStep(value, kFxDModSourceCount, 0);
            // Source 0 forces the bipolar value to 0, so it is recomputed before the dry/wet lane.
            UpdateDryWetDModValue();
            UpdateDryWetDMod(sampleOffset);
            return StepToNorm(c.dryWetDModSource, kFxDModSourceCount, 0);
        case kFxParamDryWetDModAmount:
            c.dryWetDModAmount = value;
            UpdateDryWetDMod(sampleOffset);
            return value;
        case kFxParamDryWetDModValue:
            c.dryWetDModValue = value;
            UpdateDryWetDModValue();
            UpdateDryWetDMod(sampleOffset);
            return value;
        default:
            break;
    }
    // DModSlotOf and DModFieldOf split these indices into a slot and a field (0 source, 1 amount,
    // 2 value). Here an amount is only stored; an effect using the slot re-pushes its own target.
    if (index >= 16 && index <= 30) {
        const int32_t k = DModSlotOf(index);
        switch (DModFieldOf(index)) {
            case 0:
                c.dmodSource[k] = NormToStep(value, kFxDModSourceCount, 0);
                UpdateDModValue(k);
                return StepToNorm(c.dmodSource[k], kFxDModSourceCount, 0);
            case 1:
                c.dmodAmount[k] = value;
                return value;
            case 2:
                c.dmodValue[k] = value;
                UpdateDModValue(k);
                return value;
            default:
                break;
        }
    }
    return value;
}

float EffectDsp::GetParameter(int32_t index) {
    // Own rows are read through the registered row table, or give 0 when none is registered.
    if (index >= kFxParamOwnFirst) return m_pOwnRows != nullptr ? m_pOwnRows->Value(m_pOwnValues, index) : 0.0f;
    const FxCommonState& c = Common();
    switch (index) {
        case kFxParamOnOff: return c.target[kLaneBypass];
        case kFxParamDryWet: return c.dryWetRaw;
        case kFxParamInputGain: return c.target[kLaneInputGain];
        case kFxParamOutputGain: return c.target[kLaneOutputGain];
        // A source reads back as source / 13, the scale DisplayedSource undoes.
        case kFxParamDryWetDModSource: return static_cast<float>(c.dryWetDModSource) / 13.0f;
        case kFxParamDryWetDModAmount: return c.dryWetDModAmount;
        case kFxParamDryWetDModValue: return c.dryWetDModValue;
        default: break;
    }
    if (index >= 16 && index <= 30) {
        const int32_t k = DModSlotOf(index);
        switch (DModFieldOf(index)) {
            case 0: return static_cast<float>(c.dmodSource[k]) / 13.0f;
            case 1: return c.dmodAmount[k];
            case 2: return c.dmodValue[k];
            default: break;
        }
    }
    return 0.0f;
}

float EffectDsp::GetParameterDefault(int32_t index) {
    if (index >= kFxParamOwnFirst) return m_pOwnRows != nullptr ? m_pOwnRows->Default(index) : 0.0f;
    switch (index) {
        // Dry/wet defaults to step 100, shown 000:100; amount and value 0.5 put DMod at zero
        // amount and zero bipolar value.
        case kFxParamDryWet: return 1.0f;
        case kFxParamInputGain:
        case kFxParamOutputGain: return kFxDefaultGainNorm;
        case kFxParamDryWetDModAmount:
        case kFxParamDryWetDModValue: return 0.5f;
        default: break;
    }
    if (index >= 16 && index <= 30) {
        const int32_t field = DModFieldOf(index);
        if (field == 1 || field == 2) return 0.5f;
    }
    return 0.0f;
}

const char* EffectDsp::DModText(int32_t index, int32_t field) const {
    // Only DMod rows with effect texts qualify; a null answer sends the caller to the common text.
    if (m_pDModTexts == nullptr || index < kFxParamDModFirst || index >= kFxParamOwnFirst) return nullptr;
    if (DModFieldOf(index) != field) return nullptr;
    const FxDModTexts& t = m_pDModTexts[DModSlotOf(index)];
    return field == 1 ? t.amountLabel : t.valueName;
}

void EffectDsp::GetParameterLabel(int32_t index, char* text) {
    if (index >= kFxParamOwnFirst && m_pOwnRows != nullptr) {
        m_pOwnRows->Label(index, text);
        return;
    }
    if (const char* label = DModText(index, 1); label != nullptr) {
        CopyFxText(text, label);
        return;
    }
    GetCommonParamLabel(index, text);
}

void EffectDsp::GetParameterName(int32_t index, char* text) {
    if (index >= kFxParamOwnFirst && m_pOwnRows != nullptr) {
        m_pOwnRows->Name(index, text);
        return;
    }
    if (const char* name = DModText(index, 2); name != nullptr) {
        CopyFxText(text, name);
        return;
    }
    GetCommonParamName(index, text);
}

void EffectDsp::GetParameterDisplay(int32_t index, char* text, float value) {
    if (text == nullptr) return;
    if (index >= kFxParamOwnFirst) {
        // Rows with their own display kind; custom rows are left to the effect.
        if (m_pOwnRows != nullptr && m_pOwnRows->Has(index)) {
            FormatDescriptorValue((*m_pOwnRows)[index], value, text);
        } else {
            text[0] = '\0';
        }
        return;
    }
    const FxCommonState& c = Common();
    switch (index) {
        case kFxParamOnOff:
            CopyFxText(text, value >= 0.5f ? "Off" : "On");
            return;
        case kFxParamDryWet: {
            const int32_t s = NormToStep(value, 101, 0);
            char buffer[32];
            // Prints dry:wet as three-digit percentages, so step 25 prints 075:025.
            std::snprintf(buffer, sizeof(buffer), "%03d:%03d", static_cast<int>(100 - s), static_cast<int>(s));
            CopyFxText(text, buffer);
            return;
        }
        case kFxParamInputGain:
        case kFxParamOutputGain:
            FormatGainDb(CommonGainFromNorm(value), text);
            return;
        case kFxParamDryWetDModSource:
            CopyFxText(text, DModSourceNames[DisplayedSource(value)]);
            return;
        case kFxParamDryWetDModAmount:
            // Amount 0..1 shows as -100..100, so 0.75 shows 50.
            FormatSigned3x1(value * 200.0f - 100.0f, text);
            return;
        case kFxParamDryWetDModValue:
            // This row shows the stored bipolar value, not the value passed in.
            FormatSigned3x1(c.dryWetDModBipolar, text);
            return;
        default:
            break;
    }
    if (index >= 16 && index <= 30) {
        const int32_t k = DModSlotOf(index);
        switch (DModFieldOf(index)) {
            case 0: CopyFxText(text, DModSourceNames[DisplayedSource(value)]); return;
            case 1: FormatSigned3x1(value * 200.0f - 100.0f, text); return;
            case 2: FormatSigned3x1(c.dmodBipolar[k], text); return;
            default: break;
        }
    }
    text[0] = '\0';
}

// No text is parsed; false tells the caller the string was not taken.
bool EffectDsp::StringToParameter(int32_t, const char*) { return false; }

void EffectDsp::SetTempo(float bpm) { Common().tempo = bpm; }

// --- peaks ---

float EffectDsp::GetInputPeak(int32_t channel) {
    if (channel < 0 || channel > 1) return 0.0f;
    FxCommonState& c = Common();
    const float peak = LoadFloat(c.inputPeak[channel]);
    // Reading marks the peak as seen, so BeginBlock zeroes it and the next read covers only the
    // levels gathered since this one.
    StoreFlag(c.inputPeakRead[channel], 1u);
    return peak;
}

float EffectDsp::GetOutputPeak(int32_t channel) {
    if (channel < 0 || channel > 1) return 0.0f;
    FxCommonState& c = Common();
    const float peak = LoadFloat(c.outputPeak[channel]);
    StoreFlag(c.outputPeakRead[channel], 1u);
    return peak;
}

void EffectDsp::BeginBlock() {
    FxCommonState& c = Common();
    for (int ch = 0; ch < 2; ++ch) {
        // Only peaks the editor has read are cleared; unread ones keep their value across blocks.
        if (LoadFlag(c.inputPeakRead[ch]) != 0u) {
            StoreFloat(c.inputPeak[ch], 0.0f);
            StoreFlag(c.inputPeakRead[ch], 0u);
        }
        if (LoadFlag(c.outputPeakRead[ch]) != 0u) {
            StoreFloat(c.outputPeak[ch], 0.0f);
            StoreFlag(c.outputPeakRead[ch], 0u);
        }
    }
}

void EffectDsp::ClearPeaks() { StorePeaks(0.0f, 0.0f, 0.0f, 0.0f); }

void EffectDsp::StorePeaks(float inL, float inR, float outL, float outR) {
    FxCommonState& c = Common();
    StoreFloat(c.inputPeak[0], inL);
    StoreFloat(c.inputPeak[1], inR);
    StoreFloat(c.outputPeak[0], outL);
    StoreFloat(c.outputPeak[1], outR);
}

float EffectDsp::GetMeter(int32_t) { return 0.0f; }

// --- dynamic modulation ---

void EffectDsp::UpdateDryWetDMod(int32_t sampleOffset) {
    const FxCommonState& c = Common();
    PushLaneTarget(kLaneDryWet, EffectiveDryWet(c.dryWetRaw, c.dryWetDModAmount, c.dryWetDModBipolar), sampleOffset);
}

void EffectDsp::UpdateDModValue(int32_t slot) {
    if (slot < 0 || slot >= kFxDModSlotCount) return;
    FxCommonState& c = Common();
    // Source 0 means none and gives 0; otherwise the value 0..1 maps to -1..1, so 0.75 gives 0.5.
    c.dmodBipolar[slot] = c.dmodSource[slot] != 0 ? 2.0f * c.dmodValue[slot] - 1.0f : 0.0f;
}

void EffectDsp::UpdateDryWetDModValue() {
    FxCommonState& c = Common();
    c.dryWetDModBipolar = c.dryWetDModSource != 0 ? 2.0f * c.dryWetDModValue - 1.0f : 0.0f;
}

// --- lifecycle ---

void EffectDsp::SetSampleRate(float rate) {
    FxCommonState& c = Common();
    c.sampleRate = rate;
    // One coefficient serves every lane and second lane; increments are recomputed for the current
    // targets, so glides under way keep their end points at the new rate.
    const float coefficient = SmoothingCoefficient(rate);
    for (int k = 0; k < 4; ++k) {
        c.coefficient[k] = coefficient;
        c.coefficient2[k] = coefficient;
        c.increment[k] = SmoothIncrement(coefficient, c.target[k]);
    }
}

void EffectDsp::SetBlockSize(int32_t frames) { Common().blockSize = frames; }

void EffectDsp::Reset() {
    FxCommonState& c = Common();
    // Lanes jump to their rest values without gliding; queued events are then applied at once.
    c.smoothed[kLaneBypass] = 1.0f;
    c.smoothed[kLaneDryWet] = 0.0f;
    c.smoothed[kLaneInputGain] = 0.0f;
    c.smoothed[kLaneOutputGain] = 0.0f;
    ClearPeaks();
    FlushParamEvents();
}

// Offset 0 writes the effective dry/wet target and increment directly.
void EffectDsp::InitState() { UpdateDryWetDMod(0); }

void EffectDsp::EndBlock() {
    m_readIndex = 0;
    m_count = 0;
}

float EffectDsp::MapDisplayValue(float value) { return value; }

void EffectDsp::AttachWorkArea(FxWorkArea* area) {
    m_pWorkArea.store(area, std::memory_order_relaxed);
    // A null area is recorded as it is, and nothing is copied.
    if (area == nullptr) return;
    // The editor's meters may be reading this area: its peak words get the
    // same atomic stores as everywhere else, the rest is copied as a whole.
    FxCommonState& c = area->common;
    const FxCommonState& from = kFxCommonStateTemplate;
    // The template is copied around the byte range from inputPeak up to dryWetDModSource. The loop
    // below stores only the peaks and their read flags, so any other field placed in that range
    // would not be copied.
    constexpr size_t kPeaksBegin = offsetof(FxCommonState, inputPeak);
    constexpr size_t kPeaksEnd = offsetof(FxCommonState, dryWetDModSource);
    auto* to = reinterpret_cast<unsigned char*>(&c);
    const auto* source = reinterpret_cast<const unsigned char*>(&from);
    std::memcpy(to, source, kPeaksBegin);
    std::memcpy(to + kPeaksEnd, source + kPeaksEnd, sizeof(FxCommonState) - kPeaksEnd);
    for (int ch = 0; ch < 2; ++ch) {
        StoreFloat(c.inputPeak[ch], from.inputPeak[ch]);
        StoreFlag(c.inputPeakRead[ch], from.inputPeakRead[ch]);
        StoreFloat(c.outputPeak[ch], from.outputPeak[ch]);
        StoreFlag(c.outputPeakRead[ch], from.outputPeakRead[ch]);
    }
}

void EffectDsp::FormatPan(float value, char* text) {
    const float m = MapDisplayValue(value);
    // A negative mapped value also passes the mapping of its magnitude; any other value passes 0.
    FormatPanMapped(m, m < 0.0f ? MapDisplayValue(-m) : 0.0f, text);
}

}  // namespace pelm::synth
