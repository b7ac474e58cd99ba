/*
 * Checks a loaded manifest, and a panel's laid-out names, against the skin's rules, collecting one
 * message per broken rule instead of stopping at the first. CheckRules walks the manifest's text
 * and surface pairs and then each element. For each element it checks frame counts per layout,
 * strip sides, label and title sizes measured on a small scratch canvas, stroke widths and
 * ink-on-surface contrast. CheckPanelNames compares every name box with every other name, every
 * control and every section, then makes sure each keyed control is claimed by some name.
 * ContrastRatio flattens colours the way they are shown before applying the WCAG luminance
 * formula.
 */
#include "Rules.h"

#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace skingen {
namespace {

// Converts an 8-bit sRGB channel to linear light: at or below 0.03928 after scaling it is a
// straight division by 12.92, above it the 2.4 power curve; 0 gives 0 and 255 gives 1.
double Linear(double c)
{
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Relative luminance of 0xAARRGGBB with the alpha byte ignored; the weights sum to 1, so white
// gives 1 and black 0.
double Luminance(uint32_t rgb)
{
    return 0.2126 * Linear((rgb >> 16) & 255) + 0.7152 * Linear((rgb >> 8) & 255) + 0.0722 * Linear(rgb & 255);
}

// Blends top over bottom using only top's alpha; bottom's alpha is ignored and the result is
// always opaque. For example, a red channel of 255 at alpha 0x80 (a about 0.502) over black gives
// 128.
uint32_t Over(uint32_t top, uint32_t bottom)
{
    const double a = (top >> 24) / 255.0;
    uint32_t out = 0xFF000000;
    for (int shift : {16, 8, 0}) {
        double v = ((top >> shift) & 255) * a + ((bottom >> shift) & 255) * (1 - a);
        out |= static_cast<uint32_t>(std::lround(v)) << shift;
    }
    return out;
}

// Signed distance between two boxes along one axis: negative while they share rows (or columns).
double Gap(double aLow, double aHigh, double bLow, double bHigh) { return std::max(bLow - aHigh, aLow - bHigh); }

// True only when key equals a whole comma-separated entry of owners, so "knob 3" does not match
// "knob 31"; an empty key never matches. After the last entry, end is owners.size() and start
// moves past it, which ends the loop.
bool Names(const std::string& owners, const std::string& key)
{
    if (key.empty())
        return false;
    size_t start = 0;
    while (start <= owners.size()) {
        const size_t end = std::min(owners.find(',', start), owners.size());
        if (owners.compare(start, end - start, key) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Formats a distance with one decimal place for messages.
std::string Px(double v)
{
    char text[32];
    snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// Message prefix naming the manifest line and the element's name.
std::string Where(const Element& element) { return "line " + std::to_string(element.line) + " (" + element.name + "): "; }

}  // namespace

// The surface is first flattened onto opaque black and the text is then composited onto that
// ground, so translucent colours are judged as they would appear over black. White on black gives
// (1 + 0.05) / (0 + 0.05) = 21; equal colours give 1.
double ContrastRatio(uint32_t text, uint32_t surface)
{
    const uint32_t ground = Over(surface, 0xFF000000);
    const double a = Luminance(Over(text, ground)), b = Luminance(ground);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::vector<std::string> CheckRules(const Manifest& manifest)
{
    std::vector<std::string> problems;
    // Used only to supply the drawing context that CapHeight measures with; nothing is drawn on
    // it.
    Canvas probe(4, 4);

    // Looks up a named colour; an unknown name becomes a message and a false result instead of an
    // exception, so checking goes on.
    auto colour = [&](const std::string& name, const std::string& where, uint32_t& out) {
        try {
            out = manifest.Colour(name);
            return true;
        } catch (const std::exception&) {
            problems.push_back(where + "unknown colour " + name);
            return false;
        }
    };
    auto contrast = [&](const std::string& text, const std::string& surface, const std::string& where) {
        uint32_t t = 0, s = 0;
        // Short-circuit: if the text colour is unknown, the surface is not looked up, so only one
        // unknown-colour message is recorded.
        if (!colour(text, where, t) || !colour(surface, where, s))
            return;
        const double ratio = ContrastRatio(t, s);
        if (ratio < kMinContrast) {
            char buffer[160];
            snprintf(buffer, sizeof buffer, "%s on %s has a contrast of %.2f : 1, below %.1f : 1", text.c_str(),
                     surface.c_str(), ratio, kMinContrast);
            problems.push_back(where + buffer);
        }
    };

    for (const auto& [text, surface] : manifest.pairs)
        contrast(text, surface, "pair: ");

    for (const Element& element : manifest.elements) {
        const std::string where = Where(element);
        // Omitted elements are skipped entirely.
        if (element.res == Resolution::Omitted)
            continue;
        // The remaining checks rely on the strip's size, so a non-positive dimension reports once
        // and moves on.
        if (element.width <= 0 || element.height <= 0 || element.frames <= 0) {
            problems.push_back(where + "cell size and frame count must be positive");
            continue;
        }
        if (element.layout == Layout::Glyphs && element.frames != 128)
            problems.push_back(where + "a glyph strip has 128 cells");
        if (element.layout == Layout::Keyboard && element.frames != 8)
            problems.push_back(where + "the keyboard has 8 frames");
        if (element.layout == Layout::Arrows && element.frames != 4)
            problems.push_back(where + "the scroll-bar arrows have 4 frames");
        if (element.layout == Layout::One && element.frames != 1)
            problems.push_back(where + "a single image has one frame");
        // Both strip sides are halved for the half-size image, so each must be even; a
        // 45-pixel-wide strip fails.
        if (element.HasPlainImage() && (element.StripWidth() % 2 || element.StripHeight() % 2))
            problems.push_back(where + "a half-size image needs an even width and strip height");
        if (element.StripHeight() > kMaxStripSide || element.StripWidth() > kMaxStripSide)
            problems.push_back(where + "a strip longer than " + std::to_string(kMaxStripSide) +
                               " pixels is refused by the editor's bitmaps");
        if (element.source.empty())
            problems.push_back(where + "say where the size comes from");

        // Each of the two keys is checked only when present. The size is a font size whose
        // rendered cap height is measured; titles accept the lower cap minimum but share the same
        // 20-pixel size floor.
        for (const char* key : {"label", "title"}) {
            if (!element.params.count(key))
                continue;
            Font font;
            font.size = element.Number(key, 0);
            const double cap = CapHeight(probe.cr(), font);
            const double minCap = std::string(key) == "title" ? kMinTitleCapHeight : kMinCapHeight;
            if (font.size < kMinLabelSize || cap < minCap) {
                char buffer[160];
                snprintf(buffer, sizeof buffer, "%s text of %.1f pixels (cap height %.1f) is below %.0f (cap %.0f)",
                         key, font.size, cap, kMinLabelSize, minCap);
                problems.push_back(where + buffer);
            }
        }
        if (element.params.count("stroke") && element.Number("stroke", 0) < kMinStroke)
            problems.push_back(where + "strokes thinner than 2 skin pixels vanish when the editor is scaled down");
        if (element.params.count("ink") && element.params.count("surface"))
            contrast(element.Param("ink"), element.Param("surface"), where);
    }
    return problems;
}

std::vector<std::string> CheckPanelNames(const std::vector<NameBox>& names, const std::vector<NameBox>& controls,
                                         const std::vector<SectionArea>& sections)
{
    std::vector<std::string> problems;
    for (size_t i = 0; i < names.size(); ++i) {
        const NameBox& label = names[i];
        const std::string name = "label \"" + label.what + "\"";
        // Each pair of names is compared once. Both gaps negative means overlap. Otherwise both
        // gaps under kNameAir means crowding, reported with the larger gap: names sharing rows 3
        // pixels apart give gx 3 and a negative gy, so 3.0 is reported.
        for (size_t j = i + 1; j < names.size(); ++j) {
            const NameBox& other = names[j];
            const double gx = Gap(label.left, label.right, other.left, other.right);
            const double gy = Gap(label.top, label.bottom, other.top, other.bottom);
            if (gx < 0 && gy < 0)
                problems.push_back(name + " overlaps label \"" + other.what + "\"");
            else if (gx < kNameAir && gy < kNameAir)
                problems.push_back(name + " crowds label \"" + other.what + "\": " + Px(std::max(gx, gy)) +
                                     " pixels apart, less than " + Px(kNameAir));
        }
        for (const NameBox& control : controls) {
            // How far the name is from the control, and whether it lies above or below
            // it (sharing columns) or beside it (sharing rows); to a round control's disc,
            // the circle inside its box.
            double gx = Gap(label.left, label.right, control.left, control.right);
            double gy = Gap(label.top, label.bottom, control.top, control.bottom);
            bool overlaps = gx < 0 && gy < 0;
            // For a round control, dx and dy run from the disc's centre to the nearest point of
            // the name's box, and reach is that distance minus the radius. For a control box 0 to
            // 40 (centre 20, r 20) and a name starting at x 45 that spans the centre's row, dx is
            // 25, dy is 0 and reach is 5, giving gx 5 and gy -1. A name off a corner has both gaps
            // positive, so only overlap can fire.
            if (control.round) {
                const double r = (control.right - control.left) / 2;
                const double cx = (control.left + control.right) / 2, cy = (control.top + control.bottom) / 2;
                const double dx = std::max({label.left - cx, 0.0, cx - label.right});
                const double dy = std::max({label.top - cy, 0.0, cy - label.bottom});
                const double reach = std::hypot(dx, dy) - r;
                overlaps = reach < 0;
                gx = dx == 0 ? -1 : reach;
                gy = dy == 0 ? -1 : reach;
            }
            if (overlaps) {
                problems.push_back(name + " overlaps " + control.what);
            } else if (!Names(label.key, control.key)) {
                if (gx < 0 && gy < control.stackAir)
                    problems.push_back(name + " sits " + Px(gy) + " pixels above or below " + control.what +
                                       ", which it does not name (less than " + Px(control.stackAir) + ")");
                else if (gy < 0 && gx < control.rowAir)
                    problems.push_back(name + " sits " + Px(gx) + " pixels beside " + control.what +
                                       ", which it does not name (less than " + Px(control.rowAir) + ")");
            }
        }
        // A name inside a section keeps clear of its border and its title bar;
        // one outside every section touches none.
        const double cx = (label.left + label.right) / 2, cy = (label.top + label.bottom) / 2;
        // A section is chosen by the name's centre; overlapping sections each check the name. The
        // sides are tested against the outer box and the top and bottom against the body, which
        // excludes the title bar.
        bool placed = false;
        for (const SectionArea& section : sections) {
            const NameBox& s = section.outer;
            if (cx < s.left || cx > s.right || cy < s.top || cy > s.bottom)
                continue;
            placed = true;
            if (label.left < s.left + kSectionAir || label.right > s.right - kSectionAir)
                problems.push_back(name + " runs into the side of section " + s.what);
            if (label.top < section.bodyTop + kSectionAir || label.bottom > section.bodyBottom - kSectionAir)
                problems.push_back(name + " runs into the title bar or edge of section " + s.what);
        }
        // A name whose centre lies in no section must keep kSectionAir from every section's outer
        // box on at least one axis.
        if (!placed)
            for (const SectionArea& section : sections) {
                const NameBox& s = section.outer;
                if (Gap(label.left, label.right, s.left, s.right) < kSectionAir &&
                    Gap(label.top, label.bottom, s.top, s.bottom) < kSectionAir)
                    problems.push_back(name + " starts outside section " + s.what + " and runs into it");
            }
    }
    // Every control the panel names by key carries a printed name.
    for (const NameBox& control : controls) {
        // Controls with an empty key need no name. Otherwise any name listing the key among its
        // owners is enough, and one name may claim several controls.
        if (control.key.empty())
            continue;
        const bool named = std::any_of(names.begin(), names.end(),
                                       [&](const NameBox& label) { return Names(label.key, control.key); });
        if (!named)
            problems.push_back(control.what + " (" + control.key + ") has no name printed beside it");
    }
    return problems;
}

}  // namespace skingen
