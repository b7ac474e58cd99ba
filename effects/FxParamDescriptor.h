#pragma once
// One row of an effect's own parameter table (32..63): what the DSP and the
// effect panels both read. r = Lerp(v, min, max) is the value in display units;
// the host default is InvLerp(def, min, max).

#include "engine/ParamQuantise.h"

namespace pelm::synth {

enum class FxDisplayKind {
    kCustom,        // the effect formats it itself (knob curves, text lists)
    kFormatTime, kFormat2x1, kFormat2x2, kFormat2x3, kFormat3x1, kFormat3x2,
    kSigned2x1, kSigned2x2, kSigned2x3, kSigned3x1,
    kFixed3, kFrequency, kFrequencyThru, kInteger, kOnOff, kNoteLength, kMidiOrValue, kBalance,
};

struct FxParamDescriptor {
    const char* name;
    const char* label;
    float min;
    float max;
    float def;
    FxDisplayKind display;
};

inline float DescriptorValue(const FxParamDescriptor& d, float normalised) { return Lerp(normalised, d.min, d.max); }
inline float DescriptorDefault(const FxParamDescriptor& d) {
    return d.max == d.min ? 0.0f : InvLerp(d.def, d.min, d.max);
}

// Text of a normalised value for the kinds that need nothing but r (kOnOff, kNoteLength
// and kBalance read the normalised value; kInteger truncates r). kCustom writes nothing.
void FormatDescriptorValue(const FxParamDescriptor& d, float normalised, char* text);

}  // namespace pelm::synth
