// Real-time factor of the voice engine: seconds of audio rendered per CPU second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/EngineParams.h"
#include "EngineBench.h"
#include "engine/VoiceEngine.h"

namespace {

namespace z = pelm::synth;
using z::halvo::VoiceEngine;

// A pulse-width and saw patch with a resonant low-pass, vibrato, drift and
// detune, `notes` notes held.
void PlayPatch(VoiceEngine& dsp, int32_t voices, int32_t unison, int32_t notes) {
    dsp.SetParameter(0, z::kParamVoiceMode, 1.0f);
    dsp.SetParameter(0, z::kParamPolyVoices, static_cast<float>(voices - 1) / 32.0f);
    dsp.SetParameter(0, z::kParamUnisonVoices, static_cast<float>(unison - 1) / 16.0f);
    dsp.SetParameter(0, z::kParamVco1Waveform, 0.5f);  // Pulse Width
    dsp.SetParameter(0, z::kParamVco1Scale, 0.5f);
    dsp.SetParameter(0, z::kParamVco2Waveform, 0.0f);  // Saw
    dsp.SetParameter(0, z::kParamHpfCutoff, 0.2f);
    dsp.SetParameter(0, z::kParamLpfCutoff, 0.6f);
    dsp.SetParameter(0, z::kParamLpfPeak, 0.5f);
    dsp.SetParameter(0, z::kParamEg2Sustain, 1.0f);
    dsp.SetParameter(0, z::kParamPitchMgDepth, 0.1f);
    dsp.SetParameter(0, z::kParamMgFrequency, 0.3f);
    dsp.SetParameter(0, z::kParamAnalog, 0.3f);
    dsp.SetParameter(0, z::kParamUnisonDetune, 0.2f);
    for (int32_t n = 0; n < notes; ++n) dsp.NoteOn(0, static_cast<uint32_t>(36 + n * 7 % 48), 100);
}

// Args: poly voices, unison copies, held notes, block length, sample rate,
// kernels (0 vector, 1 the plain-float reference).
void BM_EngineRender(benchmark::State& state) {
    const int32_t block = static_cast<int32_t>(state.range(3));
    const float rate = static_cast<float>(state.range(4));
    VoiceEngine dsp(rate, 1);
    dsp.UseReferenceKernels(state.range(5) != 0);
    PlayPatch(dsp, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)),
              static_cast<int32_t>(state.range(2)));
    TimeEngineBlocks(state, dsp, block, rate);
}

BENCHMARK(BM_EngineRender)
    ->ArgNames({"voices", "unison", "notes", "block", "rate", "reference"})
    ->Args({32, 1, 32, 256, 44100, 0})
    ->Args({32, 1, 32, 256, 44100, 1})
    ->Args({1, 1, 1, 256, 44100, 0})
    ->Args({8, 1, 8, 256, 44100, 0})
    ->Args({32, 4, 8, 256, 44100, 0})
    ->Args({32, 1, 32, 32, 44100, 0})
    ->Args({32, 1, 32, 1024, 44100, 0})
    ->Args({32, 1, 32, 256, 96000, 0});

// The start-up sound switched to Poly with 32 voices, `notes` notes held
// (0: 32 voices allocated, none sounding). Args: notes, kernels (0 vector,
// 1 the plain-float reference).
void BM_EnginePoly32StartUpSound(benchmark::State& state) {
    constexpr int32_t kBlock = 256;
    constexpr float kRate = 44100.0f;
    VoiceEngine dsp(kRate, 1);
    dsp.UseReferenceKernels(state.range(1) != 0);
    dsp.SetParameter(0, z::kParamVoiceMode, 1.0f);
    dsp.SetParameter(0, z::kParamPolyVoices, 31.0f / 32.0f);
    if (dsp.Layout().totalLanes != 32) {
        state.SkipWithError("the layout does not have 32 lanes");
        return;
    }
    for (int32_t n = 0; n < state.range(0); ++n) dsp.NoteOn(0, static_cast<uint32_t>(36 + n * 7 % 48), 100);
    TimeEngineBlocks(state, dsp, kBlock, kRate);
}

BENCHMARK(BM_EnginePoly32StartUpSound)
    ->ArgNames({"notes", "reference"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({8, 0})
    ->Args({32, 0})
    ->Args({32, 1});

// 1,000 note events (note-ons and their note-offs) queued into one 256-sample
// block of 32 sounding voices: the queue and note starts, steals and releases.
void BM_EngineEventBurst(benchmark::State& state) {
    constexpr int32_t kBlock = 256;
    constexpr float kRate = 44100.0f;
    constexpr int32_t kEvents = 1000;
    VoiceEngine dsp(kRate, 1);
    PlayPatch(dsp, 32, 1, 32);
    SettleEngine(dsp, kBlock, kRate);

    std::vector<float> left(kBlock), right(kBlock);
    float* out[2] = {left.data(), right.data()};
    for (auto _ : state) {
        for (int32_t e = 0; e < kEvents; e += 2) {
            const int32_t offset = e * (kBlock - 1) / kEvents;
            const auto note = static_cast<uint32_t>(24 + e / 2 % 80);
            dsp.NoteOn(offset, note, 100);
            dsp.NoteOff(offset + 1, note);
        }
        dsp.ProcessReplacing(nullptr, out, kBlock);
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    SetRealTimeFactor(state, kBlock, kRate);
}

BENCHMARK(BM_EngineEventBurst);

}  // namespace
