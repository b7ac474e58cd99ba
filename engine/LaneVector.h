#pragma once
// Four-lane vectors for the per-voice kernels: one VoiceBlock field is one
// vector. Two implementations with the same operations and the same IEEE
// results lane by lane: SimdLanes (SSE2, the x86-64 baseline) and ScalarLanes
// (plain floats; the reference the SIMD kernels are checked against, and the
// path on targets without SSE2). A kernel is a template over one of them.
//
// Semantics shared by both, so either gives bit-identical output:
// - Min(a, b) = a < b ? a : b and Max(a, b) = a > b ? a : b: a NaN in a
//   yields b, so Max(x, 0) also turns NaN into 0;
// - Truncate rounds toward zero; a NaN or an out-of-range value gives
//   INT32_MIN (what cvttps2dq does);
// - HorizontalSum adds ((v0 + v1) + v2) + v3.

#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#define HALVO_LANE_INLINE inline __attribute__((always_inline))
// The same for a lambda that runs a kernel on a block.
#define HALVO_LANE_INLINE_LAMBDA __attribute__((always_inline))

namespace pelm::synth {

// ---------------------------------------------------------------------------
// Reference implementation: four plain floats.

struct ScalarMask {
    bool m[4];

    friend HALVO_LANE_INLINE ScalarMask operator&(ScalarMask a, ScalarMask b) {
        return {{a.m[0] && b.m[0], a.m[1] && b.m[1], a.m[2] && b.m[2], a.m[3] && b.m[3]}};
    }
    friend HALVO_LANE_INLINE ScalarMask operator|(ScalarMask a, ScalarMask b) {
        return {{a.m[0] || b.m[0], a.m[1] || b.m[1], a.m[2] || b.m[2], a.m[3] || b.m[3]}};
    }
    friend HALVO_LANE_INLINE ScalarMask operator~(ScalarMask a) { return {{!a.m[0], !a.m[1], !a.m[2], !a.m[3]}}; }
    // Bit k set while lane k is set.
    HALVO_LANE_INLINE uint32_t Bits() const {
        return (m[0] ? 1u : 0u) | (m[1] ? 2u : 0u) | (m[2] ? 4u : 0u) | (m[3] ? 8u : 0u);
    }
    static HALVO_LANE_INLINE ScalarMask FromBits(uint32_t bits) {
        return {{(bits & 1u) != 0, (bits & 2u) != 0, (bits & 4u) != 0, (bits & 8u) != 0}};
    }
};

struct ScalarInt4 {
    int32_t v[4];

    static HALVO_LANE_INLINE ScalarInt4 Load(const int32_t* p) { return {{p[0], p[1], p[2], p[3]}}; }
    static HALVO_LANE_INLINE ScalarInt4 Broadcast(int32_t x) { return {{x, x, x, x}}; }
    HALVO_LANE_INLINE void Store(int32_t* p) const {
        for (int k = 0; k < 4; ++k) p[k] = v[k];
    }
    HALVO_LANE_INLINE int32_t Lane(int k) const { return v[k]; }

#define HALVO_SCALAR_INT_OP(op)                                                                             \
    friend HALVO_LANE_INLINE ScalarInt4 operator op(ScalarInt4 a, ScalarInt4 b) {                          \
        ScalarInt4 r;                                                                                       \
        for (int k = 0; k < 4; ++k)                                                                         \
            r.v[k] = static_cast<int32_t>(static_cast<uint32_t>(a.v[k]) op static_cast<uint32_t>(b.v[k])); \
        return r;                                                                                           \
    }
    HALVO_SCALAR_INT_OP(+)
    HALVO_SCALAR_INT_OP(-)
#undef HALVO_SCALAR_INT_OP
    friend HALVO_LANE_INLINE ScalarInt4 operator<<(ScalarInt4 a, int s) {
        ScalarInt4 r;
        for (int k = 0; k < 4; ++k) r.v[k] = static_cast<int32_t>(static_cast<uint32_t>(a.v[k]) << s);
        return r;
    }
#define HALVO_SCALAR_INT_CMP(op)                                                    \
    friend HALVO_LANE_INLINE ScalarMask operator op(ScalarInt4 a, ScalarInt4 b) {  \
        return {{a.v[0] op b.v[0], a.v[1] op b.v[1], a.v[2] op b.v[2], a.v[3] op b.v[3]}}; \
    }
    HALVO_SCALAR_INT_CMP(==)
    HALVO_SCALAR_INT_CMP(!=)
    HALVO_SCALAR_INT_CMP(<)
    HALVO_SCALAR_INT_CMP(>)
#undef HALVO_SCALAR_INT_CMP
};

struct ScalarFloat4 {
    float v[4];

    static HALVO_LANE_INLINE ScalarFloat4 Load(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
    static HALVO_LANE_INLINE ScalarFloat4 Broadcast(float x) { return {{x, x, x, x}}; }
    HALVO_LANE_INLINE void Store(float* p) const {
        for (int k = 0; k < 4; ++k) p[k] = v[k];
    }
    HALVO_LANE_INLINE float Lane(int k) const { return v[k]; }

#define HALVO_SCALAR_FLOAT_OP(op)                                                      \
    friend HALVO_LANE_INLINE ScalarFloat4 operator op(ScalarFloat4 a, ScalarFloat4 b) { \
        return {{a.v[0] op b.v[0], a.v[1] op b.v[1], a.v[2] op b.v[2], a.v[3] op b.v[3]}}; \
    }
    HALVO_SCALAR_FLOAT_OP(+)
    HALVO_SCALAR_FLOAT_OP(-)
    HALVO_SCALAR_FLOAT_OP(*)
#undef HALVO_SCALAR_FLOAT_OP
    friend HALVO_LANE_INLINE ScalarFloat4 operator-(ScalarFloat4 a) { return {{-a.v[0], -a.v[1], -a.v[2], -a.v[3]}}; }
#define HALVO_SCALAR_FLOAT_CMP(op)                                                     \
    friend HALVO_LANE_INLINE ScalarMask operator op(ScalarFloat4 a, ScalarFloat4 b) {  \
        return {{a.v[0] op b.v[0], a.v[1] op b.v[1], a.v[2] op b.v[2], a.v[3] op b.v[3]}}; \
    }
    HALVO_SCALAR_FLOAT_CMP(<)
    HALVO_SCALAR_FLOAT_CMP(<=)
    HALVO_SCALAR_FLOAT_CMP(>)
    HALVO_SCALAR_FLOAT_CMP(>=)
    HALVO_SCALAR_FLOAT_CMP(==)
    HALVO_SCALAR_FLOAT_CMP(!=)
#undef HALVO_SCALAR_FLOAT_CMP
};

HALVO_LANE_INLINE ScalarFloat4 Select(ScalarMask m, ScalarFloat4 a, ScalarFloat4 b) {
    return {{m.m[0] ? a.v[0] : b.v[0], m.m[1] ? a.v[1] : b.v[1], m.m[2] ? a.v[2] : b.v[2], m.m[3] ? a.v[3] : b.v[3]}};
}
HALVO_LANE_INLINE ScalarInt4 Select(ScalarMask m, ScalarInt4 a, ScalarInt4 b) {
    return {{m.m[0] ? a.v[0] : b.v[0], m.m[1] ? a.v[1] : b.v[1], m.m[2] ? a.v[2] : b.v[2], m.m[3] ? a.v[3] : b.v[3]}};
}
HALVO_LANE_INLINE ScalarFloat4 Min(ScalarFloat4 a, ScalarFloat4 b) { return Select(a < b, a, b); }
HALVO_LANE_INLINE ScalarFloat4 Max(ScalarFloat4 a, ScalarFloat4 b) { return Select(a > b, a, b); }
HALVO_LANE_INLINE ScalarFloat4 Abs(ScalarFloat4 a) {
    return {{std::fabs(a.v[0]), std::fabs(a.v[1]), std::fabs(a.v[2]), std::fabs(a.v[3])}};
}
HALVO_LANE_INLINE ScalarInt4 Truncate(ScalarFloat4 a) {
    ScalarInt4 r;
    for (int k = 0; k < 4; ++k) {
        const float x = a.v[k];
        r.v[k] = (x >= -2147483648.0f && x < 2147483648.0f) ? static_cast<int32_t>(x)
                                                            : std::numeric_limits<int32_t>::min();
    }
    return r;
}
HALVO_LANE_INLINE ScalarFloat4 ToFloat(ScalarInt4 a) {
    return {{static_cast<float>(a.v[0]), static_cast<float>(a.v[1]), static_cast<float>(a.v[2]),
             static_cast<float>(a.v[3])}};
}
HALVO_LANE_INLINE ScalarFloat4 Gather(const float* base, ScalarInt4 index) {
    return {{base[index.v[0]], base[index.v[1]], base[index.v[2]], base[index.v[3]]}};
}
// base[index] into at, base[index + 1] into next.
HALVO_LANE_INLINE void GatherPair(const float* base, ScalarInt4 index, ScalarFloat4& at, ScalarFloat4& next) {
    for (int k = 0; k < 4; ++k) {
        at.v[k] = base[index.v[k]];
        next.v[k] = base[index.v[k] + 1];
    }
}
HALVO_LANE_INLINE float HorizontalSum(ScalarFloat4 a) { return ((a.v[0] + a.v[1]) + a.v[2]) + a.v[3]; }

struct ScalarLanes {
    using F = ScalarFloat4;
    using I = ScalarInt4;
    using M = ScalarMask;
    static constexpr int32_t kBlocks = 1;      // voice blocks per value
    static constexpr uint32_t kAllBits = 0xfu;  // mask bits of all lanes
};

// ---------------------------------------------------------------------------
// SSE2.

#if defined(__SSE2__)

struct SseMask {
    __m128 v;

    friend HALVO_LANE_INLINE SseMask operator&(SseMask a, SseMask b) { return {_mm_and_ps(a.v, b.v)}; }
    friend HALVO_LANE_INLINE SseMask operator|(SseMask a, SseMask b) { return {_mm_or_ps(a.v, b.v)}; }
    friend HALVO_LANE_INLINE SseMask operator~(SseMask a) {
        return {_mm_xor_ps(a.v, _mm_castsi128_ps(_mm_set1_epi32(-1)))};
    }
    HALVO_LANE_INLINE uint32_t Bits() const { return static_cast<uint32_t>(_mm_movemask_ps(v)); }
    static HALVO_LANE_INLINE SseMask FromBits(uint32_t bits) {
        const __m128i lane = _mm_setr_epi32(1, 2, 4, 8);
        const __m128i b = _mm_and_si128(_mm_set1_epi32(static_cast<int32_t>(bits)), lane);
        return {_mm_castsi128_ps(_mm_cmpeq_epi32(b, lane))};
    }
};

struct SseInt4 {
    __m128i v;

    static HALVO_LANE_INLINE SseInt4 Load(const int32_t* p) {
        return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))};
    }
    static HALVO_LANE_INLINE SseInt4 Broadcast(int32_t x) { return {_mm_set1_epi32(x)}; }
    HALVO_LANE_INLINE void Store(int32_t* p) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    HALVO_LANE_INLINE int32_t Lane(int k) const {
        alignas(16) int32_t x[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(x), v);
        return x[k];
    }

    friend HALVO_LANE_INLINE SseInt4 operator+(SseInt4 a, SseInt4 b) { return {_mm_add_epi32(a.v, b.v)}; }
    friend HALVO_LANE_INLINE SseInt4 operator-(SseInt4 a, SseInt4 b) { return {_mm_sub_epi32(a.v, b.v)}; }
    friend HALVO_LANE_INLINE SseInt4 operator<<(SseInt4 a, int s) { return {_mm_slli_epi32(a.v, s)}; }
    friend HALVO_LANE_INLINE SseMask operator==(SseInt4 a, SseInt4 b) {
        return {_mm_castsi128_ps(_mm_cmpeq_epi32(a.v, b.v))};
    }
    friend HALVO_LANE_INLINE SseMask operator!=(SseInt4 a, SseInt4 b) { return ~(a == b); }
    friend HALVO_LANE_INLINE SseMask operator<(SseInt4 a, SseInt4 b) {
        return {_mm_castsi128_ps(_mm_cmplt_epi32(a.v, b.v))};
    }
    friend HALVO_LANE_INLINE SseMask operator>(SseInt4 a, SseInt4 b) {
        return {_mm_castsi128_ps(_mm_cmpgt_epi32(a.v, b.v))};
    }
};

struct SseFloat4 {
    __m128 v;

    static HALVO_LANE_INLINE SseFloat4 Load(const float* p) { return {_mm_loadu_ps(p)}; }
    static HALVO_LANE_INLINE SseFloat4 Broadcast(float x) { return {_mm_set1_ps(x)}; }
    HALVO_LANE_INLINE void Store(float* p) const { _mm_storeu_ps(p, v); }
    HALVO_LANE_INLINE float Lane(int k) const {
        alignas(16) float x[4];
        _mm_store_ps(x, v);
        return x[k];
    }

    friend HALVO_LANE_INLINE SseFloat4 operator+(SseFloat4 a, SseFloat4 b) { return {_mm_add_ps(a.v, b.v)}; }
    friend HALVO_LANE_INLINE SseFloat4 operator-(SseFloat4 a, SseFloat4 b) { return {_mm_sub_ps(a.v, b.v)}; }
    friend HALVO_LANE_INLINE SseFloat4 operator*(SseFloat4 a, SseFloat4 b) { return {_mm_mul_ps(a.v, b.v)}; }
    friend HALVO_LANE_INLINE SseFloat4 operator-(SseFloat4 a) { return {_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))}; }
    friend HALVO_LANE_INLINE SseMask operator<(SseFloat4 a, SseFloat4 b) { return {_mm_cmplt_ps(a.v, b.v)}; }
    friend HALVO_LANE_INLINE SseMask operator<=(SseFloat4 a, SseFloat4 b) { return {_mm_cmple_ps(a.v, b.v)}; }
    friend HALVO_LANE_INLINE SseMask operator>(SseFloat4 a, SseFloat4 b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
    friend HALVO_LANE_INLINE SseMask operator>=(SseFloat4 a, SseFloat4 b) { return {_mm_cmpge_ps(a.v, b.v)}; }
    friend HALVO_LANE_INLINE SseMask operator==(SseFloat4 a, SseFloat4 b) { return {_mm_cmpeq_ps(a.v, b.v)}; }
    friend HALVO_LANE_INLINE SseMask operator!=(SseFloat4 a, SseFloat4 b) { return {_mm_cmpneq_ps(a.v, b.v)}; }
};

HALVO_LANE_INLINE SseFloat4 Select(SseMask m, SseFloat4 a, SseFloat4 b) {
    return {_mm_or_ps(_mm_and_ps(m.v, a.v), _mm_andnot_ps(m.v, b.v))};
}
HALVO_LANE_INLINE SseInt4 Select(SseMask m, SseInt4 a, SseInt4 b) {
    const __m128i mi = _mm_castps_si128(m.v);
    return {_mm_or_si128(_mm_and_si128(mi, a.v), _mm_andnot_si128(mi, b.v))};
}
// minps/maxps return the second operand unless the comparison holds.
HALVO_LANE_INLINE SseFloat4 Min(SseFloat4 a, SseFloat4 b) { return {_mm_min_ps(a.v, b.v)}; }
HALVO_LANE_INLINE SseFloat4 Max(SseFloat4 a, SseFloat4 b) { return {_mm_max_ps(a.v, b.v)}; }
HALVO_LANE_INLINE SseFloat4 Abs(SseFloat4 a) { return {_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)}; }
HALVO_LANE_INLINE SseInt4 Truncate(SseFloat4 a) { return {_mm_cvttps_epi32(a.v)}; }
HALVO_LANE_INLINE SseFloat4 ToFloat(SseInt4 a) { return {_mm_cvtepi32_ps(a.v)}; }
// SSE2 has no gather: four scalar loads. Table indexes are never negative,
// so they are read as unsigned, which addresses without a sign extension.
HALVO_LANE_INLINE SseFloat4 Gather(const float* base, SseInt4 index) {
    alignas(16) uint32_t i[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(i), index.v);
    return {_mm_setr_ps(base[i[0]], base[i[1]], base[i[2]], base[i[3]])};
}
// Each lane loads its two neighbouring entries with one 64-bit load; two
// unpacks and two moves turn the four pairs into the two vectors.
HALVO_LANE_INLINE void GatherPair(const float* base, SseInt4 index, SseFloat4& at, SseFloat4& next) {
    alignas(16) uint32_t i[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(i), index.v);
    const auto pair = [base](uint32_t k) {
        return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + k)));
    };
    const __m128 lo = _mm_unpacklo_ps(pair(i[0]), pair(i[1]));  // a0 a1 b0 b1
    const __m128 hi = _mm_unpacklo_ps(pair(i[2]), pair(i[3]));  // a2 a3 b2 b3
    at.v = _mm_movelh_ps(lo, hi);
    next.v = _mm_movehl_ps(hi, lo);
}
HALVO_LANE_INLINE float HorizontalSum(SseFloat4 a) {
    alignas(16) float x[4];
    _mm_store_ps(x, a.v);
    return ((x[0] + x[1]) + x[2]) + x[3];
}

struct SimdLanes {
    using F = SseFloat4;
    using I = SseInt4;
    using M = SseMask;
    static constexpr int32_t kBlocks = 1;
    static constexpr uint32_t kAllBits = 0xfu;
};

using NativeLanes = SimdLanes;
// Applies X to every lane implementation of this target (explicit instantiations).
#define HALVO_FOR_EACH_LANES(X) X(ScalarLanes) X(SimdLanes)
#else
using NativeLanes = ScalarLanes;
#define HALVO_FOR_EACH_LANES(X) X(ScalarLanes)
#endif

// ---------------------------------------------------------------------------
// Shared helpers over either implementation.

template <class F>
HALVO_LANE_INLINE F Clamp(F x, F lo, F hi) {
    return Min(Max(x, lo), hi);
}

// The mask of a value whose lanes are all active: a kernel instantiated with
// it stores without blending.
struct AllLanes {};

// The value in the lanes of m, the old contents elsewhere.
template <class F, class M>
HALVO_LANE_INLINE void StoreMasked(float* p, M m, F x) {
    Select(m, x, F::Load(p)).Store(p);
}
template <class I, class M>
HALVO_LANE_INLINE void StoreMasked(int32_t* p, M m, I x) {
    Select(m, x, I::Load(p)).Store(p);
}
template <class F>
HALVO_LANE_INLINE void StoreMasked(float* p, AllLanes, F x) {
    x.Store(p);
}
template <class I>
HALVO_LANE_INLINE void StoreMasked(int32_t* p, AllLanes, I x) {
    x.Store(p);
}

// The lanes of both masks.
template <class M>
HALVO_LANE_INLINE M Restrict(M active, M m) {
    return active & m;
}
template <class M>
HALVO_LANE_INLINE M Restrict(AllLanes, M m) {
    return m;
}

// Runs body(mask) for the lanes `bits` of a value: with AllLanes when all
// are active (the common case under load), else with their mask.
template <class L, class Body>
HALVO_LANE_INLINE void ForActiveLanes(uint32_t bits, Body&& body) {
    if (bits == L::kAllBits) body(AllLanes{});
    else if (bits != 0) body(L::M::FromBits(bits));
}

// One value in all four lanes of p.
HALVO_LANE_INLINE void FillLanes(float* p, float x) { NativeLanes::F::Broadcast(x).Store(p); }

// (x + 1) − 1: rounds to the float spacing next to 1, flushing tiny values to 0.
template <class F>
HALVO_LANE_INLINE F Flush(F x) {
    const F one = F::Broadcast(1.0f);
    return (x + one) - one;
}

}  // namespace pelm::synth
