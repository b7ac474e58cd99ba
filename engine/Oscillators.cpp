#include "engine/Oscillators.h"

#include <algorithm>
#include <limits>
#include <type_traits>

#include "engine/HalvoDsp.h"
#include "engine/LaneGroup.h"
#include "engine/Noise.h"
#include "engine/PitchConverter.h"

namespace pelm::z4410 {

namespace {

static_assert(sizeof(HalvoWaveTables::Row) == sizeof(float) * (HalvoWaveTables::kLength + 1));
static_assert(sizeof(HalvoWaveTables::PulseRow) == sizeof(float) * HalvoWaveTables::kPulseOffsetLength);

// The tables as flat arrays: row r starts at r·(row length).
inline const float* Flat(const std::array<HalvoWaveTables::Row, HalvoWaveTables::kRows>& t) { return t[0].data(); }
inline const float* Flat(const std::array<HalvoWaveTables::PulseRow, HalvoWaveTables::kRows>& t) { return t[0].data(); }

// Advances an oscillator's phase and returns its table rows: from the pitch
// sum, or from what KeepPhaseIncrements left.
template <class L, bool kKept, class Mask, class Pitch>
HALVO_LANE_INLINE typename L::I AdvanceOscillator(float* phaseField, const float* increment, const int32_t* row,
                                                  const OscillatorFrame& f, Mask active, typename L::F& phase,
                                                  Pitch&& pitch) {
    using F = typename L::F;
    phase = F::Load(phaseField);
    typename L::I rows;
    if constexpr (kKept) {
        StepPhaseLanes(phase, F::Load(increment));
        rows = L::I::Load(row);
    } else {
        rows = AdvancePhaseLanes<L>(phase, pitch(), f);
    }
    StoreMasked(phaseField, active, phase);
    return rows;
}

template <class L, int32_t kWave, bool kRingReady, bool kKept, class Mask>
HALVO_LANE_INLINE void Vco1Lanes(VoiceBlock& b, const OscillatorFrame& f, Mask active) {
    using F = typename L::F;
    F phase;
    const auto row = AdvanceOscillator<L, kKept>(b.vco1Phase, b.vco1Increment, b.vco1Row, f, active, phase,
                                                 [&] { return Vco1PitchLanes<L>(b, f); });

    // The square only matters to VCO 2's ring modulation, so the plain pulse stage skips it.
    constexpr bool kSquare = kRingReady;
    constexpr bool kPulse = kWave == kVco1PulseWidth;
    const float* saw = Flat(f.waves->saw);
    const auto sawRow = RowStart<L, HalvoWaveTables::kLength + 1>(row);
    const F half = F::Broadcast(0.5f);
    F sawNow{}, pw{};
    if constexpr (kSquare || kPulse) {
        sawNow = ReadRowsLanes<L>(saw, sawRow, phase);
        pw = Clamp(F::Broadcast(f.pulseWidth) + F::Load(b.pulseWidthOffset), F::Broadcast(-1.0f), F::Broadcast(1.0f));
    }
    F out;
    if constexpr (kWave == kVco1Triangle)
        out = ReadRowsLanes<L>(Flat(f.waves->triangle), sawRow, phase);
    else if constexpr (kWave == kVco1Saw)
        out = F::Broadcast(kSawLevel) * ReadRowsLanes<L>(saw, sawRow, phase);
    else if constexpr (kPulse)
        out = (sawNow - ReadRowsLanes<L>(saw, sawRow, phase, half + half * pw)) * F::Broadcast(kPulseLevel);
    else
        out = F::Load(b.whiteNoise);
    StoreMasked(b.vco1Out, active, out);

    if constexpr (kSquare) {
        const F a = Clamp(Abs(pw), F::Broadcast(0.00001f), F::Broadcast(1.0f));
        const auto width = Truncate(F::Broadcast(1024.0f) * a);
        const auto offsetRow = RowStart<L, HalvoWaveTables::kPulseOffsetLength>(row);
        const F square = sawNow - ReadRowsLanes<L>(saw, sawRow, phase, half + half * a) +
                         Gather(Flat(f.waves->pulseOffset), offsetRow + width);
        StoreMasked(b.vco1Square, active, square);
    }
}

template <class L, int32_t kWave, bool kKept, class Mask>
HALVO_LANE_INLINE void Vco2Lanes(VoiceBlock& b, const OscillatorFrame& f, Mask active) {
    using F = typename L::F;
    F phase;
    const auto row = AdvanceOscillator<L, kKept>(b.vco2Phase, b.vco2Increment, b.vco2Row, f, active, phase,
                                                 [&] { return Vco2PitchLanes<L>(b, f); });

    const float* saw = Flat(f.waves->saw);
    const auto sawRow = RowStart<L, HalvoWaveTables::kLength + 1>(row);
    const F sawNow = ReadRowsLanes<L>(saw, sawRow, phase);
    F out;
    if constexpr (kWave == kVco2Saw) {
        out = F::Broadcast(kSawLevel) * sawNow;
    } else if constexpr (kWave == kVco2Pulse50) {
        out = (sawNow - ReadRowsLanes<L>(saw, sawRow, phase, F::Broadcast(0.5f))) * F::Broadcast(kPulseLevel);
    } else if constexpr (kWave == kVco2Pulse10) {
        out = (sawNow - ReadRowsLanes<L>(saw, sawRow, phase, F::Broadcast(0.95f))) * F::Broadcast(kPulseLevel);
    } else {
        const F zero = F::Broadcast(0.0f), one = F::Broadcast(1.0f), half = F::Broadcast(0.5f);
        const F offset = Gather(Flat(f.waves->pulseOffset), RowStart<L, HalvoWaveTables::kPulseOffsetLength>(row));
        const F s = Clamp((sawNow - ReadRowsLanes<L>(saw, sawRow, phase, half) + offset) * half, zero, one);
        const F a = Clamp(half * F::Load(b.vco1Square), zero, one);
        out = RingModulateLanes(s, a);
    }
    StoreMasked(b.vco2Out, active, out);
}

template <class L, int32_t kWave, bool kRingReady, bool kKept>
void Vco1(VoiceBlock& b, const OscillatorFrame& f) {
    ForActiveLanes<L>(ActiveBits<L>(b), [&](auto active) HALVO_LANE_INLINE_LAMBDA {
        Vco1Lanes<L, kWave, kRingReady, kKept>(b, f, active);
    });
}

template <class L, int32_t kWave, bool kKept>
void Vco2(VoiceBlock& b, const OscillatorFrame& f) {
    ForActiveLanes<L>(ActiveBits<L>(b), [&](auto active) HALVO_LANE_INLINE_LAMBDA {
        Vco2Lanes<L, kWave, kKept>(b, f, active);
    });
}

}  // namespace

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

template <class L, bool kKept>
OscillatorStage Vco1Stage(int32_t waveform, bool ringReady) {
    static constexpr OscillatorStage kPlain[4] = {
        Vco1<L, kVco1Triangle, false, kKept>, Vco1<L, kVco1Saw, false, kKept>,
        Vco1<L, kVco1PulseWidth, false, kKept>, Vco1<L, kVco1Noise, false, kKept>};
    static constexpr OscillatorStage kRing[4] = {
        Vco1<L, kVco1Triangle, true, kKept>, Vco1<L, kVco1Saw, true, kKept>,
        Vco1<L, kVco1PulseWidth, true, kKept>, Vco1<L, kVco1Noise, true, kKept>};
    const int32_t w = std::clamp(waveform, 0, 3);
    return ringReady ? kRing[w] : kPlain[w];
}

template <class L, bool kKept>
OscillatorStage Vco2Stage(int32_t waveform) {
    static constexpr OscillatorStage kStages[4] = {Vco2<L, kVco2Saw, kKept>, Vco2<L, kVco2Pulse50, kKept>,
                                                   Vco2<L, kVco2Pulse10, kKept>, Vco2<L, kVco2RingMod, kKept>};
    return kStages[std::clamp(waveform, 0, 3)];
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

namespace halvo {

void CHalvoDsp::SelectOscillatorStages() {
    const bool ring = vco2Waveform_ == kVco2RingMod;
    vco1Stage_ = Vco1Stage<NativeLanes, true>(vco1Waveform_, ring);
    vco2Stage_ = Vco2Stage<NativeLanes, true>(vco2Waveform_);
    vco1ReferenceStage_ = Vco1Stage<ScalarLanes>(vco1Waveform_, ring);
    vco2ReferenceStage_ = Vco2Stage<ScalarLanes>(vco2Waveform_);
    vco1Lockstep_ = {vco1Stage_, Vco1Stage<GroupLanes<NativeLanes, 2>, true>(vco1Waveform_, ring),
                     Vco1Stage<GroupLanes<NativeLanes, 4>, true>(vco1Waveform_, ring)};
    vco2Lockstep_ = {vco2Stage_, Vco2Stage<GroupLanes<NativeLanes, 2>, true>(vco2Waveform_),
                     Vco2Stage<GroupLanes<NativeLanes, 4>, true>(vco2Waveform_)};
}

namespace {

// One sample of a lane's white and pink noise filters from its raw value.
template <class L>
struct NoiseFilterLanes {
    using F = typename L::F;
    F white, pink, thirty = F::Broadcast(30.0f), one = F::Broadcast(1.0f), minusOne = F::Broadcast(-1.0f);

    explicit NoiseFilterLanes(const RateTables& rates)
        : white(F::Broadcast(rates.whiteNoisePole)), pink(F::Broadcast(rates.pinkNoisePole)) {}

    HALVO_LANE_INLINE void Step(F raw, F& whiteOut, F& pinkOut) const {
        whiteOut = raw + white * (whiteOut - raw);
        const F x = Clamp(thirty * whiteOut, minusOne, one);
        pinkOut = x + pink * (pinkOut - x);
    }

    // The filters of the lanes inUse of block b.
    template <class Mask>
    HALVO_LANE_INLINE void Run(VoiceBlock& b, F raw, Mask inUse) const {
        F w = F::Load(b.whiteNoise), p = F::Load(b.pinkNoise);
        Step(raw, w, p);
        StoreMasked(b.whiteNoise, inUse, w);
        StoreMasked(b.pinkNoise, inUse, p);
    }
};

}  // namespace

// The shared register steps once per lane in use, in lane order, and each
// lane's raw value goes through its white and pink filters.
template <class L>
void CHalvoDsp::StepNoise() {
    using F = typename L::F;
    const NoiseFilterLanes<L> noise(rates_);
    // Locals: the stores below may alias anything, so members would be read again.
    uint32_t reg = noiseRegister_;
    const int32_t fullBlocks = layout_.totalLanes / kLanesPerBlock;
    const int32_t restLanes = layout_.totalLanes % kLanesPerBlock;
    VoiceBlock* const blocks = blocks_.data();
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

void CHalvoDsp::StepNoiseRegister(float* raw) {
    // A local: the stores below may alias the member.
    uint32_t reg = noiseRegister_;
    const int32_t fullBlocks = layout_.totalLanes / kLanesPerBlock;
    const int32_t restLanes = layout_.totalLanes % kLanesPerBlock;
    for (int32_t bi = 0; bi < fullBlocks; ++bi) NativeLanes::F::Load(kNoiseSteps4.Next(reg)).Store(raw + bi * kLanesPerBlock);
    if (restLanes != 0) {
        float* rest = raw + fullBlocks * kLanesPerBlock;
        for (int32_t p = 0; p < kLanesPerBlock; ++p) rest[p] = p < restLanes ? NextNoise(reg) : 0.0f;
    }
    noiseRegister_ = reg;
}

void CHalvoDsp::StepNoiseFilters(const float* raw, uint32_t todo) {
    using F = NativeLanes::F;
    const NoiseFilterLanes<NativeLanes> noise(rates_);
    const int32_t fullBlocks = layout_.totalLanes / kLanesPerBlock;
    const auto restLanes = NativeLanes::M::FromBits(FirstLaneBits(layout_.totalLanes % kLanesPerBlock));
    for (; todo != 0; todo &= todo - 1) {
        const auto bi = static_cast<int32_t>(__builtin_ctz(todo));
        const F r = F::Load(raw + bi * kLanesPerBlock);
        if (bi < fullBlocks) noise.Run(blocks_[bi], r, AllLanes{});
        else noise.Run(blocks_[bi], r, restLanes);
    }
}

void CHalvoDsp::StepSpanNoiseFilters(int32_t bi, int32_t samples) {
    using F = NativeLanes::F;
    const NoiseFilterLanes<NativeLanes> noise(rates_);
    VoiceBlock& b = blocks_[bi];
    F w = F::Load(b.whiteNoise), p = F::Load(b.pinkNoise);
    for (int32_t s = 0; s < samples; ++s) noise.Step(F::Load(span_.noise[s] + bi * kLanesPerBlock), w, p);
    // Lanes not in use keep their values, as they do sample by sample.
    const auto inUse = NativeLanes::M::FromBits(FirstLaneBits(layout_.LanesInBlock(bi)));
    StoreMasked(b.whiteNoise, inUse, w);
    StoreMasked(b.pinkNoise, inUse, p);
}

CHalvoDsp::PitchFrame CHalvoDsp::MakePitchFrame() const {
    const float x2 = control_.Value(kBankExtModValue2) - 1.5f;
    PitchFrame f;
    f.fine = control_.Value(kBankFineTune) - 3.0f;
    f.mgDepth = (control_.Value(kBankPitchMgDepth) - kMgDepthScale) +
                2.0f * (control_.Value(kBankExt2Fm) - 2.0f * kMgDepthScale) * x2;
    f.egDepth = control_.Value(kBankPitchEgDepth) - kMgDepthScale;
    return f;
}

template <class L>
void CHalvoDsp::StepPitch() {
    if (!AnyLaneActive()) return;
    StepPitchBlocks<L>(MakePitchFrame(), BlockBits(0, layout_.blocksInUse));
}

template <class L>
void CHalvoDsp::StepPitchBlocks(const PitchFrame& frame, uint32_t todo) {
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
    template void CHalvoDsp::StepNoise<L>();                                     \
    template void CHalvoDsp::StepPitch<L>();  \
    template void CHalvoDsp::StepPitchBlocks<L>(const PitchFrame&, uint32_t);
HALVO_FOR_EACH_LANES(HALVO_INSTANTIATE)
#undef HALVO_INSTANTIATE

}  // namespace halvo

}  // namespace pelm::z4410
