// The scaler's tap kernels 256 bits wide: eight source pixels a step in the
// row sums, two destination pixels a register in the column sums. This file
// alone is compiled for AVX2 and is only called when the processor has it.
#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "gui/GuiScalerTaps.h"

namespace {

// Count: the number of rows when known at compile time (0: count).
template <int32_t Count>
void SumRowsAvx2(const uint8_t* const* sourceRows, const int16_t* weights, int32_t count, int32_t width, uint16_t* out)
{
    if (Count > 0)
        count = Count;
    // Local copies, which the stores cannot alias.
    __m256i broadcast[kGuiTapMaxDenominator];
    const uint8_t* rows[kGuiTapMaxDenominator];
    for (int32_t t = 0; t < count; ++t) {
        broadcast[t] = _mm256_set1_epi16(weights[t]);
        rows[t] = sourceRows[t];
    }
    const auto bytes = [](const uint8_t* p) {
        return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    };
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        __m256i low = _mm256_setzero_si256(), high = _mm256_setzero_si256();
        for (int32_t t = 0; t < count; ++t) {
            low = _mm256_add_epi16(low, _mm256_mullo_epi16(bytes(rows[t] + 4 * x), broadcast[t]));
            high = _mm256_add_epi16(high, _mm256_mullo_epi16(bytes(rows[t] + 4 * x + 16), broadcast[t]));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x), low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x + 16), high);
    }
    for (; x + 4 <= width; x += 4) {
        __m256i sum = _mm256_setzero_si256();
        for (int32_t t = 0; t < count; ++t)
            sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(bytes(rows[t] + 4 * x), broadcast[t]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x), sum);
    }
    for (; x < width; ++x)
        for (int32_t ch = 0; ch < 4; ++ch) {
            int32_t sum = 0;
            for (int32_t t = 0; t < count; ++t)
                sum += rows[t][4 * x + ch] * weights[t];
            out[4 * x + ch] = static_cast<uint16_t>(sum);
        }
}

void SumRowsAvx2Any(const uint8_t* const* rows, const int16_t* weights, int32_t count, int32_t width, uint16_t* out)
{
    switch (count) {
    case 1:
        return SumRowsAvx2<1>(rows, weights, count, width, out);
    case 2:
        return SumRowsAvx2<2>(rows, weights, count, width, out);
    case 3:
        return SumRowsAvx2<3>(rows, weights, count, width, out);
    case 4:
        return SumRowsAvx2<4>(rows, weights, count, width, out);
    default:
        return SumRowsAvx2<0>(rows, weights, count, width, out);
    }
}

// A destination pixel (low half) and its right neighbour (high half): the
// sums of neighbouring columns paired channel by channel, multiplied and
// added with their weights, then the rounded mean.
template <int32_t Groups>
inline __m256i Pair(const uint16_t* left, const uint16_t* right, const int16_t* weights, int32_t groups, __m256 bias,
                    __m256 inverse)
{
    if (Groups > 0)
        groups = Groups;
    const __m256i pairUp = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2, 3,
                                            10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    const auto both = [](const uint16_t* low, const uint16_t* high) {
        return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
    };
    __m256i total = _mm256_setzero_si256();
    for (int32_t g = 0; g < groups; ++g, left += 16, right += 16, weights += 32) {
        const __m256i first = _mm256_shuffle_epi8(both(left, right), pairUp);
        const __m256i second = _mm256_shuffle_epi8(both(left + 8, right + 8), pairUp);
        total = _mm256_add_epi32(
            total, _mm256_madd_epi16(first, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights))));
        total = _mm256_add_epi32(
            total, _mm256_madd_epi16(second, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + 16))));
    }
    return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(total), bias), inverse));
}

template <int32_t Groups>
void ScaleRowAvx2(const uint16_t* sums, const GuiTapTable& table, const GuiColumnTap* plan, int32_t dstWidth,
                  uint32_t* out)
{
    const int16_t* weights = table.columnWeights.data();
    const __m256 bias = _mm256_set1_ps(table.bias), inverse = _mm256_set1_ps(table.inverse);
    // The right neighbour's weights follow its left one's (see the table).
    const auto pair = [&](const GuiColumnTap& left, const GuiColumnTap& right) {
        return Pair<Groups>(sums + left.sums, sums + right.sums, weights + left.weights, table.groups, bias, inverse);
    };
    // Packing works within halves: pixels 0 2 4 6 | 1 3 5 7, put in order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int32_t x = 0;
    for (; x + 8 <= dstWidth; x += 8) {
        const __m256i p01 = pair(plan[x], plan[x + 1]), p23 = pair(plan[x + 2], plan[x + 3]);
        const __m256i p45 = pair(plan[x + 4], plan[x + 5]), p67 = pair(plan[x + 6], plan[x + 7]);
        const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(p01, p23), _mm256_packs_epi32(p45, p67));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permutevar8x32_epi32(packed, order));
    }
    for (; x < dstWidth; x += 2) {
        // A last single pixel takes itself as its neighbour and drops the high half.
        const bool single = x + 1 == dstWidth;
        const __m256i words = _mm256_packs_epi32(pair(plan[x], plan[single ? x : x + 1]), _mm256_setzero_si256());
        const __m256i packed = _mm256_packus_epi16(words, words);
        out[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(packed)));
        if (!single)
            out[x + 1] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_extracti128_si256(packed, 1)));
    }
}

void ScaleRowAvx2Any(const uint16_t* sums, const GuiTapTable& table, const GuiColumnTap* plan, int32_t dstWidth,
                     uint32_t* out)
{
    if (table.groups == 1)
        ScaleRowAvx2<1>(sums, table, plan, dstWidth, out);
    else
        ScaleRowAvx2<0>(sums, table, plan, dstWidth, out);
}

// Eight destination pixels a step. Each row's sixteen source pixels are
// shuffled so that a channel of two neighbours lies in adjacent bytes, and a
// multiply-add by ones sums them into 16-bit lanes; the two rows are added.
void HalveRowAvx2(const uint32_t* in0, const uint32_t* in1, int32_t dstWidth, uint32_t* out)
{
    const __m256i neighbours = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15,  //
                                                0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i ones = _mm256_set1_epi8(1), two = _mm256_set1_epi16(2);
    // Destination pixels 2k, 2k + 1 of each 128-bit lane of eight source pixels.
    const auto sums = [&](const uint32_t* a, const uint32_t* b) {
        const __m256i top = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)), neighbours);
        const __m256i bottom = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b)), neighbours);
        const __m256i sum = _mm256_add_epi16(_mm256_maddubs_epi16(top, ones), _mm256_maddubs_epi16(bottom, ones));
        return _mm256_srli_epi16(_mm256_add_epi16(sum, two), 2);
    };
    int32_t x = 0;
    for (; x + 8 <= dstWidth; x += 8) {
        // Lanes of the pack: pixels 0, 1, 4, 5 | 2, 3, 6, 7; put in order by pairs.
        const __m256i packed = _mm256_packus_epi16(sums(in0 + 2 * x, in1 + 2 * x), sums(in0 + 2 * x + 8, in1 + 2 * x + 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    for (; x < dstWidth; ++x)
        out[x] = GuiHalvedPixel(in0[2 * x], in0[2 * x + 1], in1[2 * x], in1[2 * x + 1]);
}

}  // namespace

extern const GuiTapKernels kGuiTapKernelsAvx2 = {SumRowsAvx2Any, ScaleRowAvx2Any, HalveRowAvx2};

#endif
