#pragma once
// Level checks of the factory effect programs: each program, played on a chord,
// must leave the level within a band around its dry input and never reach full
// scale, so choosing a program changes the colour of a sound, not its loudness.

#include <string>
#include <vector>

#include "tools/factory/FactoryFxPrograms.h"

namespace pelm::synth::factory {

inline constexpr double kFxLevelBandDb = 2.0;

struct FxProgramLevel {
    double gainDb = 0.0;    // RMS of the output against the dry chord, while the chord plays
    int fullScale = 0;      // output samples at full scale
};

// Plays a three-note chord of band-limited saws (-12 dBFS RMS, 2 s) through the program.
FxProgramLevel MeasureFxProgramLevel(const FxProgramBytes& program);

// One line for each factory effect program outside the band or at full scale.
std::vector<std::string> FxProgramLevelErrors(FxProgramMaker& fx);

}  // namespace pelm::synth::factory
