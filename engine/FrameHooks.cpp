// Frame call sites of the modulation generator, sample and hold, wheel,
// external-modulation routes, patch-panel connections and the external signal
// processor. Each member here keeps its stage at rest (outputs at their idle
// values, no modulation) and moves to its stage's own source file once that
// stage exists.

#include <algorithm>

#include "engine/HalvoDsp.h"

namespace pelm::z4410::halvo {

// Step 7: modulation generator (writes mgTriOut, mgPwOut of every lane in use and status 0).
void CHalvoDsp::StepModGenerator() {}

// Step 7: sample and hold (runs only while "SAMPLE HOLD OUT" has a cable).
void CHalvoDsp::StepSampleHold() {}

// Step 7: external signal processor (runs only while "ESP SIGNAL IN" has a cable).
void CHalvoDsp::StepEsp() {}

// Step 9, every fourth sample on the second counter: MG and envelope sources of both routes.
void CHalvoDsp::StepExtModSources() {}

// Step 10: "WHEEL OUT" of every lane in use from the smoothed wheel value.
void CHalvoDsp::StepWheel() {
    const float wheel = perSample_.Value(kSmoothWheel) - 0.6666f;
    for (int32_t b = 0; b < layout_.blocksInUse; ++b) std::fill(std::begin(blocks_[b].wheelOut), std::end(blocks_[b].wheelOut), wheel);
}

// Type-4 event: a controller value for route `which`.
void CHalvoDsp::ApplyExtModValue(uint32_t /*which*/, float /*value*/) {}

// Note start: velocity and keyboard-track offsets of the lane.
void CHalvoDsp::ApplyNoteExtModOffsets(int32_t /*lane*/, int32_t /*note*/, int32_t /*velocity*/) {}

void CHalvoDsp::SetExtModSource(int32_t which, int32_t source) {
    if (which < 0 || which > 1 || source < 0 || source > 14) return;
    extModSource_[which] = source;
    if (source <= 2 || source >= 9) control_.SetTarget(which == 0 ? kBankExtModValue1 : kBankExtModValue2, 1.5f);
}

void CHalvoDsp::SetMgTempoSync(int32_t on) { mgTempoSync_ = on != 0; }

void CHalvoDsp::SetMgSyncRate(float rate) {
    const float r = (rate + 1.0f) - 1.0f;
    if (r >= -0.5f && r <= 0.5f) mgSyncRate_ = r;
}

void CHalvoDsp::ApplyMgWaveformNow() {}

void CHalvoDsp::ConnectJacks(int32_t /*time*/, int32_t /*jackA*/, int32_t /*jackB*/, int32_t /*connect*/) {}

void CHalvoDsp::ResetPatch() {
    signals_.RestoreNormals();
    initialGainPatched_ = false;
    for (VoiceBlock& b : blocks_) b.laneMask &= ~kMaskAllLanes;
    outputConnected_ = {};
}

}  // namespace pelm::z4410::halvo
