#pragma once
// Checks the manifest against the skin's rules before anything is drawn:
// well-formed rows, legible labels (at least 20 skin pixels high with a cap
// height of at least 15, titles 14), strokes of at least 2 skin pixels, and a contrast of
// at least 4.5 : 1 between every text colour and the surface it is printed on.

#include "Manifest.h"

#include <string>
#include <vector>

namespace skingen {

constexpr double kMinLabelSize = 20.0;
// Names keep a cap height of 6 screen pixels at the smallest view size (0.4).
constexpr double kMinCapHeight = 15.0;
// The effect panels' titles are laid out at 20 pixels in the free space their
// controls leave; at 21 three of them find no place.
constexpr double kMinTitleCapHeight = 14.0;
constexpr double kMinStroke = 2.0;
constexpr double kMinContrast = 4.5;
// Room around a printed name on a panel, skin pixels: between two names; above
// or below a control it does not name; beside a control it does not name, on
// the same rows (a name that close reads as that control's); inside a
// section's border and clear of its title bar.
constexpr double kNameAir = 6.0;
constexpr double kStackAir = 2.0;
constexpr double kRowAir = 16.0;
// A bare socket reads as the name of the nearest printed name above or below
// it: names keep more air from jacks they do not name.
constexpr double kJackStackAir = 10.0;
constexpr double kSectionAir = 6.0;
// The editor's bitmaps refuse a side longer than this (a strip is one image).
constexpr int kMaxStripSide = 16384;

// A printed name or a control on a panel, in skin pixels.
struct NameBox {
    double left, top, right, bottom;
    std::string what;
    std::string key;  // a control's own key ("knob 3"); a name's owners, comma-separated ("jack 34,led 9")
    bool round = false;  // a control that is the disc inside its box
    double stackAir = kStackAir;  // what a name it does not own keeps above or below it
    double rowAir = kRowAir;      // ... and beside it
};
// A titled section: names inside it stay between its sides and clear of its title bar.
struct SectionArea {
    NameBox outer;
    double bodyTop, bodyBottom;  // the part without the title bar
};

// Every name that covers, crowds or seems to name something else, leaves its
// section or reaches into one from outside, and every keyed control without a
// name; one message each, empty when the panel reads clearly.
std::vector<std::string> CheckPanelNames(const std::vector<NameBox>& names, const std::vector<NameBox>& controls,
                                         const std::vector<SectionArea>& sections);

// WCAG contrast ratio of two opaque colours (text alpha is composited over the surface).
double ContrastRatio(uint32_t text, uint32_t surface);

// Every broken rule, one message each; empty when the manifest is sound.
std::vector<std::string> CheckRules(const Manifest& manifest);

}  // namespace skingen
