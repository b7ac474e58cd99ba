#include "engine/ModGenerator.h"

#include <algorithm>
#include <cmath>

#include "engine/HalvoDsp.h"
#include "engine/LaneVector.h"

namespace pelm::z4410 {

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
    phase_ = shape_;
    previousShape_ = shape_;
}

void ModGenerator::Step()
{
    const float increment = tempoSync_ ? syncRate_ : rate_;

    // A changed shape point moves the phase so that the triangle keeps its
    // level: the position inside the rising or falling part is preserved.
    const float delta = previousShape_ - shape_;
    previousShape_ = shape_;
    const float compensation = (1.0f - (3.0003f * triangleOut_ + 0.5f)) * delta;

    double phase = phase_ - increment;
    if (phase < 0.0)
        phase += 1.0;
    phase -= compensation;
    // The compensation is relative to the phase before the wrap, so a shape
    // change at the wrap (or a negative sync rate) can leave [0, 1). Both ends
    // give the same triangle level, so wrapping again keeps it continuous.
    if (phase < 0.0 || phase >= 1.0) {
        phase -= std::floor(phase);
        if (phase >= 1.0)
            phase = 0.0;
    }
    phase_ = phase;
    WriteOutputs();
}

void ModGenerator::WriteOutputs()
{
    float triangle;
    if (phase_ >= shape_) {
        const float phase = static_cast<float>(phase_);
        triangle = (phase - shape_) * inverseRest_ - 0.5f;
        pulseOut_ = kPulseHigh;
        rising_ = false;
    } else {
        triangle = 0.5f - static_cast<float>(phase_) * inverseShape_;
        pulseOut_ = 0.0f;
        rising_ = true;
    }
    triangleOut_ = triangle * kTriangleScale;
}

}  // namespace pelm::z4410

namespace pelm::z4410::halvo {

void CHalvoDsp::StepModGenerator()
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

void CHalvoDsp::AdvanceModGenerator()
{
    mg_.Step();
    SetStatus(kStatusMgRising, mg_.Rising() ? 1 : 0);
}

void CHalvoDsp::SetMgTempoSync(int32_t on) { mg_.SetTempoSync(on != 0); }

void CHalvoDsp::SetMgSyncRate(float rate) { mg_.SetSyncRate(rate); }

void CHalvoDsp::ApplyMgWaveformNow() { mg_.ApplyWaveformNow(); }

}  // namespace pelm::z4410::halvo
