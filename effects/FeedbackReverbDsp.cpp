/*
 * Adapts the feedback reverb engine to the effect interface. Indexes below 32 go to
 * ReverbFrameDsp, and 32..35 map through kEngineId to engine parameters whose names, steps and
 * defaults come from the engine's parameter info. The engine's buffer is the work area's effect
 * memory from offset 0 and is attached again whenever the area changes. Run hands each frame to
 * the engine inside the base's frame loop, while a real rate change, Reset and InitState all clear
 * the engine.
 */
#include "effects/FeedbackReverbDsp.h"

#include <cstdio>

#include "engine/ParamQuantise.h"

namespace pelm::synth {

namespace {

using pelm::plugin::effect::FeedbackReverbParamInfo;
using pelm::plugin::effect::FennikFeedbackReverb;

// The engine's whole buffer must fit in the effect memory, because EngineBuffer places it at
// offset 0.
static_assert(FennikFeedbackReverb::kBufferLength * sizeof(float) <= kFxEffectMemoryBytes);

// Engine id of each own parameter 32..35 (id 1, the shift window, is not offered).
constexpr int32_t kEngineId[kFeedbackReverbOwnParamCount] = {0, 2, 3, 4};

bool IsOwn(int32_t index) {
    return index >= kFxParamOwnFirst && index < kFxParamOwnFirst + kFeedbackReverbOwnParamCount;
}

// Precondition: index is own (32..35); every caller checks IsOwn or passes a fixed own index
// first.
const FeedbackReverbParamInfo& Info(int32_t index) {
    return *FennikFeedbackReverb::GetParameterInfo(kEngineId[index - kFxParamOwnFirst]);
}

int32_t Steps(int32_t index) { return static_cast<int32_t>(Info(index).steps); }

}  // namespace

FeedbackReverbDsp::FeedbackReverbDsp(FxWorkArea* area, int32_t capacity)
    : ReverbFrameDsp(area, capacity), m_engine(EngineBuffer(GetWorkArea())) {
    for (int32_t k = 0; k < kFeedbackReverbOwnParamCount; ++k) m_values[k] = Info(kFxParamOwnFirst + k).defaultValue;
    // Engine id 1 is not offered, so it is fixed at 1 here and again on every buffer attach.
    m_engine.SetParameter(pelm::plugin::effect::kFeedbackReverbShiftLength, 1.0f);
}

float* FeedbackReverbDsp::EngineBuffer(FxWorkArea* area) {
    return area != nullptr ? EffectMemoryAt<float>(area, 0) : nullptr;
}

// --- processing ---

void FeedbackReverbDsp::Process(float** inputs, float** outputs, int32_t frames) { Run(inputs, outputs, frames); }

void FeedbackReverbDsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames) { Run(inputs, outputs, frames); }

void FeedbackReverbDsp::Run(float** inputs, float** outputs, int32_t frames) {
    // The engine takes the gained input unclamped, one frame per sample.
    RunDelayMixFrame<false>(inputs, outputs, frames, [this](float xL, float xR, float& eL, float& eR) {
        eL = xL;
        eR = xR;
        m_engine.ProcessFrame(eL, eR);
    });
}

// --- parameters ---

float FeedbackReverbDsp::SetParameter(int32_t index, float value, int32_t sampleOffset) {
    if (index < kFxParamOwnFirst) return ReverbFrameDsp::SetParameter(index, value, sampleOffset);
    if (!IsOwn(index)) return value;
    const int32_t steps = Steps(index);
    // Quantises by mapping to a step index and back, so the stored, applied and returned values
    // are always the normalised value of a step.
    const float q = StepToNorm(NormToStep(value, steps, 0), steps, 0);
    m_engine.SetParameter(kEngineId[index - kFxParamOwnFirst], q);
    m_values[index - kFxParamOwnFirst] = q;
    return q;
}

float FeedbackReverbDsp::GetParameter(int32_t index) {
    if (index < kFxParamOwnFirst) return ReverbFrameDsp::GetParameter(index);
    // Indexes past 35 read as 0.
    return IsOwn(index) ? m_values[index - kFxParamOwnFirst] : 0.0f;
}

float FeedbackReverbDsp::GetParameterDefault(int32_t index) {
    if (index < kFxParamOwnFirst) return ReverbFrameDsp::GetParameterDefault(index);
    return IsOwn(index) ? Info(index).defaultValue : 0.0f;
}

void FeedbackReverbDsp::GetParameterLabel(int32_t index, char* text) {
    if (index < kFxParamOwnFirst) {
        ReverbFrameDsp::GetParameterLabel(index, text);
        return;
    }
    CopyFxText(text, "");
}

void FeedbackReverbDsp::GetParameterName(int32_t index, char* text) {
    if (index < kFxParamOwnFirst) {
        ReverbFrameDsp::GetParameterName(index, text);
        return;
    }
    CopyFxText(text, IsOwn(index) ? Info(index).name : "");
}

void FeedbackReverbDsp::GetParameterDisplay(int32_t index, char* text, float value) {
    if (index < kFxParamOwnFirst) {
        ReverbFrameDsp::GetParameterDisplay(index, text, value);
        return;
    }
    if (text == nullptr) return;
    // The empty initial text is what unknown own indexes end up showing.
    char buffer[32] = "";
    switch (index) {
        case kFeedbackReverbParamType:
            // Type uses 4 steps to pick one of the engine's value names.
            std::snprintf(buffer, sizeof(buffer), "%s", Info(index).valueNames[NormToStep(value, 4, 0)]);
            break;
        case kFeedbackReverbParamTime:
            std::snprintf(buffer, sizeof(buffer), "%d", static_cast<int>(NormToStep(value, 128, 0)));
            break;
        case kFeedbackReverbParamTone:
            // Tone is linear from 100 Hz at 0 to 20000 Hz at 1: a value of 0.5 shows 10050Hz.
            std::snprintf(buffer, sizeof(buffer), "%dHz", static_cast<int>(value * 19900.0f + 100.0f));
            break;
        case kFeedbackReverbParamLevel:
            // Level shows its step 0..100 as a percentage.
            std::snprintf(buffer, sizeof(buffer), "%d%%", static_cast<int>(NormToStep(value, 101, 0)));
            break;
        default:
            break;
    }
    CopyFxText(text, buffer);
}

// --- lifecycle ---

void FeedbackReverbDsp::SetSampleRate(float rate) {
    ReverbFrameDsp::SetSampleRate(rate);
    // An unchanged rate returns early, so a repeated call does not clear the tail.
    if (rate == m_engine.SampleRate()) return;
    // The delay lines, pre-delay and DC blocker are laid out for one rate: a new
    // rate lays them out again at once, so a reverb selected after the change
    // decays as long as at the old rate.
    m_engine.SetSampleRate(rate);
    m_engine.Clear();
}

void FeedbackReverbDsp::Reset() {
    ReverbFrameDsp::Reset();
    m_engine.Clear();
}

void FeedbackReverbDsp::InitState() {
    ReverbFrameDsp::InitState();
    Reset();
}

void FeedbackReverbDsp::AttachWorkArea(FxWorkArea* area) {
    ReverbFrameDsp::AttachWorkArea(area);
    m_engine.AttachBuffer(EngineBuffer(area));
    m_engine.SetParameter(pelm::plugin::effect::kFeedbackReverbShiftLength, 1.0f);
}

}  // namespace pelm::synth
