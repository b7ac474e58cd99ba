/*
 * Defines this bundle's build record from its compile definitions, packing the unique ID from four
 * characters.
 */
#include "VST3Wrapper/BuildConstants.h"

namespace pelm::vst3wrapper {

const BridgeBuild kThisBuild {HALVO_VST3_PRODUCT_NAME, FourCharId(HALVO_VST3_UNIQUE_ID), HALVO_VST3_SUBCATEGORIES};

}  // namespace pelm::vst3wrapper
