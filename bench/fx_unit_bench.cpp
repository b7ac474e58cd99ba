// Real-time factor of the effect unit per effect type: a unit at 44.1 kHz,
// resumed, the type chosen through parameter 15 (its defaults), settled past the
// cross-over, then stereo white noise at -12 dBFS through ProcessInPlace.
// Arguments: effect number, block size (256, and 64 for the per-block overhead).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "effects/FxUnit.h"
#include "effects/EffectTypeTable.h"
#include "engine/ParamQuantise.h"

namespace {

using namespace pelm::synth;

constexpr float kSampleRate = 44100.0f;
constexpr size_t kNoiseFrames = 1 << 16;

std::vector<float> Noise(uint32_t seed) {
    std::vector<float> v(kNoiseFrames);
    uint32_t s = seed;
    const float amplitude = 0.25118864f;  // -12 dBFS
    for (float& x : v) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        x = amplitude * static_cast<float>(static_cast<double>(s) / 4294967296.0 * 2.0 - 1.0);
    }
    return v;
}

void BM_EffectType(benchmark::State& state) {
    const auto type = static_cast<int32_t>(state.range(0));
    const auto block = static_cast<int32_t>(state.range(1));
    AEffect* effect = CreateFxUnit(nullptr);
    FxUnit* unit = FxUnitFromAEffect(effect);
    if (unit == nullptr) {
        state.SkipWithError("no unit");
        return;
    }
    state.SetLabel(EffectTypeTable[type].longName);
    unit->setSampleRate(kSampleRate);
    unit->resume();
    unit->SetParameterAt(kFxParamEffectType, StepToNorm(type, kEffectTypeCount, 0), 0);

    std::vector<float> left = Noise(1), right = Noise(2);
    std::vector<float> outL(static_cast<size_t>(block)), outR(static_cast<size_t>(block));
    size_t position = 0;
    auto run = [&]() {
        if (position + static_cast<size_t>(block) > kNoiseFrames) position = 0;
        float* in[2] = {left.data() + position, right.data() + position};
        float* out[2] = {outL.data(), outR.data()};
        unit->ProcessInPlace(in, out, block);
        position += static_cast<size_t>(block);
    };
    for (int32_t frames = 0; frames < static_cast<int32_t>(kSampleRate * 0.2f); frames += block) run();

    int64_t frames = 0;
    for (auto _ : state) {
        run();
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
        frames += block;
    }
    state.counters["rtf"] = benchmark::Counter(static_cast<double>(frames) / kSampleRate, benchmark::Counter::kIsRate);
    // Seconds per frame: the reporter prints it with its SI prefix and "s" (for example "85.2ns").
    state.counters["time/frame"] = benchmark::Counter(static_cast<double>(frames),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

void EffectTypes(benchmark::internal::Benchmark* b) {
    for (int32_t n = 0; n < kEffectTypeCount; ++n) {
        b->Args({n, 256});
        b->Args({n, 64});
    }
}

BENCHMARK(BM_EffectType)->Apply(EffectTypes);

}  // namespace
