// The maximum and subtract rules (and their plain byte forms) eight pixels at a time with AVX2, then four
// with SSE, the scalar rule for the rest of each row. This file alone is
// compiled for AVX2 and is only called when the processor has it.
#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstdint>

#include "gui/GuiPixelRules.h"

namespace {

void MaximumRowAvx2(uint32_t* d, const uint32_t* s, int32_t count)
{
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i keep = _mm256_cmpeq_epi32(_mm256_srli_epi32(sv, 24), _mm256_setzero_si256());  // transparent
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(_mm256_max_epu8(dv, sv), dv, keep));
    }
    for (; i + 4 <= count; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i keep = _mm_cmpeq_epi32(_mm_srli_epi32(sv, 24), _mm_setzero_si128());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_blendv_epi8(_mm_max_epu8(dv, sv), dv, keep));
    }
    if (i < count)
        GuiMaximumRowScalar(d + i, s + i, count - i);
}

void SubtractRowAvx2(uint32_t* d, const uint32_t* s, int32_t count)
{
    // Each pixel's alpha byte spread over its four bytes.
    const __m256i spread8 = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7,
                                             7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    const __m128i spread4 = _mm_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_subs_epu8(dv, _mm256_shuffle_epi8(sv, spread8)));
    }
    for (; i + 4 <= count; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_subs_epu8(dv, _mm_shuffle_epi8(sv, spread4)));
    }
    if (i < count)
        GuiSubtractRowScalar(d + i, s + i, count - i);
}

// Prepared stamps: plain byte maximum and saturating subtraction.
template <bool kMaximum>
void BytesRowAvx2(uint32_t* d, const uint32_t* s, int32_t count)
{
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                            kMaximum ? _mm256_max_epu8(dv, sv) : _mm256_subs_epu8(dv, sv));
    }
    for (; i + 4 <= count; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), kMaximum ? _mm_max_epu8(dv, sv) : _mm_subs_epu8(dv, sv));
    }
    if (i < count)
        (kMaximum ? GuiMaximumBytesRowScalar : GuiSubtractBytesRowScalar)(d + i, s + i, count - i);
}

// Rows of 16 pixels (the width of the cable bead stamps) go in two groups of
// eight with no loop over the row; other widths row by row.
template <bool kMaximum>
void BytesRectAvx2(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride, int32_t count,
                   int32_t rows)
{
    if (count != 16)
        return GuiRowByRow<BytesRowAvx2<kMaximum>>(dst, dstStride, src, srcStride, count, rows);
    for (int32_t row = 0; row < rows; ++row, dst += dstStride, src += srcStride) {
        for (int32_t half = 0; half < 64; half += 32) {
            const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + half));
            const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + half));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + half),
                                kMaximum ? _mm256_max_epu8(dv, sv) : _mm256_subs_epu8(dv, sv));
        }
    }
}

}  // namespace

// The forms GuiPixelRules.cpp takes where the processor has AVX2.
extern const GuiRectRules kGuiRectRulesAvx2;
const GuiRectRules kGuiRectRulesAvx2{GuiRowByRow<MaximumRowAvx2>, GuiRowByRow<SubtractRowAvx2>, BytesRectAvx2<true>,
                                     BytesRectAvx2<false>};

#endif
