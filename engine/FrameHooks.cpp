// Frame call site of the wheel output.

#include <algorithm>

#include "engine/HalvoDsp.h"

namespace pelm::z4410::halvo {

// Step 10: "WHEEL OUT" of every lane in use from the smoothed wheel value.
void CHalvoDsp::StepWheel() {
    const float wheel = perSample_.Value(kSmoothWheel) - 0.6666f;
    for (int32_t b = 0; b < layout_.blocksInUse; ++b) std::fill(std::begin(blocks_[b].wheelOut), std::end(blocks_[b].wheelOut), wheel);
}

}  // namespace pelm::z4410::halvo
