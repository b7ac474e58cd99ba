#pragma once
// The class ID a VST3 plug-in takes over from the VST 2.4 plug-in it stands
// for, so a host that replaces one by the other in a saved project finds it.

#include <cstdint>
#include <string>

#include "base/source/fobject.h"

namespace pelm::vst3wrapper {

// "565354" + the unique ID in eight hex digits + nine bytes of the lower-cased
// name (zero past its end) in two hex digits each, all upper case.
std::string ClassIdText(int32_t uniqueId, const char* productName);

// The text read as a GUID (8, 4, 4 digits, then eight bytes).
Steinberg::FUID BridgeClassId(int32_t uniqueId, const char* productName);

}  // namespace pelm::vst3wrapper
