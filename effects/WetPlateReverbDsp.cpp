/*
 * Holds only the constant FxReverbType that WetPlateReverbDsp passes to ReverbDsp, which does all
 * the processing; its last two entries are a pass section and a 500 Hz low shelf.
 */
#include "effects/WetPlateReverbDsp.h"

namespace pelm::synth {

const FxReverbType kReverbWetPlateType = {
    ReverbParamRows(2.5f, 0.0f, 9198.0f),
    {1247, 1631, 1104, 1824},
    {AllPassFraction(-22937), AllPassFraction(-20971), AllPassFraction(-22937), AllPassFraction(-22937)},
    {5451, 5279, 4847, 4799},
    {0.11354167f, 0.10995834f, 0.10095833f, 0.09995833f},
    {2730, 954, 474, 1914},
    {234, 2634, 3834, 2874},
    {{FxReverbSectionKind::kPass, 0.0f, 1.0f},
     {FxReverbSectionKind::kLowShelf, 500.0f, 1.41253754f}},  // +3 dB
};

}  // namespace pelm::synth
