/*
 * Implements the row rules declared in the header: scalar loops, plus dispatch to vector forms
 * chosen once during static initialisation. Compositing calls the SSE4.1 functions when g_vector
 * is set and the scalar loops otherwise. The maximum and subtract rules always go through the
 * g_rectRules table, which starts as the SSE2 forms and is replaced by the AVX2 table when the
 * processor has AVX2. Single-row maximum and subtract are one-row rectangles, so they follow the
 * same choice.
 */
#include "gui/GuiPixelRules.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// SSE4.1 and AVX2 forms, each defined in its own file built for that instruction set.
void GuiCompositeRowSse41(uint32_t* dst, const uint32_t* src, int32_t count);
void GuiCompositeRowOntoClearSse41(uint32_t* dst, const uint32_t* src, int32_t count, uint32_t thenTransparent);
void GuiCompositeRowAlphaSse41(uint32_t* dst, const uint32_t* src, int32_t count, float opacity);
extern const GuiRectRules kGuiRectRulesAvx2;

namespace {

// Each colour is widened to c*256+255, so 0 maps to 255 and 255 to 65535. Because n + weight =
// 65535, dc*n + sc*weight is at most 65535*65535 and fits in 32 bits. Example: an opaque source
// (weight 65535, n 0) with colour 200 gives (51455*65535)>>24 = 200.
inline uint32_t Composite(uint32_t d, uint32_t s, uint32_t weight)
{
    const uint32_t n = 65535u - weight;
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t dc = ((d >> shift) & 0xFFu) * 256u + 255u;
        const uint32_t sc = ((s >> shift) & 0xFFu) * 256u + 255u;
        result |= ((dc * n + sc * weight) >> 24) << shift;
    }
    // Alpha is added, not blended: a source with alpha 0 still has weight 255, so over alpha 0 it
    // gives (255+255)>>8 = 1. An opaque source gives 65790>>8 = 256, capped at 255.
    const uint32_t alpha = std::min<uint32_t>(255u, (((d >> 24) * 256u + 255u) + weight) >> 8);
    return result | alpha << 24;
}

bool DetectVector()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("sse4.1");
#else
    return false;
#endif
}

// Until this dynamic initialiser runs, g_vector holds its zero-initialised false, so any earlier
// caller takes the scalar path.
const bool g_vector = DetectVector();

}  // namespace

float GuiClampOpacity(float opacity)
{
    // The negated test sends NaN, as well as zero and negative values, to 0, because every
    // comparison with NaN is false.
    if (!(opacity > 0.0f))
        return 0.0f;
    return opacity > 1.0f ? 1.0f : opacity;
}

bool GuiHasVectorComposite()
{
    return g_vector;
}

void GuiCompositeRowScalar(uint32_t* dst, const uint32_t* src, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        dst[i] = Composite(dst[i], src[i], (src[i] >> 24) * 256u + 255u);
}

void GuiCompositeRowOntoClearScalar(uint32_t* dst, const uint32_t* src, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        dst[i] = Composite(0u, src[i], (src[i] >> 24) * 256u + 255u);
}

void GuiCompositeRowAlphaScalar(uint32_t* dst, const uint32_t* src, int32_t count, float opacity)
{
    opacity = GuiClampOpacity(opacity);
    for (int32_t i = 0; i < count; ++i) {
        const float product = static_cast<float>(src[i] >> 24) * opacity;
        // The product is truncated: alpha 255 at opacity 0.5 gives 127.5, then 127, a weight of
        // 127*256+255 = 32767.
        dst[i] = Composite(dst[i], src[i], (static_cast<uint32_t>(product) << 8) | 255u);
    }
}

void GuiCompositeRow(uint32_t* dst, const uint32_t* src, int32_t count)
{
#if defined(__x86_64__) || defined(__i386__)
    if (g_vector)
        return GuiCompositeRowSse41(dst, src, count);
#endif
    GuiCompositeRowScalar(dst, src, count);
}

void GuiCompositeRowOntoClear(uint32_t* dst, const uint32_t* src, int32_t count, uint32_t thenTransparent)
{
#if defined(__x86_64__) || defined(__i386__)
    if (g_vector)
        return GuiCompositeRowOntoClearSse41(dst, src, count, thenTransparent);
#endif
    GuiCompositeRowOntoClearScalar(dst, src, count);
    // The scalar path needs a second pass for the transparent steps, whereas the SSE4.1 form takes
    // thenTransparent itself.
    GuiCompositeRowTransparent(dst, count, thenTransparent);
}

void GuiCompositeRowTransparent(uint32_t* dst, int32_t count, uint32_t times)
{
    if (times == 0)
        return;
    // Capping at 255 keeps times << 24 inside the alpha byte of the vector step.
    times = std::min(times, 255u);
    int32_t i = 0;
#if defined(__SSE2__)
    // The unsigned byte minimum caps colour bytes at 254 and leaves alpha (cap 255) as it is. The
    // saturating byte add then puts times on the alpha byte alone. Example: 0x80FFFFFF with times
    // 3 becomes 0x83FEFEFE, as in the scalar loop below.
    const __m128i colourCap = _mm_set1_epi32(static_cast<int32_t>(0xFFFEFEFEu));
    const __m128i alphaStep = _mm_set1_epi32(static_cast<int32_t>(times << 24));
    for (; i + 4 <= count; i += 4) {
        auto* p = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(p, _mm_adds_epu8(_mm_min_epu8(_mm_loadu_si128(p), colourCap), alphaStep));
    }
#endif
    for (; i < count; ++i) {
        const uint32_t d = dst[i];
        uint32_t result = 0;
        // 254 is what the composite rule gives a colour of 255 under a 0 source: (65535*65280 +
        // 255*255) >> 24 = 254. Colours 0..254 come out unchanged.
        for (int shift = 0; shift <= 16; shift += 8)
            result |= std::min<uint32_t>((d >> shift) & 0xFFu, 254u) << shift;
        dst[i] = result | std::min<uint32_t>((d >> 24) + times, 255u) << 24;
    }
}

void GuiCompositeRowAlpha(uint32_t* dst, const uint32_t* src, int32_t count, float opacity)
{
#if defined(__x86_64__) || defined(__i386__)
    if (g_vector)
        return GuiCompositeRowAlphaSse41(dst, src, count, GuiClampOpacity(opacity));
#endif
    GuiCompositeRowAlphaScalar(dst, src, count, opacity);
}

void GuiMaximumRowScalar(uint32_t* dst, const uint32_t* src, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t s = src[i];
        // A source pixel with alpha 0 leaves the destination untouched, its alpha included.
        if ((s >> 24) == 0)
            continue;
        uint32_t d = dst[i];
        uint32_t result = 0;
        for (int shift = 0; shift <= 24; shift += 8)
            result |= std::max((d >> shift) & 0xFFu, (s >> shift) & 0xFFu) << shift;
        dst[i] = result;
    }
}

void GuiSubtractRowScalar(uint32_t* dst, const uint32_t* src, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t a = src[i] >> 24;
        const uint32_t d = dst[i];
        uint32_t result = 0;
        for (int shift = 0; shift <= 24; shift += 8) {
            const uint32_t byte = (d >> shift) & 0xFFu;
            // All four bytes, alpha included, lose the source alpha with a floor of 0; for
            // example, byte 0x30 under alpha 0x50 becomes 0.
            result |= (byte > a ? byte - a : 0u) << shift;
        }
        dst[i] = result;
    }
}

// The byte rules are plain SSE2 (every x86-64 has it): four pixels at a
// time, the scalar rule for the rest of each row; AVX2 where the processor has it.
namespace {

void MaximumRowSse2(uint32_t* dst, const uint32_t* src, int32_t count)
{
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        // keep is all ones in lanes whose source alpha is 0; those lanes take d, and the others
        // take the byte maximum.
        const __m128i keep = _mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero);  // transparent source pixels
        const __m128i result = _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, _mm_max_epu8(d, s)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), result);
    }
#endif
    // The last count mod 4 pixels use the scalar rule; without SSE2, the whole row does.
    if (i < count)
        GuiMaximumRowScalar(dst + i, src + i, count - i);
}

void SubtractRowSse2(uint32_t* dst, const uint32_t* src, int32_t count)
{
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        // The two shift-and-or steps copy the alpha into all four bytes, for example 0x40 into
        // 0x40404040, so one saturating byte subtract matches the scalar rule.
        __m128i alpha = _mm_srli_epi32(s, 24);  // each pixel's alpha in all four of its bytes
        alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 8));
        alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_subs_epu8(d, alpha));
    }
#endif
    if (i < count)
        GuiSubtractRowScalar(dst + i, src + i, count - i);
}

void MaximumBytesRowSse2(uint32_t* dst, const uint32_t* src, int32_t count)
{
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_max_epu8(d, s));
    }
#endif
    if (i < count)
        GuiMaximumBytesRowScalar(dst + i, src + i, count - i);
}

void SubtractBytesRowSse2(uint32_t* dst, const uint32_t* src, int32_t count)
{
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_subs_epu8(d, s));
    }
#endif
    if (i < count)
        GuiSubtractBytesRowScalar(dst + i, src + i, count - i);
}

}  // namespace

void GuiMaximumBytesRowScalar(uint32_t* dst, const uint32_t* src, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        uint32_t result = 0;
        for (int shift = 0; shift <= 24; shift += 8)
            result |= std::max((dst[i] >> shift) & 0xFFu, (src[i] >> shift) & 0xFFu) << shift;
        dst[i] = result;
    }
}

void GuiSubtractBytesRowScalar(uint32_t* dst, const uint32_t* src, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        uint32_t result = 0;
        for (int shift = 0; shift <= 24; shift += 8) {
            const uint32_t d = (dst[i] >> shift) & 0xFFu, s = (src[i] >> shift) & 0xFFu;
            result |= (d > s ? d - s : 0u) << shift;
        }
        dst[i] = result;
    }
}

void GuiMaximumRow(uint32_t* dst, const uint32_t* src, int32_t count)
{
    // A row is a one-row rectangle with stride 0, so it uses whichever rule set g_rectRules holds
    // at the call.
    GuiMaximumRect(reinterpret_cast<uint8_t*>(dst), 0, reinterpret_cast<const uint8_t*>(src), 0, count, 1);
}

void GuiSubtractRow(uint32_t* dst, const uint32_t* src, int32_t count)
{
    GuiSubtractRect(reinterpret_cast<uint8_t*>(dst), 0, reinterpret_cast<const uint8_t*>(src), 0, count, 1);
}

namespace {

constexpr GuiRectRules kSse2{GuiRowByRow<MaximumRowSse2>, GuiRowByRow<SubtractRowSse2>,
                             GuiRowByRow<MaximumBytesRowSse2>, GuiRowByRow<SubtractBytesRowSse2>};

// The SSE2 forms until this file's initialiser has asked the processor (a
// static initialiser elsewhere may draw first), then the AVX2 forms where it
// has them.
GuiRectRules g_rectRules = kSse2;

bool ChooseRectRules()
{
#if defined(__x86_64__) || defined(__i386__)
    if (!__builtin_cpu_supports("avx2"))
        return false;
    // Copying the whole table switches all four rules at once.
    g_rectRules = kGuiRectRulesAvx2;
    return true;
#else
    return false;
#endif
}

// Evaluating this constant is what runs ChooseRectRules during static initialisation; its value
// records whether AVX2 was taken.
const bool g_avx2RectRules = ChooseRectRules();  // chosen as the library loads

}  // namespace

// A separate copy that keeps the SSE2 forms after g_rectRules has been replaced.
const GuiRectRules kGuiRectRulesSse2 = kSse2;

void GuiMaximumRect(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride, int32_t count,
                    int32_t rows)
{
    // Each rectangle entry point reads g_rectRules at call time, so calls made before the AVX2
    // choice use the SSE2 forms.
    g_rectRules.maximum(dst, dstStride, src, srcStride, count, rows);
}

void GuiSubtractRect(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride, int32_t count,
                     int32_t rows)
{
    g_rectRules.subtract(dst, dstStride, src, srcStride, count, rows);
}

void GuiMaximumBytesRect(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride, int32_t count,
                         int32_t rows)
{
    g_rectRules.maximumBytes(dst, dstStride, src, srcStride, count, rows);
}

void GuiSubtractBytesRect(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride, int32_t count,
                          int32_t rows)
{
    g_rectRules.subtractBytes(dst, dstStride, src, srcStride, count, rows);
}
