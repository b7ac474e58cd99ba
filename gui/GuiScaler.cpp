#include "gui/GuiScaler.h"

#include "gui/GuiScalerTaps.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Within one block, destination pixel i covers [i x d, (i + 1) x d) and
// source pixel k covers [k x n, (k + 1) x n), in units of 1 / (n x d) of the
// block; the weights of each destination pixel add up to d.
struct Tap {
    int32_t source;
    uint32_t weight;
};

std::vector<std::vector<Tap>> Taps(int32_t n, int32_t d)
{
    std::vector<std::vector<Tap>> taps(n);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t begin = i * d, end = (i + 1) * d;
        for (int32_t k = begin / n; k < d && k * n < end; ++k) {
            const int32_t from = std::max(begin, k * n), to = std::min(end, (k + 1) * n);
            if (to > from)
                taps[i].push_back(Tap{k, static_cast<uint32_t>(to - from)});
        }
    }
    return taps;
}

const uint32_t* Row(const uint32_t* base, int32_t stride, int32_t y)
{
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(base) + static_cast<size_t>(y) * stride);
}

// Doubling: each source pixel written twice into both destination rows,
// straight from the registers (no per-pixel fill, no second pass over a row).
void Double(const uint32_t* in, int32_t width, uint32_t* out0, uint32_t* out1)
{
    int32_t x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= width; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        const __m128i low = _mm_unpacklo_epi32(p, p), high = _mm_unpackhi_epi32(p, p);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out0 + 2 * x), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out0 + 2 * x + 4), high);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out1 + 2 * x), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out1 + 2 * x + 4), high);
    }
#endif
    for (; x < width; ++x)
        out0[2 * x] = out0[2 * x + 1] = out1[2 * x] = out1[2 * x + 1] = in[x];
}

// value / area by a multiplication with reciprocal = ceil(2^40 / area): exact
// while value x (reciprocal x area - 2^40) < 2^40, which holds for every
// rounded sum here (value < 256 x area) when area < 2^16 (d < 256; the
// editor's denominators are at most 25). Larger blocks divide.
uint32_t Divide(uint32_t value, uint32_t area, uint64_t reciprocal)
{
    if (area >= (1u << 16))
        return value / area;
    return static_cast<uint32_t>((value * reciprocal) >> 40);
}

}  // namespace

void GuiScaleBlocks(const uint32_t* src, int32_t srcStride, int32_t width, int32_t height, int32_t n, int32_t d,
                    uint32_t* dst, int32_t dstStride)
{
    if (!src || !dst || n <= 0 || d <= 0 || width <= 0 || height <= 0)
        return;
    const int32_t g = std::gcd(n, d);
    n /= g;
    d /= g;
    const int32_t dstWidth = width / d * n, dstHeight = height / d * n;
    if (n == d) {
        for (int32_t y = 0; y < dstHeight; ++y)
            std::memcpy(const_cast<uint32_t*>(Row(dst, dstStride, y)), Row(src, srcStride, y),
                        static_cast<size_t>(dstWidth) * 4);
        return;
    }
    if (d == 1 && n == 2) {
        for (int32_t y = 0; y < height; ++y)
            Double(Row(src, srcStride, y), width, const_cast<uint32_t*>(Row(dst, dstStride, 2 * y)),
                   const_cast<uint32_t*>(Row(dst, dstStride, 2 * y + 1)));
        return;
    }
    if (d == 1) {
        // Whole-number enlargement: each pixel repeated in an n x n block.
        for (int32_t y = 0; y < height; ++y) {
            const uint32_t* in = Row(src, srcStride, y);
            uint32_t* out = const_cast<uint32_t*>(Row(dst, dstStride, y * n));
            for (int32_t x = 0; x < width; ++x)
                std::fill_n(out + x * n, n, in[x]);
            for (int32_t k = 1; k < n; ++k)
                std::memcpy(const_cast<uint32_t*>(Row(dst, dstStride, y * n + k)), out, static_cast<size_t>(dstWidth) * 4);
        }
        return;
    }
    if (GuiScaleBlocksByTaps(src, srcStride, width, height, n, d, dst, dstStride))
        return;
    GuiScaleBlocksGeneral(src, srcStride, width, height, n, d, dst, dstStride);
}

void GuiScaleBlocksGeneral(const uint32_t* src, int32_t srcStride, int32_t width, int32_t height, int32_t n,
                           int32_t d, uint32_t* dst, int32_t dstStride)
{
    if (!src || !dst || n <= 0 || d <= 0 || width <= 0 || height <= 0)
        return;
    const int32_t g = std::gcd(n, d);
    n /= g;
    d /= g;
    const int32_t dstWidth = width / d * n;
    // The editor scales in bands on its refresh thread at one scale for
    // long stretches: the taps and the sums buffer are kept per thread
    // instead of being made (and the buffer zeroed) on every call.
    thread_local int32_t tapsN = 0, tapsD = 0;
    thread_local std::vector<std::vector<Tap>> taps;
    thread_local std::vector<uint32_t> sums;
    if (tapsN != n || tapsD != d) {
        taps = Taps(n, d);
        tapsN = n;
        tapsD = d;
    }
    const uint32_t area = static_cast<uint32_t>(d) * static_cast<uint32_t>(d);
    const uint64_t reciprocal = ((uint64_t{1} << 40) + area - 1) / area;
    // One block row at a time: horizontal per-channel sums of its d source
    // rows (weights add up to d), then its n destination rows; every sum is
    // written before it is read.
    const size_t sumsSize = static_cast<size_t>(dstWidth) * 4 * d;
    if (sums.size() < sumsSize)
        sums.resize(sumsSize);
    for (int32_t blockY = 0; blockY < height / d; ++blockY) {
        for (int32_t k = 0; k < d; ++k) {
            const uint32_t* in = Row(src, srcStride, blockY * d + k);
            uint32_t* out = &sums[static_cast<size_t>(k) * dstWidth * 4];
            for (int32_t x = 0; x < dstWidth; ++x) {
                const uint32_t* block = in + (x / n) * d;
                uint32_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
                for (const Tap& tap : taps[x % n]) {
                    const uint32_t p = block[tap.source];
                    c0 += (p & 0xFF) * tap.weight;
                    c1 += ((p >> 8) & 0xFF) * tap.weight;
                    c2 += ((p >> 16) & 0xFF) * tap.weight;
                    c3 += (p >> 24) * tap.weight;
                }
                out[4 * x] = c0;
                out[4 * x + 1] = c1;
                out[4 * x + 2] = c2;
                out[4 * x + 3] = c3;
            }
        }
        for (int32_t local = 0; local < n; ++local) {
            uint32_t* out = const_cast<uint32_t*>(Row(dst, dstStride, blockY * n + local));
            for (int32_t x = 0; x < dstWidth; ++x) {
                uint32_t c[4] = {0, 0, 0, 0};
                for (const Tap& tap : taps[local]) {
                    const uint32_t* v = &sums[(static_cast<size_t>(tap.source) * dstWidth + x) * 4];
                    for (int ch = 0; ch < 4; ++ch)
                        c[ch] += v[ch] * tap.weight;
                }
                const auto mean = [&](int ch) { return Divide(c[ch] + area / 2, area, reciprocal); };
                out[x] = mean(0) | mean(1) << 8 | mean(2) << 16 | mean(3) << 24;
            }
        }
    }
}
