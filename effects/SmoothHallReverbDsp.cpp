/*
 * Supplies the Smooth Hall table that the shared reverb engine runs, with its own line lengths,
 * diffusion coefficients and fixed sections.
 */
#include "effects/SmoothHallReverbDsp.h"

namespace pelm::synth {

// Each tau follows from its comb length, e.g. (7103 - 1) / 48000 = 0.14795834 s.
const FxReverbType kReverbSmoothHallType = {
    ReverbParamRows(3.0f, 0.0f, 14493.0f),
    {1395, 2603, 1850, 1135},
    {AllPassFraction(-18252), AllPassFraction(-16941), AllPassFraction(-17596), AllPassFraction(-17662)},
    {7103, 6623, 5951, 5519},
    {0.14795834f, 0.13795833f, 0.12395833f, 0.11495833f},
    {2778, 2634, 1914, 1194},
    {3594, 1674, 1434, 714},
    {{FxReverbSectionKind::kPass, 0.0f, 1.0f},
     {FxReverbSectionKind::kHighShelf, 5000.0f, 0.398107171f}},  // -8 dB
};

}  // namespace pelm::synth
