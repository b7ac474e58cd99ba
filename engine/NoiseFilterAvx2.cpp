// The quiet blocks' noise filters on eight-lane AVX2 values: blocks 2k and
// 2k + 1 share a value, so the register's byte k gives both their raw values
// with one load. Built with -mavx2 and never -mfma: every operation is the
// four-lane filter's (NoiseFilterLanes) with the same IEEE result lane by
// lane. Only intrinsics and functions local to this file are used, so the
// object defines no symbol a plain object could share (the test
// EngineAvx2ObjectKeepsToItself checks it).

#if defined(__AVX2__)

#include "engine/NoiseFilterAvx2.h"

#include <immintrin.h>

namespace pelm::synth::avx2 {

namespace {

// The field at a of block 2k and the same field of block 2k + 1.
inline __attribute__((always_inline)) __m256 LoadPair(const float* a, const float* b) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(a)), _mm_load_ps(b), 1);
}

inline __attribute__((always_inline)) void StorePair(float* a, float* b, __m256 mask, __m256 x) {
    const __m256 kept = _mm256_blendv_ps(LoadPair(a, b), x, mask);
    _mm_store_ps(a, _mm256_castps256_ps128(kept));
    _mm_store_ps(b, _mm256_extractf128_ps(kept, 1));
}

// The pairs pairs[0.. N - 1]: N chains of dependent steps side by side.
template <int N>
void RunPairs(VoiceBlock* blocks, const int32_t* pairs, uint32_t todo, const SpanNoiseInputs& in) {
    const __m256 white = _mm256_set1_ps(in.whitePole), pink = _mm256_set1_ps(in.pinkPole);
    const __m256 thirty = _mm256_set1_ps(30.0f), one = _mm256_set1_ps(1.0f), minusOne = _mm256_set1_ps(-1.0f);
    __m256 w[N], p[N];
    uint32_t shift[N];
#pragma GCC unroll 4
    for (int k = 0; k < N; ++k) {
        VoiceBlock& a = blocks[2 * pairs[k]];
        VoiceBlock& b = blocks[2 * pairs[k] + 1];
        w[k] = LoadPair(a.whiteNoise, b.whiteNoise);
        p[k] = LoadPair(a.pinkNoise, b.pinkNoise);
        shift[k] = static_cast<uint32_t>(24 - 8 * pairs[k]);
    }
    for (int32_t s = 0; s < in.samples; ++s) {
        const uint32_t bits = in.bits[s];
        // Unrolled, so the chains stay in registers.
#pragma GCC unroll 4
        for (int k = 0; k < N; ++k) {
            // All four pairs (pairs[k] == k) shift by constants.
            const uint32_t byte = (bits >> (N == 4 ? 24 - 8 * k : shift[k])) & 0xffu;
            const __m256 raw = _mm256_load_ps(in.raw8[byte]);
            // raw + white * (w - raw), then the pink filter of the clipped white.
            w[k] = _mm256_add_ps(raw, _mm256_mul_ps(white, _mm256_sub_ps(w[k], raw)));
            const __m256 x = _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(thirty, w[k]), minusOne), one);
            p[k] = _mm256_add_ps(x, _mm256_mul_ps(pink, _mm256_sub_ps(p[k], x)));
        }
    }
    const __m256i laneIndex = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int k = 0; k < N; ++k) {
        const int32_t first = 2 * pairs[k];
        // Lanes in use of the quiet blocks of the pair: the others keep their values.
        const __m256i inUse = _mm256_cmpgt_epi32(_mm256_set1_epi32(in.totalLanes - first * kLanesPerBlock), laneIndex);
        const int32_t lo = (todo >> first & 1u) != 0 ? -1 : 0, hi = (todo >> (first + 1) & 1u) != 0 ? -1 : 0;
        const __m256i blockMask = _mm256_setr_epi32(lo, lo, lo, lo, hi, hi, hi, hi);
        const __m256 mask = _mm256_castsi256_ps(_mm256_and_si256(blockMask, inUse));
        StorePair(blocks[first].whiteNoise, blocks[first + 1].whiteNoise, mask, w[k]);
        StorePair(blocks[first].pinkNoise, blocks[first + 1].pinkNoise, mask, p[k]);
    }
}

}  // namespace

void SpanNoiseFiltersOnPairs(VoiceBlock* blocks, uint32_t todo, const SpanNoiseInputs& in) {
    int32_t pairs[kVoiceBlockCount / 2];
    int32_t count = 0;
    for (int32_t k = 0; k < kVoiceBlockCount / 2; ++k)
        if ((todo >> (2 * k) & 3u) != 0) pairs[count++] = k;
    switch (count) {
        case 1: RunPairs<1>(blocks, pairs, todo, in); break;
        case 2: RunPairs<2>(blocks, pairs, todo, in); break;
        case 3: RunPairs<3>(blocks, pairs, todo, in); break;
        case 4: RunPairs<4>(blocks, pairs, todo, in); break;
        default: break;
    }
}

}  // namespace pelm::synth::avx2

#endif
