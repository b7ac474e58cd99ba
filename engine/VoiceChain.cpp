// Steps 11 and 12 of the sample: both oscillators, the mixer, the high-pass
// and low-pass filters, the voice amplifier and the voice sum with its lane
// copies, the unison spread and the soft clip.
//
// The chain runs one voice block at a time. Lanes of different blocks meet
// only in the stereo sum, so this gives what running each stage over all
// blocks gives, while a block's signals stay in registers from stage to stage.

#include <algorithm>
#include <type_traits>

#include "engine/Filters.h"
#include "engine/HalvoDsp.h"
#include "engine/ShapeTables.h"

namespace pelm::z4410::halvo {

namespace {

constexpr float kPhonesGain = 5.744681f;
constexpr float kPhonesLimit = 0.186666f;

float SoftClip(float x) {
    const float c = std::clamp(2.0f * x * 0.66666f, -1.0f, 1.0f);
    return 1.5f * c - 0.5f * c * c * c;
}

}  // namespace

template <class L>
void CHalvoDsp::StepVoices() {
    using F = typename L::F;
    using I = typename L::I;

    // Oscillators: the global pitch and pulse-width terms of this sample.
    const float bend = bendRange_ * control_.Value(kBankPitchBend);
    const float x1 = control_.Value(kBankExtModValue1) - 1.5f;
    OscillatorFrame vco1{waves_, rates_.phaseIncrement.data()};
    OscillatorFrame vco2 = vco1;
    vco1.global = bend + vco1Scale_ + static_cast<float>(transpose_);
    vco1.pulseWidth =
        2.0f * x1 * (control_.Value(kBankExt1PulseWidth) - 2.0f) + (control_.Value(kBankPulseWidth) - 1.0f);
    vco2.global = 48.0f * x1 * (control_.Value(kBankExt1Vco2Pitch) - 2.0f) + vco2Scale_ +
                  (control_.Value(kBankVco2Tune) - 36.0f) + bend + static_cast<float>(transpose_);
    constexpr bool kNative = std::is_same_v<L, NativeLanes>;
    const OscillatorStage stage1 = kNative ? vco1Stage_ : vco1ReferenceStage_;
    const OscillatorStage stage2 = kNative ? vco2Stage_ : vco2ReferenceStage_;

    // Mixer: both levels and the floor of white noise.
    const F level1 = F::Broadcast(control_.Value(kBankVco1Level) - 1.0f);
    const F level2 = F::Broadcast(control_.Value(kBankVco2Level) - 1.0f);
    const F noiseFloor = F::Broadcast(0.0001f);
    const ShapeTables& shapes = ShapeTables::Instance();
    // Voice amplifier: the global term of external modulation 1.
    const F xa = F::Broadcast((perSample_.Value(kSmoothExt1Amplifier) - 2.0f) * x1);
    const F half = F::Broadcast(0.5f), gainFloor = F::Broadcast(0.00001f), one = F::Broadcast(1.0f);
    const F zero = F::Broadcast(0.0f);
    // Voice sum: each lane position keeps its own running sum across the
    // blocks; the four meet at the end, in the same order on every path.
    const F volume = F::Broadcast(perSample_.Value(kSmoothVolume) - 1.0f);
    const F phonesGain = F::Broadcast(kPhonesGain);
    const F phonesHigh = F::Broadcast(kPhonesLimit), phonesLow = F::Broadcast(-kPhonesLimit);
    F left = zero, right = zero;

    for (int32_t bi = 0; bi < layout_.blocksInUse; ++bi) {
        VoiceBlock& b = blocks_[bi];
        const uint32_t bits = ActiveLaneBits(b);
        if (bits == 0) continue;
        stage1(b, vco1);
        stage2(b, vco2);
        const float* ext = signals_.Input(bi, kJackExtSignalIn);
        const float* initialGain = signals_.Input(bi, kJackVcaIniGainIn);
        ForActiveLanes<L>(bits, [&](auto active) HALVO_LANE_INLINE_LAMBDA {
            const F mix = level1 * F::Load(b.vco1Out) + level2 * F::Load(b.vco2Out) +
                          noiseFloor * F::Load(b.whiteNoise) + F::Load(ext);
            StoreMasked(b.mixerSum, active, mix);
            const F high = HighPassLanes<L>(shapes, b, active, mix);
            const F low = LowPassLanes<L>(shapes, b, active, high * F::Broadcast(kLowPassInputGain));

            const F m = Clamp(xa + F::Load(b.ampOffset) + half, gainFloor, one);
            const F ctl = (Max(F::Load(initialGain), gainFloor) + F::Load(b.eg2AmpOut)) * F::Broadcast(1500.0f);
            const F amp = AmplifierLanes<L>(shapes, low, ctl, m);
            StoreMasked(b.ampOut, active, amp);

            // A lane without a velocity never reaches the sum.
            const auto sounding = Restrict(active, I::Load(b.velocity) != I::Broadcast(0));
            const F v = volume * amp;
            StoreMasked(b.signalOut, sounding, Flush((v + F::Load(b.signalOut)) * half));
            const I route = I::Load(b.laneRoute);
            left = left + Select(sounding & (route != I::Broadcast(2)), v, zero);
            right = right + Select(sounding & (route != I::Broadcast(1)), v, zero);
            const F phones = Clamp(phonesGain * v, phonesLow, phonesHigh);
            StoreMasked(b.phonesOut, sounding, Flush((phones + F::Load(b.phonesOut)) * half));
        });
    }

    const float l0 = HorizontalSum(left);
    const float r0 = HorizontalSum(right);
    const float spread = perSample_.Value(kSmoothSpread) - 1.0f;
    const float c = (1.0f - spread) * 0.5f;
    sumLeft_ = SoftClip((1.0f - c) * l0 + c * r0);
    sumRight_ = SoftClip((1.0f - c) * r0 + c * l0);
}

#define HALVO_INSTANTIATE(L) template void CHalvoDsp::StepVoices<L>();
HALVO_FOR_EACH_LANES(HALVO_INSTANTIATE)
#undef HALVO_INSTANTIATE

}  // namespace pelm::z4410::halvo
