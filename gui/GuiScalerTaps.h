#pragma once
// The area-average scaler by tap tables: the vectorised path for scales
// whose denominator is at most 64 (every editor scale). Same arguments and
// pixels as GuiScaleBlocksGeneral; n / d in lowest terms, d at least 2.
//
// Destination rows are made one at a time: first the per-channel sums of the
// source rows under the row (16-bit lanes, 255 x d at most), then each
// destination pixel from the sums of its source columns by 16 x 16 -> 32-bit
// multiply-adds, divided by d x d in single precision (exact, below).

#include <cstdint>
#include <vector>

constexpr int32_t kGuiTapMaxDenominator = 64;

// One destination pixel of a block along one axis: source pixels first, first
// + 1, ... of the block, each weighted by the length it shares with the
// destination pixel in units of 1 / (n x d) of the block (they add up to d).
struct GuiTapPhase {
    int32_t first = 0;
    std::vector<int16_t> weights;
};

struct GuiTapTable {
    int32_t n = 0, d = 0;
    std::vector<GuiTapPhase> phases;  // the same along both axes
    // Column taps in groups of four. Per phase and group, 32 weights: the
    // pairs of taps 0, 1 once a channel, the same of the next phase, then
    // taps 2, 3 likewise (a 128-bit kernel reads the phase's own halves, a
    // 256-bit one a pixel and its right neighbour at once).
    int32_t groups = 0;
    std::vector<int16_t> columnWeights;
    // Rounded mean: trunc((total + bias) x inverse), bias = d x d / 2 (whole
    // number division) + 0.5, inverse = 1 / (d x d) rounded. (total + bias) /
    // (d x d) is below 256 and at least 0.5 / (d x d) from every whole number;
    // the two roundings move it by less than 256 x 2^-22 in any rounding
    // mode, less than that distance while d is at most 64.
    float bias = 0.0f, inverse = 0.0f;
};

// Where a destination pixel of a row finds its column sums and weights; it
// depends on the pixel's place alone, so the plan of a wider row serves every
// narrower one.
struct GuiColumnTap {
    int32_t sums;     // index of the first source column's sums
    int32_t weights;  // index of the phase's weights in columnWeights
};

struct GuiTapKernels {
    // Per-channel weighted sums of count source rows, four lanes a pixel.
    void (*sumRows)(const uint8_t* const* rows, const int16_t* weights, int32_t count, int32_t width, uint16_t* sums);
    // One destination row from the row sums (readable for 4 x groups pixels
    // past the last column).
    void (*scaleRow)(const uint16_t* sums, const GuiTapTable& table, const GuiColumnTap* plan, int32_t dstWidth,
                     uint32_t* out);
    // Halving (n / d = 1 / 2), the editor's Medium size: one destination row
    // from its two source rows, each 2 x 2 block's channels summed and
    // rounded, (sum + 2) / 4.
    void (*halveRow)(const uint32_t* in0, const uint32_t* in1, int32_t dstWidth, uint32_t* out);
};

// One halved pixel from its 2 x 2 block, by the scalar rule the kernels keep.
inline uint32_t GuiHalvedPixel(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t sum = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF) +
                             ((d >> shift) & 0xFF) + 2;
        result |= (sum / 4) << shift;
    }
    return result;
}

enum class GuiTapKernelSet {
    Best,      // the widest the processor runs
    Baseline,  // SSE2, every x86-64
};

// True when the processor runs the 256-bit kernels.
bool GuiHasWideTapKernels();

// Answers false, having written nothing, for a scale it does not take.
bool GuiScaleBlocksByTaps(const uint32_t* src, int32_t srcStride, int32_t width, int32_t height, int32_t n, int32_t d,
                          uint32_t* dst, int32_t dstStride, GuiTapKernelSet set = GuiTapKernelSet::Best);
