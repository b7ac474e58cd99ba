#include "engine/HalvoDsp.h"

namespace pelm::z4410::halvo {

void CHalvoDsp::StepVoiceSum() {
    sumLeft_ = 0.0f;
    sumRight_ = 0.0f;
}

}  // namespace pelm::z4410::halvo
