/*
 * Turns a descriptor's normalised value into display text by choosing one FxFormat formatter per
 * display kind. The value is first mapped to display units, and a few kinds read the normalised
 * value instead.
 */
#include "effects/FxParamDescriptor.h"

#include "effects/FxFormat.h"

namespace pelm::synth {

void FormatDescriptorValue(const FxParamDescriptor& d, float normalised, char* text) {
    const float r = DescriptorValue(d, normalised);
    switch (d.display) {
        // kCustom returns without writing, so the caller's buffer keeps whatever it already held.
        case FxDisplayKind::kCustom: return;
        case FxDisplayKind::kFormatTime: FormatTime(r, text); return;
        case FxDisplayKind::kFormat2x1: Format2x1(r, text); return;
        case FxDisplayKind::kFormat2x2: Format2x2(r, text); return;
        case FxDisplayKind::kFormat2x3: Format2x3(r, text); return;
        case FxDisplayKind::kFormat3x1: Format3x1(r, text); return;
        case FxDisplayKind::kFormat3x2: Format3x2(r, text); return;
        case FxDisplayKind::kSigned2x1: FormatSigned2x1(r, text); return;
        case FxDisplayKind::kSigned2x2: FormatSigned2x2(r, text); return;
        case FxDisplayKind::kSigned2x3: FormatSigned2x3(r, text); return;
        case FxDisplayKind::kSigned3x1: FormatSigned3x1(r, text); return;
        case FxDisplayKind::kFixed3: FormatFixed3(r, text); return;
        case FxDisplayKind::kFrequency: FormatFrequency(r, text); return;
        case FxDisplayKind::kFrequencyThru: FormatFrequencyThru(r, text); return;
        // The cast truncates toward zero: with min 0, max 10 and normalised 0.37, r is 3.7 and the
        // text shows 3, while an r of -2.7 shows -2.
        case FxDisplayKind::kInteger: FormatInteger(static_cast<int32_t>(r), text); return;
        case FxDisplayKind::kOnOff: FormatOnOff(normalised, text); return;
        case FxDisplayKind::kNoteLength: FormatNoteLength(normalised, text); return;
        case FxDisplayKind::kMidiOrValue: FormatMidiOrValue(r, text); return;
        case FxDisplayKind::kBalance: FormatBalance(normalised, text); return;
    }
}

}  // namespace pelm::synth
