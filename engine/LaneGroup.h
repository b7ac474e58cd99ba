#pragma once
// Several consecutive voice blocks as one wider lane type, so the per-lane
// kernels run them in lockstep: every operation is done for each block in
// turn, which interleaves their dependency chains (phase, tables, filters,
// saturators, amplifier) and lets the core overlap them. Each block is still
// computed with its own four-lane operations, so the results are those of
// the blocks run one after another, bit for bit.
//
// A load or store of a block field p reads p in the group's first block and
// the same field in the following blocks (one VoiceBlock further each); so
// does any lane array a kernel reads, which must therefore live in a
// VoiceBlock too (the signal table's sources do).

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/LaneVector.h"
#include "engine/VoiceBlock.h"

// Fully unrolled, so a group's parts stay in registers rather than in an array.
#define HALVO_EACH_PART _Pragma("GCC unroll 8")

namespace pelm::synth {

// The same field of the block k blocks after the one p lies in.
template <class T>
HALVO_LANE_INLINE T* InBlockAfter(T* p, int32_t k) {
    using Byte = std::conditional_t<std::is_const_v<T>, const char, char>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(p) + static_cast<std::ptrdiff_t>(k) * sizeof(VoiceBlock));
}

// Voice blocks one value of type B spans: one for the four-lane types.
template <class B>
inline constexpr int32_t kBlocksPerPart = 1;

// N values of a lane type B, one per block (or per kBlocksPerPart<B> blocks).
template <class B, int N>
struct LaneGroup {
    static constexpr int32_t kStride = kBlocksPerPart<B>;
    B part[N];

    template <class T>
    static HALVO_LANE_INLINE LaneGroup Load(const T* p) {
        LaneGroup r;
        HALVO_EACH_PART for (int k = 0; k < N; ++k) r.part[k] = B::Load(InBlockAfter(p, kStride * k));
        return r;
    }
    template <class T>
    static HALVO_LANE_INLINE LaneGroup Broadcast(T x) {
        LaneGroup r;
        HALVO_EACH_PART for (int k = 0; k < N; ++k) r.part[k] = B::Broadcast(x);
        return r;
    }
    template <class T>
    HALVO_LANE_INLINE void Store(T* p) const {
        HALVO_EACH_PART for (int k = 0; k < N; ++k) part[k].Store(InBlockAfter(p, kStride * k));
    }
    // Masks: bits 4k..4k+3 are the lanes of block k.
    HALVO_LANE_INLINE uint32_t Bits() const {
        uint32_t bits = 0;
        HALVO_EACH_PART for (int k = 0; k < N; ++k) bits |= part[k].Bits() << (kLanesPerBlock * kStride * k);
        return bits;
    }
    static HALVO_LANE_INLINE LaneGroup FromBits(uint32_t bits) {
        constexpr uint32_t kPartBits = (1u << (kLanesPerBlock * kStride)) - 1u;
        LaneGroup r;
        HALVO_EACH_PART for (int k = 0; k < N; ++k) r.part[k] = B::FromBits((bits >> (kLanesPerBlock * kStride * k)) & kPartBits);
        return r;
    }

#define HALVO_GROUP_BINARY(op)                                                          \
    friend HALVO_LANE_INLINE auto operator op(const LaneGroup& a, const LaneGroup& b) { \
        LaneGroup<decltype(a.part[0] op b.part[0]), N> r;                               \
        HALVO_EACH_PART for (int k = 0; k < N; ++k) r.part[k] = a.part[k] op b.part[k];                 \
        return r;                                                                       \
    }
    HALVO_GROUP_BINARY(+)
    HALVO_GROUP_BINARY(-)
    HALVO_GROUP_BINARY(*)
    HALVO_GROUP_BINARY(&)
    HALVO_GROUP_BINARY(|)
    HALVO_GROUP_BINARY(<)
    HALVO_GROUP_BINARY(<=)
    HALVO_GROUP_BINARY(>)
    HALVO_GROUP_BINARY(>=)
    HALVO_GROUP_BINARY(==)
    HALVO_GROUP_BINARY(!=)
#undef HALVO_GROUP_BINARY
    friend HALVO_LANE_INLINE LaneGroup operator-(const LaneGroup& a) {
        LaneGroup r;
        HALVO_EACH_PART for (int k = 0; k < N; ++k) r.part[k] = -a.part[k];
        return r;
    }
    friend HALVO_LANE_INLINE LaneGroup operator~(const LaneGroup& a) {
        LaneGroup r;
        HALVO_EACH_PART for (int k = 0; k < N; ++k) r.part[k] = ~a.part[k];
        return r;
    }
    friend HALVO_LANE_INLINE LaneGroup operator<<(const LaneGroup& a, int s) {
        LaneGroup r;
        HALVO_EACH_PART for (int k = 0; k < N; ++k) r.part[k] = a.part[k] << s;
        return r;
    }
};

#define HALVO_GROUP_UNARY_FN(name)                                   \
    template <class B, int N>                                        \
    HALVO_LANE_INLINE auto name(const LaneGroup<B, N>& a) {          \
        LaneGroup<decltype(name(a.part[0])), N> r;                   \
        HALVO_EACH_PART for (int k = 0; k < N; ++k) r.part[k] = name(a.part[k]);     \
        return r;                                                    \
    }
HALVO_GROUP_UNARY_FN(Abs)
HALVO_GROUP_UNARY_FN(Truncate)
HALVO_GROUP_UNARY_FN(ToFloat)
#undef HALVO_GROUP_UNARY_FN

template <class B, int N>
HALVO_LANE_INLINE LaneGroup<B, N> Min(const LaneGroup<B, N>& a, const LaneGroup<B, N>& b) {
    LaneGroup<B, N> r;
    HALVO_EACH_PART for (int k = 0; k < N; ++k) r.part[k] = Min(a.part[k], b.part[k]);
    return r;
}
template <class B, int N>
HALVO_LANE_INLINE LaneGroup<B, N> Max(const LaneGroup<B, N>& a, const LaneGroup<B, N>& b) {
    LaneGroup<B, N> r;
    HALVO_EACH_PART for (int k = 0; k < N; ++k) r.part[k] = Max(a.part[k], b.part[k]);
    return r;
}
template <class BM, class B, int N>
HALVO_LANE_INLINE LaneGroup<B, N> Select(const LaneGroup<BM, N>& m, const LaneGroup<B, N>& a, const LaneGroup<B, N>& b) {
    LaneGroup<B, N> r;
    HALVO_EACH_PART for (int k = 0; k < N; ++k) r.part[k] = Select(m.part[k], a.part[k], b.part[k]);
    return r;
}
// Table look-ups: the table is shared, the indexes are the group's.
template <class BI, int N>
HALVO_LANE_INLINE auto Gather(const float* base, const LaneGroup<BI, N>& index) {
    LaneGroup<decltype(Gather(base, index.part[0])), N> r;
    HALVO_EACH_PART for (int k = 0; k < N; ++k) r.part[k] = Gather(base, index.part[k]);
    return r;
}
template <class BI, class BF, int N>
HALVO_LANE_INLINE void GatherPair(const float* base, const LaneGroup<BI, N>& index, LaneGroup<BF, N>& at,
                                  LaneGroup<BF, N>& next) {
    HALVO_EACH_PART for (int k = 0; k < N; ++k) GatherPair(base, index.part[k], at.part[k], next.part[k]);
}

// The four lanes of block k of a value: the value itself for a four-lane type.
template <class T>
HALVO_LANE_INLINE T PartOf(const T& x, int32_t) {
    return x;
}
template <class B, int N>
HALVO_LANE_INLINE auto PartOf(const LaneGroup<B, N>& x, int32_t k) {
    constexpr int32_t kStride = kBlocksPerPart<B>;
    return PartOf(x.part[k / kStride], k % kStride);
}

// N consecutive blocks of lane implementation L in lockstep.
template <class L, int N>
struct GroupLanes {
    static_assert(N >= 2 && N * kLanesPerBlock <= 32);
    using F = LaneGroup<typename L::F, N>;
    using I = LaneGroup<typename L::I, N>;
    using M = LaneGroup<typename L::M, N>;
    static constexpr int32_t kBlocks = N;
    static constexpr uint32_t kAllBits =
        N * kLanesPerBlock == 32 ? ~0u : (1u << (N * kLanesPerBlock)) - 1u;
};

// Active-lane bits of the kBlocks blocks starting at b (bits 4k.. for block k).
template <class L>
HALVO_LANE_INLINE uint32_t ActiveBits(const VoiceBlock& b) {
    uint32_t bits = 0;
    HALVO_EACH_PART for (int32_t k = 0; k < L::kBlocks; ++k) bits |= ActiveLaneBits((&b)[k]) << (kLanesPerBlock * k);
    return bits;
}

}  // namespace pelm::synth
