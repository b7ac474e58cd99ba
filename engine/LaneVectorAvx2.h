#pragma once
// Eight-lane AVX2 values for the voice chain: one value holds the same field
// of two consecutive voice blocks (a 128-bit half each, one VoiceBlock
// apart), so four blocks in lockstep run as two values. Every
// operation is the SSE2 lanes' one on eight lanes at once with the same IEEE
// result lane by lane, and table look-ups are gathers; no fused multiply-add.
//
// Only the file compiled for AVX2 includes this header. Its types live in
// their own namespace, so every kernel instantiated on them is a symbol of
// that file alone and the plain objects never link an AVX2 copy of a shared
// function.

#if !defined(__AVX2__)
#error "LaneVectorAvx2.h is only for the file built with -mavx2"
#endif

#include <immintrin.h>

#include <cstdint>

#include "engine/LaneGroup.h"
#include "engine/LaneVector.h"
#include "engine/VoiceBlock.h"

namespace pelm::synth::avx2 {

// The 128-bit halves of a pair of blocks: the field at p and the same field
// one block further.
template <class T>
HALVO_LANE_INLINE __m256i LoadPair(const T* p) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(InBlockAfter(p, 1)));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}
template <class T>
HALVO_LANE_INLINE void StorePair(T* p, __m256i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(InBlockAfter(p, 1)), _mm256_extracti128_si256(v, 1));
}

struct Mask8 {
    __m256 v;

    friend HALVO_LANE_INLINE Mask8 operator&(Mask8 a, Mask8 b) { return {_mm256_and_ps(a.v, b.v)}; }
    friend HALVO_LANE_INLINE Mask8 operator|(Mask8 a, Mask8 b) { return {_mm256_or_ps(a.v, b.v)}; }
    friend HALVO_LANE_INLINE Mask8 operator~(Mask8 a) {
        return {_mm256_xor_ps(a.v, _mm256_castsi256_ps(_mm256_set1_epi32(-1)))};
    }
    // Bits 0-3: the first block's lanes, 4-7: the second's.
    HALVO_LANE_INLINE uint32_t Bits() const { return static_cast<uint32_t>(_mm256_movemask_ps(v)); }
    static HALVO_LANE_INLINE Mask8 FromBits(uint32_t bits) {
        const __m256i lane = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
        const __m256i b = _mm256_and_si256(_mm256_set1_epi32(static_cast<int32_t>(bits)), lane);
        return {_mm256_castsi256_ps(_mm256_cmpeq_epi32(b, lane))};
    }
};

struct Int8 {
    __m256i v;

    static HALVO_LANE_INLINE Int8 Load(const int32_t* p) { return {LoadPair(p)}; }
    static HALVO_LANE_INLINE Int8 Broadcast(int32_t x) { return {_mm256_set1_epi32(x)}; }
    HALVO_LANE_INLINE void Store(int32_t* p) const { StorePair(p, v); }

    friend HALVO_LANE_INLINE Int8 operator+(Int8 a, Int8 b) { return {_mm256_add_epi32(a.v, b.v)}; }
    friend HALVO_LANE_INLINE Int8 operator-(Int8 a, Int8 b) { return {_mm256_sub_epi32(a.v, b.v)}; }
    friend HALVO_LANE_INLINE Int8 operator<<(Int8 a, int s) { return {_mm256_slli_epi32(a.v, s)}; }
    friend HALVO_LANE_INLINE Mask8 operator==(Int8 a, Int8 b) {
        return {_mm256_castsi256_ps(_mm256_cmpeq_epi32(a.v, b.v))};
    }
    friend HALVO_LANE_INLINE Mask8 operator!=(Int8 a, Int8 b) { return ~(a == b); }
    friend HALVO_LANE_INLINE Mask8 operator<(Int8 a, Int8 b) {
        return {_mm256_castsi256_ps(_mm256_cmpgt_epi32(b.v, a.v))};
    }
    friend HALVO_LANE_INLINE Mask8 operator>(Int8 a, Int8 b) {
        return {_mm256_castsi256_ps(_mm256_cmpgt_epi32(a.v, b.v))};
    }
};

struct Float8 {
    __m256 v;

    static HALVO_LANE_INLINE Float8 Load(const float* p) { return {_mm256_castsi256_ps(LoadPair(p))}; }
    static HALVO_LANE_INLINE Float8 Broadcast(float x) { return {_mm256_set1_ps(x)}; }
    HALVO_LANE_INLINE void Store(float* p) const { StorePair(p, _mm256_castps_si256(v)); }

    friend HALVO_LANE_INLINE Float8 operator+(Float8 a, Float8 b) { return {_mm256_add_ps(a.v, b.v)}; }
    friend HALVO_LANE_INLINE Float8 operator-(Float8 a, Float8 b) { return {_mm256_sub_ps(a.v, b.v)}; }
    friend HALVO_LANE_INLINE Float8 operator*(Float8 a, Float8 b) { return {_mm256_mul_ps(a.v, b.v)}; }
    friend HALVO_LANE_INLINE Float8 operator-(Float8 a) { return {_mm256_xor_ps(a.v, _mm256_set1_ps(-0.0f))}; }
    // The predicates of cmpltps, cmpleps, cmpeqps and cmpneqps (a NaN
    // compares false, and unequal).
    friend HALVO_LANE_INLINE Mask8 operator<(Float8 a, Float8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_LT_OS)}; }
    friend HALVO_LANE_INLINE Mask8 operator<=(Float8 a, Float8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_LE_OS)}; }
    friend HALVO_LANE_INLINE Mask8 operator>(Float8 a, Float8 b) { return {_mm256_cmp_ps(b.v, a.v, _CMP_LT_OS)}; }
    friend HALVO_LANE_INLINE Mask8 operator>=(Float8 a, Float8 b) { return {_mm256_cmp_ps(b.v, a.v, _CMP_LE_OS)}; }
    friend HALVO_LANE_INLINE Mask8 operator==(Float8 a, Float8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_EQ_OQ)}; }
    friend HALVO_LANE_INLINE Mask8 operator!=(Float8 a, Float8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_NEQ_UQ)}; }
};

// The same bitwise blend as the SSE2 lanes (any mask bits, not only whole lanes).
HALVO_LANE_INLINE Float8 Select(Mask8 m, Float8 a, Float8 b) {
    return {_mm256_or_ps(_mm256_and_ps(m.v, a.v), _mm256_andnot_ps(m.v, b.v))};
}
HALVO_LANE_INLINE Int8 Select(Mask8 m, Int8 a, Int8 b) {
    const __m256i mi = _mm256_castps_si256(m.v);
    return {_mm256_or_si256(_mm256_and_si256(mi, a.v), _mm256_andnot_si256(mi, b.v))};
}
// minps/maxps semantics: the second operand unless the comparison holds.
HALVO_LANE_INLINE Float8 Min(Float8 a, Float8 b) { return {_mm256_min_ps(a.v, b.v)}; }
HALVO_LANE_INLINE Float8 Max(Float8 a, Float8 b) { return {_mm256_max_ps(a.v, b.v)}; }
HALVO_LANE_INLINE Float8 Abs(Float8 a) { return {_mm256_andnot_ps(_mm256_set1_ps(-0.0f), a.v)}; }
HALVO_LANE_INLINE Int8 Truncate(Float8 a) { return {_mm256_cvttps_epi32(a.v)}; }
HALVO_LANE_INLINE Float8 ToFloat(Int8 a) { return {_mm256_cvtepi32_ps(a.v)}; }
HALVO_LANE_INLINE Float8 Gather(const float* base, Int8 index) { return {_mm256_i32gather_ps(base, index.v, 4)}; }
// Each lane's two neighbouring entries with one 64-bit load, as the SSE2
// lanes do: two gathers (base + index, base + index + 1) measured slower on
// the voice chain than these eight loads and shuffles.
HALVO_LANE_INLINE void GatherPair(const float* base, Int8 index, Float8& at, Float8& next) {
    alignas(32) uint32_t i[8];  // never negative (see the SSE2 lanes)
    _mm256_store_si256(reinterpret_cast<__m256i*>(i), index.v);
    const auto pair = [base](uint32_t k) {
        return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + k)));
    };
    const __m128 lo0 = _mm_unpacklo_ps(pair(i[0]), pair(i[1]));
    const __m128 hi0 = _mm_unpacklo_ps(pair(i[2]), pair(i[3]));
    const __m128 lo1 = _mm_unpacklo_ps(pair(i[4]), pair(i[5]));
    const __m128 hi1 = _mm_unpacklo_ps(pair(i[6]), pair(i[7]));
    at.v = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_movelh_ps(lo0, hi0)), _mm_movelh_ps(lo1, hi1), 1);
    next.v = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_movehl_ps(hi0, lo0)), _mm_movehl_ps(hi1, lo1), 1);
}

// The four lanes of block k (0 or 1) of a value, as the SSE2 lanes hold them.
HALVO_LANE_INLINE SseFloat4 PartOf(Float8 x, int32_t k) {
    return {k == 0 ? _mm256_castps256_ps128(x.v) : _mm256_extractf128_ps(x.v, 1)};
}
HALVO_LANE_INLINE SseMask PartOf(Mask8 x, int32_t k) {
    return {k == 0 ? _mm256_castps256_ps128(x.v) : _mm256_extractf128_ps(x.v, 1)};
}

// Four blocks as two values.
struct QuadLanes {
    using F = LaneGroup<Float8, 2>;
    using I = LaneGroup<Int8, 2>;
    using M = LaneGroup<Mask8, 2>;
    static constexpr int32_t kBlocks = 4;
    static constexpr uint32_t kAllBits = 0xffffu;
};

}  // namespace pelm::synth::avx2

namespace pelm::synth {
template <>
inline constexpr int32_t kBlocksPerPart<avx2::Float8> = 2;
template <>
inline constexpr int32_t kBlocksPerPart<avx2::Int8> = 2;
template <>
inline constexpr int32_t kBlocksPerPart<avx2::Mask8> = 2;
}  // namespace pelm::synth
