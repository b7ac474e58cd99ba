#pragma once
// Per-block routing of the patch panel: where each output jack's four lanes
// live, the normal source of each input, and the source each input reads now.
// Stages read inputs only through this table, so a cable is one pointer change.

#include <array>
#include <cstdint>

#include "engine/JackIds.h"
#include "engine/VoiceBlock.h"

namespace pelm::synth {

struct BlockSignals {
    // Output jack id − 100 → the block's four lanes of that signal.
    std::array<const float*, kOutputJackCount> output{};
    // Input jack id − 120 → the normal source (nullptr: the input has none and
    // its consumer falls back, for example "VCO2 CV IN" to "VCO CV IN").
    std::array<const float*, kInputJackCount> normal{};
    // Input jack id − 120 → the source read now (normal or a cable).
    std::array<const float*, kInputJackCount> input{};
};

class SignalTable {
public:
    // Points every output at its block's field and every input at its normal source.
    void Bind(VoiceBlock* blocks);

    const float* Output(int32_t block, int32_t jack) const {
        return blocks_[block].output[jack - kFirstOutputJack];
    }
    const float* Normal(int32_t block, int32_t jack) const {
        return blocks_[block].normal[jack - kFirstInputJack];
    }
    const float* Input(int32_t block, int32_t jack) const {
        return blocks_[block].input[jack - kFirstInputJack];
    }
    void SetInput(int32_t block, int32_t jack, const float* source) {
        blocks_[block].input[jack - kFirstInputJack] = source;
    }
    // True while the input reads a cable rather than its normal source.
    bool IsPatched(int32_t block, int32_t jack) const { return Input(block, jack) != Normal(block, jack); }
    // True while the input is fed by "MOMENTARY SW OUT".
    bool FromMomentarySwitch(int32_t block, int32_t jack) const {
        return Input(block, jack) == Output(block, kJackMomentarySwOut);
    }
    // Every input of every block back to its normal source.
    void RestoreNormals();

private:
    std::array<BlockSignals, kVoiceBlockCount> blocks_{};
};

}  // namespace pelm::synth
