#pragma once
// The editor scales, the display scale and the host's knob mode: process-wide
// values of the editor bridge.

#include <array>
#include <cstdint>

// The 93 editor scales k / 100 for k = 20 ... 250 where k is a multiple of 4
// or 5, ascending, each with the denominator 100 / gcd(k, 100) that makes
// scale x denominator whole: a scaled copy of a source rectangle whose corners
// are multiples of the denominator lands on whole destination pixels.
struct GuiScaleRow {
    float scale;
    int32_t denominator;
};
constexpr int32_t kGuiScaleCount = 93;
const std::array<GuiScaleRow, kGuiScaleCount>& EditorScaleTable();

// The table row nearest to s by value; a tie goes to the lower row; below
// the first row the first, from the last row on the last.
GuiScaleRow GuiFindNearestScale(float s);

// The display scale (dots per inch / 96), computed once and cached:
// HALVO_DISPLAY_SCALE in the environment wins, then the source set below,
// then the installed window back-end's answer, else 1.0.
float GuiGetDisplayScale();
// Computes and caches it again.
float GuiRefreshDisplayScale();
// Where the display scale comes from when no override is set; null restores 1.0.
using GuiDisplayScaleSource = float (*)();
void GuiSetDisplayScaleSource(GuiDisplayScaleSource source);

// The knob drag mode the host set: 0 circular, 1 relative circular, 2 linear
// (the start). Read by knobs at each press.
int32_t GuiGetKnobMode();
void GuiSetKnobMode(int32_t mode);
