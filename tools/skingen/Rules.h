#pragma once
// Checks the manifest against the skin's rules before anything is drawn:
// well-formed rows, legible labels (at least 20 skin pixels high with a cap
// height of at least 14), strokes of at least 2 skin pixels, and a contrast of
// at least 4.5 : 1 between every text colour and the surface it is printed on.

#include "Manifest.h"

#include <string>
#include <vector>

namespace skingen {

constexpr double kMinLabelSize = 20.0;
constexpr double kMinCapHeight = 14.0;
constexpr double kMinStroke = 2.0;
constexpr double kMinContrast = 4.5;
// The editor's bitmaps refuse a side longer than this (a strip is one image).
constexpr int kMaxStripSide = 16384;

// WCAG contrast ratio of two opaque colours (text alpha is composited over the surface).
double ContrastRatio(uint32_t text, uint32_t surface);

// Every broken rule, one message each; empty when the manifest is sound.
std::vector<std::string> CheckRules(const Manifest& manifest);

}  // namespace skingen
