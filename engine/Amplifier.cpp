// The patch-panel amplifier ("VCA IN" → "VCA OUT" under "VCA CONTROL IN").

#include <algorithm>

#include "engine/VoiceEngine.h"

namespace pelm::synth::halvo {

// Runs only while VCA OUT is connected; otherwise every block's vcaLag and vcaOut keep their
// previous contents.
template <class L>
void VoiceEngine::StepPatchAmplifier() {
    using F = typename L::F;
    if (!patch_.OutputConnected(kJackVcaOut)) return;
    const F floor = F::Broadcast(0.00001f), one = F::Broadcast(1.0f);
    for (int32_t bi = 0; bi < layout_.blocksInUse; ++bi) {
        VoiceBlock& b = blocks_[bi];
        const float* in = signals_.Input(bi, kJackVcaIn);
        // A block with nothing at VCA IN gets its lag state and output zeroed, so the lag restarts
        // from 0 when the input is reconnected.
        if (in == nullptr) {
            std::fill(std::begin(b.vcaLag), std::end(b.vcaLag), 0.0f);
            std::fill(std::begin(b.vcaOut), std::end(b.vcaOut), 0.0f);
            continue;
        }
        // The control is scaled by 2.5 and clamped to 0.00001..1; for example, 0.16 becomes 0.4.
        const F c = Min(Max(F::Broadcast(2.5f) * F::Load(signals_.Input(bi, kJackVcaControlIn)), floor), one);
        // The lag table has 1025 entries, so c = 1 reads index 1024 and c = 0.4 reads index 409.
        const F k = Gather(rates_.lag.data(), Truncate(F::Broadcast(1024.0f) * c));
        // A one-pole glide toward c: lag = c + k·(previous - c), with k taken from the control
        // level itself.
        const F lag = (F::Load(b.vcaLag) - c) * k + c;
        lag.Store(b.vcaLag);
        (F::Load(in) * lag).Store(b.vcaOut);
    }
}

#define HALVO_INSTANTIATE(L) template void VoiceEngine::StepPatchAmplifier<L>();
HALVO_FOR_EACH_LANES(HALVO_INSTANTIATE)
#undef HALVO_INSTANTIATE

}  // namespace pelm::synth::halvo
