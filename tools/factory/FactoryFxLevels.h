#pragma once
// Level checks of the factory effect programs: each program, played on a chord,
// must leave the level within a band around its dry input and never reach full
// scale, so choosing a program changes the colour of a sound, not its loudness.

#include <string>
#include <vector>

#include "tools/factory/FactoryFxPrograms.h"
#include "tools/factory/FactoryPresetLevels.h"

namespace pelm::synth::factory {

inline constexpr double kFxLevelBandDb = 3.0;
// Programs are measured where the factory sounds play: level-dependent units
// (compressors, drives, limiters) change the level differently at other inputs.
inline constexpr double kFxInputLevelDb = kPresetLevelDb;

struct FxProgramLevel {
    double gainDb = 0.0;    // RMS of the output against the dry chord, while the chord plays
    int fullScale = 0;      // output samples at full scale
};

// Plays a three-note chord of band-limited saws (2 s, RMS at inputLevelDb) through the program.
FxProgramLevel MeasureFxProgramLevel(const FxProgramBytes& program, double inputLevelDb = kFxInputLevelDb);

// One line for each factory effect program outside the band or at full scale.
std::vector<std::string> FxProgramLevelErrors(FxProgramMaker& fx);

}  // namespace pelm::synth::factory
