#pragma once
// Sample and hold, one voice block (four lanes) per call. Tracking is a fast
// one-pole glide toward the input; holding keeps the output. The engine runs
// it only while its output jack has a cable.

#include "engine/LaneVector.h"

namespace pelm::synth {

enum class SampleHoldClock {
    None,    // no clock cable: every lane tracks
    Switch,  // the momentary switch: track while released, hold while pressed
    Signal,  // any other jack: a lane tracks while its clock is at or above the threshold
};

struct SampleHold {
    static constexpr float kClockThreshold = 0.087f;

    // output: the block's "SAMPLE HOLD OUT" lanes (its state); input: its
    // "SAMPLE HOLD IN" lanes; clock: its "SAMPLE HOLD CLOCK IN" lanes (read
    // only for Signal); k: the tracking coefficient 1 - 1/(0.00011 fs).
    template <class L = NativeLanes>
    static void Step(float output[4], const float input[4], SampleHoldClock mode, const float* clock,
                     bool switchPressed, float k)
    {
        using F = typename L::F;
        if (mode == SampleHoldClock::Switch && switchPressed)
            return;
        const F in = F::Load(input);
        const F tracked = (F::Load(output) - in) * F::Broadcast(k) + in;
        if (mode == SampleHoldClock::Signal)
            StoreMasked(output, F::Load(clock) >= F::Broadcast(kClockThreshold), tracked);
        else
            tracked.Store(output);
    }
};

}  // namespace pelm::synth
