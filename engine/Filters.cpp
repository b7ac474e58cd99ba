#include "engine/HalvoDsp.h"

namespace pelm::z4410::halvo {

void CHalvoDsp::StepCutoff() {}
void CHalvoDsp::StepHighPass() {}
void CHalvoDsp::StepLowPass() {}

}  // namespace pelm::z4410::halvo
