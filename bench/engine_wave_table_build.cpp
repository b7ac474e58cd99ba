// Time of one full build of the oscillator wave tables (done once per process,
// inside the first plug-in constructor).

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/WaveTables.h"

namespace {

void BM_WaveTableBuild(benchmark::State& state) {
    auto tables = std::make_unique<pelm::synth::HalvoWaveTables>();
    for (auto _ : state) {
        tables->Build();
        benchmark::DoNotOptimize(tables->saw[60][100]);
    }
    state.counters["builds_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_WaveTableBuild)->Unit(benchmark::kMillisecond);

}  // namespace
