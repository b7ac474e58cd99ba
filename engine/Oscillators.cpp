#include "engine/HalvoDsp.h"

namespace pelm::z4410::halvo {

void CHalvoDsp::SelectOscillatorStages() {}
void CHalvoDsp::StepNoiseSource() {}
void CHalvoDsp::StepNoiseFilters() {}
void CHalvoDsp::StepPitch() {}
void CHalvoDsp::StepOscillators() {}
void CHalvoDsp::StepMixer() {}

}  // namespace pelm::z4410::halvo
