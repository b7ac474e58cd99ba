#include "engine/HalvoDsp.h"

namespace pelm::z4410::halvo {

void CHalvoDsp::StepEnvelope2() {}
void CHalvoDsp::StepEnvelope1() {}

}  // namespace pelm::z4410::halvo
