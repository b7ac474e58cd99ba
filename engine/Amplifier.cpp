#include "engine/HalvoDsp.h"

namespace pelm::z4410::halvo {

void CHalvoDsp::StepVoiceAmplifier() {}
void CHalvoDsp::StepPatchAmplifier() {}

}  // namespace pelm::z4410::halvo
