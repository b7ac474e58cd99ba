// Frame call sites: the wheel output, whether any lane is active.

#include "engine/VoiceEngine.h"
#include "engine/LaneVector.h"

namespace pelm::synth::halvo {

bool VoiceEngine::AnyLaneActive() const {
    for (int32_t b = 0; b < layout_.blocksInUse; ++b)
        if (ActiveLaneBits(blocks_[b]) != 0) return true;
    return false;
}

// Step 10: "WHEEL OUT" of every lane in use from the smoothed wheel value.
void VoiceEngine::StepWheel() {
    const float wheel = perSample_.Value(kSmoothWheel) - 0.6666f;
    const int32_t blocks = layout_.blocksInUse;  // a local: the stores may alias it
    for (int32_t b = 0; b < blocks; ++b) FillLanes(blocks_[b].wheelOut, wheel);
}

}  // namespace pelm::synth::halvo
