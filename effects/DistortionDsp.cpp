#include "effects/DistortionDsp.h"

#include "effects/FxParamDescriptor.h"
#include "effects/FxParamRows.h"
#include "engine/ParamQuantise.h"

namespace pelm::synth {

namespace {

enum Param : int32_t { kDistType = 32, kDistDrive, kDistTone, kDistMix };

// Plain 0..1 rows: the engine reads the normalised values as they come.
const FxParamDescriptor kParams[DistortionDsp::kOwnParamCount] = {
    {"Dist Type", "", 0.0f, 1.0f, 0.0f, FxDisplayKind::kCustom},
    {"Dist Drive", "", 0.0f, 1.0f, 0.5f, FxDisplayKind::kFixed3},
    {"Dist Tone", "", 0.0f, 1.0f, 0.5f, FxDisplayKind::kFixed3},
    {"Dist Mix", "", 0.0f, 1.0f, 0.5f, FxDisplayKind::kFixed3},
};
constexpr FxParamRows kRows(kParams);
const char* const kTypeNames[3] = {"Brennix", "Soft Clip", "Hard Clip"};

}  // namespace

DistortionDsp::DistortionDsp(FxWorkArea* area, int32_t capacity) : EffectDsp(area, capacity) {
    UseOwnRows(kRows, m_values);
    kRows.LoadDefaults(m_values);
}

void DistortionDsp::Process(float** inputs, float** outputs, int32_t frames) { Run<true>(inputs, outputs, frames); }

void DistortionDsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames) {
    Run<false>(inputs, outputs, frames);
}

// Own values reach the engine at once; their sample offset is not used.
float DistortionDsp::SetParameter(int32_t index, float value, int32_t sampleOffset) {
    if (index < kFxParamOwnFirst) return EffectDsp::SetParameter(index, value, sampleOffset);
    if (!kRows.Has(index)) return value;
    m_engine.SetParameter(index - kFxParamOwnFirst, value);
    m_values[index - kFxParamOwnFirst] = value;
    return value;
}

// Drive, tone and mix show the value asked for, so a host's text of any value is right.
void DistortionDsp::GetParameterDisplay(int32_t index, char* text, float value) {
    if (text == nullptr) return;
    if (index < kFxParamOwnFirst) {
        EffectDsp::GetParameterDisplay(index, text, value);
        return;
    }
    if (index == kDistType) {
        CopyFxText(text, kTypeNames[NormToStep(value, 3, 0)]);
    } else if (kRows.Has(index)) {
        FormatFixed3(value, text);
    } else {
        text[0] = '\0';
    }
}

void DistortionDsp::SetSampleRate(float rate) {
    EffectDsp::SetSampleRate(rate);
    m_engine.SetSampleRate(rate);
}

void DistortionDsp::Reset() {
    EffectDsp::Reset();
    m_engine.Reset();
}

void DistortionDsp::InitState() {
    EffectDsp::InitState();
    Reset();
}

}  // namespace pelm::synth
