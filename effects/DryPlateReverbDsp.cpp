/*
 * Supplies the constant type table that DryPlateReverbDsp passes to the ReverbDsp engine; the file
 * holds numbers only, and the engine's code decides how each field is used.
 */
#include "effects/DryPlateReverbDsp.h"

namespace pelm::synth {

const FxReverbType kReverbDryPlateType = {
    ReverbParamRows(2.5f, 0.0f, 9198.0f),
    {1247, 1727, 2784, 2880},
    {AllPassFraction(-22937), AllPassFraction(-20972), AllPassFraction(-24576), AllPassFraction(-25559)},
    {7199, 6479, 6095, 5039},
    {0.14995833f, 0.13495833f, 0.12695834f, 0.10495833f},
    {1914, 474, 1434, 954},
    {234, 1194, 1194, 2874},
    {{FxReverbSectionKind::kPeaking, 100.0f, 1.99526231f},  // +6 dB
     {FxReverbSectionKind::kPass, 0.0f, 1.0f}},
};

}  // namespace pelm::synth
