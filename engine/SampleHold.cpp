#include "engine/SampleHold.h"

#include "engine/VoiceEngine.h"

namespace pelm::synth::halvo {

template <class L>
void VoiceEngine::StepSampleHold()
{
    // Nobody hears the sample and hold without a cable on its output; its
    // output keeps its last value meanwhile.
    if (!patch_.OutputConnected(kJackSampleHoldOut))
        return;
    for (int32_t b = 0; b < layout_.blocksInUse; ++b) {
        const float* clock = signals_.Input(b, kJackSampleHoldClockIn);
        SampleHoldClock mode = SampleHoldClock::Signal;
        if (clock == nullptr)
            mode = SampleHoldClock::None;
        else if (signals_.FromMomentarySwitch(b, kJackSampleHoldClockIn))
            mode = SampleHoldClock::Switch;
        SampleHold::Step<L>(blocks_[b].sampleHoldOut, signals_.Input(b, kJackSampleHoldIn), mode, clock,
                         switchPressed_, rates_.sampleHoldTrack);
    }
}

#define HALVO_INSTANTIATE(L) template void VoiceEngine::StepSampleHold<L>();
HALVO_FOR_EACH_LANES(HALVO_INSTANTIATE)
#undef HALVO_INSTANTIATE

}  // namespace pelm::synth::halvo
