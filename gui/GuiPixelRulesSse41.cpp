// The compositing rows four pixels at a time with SSE4.1 (32-bit lane
// multiplies and unsigned minimum); the tail of each row uses the scalar rule.
// This file alone is compiled for SSE4.1 and is only called when the
// processor has it.
#if defined(__x86_64__) || defined(__i386__)

#include <smmintrin.h>

#include <algorithm>
#include <cstdint>

#include "gui/GuiPixelRules.h"

namespace {

inline __m128i CompositeFour(__m128i d, __m128i s, __m128i weight)
{
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i low = _mm_set1_epi32(255);
    const __m128i n = _mm_sub_epi32(_mm_set1_epi32(65535), weight);
    __m128i result = _mm_setzero_si128();
    // Blue, green, red: both products and their sum stay below 2^32.
    const __m128i dc0 = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(d, byte), 8), low);
    const __m128i sc0 = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(s, byte), 8), low);
    result = _mm_srli_epi32(_mm_add_epi32(_mm_mullo_epi32(dc0, n), _mm_mullo_epi32(sc0, weight)), 24);
    const __m128i dc1 = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(d, 8), byte), 8), low);
    const __m128i sc1 = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(s, 8), byte), 8), low);
    result = _mm_or_si128(
        result,
        _mm_slli_epi32(_mm_srli_epi32(_mm_add_epi32(_mm_mullo_epi32(dc1, n), _mm_mullo_epi32(sc1, weight)), 24), 8));
    const __m128i dc2 = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(d, 16), byte), 8), low);
    const __m128i sc2 = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(s, 16), byte), 8), low);
    result = _mm_or_si128(
        result,
        _mm_slli_epi32(_mm_srli_epi32(_mm_add_epi32(_mm_mullo_epi32(dc2, n), _mm_mullo_epi32(sc2, weight)), 24), 16));
    const __m128i da = _mm_or_si128(_mm_slli_epi32(_mm_srli_epi32(d, 24), 8), low);
    const __m128i alpha = _mm_min_epu32(_mm_srli_epi32(_mm_add_epi32(da, weight), 8), low);
    return _mm_or_si128(result, _mm_slli_epi32(alpha, 24));
}

}  // namespace

void GuiCompositeRowSse41(uint32_t* dst, const uint32_t* src, int32_t count)
{
    const __m128i low = _mm_set1_epi32(255);
    const __m128i colours = _mm_set1_epi32(0x00FFFFFF);
    const __m128i clearedCap = _mm_set1_epi32(static_cast<int32_t>(0xFFFEFEFEu));
    const __m128i clearedAlpha = _mm_set1_epi32(0x01000000);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // An opaque source pixel comes out of the rule unchanged (weight 65535
        // gives each colour back and caps the alpha at 255): four of them are
        // copied, which is most of a skinned panel's background.
        if (_mm_test_all_ones(_mm_or_si128(s, colours))) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        // A cleared source pixel (0, most of a layer drawn over the panel)
        // weighs 255: the rule keeps each colour but turns 255 into 254 and
        // raises the alpha by one up to 255.
        if (_mm_testz_si128(s, s)) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                             _mm_adds_epu8(_mm_min_epu8(d, clearedCap), clearedAlpha));
            continue;
        }
        const __m128i weight = _mm_or_si128(_mm_slli_epi32(_mm_srli_epi32(s, 24), 8), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), CompositeFour(d, s, weight));
    }
    GuiCompositeRowScalar(dst + i, src + i, count - i);
}

namespace {

// Cap: each result pixel then composed under times rows of 0 pixels (colours
// capped at 254 once, the alpha raised by times), in the same registers.
template <bool Cap>
void OntoClearRow(uint32_t* dst, const uint32_t* src, int32_t count, uint32_t times)
{
    const __m128i low = _mm_set1_epi32(255);
    const __m128i colours = _mm_set1_epi32(0x00FFFFFF);
    const __m128i zero = _mm_setzero_si128();
    const __m128i colourCap = _mm_set1_epi32(static_cast<int32_t>(0xFFFEFEFEu));
    const __m128i alphaStep = _mm_set1_epi32(static_cast<int32_t>(std::min(times, 255u) << 24));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        if (_mm_test_all_ones(_mm_or_si128(s, colours))) {
            // Opaque: the source itself (an alpha of 255 stays 255).
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), Cap ? _mm_min_epu8(s, colourCap) : s);
            continue;
        }
        const __m128i weight = _mm_or_si128(_mm_slli_epi32(_mm_srli_epi32(s, 24), 8), low);
        __m128i result = CompositeFour(zero, s, weight);
        if (Cap)
            result = _mm_adds_epu8(_mm_min_epu8(result, colourCap), alphaStep);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), result);
    }
    GuiCompositeRowOntoClearScalar(dst + i, src + i, count - i);
    if (Cap)
        GuiCompositeRowTransparent(dst + i, count - i, times);
}

}  // namespace

void GuiCompositeRowOntoClearSse41(uint32_t* dst, const uint32_t* src, int32_t count, uint32_t thenTransparent)
{
    if (thenTransparent == 0)
        OntoClearRow<false>(dst, src, count, 0);
    else
        OntoClearRow<true>(dst, src, count, thenTransparent);
}

void GuiCompositeRowAlphaSse41(uint32_t* dst, const uint32_t* src, int32_t count, float opacity)
{
    const __m128i low = _mm_set1_epi32(255);
    const __m128 scale = _mm_set1_ps(opacity);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        // trunc(Sa x opacity) in single precision, as the scalar rule computes it.
        const __m128i product = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(s, 24)), scale));
        const __m128i weight = _mm_or_si128(_mm_slli_epi32(product, 8), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), CompositeFour(d, s, weight));
    }
    GuiCompositeRowAlphaScalar(dst + i, src + i, count - i, opacity);
}

#endif
