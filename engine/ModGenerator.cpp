/*
 * Stores the shared modulation generator's shape and rates. Once per sample it steps the
 * generator, publishes whether the triangle rises as a status, and broadcasts the triangle and
 * pulse jack values into every lane of each block in use.
 */
#include "engine/ModGenerator.h"

#include <algorithm>
#include <cmath>

#include "engine/VoiceEngine.h"
#include "engine/LaneVector.h"

namespace pelm::synth {

// Writing the outputs here gives the jacks the values of phase 0 before the first Step.
ModGenerator::ModGenerator() { WriteOutputs(); }

void ModGenerator::SetShape(float shape, float inverseShape, float inverseRest)
{
    shape_ = shape;
    inverseShape_ = inverseShape;
    inverseRest_ = inverseRest;
}

void ModGenerator::SetSyncRate(float cyclesPerSample)
{
    if (cyclesPerSample >= -0.5f && cyclesPerSample <= 0.5f)
        syncRate_ = (cyclesPerSample + 1.0f) - 1.0f;
}

void ModGenerator::ApplyWaveformNow()
{
    // A phase at the shape point is the triangle's lowest level: (s - s)·1/(1 - s) - 0.5 = -0.5.
    // Matching previousShape_ means the next Step adds no shape compensation.
    phase_ = shape_;
    previousShape_ = shape_;
}

}  // namespace pelm::synth

namespace pelm::synth::halvo {

void VoiceEngine::StepModGenerator()
{
    AdvanceModGenerator();
    const float triangle = mg_.TriangleOut();
    const float pulse = mg_.PulseOut();
    const int32_t blocks = layout_.blocksInUse;  // a local: the stores may alias it
    for (int32_t b = 0; b < blocks; ++b) {
        FillLanes(blocks_[b].mgTriOut, triangle);
        FillLanes(blocks_[b].mgPwOut, pulse);
    }
}

void VoiceEngine::AdvanceModGenerator()
{
    mg_.Step();
    SetStatus(kStatusMgRising, mg_.Rising() ? 1 : 0);
}

void VoiceEngine::SetMgTempoSync(int32_t on) { mg_.SetTempoSync(on != 0); }

void VoiceEngine::SetMgSyncRate(float rate) { mg_.SetSyncRate(rate); }

void VoiceEngine::ApplyMgWaveformNow() { mg_.ApplyWaveformNow(); }

}  // namespace pelm::synth::halvo
