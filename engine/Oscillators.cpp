#include "engine/Oscillators.h"

#include <algorithm>
#include <limits>
#include <type_traits>

#include "engine/VoiceEngine.h"
#include "engine/LaneGroup.h"
#include "engine/Noise.h"
#include "engine/NoiseFilterLanes.h"
#include "engine/OscillatorKernels.h"
#include "engine/PitchConverter.h"

namespace pelm::synth {

namespace {

// One oscillator's increments and rows from its pitch sums. Equal sums give
// equal increments and rows: the one pair of equal floats with other bits,
// +0 and -0, both clamp to the bottom step, and a NaN equals nothing.
HALVO_LANE_INLINE void KeepOscillatorIncrements(NativeLanes::F pitch, const OscillatorFrame& f, bool pitchesKept,
                                                float* keptPitch, float* increment, int32_t* row) {
    using L = NativeLanes;
    using F = L::F;
    if (pitchesKept && (pitch == F::Load(keptPitch)).Bits() == L::kAllBits) return;
    F next;
    PhaseIncrementLanes<L>(pitch, f, next).Store(row);
    next.Store(increment);
    pitch.Store(keptPitch);
}

}  // namespace

void KeepPhaseIncrements(VoiceBlock& b, const OscillatorFrame& vco1, const OscillatorFrame& vco2, bool pitchesKept) {
    using L = NativeLanes;
    KeepOscillatorIncrements(Vco1PitchLanes<L>(b, vco1), vco1, pitchesKept, b.vco1KeptPitch, b.vco1Increment,
                             b.vco1Row);
    KeepOscillatorIncrements(Vco2PitchLanes<L>(b, vco2), vco2, pitchesKept, b.vco2KeptPitch, b.vco2Increment,
                             b.vco2Row);
}

#define HALVO_INSTANTIATE(L)                                           \
    template OscillatorStage Vco1Stage<L>(int32_t waveform, bool ringReady); \
    template OscillatorStage Vco2Stage<L>(int32_t waveform);
HALVO_FOR_EACH_LANES(HALVO_INSTANTIATE)
#undef HALVO_INSTANTIATE

// The vector path: one block, and two and four blocks in lockstep.
using LockstepLanes2 = GroupLanes<NativeLanes, 2>;
using LockstepLanes4 = GroupLanes<NativeLanes, 4>;
template OscillatorStage Vco1Stage<NativeLanes, true>(int32_t waveform, bool ringReady);
template OscillatorStage Vco2Stage<NativeLanes, true>(int32_t waveform);
template OscillatorStage Vco1Stage<LockstepLanes2, true>(int32_t waveform, bool ringReady);
template OscillatorStage Vco2Stage<LockstepLanes2, true>(int32_t waveform);
template OscillatorStage Vco1Stage<LockstepLanes4, true>(int32_t waveform, bool ringReady);
template OscillatorStage Vco2Stage<LockstepLanes4, true>(int32_t waveform);

SpanNoiseFilters EightLaneSpanNoiseFilters() {
#if defined(__x86_64__)
    static const SpanNoiseFilters chosen = __builtin_cpu_supports("avx2") ? avx2::SpanNoiseFiltersOnPairs : nullptr;
    return chosen;
#else
    return nullptr;
#endif
}

namespace halvo {

void VoiceEngine::SelectOscillatorStages() {
    const bool ring = vco2Waveform_ == kVco2RingMod;
    vco1Stage_ = Vco1Stage<NativeLanes, true>(vco1Waveform_, ring);
    vco2Stage_ = Vco2Stage<NativeLanes, true>(vco2Waveform_);
    vco1ReferenceStage_ = Vco1Stage<ScalarLanes>(vco1Waveform_, ring);
    vco2ReferenceStage_ = Vco2Stage<ScalarLanes>(vco2Waveform_);
    vco1Lockstep_ = {vco1Stage_, Vco1Stage<GroupLanes<NativeLanes, 2>, true>(vco1Waveform_, ring),
                     Vco1Stage<GroupLanes<NativeLanes, 4>, true>(vco1Waveform_, ring)};
    vco2Lockstep_ = {vco2Stage_, Vco2Stage<GroupLanes<NativeLanes, 2>, true>(vco2Waveform_),
                     Vco2Stage<GroupLanes<NativeLanes, 4>, true>(vco2Waveform_)};
    singleLaneChains_ = SingleLaneChains(vco1Waveform_, vco2Waveform_);
    if (const EightLaneChain* eight = EightLaneVoiceChain()) {
        vco1EightLane_ = eight->vco1Stage(vco1Waveform_, ring);
        vco2EightLane_ = eight->vco2Stage(vco2Waveform_);
    }
}

// The shared register steps once per lane in use, in lane order, and each
// lane's raw value goes through its white and pink filters.
template <class L>
void VoiceEngine::StepNoise() {
    using F = typename L::F;
    const NoiseFilterLanes<L> noise(rates_);
    // Locals: the stores below may alias anything, so members would be read again.
    uint32_t reg = noiseRegister_;
    const int32_t fullBlocks = layout_.totalLanes / kLanesPerBlock;
    const int32_t restLanes = layout_.totalLanes % kLanesPerBlock;
    VoiceBlock* const blocks = blocks_.data();
    if constexpr (std::is_same_v<L, NativeLanes>) {
        // All lanes' steps at once; the reference kernels step block by block.
        uint32_t bits = kNoiseJump.Next(reg, layout_.totalLanes);
        noiseRegister_ = reg;
        for (int32_t bi = 0; bi < fullBlocks; ++bi, bits <<= 4)
            noise.Run(blocks[bi], F::Load(NoiseJump::Raw4(bits >> 28)), AllLanes{});
        if (restLanes != 0)
            noise.Run(blocks[fullBlocks], F::Load(NoiseJump::Raw4(bits >> 28)), L::M::FromBits(FirstLaneBits(restLanes)));
        return;
    }
    for (int32_t bi = 0; bi < fullBlocks; ++bi) noise.Run(blocks[bi], F::Load(kNoiseSteps4.Next(reg)), AllLanes{});
    if (restLanes != 0) {
        alignas(16) float raw[kLanesPerBlock] = {};
        for (int32_t p = 0; p < restLanes; ++p) raw[p] = NextNoise(reg);
        noise.Run(blocks[fullBlocks], F::Load(raw), L::M::FromBits(FirstLaneBits(restLanes)));
    }
    noiseRegister_ = reg;
}

namespace {

// Semitones of control voltages cv. With kKeep the converter's look-ups are
// skipped while every active lane's voltage equals the kept one (equal
// voltages give equal semitones: +0 and -0 both give 0, and a NaN, which
// marks a pair as unknown, equals nothing); the voltages and semitones of all
// four lanes are kept together, so each lane's pair always belongs together.
template <class L, bool kKeep>
HALVO_LANE_INLINE typename L::F KeptSemitoneLanes(const PitchConverter& converter, typename L::F cv,
                                                  [[maybe_unused]] uint32_t bits, [[maybe_unused]] float* keptCv,
                                                  [[maybe_unused]] float* keptSemitones) {
    using F = typename L::F;
    if constexpr (kKeep) {
        if (((cv == F::Load(keptCv)).Bits() & bits) == bits) return F::Load(keptSemitones);
        const F semitones = converter.SemitoneLanes<L>(cv);
        cv.Store(keptCv);
        semitones.Store(keptSemitones);
        return semitones;
    } else {
        return converter.SemitoneLanes<L>(cv);
    }
}

}  // namespace

void VoiceEngine::StepSpanNoiseFilters(uint32_t todo, int32_t samples) {
    if (eightLaneNoise_ != nullptr) {
        SpanNoiseInputs in;
        in.bits = span_.noiseBits.data();
        in.samples = samples;
        in.raw8 = kNoiseJump.Raw8Table();
        in.whitePole = rates_.whiteNoisePole;
        in.pinkPole = rates_.pinkNoisePole;
        in.totalLanes = layout_.totalLanes;
        eightLaneNoise_(blocks_.data(), todo, in);
        return;
    }
    using F = NativeLanes::F;
    const NoiseFilterLanes<NativeLanes> noise(rates_);
    const auto store = [&](int32_t bi, F w, F p) HALVO_LANE_INLINE_LAMBDA {
        // Lanes not in use keep their values, as they do sample by sample.
        const auto inUse = NativeLanes::M::FromBits(FirstLaneBits(layout_.LanesInBlock(bi)));
        StoreMasked(blocks_[bi].whiteNoise, inUse, w);
        StoreMasked(blocks_[bi].pinkNoise, inUse, p);
    };
    // The raw values of block bi at sample s.
    const auto raw = [&](int32_t bi, int32_t s) HALVO_LANE_INLINE_LAMBDA {
        return F::Load(NoiseJump::Raw4(span_.noiseBits[s] >> (28 - kLanesPerBlock * bi) & 0xfu));
    };
    // Two blocks at a time: they share the loop and interleave their chains.
    while (todo != 0) {
        const auto a = static_cast<int32_t>(__builtin_ctz(todo));
        todo &= todo - 1;
        F wa = F::Load(blocks_[a].whiteNoise), pa = F::Load(blocks_[a].pinkNoise);
        if (todo == 0) {
            for (int32_t s = 0; s < samples; ++s) noise.Step(raw(a, s), wa, pa);
            store(a, wa, pa);
            break;
        }
        const auto b = static_cast<int32_t>(__builtin_ctz(todo));
        todo &= todo - 1;
        F wb = F::Load(blocks_[b].whiteNoise), pb = F::Load(blocks_[b].pinkNoise);
        for (int32_t s = 0; s < samples; ++s) {
            noise.Step(raw(a, s), wa, pa);
            noise.Step(raw(b, s), wb, pb);
        }
        store(a, wa, pa);
        store(b, wb, pb);
    }
}

VoiceEngine::PitchFrame VoiceEngine::MakePitchFrame() const {
    const float x2 = control_.Value(kBankExtModValue2) - 1.5f;
    PitchFrame f;
    f.fine = control_.Value(kBankFineTune) - 3.0f;
    f.mgDepth = (control_.Value(kBankPitchMgDepth) - kMgDepthScale) +
                2.0f * (control_.Value(kBankExt2Fm) - 2.0f * kMgDepthScale) * x2;
    f.egDepth = control_.Value(kBankPitchEgDepth) - kMgDepthScale;
    return f;
}

template <class L>
void VoiceEngine::StepPitch() {
    if (!AnyLaneActive()) return;
    StepPitchBlocks<L>(MakePitchFrame(), BlockBits(0, layout_.blocksInUse));
}

template <class L>
void VoiceEngine::StepPitchBlocks(const PitchFrame& frame, uint32_t todo) {
    using F = typename L::F;
    // The reference kernels convert every voltage; the vector path keeps the
    // semitones while the voltages stay (a held note without glide).
    constexpr bool kKeep = std::is_same_v<L, NativeLanes>;
    const PitchConverter& converter = PitchConverter::Instance();
    const F fine = F::Broadcast(frame.fine);
    const F mgDepth = F::Broadcast(frame.mgDepth);
    const F egDepth = F::Broadcast(frame.egDepth);
    const F zero = F::Broadcast(0.0f), depthScale = F::Broadcast(kMgDepthScale);
    for (; todo != 0; todo &= todo - 1) {
        const auto bi = static_cast<int32_t>(__builtin_ctz(todo));
        VoiceBlock& b = blocks_[bi];
        const float* cv1 = signals_.Input(bi, kJackVcoCvIn);
        const float* cv2 = signals_.Input(bi, kJackVco2CvIn);
        const uint32_t bits = ActiveLaneBits(b);
        if constexpr (kKeep) {
            if (((semitonesKept_ >> bi) & 1u) == 0) {
                FillLanes(b.vco1KeptCv, std::numeric_limits<float>::quiet_NaN());
                FillLanes(b.vco2KeptCv, std::numeric_limits<float>::quiet_NaN());
                semitonesKept_ |= 1u << bi;
            }
        }
        ForActiveLanes<L>(bits, [&](auto active) HALVO_LANE_INLINE_LAMBDA {
            const F mod = Clamp(mgDepth + F::Load(b.fmOffset), zero, depthScale) *
                              F::Load(signals_.Input(bi, kJackTotalIn)) +
                          F::Load(signals_.Input(bi, kJackVcoFreqIn)) * egDepth;
            const F semitones1 =
                KeptSemitoneLanes<L, kKeep>(converter, F::Load(cv1), bits, b.vco1KeptCv, b.vco1KeptSemitones);
            StoreMasked(b.vco1Pitch, active, semitones1 + fine + mod);
            const F semitones2 = cv2 == nullptr ? semitones1
                                                : KeptSemitoneLanes<L, kKeep>(converter, F::Load(cv2), bits, b.vco2KeptCv, b.vco2KeptSemitones);
            StoreMasked(b.vco2Pitch, active, semitones2 + fine + mod);
        });
    }
}

#define HALVO_INSTANTIATE(L)                          \
    template void VoiceEngine::StepNoise<L>();                                     \
    template void VoiceEngine::StepPitch<L>();  \
    template void VoiceEngine::StepPitchBlocks<L>(const PitchFrame&, uint32_t);
HALVO_FOR_EACH_LANES(HALVO_INSTANTIATE)
#undef HALVO_INSTANTIATE

}  // namespace halvo

}  // namespace pelm::synth
