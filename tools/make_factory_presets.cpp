// Writes the factory sounds and the init template as program files below a
// product folder of the common data folder:
//   make_factory_presets [--effect-input] <folder>   e.g. <data>/PELM/Halvo
// gives <folder>/Presets/<bank>/NN Name.fxp and <folder>/Presets/Template/Init Program.fxp.
// With --effect-input it writes the effect-input edition's copies (HalvoFX):
// the same sounds with the external input switched on.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/factory/FactoryPresets.h"

int main(int argc, char** argv) {
    using namespace pelm::synth::factory;
    const bool effectInput = argc == 3 && std::string(argv[1]) == "--effect-input";
    if (argc != 2 && !effectInput) {
        std::fprintf(stderr, "usage: %s [--effect-input] <product folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[argc - 1];
    FxProgramMaker fx;
    std::vector<ProgramFile> files;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    const bool built = BuildFactoryProgramFiles(fx, files, errors, warnings);
    // An effect setting the unit cannot take stays at the effect's default.
    for (const std::string& warning : warnings) std::fprintf(stderr, "warning: %s\n", warning.c_str());
    for (const std::string& error : errors) std::fprintf(stderr, "error: %s\n", error.c_str());
    if (!built) return 1;
    if (effectInput) SwitchInputOn(files);
    std::string error;
    if (!WriteProgramFiles(folder, files, error)) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
