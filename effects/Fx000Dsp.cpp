/*
 * A CZ4410FxDsp effect with no processing of its own: Process runs the accumulating form of Run
 * and ProcessReplacing the replacing form, while parameters 4 to 7 report an empty name and label
 * and every other index goes to the base.
 */
#include "effects/Fx000Dsp.h"

namespace pelm::z4410 {

namespace {
bool IsHiddenDryWetDMod(int32_t index) { return index >= 4 && index <= 7; }
}  // namespace

CFx000Dsp::CFx000Dsp(FxWorkArea* area, int32_t capacity) : CZ4410FxDsp(area, capacity) {}

void CFx000Dsp::Process(float** inputs, float** outputs, int32_t frames) { Run<true>(inputs, outputs, frames); }

void CFx000Dsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames) {
    Run<false>(inputs, outputs, frames);
}

void CFx000Dsp::GetParameterLabel(int32_t index, char* text) {
    if (IsHiddenDryWetDMod(index)) {
        CopyFxText(text, "");
        return;
    }
    CZ4410FxDsp::GetParameterLabel(index, text);
}

void CFx000Dsp::GetParameterName(int32_t index, char* text) {
    if (IsHiddenDryWetDMod(index)) {
        CopyFxText(text, "");
        return;
    }
    CZ4410FxDsp::GetParameterName(index, text);
}

}  // namespace pelm::z4410
