// The build constants of the bridge parts that the white-box tests link:
// those of the instrument bundle.
#include "VST3Wrapper/BuildConstants.h"

namespace pelm::vst3wrapper {
const BridgeBuild kThisBuild {"Halvo", FourCharId("ZWDS"), "Instrument|Synth"};
}
