#pragma once
// The memory block an effect DSP works in: constant vectors, the state every
// effect shares (smoothers, rate, tempo, peaks, dynamic modulation), then
// 2 MiB for the effect's own state and delay lines. A unit owns two and
// alternates them on every change of type, so the effect fading out keeps
// its memory while the incoming one starts on the other.

#include <cstddef>
#include <cstdint>

namespace pelm::synth {

// Twelve vectors of four identical lanes, in this order.
struct alignas(16) FxConstantVectors {
    float zero[4];
    float one[4];
    float minusOne[4];
    float half[4];
    float minusHalf[4];
    float two[4];
    float minusTwo[4];
    uint32_t absMask[4];       // 0x7FFFFFFF
    uint32_t signMask[4];      // 0x80000000
    float denormalOffset[4];   // 0.01: the offset of every denormal flush
    float twoPow31[4];         // 2147483648.0
    float twoPowMinus31[4];    // 2^-31
};
static_assert(sizeof(FxConstantVectors) == 192);

// A four-lane one-pole smoother: smoothed := smoothed * coefficient + increment - 0.01,
// where increment = (1 - coefficient) * target + 0.01 (see FxSmoothing.h).
struct FxCommonState {
    // First smoother; lanes kLaneBypass, kLaneDryWet, kLaneInputGain, kLaneOutputGain.
    float target[4];
    float smoothed[4];
    float coefficient[4];
    float increment[4];

    float sampleRate;
    int32_t blockSize;
    float dryWetRaw;   // parameter 1 as set
    float tempo;       // BPM
    uint8_t reserved0[48];

    float inputPeak[2];
    uint8_t reserved1[8];
    uint32_t inputPeakRead[2];
    uint8_t reserved2[8];
    float outputPeak[2];
    uint8_t reserved3[8];
    uint32_t outputPeakRead[2];
    uint8_t reserved4[8];

    int32_t dryWetDModSource;  // 0..12
    float dryWetDModAmount;
    float dryWetDModValue;
    float dryWetDModBipolar;   // 2 * value - 1 while a source is chosen, else 0

    int32_t dmodSource[4];
    float dmodAmount[4];
    float dmodValue[4];
    float dmodBipolar[4];

    // Second smoother: four lanes free for the effect's own targets.
    float smoothed2[4];
    float coefficient2[4];
    float increment2[4];
};
static_assert(sizeof(FxCommonState) == 320);

inline constexpr int kLaneBypass = 0;
inline constexpr int kLaneDryWet = 1;
inline constexpr int kLaneInputGain = 2;
inline constexpr int kLaneOutputGain = 3;

inline constexpr size_t kFxEffectMemoryBytes = 2u * 1024u * 1024u;

struct alignas(16) FxWorkArea {
    FxConstantVectors constants;
    FxCommonState common;
    alignas(16) uint8_t effectMemory[kFxEffectMemoryBytes];
};
static_assert(offsetof(FxWorkArea, common) == 192);
static_assert(offsetof(FxWorkArea, effectMemory) == 512);
static_assert(sizeof(FxWorkArea) == 512 + kFxEffectMemoryBytes);

// The 512-byte head every new area starts from; AttachWorkArea restores its common state.
extern const FxConstantVectors kFxConstantTemplate;
extern const FxCommonState kFxCommonStateTemplate;

// Allocates a 16-byte aligned area with the template head and zeroed effect memory.
// Returns null when memory is exhausted.
FxWorkArea* CreateSharedWork();
void FreeSharedWork(FxWorkArea* area);

// Every allocation of the effect unit goes through these two, so a test can make
// one fail. The hook answers true to refuse an allocation of the given size.
using FxAllocFailHook = bool (*)(size_t bytes);
void SetFxAllocFailHook(FxAllocFailHook hook);
void* FxAllocate(size_t bytes);
void FxFree(void* block);

// Typed view of the effect memory: T at a byte offset (16-byte aligned offsets keep SIMD loads aligned).
template <class T>
T* EffectMemoryAt(FxWorkArea* area, size_t byteOffset) {
    return reinterpret_cast<T*>(area->effectMemory + byteOffset);
}

// bytes rounded up to the next 16-byte aligned offset.
constexpr size_t AlignEffectOffset(size_t bytes) { return (bytes + 15u) & ~size_t{15}; }

// First aligned offset after a T at offset 0: where an effect's line follows its state.
template <class T>
constexpr size_t EffectMemoryAfter() {
    return AlignEffectOffset(sizeof(T));
}

// An effect's state at the start of the effect memory and its line at lineOffset (by default
// right after the state); both null without an area.
template <class State, class Line>
void LocateStateAndLine(FxWorkArea* area, State*& state, Line*& line,
                        size_t lineOffset = EffectMemoryAfter<State>()) {
    if (area == nullptr) {
        state = nullptr;
        line = nullptr;
        return;
    }
    state = EffectMemoryAt<State>(area, 0);
    line = EffectMemoryAt<Line>(area, lineOffset);
}

}  // namespace pelm::synth
