#pragma once
// Helpers of the framework tests: PNG encoding with libpng (fixture images,
// screenshots), solid fixture strips and pixel look-ups.

#include <cstdint>
#include <string>
#include <vector>

#include "gui/GuiBitmap.h"

namespace guitest {

// Encodes raw PNG samples: rows of the given colour type and bit depth,
// packed as libpng expects them (16-bit samples big-endian). palette holds
// RGB triples, trns the transparency chunk's bytes (palette alphas, or the
// grey or RGB key as 16-bit big-endian values).
std::vector<uint8_t> EncodePng(int32_t width, int32_t height, int colorType, int bitDepth,
                               const std::vector<uint8_t>& samples, const std::vector<uint8_t>& palette = {},
                               const std::vector<uint8_t>& trns = {}, bool interlaced = false);

// A bitmap's pixels as an RGBA PNG (straight alpha).
std::vector<uint8_t> EncodeBitmap(GuiBitmap& bitmap);
// Writes the bitmap to HALVO_SCREENSHOT_DIR/name when that variable is set
// (the folder is made when missing; a failed write fails the test).
void SaveScreenshot(GuiBitmap& bitmap, const std::string& name);

// Pixel (x, y) of a bitmap; 0 outside it.
uint32_t PixelAt(GuiBitmap& bitmap, int32_t x, int32_t y);
void SetPixel(GuiBitmap& bitmap, int32_t x, int32_t y, uint32_t argb);
void FillBitmap(GuiBitmap& bitmap, uint32_t argb);

// A strip of `frames` frames of width x height, frame k a solid opaque
// colour that encodes k (FrameColour), for reading the frame a control shows
// from one pixel.
std::vector<uint8_t> FrameStripPng(int32_t width, int32_t height, int32_t frames);
uint32_t FrameColour(int32_t frame);
// The frame a FrameColour pixel encodes; -1 for any other pixel.
int32_t FrameOfColour(uint32_t argb);

// Bounding box of the pixels whose alpha is not 0, as left, top, right,
// bottom (exclusive); all 0 when there is none.
struct Box {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left; }
};
Box InkBox(GuiBitmap& bitmap);

}  // namespace guitest
