#pragma once
// Runs the whole skin: checks the rules, draws every element, writes the PNGs,
// the generated glyph-width table and, when asked, the preview pictures.

#include "Manifest.h"

#include <string>
#include <vector>

namespace skingen {

struct Options {
    std::string outDir;       // PNGs: NAME_2X.png and/or NAME.png
    std::string tableHeader;  // generated C++ table of the list font; empty: none
    std::string previewDir;   // preview pictures; empty: none
};

// The file names (without folder) an element gives, skin image first.
std::vector<std::string> OutputFiles(const Element& element);

// Throws std::runtime_error listing every problem when the manifest breaks a rule
// or the art does not fit its layout.
void Generate(const Manifest& manifest, const Options& options);

}  // namespace skingen
