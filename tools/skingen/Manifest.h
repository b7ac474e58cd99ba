#pragma once
// The skin manifest: one row per element the editors load, the palette the
// art is drawn in, and the text/surface pairs whose contrast is checked.
//
//   palette <name> <0xAARRGGBB>
//   pair <text colour> <surface colour>
//   element <Name> <res> <width> <height> <frames> <layout> <style> "<size source>" [key=value ...]
//
// res: "both" (NAME_2X at skin resolution and NAME at half size), "2x", "1x"
// (plain only; the loader enlarges it twice), or "omitted" (loaded but never
// drawn: no image, the loader leaves an empty bitmap). Width and height are
// one cell in skin pixels.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace skingen {

enum class Layout { One, Stack, Row, Button, Glyphs, Keyboard, Arrows };
enum class Resolution { Both, Skin, Plain, Omitted };

struct Element {
    std::string name;
    Resolution res = Resolution::Both;
    int width = 0;          // one cell, skin pixels
    int height = 0;
    int frames = 1;         // values for Layout::Button
    Layout layout = Layout::One;
    std::string style;
    std::string source;     // the layout that fixes the size, or "chosen: <constraint>"
    std::map<std::string, std::string> params;
    int line = 0;           // manifest line, for messages

    int Images() const;      // cells in the strip: stacked, or side by side for Layout::Row
    int StripWidth() const;  // skin pixels
    int StripHeight() const; // skin pixels
    bool HasSkinImage() const { return res == Resolution::Both || res == Resolution::Skin; }
    bool HasPlainImage() const { return res == Resolution::Both || res == Resolution::Plain; }
    std::string Param(const std::string& key, const std::string& fallback = "") const;
    double Number(const std::string& key, double fallback) const;
};

struct Manifest {
    std::map<std::string, uint32_t> palette;
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<Element> elements;

    const Element* Find(const std::string& name) const;
    uint32_t Colour(const std::string& name) const;  // palette entry or a literal 0xAARRGGBB
};

// Throws std::runtime_error with "line N: ..." on a malformed row.
Manifest ParseManifest(const std::string& text);
Manifest LoadManifest(const std::string& path);

const char* LayoutName(Layout layout);

}  // namespace skingen
