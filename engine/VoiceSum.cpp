// Sum of the lanes into the stereo pair, with the two per-lane copies that
// feed the patch panel, the unison spread and a soft clip.

#include <algorithm>

#include "engine/HalvoDsp.h"

namespace pelm::z4410::halvo {

namespace {

constexpr float kPhonesGain = 5.744681f;
constexpr float kPhonesLimit = 0.186666f;

float SoftClip(float x) {
    const float c = std::clamp(2.0f * x * 0.66666f, -1.0f, 1.0f);
    return 1.5f * c - 0.5f * c * c * c;
}

}  // namespace

void CHalvoDsp::StepVoiceSum() {
    const float volume = perSample_.Value(kSmoothVolume) - 1.0f;
    float left = 0.0f;
    float right = 0.0f;
    for (int32_t bi = 0; bi < layout_.blocksInUse; ++bi) {
        VoiceBlock& b = blocks_[bi];
        for (int32_t p = 0; p < kLanesPerBlock; ++p) {
            if (!LaneActive(b, p) || b.velocity[p] == 0) continue;
            const float v = volume * b.ampOut[p];
            b.signalOut[p] = ((v + b.signalOut[p]) * 0.5f + 1.0f) - 1.0f;
            if (b.laneRoute[p] != 2) left += v;
            if (b.laneRoute[p] != 1) right += v;
            b.phonesOut[p] = ((std::clamp(kPhonesGain * v, -kPhonesLimit, kPhonesLimit) + b.phonesOut[p]) * 0.5f + 1.0f) - 1.0f;
        }
    }
    const float spread = perSample_.Value(kSmoothSpread) - 1.0f;
    const float c = (1.0f - spread) * 0.5f;
    const float l = (1.0f - c) * left + c * right;
    const float r = (1.0f - c) * right + c * left;
    sumLeft_ = SoftClip(l);
    sumRight_ = SoftClip(r);
}

}  // namespace pelm::z4410::halvo
