// The voice amplifier (envelope 2 with the initial gain) and the patch-panel
// amplifier ("VCA IN" → "VCA OUT" under "VCA CONTROL IN").

#include <algorithm>

#include "engine/HalvoDsp.h"
#include "engine/ShapeTables.h"

namespace pelm::z4410::halvo {

void CHalvoDsp::StepVoiceAmplifier() {
    const ShapeTables& t = ShapeTables::Instance();
    const float xa = (perSample_.Value(kSmoothExt1Amplifier) - 2.0f) * (control_.Value(kBankExtModValue1) - 1.5f);
    for (int32_t bi = 0; bi < layout_.blocksInUse; ++bi) {
        VoiceBlock& b = blocks_[bi];
        const float* initialGain = signals_.Input(bi, kJackVcaIniGainIn);
        for (int32_t p = 0; p < kLanesPerBlock; ++p) {
            if (!LaneActive(b, p)) continue;
            const float m = std::clamp(xa + b.ampOffset[p] + 0.5f, 0.00001f, 1.0f);
            const float ctl = (std::max(0.00001f, initialGain[p]) + b.eg2AmpOut[p]) * 1500.0f;
            b.ampOut[p] = AmplifierGain(t, b.lpfOut[p], ctl, m);
        }
    }
}

void CHalvoDsp::StepPatchAmplifier() {
    if (!patch_.OutputConnected(kJackVcaOut)) return;
    for (int32_t bi = 0; bi < layout_.blocksInUse; ++bi) {
        VoiceBlock& b = blocks_[bi];
        const float* in = signals_.Input(bi, kJackVcaIn);
        if (in == nullptr) {
            std::fill(std::begin(b.vcaLag), std::end(b.vcaLag), 0.0f);
            std::fill(std::begin(b.vcaOut), std::end(b.vcaOut), 0.0f);
            continue;
        }
        const float* control = signals_.Input(bi, kJackVcaControlIn);
        for (int32_t p = 0; p < kLanesPerBlock; ++p) {
            float c = 2.5f * control[p];
            if (!(c > 0.00001f)) c = 0.00001f;  // also catches NaN
            c = std::min(c, 1.0f);
            const float k = rates_.lag[static_cast<size_t>(1024.0f * c)];
            b.vcaLag[p] = (b.vcaLag[p] - c) * k + c;
            b.vcaOut[p] = in[p] * b.vcaLag[p];
        }
    }
}

}  // namespace pelm::z4410::halvo
