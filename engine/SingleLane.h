#pragma once
// One lane of a voice block as a lane type: lane K of every block field, held
// in the first lane of an SSE register. A block with one sounding lane runs
// its chain on these instead of on all four lanes: a table look-up is one
// load rather than a spill and four, and a store writes only its lane. Every
// operation is the SSE2 lanes' one (LaneVector.h), so lane K gets the bits it
// gets there; the other register lanes hold values derived from zeros and are
// never stored.

#if !defined(__SSE2__)
#error "SingleLane.h needs SSE2"
#endif

#include <emmintrin.h>

#include <cstdint>

#include "engine/LaneVector.h"
#include "engine/VoiceBlock.h"

namespace pelm::synth {

template <int K>
struct SingleMask {
    __m128 v;

    friend HALVO_LANE_INLINE SingleMask operator&(SingleMask a, SingleMask b) { return {_mm_and_ps(a.v, b.v)}; }
    friend HALVO_LANE_INLINE SingleMask operator|(SingleMask a, SingleMask b) { return {_mm_or_ps(a.v, b.v)}; }
    friend HALVO_LANE_INLINE SingleMask operator~(SingleMask a) {
        return {_mm_xor_ps(a.v, _mm_castsi128_ps(_mm_set1_epi32(-1)))};
    }
    // Bit K set while the lane is set, as in a block's mask.
    HALVO_LANE_INLINE uint32_t Bits() const { return (static_cast<uint32_t>(_mm_movemask_ps(v)) & 1u) << K; }
    static HALVO_LANE_INLINE SingleMask FromBits(uint32_t bits) {
        return {_mm_castsi128_ps(_mm_cvtsi32_si128(((bits >> K) & 1u) != 0 ? -1 : 0))};
    }
};

template <int K>
struct SingleInt {
    __m128i v;

    static HALVO_LANE_INLINE SingleInt Load(const int32_t* p) { return {_mm_cvtsi32_si128(p[K])}; }
    static HALVO_LANE_INLINE SingleInt Broadcast(int32_t x) { return {_mm_cvtsi32_si128(x)}; }
    HALVO_LANE_INLINE void Store(int32_t* p) const { p[K] = _mm_cvtsi128_si32(v); }

    friend HALVO_LANE_INLINE SingleInt operator+(SingleInt a, SingleInt b) { return {_mm_add_epi32(a.v, b.v)}; }
    friend HALVO_LANE_INLINE SingleInt operator-(SingleInt a, SingleInt b) { return {_mm_sub_epi32(a.v, b.v)}; }
    friend HALVO_LANE_INLINE SingleInt operator<<(SingleInt a, int s) { return {_mm_slli_epi32(a.v, s)}; }
    friend HALVO_LANE_INLINE SingleMask<K> operator==(SingleInt a, SingleInt b) {
        return {_mm_castsi128_ps(_mm_cmpeq_epi32(a.v, b.v))};
    }
    friend HALVO_LANE_INLINE SingleMask<K> operator!=(SingleInt a, SingleInt b) { return ~(a == b); }
    friend HALVO_LANE_INLINE SingleMask<K> operator<(SingleInt a, SingleInt b) {
        return {_mm_castsi128_ps(_mm_cmplt_epi32(a.v, b.v))};
    }
    friend HALVO_LANE_INLINE SingleMask<K> operator>(SingleInt a, SingleInt b) {
        return {_mm_castsi128_ps(_mm_cmpgt_epi32(a.v, b.v))};
    }
};

template <int K>
struct SingleFloat {
    __m128 v;

    static HALVO_LANE_INLINE SingleFloat Load(const float* p) { return {_mm_load_ss(p + K)}; }
    static HALVO_LANE_INLINE SingleFloat Broadcast(float x) { return {_mm_set_ss(x)}; }
    HALVO_LANE_INLINE void Store(float* p) const { _mm_store_ss(p + K, v); }

    friend HALVO_LANE_INLINE SingleFloat operator+(SingleFloat a, SingleFloat b) { return {_mm_add_ps(a.v, b.v)}; }
    friend HALVO_LANE_INLINE SingleFloat operator-(SingleFloat a, SingleFloat b) { return {_mm_sub_ps(a.v, b.v)}; }
    friend HALVO_LANE_INLINE SingleFloat operator*(SingleFloat a, SingleFloat b) { return {_mm_mul_ps(a.v, b.v)}; }
    friend HALVO_LANE_INLINE SingleFloat operator-(SingleFloat a) { return {_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))}; }
    friend HALVO_LANE_INLINE SingleMask<K> operator<(SingleFloat a, SingleFloat b) { return {_mm_cmplt_ps(a.v, b.v)}; }
    friend HALVO_LANE_INLINE SingleMask<K> operator<=(SingleFloat a, SingleFloat b) { return {_mm_cmple_ps(a.v, b.v)}; }
    friend HALVO_LANE_INLINE SingleMask<K> operator>(SingleFloat a, SingleFloat b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
    friend HALVO_LANE_INLINE SingleMask<K> operator>=(SingleFloat a, SingleFloat b) { return {_mm_cmpge_ps(a.v, b.v)}; }
    friend HALVO_LANE_INLINE SingleMask<K> operator==(SingleFloat a, SingleFloat b) { return {_mm_cmpeq_ps(a.v, b.v)}; }
    friend HALVO_LANE_INLINE SingleMask<K> operator!=(SingleFloat a, SingleFloat b) { return {_mm_cmpneq_ps(a.v, b.v)}; }
};

template <int K>
HALVO_LANE_INLINE SingleFloat<K> Select(SingleMask<K> m, SingleFloat<K> a, SingleFloat<K> b) {
    return {_mm_or_ps(_mm_and_ps(m.v, a.v), _mm_andnot_ps(m.v, b.v))};
}
template <int K>
HALVO_LANE_INLINE SingleInt<K> Select(SingleMask<K> m, SingleInt<K> a, SingleInt<K> b) {
    const __m128i mi = _mm_castps_si128(m.v);
    return {_mm_or_si128(_mm_and_si128(mi, a.v), _mm_andnot_si128(mi, b.v))};
}
template <int K>
HALVO_LANE_INLINE SingleFloat<K> Min(SingleFloat<K> a, SingleFloat<K> b) {
    return {_mm_min_ps(a.v, b.v)};
}
template <int K>
HALVO_LANE_INLINE SingleFloat<K> Max(SingleFloat<K> a, SingleFloat<K> b) {
    return {_mm_max_ps(a.v, b.v)};
}
template <int K>
HALVO_LANE_INLINE SingleFloat<K> Abs(SingleFloat<K> a) {
    return {_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)};
}
template <int K>
HALVO_LANE_INLINE SingleInt<K> Truncate(SingleFloat<K> a) {
    return {_mm_cvttps_epi32(a.v)};
}
template <int K>
HALVO_LANE_INLINE SingleFloat<K> ToFloat(SingleInt<K> a) {
    return {_mm_cvtepi32_ps(a.v)};
}
template <int K>
HALVO_LANE_INLINE SingleFloat<K> Gather(const float* base, SingleInt<K> index) {
    return {_mm_load_ss(base + static_cast<uint32_t>(_mm_cvtsi128_si32(index.v)))};
}
template <int K>
HALVO_LANE_INLINE void GatherPair(const float* base, SingleInt<K> index, SingleFloat<K>& at, SingleFloat<K>& next) {
    const float* p = base + static_cast<uint32_t>(_mm_cvtsi128_si32(index.v));
    at.v = _mm_load_ss(p);
    next.v = _mm_load_ss(p + 1);
}

// The lane as a four-lane value: itself in lane K, +0 elsewhere, so it adds
// into a block's four per-position sums as the lane of a four-lane value whose
// other lanes are not set.
template <int K>
HALVO_LANE_INLINE SseFloat4 PartOf(SingleFloat<K> x, int32_t) {
    const __m128 first = _mm_move_ss(_mm_setzero_ps(), x.v);
    return {_mm_shuffle_ps(first, first, _MM_SHUFFLE(K == 3 ? 0 : 1, K == 2 ? 0 : 1, K == 1 ? 0 : 1, K == 0 ? 0 : 1))};
}

template <int K>
struct SingleLane {
    static_assert(K >= 0 && K < kLanesPerBlock);
    using F = SingleFloat<K>;
    using I = SingleInt<K>;
    using M = SingleMask<K>;
    static constexpr int32_t kBlocks = 1;
    static constexpr uint32_t kAllBits = 1u << K;
};

}  // namespace pelm::synth
