#pragma once
// What the engine benchmarks share: the real-time factor (seconds of audio
// per CPU second), and timing blocks after a second of audio has let the
// voices settle.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/VoiceEngine.h"

inline void SetRealTimeFactor(benchmark::State& state, int32_t block, float rate) {
    state.counters["rtf"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * block / rate, benchmark::Counter::kIsRate);
}

// Renders a second of audio in blocks, so the voices settle before timing.
inline void SettleEngine(pelm::synth::halvo::VoiceEngine& dsp, int32_t block, float rate) {
    std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
    float* out[2] = {left.data(), right.data()};
    for (int32_t done = 0; done < static_cast<int32_t>(rate); done += block) dsp.ProcessReplacing(nullptr, out, block);
}

inline void TimeEngineBlocks(benchmark::State& state, pelm::synth::halvo::VoiceEngine& dsp, int32_t block, float rate) {
    SettleEngine(dsp, block, rate);
    std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
    float* out[2] = {left.data(), right.data()};
    for (auto _ : state) {
        dsp.ProcessReplacing(nullptr, out, block);
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    SetRealTimeFactor(state, block, rate);
}
