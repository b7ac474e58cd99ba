#include "Rules.h"

#include "Canvas.h"

#include <cmath>

namespace skingen {
namespace {

double Linear(double c)
{
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(uint32_t rgb)
{
    return 0.2126 * Linear((rgb >> 16) & 255) + 0.7152 * Linear((rgb >> 8) & 255) + 0.0722 * Linear(rgb & 255);
}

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

std::string Where(const Element& element) { return "line " + std::to_string(element.line) + " (" + element.name + "): "; }

}  // namespace

double ContrastRatio(uint32_t text, uint32_t surface)
{
    const uint32_t ground = Over(surface, 0xFF000000);
    const double a = Luminance(Over(text, ground)), b = Luminance(ground);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::vector<std::string> CheckRules(const Manifest& manifest)
{
    std::vector<std::string> problems;
    Canvas probe(4, 4);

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
        if (element.res == Resolution::Omitted)
            continue;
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
        if (element.HasPlainImage() && (element.StripWidth() % 2 || element.StripHeight() % 2))
            problems.push_back(where + "a half-size image needs an even width and strip height");
        if (element.StripHeight() > kMaxStripSide || element.StripWidth() > kMaxStripSide)
            problems.push_back(where + "a strip longer than " + std::to_string(kMaxStripSide) +
                               " pixels is refused by the editor's bitmaps");
        if (element.source.empty())
            problems.push_back(where + "say where the size comes from");

        for (const char* key : {"label", "title"}) {
            if (!element.params.count(key))
                continue;
            Font font;
            font.size = element.Number(key, 0);
            const double cap = CapHeight(probe.cr(), font);
            if (font.size < kMinLabelSize || cap < kMinCapHeight) {
                char buffer[160];
                snprintf(buffer, sizeof buffer, "%s text of %.1f pixels (cap height %.1f) is below %.0f (cap %.0f)",
                         key, font.size, cap, kMinLabelSize, kMinCapHeight);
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

}  // namespace skingen
