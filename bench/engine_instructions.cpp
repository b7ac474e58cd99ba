// A fixed amount of engine work for instruction counting under callgrind,
// which gives a figure that other processes on the machine do not disturb.
// The render under test is the function halvo_bench_render; the settling
// before it is not counted when callgrind collects only inside it:
//
//   valgrind --tool=callgrind --collect-atstart=no
//       --toggle-collect=halvo_bench_render build/bench/engine_instructions 32
//
// or bench/instructions_per_sample.sh, which runs that and divides the count
// by the frames rendered.
//
// Arguments: held notes (0 = 32 voices allocated, none sounding; default 32),
// seconds rendered (default 1), "reference" for the plain-float kernels.
// The sound is the start-up sound switched to Poly with 32 voices, 256-frame
// blocks at 44.1 kHz.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/EngineParams.h"
#include "engine/VoiceEngine.h"

namespace {

namespace z = pelm::synth;
using z::halvo::VoiceEngine;

constexpr int32_t kBlock = 256;
constexpr float kRate = 44100.0f;

void RenderBlocks(VoiceEngine& dsp, int32_t blocks, float* const* out) {
    for (int32_t k = 0; k < blocks; ++k) dsp.ProcessReplacing(nullptr, out, kBlock);
}

}  // namespace

// Not inlined, so callgrind can collect inside it alone.
extern "C" __attribute__((noinline)) void halvo_bench_render(VoiceEngine* dsp, int32_t blocks, float* const* out) {
    RenderBlocks(*dsp, blocks, out);
}

int main(int argc, char** argv) {
    const int32_t notes = argc > 1 ? std::atoi(argv[1]) : 32;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 1.0;
    const bool reference = argc > 3 && std::strcmp(argv[3], "reference") == 0;
    if (notes < 0 || notes > 32 || seconds <= 0.0) {
        std::fprintf(stderr, "usage: %s [notes 0-32] [seconds] [reference]\n", argv[0]);
        return 2;
    }

    VoiceEngine dsp(kRate, 1);
    dsp.UseReferenceKernels(reference);
    dsp.SetParameter(0, z::kParamVoiceMode, 1.0f);
    dsp.SetParameter(0, z::kParamPolyVoices, 31.0f / 32.0f);
    for (int32_t n = 0; n < notes; ++n) dsp.NoteOn(0, static_cast<uint32_t>(36 + n * 7 % 48), 100);

    std::vector<float> left(kBlock), right(kBlock);
    float* out[2] = {left.data(), right.data()};
    const int32_t settle = static_cast<int32_t>(kRate) / kBlock;
    RenderBlocks(dsp, settle, out);
    const auto blocks = static_cast<int32_t>(seconds * kRate / kBlock);
    halvo_bench_render(&dsp, blocks, out);

    double energy = 0.0;
    for (int32_t i = 0; i < kBlock; ++i) energy += static_cast<double>(left[i]) * left[i];
    std::printf("notes %d, lanes %d, frames %lld, reference %d, last block energy %g\n", notes,
                dsp.Layout().totalLanes, static_cast<long long>(blocks) * kBlock, reference ? 1 : 0, energy);
    return 0;
}
