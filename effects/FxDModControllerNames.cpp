/*
 * Builds the 96 controller display names once at compile time and copies one out on request, cut
 * to fit the caller's buffer.
 */
#include "effects/FxDModControllerNames.h"

#include <cstring>

namespace pelm::synth {

namespace {
constexpr FxControllerNameRows MakeControllerNameRows() {
    FxControllerNameRows rows{};
    for (int c = 0; c < kFxControllerNameCount; ++c) rows[c] = MakeControllerNameRow(c);
    return rows;
}
}  // namespace

// constinit forces constant initialisation, so the table is ready before any dynamic initialiser
// can call GetCcName.
constinit const FxControllerNameRows FxControllerNameTable = MakeControllerNameRows();

void GetCcName(int32_t controller, char* text, int32_t length) {
    if (controller < 0 || text == nullptr || length <= 0) return;
    const char* name = controller < kFxControllerNameCount ? FxControllerNameTable[controller].data() : "CC None";
    // strnlen stops at length - 1 to leave room for the terminator; for example, length 4 with "CC
    // 1:Modulation" copies "CC " and then '\0'.
    const size_t n = strnlen(name, static_cast<size_t>(length - 1));
    std::memcpy(text, name, n);
    text[n] = '\0';
}

}  // namespace pelm::synth
