// Writes the effect units' start-up bank, one program per effect type, with
// the unit's own bank writer below a product folder of the common data folder:
//   make_fx_startup_bank <folder>   e.g. <data>/PELM/Halvo
// gives <folder>/Effects/Ostrel.fxb. It fails, writing nothing, when a factory
// effect program changes the level of a chord at the sounds' level by more
// than 3 dB or clips it.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/factory/FactoryFxLevels.h"
#include "tools/factory/FactoryPresets.h"

int main(int argc, char** argv) {
    using namespace pelm::synth::factory;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <product folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / kEffectsFolder;
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    FxProgramMaker fx;
    // Every factory effect program keeps the level of what it plays.
    const std::vector<std::string> levelErrors = FxProgramLevelErrors(fx);
    for (const std::string& error : levelErrors) std::fprintf(stderr, "error: %s\n", error.c_str());
    if (!levelErrors.empty()) return 1;
    std::vector<std::string> warnings;
    const std::string path = (folder / kStartupBankFileName).string();
    const bool written = fx.WriteBank(StartupBankPrograms(), path, warnings);
    for (const std::string& warning : warnings) std::fprintf(stderr, "warning: %s\n", warning.c_str());
    if (!written) {
        std::fprintf(stderr, "error: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
