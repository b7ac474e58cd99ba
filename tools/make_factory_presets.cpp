// Writes the factory sounds and the init template as program files below a
// product folder of the common data folder:
//   make_factory_presets <folder>   e.g. <data>/PELM/Halvo
// gives <folder>/Presets/<bank>/NN Name.fxp and <folder>/Presets/Template/Init Program.fxp.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/factory/FactoryPresets.h"

int main(int argc, char** argv) {
    using namespace pelm::z4410::factory;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <product folder>\n", argv[0]);
        return 2;
    }
    FxProgramMaker fx;
    std::vector<ProgramFile> files;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    const bool built = BuildFactoryProgramFiles(fx, files, errors, warnings);
    // An effect setting the unit cannot take stays at the effect's default.
    for (const std::string& warning : warnings) std::fprintf(stderr, "warning: %s\n", warning.c_str());
    for (const std::string& error : errors) std::fprintf(stderr, "error: %s\n", error.c_str());
    if (!built) return 1;
    std::string error;
    if (!WriteProgramFiles(argv[1], files, error)) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
