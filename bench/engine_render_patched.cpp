// Real-time factor of the voice engine with the patch-panel stages at work
// ("full patch"): the external signal processor fed from "SIGNAL OUT" with its
// band-pass and converter, the sample and hold into "HPF CUTOFF IN" and
// "TOTAL IN", the patch amplifier in the mixer, and envelope sources on both
// modulation routes. The unpatched row is the baseline of the same run.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "EngineBench.h"
#include "engine/EngineParams.h"
#include "engine/ExtMod.h"
#include "engine/VoiceEngine.h"
#include "engine/JackIds.h"

namespace {

namespace z = pelm::synth;
using z::halvo::VoiceEngine;

// Args: poly voices, patched (0 or 1), kernels (0 vector, 1 the plain-float reference).
void BM_EngineRenderPatched(benchmark::State& state) {
    const int32_t voices = static_cast<int32_t>(state.range(0));
    const bool patched = state.range(1) != 0;
    constexpr int32_t kBlock = 256;
    constexpr float kRate = 44100.0f;

    VoiceEngine dsp(kRate, 1);
    dsp.UseReferenceKernels(state.range(2) != 0);
    dsp.SetParameter(0, z::kParamVoiceMode, 1.0f);
    dsp.SetParameter(0, z::kParamPolyVoices, static_cast<float>(voices - 1) / 32.0f);
    dsp.SetParameter(0, z::kParamVco1Waveform, 0.5f);
    dsp.SetParameter(0, z::kParamVco1Scale, 0.5f);
    dsp.SetParameter(0, z::kParamLpfCutoff, 0.6f);
    dsp.SetParameter(0, z::kParamEg2Sustain, 1.0f);
    dsp.SetParameter(0, z::kParamPitchMgDepth, 0.1f);
    dsp.SetParameter(0, z::kParamMgFrequency, 0.3f);
    if (patched) {
        dsp.ConnectJacks(0, z::kJackSignalOut, z::kJackEspSignalIn, 1);
        dsp.ConnectJacks(0, z::kJackEspFvConvCvOut, z::kJackVcaControlIn, 1);
        dsp.ConnectJacks(0, z::kJackEspBpfOut, z::kJackVcaIn, 1);
        dsp.ConnectJacks(0, z::kJackVcaOut, z::kJackExtSignalIn, 1);
        dsp.ConnectJacks(0, z::kJackWhiteNoiseOut, z::kJackSampleHoldIn, 1);
        dsp.ConnectJacks(0, z::kJackMgPwOut, z::kJackSampleHoldClockIn, 1);
        dsp.ConnectJacks(0, z::kJackSampleHoldOut, z::kJackTotalIn, 1);
        dsp.ConnectJacks(0, z::kJackSampleHoldOut, z::kJackHpfCutoffIn, 1);
        dsp.SetExtModSource(0, static_cast<int32_t>(z::ExtModSource::Eg1));
        dsp.SetExtModSource(1, static_cast<int32_t>(z::ExtModSource::Eg2Rev));
    }
    for (int32_t n = 0; n < voices; ++n) dsp.NoteOn(0, static_cast<uint32_t>(36 + n * 7 % 48), 100);
    TimeEngineBlocks(state, dsp, kBlock, kRate);
}

BENCHMARK(BM_EngineRenderPatched)
    ->ArgNames({"voices", "patched", "reference"})
    ->Args({32, 0, 0})
    ->Args({32, 1, 0})
    ->Args({32, 1, 1})
    ->Args({8, 0, 0})
    ->Args({8, 1, 0});

}  // namespace
