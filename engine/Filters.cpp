#include "engine/Filters.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "engine/VoiceEngine.h"

namespace pelm::synth {

// Below index 1 the interpolation is c[0] + (c[1] - c[0])·index. While the
// term stays under a quarter of the spacing of floats next to c[0] (the
// smaller one, below or above), the sum rounds back to c[0]; the rounding of
// the difference and the product is far smaller than that margin.
float CutoffBottomEnd(const Curve& pole, const Curve& fbPole, const Curve& maxPeak) {
    double end = 0.5;
    for (const Curve* c : {&pole, &fbPole, &maxPeak}) {
        const float at = (*c)[0];
        const double step = std::fabs(static_cast<double>((*c)[1]) - static_cast<double>(at));
        if (step == 0.0) continue;
        const double spacing = std::min<double>(std::nextafter(at, std::numeric_limits<float>::infinity()) - at,
                                                at - std::nextafter(at, -std::numeric_limits<float>::infinity()));
        end = std::min(end, spacing / 4.0 / step);
    }
    float bottomEnd = static_cast<float>(end);
    if (static_cast<double>(bottomEnd) > end) bottomEnd = std::nextafter(bottomEnd, 0.0f);
    return std::max(bottomEnd, kMinCutoffIndex);
}

namespace halvo {

namespace {

// Where one filter's coefficients of a block go, and the index and peak the
// vector path keeps beside them.
struct CoefficientFields {
    float* pole;
    float* fbPole;
    float* peak;
    float* keptIndex;
    float* keptPeak;
    float bottomEnd;  // CutoffBottomEnd of the filter's curves
};

// One filter's coefficients of the active lanes at cutoff index `index` and
// peak `peak`. With kKeep the table look-ups are skipped while every active
// lane's table index (CutoffTableIndex: a cutoff anywhere below the point
// where the tables' bottom entry holds still counts as unchanged) and peak
// equal the kept ones. Equal inputs give
// equal coefficients: the one pair of equal floats with other bits, +0 and
// -0, can only be a peak, and either gives the smallest peak; a NaN peak
// equals nothing.
template <class L, bool kKeep, class Mask>
HALVO_LANE_INLINE void UpdateCoefficients(Mask active, [[maybe_unused]] uint32_t bits, const Curve& pole,
                                          const Curve& fbPole, const Curve& maxPeak, typename L::F index,
                                          typename L::F peak, const CoefficientFields& out) {
    using F = typename L::F;
    if constexpr (kKeep) {
        index = CutoffTableIndex<L>(index, out.bottomEnd);
        const auto same = (index == F::Load(out.keptIndex)) & (peak == F::Load(out.keptPeak));
        if ((same.Bits() & bits) == bits) return;
        StoreMasked(out.keptIndex, active, index);
        StoreMasked(out.keptPeak, active, peak);
    }
    const auto c = CutoffCoefficientLanes<L>(pole, fbPole, maxPeak, index, peak);
    StoreMasked(out.pole, active, c.pole);
    StoreMasked(out.fbPole, active, c.fbPole);
    StoreMasked(out.peak, active, c.peak);
}

}  // namespace

VoiceEngine::CutoffFrame VoiceEngine::MakeCutoffFrame() const {
    const float x1 = control_.Value(kBankExtModValue1) - 1.5f;
    const float x2 = control_.Value(kBankExtModValue2) - 1.5f;
    auto bank = [this](int32_t e) { return control_.Value(e); };
    CutoffFrame f;
    f.mgH = (bank(kBankHpfMgDepth) - kFilterModScale) + 2.0f * (bank(kBankExt2HpfMgDepth) - kExtFilterModOffset) * x2;
    f.baseH = (bank(kBankHpfCutoff) - 128.0f) + 2.0f * (bank(kBankExt1HpfCutoff) - 256.0f) * x1 +
              2.0f * (bank(kBankExt2HpfCutoff) - 256.0f) * x2;
    f.egH = bank(kBankHpfEgDepth) - kFilterModScale;
    f.mgL = (bank(kBankLpfMgDepth) - kFilterModScale) + 2.0f * (bank(kBankExt2LpfMgDepth) - kExtFilterModOffset) * x2;
    f.baseL = (bank(kBankLpfCutoff) - 128.0f) + 2.0f * (bank(kBankExt1LpfCutoff) - 256.0f) * x1 +
              2.0f * (bank(kBankExt2LpfCutoff) - 256.0f) * x2;
    f.egL = bank(kBankLpfEgDepth) - kFilterModScale;
    f.peakH = bank(kBankHpfPeak);
    f.peakL = bank(kBankLpfPeak);
    return f;
}

template <class L>
void VoiceEngine::StepCutoff() {
    if (!AnyLaneActive()) return;
    StepCutoffBlocks<L>(MakeCutoffFrame(), BlockBits(0, layout_.blocksInUse));
}

template <class L>
void VoiceEngine::StepCutoffBlocks(const CutoffFrame& frame, uint32_t blocks) {
    using F = typename L::F;
    const F mgH = F::Broadcast(frame.mgH), baseH = F::Broadcast(frame.baseH), egH = F::Broadcast(frame.egH);
    const F mgL = F::Broadcast(frame.mgL), baseL = F::Broadcast(frame.baseL), egL = F::Broadcast(frame.egL);
    const F peakH = F::Broadcast(frame.peakH);
    const F peakL = F::Broadcast(frame.peakL);
    const F zero = F::Broadcast(0.0f), one = F::Broadcast(1.0f), minusOne = F::Broadcast(-1.0f);
    const F modScale = F::Broadcast(kFilterModScale);

    // The reference kernels compute every coefficient; the vector path keeps
    // them while their inputs stay (a held note without cutoff modulation).
    constexpr bool kKeep = std::is_same_v<L, NativeLanes>;
    if constexpr (kKeep) {
        const float none = std::numeric_limits<float>::quiet_NaN();
        // The tables change only between render calls, where every kept
        // value is forgotten.
        if ((blocks & ~cutoffKept_) != 0) {
            hpfBottomEnd_ = CutoffBottomEnd(rates_.hpfPole, rates_.fbPole, curves_.maxPeak);
            lpfBottomEnd_ = CutoffBottomEnd(rates_.lpfPole, rates_.fbPole, curves_.maxPeak);
        }
        for (uint32_t todo = blocks & ~cutoffKept_; todo != 0; todo &= todo - 1) {
            VoiceBlock& b = blocks_[__builtin_ctz(todo)];
            for (float* kept : {b.hpfKeptIndex, b.hpfKeptPeak, b.lpfKeptIndex, b.lpfKeptPeak}) FillLanes(kept, none);
        }
        cutoffKept_ |= blocks;
    }

    for (uint32_t todo = blocks; todo != 0; todo &= todo - 1) {
        const auto bi = static_cast<int32_t>(__builtin_ctz(todo));
        VoiceBlock& b = blocks_[bi];
        const uint32_t bits = ActiveLaneBits(b);
        ForActiveLanes<L>(bits, [&](auto active) HALVO_LANE_INLINE_LAMBDA {
            const F t = Clamp(F::Load(signals_.Input(bi, kJackTotalIn)), minusOne, one);
            const F hpfIn = Clamp(F::Load(signals_.Input(bi, kJackHpfCutoffIn)), minusOne, one);
            const F lpfIn = Clamp(F::Load(signals_.Input(bi, kJackLpfCutoffIn)), minusOne, one);
            const F drift = F::Load(b.drift);
            const F high = Clamp(mgH + F::Load(b.hpfMgOffset2), zero, modScale) * t + baseH + F::Load(b.hpfOffset1) +
                           F::Load(b.hpfOffset2) + hpfIn * egH + drift;
            const F low = Clamp(mgL + F::Load(b.lpfMgOffset2), zero, modScale) * t + baseL + F::Load(b.lpfOffset1) +
                          F::Load(b.lpfOffset2) + lpfIn * egL + drift;
            UpdateCoefficients<L, kKeep>(active, bits, rates_.hpfPole, rates_.fbPole, curves_.maxPeak, high, peakH,
                                         {b.hpfPole, b.hpfFbPole, b.hpfPeak, b.hpfKeptIndex, b.hpfKeptPeak, hpfBottomEnd_});
            UpdateCoefficients<L, kKeep>(active, bits, rates_.lpfPole, rates_.fbPole, curves_.maxPeak, low, peakL,
                                         {b.lpfPole, b.lpfFbPole, b.lpfPeak, b.lpfKeptIndex, b.lpfKeptPeak, lpfBottomEnd_});
        });
    }
}

#define HALVO_INSTANTIATE(L)                 \
    template void VoiceEngine::StepCutoff<L>(); \
    template void VoiceEngine::StepCutoffBlocks<L>(const CutoffFrame&, uint32_t);
HALVO_FOR_EACH_LANES(HALVO_INSTANTIATE)
#undef HALVO_INSTANTIATE

}  // namespace halvo

}  // namespace pelm::synth
