#include "engine/Filters.h"

#include "engine/HalvoDsp.h"

namespace pelm::z4410::halvo {

template <class L>
void CHalvoDsp::StepCutoff() {
    using F = typename L::F;
    if (!AnyLaneActive()) return;
    const float x1 = control_.Value(kBankExtModValue1) - 1.5f;
    const float x2 = control_.Value(kBankExtModValue2) - 1.5f;
    auto bank = [this](int32_t e) { return control_.Value(e); };
    const F mgH = F::Broadcast((bank(kBankHpfMgDepth) - kFilterModScale) +
                               2.0f * (bank(kBankExt2HpfMgDepth) - kExtFilterModOffset) * x2);
    const F baseH = F::Broadcast((bank(kBankHpfCutoff) - 128.0f) + 2.0f * (bank(kBankExt1HpfCutoff) - 256.0f) * x1 +
                                 2.0f * (bank(kBankExt2HpfCutoff) - 256.0f) * x2);
    const F egH = F::Broadcast(bank(kBankHpfEgDepth) - kFilterModScale);
    const F mgL = F::Broadcast((bank(kBankLpfMgDepth) - kFilterModScale) +
                               2.0f * (bank(kBankExt2LpfMgDepth) - kExtFilterModOffset) * x2);
    const F baseL = F::Broadcast((bank(kBankLpfCutoff) - 128.0f) + 2.0f * (bank(kBankExt1LpfCutoff) - 256.0f) * x1 +
                                 2.0f * (bank(kBankExt2LpfCutoff) - 256.0f) * x2);
    const F egL = F::Broadcast(bank(kBankLpfEgDepth) - kFilterModScale);
    const F peakH = F::Broadcast(bank(kBankHpfPeak));
    const F peakL = F::Broadcast(bank(kBankLpfPeak));
    const F zero = F::Broadcast(0.0f), one = F::Broadcast(1.0f), minusOne = F::Broadcast(-1.0f);
    const F modScale = F::Broadcast(kFilterModScale);

    for (int32_t bi = 0; bi < layout_.blocksInUse; ++bi) {
        VoiceBlock& b = blocks_[bi];
        ForActiveLanes<L>(ActiveLaneBits(b), [&](auto active) HALVO_LANE_INLINE_LAMBDA {
            const F t = Clamp(F::Load(signals_.Input(bi, kJackTotalIn)), minusOne, one);
            const F hpfIn = Clamp(F::Load(signals_.Input(bi, kJackHpfCutoffIn)), minusOne, one);
            const F lpfIn = Clamp(F::Load(signals_.Input(bi, kJackLpfCutoffIn)), minusOne, one);
            const F drift = F::Load(b.drift);
            const F high = Clamp(mgH + F::Load(b.hpfMgOffset2), zero, modScale) * t + baseH + F::Load(b.hpfOffset1) +
                           F::Load(b.hpfOffset2) + hpfIn * egH + drift;
            const F low = Clamp(mgL + F::Load(b.lpfMgOffset2), zero, modScale) * t + baseL + F::Load(b.lpfOffset1) +
                          F::Load(b.lpfOffset2) + lpfIn * egL + drift;
            const auto h = CutoffCoefficientLanes<L>(rates_.hpfPole, rates_.fbPole, curves_.maxPeak, high, peakH);
            const auto l = CutoffCoefficientLanes<L>(rates_.lpfPole, rates_.fbPole, curves_.maxPeak, low, peakL);
            StoreMasked(b.hpfPole, active, h.pole);
            StoreMasked(b.hpfFbPole, active, h.fbPole);
            StoreMasked(b.hpfPeak, active, h.peak);
            StoreMasked(b.lpfPole, active, l.pole);
            StoreMasked(b.lpfFbPole, active, l.fbPole);
            StoreMasked(b.lpfPeak, active, l.peak);
        });
    }
}

#define HALVO_INSTANTIATE(L) template void CHalvoDsp::StepCutoff<L>();
HALVO_FOR_EACH_LANES(HALVO_INSTANTIATE)
#undef HALVO_INSTANTIATE

}  // namespace pelm::z4410::halvo
