/*
 * Lane kernels for both oscillators over any lane type, plus tables of stage functions built from
 * them. AdvanceOscillator steps a phase and yields table rows, either recomputed from pitch or
 * taken from kept increments. Vco1Lanes and Vco2Lanes then read the flat wave tables at those rows
 * and store only active lanes. When ring-ready, VCO 1 also writes a square that VCO 2's
 * ring-modulation waveform reads, so VCO 1 must run first. Vco1Stage and Vco2Stage clamp a
 * waveform switch and return the matching instantiation.
 */
#pragma once
// The oscillator kernels over any lane type: both oscillators' lanes for each
// waveform, and the stages made of them. Oscillators.cpp instantiates them for
// the four-lane types and the lockstep groups, VoiceChainAvx2.cpp for the
// eight-lane AVX2 values.

#include <cstdint>

#include "engine/LaneGroup.h"
#include "engine/Oscillators.h"

namespace pelm::synth {

namespace oscillator_kernels {

// Rows must lie end to end with no padding. This lets Flat treat each table as one array, where a
// row start of r·(row length) reaches row r.
static_assert(sizeof(HalvoWaveTables::Row) == sizeof(float) * (HalvoWaveTables::kLength + 1));
static_assert(sizeof(HalvoWaveTables::PulseRow) == sizeof(float) * HalvoWaveTables::kPulseOffsetLength);

// The tables as flat arrays: row r starts at r·(row length).
HALVO_LANE_INLINE const float* Flat(const std::array<HalvoWaveTables::Row, HalvoWaveTables::kRows>& t) { return t[0].data(); }
HALVO_LANE_INLINE const float* Flat(const std::array<HalvoWaveTables::PulseRow, HalvoWaveTables::kRows>& t) { return t[0].data(); }

// Advances an oscillator's phase and returns its table rows: from the pitch
// sum, or from what KeepPhaseIncrements left.
template <class L, bool kKept, class Mask, class Pitch>
HALVO_LANE_INLINE typename L::I AdvanceOscillator(float* phaseField, const float* increment, const int32_t* row,
                                                  const OscillatorFrame& f, Mask active, typename L::F& phase,
                                                  Pitch&& pitch) {
    using F = typename L::F;
    phase = F::Load(phaseField);
    typename L::I rows;
    // With kKept, the phase steps by the stored increment and the rows are the ones stored with
    // it. Otherwise the pitch callable, invoked only on this path, derives both.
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
    // pw is held in -1..1, so the offset half + half·pw stays in 0..1. For example, pw = 0 gives
    // 0.5 and pw = 0.6 gives 0.8.
    if constexpr (kSquare || kPulse) {
        sawNow = ReadRowsLanes<L>(saw, sawRow, phase);
        pw = Clamp(F::Broadcast(f.pulseWidth) + F::Load(b.pulseWidthOffset), F::Broadcast(-1.0f), F::Broadcast(1.0f));
    }
    // The noise waveform copies the block's white-noise value as it stands.
    F out;
    // The triangle table shares the saw's row length, since Flat takes it as a Row array, so
    // sawRow also starts its rows.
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
        // The width index is the truncation of 1024·|pw|, with |pw| held in 0.00001..1, so it runs
        // 0..1024. For example, pw = -0.5 gives 512, which is added to the row's start in the
        // pulse-offset table.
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
        // Both s and a are held in 0..1 before RingModulateLanes. For example, a stored square of
        // 3 gives a = 1, and -1 gives a = 0. The pulse offset is read at its row start, width
        // index 0.
        const F s = Clamp((sawNow - ReadRowsLanes<L>(saw, sawRow, phase, half) + offset) * half, zero, one);
        const F a = Clamp(half * F::Load(b.vco1Square), zero, one);
        out = RingModulateLanes(s, a);
    }
    StoreMasked(b.vco2Out, active, out);
}

// Runs the kernel once per group of b's active lanes, with the mask that limits its stores.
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

// A waveform switch's value as an index of the stage tables.
HALVO_LANE_INLINE int32_t ClampWaveform(int32_t w) { return w < 0 ? 0 : (w > 3 ? 3 : w); }

}  // namespace oscillator_kernels

// Selection picks a fixed instantiation. For example, waveform 7 clamps to 3, the noise entry, and
// -2 clamps to 0, the triangle.
template <class L, bool kKept>
OscillatorStage Vco1Stage(int32_t waveform, bool ringReady) {
    using namespace oscillator_kernels;
    static constexpr OscillatorStage kPlain[4] = {
        Vco1<L, kVco1Triangle, false, kKept>, Vco1<L, kVco1Saw, false, kKept>,
        Vco1<L, kVco1PulseWidth, false, kKept>, Vco1<L, kVco1Noise, false, kKept>};
    static constexpr OscillatorStage kRing[4] = {
        Vco1<L, kVco1Triangle, true, kKept>, Vco1<L, kVco1Saw, true, kKept>,
        Vco1<L, kVco1PulseWidth, true, kKept>, Vco1<L, kVco1Noise, true, kKept>};
    const int32_t w = ClampWaveform(waveform);
    return ringReady ? kRing[w] : kPlain[w];
}

// Entry 3 is the ring modulator, which reads VCO 1's square. It therefore needs a VCO 1 stage
// chosen with ringReady.
template <class L, bool kKept>
OscillatorStage Vco2Stage(int32_t waveform) {
    using namespace oscillator_kernels;
    static constexpr OscillatorStage kStages[4] = {Vco2<L, kVco2Saw, kKept>, Vco2<L, kVco2Pulse50, kKept>,
                                                   Vco2<L, kVco2Pulse10, kKept>, Vco2<L, kVco2RingMod, kKept>};
    return kStages[ClampWaveform(waveform)];
}

}  // namespace pelm::synth
