#pragma once
// The editor's scaled copy: a rational area-average scaler (n / d) standing
// in for a halftone stretch. Every d x d block of source pixels becomes one
// n x n block of destination pixels computed from that block alone, so a
// copy of block-aligned rectangles gives exactly the pixels of a full copy
// (partial screen updates have no seams).

#include <cstdint>

// Scales width x height source pixels (width and height multiples of d)
// into (width x n / d) x (height x n / d) destination pixels. Strides in
// bytes. Each channel (alpha too) is the area-weighted mean, rounded.
// Picks the fastest path for the scale; every path gives the pixels of
// GuiScaleBlocksGeneral.
void GuiScaleBlocks(const uint32_t* src, int32_t srcStride, int32_t width, int32_t height, int32_t n, int32_t d,
                    uint32_t* dst, int32_t dstStride);

// The same on the general per-pixel path for any n / d: the reference the
// fast paths are measured and checked against.
void GuiScaleBlocksGeneral(const uint32_t* src, int32_t srcStride, int32_t width, int32_t height, int32_t n,
                           int32_t d, uint32_t* dst, int32_t dstStride);
