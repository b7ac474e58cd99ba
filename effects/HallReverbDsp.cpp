/*
 * Supplies the constant reverb description that HallReverbDsp hands to ReverbDsp: parameter rows,
 * four-entry delay and gain tables, and a peaking and a high-shelf equaliser section.
 */
#include "effects/HallReverbDsp.h"

namespace pelm::synth {

const FxReverbType kReverbHallType = {
    ReverbParamRows(3.0f, 20.0f, 9198.0f),
    {1247, 1631, 1104, 1824},
    {AllPassFraction(-22937), AllPassFraction(-20971), AllPassFraction(-22937), AllPassFraction(-22937)},
    {5451, 5279, 4847, 4799},
    {0.11354167f, 0.10995834f, 0.10095833f, 0.09995833f},
    {2730, 954, 474, 1914},
    {234, 2634, 3834, 2874},
    {{FxReverbSectionKind::kPeaking, 100.02f, 1.77827941f},   // +5 dB
     {FxReverbSectionKind::kHighShelf, 4000.0f, 0.707945784f}},  // -3 dB
};

}  // namespace pelm::synth
