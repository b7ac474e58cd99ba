/*
 * Builds, per scale n / d, a table of area overlaps between destination and source pixels, then
 * makes each destination row in two passes: the weighted per-channel sums of the source rows under
 * it, then each destination pixel from those sums across its source columns. GuiScaleBlocksByTaps
 * keeps the table, the column plan and the scratch buffers per thread, and rebuilds the first two
 * only when n or d changes. It calls the SSE2 kernels here or the AVX2 ones through the same
 * GuiTapKernels record. Halving (1 / 2) skips the tables and uses a kernel that averages each 2 x
 * 2 block directly.
 */
#include "gui/GuiScalerTaps.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>

// The 256-bit kernels, defined in a file of their own built for AVX2.
extern const GuiTapKernels kGuiTapKernelsAvx2;

namespace {

// Along one axis, destination pixel i spans [i x d, (i + 1) x d) and source pixel k spans [k x n,
// (k + 1) x n); each weight is their overlap. For 2 / 3, phase 0 is first 0 with weights {2, 1}
// and phase 1 is first 1 with weights {1, 2}, each adding up to d = 3.
GuiTapTable Build(int32_t n, int32_t d)
{
    GuiTapTable table;
    table.n = n;
    table.d = d;
    table.phases.resize(static_cast<size_t>(n));
    size_t most = 0;
    for (int32_t i = 0; i < n; ++i) {
        GuiTapPhase& phase = table.phases[static_cast<size_t>(i)];
        const int32_t begin = i * d, end = (i + 1) * d;
        phase.first = begin / n;
        for (int32_t k = begin / n; k < d && k * n < end; ++k)
            phase.weights.push_back(static_cast<int16_t>(std::min(end, (k + 1) * n) - std::max(begin, k * n)));
        most = std::max(most, phase.weights.size());
    }
    // Each kernel group takes four taps, so the longest phase is rounded up to whole groups; both
    // 2 / 3 phases fit in one.
    table.groups = static_cast<int32_t>((most + 3) / 4);
    // Taps past a phase's list weigh zero, and phase n wraps to phase 0, so the last phase also
    // has a neighbour's weights for the 256-bit layout.
    const auto weight = [&table](int32_t phase, size_t tap) {
        const std::vector<int16_t>& weights = table.phases[static_cast<size_t>(phase % table.n)].weights;
        return tap < weights.size() ? weights[tap] : int16_t{0};
    };
    // For 2 / 3, phase 0's block is 2, 1 repeated four times, then 1, 2 four times (phase 1's),
    // then sixteen zeros for taps 2 and 3.
    for (int32_t phase = 0; phase < n; ++phase)
        for (size_t group = 0; group < static_cast<size_t>(table.groups); ++group)
            for (size_t pair = 4 * group; pair < 4 * group + 4; pair += 2)
                for (int32_t owner = phase; owner < phase + 2; ++owner)
                    for (int lane = 0; lane < 4; ++lane) {
                        table.columnWeights.push_back(weight(owner, pair));
                        table.columnWeights.push_back(weight(owner, pair + 1));
                    }
    // With d = 3: area 9, bias 4.5, inverse 1 / 9. A total of 13 (mean 1.44) gives trunc(17.5 / 9)
    // = 1, and a total of 14 (mean 1.56) gives trunc(18.5 / 9) = 2.
    const int32_t area = d * d;
    table.bias = static_cast<float>(area / 2) + 0.5f;
    table.inverse = 1.0f / static_cast<float>(area);
    return table;
}

// Only extends the plan from its current length, so entries made for a wider row are reused; the
// caller clears it when the table changes. For 2 / 3, x = 3 is block 1, phase 1: its sums start at
// lane 4 x (3 + 1) = 16 and its weights at 1 x 1 x 32 = 32.
void Plan(const GuiTapTable& table, int32_t dstWidth, std::vector<GuiColumnTap>& plan)
{
    for (auto x = static_cast<int32_t>(plan.size()); x < dstWidth; ++x) {
        const int32_t phase = x % table.n;
        plan.push_back(GuiColumnTap{4 * (x / table.n * table.d + table.phases[static_cast<size_t>(phase)].first),
                                    phase * table.groups * 32});
    }
}

// Count: the number of rows when known at compile time (0: count).
template <int32_t Count>
void SumRowsSse2(const uint8_t* const* sourceRows, const int16_t* weights, int32_t count, int32_t width, uint16_t* out)
{
    // Fixed counts of one to four rows unroll the tap loop. A phase's weights add up to d, so a
    // lane is at most 255 x d, which is 16320 for d = 64 and exact in 16 bits.
    if (Count > 0)
        count = Count;
    // Local copies, which the stores cannot alias.
    __m128i broadcast[kGuiTapMaxDenominator];
    const uint8_t* rows[kGuiTapMaxDenominator];
    for (int32_t t = 0; t < count; ++t) {
        broadcast[t] = _mm_set1_epi16(weights[t]);
        rows[t] = sourceRows[t];
    }
    const __m128i zero = _mm_setzero_si128();
    int32_t x = 0;
    // Four source pixels a step, widened to 16-bit lanes: pixels 0 and 1 go in low, 2 and 3 in
    // high, and they are stored in that order, so the sums keep the source's channel layout.
    for (; x + 4 <= width; x += 4) {
        __m128i low = zero, high = zero;
        for (int32_t t = 0; t < count; ++t) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + 4 * x));
            low = _mm_add_epi16(low, _mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), broadcast[t]));
            high = _mm_add_epi16(high, _mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), broadcast[t]));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x + 8), high);
    }
    for (; x < width; ++x)
        for (int32_t ch = 0; ch < 4; ++ch) {
            int32_t sum = 0;
            for (int32_t t = 0; t < count; ++t)
                sum += rows[t][4 * x + ch] * weights[t];
            out[4 * x + ch] = static_cast<uint16_t>(sum);
        }
}

void SumRowsSse2Any(const uint8_t* const* rows, const int16_t* weights, int32_t count, int32_t width, uint16_t* out)
{
    switch (count) {
    case 1:
        return SumRowsSse2<1>(rows, weights, count, width, out);
    case 2:
        return SumRowsSse2<2>(rows, weights, count, width, out);
    case 3:
        return SumRowsSse2<3>(rows, weights, count, width, out);
    case 4:
        return SumRowsSse2<4>(rows, weights, count, width, out);
    default:
        return SumRowsSse2<0>(rows, weights, count, width, out);
    }
}

// One destination pixel: the sums of neighbouring columns paired channel by
// channel, multiplied and added with their weights, then the rounded mean.
template <int32_t Groups>
inline __m128i Pixel(const uint16_t* sums, const int16_t* weights, int32_t groups, __m128 bias, __m128 inverse)
{
    if (Groups > 0)
        groups = Groups;
    __m128i total = _mm_setzero_si128();
    for (int32_t g = 0; g < groups; ++g, sums += 16, weights += 32) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + 8));
        // Interleaves the two pixels channel by channel (A.c0, B.c0, A.c1, ...), so the madd with
        // (w0, w1) repeated gives A x w0 + B x w1 per channel in a 32-bit lane.
        const __m128i pairs0 = _mm_unpacklo_epi16(first, _mm_unpackhi_epi64(first, first));
        const __m128i pairs1 = _mm_unpacklo_epi16(second, _mm_unpackhi_epi64(second, second));
        // Reads only the phase's own halves of its 32 weights, at offsets 0 and 16, and skips the
        // neighbour halves kept for the 256-bit kernel.
        total = _mm_add_epi32(total, _mm_madd_epi16(pairs0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights))));
        total = _mm_add_epi32(total,
                              _mm_madd_epi16(pairs1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 16))));
    }
    // The total is at most 255 x d x d, below 2^24, so it converts to float exactly; the four
    // results are rounded channel means, 0 .. 255.
    return _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(total), bias), inverse));
}

template <int32_t Groups>
void ScaleRowSse2(const uint16_t* sums, const GuiTapTable& table, const GuiColumnTap* plan, int32_t dstWidth,
                  uint32_t* out)
{
    const int16_t* weights = table.columnWeights.data();
    const __m128 bias = _mm_set1_ps(table.bias), inverse = _mm_set1_ps(table.inverse);
    const auto pixel = [&](const GuiColumnTap& tap) {
        return Pixel<Groups>(sums + tap.sums, weights + tap.weights, table.groups, bias, inverse);
    };
    int32_t x = 0;
    // Channels are already 0 .. 255, so the signed pack cannot saturate, and the unsigned pack
    // leaves the bytes of p0 .. p3 in pixel order.
    for (; x + 4 <= dstWidth; x += 4) {
        const __m128i p0 = pixel(plan[x]), p1 = pixel(plan[x + 1]), p2 = pixel(plan[x + 2]), p3 = pixel(plan[x + 3]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3)));
    }
    for (; x < dstWidth; ++x) {
        const __m128i words = _mm_packs_epi32(pixel(plan[x]), _mm_setzero_si128());
        out[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    }
}

void ScaleRowSse2Any(const uint16_t* sums, const GuiTapTable& table, const GuiColumnTap* plan, int32_t dstWidth,
                     uint32_t* out)
{
    if (table.groups == 1)
        ScaleRowSse2<1>(sums, table, plan, dstWidth, out);
    else
        ScaleRowSse2<0>(sums, table, plan, dstWidth, out);
}

// Two destination pixels a step: both rows' four source pixels as 16-bit
// lanes, the rows added, then the horizontal neighbours.
void HalveRowSse2(const uint32_t* in0, const uint32_t* in1, int32_t dstWidth, uint32_t* out)
{
    const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
    int32_t x = 0;
    // Each step reads four source pixels of each row for two destination pixels; four channels
    // plus 2 are at most 1022, which fits a 16-bit lane.
    for (; x + 2 <= dstWidth; x += 2) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in0 + 2 * x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in1 + 2 * x));
        // Channels as 16-bit lanes: pixels 0, 1 (low) and 2, 3 (high) of both rows.
        const __m128i low = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
        const __m128i high = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
        // Horizontal neighbours: pixel 0 + 1 and 2 + 3.
        const __m128i pairs0 = _mm_add_epi16(low, _mm_srli_si128(low, 8));
        const __m128i pairs1 = _mm_add_epi16(high, _mm_srli_si128(high, 8));
        const __m128i sums = _mm_unpacklo_epi64(pairs0, pairs1);
        // (sum + 2) >> 2 is GuiHalvedPixel's rounding, and the 64-bit store writes exactly two
        // pixels.
        const __m128i means = _mm_srli_epi16(_mm_add_epi16(sums, two), 2);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(means, zero));
    }
    for (; x < dstWidth; ++x)
        out[x] = GuiHalvedPixel(in0[2 * x], in0[2 * x + 1], in1[2 * x], in1[2 * x + 1]);
}

const GuiTapKernels kTapKernelsSse2 = {SumRowsSse2Any, ScaleRowSse2Any, HalveRowSse2};

}  // namespace

bool GuiHasWideTapKernels()
{
    return __builtin_cpu_supports("avx2");
}

bool GuiScaleBlocksByTaps(const uint32_t* src, int32_t srcStride, int32_t width, int32_t height, int32_t n, int32_t d,
                          uint32_t* dst, int32_t dstStride, GuiTapKernelSet set)
{
    // Declines, with nothing written, null buffers, n at or below 0, and d outside 2 ..
    // kGuiTapMaxDenominator, the bound the kernels' 64-entry local row arrays rely on.
    if (!src || !dst || n <= 0 || d < 2 || d > kGuiTapMaxDenominator)
        return false;
    static const bool wide = GuiHasWideTapKernels();
    // Baseline forces SSE2 even where AVX2 runs.
    const GuiTapKernels& kernels = wide && set == GuiTapKernelSet::Best ? kGuiTapKernelsAvx2 : kTapKernelsSse2;
    // The whole-number halves drop an odd last source row or column.
    if (n == 1 && d == 2) {
        const auto* srcBytes = reinterpret_cast<const uint8_t*>(src);
        for (int32_t y = 0; y < height / 2; ++y)
            kernels.halveRow(reinterpret_cast<const uint32_t*>(srcBytes + static_cast<std::ptrdiff_t>(2 * y) * srcStride),
                             reinterpret_cast<const uint32_t*>(srcBytes + static_cast<std::ptrdiff_t>(2 * y + 1) * srcStride),
                             width / 2, reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) +
                                                                    static_cast<std::ptrdiff_t>(y) * dstStride));
        return true;
    }
    // Kept per thread like the general path's taps: the editor scales in
    // bands at one scale for long stretches.
    thread_local GuiTapTable table;
    thread_local std::vector<GuiColumnTap> plan;
    thread_local std::vector<uint16_t> sums;
    thread_local std::vector<const uint8_t*> rows;
    // A default table has n = 0, so a thread's first call always builds. The plan is cleared
    // because its weight offsets depend on the table's groups.
    if (table.n != n || table.d != d) {
        table = Build(n, d);
        plan.clear();
    }
    const int32_t blocksWide = width / d, blocksHigh = height / d;
    // A source smaller than one block in either direction leaves nothing to write, yet the scale
    // still counts as taken.
    if (blocksWide <= 0 || blocksHigh <= 0)
        return true;
    // Pixels past the last whole block are ignored: for 2 / 3 and a width of 10, three blocks give
    // srcWidth 9 and dstWidth 6.
    const int32_t srcWidth = blocksWide * d, dstWidth = blocksWide * n, dstHeight = blocksHigh * n;
    Plan(table, dstWidth, plan);
    // The last pixels' column groups read past the row's sums: zeros there,
    // under zero weights.
    const size_t used = static_cast<size_t>(srcWidth) * 4;
    // The last pixel's zero-weighted taps read up to 16 x groups lanes past the row. The vector
    // only grows, so that tail is zeroed again on each call.
    const size_t padded = used + 16 * static_cast<size_t>(table.groups);
    if (sums.size() < padded)
        sums.resize(padded);
    std::fill(sums.begin() + static_cast<std::ptrdiff_t>(used), sums.begin() + static_cast<std::ptrdiff_t>(padded),
              uint16_t{0});
    const auto* srcBytes = reinterpret_cast<const uint8_t*>(src);
    auto* dstBytes = reinterpret_cast<uint8_t*>(dst);
    // For 2 / 3, y = 2 is block 1, phase 0, reading rows 3 and 4 with weights 2 and 1; y = 3 reads
    // rows 4 and 5 with weights 1 and 2. Each row's sums are rewritten before scaleRow reads them.
    for (int32_t y = 0; y < dstHeight; ++y) {
        const GuiTapPhase& phase = table.phases[static_cast<size_t>(y % n)];
        const int32_t top = y / n * d + phase.first;
        const auto count = static_cast<int32_t>(phase.weights.size());
        rows.resize(static_cast<size_t>(count));
        for (int32_t t = 0; t < count; ++t)
            rows[static_cast<size_t>(t)] = srcBytes + static_cast<std::ptrdiff_t>(top + t) * srcStride;
        kernels.sumRows(rows.data(), phase.weights.data(), count, srcWidth, sums.data());
        kernels.scaleRow(sums.data(), table, plan.data(), dstWidth,
                         reinterpret_cast<uint32_t*>(dstBytes + static_cast<std::ptrdiff_t>(y) * dstStride));
    }
    return true;
}

#else

// Without SSE2 there are no kernels: no wide set, and every scale is declined with nothing
// written.
bool GuiHasWideTapKernels()
{
    return false;
}

bool GuiScaleBlocksByTaps(const uint32_t*, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t*, int32_t,
                          GuiTapKernelSet)
{
    return false;
}

#endif
