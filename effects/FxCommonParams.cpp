/*
 * Holds the names of the 32 common effect parameters, the common gain table and the lookups over
 * them. A normalised gain picks a table step, names and labels are copied out by index, and a
 * fixed set of indices is hidden from the host.
 */
#include "effects/FxCommonParams.h"

#include "effects/FxFormat.h"
#include "engine/ParamQuantise.h"

namespace pelm::synth {

namespace {

// Empty strings mark indices 7..14 and the unused fourth field of each DMod slot (19, 23, 27, 31).
const char* const kNames[kFxCommonParamCount] = {
    "Effect ON/OFF", "Dry/Wet", "Input Gain", "Output Gain",
    "DMod:Dry/Wet Src", "DMod:Dry/Wet Amt", "DMod:Dry/Wet", "",
    "", "", "", "",
    "", "", "", "Effect Type",
    "DMod0:Source", "DMod0:Amount", "DMod0:Value", "",
    "DMod1:Source", "DMod1:Amount", "DMod1:Value", "",
    "DMod2:Source", "DMod2:Amount", "DMod2:Value", "",
    "DMod3:Source", "DMod3:Amount", "DMod3:Value", "",
};

}  // namespace

// 10^(dB/20) rounded to float; step 0 is silence.
const float CommonGainTable[kFxCommonGainSteps] = {
    0.0f, 0.00158489321f, 0.00251188641f, 0.00398107152f, 0.00630957354f, 0.00999999978f,
    0.0158489328f, 0.0199526232f, 0.0251188651f, 0.0316227749f, 0.0398107171f, 0.050118722f,
    0.0630957335f, 0.0707945749f, 0.0794328228f, 0.0891250968f, 0.100000001f, 0.112201847f,
    0.125892535f, 0.141253754f, 0.158489317f, 0.177827939f, 0.199526235f, 0.22387211f,
    0.251188636f, 0.281838298f, 0.316227764f, 0.354813397f, 0.398107171f, 0.446683586f,
    0.501187205f, 0.530884445f, 0.562341332f, 0.595662117f, 0.630957365f, 0.668343902f,
    0.707945764f, 0.749894202f, 0.794328213f, 0.84139514f, 0.891250908f, 0.944060862f,
    1.0f, 1.05925369f, 1.12201846f, 1.18850219f, 1.25892544f, 1.33352149f,
    1.41253757f, 1.49623561f, 1.58489323f, 1.67880404f, 1.77827942f, 1.88364911f,
    1.99526227f,
};

// NormToStep picks one of the 55 steps; step 42 holds 1.0, the 0 dB that kFxDefaultGainNorm names.
float CommonGainFromNorm(float normalised) { return CommonGainTable[NormToStep(normalised, kFxCommonGainSteps, 0)]; }

// Long display names of the 13 sources in source-number order: 0 is Off and 9..12 are the four
// assignable controllers.
const char* const DModSourceNames[kFxDModSourceCount] = {
    "Off", "Gate 1", "Gate 1 + Damper", "Gate 2", "Gate 2 + Damper", "Note No.", "Velocity",
    "After Touch", "Joy Stick X", "CC1", "CC2", "CC3", "CC4",
};

void GetCommonParamName(int index, char* text) {
    // An index outside 0..31 gets the empty name instead of reading past kNames.
    CopyFxText(text, index >= 0 && index < kFxCommonParamCount ? kNames[index] : "");
}

void GetCommonParamLabel(int index, char* text) {
    // Only the two gain parameters carry a unit; every other index, in range or not, gets an empty
    // label.
    CopyFxText(text, index == kFxParamInputGain || index == kFxParamOutputGain ? "dB" : "");
}

bool IsHostExposedCommonParam(int index) {
    switch (index) {
        // Hidden: the dry/wet DMod source (4), the unnamed 7..14, the effect type (15), the source
        // of every slot (16, 20, 24, 28) and every slot's unused field (19, 23, 27, 31). Amounts,
        // values and indices outside 0..31 stay exposed.
        case 4: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 16:
        case 19: case 20: case 23: case 24: case 27: case 28: case 31:
            return false;
        default:
            return true;
    }
}

}  // namespace pelm::synth
