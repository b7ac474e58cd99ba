#pragma once
// Font look-up for the framework's text: family names of the Windows design
// mapped to installed faces through fontconfig, and the point-to-pixel rule.

#include <string>

namespace pelm::platform {

struct FontFile {
    std::string path;  // empty when no font could be found
    int index = 0;     // face index inside the file
};

// "Arial" -> Liberation Sans (DejaVu Sans where it is missing), "Consolas" -> DejaVu Sans Mono (names compare
// without regard to case), anything else -> fontconfig's best sans-serif
// match. Fontconfig is initialised once per process; answers are cached.
// Safe to call from any thread.
FontFile ResolveFontFamily(const std::string& family);

// Pixel em of a font given in points on a 96-dpi bitmap. Layer bitmaps are
// in skin pixels at every display scale (the editor scales them up as a
// whole), so text drawn into them needs no display-scale correction.
float FontPixelSize(float points);

}  // namespace pelm::platform
