#pragma once
// The per-pixel rules of the offscreen bitmap operations, one row at a time,
// in 32-bit unsigned integer arithmetic. The compositing rows have a
// vectorised form (SSE4.1, chosen at run time), the maximum and subtract
// rules one in SSE2 and one in AVX2 (chosen at run time), also for a whole
// rectangle at once and in a plain byte form for prepared stamps; each gives
// exactly the scalar results.

#include <cstddef>
#include <cstdint>

// Composite: s = Sa x 256 + 255, n = 65535 - s;
// each colour = ((Dc x 256 + 255) x n + (Sc x 256 + 255) x s) >> 24;
// alpha = min(255, ((Da x 256 + 255) + s) >> 8).
void GuiCompositeRow(uint32_t* dst, const uint32_t* src, int32_t count);
// The composite rule over a cleared destination (every pixel 0), without
// reading it: what clearing the row and then compositing gives. Then, in the
// same pass, what GuiCompositeRowTransparent(dst, count, thenTransparent) does.
void GuiCompositeRowOntoClear(uint32_t* dst, const uint32_t* src, int32_t count, uint32_t thenTransparent = 0);
// What GuiCompositeRow of a row of 0 pixels does, without reading them: each
// colour becomes min(Dc, 254), the alpha min(255, Da + 1). Done times times
// over (0 to 255) in one pass: the colours once, the alpha min(255, Da + times).
void GuiCompositeRowTransparent(uint32_t* dst, int32_t count, uint32_t times = 1);
// The same with s = (trunc(Sa x opacity) << 8) | 255; opacity in 0..1.
void GuiCompositeRowAlpha(uint32_t* dst, const uint32_t* src, int32_t count, float opacity);
// Each byte of the destination becomes the larger of itself and the source's,
// where the source's alpha is not 0.
void GuiMaximumRow(uint32_t* dst, const uint32_t* src, int32_t count);
// Each byte of the destination becomes max(0, byte - source alpha).
void GuiSubtractRow(uint32_t* dst, const uint32_t* src, int32_t count);
// The same two rules over `rows` rows of `count` pixels, the rows `dstStride`
// and `srcStride` bytes apart (small stamps such as cable beads spend most of
// their time between rows otherwise).
using GuiRectRule = void (*)(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride, int32_t count,
                             int32_t rows);
void GuiMaximumRect(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride, int32_t count,
                    int32_t rows);
void GuiSubtractRect(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride, int32_t count,
                     int32_t rows);

// Stamps drawn many times take their pixels ready for a plain byte rule:
// GuiMaximumBytesRect of GuiMaximumReady pixels equals GuiMaximumRect of the
// pixels (a transparent pixel becomes 0, which no byte maximum changes), and
// GuiSubtractBytesRect of GuiSubtractReady pixels (the alpha in all four
// bytes) equals GuiSubtractRect. A 0 pixel changes nothing under either, so
// such stamps may be padded with them.
inline uint32_t GuiMaximumReady(uint32_t pixel) { return (pixel >> 24) != 0 ? pixel : 0u; }
inline uint32_t GuiSubtractReady(uint32_t pixel) { return (pixel >> 24) * 0x01010101u; }
// Each destination byte becomes the larger of itself and the source byte, or
// max(0, byte - source byte).
void GuiMaximumBytesRect(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride, int32_t count,
                         int32_t rows);
void GuiSubtractBytesRect(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride, int32_t count,
                          int32_t rows);

// The scalar forms, always available (the benchmark and tests compare against them).
void GuiCompositeRowScalar(uint32_t* dst, const uint32_t* src, int32_t count);
void GuiCompositeRowOntoClearScalar(uint32_t* dst, const uint32_t* src, int32_t count);
void GuiCompositeRowAlphaScalar(uint32_t* dst, const uint32_t* src, int32_t count, float opacity);
void GuiMaximumRowScalar(uint32_t* dst, const uint32_t* src, int32_t count);
void GuiSubtractRowScalar(uint32_t* dst, const uint32_t* src, int32_t count);
void GuiMaximumBytesRowScalar(uint32_t* dst, const uint32_t* src, int32_t count);
void GuiSubtractBytesRowScalar(uint32_t* dst, const uint32_t* src, int32_t count);
// Runs a row rule (dst row, src row, count) over the rows of a rectangle.
template <class RowRule>
inline void GuiEachRow(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride, int32_t count,
                       int32_t rows, RowRule rule)
{
    for (int32_t row = 0; row < rows; ++row)
        rule(reinterpret_cast<uint32_t*>(dst + static_cast<ptrdiff_t>(row) * dstStride),
             reinterpret_cast<const uint32_t*>(src + static_cast<ptrdiff_t>(row) * srcStride), count);
}
// A row rule as a rectangle rule (a GuiRectRule).
template <void (*kRow)(uint32_t*, const uint32_t*, int32_t)>
void GuiRowByRow(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride, int32_t count, int32_t rows)
{
    GuiEachRow(dst, dstStride, src, srcStride, count, rows, kRow);
}

// The four rectangle rules in one instruction set.
struct GuiRectRules {
    GuiRectRule maximum, subtract, maximumBytes, subtractBytes;
};
// The SSE2 forms, whatever the processor (the tests compare them with the
// scalar rules where the AVX2 forms are in use).
extern const GuiRectRules kGuiRectRulesSse2;
// Whether the vectorised forms are in use on this processor.
bool GuiHasVectorComposite();

// Opacity as the compositing rule takes it: NaN and values outside 0..1 are
// pulled into the range, so the alpha product always lies in 0..255.
float GuiClampOpacity(float opacity);
