#pragma once
// Rendering helpers for engine tests.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/VoiceEngine.h"

namespace halvo::test {

using pelm::synth::halvo::VoiceEngine;

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

// Renders `frames` samples in blocks of `block` with ProcessReplacing.
inline Stereo RenderEngine(VoiceEngine& dsp, int32_t frames, int32_t block = 256) {
    Stereo out;
    out.left.assign(static_cast<size_t>(frames), 0.0f);
    out.right.assign(static_cast<size_t>(frames), 0.0f);
    for (int32_t done = 0; done < frames; done += block) {
        const int32_t n = std::min(block, frames - done);
        float* channels[2] = {out.left.data() + done, out.right.data() + done};
        dsp.ProcessReplacing(nullptr, channels, n);
    }
    return out;
}

// Renders and throws the output away.
inline void Skip(VoiceEngine& dsp, int32_t frames, int32_t block = 256) { RenderEngine(dsp, frames, block); }

}  // namespace halvo::test
